// Point and rectangle tests for hit testing and cord routing. Rectangles
// are half-open: a point on the right or bottom edge is outside.

#include "graphics/jgraphics_internal.h"

long jgraphics_ptinrect(t_pt p, t_rect r) {
  // Of two boxes side by side, 0 to 10 and 10 to 20, a point at x = 10 hits only the second.
  return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height ? 1 : 0;
}

long jgraphics_ptinroundedrect(t_pt p, double ovalwidth, double ovalheight, t_rect r) {
  if (!jgraphics_ptinrect(p, r)) return 0;
  // A point clear of the corners horizontally, or vertically in the next test, is inside without
  // building a path; only the corner areas need the curve.
  if (r.width >= 2 * ovalwidth && r.x + ovalwidth <= p.x && p.x < r.x + r.width - ovalwidth) return 1;
  if (r.height >= 2 * ovalheight && r.y + ovalheight <= p.y && p.y < r.y + r.height - ovalheight) return 1;
  juce::Path path;
  path.addRoundedRectangle((float)r.x, (float)r.y, (float)r.width, (float)r.height, (float)ovalwidth,
                           (float)ovalheight);
  return path.contains({(float)p.x, (float)p.y}, juce::Path::defaultToleranceForTesting) ? 1 : 0;
}

long jgraphics_rectintersectsrect(const t_rect *a, const t_rect *b) {
  if (!a || !b) return 0;
  // The comparisons are strict, so rectangles that merely touch do not intersect. A hit is -1, not
  // 1, so test for nonzero.
  return a->x + a->width > b->x && a->y + a->height > b->y && b->x + b->width > a->x &&
                 b->y + b->height > a->y && a->width > 0 && a->height > 0
             ? -1
             : 0;
}

long jgraphics_rectcontainsrect(const t_rect *outer, const t_rect *inner) {
  if (!outer || !inner) return 0;
  // Shared edges count as contained, so a rectangle contains itself.
  return inner->x >= outer->x && inner->x + inner->width <= outer->x + outer->width && inner->y >= outer->y &&
                 inner->y + inner->height <= outer->y + outer->height
             ? -1
             : 0;
}

long jgraphics_points_on_same_side_of_line(t_pt a, t_pt b, t_pt l1, t_pt l2) {
  // The sign tells the side of the line through l1 and l2. A point on the line gives 0, so the
  // product is not positive and the answer is 0.
  auto side = [&](t_pt p) { return (l1.y - l2.y) * (p.x - l1.x) + (l2.x - l1.x) * (p.y - l1.y); };
  return side(a) * side(b) > 0 ? 1 : 0;
}

long jgraphics_line_intersects_rect(t_pt p1, t_pt p2, t_rect r, double *ix, double *iy) {
  if (!ix || !iy) return 0;
  const juce::Line<float> segment((float)p1.x, (float)p1.y, (float)p2.x, (float)p2.y);
  const float l = (float)r.x, t = (float)r.y, rr = (float)(r.x + r.width), b = (float)(r.y + r.height);
  // Edges are tried in the order top, left, right, bottom, and the first hit wins even if another
  // crossing is nearer p1.
  const juce::Line<float> edges[4] = {{l, t, rr, t}, {l, t, l, b}, {rr, t, rr, b}, {l, b, rr, b}};
  for (const auto &edge : edges) {
    juce::Point<float> at;
    // The outputs are overwritten for each edge tried, hit or not, so they hold a crossing only
    // when the result is 1.
    const bool hit = segment.intersects(edge, at);
    *ix = at.x;
    *iy = at.y;
    if (hit) return 1;
  }
  return 0;
}
