// A glyph's outline as closed contours: the slot's path elements split at
// each move, a trailing close dropped, every contour reversed and given its
// outset directions; and faces of it tessellated into triangle meshes, each
// handed to the target object as a geometry and written into a chunk.
#pragma once

#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/objects/tess/tessellator.h"
#include "engine/objects/text/FTContour.h"
#include "engine/objects/text/ft_source.h"

namespace vek {

class FTVectoriser {
 public:
  /** Copies the slot's outline and builds its contours. */
  explicit FTVectoriser(FT_GlyphSlot slot);
  virtual ~FTVectoriser();
  FTVectoriser(const FTVectoriser &) = delete;
  FTVectoriser &operator=(const FTVectoriser &) = delete;

  /** Null past the end. */
  const FTContour *Contour(size_t i) const { return i < contours_.size() ? contours_[i] : nullptr; }
  FTContour *Contour(size_t i) { return i < contours_.size() ? contours_[i] : nullptr; }
  size_t ContourCount() const { return contours_.size(); }
  int32_t ContourFlag() const { return contourFlag_; }
  /** The points of all contours together. */
  size_t PointCount() const;

  /** One face: which 0 the points, 1 the front points, 2 the back points
      (built with outset first). The target's "addgeometrydata" makes the
      geometry (its vertices at z 0); the chunk of triangles, 8 floats a
      vertex, has z = zOffset. Both replace the last mesh's. */
  void MakeMesh(t_object *target, float normalZ, float zOffset, int which, float outset);
  /** The last mesh's chunk, the caller's to free; null when none was made. */
  t_rvx_glchunk *MeshChunk() const { return meshChunk_; }
  /** The last mesh's geometry, owned by the target. */
  t_rvx_gl_geometry *MeshGeometry() const { return meshGeometry_; }

  /** Writes each triangle's vertices, 8 floats each, strideFloats apart:
      (x, y, zOffset), (x, y), (0, 0, normalZ); an undefined vertex (-1) is
      said on the console and written as zeros with the normal. */
  static void WriteTriangles(float *out, long strideFloats, const tess::Mesh &mesh, float zOffset, float normalZ);

 private:
  void ProcessContours();

  std::vector<FTContour *> contours_;
  int32_t contourFlag_ = 0;
  // The slot's outline, kept: the slot is reused by the next load.
  int16_t outlineContours_ = 0;
  std::vector<t_jgraphics_path_elem> elements_;
  double box_[4] = {0, 0, 0, 0};
  float precision_ = 1.0f;
  t_rvx_glchunk *meshChunk_ = nullptr;
  t_rvx_gl_geometry *meshGeometry_ = nullptr;
};

}  // namespace vek
