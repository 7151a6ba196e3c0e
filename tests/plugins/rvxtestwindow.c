/* A stand-in for the framework's box class "rvx.window" for the engine's
   tests: a box class of that name that counts, in the bound object of the
   symbol "rvxtestwindow_made", how many boxes were made. */
#include "zel/zel.h"

typedef struct {
  t_object ob;
} t_rvxtestwindow;

static t_class *s_class;

static void *rvxtestwindow_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s;
  (void)argc;
  (void)argv;
  t_symbol *count = gensym("rvxtestwindow_made");
  count->s_thing = (t_object *)((t_ptr_int)count->s_thing + 1);
  return object_alloc(s_class);
}

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("rvx.window", (method)(void (*)(void))rvxtestwindow_new, NULL, sizeof(t_rvxtestwindow),
                         NULL, atomtype_gimme, 0);
  class_register(gensym("box"), c);
  s_class = c;
}
