// The sketch object "rvx_gl_sketch": a list of drawing commands replayed
// into geometry when the list changed, and the command vocabulary and the
// shapes that the replay runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/ob3d_internal.h"
#include "rvx/rvx_math.h"
#include "zel/zel.h"

struct t_rvx_gl_cmd_state;
struct t_rvx_gl_cmd_elem;

using t_rvx_gl_cmd_fn = void *(*)(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);

struct t_rvx_gl_cmd_builder_slot {
  t_rvx_gl_geometry_builder *builder;
  char open;
  t_rvx_mat4 matrix;
};

struct t_rvx_gl_sketch_drawitem {
  t_rvx_gl_geometry *geometry;
  t_rvx_mat4 matrix;
  float color[4];
  t_rvx_gl_cmd_elem *command;
  t_symbol *object_name;
  char raw;
};

constexpr int kSketchSlots = 16;

struct t_rvx_gl_cmd_state {
  t_object *owner;
  float color[4];
  float pen[3];
  float orient[3];
  int64_t slices[4];
  int64_t shape_prim;
  char open_primitive;
  t_object *stroke;
  char vertex_flags;
  t_linklist *geometry_list;
  t_rvx_mat4 shape_matrix;
  t_rvx_mat4 transform;
  char transform_flag;
  t_linklist *matrix_stack;
  t_rvx_gl_state *state;
  t_rvx_gl_cmd_builder_slot *slots[kSketchSlots];
  t_rvx_gl_cmd_builder_slot *current;
};

struct t_rvx_gl_sketch {
  t_object ob;
  t_rvx_ob3d *ob3d;
  t_linklist *cmdlist;
  char rebuild;
  t_rvx_gl_cmd_state state;
  // Edits on the main thread wait for a replay or draw on the draw thread.
  std::mutex *lock;
  // Set while this sketch draws, so that a sketch drawing itself (directly
  // or through others) is refused instead of recursing.
  std::atomic<bool> *drawing;
  // Replays done, for the tests and benches.
  int64_t replays;
};

struct t_rvx_gl_cmd_elem {
  t_object ob;
  t_rvx_gl_cmd_fn handler;
  int64_t enabled;
  t_symbol *name;
  int64_t argc;
  t_atom *argv;
};

// Vertices a slot's builder may hold: its indices are 32-bit and the
// largest value is the restart index.
constexpr int64_t kSketchMaxVertices = 0xFFFFFFFEll;

extern "C" {

t_zel_err rvx_vek_sketch_init(void);

// ---- command state (sketch.cpp)
void rvx_gl_cmd_state_builder_begin(t_rvx_gl_cmd_state *c, long engine_primitive);
void rvx_gl_cmd_state_vertexf(t_rvx_gl_cmd_state *c, void *ignored, float x, float y, float z);
void rvx_gl_cmd_state_finalize(t_rvx_gl_cmd_state *c);
void rvx_gl_cmd_state_reset(t_rvx_gl_cmd_state *c);
void rvx_gl_cmd_state_freebuilders(t_rvx_gl_cmd_state *c);
// Appends a draw item; false when its memory cannot be had.
bool rvx_gl_sketch_append_item(t_rvx_gl_cmd_state *c, t_rvx_gl_geometry *g, const t_rvx_mat4 *m,
                               t_rvx_gl_cmd_elem *command, t_symbol *name, char raw);

// ---- vocabulary (sketch_commands.cpp)
void rvx_gl_cmd_sym_init(void);
t_rvx_gl_cmd_fn rvx_gl_cmd_lookup_func(t_symbol *name);
// The 49 command names, null-terminated.
const char *const *rvx_gl_cmd_names(void);
void *rvx_gl_cmd_state_command(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_glend(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void rvx_gl_cmd_state_begin(t_rvx_gl_cmd_state *c, long gl_primitive);
void rvx_gl_cmd_state_end(t_rvx_gl_cmd_state *c);
void rvx_gl_cmd_color4f(t_rvx_gl_cmd_state *c, float r, float g, float b, float a);
void rvx_gl_cmd_texcoord2f(t_rvx_gl_cmd_state *c, float s, float t);
void rvx_gl_cmd_normal3fv(t_rvx_gl_cmd_state *c, const float *n);
void rvx_gl_cmd_vertexf(t_rvx_gl_cmd_state *c, float x, float y, float z);
// Shape placement on the shape matrix: pen, then the orientation.
void rvx_gl_cmd_shape_placement(t_rvx_gl_cmd_state *c);
// Ends an open primitive with a restart and clears the flag.
void rvx_gl_cmd_end_open(t_rvx_gl_cmd_state *c);
// Reads the argument at index as a float; def when absent.
float rvx_gl_cmd_argf(long index, long argc, const t_atom *argv, float def);

// ---- shapes (sketch_shapes.cpp)
void *rvx_gl_cmd_circle(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_ellipse(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_sphere(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_cylinder(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_torus(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_cube(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_plane(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);
void *rvx_gl_cmd_roundedplane(t_rvx_gl_cmd_state *c, t_symbol *s, long argc, t_atom *argv);

}  // extern "C"
