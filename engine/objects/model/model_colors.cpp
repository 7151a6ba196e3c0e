// "rvx_gl_model_colors", the material object the loader builds for each
// model material while the engine's material class is not built: a 3D
// object that is never drawn and only carries the colours in its record
// ("mat_ambient", "mat_diffuse", "mat_specular", "mat_emission",
// "shininess"). "get_description" answers a new dictionary (the caller's)
// with its type and those colours. It is not a "rvx_gl_material", so scene
// graphs do not count it among their materials.
#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/model/model_internal.h"

namespace {

struct t_rvx_gl_model_colors {
  t_object ob;
  t_rvx_ob3d *ob3d;
};

void *g_class = nullptr;

void *colorsNew(t_symbol *context) {
  auto *x = static_cast<t_rvx_gl_model_colors *>(rvx_object_alloc(g_class));
  if (!x) return nullptr;
  if (!rvx_ob3d_new(&x->ob, context ? context : vs_empty)) {
    object_free(x);
    return nullptr;
  }
  return x;
}

void colorsFree(t_rvx_gl_model_colors *x) {
  if (x->ob3d) rvx_ob3d_free(&x->ob);
}

void appendFloats(t_dictionary *d, const char *key, const float *v, long n) {
  t_atom a[4];
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  dictionary_appendatoms(d, gensym(key), n, a);
}

void *colorsDescription(t_rvx_gl_model_colors *x, t_symbol *) {
  if (!x->ob3d) return nullptr;
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  dictionary_appendsym(d, vs_type, vs_rvx_gl_model_colors);
  const t_rvx_ob3d *r = x->ob3d;
  appendFloats(d, "mat_ambient", r->mat_ambient, 4);
  appendFloats(d, "mat_diffuse", r->mat_diffuse, 4);
  appendFloats(d, "mat_specular", r->mat_specular, 4);
  appendFloats(d, "mat_emission", r->mat_emission, 4);
  dictionary_appendfloat(d, vs_shininess, r->shininess);
  return d;
}

void *colorsDraw(t_rvx_gl_model_colors *) { return nullptr; }

}  // namespace

extern "C" t_zel_err rvx_gl_model_colors_init(void) {
  if (g_class) return kVekNone;
  using vek::glMethod;
  void *c = rvx_class_new(vs_rvx_gl_model_colors, glMethod(colorsNew), glMethod(colorsFree),
                          sizeof(t_rvx_gl_model_colors), (long)atomtype_defsym, 0L);
  if (!c) return kVekEror;
  if (!rvx_ob3d_setup(c, offsetof(t_rvx_gl_model_colors, ob3d), OB3D_NOT_AUTODRAWN)) return kVekEror;
  rvx_class_addmethod(c, glMethod(colorsDescription), "get_description", RVX_METHOD_CANT, 0L);
  rvx_class_addmethod(c, glMethod(colorsDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
  rvx_class_register(c);
  g_class = c;
  return kVekNone;
}
