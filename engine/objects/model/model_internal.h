// The model object "rvx_gl_model": a model file imported by the loader
// object "rvx_gl_model_assimp" (created by class name; the "rvx.gl.model"
// bundle registers it), its groups, materials, textures, bone chains and
// animations (played by "rvx_gl_model_animator"), and the classes of its
// materials ("rvx_gl_model_mat") and bones ("rvx_gl_model_bone").
#pragma once

#include "engine/core/ob3d_internal.h"
#include "rvx/rvx_model.h"
#include "zel/zel.h"

struct t_rvx_gl_model_mesh;

struct t_rvx_gl_model {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_object *loader;
  t_rvx_gl_model_scene scene;
  t_symbol *file;
  t_atom_long material_mode;
  long drawflags;
  t_atom_long verbose;
  long rebuild;
  t_atom_long normalize;
  t_atom_long animblendmode;
  t_atom_long numanimations;
  t_symbol *lasttexture;
  long lasttexturemap;
  t_atom_long drawgroup;
  long drawing;
  t_rvx_gl_model_mesh **meshes;
  t_linklist *textures;
  t_linklist *materials;
  float invxform[16];
  t_atom_long nodeaxes, drawskeleton;
  t_linklist *skeleton;
  t_object *animator;
  t_atom_long defer_set_file;
  long built, read;
  t_object *patcher;
  t_atom_long multiple_draw;
  long drawto_changed;
};

struct aiMesh;
struct t_rvx_glchunk;
struct t_rvx_gl_cache;
struct t_rvx_gl_geometry;

// One group: an imported mesh with its GPU geometry, its chunk for matrix
// output (one cell per triangle corner: x y z s t nx ny nz), its bones and
// the skinned copies of its positions and normals.
struct t_rvx_gl_model_mesh {
  t_rvx_ob3d *ob3d;
  const aiMesh *aimesh;
  t_object *loader;
  t_symbol *texture;        // "texgroup": null for none
  t_linklist *texturenames; // symbols, not owning
  t_rvx_gl_model_mat *material;
  t_rvx_glchunk *chunk;     // chained to the next group's; the model deletes it
  t_rvx_gl_cache *indexcache;
  t_object *vbo[4];
  t_rvx_gl_cache *tangentcache, *bitangentcache;
  long texmode;             // 0 none, 1 the object's, 2 the group's, 3 the file's
  long filetextures;
  t_linklist *instances;    // node names, not owning
  t_hashtab *bones;         // name -> t_rvx_gl_model_bone, owning
  t_linklist *bonenames;    // symbols, in the mesh's bone order
  float *skinpos;           // 3 floats a vertex
  float *skinnormal;        // 3 floats a vertex, null without normals
  long skinvertices;        // the vertices both arrays hold
  long normalize;
  float normmatrix[16];
  float prevmodelview[16];
  t_rvx_gl_geometry *geometry;
  long builds;              // buffer builds, for the cost of unchanged draws
};

struct t_rvx_gl_model_bone {
  t_object ob;
  t_symbol *name;
  struct aiNode *ainode;
  struct aiBone *aibone;
  float offset[16];
  float skin[16];
  float normal[9];
};

extern "C" {

t_zel_err rvx_gl_model_init(void);
t_zel_err rvx_gl_model_mesh_init(void);
// The material objects the loader builds (model_colors.cpp).
t_zel_err rvx_gl_model_colors_init(void);

// The model's name for an imported node, bone or material text: the model
// name, "_" and the text without a leading "./" (texts of three characters
// or more), cut to RVX_MODEL_NAME_MAX - 1 characters.
t_symbol *rvx_gl_model_name(t_symbol *model, const char *imported);

// The object carrying a model material's colours (null when none).
t_rvx_ob3d *rvx_gl_model_mat_getob3d(t_rvx_gl_model_mat *m);
// Draw-flag bits that matrix output reads.
void rvx_gl_model_mat_apply(t_rvx_gl_model_mat *m, t_rvx_ob3d *model, long flags, long on);
void rvx_gl_model_mat_write_dict(t_rvx_gl_model_mat *m, t_dictionary *d);
void set_material_drawto(t_rvx_gl_model_mat *m, t_symbol *name);

// Builds the scene from the loader's import, and releases it.
void model_load_scene(t_rvx_gl_model *x);
void model_unload_scene(t_rvx_gl_model *x);

t_zel_err rvx_gl_model_draw(t_rvx_gl_model *x);
t_rvx_gl_geometry *rvx_gl_model_get_geometry(t_rvx_gl_model *x);
void rvx_gl_model_get_meshxform(t_rvx_gl_model *x, float *out);

// ---- mesh records (model_mesh.cpp)

t_rvx_gl_model_mesh *rvx_gl_model_mesh_new(t_rvx_ob3d *ob3d, t_object *loader);
// Frees everything but the chunk (the model deletes the chain).
void rvx_gl_model_mesh_free(t_rvx_gl_model_mesh *m);
// Takes mesh i of the scene for group i: its buffers, its chunk (chained
// to the previous group's) and its bones, named by `model`. Bones without
// a node of their name are not made.
void rvx_gl_model_mesh_build_groups(t_rvx_gl_model_mesh **meshes, long count, const aiScene *scene,
                                    t_rvx_gl_model_node *root, t_symbol *model, long normalize,
                                    const float *normmatrix);
void rvx_gl_model_mesh_rebuild_buffers(t_rvx_gl_model_mesh *m);
void rvx_gl_model_resubmit_buffers(t_rvx_gl_model_mesh *m);
void rvx_gl_model_mesh_drawchunk(t_rvx_gl_model_mesh *m);
// Skins under `invxform` (null: none) times each bone node's world matrix.
void rvx_gl_model_mesh_doskinning(t_rvx_gl_model_mesh *m, t_hashtab *nodetable, const float *invxform);
// Called, when set, just before a group's geometry draws (kind 'd'), draws
// as a shadow caster ('s') or its chunk goes out ('c'): what the tests see
// of a draw in progress.
extern void (*rvx_gl_model_draw_observer)(t_rvx_gl_model *x, t_rvx_gl_model_mesh *m, struct t_rvx_gl_state *state,
                                          char kind);
t_rvx_gl_model_node *find_node_with_name(t_rvx_gl_model_node *node, t_symbol *name);

}  // extern "C"
