// "ruvexdummy": stands at "ruvex" for the matrix framework until it loads.
// The framework binds its own object to "ruvex" when it loads; the first
// message the dummy gets loads it by making an "rvx.matrix" object, and
// from then on the dummy forwards what it gets to the framework's object.

#include <cstdio>

#include "app/zelobj_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace {

using zel::asMethod;

struct t_ruvexdummy {
  t_object ob;
  char initialised;
};

t_class *g_class = nullptr;

bool matrixClassFileExists() {
  t_fourcc types[16];
  short count = 0;
  typelist_make(types, 2, &count);
  char name[MAX_FILENAME_CHARS];
  std::snprintf(name, sizeof name, "%s", "rvx.matrix");
  short path = 0;
  t_fourcc type = 0;
  return locatefile_extended(name, &path, &type, types, count) == 0;
}

void forward(t_object *to, t_symbol *s, long argc, t_atom *argv) { typedmess(to, s, argc, argv); }

// Loads the framework by making one of its objects; true when it then holds
// "ruvex".
bool loadFramework(t_ruvexdummy *x) {
  auto *matrix = static_cast<t_object *>(object_new_typed(ps_box, gensym("rvx.matrix"), 0, nullptr));
  t_object *bound = ps_ruvex->s_thing;
  bool loaded = matrix && bound && bound != &x->ob;
  if (matrix) object_free(matrix);
  return loaded;
}

void ruvexdummy_anything(t_ruvexdummy *x, t_symbol *s, long argc, t_atom *argv) {
  t_object *bound = ps_ruvex->s_thing;
  // Once the framework holds "ruvex" (however it was loaded), forward.
  if (x->initialised || (bound && bound != &x->ob)) {
    if (bound && bound != &x->ob) forward(bound, s, argc, argv);
    return;
  }
  if (!matrixClassFileExists()) return;
  if (!loadFramework(x)) {
    object_error(nullptr, "ruvexdummy: could not initialize Ruvex");
    return;
  }
  forward(ps_ruvex->s_thing, s, argc, argv);
  x->initialised = 1;
}

}  // namespace

extern "C" {

void *ruvexdummy_new(void) {
  if (t_object *bound = ps_ruvex->s_thing) return bound;
  auto *x = static_cast<t_ruvexdummy *>(object_alloc(g_class));
  if (x) x->initialised = 0;
  return x;
}

void ruvexdummy_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("ruvexdummy", asMethod(ruvexdummy_new), nullptr, sizeof(t_ruvexdummy), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(ruvexdummy_anything), "anything", atomtype_gimme, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // extern "C"
