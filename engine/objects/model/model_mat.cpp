// The model's material and bone classes and the naming rule of imported
// names.
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/model/model_internal.h"

namespace {

using vek::glMethod;

// Both stay null until rvx_gl_model_mesh_init has registered the two classes. matNew and boneNew
// allocate from them, and a non-null g_mat makes a second init call return at once.
void *g_mat = nullptr;
void *g_bone = nullptr;

void identity(float *m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

// The dictionary takes its name from the model and the index: model "car" with index 2 gives
// "car_material_2". The material object and its wrapper flag start empty here.
void *matNew(t_symbol *model, long index) {
  auto *x = static_cast<t_rvx_gl_model_mat *>(rvx_object_alloc(g_mat));
  if (!x) return nullptr;
  x->modelname = model ? model : vs_empty;
  x->aimaterial = nullptr;
  x->material = nullptr;
  x->wrapper = 0;
  for (void *&w : x->loader) w = nullptr;
  char text[512];
  std::snprintf(text, sizeof text, "material_%ld", index);
  t_symbol *name = rvx_gl_model_name(x->modelname, text);
  x->dict = dictionary_new();
  x->dictname = name;
  // Registration takes the address of dictname, and its result replaces the pointer, so matFree
  // releases the registered dictionary.
  if (x->dict) x->dict = reinterpret_cast<t_dictionary *>(dictobj_register(reinterpret_cast<t_object *>(x->dict), &x->dictname));
  return x;
}

// The record owns its material object. The dictionary is released through the registry instead of
// being freed directly, and either may be null.
void matFree(t_rvx_gl_model_mat *x) {
  if (x->material) object_free(x->material);
  x->material = nullptr;
  if (x->dict) dictobj_release(reinterpret_cast<t_object *>(x->dict));
  x->dict = nullptr;
}

// The matrices start as identity (the 3x3 has ones at 0, 4 and 8); buildBones then fills in the
// node, the imported bone and the offset.
void *boneNew(t_symbol *name) {
  auto *x = static_cast<t_rvx_gl_model_bone *>(rvx_object_alloc(g_bone));
  if (!x) return nullptr;
  x->name = name;
  x->ainode = nullptr;
  x->aibone = nullptr;
  identity(x->offset);
  identity(x->skin);
  for (int i = 0; i < 9; ++i) x->normal[i] = (i % 4 == 0) ? 1.f : 0.f;
  return x;
}

void boneFree(t_rvx_gl_model_bone *) {}

// The atom array bounds n to 4; the callers here pass 4 for colours and 1 for shininess.
void setFloats(t_object *o, const char *name, const float *v, long n) {
  t_atom a[4];
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  object_attr_setvalueof(o, gensym(name), n, a);
}

void appendFloats(t_dictionary *d, const char *name, const float *v, long n) {
  t_atom a[4];
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  dictionary_appendatoms(d, gensym(name), n, a);
}

}  // namespace

extern "C" {

// With model "car", "./body" gives "car_body", but the two characters "./" alone stay and give
// "car_./". A null text counts as empty. Names that differ only beyond the cut become the same
// symbol.
t_symbol *rvx_gl_model_name(t_symbol *model, const char *imported) {
  if (!imported) imported = "";
  if (std::strlen(imported) >= 3 && imported[0] == '.' && imported[1] == '/') imported += 2;
  char name[RVX_MODEL_NAME_MAX];
  std::snprintf(name, sizeof name, "%s_%s", model ? model->s_name : "", imported);
  return gensym(name);
}

t_zel_err rvx_gl_model_mesh_init(void) {
  if (g_mat) return kVekNone;
  for (const char *s : {"diffuse", "specular", "ambient", "emission", "shininess", "mat_diffuse", "mat_specular",
                        "mat_ambient", "mat_emission", "color"})
    gensym(s);
  void *m = rvx_class_new(vs_rvx_gl_model_mat, glMethod(matNew), glMethod(matFree), sizeof(t_rvx_gl_model_mat),
                          (long)RVX_METHOD_CANT, 0L);
  void *b = rvx_class_new(vs_rvx_gl_model_bone, glMethod(boneNew), glMethod(boneFree), sizeof(t_rvx_gl_model_bone),
                          (long)RVX_METHOD_CANT, 0L);
  // If either class is missing, neither is registered and g_mat stays null, so a later call starts
  // over.
  if (!m || !b) return kVekEror;
  rvx_class_register(m);
  rvx_class_register(b);
  g_mat = m;
  g_bone = b;
  return rvx_gl_model_colors_init();
}

t_rvx_ob3d *rvx_gl_model_mat_getob3d(t_rvx_gl_model_mat *m) {
  if (!m || !m->material) return nullptr;
  t_object *carrier = m->material;
  // A wrapped material is asked for the inner object that carries the colours; the answer may be
  // null.
  if (m->wrapper) carrier = static_cast<t_object *>(object_method(m->material, vs_get_material));
  return carrier ? rvx_ob3d_get(carrier) : nullptr;
}

void rvx_gl_model_mat_apply(t_rvx_gl_model_mat *m, t_rvx_ob3d *model, long flags, long on) {
  t_rvx_ob3d *c = rvx_gl_model_mat_getob3d(m);
  t_object *target = model ? ob3d_rvxob_get(model) : nullptr;
  if (!c || !target || !on) return;
  // The 0x30 bits win over 0x8: flags 0x18 set the four material colours and shininess and leave
  // "color" alone, while 0x8 by itself copies only the diffuse colour into "color".
  if (flags & 0x30) {
    setFloats(target, "mat_diffuse", c->mat_diffuse, 4);
    setFloats(target, "mat_specular", c->mat_specular, 4);
    setFloats(target, "mat_ambient", c->mat_ambient, 4);
    setFloats(target, "mat_emission", c->mat_emission, 4);
    setFloats(target, "shininess", &c->shininess, 1);
  } else if (flags & 0x8) {
    setFloats(target, "color", c->mat_diffuse, 4);
  }
}

void rvx_gl_model_mat_write_dict(t_rvx_gl_model_mat *m, t_dictionary *d) {
  t_rvx_ob3d *c = rvx_gl_model_mat_getob3d(m);
  if (!c || !d) return;
  appendFloats(d, "mat_diffuse", c->mat_diffuse, 4);
  appendFloats(d, "mat_specular", c->mat_specular, 4);
  appendFloats(d, "mat_ambient", c->mat_ambient, 4);
  appendFloats(d, "mat_emission", c->mat_emission, 4);
  dictionary_appendfloat(d, vs_shininess, c->shininess);
}

void set_material_drawto(t_rvx_gl_model_mat *m, t_symbol *name) {
  if (m && m->material) object_attr_setsym(m->material, vs_drawto, name);
}

}  // extern "C"
