/* A plug-in for the old-style time calls: the class "zeltesttime" ("nobox")
   whose "times" message asks gettime, getschedtime and gettime_forobject
   (of the object given) through the public header alone and hands the
   answers back. */
#include "zel/zel.h"

typedef struct {
  t_object ob;
} t_zeltesttime;

static t_class *s_class;

static void *zeltesttime_new(void) { return object_alloc(s_class); }

static void zeltesttime_times(t_zeltesttime *x, t_object *of, t_atom_long *now, t_atom_long *sched, double *forobject) {
  (void)x;
  *now = gettime();
  *sched = getschedtime();
  *forobject = gettime_forobject(of);
}

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("zeltesttime", (method)(void (*)(void))zeltesttime_new, NULL, sizeof(t_zeltesttime), NULL, 0);
  class_addmethod(c, (method)(void (*)(void))zeltesttime_times, "times", atomtype_cant, 0);
  class_register(gensym("nobox"), c);
  s_class = c;
}
