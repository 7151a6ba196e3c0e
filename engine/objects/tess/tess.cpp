// The tessellator over GLU's. GLU hands out triangles one vertex at a time:
// an edge-flag callback keeps it from making fans and strips, a combine
// callback appends the points it makes where outlines cross, and an error
// callback turns the whole result into no triangles.
#include "engine/objects/tess/tess_internal.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// Contours stay after a run, so a later run tessellates them again together with any added since.
// The points list holds the contours' points first and then the crossings, and a vertex's index is
// its place in that list. Between callbacks, pending holds at most two indices of an unfinished
// triangle.
struct t_tess {
  std::vector<std::vector<std::array<GLdouble, 3>>> contours;
  std::vector<float> vertices;
  std::vector<int> elements;
  int vertexSize = 3;
  // Filled while GLU runs.
  std::vector<std::array<GLdouble, 3>> points;
  std::vector<int> pending;
  bool failed = false;
};

namespace {

using Callback = void (*)();

void onBegin(GLenum, void *) {}
void onEdgeFlag(GLboolean, void *) {}
void onEnd(void *) {}

// The data pointer is not an address but the vertex index itself, cast to a pointer. Calls with 0,
// 1, 2, 2, 1, 3 store two triangles.
void onVertex(void *data, void *owner) {
  auto *t = static_cast<t_tess *>(owner);
  t->pending.push_back((int)(intptr_t)data);
  if (t->pending.size() == 3) {
    t->elements.insert(t->elements.end(), t->pending.begin(), t->pending.end());
    t->pending.clear();
  }
}

// The new point's index is its place at the end of points: after two contours of 4 points the
// first crossing becomes 8. The neighbours and weights go unused, since a vertex carries nothing
// but its position.
void onCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *owner) {
  auto *t = static_cast<t_tess *>(owner);
  t->points.push_back({coords[0], coords[1], coords[2]});
  *out = (void *)(intptr_t)(t->points.size() - 1);
}

// Only notes the error, because GLU is still running; tessTesselate looks at the flag once the
// polygon has ended.
void onError(GLenum, void *owner) { static_cast<t_tess *>(owner)->failed = true; }

void clearResult(t_tess *t) {
  t->vertices.clear();
  t->elements.clear();
}

}  // namespace

extern "C" {

t_tess *tessNewTess(void *allocator) {
  if (allocator) return nullptr;
  return new t_tess();
}

void tessDeleteTess(t_tess *t) { delete t; }

void tessAddContour(t_tess *t, int size, const void *points, int stride, int count) {
  // Input that fails these tests is dropped without a report. A stride of 0 does not mean tightly
  // packed: 2 floats need at least 8 bytes and 3 need 12.
  if (!t || !points || count < 1 || (size != 2 && size != 3) || stride < size * (int)sizeof(float)) return;
  std::vector<std::array<GLdouble, 3>> contour;
  contour.reserve((size_t)count);
  const auto *bytes = static_cast<const unsigned char *>(points);
  for (int i = 0; i < count; ++i) {
    float p[3] = {0, 0, 0};
    // Copying bytes puts no alignment demand on the caller's array, and the zeros set beforehand
    // supply z when size is 2.
    std::memcpy(p, bytes + (size_t)i * (size_t)stride, (size_t)size * sizeof(float));
    contour.push_back({p[0], p[1], p[2]});
  }
  t->contours.push_back(std::move(contour));
}

int tessTesselate(t_tess *t, int windingRule, int elementType, int polySize, int vertexSize,
                  const float *normal) {
  if (!t) return 0;
  // The old result goes before any argument is checked, so a refused call cannot leave earlier
  // triangles behind.
  clearResult(t);
  t->points.clear();
  t->pending.clear();
  t->failed = false;
  GLdouble rule = 0;
  switch (windingRule) {
    case kTessWindingOdd: rule = GLU_TESS_WINDING_ODD; break;
    case kTessWindingNonzero: rule = GLU_TESS_WINDING_NONZERO; break;
    case kTessWindingPositive: rule = GLU_TESS_WINDING_POSITIVE; break;
    default: return 0;
  }
  if (elementType != kTessPolygons || polySize != 3 || (vertexSize != 2 && vertexSize != 3)) return 0;
  t->vertexSize = vertexSize;
  // GLU's answer to a point that is not a number is undefined: refuse it here.
  for (const auto &c : t->contours)
    for (const auto &p : c)
      if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return 0;
  // Copied in the same order as the vertices are handed to GLU below, so that index k names
  // points[k]. A separate copy is needed because onCombine may grow this list and move its storage
  // while GLU holds addresses into the contours.
  for (const auto &c : t->contours) t->points.insert(t->points.end(), c.begin(), c.end());
  GLUtesselator *glu = gluNewTess();
  if (!glu) return 0;
  gluTessProperty(glu, GLU_TESS_WINDING_RULE, rule);
  gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(onBegin));
  gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(onEdgeFlag));
  gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(onVertex));
  gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<Callback>(onEnd));
  gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(onCombine));
  gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(onError));
  if (normal)
    gluTessNormal(glu, normal[0], normal[1], normal[2]);
  else
    gluTessNormal(glu, 0, 0, 0);
  // GLU keeps the coordinates' addresses until the polygon ends: they stay in
  // the contours, which do not change meanwhile.
  gluTessBeginPolygon(glu, t);
  // The index runs on across contours: after one of 4 points, the next starts at 4.
  intptr_t index = 0;
  for (auto &c : t->contours) {
    gluTessBeginContour(glu);
    for (auto &p : c) gluTessVertex(glu, p.data(), (void *)index++);
    gluTessEndContour(glu);
  }
  gluTessEndPolygon(glu);
  gluDeleteTess(glu);
  // Leftover pending indices mean a triangle was cut short, which counts as a failure just like a
  // reported error.
  if (t->failed || !t->pending.empty()) {
    clearResult(t);
    t->points.clear();
    return 0;
  }
  // Every point is written, even one no triangle uses, since dropping any would shift the indices.
  // With a vertexSize of 2 the z is left out.
  t->vertices.reserve(t->points.size() * (size_t)vertexSize);
  for (const auto &p : t->points)
    for (int k = 0; k < vertexSize; ++k) t->vertices.push_back((float)p[(size_t)k]);
  t->points.clear();
  return 1;
}

// The division is sound because vertexSize starts at 3 and is only ever set to 2 or 3, after the
// old vertices are cleared.
int tessVertexCount(const t_tess *t) { return t ? (int)(t->vertices.size() / (size_t)t->vertexSize) : 0; }
// The pointer lasts until the next tessTesselate or tessDeleteTess on the same object.
const float *tessVertices(const t_tess *t) { return t && !t->vertices.empty() ? t->vertices.data() : nullptr; }
int tessElementCount(const t_tess *t) { return t ? (int)(t->elements.size() / 3) : 0; }
const int *tessElements(const t_tess *t) { return t && !t->elements.empty() ? t->elements.data() : nullptr; }

}  // extern "C"
