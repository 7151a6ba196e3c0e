// The full-screen quad (a geometry over the unit square drawn across the
// whole viewport) and the axes a 3D object may draw at its origin.
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_state_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/core/ob3d_internal.h"

extern "C" {

t_object *rvx_gl_fs_quad_getgeometry(long flip) {
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  if (!g) return nullptr;
  // Corners run row by row, (0,0) (1,0) (0,1) (1,1), the order in which the 2 x 2 grid below joins
  // them.
  float positions[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
  float texcoords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  // Turns t into 1 - t, so the corner at (0,0) samples (0,1) and the image is upside down.
  if (flip)
    for (int i = 0; i < 4; ++i) texcoords[i * 2 + 1] = 1 - texcoords[i * 2 + 1];
  if (rvx_gl_geometry_build_from_data(g, 4, positions, texcoords, nullptr) != kVekNone ||
      rvx_gl_geometry_make_quad_grid(g, 2, 2) != kVekNone) {
    rvx_gl_geometry_free(g);
    return nullptr;
  }
  return &g->ob;
}

t_zel_err rvx_gl_fs_quad_draw(t_object *geometry, t_rvx_gl_state *s, long width, long height) {
  if (!geometry || !s) return kVekInvp;
  rvx_gl_state_pushandset_viewport(s, 0, 0, width, height);
  rvx_gl_state_push_matrices(s);
  rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
  rvx_gl_state_load_identity(s);
  rvx_gl_state_matrix_mode(s, RVX_GL_PROJECTION);
  rvx_gl_state_load_identity(s);
  // With both matrices at identity first, this maps 0..1 onto the full viewport, exactly where the
  // quad's corners lie.
  rvx_gl_state_ortho2d(s, 0, 1, 0, 1);
  rvx_gl_state_matrix_mode(s, RVX_GL_MODELVIEW);
  const float white[4] = {1, 1, 1, 1};
  rvx_gl_state_colorf(s, white);
  // The result is held so that both pops run even when the draw fails.
  const t_zel_err err = (t_zel_err)(t_ptr_int)object_method(geometry, vs_draw, s);
  rvx_gl_state_pop_matrices(s);
  rvx_gl_state_pop_viewport(s);
  return err;
}

void ob3d_draw_axes(t_rvx_ob3d *, t_rvx_gl_state *s) {
  if (!s) return;
  static const float kColors[3][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (int i = 0; i < 3; ++i) {
    // Each line is built once per state and reused. If an allocation fails, nothing is drawn, and
    // the next call resumes at the empty slot.
    if (s->axis_geometry[i]) continue;
    t_rvx_gl_geometry *g = rvx_gl_geometry_new();
    if (!g) return;
    float p[6] = {0, 0, 0, 0, 0, 0};
    // Moves the end point along axis i: for i = 1 the line runs from the origin to (0, 1.3, 0),
    // drawn green.
    p[3 + i] = 1.3f;
    rvx_gl_geometry_build_from_data(g, 2, p, nullptr, nullptr);
    object_attr_setlong(g, vs_primitive, GL_LINES);
    object_attr_setlong(g, vs_count, 2);
    s->axis_geometry[i] = &g->ob;
  }
  rvx_gl_state_begin(s);
  const t_atom_long lighting = s->lighting;
  const float saved[4] = {s->params.color[0], s->params.color[1], s->params.color[2], s->params.color[3]};
  // Lighting would shade the lines instead of showing their plain colours; its old value and the
  // colour are put back after the loop.
  rvx_gl_state_disable(s, RVX_GL_LIGHTING);
  for (int i = 0; i < 3; ++i) {
    rvx_gl_state_colorf(s, kColors[i]);
    object_method(s->axis_geometry[i], vs_draw, s);
  }
  rvx_gl_state_colorf(s, saved);
  s->lighting = lighting;
  rvx_gl_state_end();
}

}  // extern "C"
