// What the model object takes of its mesh records until their GPU side
// lands: a least mesh record per group holding the imported mesh, the
// group's material and texture names, the nodes that use it, and its bone
// table (the bones built from the mesh, with their offset matrices). It
// builds no buffers, chunk or caches and skins nothing: its cache lookups
// answer null, and the model draws nothing with it.
#pragma once

#include "rvx/rvx_model.h"
#include "zel/zel.h"

struct aiMesh;
struct t_rvx_ob3d;

struct t_rvx_gl_model_mesh {
  t_rvx_ob3d *ob3d;
  const aiMesh *aimesh;
  t_object *loader;
  t_symbol *texture;        // "texgroup": null for none
  t_linklist *texturenames; // symbols, not owning
  t_rvx_gl_model_mat *material;
  long filetextures;
  t_linklist *instances;  // node names, not owning
  t_hashtab *bones;       // name -> t_rvx_gl_model_bone, owning
  t_linklist *bonenames;  // symbols, in the mesh's bone order
};

extern "C" {

t_rvx_gl_model_mesh *rvx_gl_model_mesh_new(t_rvx_ob3d *ob3d, t_object *loader);
void rvx_gl_model_mesh_free(t_rvx_gl_model_mesh *m);
// Takes mesh i of the scene for group i and builds its bones; `model` names
// them. Bones without a node of their name are not made.
void rvx_gl_model_mesh_build_groups(t_rvx_gl_model_mesh **meshes, long count, const aiScene *scene,
                                    t_rvx_gl_model_node *root, t_symbol *model);

}  // extern "C"
