// The "rvx.gl.model" bundle's own classes: the loader
// "rvx_gl_model_assimp", which imports model files with Assimp and keeps
// the node records of the model's scene, and the animator
// "rvx_gl_model_animator", which plays the imported animations on those
// nodes. Neither lets an exception of Assimp's out.
#pragma once

#include <assimp/scene.h>

#include "rvx/rvx.h"
#include "rvx/rvx_model.h"
#include "zel/zel.h"

namespace rvxmodel {

// Registers both classes once; false when either cannot be made.
bool registerClasses();

// Column-order 4 x 4 matrices.
void identity(float *m);
void multiply(const float *a, const float *b, float *out);  // out = a b
void fromAssimp(const aiMatrix4x4 &m, float *out);

// The model's name for an imported name (see rvx/rvx_model.h).
t_symbol *modelName(t_symbol *model, const char *imported);

// World matrices from the local ones, from the root down.
void updateWorld(t_rvx_gl_model_node *root);

// The animator of a scene record (its reserved word), and its advance to
// the scheduler's time.
void animatorUpdate(t_object *animator);

}  // namespace rvxmodel
