// The mesh object, which draws matrices and buffers a patch hands it, and
// the setter of attributes kept only so old patches still load.
#pragma once

#include "engine/core/gl_geometry_internal.h"

extern "C" {

// ---- the mesh (gl_mesh.cpp)

t_zel_err rvx_gl_mesh_init(void);
t_object *rvx_gl_mesh_new(t_symbol *context);
void rvx_gl_mesh_free(t_object *mesh);
t_zel_err rvx_gl_mesh_draw(t_object *mesh);
t_zel_err rvx_gl_mesh_rvx_matrix(t_object *mesh, t_symbol *selector, long count, t_atom *atoms);
t_zel_err rvx_gl_mesh_rvx_gl_buffer(t_object *mesh, t_symbol *selector, long count, t_atom *atoms);
t_rvx_gl_geometry *rvx_gl_mesh_get_geometry(t_object *mesh);
t_zel_err rvx_gl_mesh_dest_changed(t_object *mesh);
t_zel_err rvx_gl_mesh_dest_closing(t_object *mesh);

// ---- obsolete attributes (gl_unsupported.cpp)

// The setter of an attribute that does nothing in this engine: a warning
// naming it, on the object or on its wrapper; the value is not kept.
t_zel_err rvx_gl_unsupported(t_object *x, t_object *attr, long count, t_atom *atoms);
// While on, the setter posts nothing (material import applies old
// descriptions full of such attributes).
void rvx_gl_unsupported_set_silent(long on);
long rvx_gl_unsupported_is_silent(void);

}  // extern "C"
