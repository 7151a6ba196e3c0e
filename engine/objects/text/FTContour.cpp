// Contours from path elements. A point joins the list only when it differs
// from both the last and the first point, so a contour never repeats its
// start at its end. A curve from P0 takes s samples before its end, s the
// odd integer part of precision x |P0 - midpoint| x 64, at most kMaxSteps
// (the text object's "precision" is open-ended).
#include "engine/objects/text/FTContour.h"

#include <cmath>

namespace vek {

namespace {

constexpr int kMove = 0, kLine = 1, kQuadratic = 2, kCubic = 3;

// The element's end point, y negated; (0, 0) for an unknown type.
FTPoint endPoint(const t_jgraphics_path_elem &e) {
  switch (e.type) {
    case kMove:
    case kLine: return FTPoint(e.x0, -e.y0, 0);
    case kQuadratic: return FTPoint(e.x1, -e.y1, 0);
    case kCubic: return FTPoint(e.x2, -e.y2, 0);
    default: return FTPoint(0, 0, 0);
  }
}

FTPoint lerp(const FTPoint &a, const FTPoint &b, double t) { return a + (b - a) * t; }

}  // namespace

FTContour::FTContour(const t_jgraphics_path_elem *e, long n, float precision) : precision_(precision) {
  if (!e || n <= 0) return;
  FTPoint prev = endPoint(e[n - 1]);
  bool afterMove = false;  // the element before e[0] counts as no move
  for (long i = 0; i < n; ++i) {
    const FTPoint cur = endPoint(e[i]);
    switch (e[i].type) {
      case kMove: break;
      case kLine:
        if (afterMove) AddPoint(prev);
        AddPoint(cur);
        break;
      case kQuadratic:
        AddQuadratic(prev, FTPoint(e[i].x0, -e[i].y0, 0), cur);
        AddPoint(cur);
        break;
      case kCubic:
        AddCubic(prev, FTPoint(e[i].x0, -e[i].y0, 0), FTPoint(e[i].x1, -e[i].y1, 0), cur);
        AddPoint(cur);
        break;
      default: error("rvx.gl.text: bad path data");
    }
    afterMove = e[i].type == kMove;
    prev = cur;
  }
}

void FTContour::AddPoint(const FTPoint &p) {
  if (points_.empty() || (p != points_[points_.size() - 1] && p != points_[0])) points_.push_back(p);
}

long FTContour::Steps(const FTPoint &start, const FTPoint &mid) const {
  const double dx = mid.X() - start.X(), dy = mid.Y() - start.Y();
  const float d = (float)std::sqrt(dx * dx + dy * dy);
  const double want = (double)precision_ * (double)d * 64.0;
  if (!(want >= 0)) return -1;  // negative or not a number: no samples
  const long s = want >= (double)kMaxSteps ? kMaxSteps : (long)want;
  return s | 1;
}

void FTContour::AddQuadratic(const FTPoint &a, const FTPoint &b, const FTPoint &c) {
  const FTPoint mid = (a + b * 2 + c) * 0.25;
  const long s = Steps(a, mid);
  for (long i = 0; i <= s; ++i) {
    const double t = (double)i / (double)(s + 1);
    AddPoint(lerp(lerp(a, b, t), lerp(b, c, t), t));
  }
}

void FTContour::AddCubic(const FTPoint &a, const FTPoint &b, const FTPoint &c, const FTPoint &d) {
  const FTPoint mid = (a + b * 3 + c * 3 + d) * 0.125;
  const long s = Steps(a, mid);
  for (long i = 0; i <= s; ++i) {
    const double t = (double)i / (double)(s + 1);
    const FTPoint ab = lerp(a, b, t), bc = lerp(b, c, t), cd = lerp(c, d, t);
    AddPoint(lerp(lerp(ab, bc, t), lerp(bc, cd, t), t));
  }
}

// The corner's bisector, scaled so that its offset from each edge is 1. A
// corner that turns fully back (or has no second edge) has no finite
// bisector and gets the first edge's normal.
FTPoint FTContour::ComputeOutsetPoint(const FTPoint &q0, const FTPoint &q1, const FTPoint &q2) const {
  const FTPoint ba = (q0 - q1).Normalise();
  const FTPoint bc = q2 - q1;
  const double u = bc.X() * -ba.X() + bc.Y() * -ba.Y();
  const double v = bc.X() * ba.Y() + bc.Y() * -ba.X();
  const double norm = std::sqrt(u * u + v * v);
  double k = 0;
  if (norm + u > 0) {
    const double dist = std::sqrt((norm - u) / (norm + u));
    k = v < 0 ? dist : -dist;
  }
  return FTPoint(k * -ba.X() + ba.Y(), k * -ba.Y() - ba.X(), 0);
}

void FTContour::SetParity(int) {
  const size_t n = points_.size();
  for (size_t i = 0; i < n / 2; ++i) {
    const FTPoint t = points_[i];
    points_[i] = points_[n - 1 - i];
    points_[n - 1 - i] = t;
  }
  for (size_t i = 0; i < n; ++i) {
    const size_t prev = (i + n - 1) % n, next = (i + 1) % n;
    outsets_.push_back(ComputeOutsetPoint(points_[prev], points_[i], points_[next]));
  }
}

void FTContour::buildFrontOutset(float outset) {
  for (size_t i = 0; i < points_.size(); ++i)
    front_.push_back(points_[i] + (i < outsets_.size() ? outsets_[i] : FTPoint()) * outset);
}

void FTContour::buildBackOutset(float outset) {
  for (size_t i = 0; i < points_.size(); ++i)
    back_.push_back(points_[i] + (i < outsets_.size() ? outsets_[i] : FTPoint()) * outset);
}

}  // namespace vek
