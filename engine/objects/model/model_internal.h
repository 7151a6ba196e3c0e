// The model object "rvx_gl_model": a model file imported by the loader
// object "rvx_gl_model_assimp" (created by class name; the "rvx.gl.model"
// bundle registers it), its groups, materials, textures, bone chains and
// animations (played by "rvx_gl_model_animator"), and the classes of its
// materials ("rvx_gl_model_mat") and bones ("rvx_gl_model_bone").
#pragma once

#include "engine/core/ob3d_internal.h"
#include "engine/objects/model/model_neighbours_internal.h"
#include "rvx/rvx_model.h"
#include "zel/zel.h"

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

}  // extern "C"
