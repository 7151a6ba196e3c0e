// Vertex normals a geometry computes over its own positions: grids (each
// vertex the sum of the four cells around it), indexed triangles (each
// vertex the sum of the faces that use it) and plain triangle or quad lists
// (one flat normal per primitive). Grid normals wrap around in both
// directions: the shapes drawn as grids are closed (spheres, tori,
// cylinders), so an open curved grid's edge normals mix in the opposite
// edge, and that is the rule kept here. Also the vertex-data readers the
// tangent and matrix-output files share.
#include <cmath>
#include <cstring>

#include "engine/core/gl_geometry_internal.h"
#include "rvx/rvx_math.h"

namespace {

constexpr long kSlotPosition = 0, kSlotNormal = 2, kSlotTangent = 4, kSlotIndex = 17;

using vek::geometry::FloatView;

struct V3 {
  float x, y, z;
};

V3 load(const float *p) { return {p[0], p[1], p[2]}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// Unit length when the length is above 0; a zero vector stays zero.
V3 normalise(V3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  if (len > 0.f) {
    const float k = 1.f / len;
    return {v.x * k, v.y * k, v.z * k};
  }
  return v;
}

void store(float *out, int64_t entry, V3 v) {
  out[entry * 3] = v.x;
  out[entry * 3 + 1] = v.y;
  out[entry * 3 + 2] = v.z;
}

// (P[a] - P[b]) x (P[a] - P[c]), normalised.
V3 faceNormal(const FloatView &p, int64_t a, int64_t b, int64_t c) {
  const V3 pa = load(p.at(a));
  return normalise(cross(sub(pa, load(p.at(b))), sub(pa, load(p.at(c)))));
}

bool isGrid(const t_rvx_gl_geometry *x) { return x->grid_kind != RVX_GL_GRID_NONE; }

}  // namespace

namespace vek::geometry {

bool floatView(t_rvx_gl_geometry *x, long slot, int32_t components, FloatView *out) {
  t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, slot);
  if (!v || !v->buffer || !v->buffer->data || v->type != GL_FLOAT || v->components < components) return false;
  const int64_t size = v->buffer->size, need = (int64_t)components * 4;
  if (v->stride <= 0 || v->offset < 0 || v->offset + need > size) return false;
  out->base = static_cast<const char *>(v->buffer->data) + v->offset;
  out->stride = v->stride;
  out->components = v->components;
  // Whole elements only: the last one must fit inside the data.
  out->count = (size - v->offset - need) / v->stride + 1;
  if (t_rvx_gl_buffer *b = rvx_gl_buffer_from_view(v))
    if (b->element_count >= 0 && b->element_count < out->count) out->count = b->element_count;
  return true;
}

bool indexValues(t_rvx_gl_geometry *x, std::vector<uint32_t> *out) {
  out->clear();
  t_rvx_gl_buffer_view *v = rvx_gl_buffer_list_get_view(x->list, kSlotIndex);
  if (!v || !v->buffer || !v->buffer->data) return false;
  const int64_t bytes = v->type == GL_UNSIGNED_BYTE ? 1 : 4;
  if (v->type != GL_UNSIGNED_BYTE && v->type != GL_UNSIGNED_INT && v->type != GL_INT) return false;
  const int64_t stride = v->stride > 0 ? v->stride : bytes;
  const int64_t size = v->buffer->size - v->offset;
  if (v->offset < 0 || size < bytes) return true;
  const int64_t n = (size - bytes) / stride + 1;
  out->resize((size_t)n);
  const char *base = static_cast<const char *>(v->buffer->data) + v->offset;
  for (int64_t i = 0; i < n; ++i) {
    if (bytes == 1) {
      (*out)[(size_t)i] = static_cast<const unsigned char *>(static_cast<const void *>(base))[i * stride];
    } else {
      uint32_t value;
      std::memcpy(&value, base + i * stride, 4);
      (*out)[(size_t)i] = value;
    }
  }
  return true;
}

float *resultBuffer(t_rvx_gl_geometry *x, long slot, int64_t count) {
  t_rvx_gl_buffer *b = nullptr;
  t_rvx_gl_buffer_view *v = nullptr;
  if (rvx_gl_buffer_list_get_or_create_buffer_view(x->list, slot, &b, &v) != kVekNone || !b || !v) return nullptr;
  const bool resize = b->element_count != count || v->stride != 12 || !b->data.data ||
                      (b->data.flags & RVX_GL_BUFFER_DATA_NOT_OWNED) || b->data.size != count * 12;
  v->name = (slot == kSlotTangent ? vs_TANGENT : vs_NORMAL);
  v->type = GL_FLOAT;
  v->components = 3;
  v->normalized = 0;
  v->offset = 0;
  v->stride = 12;
  v->buffer = &b->data;
  if (resize) {
    b->element_count = count;
    rvx_gl_buffer_data_allocate(&b->data, count * 12);
    if (count > 0 && !b->data.data) {
      b->element_count = 0;
      return nullptr;
    }
    b->needs_allocation = 1;
  }
  b->target = GL_ARRAY_BUFFER;
  b->usage = GL_STREAM_DRAW;
  b->needs_upload = 1;
  return static_cast<float *>(b->data.data);
}

}  // namespace vek::geometry

namespace {

// The normal of each grid cell, row by row: (w - 1)(h - 1) of them.
void rvx_gl_geometry_calc_grid_normals(const FloatView &p, long w, long h, std::vector<V3> *cells) {
  cells->resize((size_t)(w - 1) * (size_t)(h - 1));
  size_t n = 0;
  for (long i = 0; i + 1 < h; ++i)
    for (long j = 0; j + 1 < w; ++j) {
      const int64_t d = (int64_t)i * w + j;
      const t_rvx_vec3 a = {p.at(d)[0], p.at(d)[1], p.at(d)[2]};
      const t_rvx_vec3 b = {p.at(d + w)[0], p.at(d + w)[1], p.at(d + w)[2]};
      const t_rvx_vec3 c = {p.at(d + w + 1)[0], p.at(d + w + 1)[1], p.at(d + w + 1)[2]};
      const t_rvx_vec3 e = {p.at(d + 1)[0], p.at(d + 1)[1], p.at(d + 1)[2]};
      t_rvx_vec3 q;
      rvx_vec3_quad_normal(&q, &a, &b, &c, &e);
      (*cells)[n++] = {q.x, q.y, q.z};
    }
}

// Each vertex: the four cells around it, indices wrapping at the edges.
void rvx_gl_geometry_calc_grid_vertex_normals_wrapped(const std::vector<V3> &cells, long w, long h, float *out) {
  const long cw = w - 1, ch = h - 1;
  auto cell = [&](long r, long c) { return cells[(size_t)((r % ch) * cw + (c % cw))]; };
  for (long r = 0; r < h; ++r)
    for (long c = 0; c < w; ++c) {
      const V3 sum = add(add(cell(r, c), cell(r + 1, c)), add(cell(r + 1, c + 1), cell(r, c + 1)));
      store(out, (int64_t)r * w + c, normalise(sum));
    }
}

// Per vertex: the sum of the face normals of the triangles that use it,
// normalised, one entry per vertex. Triangles naming a vertex past the
// positions are left out.
void rvx_gl_geometry_calc_index_normals_triangles(t_rvx_gl_geometry *x, const FloatView &p,
                                                  const std::vector<uint32_t> &index) {
  float *out = vek::geometry::resultBuffer(x, kSlotNormal, p.count);
  if (!out) return;
  std::vector<V3> sums((size_t)p.count, V3{0, 0, 0});
  const size_t triangles = index.size() / 3;
  for (size_t t = 0; t < triangles; ++t) {
    const int64_t i0 = index[t * 3], i1 = index[t * 3 + 1], i2 = index[t * 3 + 2];
    if (i0 >= p.count || i1 >= p.count || i2 >= p.count) continue;
    const V3 n = faceNormal(p, i0, i1, i2);
    for (int64_t i : {i0, i1, i2}) sums[(size_t)i] = add(sums[(size_t)i], n);
  }
  for (int64_t k = 0; k < p.count; ++k) store(out, k, normalise(sums[(size_t)k]));
}

// One flat normal per whole primitive of m vertices, on all its vertices;
// the vertices after the last whole primitive get zeros.
void rvx_gl_geometry_calc_array_normals_prim(t_rvx_gl_geometry *x, const FloatView &p, long m) {
  float *out = vek::geometry::resultBuffer(x, kSlotNormal, p.count);
  if (!out) return;
  const int64_t prims = p.count / m;
  for (int64_t q = 0; q < prims; ++q) {
    const int64_t k = q * m;
    const V3 n = faceNormal(p, k, k + 1, k + 2);
    for (long i = 0; i < m; ++i) store(out, k + i, n);
  }
  for (int64_t k = prims * m; k < p.count; ++k) store(out, k, V3{0, 0, 0});
}

void rvx_gl_geometry_calc_array_face_normals_triangles(t_rvx_gl_geometry *x, const FloatView &p) {
  rvx_gl_geometry_calc_array_normals_prim(x, p, 3);
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_geometry_calc_normals(t_rvx_gl_geometry *x) {
  if (!x) return kVekInvp;
  if (x->count == 0) return kVekNone;
  FloatView p;
  if (vek::geometry::floatView(x, kSlotPosition, 3, &p)) {
    if (isGrid(x)) {
      const long w = (long)x->grid_width, h = (long)x->grid_height;
      if (w > 1 && h > 1 && (int64_t)w * h <= p.count) {
        std::vector<V3> cells;
        rvx_gl_geometry_calc_grid_normals(p, w, h, &cells);
        if (float *out = vek::geometry::resultBuffer(x, kSlotNormal, (int64_t)w * h))
          rvx_gl_geometry_calc_grid_vertex_normals_wrapped(cells, w, h, out);
      }
    } else if (rvx_gl_buffer_list_has_active_index_view(x->list)) {
      std::vector<uint32_t> index;
      if (x->primitive == GL_TRIANGLES && vek::geometry::indexValues(x, &index))
        rvx_gl_geometry_calc_index_normals_triangles(x, p, index);
    } else if (x->primitive == GL_TRIANGLES) {
      rvx_gl_geometry_calc_array_normals_prim(x, p, 3);
    } else if (x->primitive == GL_QUADS) {
      rvx_gl_geometry_calc_array_normals_prim(x, p, 4);
    }
  }
  x->dirty = 1;
  return kVekNone;
}

t_zel_err rvx_gl_geometry_calc_face_normals(t_rvx_gl_geometry *x) {
  if (!x) return kVekInvp;
  FloatView p;
  if (!isGrid(x) && !rvx_gl_buffer_list_has_active_index_view(x->list) && x->primitive == GL_TRIANGLES &&
      vek::geometry::floatView(x, kSlotPosition, 3, &p))
    rvx_gl_geometry_calc_array_face_normals_triangles(x, p);
  x->dirty = 1;
  return kVekNone;
}

}  // extern "C"
