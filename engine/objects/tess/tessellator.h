// Polygon tessellation for the engine's objects: planar contours in, a
// triangle list out, under the odd or the nonzero winding rule with a
// normal hint, over the engine's tessellator (tess_internal.h).
#pragma once

#include <cstddef>
#include <vector>

namespace vek::tess {

enum class Winding { Odd, NonZero };

struct Mesh {
  std::vector<float> vertices;  // x, y, z per vertex (z 0): the contours' points and the crossings made
  std::vector<int> elements;    // three vertex indices per triangle; -1 marks an undefined vertex
  size_t vertexCount() const { return vertices.size() / 3; }
  size_t triangleCount() const { return elements.size() / 3; }
};

class Tessellator {
 public:
  /** One closed contour of count points, two floats (x, y) each. */
  void addContour(const float *xy, size_t count);
  /** The triangles of the contours; false (and an empty mesh) when the
      tessellator refuses them. The contours are kept. */
  bool tessellate(Winding rule, float normalZ, Mesh &out) const;

 private:
  std::vector<std::vector<double>> contours_;
};

}  // namespace vek::tess
