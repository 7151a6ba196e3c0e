// The legacy fixed-function calls, acting on the current emulated GL state
// instead of on GL. Each reads the current state on every call; without one
// it posts its own "not bound" line and changes nothing.
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_state_matrix_internal.h"

namespace {

// The current state, or null after posting "<name>: state not bound".
t_rvx_gl_state *bound(const char *name) {
  // Looked up afresh each time, so a call after rvx_gl_state_end finds null even if an earlier one
  // succeeded.
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) error("%s: state not bound", name);
  return s;
}

// Any mode other than MODELVIEW selects the projection matrix.
t_rvx_mat4 *selectedTop(t_rvx_gl_state *s) {
  return s->matrix_mode == RVX_GL_MODELVIEW ? rvx_gl_state_modelview_matrix(s) : rvx_gl_state_projection_matrix(s);
}

}  // namespace

extern "C" {

// Posts nothing when no state is bound, so callers can use it to test for one.
t_rvx_gl_state *rvx_gl_get_current_state(void) { return rvx_gl_state_get_current(); }

// Shininess is the one kind accepted as a single number. Others are dropped without a message,
// though a missing state is still reported first.
void rvx_gl_materialf(long face, long kind, double value) {
  if (t_rvx_gl_state *s = bound("rvx_gl_materialf"))
    if (kind == RVX_GL_SHININESS) rvx_gl_state_materialf(s, face, kind, (float)value);
}

// The null test comes after the state lookup, so a null array is ignored silently while a missing
// state is still posted. The other array calls here follow the same order.
void rvx_gl_materialfv(long face, long kind, const float *values) {
  if (t_rvx_gl_state *s = bound("rvx_gl_materialfv"))
    if (values) rvx_gl_state_materialfv(s, face, kind, values);
}

// The value is narrowed from double to float before it reaches the state; light and kind go
// through unchecked.
void rvx_gl_lightf(long light, long kind, double value) {
  if (t_rvx_gl_state *s = bound("rvx_gl_lightf")) rvx_gl_state_lightf(s, light, kind, (float)value);
}

void rvx_gl_lightfv(long light, long kind, const float *values) {
  if (t_rvx_gl_state *s = bound("rvx_gl_lightfv"))
    if (values) rvx_gl_state_lightfv(s, light, kind, values);
}

void rvx_gl_light_modeli(long kind, long value) {
  if (t_rvx_gl_state *s = bound("rvx_gl_light_modeli")) rvx_gl_state_light_modeli(s, kind, value);
}

void rvx_gl_light_modelfv(long kind, const float *values) {
  if (t_rvx_gl_state *s = bound("rvx_gl_light_modelfv"))
    if (values) rvx_gl_state_light_modelfv(s, kind, values);
}

// Records the flag in the emulated state without calling GL. Culling, for instance, reaches GL
// when the state is next entered.
void rvx_gl_enable(long value) {
  if (t_rvx_gl_state *s = bound("rvx_gl_enable")) rvx_gl_state_enable(s, value);
}

void rvx_gl_disable(long value) {
  if (t_rvx_gl_state *s = bound("rvx_gl_disable")) rvx_gl_state_disable(s, value);
}

// Stores the mode per face; no glPolygonMode call is made on this path.
void rvx_gl_polygon_mode(long face, long mode) {
  if (t_rvx_gl_state *s = bound("rvx_gl_polygon_mode")) rvx_gl_state_polygon_mode(s, face, mode);
}

void rvx_gl_cull_face(long face) {
  if (t_rvx_gl_state *s = bound("rvx_gl_cull_face")) rvx_gl_state_cull_face(s, face);
}

void rvx_gl_shade_model(long mode) {
  if (t_rvx_gl_state *s = bound("rvx_gl_shade_model")) rvx_gl_state_shade_model(s, mode);
}

// Ends in the same state function as rvx_gl_colorf, so the array and the four-number form have the
// same effect. The rvx_gl_color call takes a separate path.
void rvx_gl_colorfv(const float *rgba) {
  if (t_rvx_gl_state *s = bound("rvx_gl_colorfv"))
    if (rgba) rvx_gl_state_colorf(s, rgba);
}

void rvx_gl_color(const float *rgba) {
  if (t_rvx_gl_state *s = bound("rvx_gl_color"))
    if (rgba) rvx_gl_state_color(s, rgba);
}

void rvx_gl_colorf(double r, double g, double b, double a) {
  if (t_rvx_gl_state *s = bound("rvx_gl_colorf")) {
    // Packs the components in red, green, blue, alpha order, the layout the array form passes on.
    const float c[4] = {(float)r, (float)g, (float)b, (float)a};
    rvx_gl_state_colorf(s, c);
  }
}

void rvx_gl_color_material(long face, long mode) {
  if (t_rvx_gl_state *s = bound("rvx_gl_color_material")) rvx_gl_state_color_material(s, face, mode);
}

void rvx_gl_fogi(long kind, long value) {
  // Only the fog mode is accepted as an integer. Density, start and end go through rvx_gl_fogf,
  // and the colour through rvx_gl_fogfv.
  if (t_rvx_gl_state *s = bound("rvx_gl_fogi"))
    if (kind == RVX_GL_FOG_MODE) rvx_gl_state_fogi(s, kind, value);
}

void rvx_gl_fogf(long kind, double value) {
  if (t_rvx_gl_state *s = bound("rvx_gl_fogf")) rvx_gl_state_fogf(s, kind, (float)value);
}

void rvx_gl_fogfv(long kind, const float *values) {
  if (t_rvx_gl_state *s = bound("rvx_gl_fogfv"))
    if (values && kind == RVX_GL_FOG_COLOR) rvx_gl_state_fogfv(s, kind, values);
}

// Selects the matrix that rvx_gl_get_matrix returns. A new state and a clone both start in
// MODELVIEW.
void rvx_gl_matrix_mode(long mode) {
  if (t_rvx_gl_state *s = bound("rvx_gl_matrix_mode")) rvx_gl_state_matrix_mode(s, mode);
}

// Unlike most calls here, the three matrix getters return null quietly when no state is bound.
t_rvx_mat4 *rvx_gl_get_matrix(void) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  return s ? selectedTop(s) : nullptr;
}

// Returns the state's matrix pointer whatever the matrix mode is, and also fills out when it isn't
// null. Without a state, out is left untouched, so check the result before reading it.
t_rvx_mat4 *rvx_gl_get_modelview_matrix(float *out) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  t_rvx_mat4 *top = s ? rvx_gl_state_modelview_matrix(s) : nullptr;
  if (top && out) std::memcpy(out, top->m, sizeof top->m);
  return top;
}

t_rvx_mat4 *rvx_gl_get_projection_matrix(float *out) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  t_rvx_mat4 *top = s ? rvx_gl_state_projection_matrix(s) : nullptr;
  // The copy covers the whole matrix, so out needs room for all of its elements.
  if (top && out) std::memcpy(out, top->m, sizeof top->m);
  return top;
}

// Each push should be matched by a pop while the same state is current, since the stacks belong to
// the state and not to GL.
void rvx_gl_push_matrix(void) {
  if (t_rvx_gl_state *s = bound("rvx_gl_push_matrix")) rvx_gl_state_push_matrix(s);
}

void rvx_gl_pop_matrix(void) {
  if (t_rvx_gl_state *s = bound("rvx_gl_pop_matrix")) rvx_gl_state_pop_matrix(s);
}

void rvx_gl_load_identity(void) {
  if (t_rvx_gl_state *s = bound("rvx_gl_load_identity")) rvx_gl_state_load_identity(s);
}

void rvx_gl_load_matrix(const float *m) {
  if (t_rvx_gl_state *s = bound("rvx_gl_load_matrix")) {
    // A null matrix leaves the current one as it was; it does not load the identity.
    if (!m) return;
    t_rvx_mat4 top;
    // The caller hands over plain floats, so they are gathered into a t_rvx_mat4 for the state
    // function. They must already be in that type's element order, as nothing is transposed.
    std::memcpy(top.m, m, sizeof top.m);
    rvx_gl_state_load_matrix(s, &top);
  }
}

void rvx_gl_translate(double x, double y, double z) {
  if (t_rvx_gl_state *s = bound("rvx_gl_translate")) {
    const float v[3] = {(float)x, (float)y, (float)z};
    rvx_gl_state_translate(s, v);
  }
}

void rvx_gl_rotate(double degrees, double x, double y, double z) {
  if (t_rvx_gl_state *s = bound("rvx_gl_rotate")) {
    // The angle goes first and the axis after it: 90 degrees about z is packed as {90, 0, 0, 1}.
    const float v[4] = {(float)degrees, (float)x, (float)y, (float)z};
    rvx_gl_state_rotate(s, v);
  }
}

void rvx_gl_scale(double x, double y, double z) {
  if (t_rvx_gl_state *s = bound("rvx_gl_scale")) {
    const float v[3] = {(float)x, (float)y, (float)z};
    rvx_gl_state_scale(s, v);
  }
}

// Near and far come last, after both the horizontal and the vertical pair.
void rvx_gl_ortho(double left, double right, double bottom, double top, double near_, double far_) {
  if (t_rvx_gl_state *s = bound("rvx_gl_ortho"))
    rvx_gl_state_ortho(s, (float)left, (float)right, (float)bottom, (float)top, (float)near_, (float)far_);
}

void rvx_gl_perspective(double fov, double aspect, double near_, double far_) {
  if (t_rvx_gl_state *s = bound("rvx_gl_perspective"))
    rvx_gl_state_perspective(s, (float)fov, (float)aspect, (float)near_, (float)far_);
}

void rvx_gl_look_at(double ex, double ey, double ez, double tx, double ty, double tz, double ux, double uy,
                    double uz) {
  if (t_rvx_gl_state *s = bound("rvx_gl_look_at")) {
    // The nine numbers become three points of three floats. Eye, target and up must keep this
    // order, since the state function takes them all as the same pointer type.
    const float eye[3] = {(float)ex, (float)ey, (float)ez};
    const float target[3] = {(float)tx, (float)ty, (float)tz};
    const float up[3] = {(float)ux, (float)uy, (float)uz};
    rvx_gl_state_look_at(s, eye, target, up);
  }
}

// Works on the given texture unit, so the current matrix mode plays no part in the choice.
void rvx_gl_scale_texture_matrix(long unit, double x, double y, double z) {
  if (t_rvx_gl_state *s = bound("rvx_gl_scale_texture_matrix")) {
    const float v[3] = {(float)x, (float)y, (float)z};
    rvx_gl_state_scale_texture_matrix(s, unit, v);
  }
}

void rvx_gl_line_width(double width) {
  // Written straight into the parameter block. A negative width is stored as 0, so -2 gives 0 and
  // 1.5 stays 1.5. The field lies before color, so rvx_gl_state_parent does not overwrite it.
  if (t_rvx_gl_state *s = bound("rvx_gl_line_width")) s->params.line_width = width < 0 ? 0.0f : (float)width;
}

// Null is accepted and clears the active shader. The shader is bound later, through
// rvx_gl_state_bind_active_shader.
void rvx_gl_set_shader(t_object *shader) {
  if (t_rvx_gl_state *s = bound("rvx_gl_set_shader")) rvx_gl_state_set_active_shader(s, shader);
}

void rvx_gl_bind_texture(long unit, t_object *texture) {
  if (t_rvx_gl_state *s = bound("rvx_gl_bind_texture")) rvx_gl_state_bind_texture(s, unit, texture);
}

// The texture argument is ignored; the unit alone decides what is unbound.
void rvx_gl_unbind_texture(long unit, t_object *) {
  if (t_rvx_gl_state *s = bound("rvx_gl_unbind_texture")) rvx_gl_state_unbind_texture(s, unit);
}

}  // extern "C"
