// The glyph meshes' view of the polygon tessellator (tess.cpp): contours of
// x, y points in, a mesh of the contours' points, the crossings made and
// index triples out.
#include "engine/objects/tess/tessellator.h"

#include "engine/objects/tess/tess_internal.h"

namespace vek::tess {

void Tessellator::addContour(const float *xy, size_t count) {
  if (!xy || count == 0) return;
  std::vector<double> c;
  c.reserve(count * 3);
  for (size_t i = 0; i < count; ++i) c.insert(c.end(), {(double)xy[2 * i], (double)xy[2 * i + 1], 0.0});
  contours_.push_back(std::move(c));
}

bool Tessellator::tessellate(Winding rule, float normalZ, Mesh &out) const {
  out = Mesh();
  t_tess *t = tessNewTess(nullptr);
  if (!t) return false;
  std::vector<float> points;
  for (const std::vector<double> &c : contours_) {
    points.assign(c.begin(), c.end());
    tessAddContour(t, 3, points.data(), (int)(3 * sizeof(float)), (int)(c.size() / 3));
  }
  const float normal[3] = {0, 0, normalZ};
  const int winding = rule == Winding::Odd ? kTessWindingOdd : kTessWindingNonzero;
  const bool done = tessTesselate(t, winding, kTessPolygons, 3, 3, normal) == 1;
  if (done) {
    const float *v = tessVertices(t);
    const int *e = tessElements(t);
    out.vertices.assign(v, v + 3 * tessVertexCount(t));
    out.elements.assign(e, e + 3 * tessElementCount(t));
  }
  tessDeleteTess(t);
  return done;
}

}  // namespace vek::tess
