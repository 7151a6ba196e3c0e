/* A plug-in for the loader tests: registers the box class "zeltestext",
   whose "value" message answers the number given at creation, and counts
   how often its entry function ran. */
#include "zel/zel.h"

typedef struct {
  t_object ob;
  t_atom_long value;
} t_zeltestext;

static t_class *s_class;
static t_atom_long s_entries;

static void *zeltestext_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s;
  t_zeltestext *x = (t_zeltestext *)object_alloc(s_class);
  if (x) x->value = argc > 0 ? atom_getlong(argv) : 0;
  return x;
}

static t_atom_long zeltestext_value(t_zeltestext *x) { return x->value; }

static t_atom_long zeltestext_entries(t_zeltestext *x) {
  (void)x;
  return s_entries;
}

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  ++s_entries;
  t_class *c = class_new("zeltestext", (method)(void (*)(void))zeltestext_new, NULL, sizeof(t_zeltestext), NULL, atomtype_gimme, 0);
  class_addmethod(c, (method)(void (*)(void))zeltestext_value, "value", atomtype_cant, 0);
  class_addmethod(c, (method)(void (*)(void))zeltestext_entries, "entries", atomtype_cant, 0);
  class_register(gensym("box"), c);
  s_class = c;
}
