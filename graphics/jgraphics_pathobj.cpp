// Path objects the caller owns, their measures and flattened elements, and
// the queries on a context's current path.

#include "graphics/jgraphics_internal.h"
#include "zel/sysmem.h"

namespace {

// Values other than 0 and 1 give bevelled joins, the same mapping that strokes of a context use.
juce::PathStrokeType::JointStyle jointOf(int join) {
  return join == 0 ? juce::PathStrokeType::mitered
                   : join == 1 ? juce::PathStrokeType::curved : juce::PathStrokeType::beveled;
}

juce::PathStrokeType::EndCapStyle capOf(int cap) {
  return cap == 0 ? juce::PathStrokeType::butt : cap == 1 ? juce::PathStrokeType::rounded
                                                          : juce::PathStrokeType::square;
}

void fillElem(t_jgraphics_path_elem &e, const juce::Path::Iterator &it) {
  using It = juce::Path::Iterator;
  // The last field is the element's kind, 0 to 4, and tells a reader how many coordinate pairs
  // count: one for a move or line, two for a quadratic, three for a cubic. The rest are zeroed.
  switch (it.elementType) {
    case It::startNewSubPath: e = {it.x1, it.y1, 0, 0, 0, 0, 0}; break;
    case It::lineTo: e = {it.x1, it.y1, 0, 0, 0, 0, 1}; break;
    case It::quadraticTo: e = {it.x1, it.y1, it.x2, it.y2, 0, 0, 2}; break;
    case It::cubicTo: e = {it.x1, it.y1, it.x2, it.y2, it.x3, it.y3, 3}; break;
    case It::closePath: e = {0, 0, 0, 0, 0, 0, 4}; break;
  }
}

}  // namespace

// p must not be null. The reference points into the object and dies with it.
juce::Path &jgraphics_juce_path_from_path(t_jpath *p) { return p->path; }

void jgraphics_path_destroy(t_jpath *p) { delete p; }

// The result is the outline of the stroke, meant to be filled. It is a new object the caller must
// destroy, and p stays as it was. Thickness is in the path's own units, since no transform is
// applied.
t_jpath *jgraphics_path_createstroked(t_jpath *p, double thickness, int join, int cap) {
  if (!p) return nullptr;
  auto *out = new _jpath;
  juce::PathStrokeType((float)thickness, jointOf(join), capOf(cap))
      .createStrokedPath(out->path, p->path, juce::AffineTransform(), 1.0f);
  return out;
}

long jgraphics_path_intersectsline(t_jpath *p, double x1, double y1, double x2, double y2) {
  if (!p) return 0;
  const juce::Line<float> line((float)x1, (float)y1, (float)x2, (float)y2);
  return p->path.intersectsLine(line, juce::Path::defaultToleranceForTesting) ? 1 : 0;
}

double jgraphics_path_getlength(t_jpath *p) {
  return p ? p->path.getLength(juce::AffineTransform(), juce::Path::defaultToleranceForMeasurement) : 0;
}

void jgraphics_path_getpointalongpath(t_jpath *p, double distance, double *x, double *y) {
  if (!p || !x || !y) return;
  // JUCE stops at the end of the path, so a distance beyond its length gives the last point.
  const auto pt = p->path.getPointAlongPath((float)distance, juce::AffineTransform(),
                                       juce::Path::defaultToleranceForMeasurement);
  *x = pt.x;
  *y = pt.y;
}

double jgraphics_path_getnearestpoint(t_jpath *p, double x, double y, double *nearx, double *neary) {
  if (!p) return 0;
  juce::Point<float> nearest;
  // The returned value is how far along the path the nearest point lies, not its distance from x,
  // y. For a line from 0, 0 to 10, 0 and the point 4, 3 it is 4, with 4, 0 as the nearest point.
  const double d = p->path.getNearestPoint({(float)x, (float)y}, nearest, juce::AffineTransform(),
                                      juce::Path::defaultToleranceForMeasurement);
  // Either output may be null if the caller does not need it.
  if (nearx) *nearx = nearest.x;
  if (neary) *neary = nearest.y;
  return d;
}

// Walks the path twice, first to size the block and then to fill it. The block comes from sysmem,
// so the caller frees it with sysmem_freeptr, not delete.
long jgraphics_path_getpathelems(t_jpath *p, t_jgraphics_path_elem **elems) {
  if (!p || !elems) return 0;
  long count = 0;
  for (juce::Path::Iterator it(p->path); it.next();) ++count;
  auto *block = static_cast<t_jgraphics_path_elem *>(sysmem_newptrclear(count * sizeof(t_jgraphics_path_elem)));
  *elems = block;
  // By now the caller's pointer has been set to null, so a failed allocation shows both there and
  // in the count of 0.
  if (!block) return 0;
  long i = 0;
  for (juce::Path::Iterator it(p->path); it.next() && i < count; ++i) fillElem(block[i], it);
  return count;
}

long jgraphics_in_fill(t_jgraphics *g, double x, double y) {
  if (!g) return 0;
  // The path is stored with the user transform applied, so the point is brought to the path rather
  // than the path to the point.
  const auto pt = juce::Point<float>((float)x, (float)y).transformedBy(g->state->user);
  return g->path.contains(pt, juce::Path::defaultToleranceForTesting) ? 1 : 0;
}

long jgraphics_path_intersects_line(t_jgraphics *g, double x1, double y1, double x2, double y2) {
  if (!g) return 0;
  const auto &u = g->state->user;
  // An affine transform keeps lines straight, so mapping the two ends is enough.
  const juce::Line<float> line(juce::Point<float>((float)x1, (float)y1).transformedBy(u),
                               juce::Point<float>((float)x2, (float)y2).transformedBy(u));
  return g->path.intersectsLine(line, juce::Path::defaultToleranceForTesting) ? 1 : 0;
}

void jgraphics_fill_extents(t_jgraphics *g, double *x1, double *y1, double *x2, double *y2) {
  if (!g || !x1 || !y1 || !x2 || !y2) return;
  // The limits start inside out, so the first segment replaces them all.
  float minx = 1e9f, miny = 1e9f, maxx = -1e9f, maxy = -1e9f;
  // Measuring the flattened path keeps control points that lie off a curve from widening the box.
  juce::PathFlatteningIterator it(g->path, juce::AffineTransform(), juce::Path::defaultToleranceForMeasurement);
  while (it.next()) {
    minx = std::min({minx, it.x1, it.x2});
    miny = std::min({miny, it.y1, it.y2});
    maxx = std::max({maxx, it.x1, it.x2});
    maxy = std::max({maxy, it.y1, it.y2});
  }
  // The box is found in stored coordinates and its two corners are then taken back to user space.
  // Under a scale of 2, a stored range of 20 to 40 is reported as 10 to 20.
  const auto lo = juce::Point<float>(minx, miny).transformedBy(g->state->inverse);
  const auto hi = juce::Point<float>(maxx, maxy).transformedBy(g->state->inverse);
  *x1 = lo.x;
  *y1 = lo.y;
  *x2 = hi.x;
  *y2 = hi.y;
}
