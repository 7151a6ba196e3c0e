// The model's material and bone classes, the naming rule of imported
// names, and the least mesh records.
#include <assimp/scene.h>

#include <cstdio>
#include <cstring>

#include "engine/core/gl_internal.h"
#include "engine/objects/model/model_internal.h"

namespace {

using vek::glMethod;

void *g_mat = nullptr;
void *g_bone = nullptr;

t_symbol *sym(const char *s) { return gensym(s); }

void identity(float *m) {
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.f : 0.f;
}

void *matNew(t_symbol *model, long index) {
  auto *x = static_cast<t_rvx_gl_model_mat *>(rvx_object_alloc(g_mat));
  if (!x) return nullptr;
  x->modelname = model ? model : sym("");
  x->aimaterial = nullptr;
  x->material = nullptr;
  x->wrapper = 0;
  for (void *&w : x->loader) w = nullptr;
  char text[512];
  std::snprintf(text, sizeof text, "material_%ld", index);
  t_symbol *name = rvx_gl_model_name(x->modelname, text);
  x->dict = dictionary_new();
  x->dictname = name;
  if (x->dict) x->dict = reinterpret_cast<t_dictionary *>(dictobj_register(reinterpret_cast<t_object *>(x->dict), &x->dictname));
  return x;
}

void matFree(t_rvx_gl_model_mat *x) {
  if (x->material) object_free(x->material);
  x->material = nullptr;
  if (x->dict) dictobj_release(reinterpret_cast<t_object *>(x->dict));
  x->dict = nullptr;
}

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

void setFloats(t_object *o, const char *name, const float *v, long n) {
  t_atom a[4];
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  object_attr_setvalueof(o, sym(name), n, a);
}

void appendFloats(t_dictionary *d, const char *name, const float *v, long n) {
  t_atom a[4];
  for (long i = 0; i < n; ++i) atom_setfloat(a + i, v[i]);
  dictionary_appendatoms(d, sym(name), n, a);
}

t_rvx_gl_model_node *findNode(t_rvx_gl_model_node *node, t_symbol *name) {
  if (!node) return nullptr;
  if (node->name == name) return node;
  const long n = node->children ? (long)linklist_getsize(node->children) : 0;
  for (long i = 0; i < n; ++i)
    if (t_rvx_gl_model_node *found = findNode(static_cast<t_rvx_gl_model_node *>(linklist_getindex(node->children, i)), name))
      return found;
  return nullptr;
}

void buildBones(t_rvx_gl_model_mesh *m, t_rvx_gl_model_node *root, t_symbol *model) {
  const aiMesh *mesh = m->aimesh;
  if (!mesh || !mesh->mBones) return;
  for (unsigned b = 0; b < mesh->mNumBones; ++b) {
    aiBone *bone = mesh->mBones[b];
    if (!bone || bone->mName.length == 0) continue;
    t_symbol *name = rvx_gl_model_name(model, bone->mName.C_Str());
    auto *rec = static_cast<t_rvx_gl_model_bone *>(rvx_object_new(sym("rvx_gl_model_bone"), name));
    if (!rec) continue;
    t_rvx_gl_model_node *node = findNode(root, name);
    if (!node || hashtab_lookup(m->bones, name, nullptr) == KERR_NONE) {
      object_free(rec);
      continue;
    }
    rec->ainode = node->ainode;
    rec->aibone = bone;
    if (m->loader) rvx_object_method(m->loader, sym("aimat4_to_rvxmat4"), &bone->mOffsetMatrix, rec->offset);
    std::memcpy(rec->skin, rec->offset, sizeof rec->skin);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) rec->normal[c * 3 + r] = rec->skin[c * 4 + r];
    hashtab_store(m->bones, name, &rec->ob);
    linklist_append(m->bonenames, name);
  }
}

}  // namespace

extern "C" {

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
    sym(s);
  void *m = rvx_class_new(sym("rvx_gl_model_mat"), glMethod(matNew), glMethod(matFree), sizeof(t_rvx_gl_model_mat),
                          (long)RVX_METHOD_CANT, 0L);
  void *b = rvx_class_new(sym("rvx_gl_model_bone"), glMethod(boneNew), glMethod(boneFree),
                          sizeof(t_rvx_gl_model_bone), (long)RVX_METHOD_CANT, 0L);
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
  if (m->wrapper) carrier = static_cast<t_object *>(object_method(m->material, sym("get_material")));
  return carrier ? rvx_ob3d_get(carrier) : nullptr;
}

void rvx_gl_model_mat_apply(t_rvx_gl_model_mat *m, t_rvx_ob3d *model, long flags, long on) {
  t_rvx_ob3d *c = rvx_gl_model_mat_getob3d(m);
  t_object *target = model ? ob3d_rvxob_get(model) : nullptr;
  if (!c || !target || !on) return;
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
  dictionary_appendfloat(d, sym("shininess"), c->shininess);
}

void set_material_drawto(t_rvx_gl_model_mat *m, t_symbol *name) {
  if (m && m->material) object_attr_setsym(m->material, sym("drawto"), name);
}

t_rvx_gl_model_mesh *rvx_gl_model_mesh_new(t_rvx_ob3d *ob3d, t_object *loader) {
  auto *m = static_cast<t_rvx_gl_model_mesh *>(rvx_getbytes(sizeof(t_rvx_gl_model_mesh)));
  if (!m) return nullptr;
  std::memset(m, 0, sizeof *m);
  m->ob3d = ob3d;
  m->loader = loader;
  m->texturenames = linklist_new();
  m->instances = linklist_new();
  m->bones = hashtab_new(0);
  m->bonenames = linklist_new();
  if (m->texturenames) linklist_flags(m->texturenames, ownflag_data);
  if (m->instances) linklist_flags(m->instances, ownflag_data);
  if (m->bonenames) linklist_flags(m->bonenames, ownflag_data);
  if (!m->texturenames || !m->instances || !m->bones || !m->bonenames) {
    rvx_gl_model_mesh_free(m);
    return nullptr;
  }
  return m;
}

void rvx_gl_model_mesh_free(t_rvx_gl_model_mesh *m) {
  if (!m) return;
  if (m->texturenames) object_free(m->texturenames);
  if (m->instances) object_free(m->instances);
  if (m->bones) object_free(m->bones);  // frees the bones
  if (m->bonenames) object_free(m->bonenames);
  rvx_freebytes(m, sizeof *m);
}

void rvx_gl_model_mesh_build_groups(t_rvx_gl_model_mesh **meshes, long count, const aiScene *scene,
                                    t_rvx_gl_model_node *root, t_symbol *model) {
  if (!meshes || !scene) return;
  for (long i = 0; i < count && i < (long)scene->mNumMeshes; ++i) {
    if (!meshes[i] || !scene->mMeshes) continue;
    meshes[i]->aimesh = scene->mMeshes[i];
    buildBones(meshes[i], root, model);
  }
}

}  // extern "C"
