/* A stand-in of the file-system event watcher plug-in for the file watcher
   tests: the class "fseventwatcher" keeps the callback and the path it is
   given, and "fire" calls the callback as a change event would. */
#include "zel/zel.h"

typedef void (*t_callback)(void *arg);

typedef struct {
  t_object ob;
  t_callback fn;
  void *arg;
  t_atom_long path;
  t_atom_long first;
} t_fseventwatcher;

static t_class *s_class;

static void *fseventwatcher_new(void) { return object_alloc(s_class); }

static void fseventwatcher_setcallback(t_fseventwatcher *x, t_callback fn, void *arg) {
  x->fn = fn;
  x->arg = arg;
}

static void fseventwatcher_setpath(t_fseventwatcher *x, t_atom_long path, t_atom_long first) {
  x->path = path;
  x->first = first;
}

static void fseventwatcher_fire(t_fseventwatcher *x) {
  if (x->fn) x->fn(x->arg);
}

static t_atom_long fseventwatcher_getpath(t_fseventwatcher *x) { return x->path; }
static t_atom_long fseventwatcher_getfirst(t_fseventwatcher *x) { return x->first; }

ZEL_API long fseventwatcher_initclass(void) {
  if (s_class) return 0;
  t_class *c = class_new("fseventwatcher", (method)(void (*)(void))fseventwatcher_new, NULL,
                         sizeof(t_fseventwatcher), NULL, 0, 0);
  if (!c) return -1;
  class_addmethod(c, (method)(void (*)(void))fseventwatcher_setcallback, "setcallback", atomtype_cant, 0);
  class_addmethod(c, (method)(void (*)(void))fseventwatcher_setpath, "setpath", atomtype_cant, 0);
  class_addmethod(c, (method)(void (*)(void))fseventwatcher_fire, "fire", 0);
  class_addmethod(c, (method)(void (*)(void))fseventwatcher_getpath, "getpath", atomtype_cant, 0);
  class_addmethod(c, (method)(void (*)(void))fseventwatcher_getfirst, "getfirst", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
  return 0;
}
