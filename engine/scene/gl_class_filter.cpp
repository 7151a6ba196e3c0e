// What the picker and the handle share: the list of filter classes an
// object must belong to (or have none) to be picked, and the animator's and
// base's attributes they keep out of a patcher's sight.
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"
#include "engine/scene/scenegraph_internal.h"

namespace vek::scene {

namespace {

bool named(t_symbol *s) { return s && s->s_name[0]; }

t_zel_err noValue(t_object *, t_object *, long *argc, t_atom **) {
  if (argc) *argc = 0;
  return KERR_NONE;
}
t_zel_err ignoreValue(t_object *, t_object *, long, t_atom *) { return KERR_NONE; }

}  // namespace

void resetClassFilters(t_symbol **filters) {
  filters[0] = vs_all;
  for (int i = 1; i < kClassFilters; ++i) filters[i] = vs_empty;
}

void setClassFilters(t_symbol **filters, long argc, t_atom *argv) {
  resetClassFilters(filters);
  for (long i = 0; i < argc && i < kClassFilters && argv; ++i) filters[i] = atom_getsym(argv + i);
}

t_zel_err getClassFilters(t_symbol *const *filters, long *argc, t_atom **argv) {
  t_atom *out = answer(argc, argv, kClassFilters);
  if (!out) return kVekOmem;
  for (int i = 0; i < kClassFilters; ++i) atom_setsym(out + i, filters[i]);
  *argc = kClassFilters;
  return KERR_NONE;
}

bool passesClassFilter(t_symbol *const *filters, t_object *o) {
  if (!o || filters[0] == vs_all) return true;
  t_rvx_ob3d *r = rvx_ob3d_get_ob3d(o);
  t_symbol *cls = r ? r->filterclass : object_attr_getsym(o, vs_filterclass);
  // The base stores an unset class as "default".
  if (!named(cls) || cls == vs_default) return true;
  for (int i = 0; i < kClassFilters; ++i)
    if (filters[i] == cls) return true;
  return false;
}

void hideBorrowedAttributes(t_class *c) {
  for (const char *name : {"targetname", "automatic", "filterclass"}) {
    if (!class_attr_get(c, gensym(name)))
      if (t_object *a = attribute_new(name, vs_symbol, 0x300, glMethod(noValue), glMethod(ignoreValue)))
        class_addattr(c, a);
    class_attr_addattr_parse(c, name, "invisible", vs_long, 0, "1");
  }
}

}  // namespace vek::scene
