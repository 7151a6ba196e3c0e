// Immediate mode (begin, vertex, end) and indexed triangle strips on the
// current state's geometry builder. End draws the builder's geometry with
// the state's shader; the strips become one indexed triangle list that the
// caller's geometry takes.
#include "engine/core/gl_ffp_internal.h"

namespace {

// Posts an error carrying the caller's name when no state is current and still returns null, so
// each caller tests the result before using it.
t_rvx_gl_state *bound(const char *name) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) error("%s: state not bound", name);
  return s;
}

// A null state gives a null builder, so rvx_gl_immediate_get_begin and
// rvx_gl_indexed_tristrip_begin cover both cases with one test.
t_rvx_gl_geometry_builder *builderOf(t_rvx_gl_state *s) {
  return s ? reinterpret_cast<t_rvx_gl_geometry_builder *>(s->geometry_builder) : nullptr;
}

// Any matrix_mode other than RVX_GL_MODELVIEW selects the projection matrix.
t_rvx_mat4 *selectedTop(t_rvx_gl_state *s) {
  return s->matrix_mode == RVX_GL_MODELVIEW ? rvx_gl_state_modelview_matrix(s) : rvx_gl_state_projection_matrix(s);
}

void vertex(t_rvx_gl_state *s, float x, float y, float z) {
  const float v[3] = {x, y, z};
  rvx_gl_geometry_builder_vertexf(builderOf(s), 3, v);
}

// The array always holds four floats and n says how many of them count: color3f passes n = 3 with
// an alpha of 1 behind it.
void color(const char *name, long n, double r, double g, double b, double a) {
  t_rvx_gl_state *s = bound(name);
  if (!s) return;
  s->color_vao = 1;
  const float c[4] = {(float)r, (float)g, (float)b, (float)a};
  rvx_gl_geometry_builder_colorf(builderOf(s), n, c);
}

// The strip vertex at (x, y, z), transformed by the selected top when asked.
void stripVertex(t_rvx_gl_state *s, float x, float y, float z, bool transform) {
  t_rvx_vec3 p = {x, y, z};
  if (transform) {
    // The product is written into p, so its source is a separate copy; otherwise a component
    // already overwritten could be read again.
    const t_rvx_vec3 in = p;
    rvx_mat4_mult_vec3_pos(&p, selectedTop(s), &in);
  }
  const float v[3] = {p.x, p.y, p.z};
  rvx_gl_geometry_builder_vertexf(builderOf(s), 3, v);
}

}  // namespace

extern "C" {

void rvx_gl_immediate_begin(long primitive) {
  t_rvx_gl_state *s = bound("rvx_gl_begin");
  if (!s) return;
  // Only 1 to 22 reach the enum lookup; 0, 23 or a negative number begins a batch of GL_POINTS.
  const GLenum gl = primitive >= 1 && primitive <= 22 ? rvx_gl_state_get_gl_enum(primitive) : GL_POINTS;
  rvx_gl_geometry_builder_begin(builderOf(s), (long)gl);
}

void rvx_gl_immediate_vertex2f(double x, double y) {
  if (t_rvx_gl_state *s = bound("rvx_gl_vertex2f")) vertex(s, (float)x, (float)y, 0);
}

void rvx_gl_immediate_vertex3f(double x, double y, double z) {
  if (t_rvx_gl_state *s = bound("rvx_gl_vertex3f")) vertex(s, (float)x, (float)y, (float)z);
}

void rvx_gl_immediate_texcoord2f(double u, double v) {
  if (t_rvx_gl_state *s = bound("rvx_gl_texcoord2f")) {
    const float t[2] = {(float)u, (float)v};
    rvx_gl_geometry_builder_texcoordf(builderOf(s), 2, t);
  }
}

void rvx_gl_immediate_texcoord3f(double u, double v, double r) {
  if (t_rvx_gl_state *s = bound("rvx_gl_texcoord3f")) {
    const float t[3] = {(float)u, (float)v, (float)r};
    rvx_gl_geometry_builder_texcoordf(builderOf(s), 3, t);
  }
}

void rvx_gl_immediate_normal3f(double x, double y, double z) {
  if (t_rvx_gl_state *s = bound("rvx_gl_immediate_normal3f")) {
    const float n[3] = {(float)x, (float)y, (float)z};
    rvx_gl_geometry_builder_normalf(builderOf(s), 3, n);
  }
}

void rvx_gl_immediate_color3f(double r, double g, double b) { color("rvx_gl_immediate_color3f", 3, r, g, b, 1); }

void rvx_gl_immediate_color4f(double r, double g, double b, double a) {
  color("rvx_gl_immediate_color4f", 4, r, g, b, a);
}

void rvx_gl_immediate_end(void) {
  t_rvx_gl_state *s = bound("rvx_gl_end");
  if (!s) return;
  // Noted before the draw, so that the last step can tell a shader the caller had set from one
  // that became active while drawing. Only the second kind is cleared.
  const bool had_shader = s->active_shader != nullptr;
  rvx_gl_report_error("STATE");
  t_rvx_gl_geometry_builder *b = builderOf(s);
  rvx_gl_geometry_builder_end(b);
  // The 0 asks for the geometry just to draw it, where the calls that hand it to the caller pass
  // 1. A null geometry skips the draw, but the shader cleanup still runs.
  if (t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(b, 0)) rvx_gl_geometry_draw(g, s);
  if (!had_shader) rvx_gl_state_clear_active_shader(s);
}

t_rvx_gl_geometry *rvx_gl_immediate_getgeometry(void) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) return nullptr;
  rvx_gl_report_error("STATE");
  rvx_gl_geometry_builder_end(builderOf(s));
  return rvx_gl_geometry_builder_getgeometry(builderOf(s), 1);
}

// Answers 0 without a state, without a builder, or when no batch is open.
long rvx_gl_immediate_get_begin(void) {
  t_rvx_gl_geometry_builder *b = builderOf(rvx_gl_state_get_current());
  return b && b->open ? (long)b->primitive : 0;
}

void rvx_gl_indexed_tristrip_begin(void) {
  t_rvx_gl_geometry_builder *b = builderOf(rvx_gl_state_get_current());
  if (!b) return;
  // A batch that is already open is kept, so several strips gather in one triangle list until the
  // geometry is taken.
  if (!b->open) rvx_gl_geometry_builder_begin(b, GL_TRIANGLES);
  rvx_gl_geometry_builder_tristrip_begin(b);
}

void rvx_gl_indexed_tristrip_vertex3_transform(double x, double y, double z) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) return;
  stripVertex(s, (float)x, (float)y, (float)z, true);
  // The position goes in first; this call then works on the vertex just added.
  rvx_gl_geometry_builder_tristrip_vertex(builderOf(s));
}

void rvx_gl_indexed_tristrip_normal3_transform(double x, double y, double z) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) return;
  const t_rvx_vec3 in = {(float)x, (float)y, (float)z};
  t_rvx_vec3 n;
  // Normals use the plain vector product, while positions in stripVertex use the _pos one. The
  // result is not rescaled to unit length here.
  rvx_mat4_mult_vec3(&n, selectedTop(s), &in);
  const float v[3] = {n.x, n.y, n.z};
  rvx_gl_geometry_builder_normalf(builderOf(s), 3, v);
  rvx_gl_geometry_builder_flag_normal(builderOf(s));
}

void rvx_gl_indexed_tristrip_texcoord2f(double u, double v) {
  t_rvx_gl_state *s = bound("rvx_gl_texcoord2f");
  if (!s) return;
  const float t[2] = {(float)u, (float)v};
  rvx_gl_geometry_builder_texcoordf(builderOf(s), 2, t);
  rvx_gl_geometry_builder_flag_texcoord(builderOf(s));
}

void rvx_gl_indexed_tristrip_color4f(double r, double g, double b, double a) {
  t_rvx_gl_state *s = bound("rvx_gl_immediate_color4f");
  if (!s) return;
  s->color_vao = 1;
  const float c[4] = {(float)r, (float)g, (float)b, (float)a};
  rvx_gl_geometry_builder_colorf(builderOf(s), 4, c);
  rvx_gl_geometry_builder_flag_color(builderOf(s));
}

// Takes n vertices of three floats and t triangles of three indices that count from 0 within this
// piece. With n = 4 and t = 2 it reads 12 floats and 6 indices, each 0 to 3. A null array is
// accepted only when its count is 0.
t_zel_err rvx_gl_indexed_tristrip_add_tess(long n, long t, const float *vertices, const long *indices,
                                           long transform) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) return kVekInvp;
  if (n < 0 || t < 0 || (n > 0 && !vertices) || (t > 0 && !indices)) return kVekInvp;
  // Checked before any vertex goes in, so a refused piece leaves nothing.
  for (long i = 0; i < 3 * t; ++i)
    if (indices[i] < 0 || indices[i] >= n) {
      error("rvx_gl_indexed_tristrip_add_tess: triangle index %ld outside the %ld vertices given", indices[i], n);
      return kVekEror;
    }
  for (long i = 0; i < n; ++i)
    stripVertex(s, vertices[3 * i], vertices[3 * i + 1], vertices[3 * i + 2], transform != 0);
  // By now the vertices are in the builder. Success means that it answers exactly n; any other
  // count returns "EROR".
  const long added = rvx_gl_geometry_builder_tristrip_add_indices(builderOf(s), n, t, indices);
  return added == n ? kVekNone : kVekEror;
}

// Does nothing on purpose of the batch: it stays open for further strips, and
// rvx_gl_indexed_tristrip_getgeometry ends it.
void rvx_gl_indexed_tristrip_end(void) {}

t_rvx_gl_geometry *rvx_gl_indexed_tristrip_getgeometry(void) {
  t_rvx_gl_state *s = rvx_gl_state_get_current();
  if (!s) return nullptr;
  rvx_gl_report_error("STATE");
  t_rvx_gl_geometry_builder *b = builderOf(s);
  rvx_gl_geometry_builder_end(b);
  t_rvx_gl_geometry *g = rvx_gl_geometry_builder_getgeometry(b, 1);
  // The index data is set on the geometry after it has been taken, so this call must follow the
  // one that yields g.
  rvx_gl_geometry_builder_tristrip_set_index_data(b, g);
  return g;
}

}  // extern "C"
