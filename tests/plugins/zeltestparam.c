/* A plug-in for the parameter tests: the box class "zeltestparam", which
   has "getvalueof" and "setvalueof" and so becomes a parameter by being
   registered. Its "int" is wrapped so that a value it receives is reported
   to its parameter; "counts" answers how often each road reached it. */
#include <stddef.h>

#include "zel/parameter_object.h"
#include "zel/zel.h"

typedef struct {
  t_object ob;
  void *obex;
  double value;
  t_atom_long sets;    /* calls of "setvalueof" */
  t_atom_long ints;    /* calls of its own "int" */
  t_atom_long report;  /* "setvalueof" reports the value it got through "valueof" */
} t_zeltestparam;

static t_class *s_class;

#define M(f) ((method)(void (*)(void))(f))

static void *zeltestparam_new(t_symbol *s, long argc, t_atom *argv) {
  (void)s;
  (void)argc;
  (void)argv;
  return object_alloc(s_class);
}

static t_zel_err zeltestparam_getvalueof(t_zeltestparam *x, long *ac, t_atom **av) {
  char made = 0;
  if (!ac || !av || atom_alloc(ac, av, &made) != 0) return KERR_GENERIC;
  atom_setfloat(*av, x->value);
  *ac = 1;
  return KERR_NONE;
}

static t_zel_err zeltestparam_setvalueof(t_zeltestparam *x, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_NONE;
  x->value = atom_getfloat(av);
  ++x->sets;
  if (x->report) object_attr_setfloat(x, gensym("valueof"), x->value);
  return KERR_NONE;
}

static void zeltestparam_int(t_zeltestparam *x, t_atom_long v) {
  x->value = (double)v;
  ++x->ints;
}

static void zeltestparam_setreport(t_zeltestparam *x, t_atom_long on) { x->report = on; }

/* which: 0 "setvalueof" calls, 1 own "int" calls. */
static t_atom_long zeltestparam_counts(t_zeltestparam *x, t_atom_long which) { return which ? x->ints : x->sets; }

ZEL_API void ext_main(void *bundle) {
  (void)bundle;
  t_class *c = class_new("zeltestparam", M(zeltestparam_new), NULL, sizeof(t_zeltestparam), NULL, atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(t_zeltestparam, obex));
  class_addmethod(c, M(zeltestparam_getvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, M(zeltestparam_setvalueof), "setvalueof", atomtype_cant, 0);
  class_addmethod(c, M(zeltestparam_setreport), "setreport", atomtype_long, 0);
  class_addmethod(c, M(zeltestparam_counts), "counts", atomtype_cant, 0);
  class_parameter_addmethod(c, M(zeltestparam_int), "int", 0, atomtype_long, 0);
  class_register(gensym("box"), c);
  /* Its value is a number of its own: a Float parameter. */
  {
    t_parameter_mappable_info info = {0};
    class_parameter_mappable(c, &info);
  }
  s_class = c;
}
