// Tangents for normal mapping, from positions and texture coordinates per
// triangle. Indexed triangles add into their vertices and are made
// orthogonal to the vertex normals; plain triangle lists may weld the
// tangents of vertices that share a position. The weld sorts the vertices
// by a projection key and compares only neighbours in key, so it stays far
// from the all-pairs comparison on large meshes.
#include <algorithm>
#include <cmath>

#include "engine/core/gl_geometry_internal.h"
#include "rvx/rvx_math.h"

namespace {

constexpr long kSlotPosition = 0, kSlotTexcoord = 1, kSlotNormal = 2, kSlotTangent = 4;

using vek::geometry::FloatView;

struct V3 {
  float x, y, z;
};

V3 load(const float *p) { return {p[0], p[1], p[2]}; }
V3 sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 add(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 scale(V3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
V3 normalise(V3 v) {
  const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return len > 0.f ? scale(v, 1.f / len) : v;
}

// One entry of the weld's sort.
struct SortEntry {
  V3 position;
  float key;
  int64_t vertex;
};

// The direction of the projection key: any fixed direction away from the
// axes, so grid-aligned positions rarely share a key.
constexpr float kKeyDirection[3] = {0.7868678f, 0.31686133f, 0.52956396f};
constexpr float kKeyRange = 0.0001f;
constexpr float kWeldDistanceSquared = 9.999999e-09f;

// The tangent of triangle (i0, i1, i2); zero for a degenerate mapping.
V3 triangleTangent(const FloatView &p, const FloatView &t, int64_t i0, int64_t i1, int64_t i2) {
  const V3 p0 = load(p.at(i0));
  const V3 e1 = sub(load(p.at(i1)), p0), e2 = sub(load(p.at(i2)), p0);
  const float s1 = t.at(i1)[0] - t.at(i0)[0], t1 = t.at(i1)[1] - t.at(i0)[1];
  const float s2 = t.at(i2)[0] - t.at(i0)[0], t2 = t.at(i2)[1] - t.at(i0)[1];
  float r = s1 * t2 - s2 * t1;
  if (r != 0.f) r = 1.f / r;
  return scale(sub(scale(e1, t2), scale(e2, t1)), r);
}

V3 entry(const float *out, int64_t k) { return load(out + k * 3); }
void put(float *out, int64_t k, V3 v) {
  out[k * 3] = v.x;
  out[k * 3 + 1] = v.y;
  out[k * 3 + 2] = v.z;
}

}  // namespace

extern "C" {

long spatial_sort_sortbydistance(void *a, void *b) {
  return static_cast<SortEntry *>(a)->key < static_cast<SortEntry *>(b)->key ? 1 : 0;
}

}  // extern "C"

namespace {

// Every vertex of a group sharing a position gets the group's summed
// tangent, normalised.
void rvx_gl_geometry_smooth_tangents(const FloatView &p, float *out, int64_t n) {
  if (n <= 0) return;
  std::vector<SortEntry> entries((size_t)n);
  for (int64_t k = 0; k < n; ++k) {
    const V3 q = load(p.at(k));
    const float key = q.x * kKeyDirection[0] + q.y * kKeyDirection[1] + q.z * kKeyDirection[2];
    entries[(size_t)k] = {q, key, k};
  }
  std::vector<SortEntry *> sorted((size_t)n);
  t_linklist *list = linklist_new();
  bool sortedByList = false;
  if (list) {
    for (SortEntry &e : entries) linklist_append(list, &e);
    linklist_sort(list, spatial_sort_sortbydistance);
    sortedByList = linklist_makearray(list, reinterpret_cast<void **>(sorted.data()), (long)n) == n;
    linklist_chuck(list);
  }
  if (!sortedByList) {
    // No list to be had: the same order from the standard sort.
    for (size_t i = 0; i < sorted.size(); ++i) sorted[i] = &entries[i];
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](SortEntry *a, SortEntry *b) { return spatial_sort_sortbydistance(a, b) != 0; });
  }
  std::vector<char> processed((size_t)n, 0);
  std::vector<int64_t> group;
  for (int64_t k = 0; k < n; ++k) {
    if (processed[(size_t)k]) continue;
    const SortEntry &self = entries[(size_t)k];
    const double low = (double)self.key - (double)kKeyRange, high = (double)self.key + (double)kKeyRange;
    group.clear();
    group.push_back(k);
    processed[(size_t)k] = 1;
    auto first = std::lower_bound(sorted.begin(), sorted.end(), low,
                                  [](SortEntry *e, double v) { return (double)e->key < v; });
    for (auto it = first; it != sorted.end() && (double)(*it)->key < high; ++it) {
      const int64_t j = (*it)->vertex;
      if (processed[(size_t)j]) continue;
      const V3 d = sub((*it)->position, self.position);
      if (d.x * d.x + d.y * d.y + d.z * d.z < kWeldDistanceSquared) {
        group.push_back(j);
        processed[(size_t)j] = 1;
      }
    }
    V3 sum{0, 0, 0};
    for (int64_t j : group) sum = add(sum, entry(out, j));
    const V3 t = normalise(sum);
    for (int64_t j : group) put(out, j, t);
  }
}

}  // namespace

extern "C" {

t_zel_err rvx_gl_geometry_calc_tangents(t_rvx_gl_geometry *x, long smooth) {
  if (!x) return kVekInvp;
  FloatView p, t;
  if (!vek::geometry::floatView(x, kSlotPosition, 3, &p) || !vek::geometry::floatView(x, kSlotTexcoord, 2, &t) ||
      x->count <= 0)
    return kVekNone;
  x->dirty = 1;
  const int64_t n = p.count;
  float *out = vek::geometry::resultBuffer(x, kSlotTangent, n);
  if (!out) return kVekOmem;
  std::fill(out, out + n * 3, 0.f);
  // Texture coordinates shorter than the positions limit the vertices used.
  const int64_t usable = std::min(n, t.count);
  std::vector<uint32_t> index;
  const bool indexed =
      rvx_gl_buffer_list_has_active_index_view(x->list) && vek::geometry::indexValues(x, &index);
  if (indexed) {
    for (size_t i = 0; i + 2 < index.size(); i += 3) {
      const int64_t i0 = index[i], i1 = index[i + 1], i2 = index[i + 2];
      if (i0 >= usable || i1 >= usable || i2 >= usable) continue;
      const V3 tangent = triangleTangent(p, t, i0, i1, i2);
      for (int64_t k : {i0, i1, i2}) put(out, k, add(entry(out, k), tangent));
    }
    FloatView normals;
    const bool withNormals = vek::geometry::floatView(x, kSlotNormal, 3, &normals);
    for (int64_t k = 0; k < n; ++k) {
      if (withNormals && k < normals.count) {
        t_rvx_vec3 nv = {normals.at(k)[0], normals.at(k)[1], normals.at(k)[2]};
        t_rvx_vec3 tv = {out[k * 3], out[k * 3 + 1], out[k * 3 + 2]};
        // Makes the second orthogonal to the first; the normal is a copy.
        rvx_vec3_orthonormalize(&nv, &tv);
        put(out, k, V3{tv.x, tv.y, tv.z});
      } else {
        put(out, k, normalise(entry(out, k)));
      }
    }
    return kVekNone;
  }
  const int64_t whole = (std::min<int64_t>(x->count, usable) / 3) * 3;
  for (int64_t k = 0; k < whole; k += 3) {
    V3 tangent = triangleTangent(p, t, k, k + 1, k + 2);
    if (!smooth) tangent = normalise(tangent);
    for (int64_t i = 0; i < 3; ++i) put(out, k + i, tangent);
  }
  if (smooth) rvx_gl_geometry_smooth_tangents(p, out, n);
  return kVekNone;
}

}  // extern "C"
