// What a geometry tells about itself: the bounding box of its positions,
// its primitive's name, and its vertex data written back as a 12-plane
// geometry matrix (position, texture coordinate, normal, colour), indexed
// data de-indexed on the way.
#include <algorithm>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/gl_symbols.h"
#include "rvx/rvx_global.h"

namespace {

constexpr long kSlotPosition = 0, kSlotTexcoord = 1, kSlotNormal = 2, kSlotColor = 3;
// The planes run in a fixed order: 0-2 position, 3-4 texture coordinate, 5-7 normal, 8-11 colour,
// so 3 + 2 + 3 + 4 = 12. The offsets in fillCell depend on this sum.
constexpr long kOutputPlanes = 12;

using vek::geometry::FloatView;

// The attribute views an output cell is read from; a view that is absent
// or not float data has no elements.
struct Sources {
  // A view is filled in only when its flag below is true, so the flag has to be tested before
  // count or at() is used.
  FloatView position, texcoord, normal, color;
  bool has_position = false, has_texcoord = false, has_normal = false, has_color = false;
};

Sources sourcesOf(t_rvx_gl_geometry *x) {
  Sources s;
  s.has_position = vek::geometry::floatView(x, kSlotPosition, 3, &s.position);
  s.has_texcoord = vek::geometry::floatView(x, kSlotTexcoord, 2, &s.texcoord);
  s.has_normal = vek::geometry::floatView(x, kSlotNormal, 3, &s.normal);
  // Three components are enough for colour to count as present; fillCell supplies the fourth plane
  // when the buffer has no alpha.
  s.has_color = vek::geometry::floatView(x, kSlotColor, 3, &s.color);
  return s;
}

// Writes the planes of vertex k into the cell; a plane without a source
// (or whose source ends before k) keeps what the matrix holds.
void fillCell(const Sources &s, int64_t k, float *cell) {
  if (s.has_position && k < s.position.count) std::copy(s.position.at(k), s.position.at(k) + 3, cell);
  if (s.has_texcoord && k < s.texcoord.count) std::copy(s.texcoord.at(k), s.texcoord.at(k) + 2, cell + 3);
  if (s.has_normal && k < s.normal.count) std::copy(s.normal.at(k), s.normal.at(k) + 3, cell + 5);
  if (s.has_color && k < s.color.count) {
    const float *c = s.color.at(k);
    std::copy(c, c + 3, cell + 8);
    // Reading c[3] from a three-component colour would run into whatever follows the element, so
    // alpha becomes 1 there.
    cell[11] = s.color.components >= 4 ? c[3] : 1.f;
  }
}

// Strides are in bytes, hence the char pointer. With dim[0] = 4, cell 6 is row 1, column 2: data +
// dimstride[1] + 2 * dimstride[0]. The width of at least 1 keeps the division valid for an empty
// matrix, and a one-dimensional matrix has no row step.
float *cellOf(const t_rvx_matrix_info &info, char *data, long i) {
  const long w = info.dim[0] > 0 ? info.dim[0] : 1;
  const long row = info.dimcount > 1 ? info.dimstride[1] : 0;
  return reinterpret_cast<float *>(data + (i / w) * row + (i % w) * info.dimstride[0]);
}

long cellsOf(const t_rvx_matrix_info &info) { return info.dim[0] * (info.dimcount > 1 ? info.dim[1] : 1); }

void rvx_gl_geometry_tomatrix_from_vertex_buffer(t_rvx_gl_geometry *x, t_object *m) {
  t_rvx_matrix_info info;
  char *data = nullptr;
  object_method(m, _rvx_sym_getinfo, &info);
  object_method(m, _rvx_sym_getdata, &data);
  // fillCell writes up to twelve floats through a raw pointer, so the matrix's own type and plane
  // count are checked here rather than assumed from what the caller requested.
  if (!data || info.type != _rvx_sym_float32 || info.planecount < kOutputPlanes) return;
  const Sources s = sourcesOf(x);
  const long cells = cellsOf(info);
  for (long i = 0; i < cells; ++i) fillCell(s, i, cellOf(info, data, i));
}

// Cell i gets vertex index[i]. An index past the positions leaves its cell
// as it was, with one error for the whole matrix.
void rvx_gl_geometry_tomatrix_from_index_buffer(t_rvx_gl_geometry *x, t_object *m, const std::vector<uint32_t> &index) {
  t_rvx_matrix_info info;
  char *data = nullptr;
  object_method(m, _rvx_sym_getinfo, &info);
  object_method(m, _rvx_sym_getdata, &data);
  if (!data || info.type != _rvx_sym_float32 || info.planecount < kOutputPlanes) return;
  const Sources s = sourcesOf(x);
  // The matrix may report a different size from the one requested; the smaller count keeps both
  // index[i] and the cell address in range.
  const long cells = std::min<long>(cellsOf(info), (long)index.size());
  // Positions decide which indices are valid. Without them the limit is 0, so every index is
  // rejected even if other attributes exist.
  const int64_t vertices = s.has_position ? s.position.count : 0;
  long bad = -1;
  for (long i = 0; i < cells; ++i) {
    const int64_t k = index[(size_t)i];
    if (k >= vertices) {
      if (bad < 0) bad = (long)k;
      continue;
    }
    fillCell(s, k, cellOf(info, data, i));
  }
  if (bad >= 0)
    rvx_gl_object_error(&x->ob, "rvx_gl_geometry: index %ld is past the last of %lld vertices", bad,
                        (long long)vertices);
}

}  // namespace

extern "C" {

// Widens the box already in bounds (minimum in 0-2, maximum in 3-5) and never resets it, so the
// caller must seed it first. A range of 0 to 1 in x becomes 0 to 3 after a vertex at x = 3. With
// no vertices the box is unchanged and the call still succeeds.
t_zel_err rvx_gl_geometry_get_bounds(t_rvx_gl_geometry *x, float *bounds) {
  if (!x || !bounds) return kVekInvp;
  FloatView p;
  t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, kSlotPosition);
  if (!v || !v->buffer || !v->buffer->data) return kVekEror;
  if (!vek::geometry::floatView(x, kSlotPosition, 3, &p)) return kVekEror;
  for (int64_t k = 0; k < p.count; ++k) {
    const float *q = p.at(k);
    for (int i = 0; i < 3; ++i) {
      // The argument order matters: with the stored bound first, a NaN coordinate fails the
      // comparison and the bound is kept.
      bounds[i] = std::min(bounds[i], q[i]);
      bounds[i + 3] = std::max(bounds[i + 3], q[i]);
    }
  }
  return kVekNone;
}

// Returns the output object even when nothing was written to its matrix; null means there is no
// geometry or no output.
t_object *rvx_gl_geometry_tomatrix(t_rvx_gl_geometry *x) {
  if (!x || !x->output) return nullptr;
  auto *m = static_cast<t_object *>(object_method(x->output, vs_getmatrix));
  if (!m) return x->output;
  t_rvx_matrix_info info;
  rvx_matrix_info_default(&info);
  info.type = _rvx_sym_float32;
  info.planecount = kOutputPlanes;
  // Grids are handled first and keep their two dimensions, in vertex order even if an index view
  // exists. With dim[0] as the width, cell r * w + c lands at row r, column c.
  if (x->grid_kind != RVX_GL_GRID_NONE) {
    info.dimcount = 2;
    info.dim[0] = (long)x->grid_width;
    info.dim[1] = (long)x->grid_height;
    info.flags = RVX_MATRIX_FLAG_PACKED;
    if ((t_zel_err)(t_ptr_int)object_method(m, _rvx_sym_setinfo_ex, &info) == KERR_NONE)
      rvx_gl_geometry_tomatrix_from_vertex_buffer(x, m);
    return x->output;
  }
  info.dimcount = 1;
  info.dim[1] = 1;
  std::vector<uint32_t> index;
  // Indices that cannot be read fall through to plain vertex order, while a readable but empty
  // list returns with the matrix untouched.
  if (rvx_gl_buffer_list_has_index_view(x->list) && vek::geometry::indexValues(x, &index)) {
    // One cell per index, so shared vertices are repeated: 0, 1, 2, 2, 1, 3 turns four vertices
    // into six cells.
    info.dim[0] = (long)index.size();
    if (info.dim[0] > 0 && (t_zel_err)(t_ptr_int)object_method(m, _rvx_sym_setinfo, &info) == KERR_NONE)
      rvx_gl_geometry_tomatrix_from_index_buffer(x, m, index);
    return x->output;
  }
  t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(rvx_gl_buffer_list_get_view(x->list, kSlotPosition));
  info.dim[0] = b ? (long)b->element_count : 0;
  if (info.dim[0] > 0 && (t_zel_err)(t_ptr_int)object_method(m, _rvx_sym_setinfo, &info) == KERR_NONE)
    rvx_gl_geometry_tomatrix_from_vertex_buffer(x, m);
  return x->output;
}

// The grid kind takes precedence over the primitive.
t_symbol *rvx_gl_geometry_get_primitive_sym(t_rvx_gl_geometry *x) {
  if (!x) return vs_empty;
  if (x->grid_kind == RVX_GL_GRID_TRIANGLE) return vs_tri_grid;
  if (x->grid_kind == RVX_GL_GRID_QUAD) return vs_quad_grid;
  // Indexed directly by the GL primitive value, so the order must follow the GL constants from
  // GL_POINTS (0) to GL_POLYGON (9); GL_TRIANGLES is 4 and gives "triangles".
  static const char *const names[] = {"points",         "lines",        "line_loop", "line_strip", "triangles",
                                      "triangle_strip", "triangle_fan", "quads",     "quad_strip", "polygon"};
  return x->primitive >= 0 && x->primitive <= 9 ? gensym(names[x->primitive]) : vs_empty;
}

}  // extern "C"
