// One closed contour of a glyph outline: its points (y growing upwards,
// curves flattened to an adaptive number of steps), an outset direction
// per point, and the points moved along them for the front and back faces.
#pragma once

#include "engine/objects/text/FTPoint.h"
#include "engine/objects/text/FTVector.h"
#include "zel/zel.h"

namespace vek {

class FTContour {
 public:
  /** From n path elements of the host (y growing downwards). */
  FTContour(const t_jgraphics_path_elem *elements, long n, float precision);
  ~FTContour() = default;
  FTContour(const FTContour &) = delete;
  FTContour &operator=(const FTContour &) = delete;

  /** Reverses the points and computes every point's outset direction. */
  void SetParity(int parity);
  /** Appends every point moved by outset times its direction. */
  void buildFrontOutset(float outset);
  void buildBackOutset(float outset);

  size_t PointCount() const { return points_.size(); }
  const FTPoint &Point(size_t i) const { return points_[i]; }
  const FTPoint &Outset(size_t i) const { return outsets_[i]; }
  /** The plain point while the front (back) list is empty. */
  const FTPoint &FrontPoint(size_t i) const { return front_.empty() ? points_[i] : front_[i]; }
  const FTPoint &BackPoint(size_t i) const { return back_.empty() ? points_[i] : back_[i]; }
  float Precision() const { return precision_; }

  /** Curves take at most this many steps (odd), whatever the precision. */
  static constexpr long kMaxSteps = 1023;

 private:
  void AddPoint(const FTPoint &p);
  void AddQuadratic(const FTPoint &a, const FTPoint &b, const FTPoint &c);
  void AddCubic(const FTPoint &a, const FTPoint &b, const FTPoint &c, const FTPoint &d);
  long Steps(const FTPoint &start, const FTPoint &mid) const;
  FTPoint ComputeOutsetPoint(const FTPoint &a, const FTPoint &b, const FTPoint &c) const;

  FTVector<FTPoint> points_, outsets_, front_, back_;
  float precision_;
};

}  // namespace vek
