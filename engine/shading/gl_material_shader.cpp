// Least form of the material subsystem: of the three classes of its
// initialisation only "rvx_gl_material_shader" is registered, as a holder
// of one parameter table (a dictionary of name -> values) that it owns.
// "rvx_gl_material" and "rvx_gl_material_param" are not built: making one
// by name answers null.
#include "engine/shading/shading_neighbours_internal.h"

struct t_rvx_gl_material_shader {
  t_object ob;
  t_dictionary *params;
};

namespace {

void *g_class = nullptr;

void *holderNew(void) {
  auto *x = static_cast<t_rvx_gl_material_shader *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  x->params = dictionary_new();
  if (!x->params) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void holderFree(t_rvx_gl_material_shader *x) {
  if (x->params) object_free(x->params);
}

// "set_param" name values...: replaces that parameter's values.
t_zel_err holderSetParam(t_rvx_gl_material_shader *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2 || !argv || atom_gettype(argv) != atomtype_sym) return kVekInvp;
  t_symbol *name = atom_getsym(argv);
  if (dictionary_hasentry(x->params, name)) dictionary_deleteentry(x->params, name);
  return dictionary_appendatoms(x->params, name, argc - 1, argv + 1);
}

// "set_params" table: the holder takes the table and frees its old one.
t_zel_err holderSetParams(t_rvx_gl_material_shader *x, t_dictionary *table) {
  if (!table || table == x->params) return table ? kVekNone : kVekInvp;
  t_dictionary *old = x->params;
  x->params = table;
  if (old) object_free(old);
  return kVekNone;
}

// "get_params": the table, still the holder's.
void *holderGetParams(t_rvx_gl_material_shader *x) { return x->params; }

}  // namespace

extern "C" {

t_zel_err rvx_gl_material_init(void) {
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(gensym("rvx_gl_material_shader"), glMethod(holderNew), glMethod(holderFree),
                          sizeof(t_rvx_gl_material_shader), 0L);
  if (!c) return kVekEror;
  rvx_class_addmethod(c, glMethod(holderSetParam), "set_param", RVX_METHOD_GIMME, 0L);
  rvx_class_addmethod(c, glMethod(holderSetParams), "set_params", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(holderGetParams), "get_params", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}

}  // extern "C"
