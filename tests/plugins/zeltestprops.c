/* A plug-in for the bundle-property tests: its bundle "zeltestprops"
   registers the box class "zelpropsobj", so the class's file name differs
   from its own name. */
#include "zel/zel.h"

static void *zelpropsobj_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s, (void)argc, (void)argv;
  return NULL;
}

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("zelpropsobj", (method)(void (*)(void))zelpropsobj_new, NULL, sizeof(t_object), NULL,
                         atomtype_gimme, 0);
  class_register(gensym("box"), c);
}
