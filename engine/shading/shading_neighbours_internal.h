// What the engine core takes of the texture, shader and material subsystem
// until it lands: least forms of "rvx_gl_shader" and "rvx_gl_texture".
//
// "rvx_gl_shader" reads a shader description (root "ruvexshader"; "param"
// elements with "name", "type", "state", optional "transform" "INVERSE" and
// "default"; a "language" "glsl" version "1.5" holding "program" elements
// named "vp", "fp" and optionally "gp" and "bind" elements from a param to
// a program), compiles and links GLSL 330 core, and at "bind" sets every
// parameter with a state from the current parameter block and the state
// being drawn. Uniform blocks are uploaded with one buffer object each on
// GL_UNIFORM_BUFFER. It holds no textures of its own, never transforms and
// has no tessellation stage.
//
// "rvx_gl_texture" holds one GL texture: attributes "flip", "autoscale",
// "rectangle", "dim" and "target" (the GL target, read-only), the sampling
// attributes "wrap" (repeat, clamp, clampedge, clampborder, mirroredrepeat),
// "bordercolor", "anisotropy", "filter" (linear or nearest) and the kept
// "defaultimage", the flag whether its content came from a capture, "bind"
// and "unbind" with a unit, "generate_image_mipmaps", "begin_capture" and
// "end_capture", and "rvx_matrix", which uploads a "char" (ARGB) or
// "float32" matrix of one or four planes and one to three dimensions (a
// 2-D, rectangle when "rectangle" is 1, or 3-D texture); "colormode"
// "uyvy" keeps the bytes as they come and reports twice the width, its
// conversion shader is not built. A matrix larger than the GL takes is
// refused with an error. A matrix given while no context is current is
// kept (its size shows in "dim" at once) and uploaded once, at the next
// "bind" with a context; sampling set meanwhile is handed over then too.
//
// "rvx_gl_shader" also takes "param" name values for a parameter without a
// state, keeps a "drawto", and reads a description found in the search
// path by "file".
//
// "rvx_gl_slab" runs its own shader over one input texture into its own
// output texture (gl_slab.cpp); "rvx_gl_material_shader" holds a parameter
// table (gl_material_shader.cpp). "rvx_gl_material" (same file), made with
// a context name, keeps "drawto", "override", "enable", "diffuse_model",
// "specular_model", "fog" and "heightmap_mode", the "param" values and the
// "set_textures" table it is handed ("reset_generator" forgets the
// parameters) and answers them from "get_description"; it has no record of
// a 3D object. "generate" makes no shader and "transform" answers null, so
// what draws with it uses the state's generated shader; "write_thumbnail"
// writes nothing and logs one line. "rvx_gl_material_param" is not built.
// "getlasttransformedshader" of the least shader answers null.
//
// "rvx_gl_texture_ex" wraps a GL texture someone else owns (a text
// object's glyph atlas): attributes "flip", "rectangle" and "dim", and
// "bind" and "unbind" with a unit, which bind its name on its target. It
// never makes or deletes the GL texture.
//
// The state-shader cache of the engine core makes "rvx_gl_shader" objects
// from generated descriptions.
#pragma once

#include "engine/core/gl_state_internal.h"

// The owner fills the fields directly.
struct t_rvx_gl_texture_ex {
  t_object ob;
  t_object *owner;
  GLuint glid;
  t_atom_long target;
  t_atom_long dim[3];
  t_atom_long rectangle;
  t_atom_long reserved;
  t_symbol *name;
  t_atom_long flip;
};

extern "C" {

t_zel_err rvx_gl_texture_ex_init(void);

t_zel_err rvx_gl_shader_init(void);
t_zel_err rvx_gl_texture_init(void);
t_zel_err rvx_gl_slab_init(void);
t_zel_err rvx_gl_material_init(void);

// The state shader code draws with (one process-wide reference).
void rvx_gl_shader_set_current_state(t_rvx_gl_state *state);
t_rvx_gl_state *rvx_gl_shader_get_current_state(void);
// A least shader holds no textures: both answer 0 and bind nothing.
t_zel_err rvx_gl_shader_bind_textures(t_object *shader);
t_zel_err rvx_gl_shader_unbind_textures(t_object *shader);
// Whether the per-unit rectangle kinds stored in the shader changed; stores
// the kinds of the state's bound textures.
long rvx_gl_state_update_shader_texstate(t_rvx_gl_state *state, t_object *shader);
// Non-zero when the program has an error log, which it posts as
// "rvx.gl.shader: <name>: <log>".
long rvx_gl_shader_error_glsl_program(t_object *shader, GLuint program, const char *name);
// The linked GL program (0 before linking), and the locations read again
// after someone else linked that program anew (transform feedback declares
// its captured outputs and links again).
GLuint rvx_gl_shader_get_glprogram(t_object *shader);
void rvx_gl_shader_relinked(t_object *shader);
// The typed forms of "bind" and "unbind" (one object atom, the object
// being drawn): 0 with the program current. The code-only "bind" method
// stays what the GL state calls.
t_zel_err rvx_gl_shader_bind(t_object *shader, t_symbol *s, long count, t_atom *atoms);
t_zel_err rvx_gl_shader_unbind(t_object *shader, t_symbol *s, long count, t_atom *atoms);
// Programs of freed shaders wait here when no context is current; they are
// deleted at the next bind with a context.
long rvx_gl_shader_pending_deletions(void);

t_zel_err rvx_gl_texture_ex_set_transform(t_object *texture, t_rvx_gl_state *state, long unit);
// The flag whether the texture's content came from a capture (0 for an
// object that is not a texture).
long rvx_gl_texture_get_captured(t_object *texture);
void rvx_gl_texture_set_captured(t_object *texture, long captured);
// Uploads the matrix named by the first atom, as "rvx_matrix" does (kept
// for the next bind while no context is current).
t_zel_err rvx_gl_texture_rvx_matrix(t_object *texture, t_symbol *s, long count, t_atom *atoms);
// The texture's GL name (0 without content); with a context current, a
// kept matrix is uploaded first.
GLuint rvx_gl_texture_get_glid(t_object *texture);

}  // extern "C"
