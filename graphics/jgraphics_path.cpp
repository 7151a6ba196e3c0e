// Building the current path: points in user coordinates are mapped through
// the user transform as they are added. Shapes are built in user space in a
// temporary path and appended through the transform; arcs, which JUCE adds
// only for axis-aligned ellipses, are added in user space by mapping the
// whole path back and forth.

#include "graphics/jgraphics_internal.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kPieSpan = 7.853981633974483;  // a full turn and a quarter

// Only the user transform is applied here. The state's base transform is left to the painting
// functions, which hand it to JUCE together with the path, so applying it here too would count it
// twice.
juce::Point<float> mapped(t_jgraphics *g, double x, double y) {
  return juce::Point<float>((float)x, (float)y).transformedBy(g->state->user);
}

void appendShape(t_jgraphics *g, const juce::Path &shape) { g->path.addPath(shape, g->state->user); }

// The current point in user space.
juce::Point<float> currentUser(t_jgraphics *g) {
  return g->path.getCurrentPosition().transformedBy(g->state->inverse);
}

// Adds an arc or pie in user space whatever the transform.
template <typename AddFn>
void addInUserSpace(t_jgraphics *g, AddFn add) {
  // The shortcut spares the existing points a round trip through two float transforms, which could
  // shift them slightly.
  if (g->state->user.isIdentity()) {
    add(g->path);
    return;
  }
  // Taking the stored points back to user space first means the closing transform returns them to
  // where they were, while the points that add() appends are mapped just once. This holds only
  // while inverse is the true inverse of user.
  g->path.applyTransform(g->state->inverse);
  add(g->path);
  g->path.applyTransform(g->state->user);
}

// Turns b up by whole turns until it is no longer below a, and down the
// same way. Gaps of many turns are closed in one step, so no angle a plug-in
// passes can keep the loop going.
constexpr double kManyTurns = 1024 * kTwoPi;

// Returns b raised to at least a, or b unchanged if it is there already. With a = 7 and b = 0 the
// loop gives 6.283, then 12.566. With a = 10000 and b = 0 the first step jumps 1591 turns to about
// 9996.55, and one pass of the loop ends at about 10002.83.
double turnUp(double a, double b) {
  if (a - b > kManyTurns) b += std::floor((a - b) / kTwoPi) * kTwoPi;
  while (a > b) {
    const double next = b + kTwoPi;
    // For very large angles adding one turn is lost to rounding and b would stay put for ever, so
    // the sweep is given up and a is returned.
    if (next == b) return a;
    b = next;
  }
  return b;
}

// Negating both angles mirrors the problem, so the result is b lowered until it is no higher than
// a. With a = 0 and b = 1 it gives about -5.283.
double turnDown(double a, double b) { return -turnUp(-a, -b); }

void addArcShape(t_jgraphics *g, double x, double y, double w, double h, double a1, double a2) {
  addInUserSpace(g, [&](juce::Path &p) {
    // Callers measure angles from the positive x axis, JUCE from the top of the ellipse, hence the
    // added quarter turn. A path without lines or curves gets the arc as a new subpath; otherwise
    // a line joins the current point to the start of the arc.
    p.addArc((float)x, (float)y, (float)w, (float)h, (float)(a1 + kHalfPi), (float)(a2 + kHalfPi), p.isEmpty());
  });
}

}  // namespace

void jgraphics_new_path(t_jgraphics *g) {
  if (g) g->path.clear();
}

void jgraphics_move_to(t_jgraphics *g, double x, double y) {
  if (g) g->path.startNewSubPath(mapped(g, x, y));
}

void jgraphics_line_to(t_jgraphics *g, double x, double y) {
  // With nothing in the path yet, JUCE begins the subpath at 0, 0 in stored coordinates, so a
  // move_to should come first.
  if (g) g->path.lineTo(mapped(g, x, y));
}

void jgraphics_curve_to(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (g) g->path.cubicTo(mapped(g, x1, y1), mapped(g, x2, y2), mapped(g, x3, y3));
}

void jgraphics_rel_move_to(t_jgraphics *g, double dx, double dy) {
  if (!g) return;
  // The offset is added in user space and mapped by move_to, so it follows the scale and rotation
  // in force now, even if the current point was added under another transform.
  const auto c = currentUser(g);
  jgraphics_move_to(g, c.x + dx, c.y + dy);
}

void jgraphics_rel_line_to(t_jgraphics *g, double dx, double dy) {
  if (!g) return;
  const auto c = currentUser(g);
  jgraphics_line_to(g, c.x + dx, c.y + dy);
}

void jgraphics_rel_curve_to(t_jgraphics *g, double dx1, double dy1, double dx2, double dy2, double dx3, double dy3) {
  if (!g) return;
  const auto c = currentUser(g);
  // The three offsets are all measured from the same current point, not each from the one before.
  jgraphics_curve_to(g, c.x + dx1, c.y + dy1, c.x + dx2, c.y + dy2, c.x + dx3, c.y + dy3);
}

void jgraphics_close_path(t_jgraphics *g) {
  if (g) g->path.closeSubPath();
}

void jgraphics_get_current_point(t_jgraphics *g, double *x, double *y) {
  if (!g || !x || !y) return;
  const auto c = currentUser(g);
  *x = c.x;
  *y = c.y;
}

// The caller owns the copy and releases it with jgraphics_path_destroy. Its points are those
// stored, with the user transform already applied.
t_jpath *jgraphics_copy_path(t_jgraphics *g) { return g ? new _jpath{g->path} : nullptr; }

void jgraphics_append_path(t_jgraphics *g, t_jpath *p) {
  // The points of p are read as user coordinates and go through the transform in force at this
  // call. The object p is not changed and stays the caller's.
  if (g && p) appendShape(g, p->path);
}

void jgraphics_path_roundcorners(t_jgraphics *g, double radius) {
  // Replaces the whole path built so far, not just its last subpath. The radius acts on stored
  // points, so the user transform does not scale it.
  if (g) g->path = g->path.createPathWithRoundedCorners((float)radius);
}

void jgraphics_rectangle(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g) return;
  double l = x, r = x + width, t = y, b = y + height;
  // Swapping the edges keeps the outline running the same way round for negative sizes, which
  // matters under the non-zero winding rule. With x = 10 and width = -4 the edges become l = 6 and
  // r = 10.
  if (width < 0) std::swap(l, r);
  if (height < 0) std::swap(t, b);
  juce::Path p;
  p.startNewSubPath((float)l, (float)t);
  p.lineTo((float)r, (float)t);
  p.lineTo((float)r, (float)b);
  p.lineTo((float)l, (float)b);
  p.closeSubPath();
  appendShape(g, p);
}

void jgraphics_rectangle_rounded(t_jgraphics *g, double x, double y, double width, double height, double ovalwidth,
                                 double ovalheight) {
  if (!g) return;
  // The oval sizes are corner diameters, so each corner takes up half of them along its edge. They
  // are held between 0 and the size of the rectangle: width 10 with ovalwidth 20 gives ow = 10,
  // and the top and bottom edges then have no straight part.
  const double ow = std::max(0.0, std::min(width, ovalwidth)), oh = std::max(0.0, std::min(height, ovalheight));
  const bool corners = ow > 0 && oh > 0;
  const float fx = (float)x, fy = (float)y, fw = (float)width, fh = (float)height, fow = (float)ow, foh = (float)oh;
  juce::Path p;
  auto corner = [&](float cx, float cy, float from, float to) {
    // The false flag makes each arc continue the outline instead of starting a subpath. Angles run
    // clockwise from the top, so the first corner goes from three quarters of a turn to a full
    // one.
    if (corners) p.addArc(cx, cy, fow, foh, from, to, false);
  };
  p.startNewSubPath(fx, (float)(y + oh / 2));
  corner(fx, fy, 4.712389f, 6.2831855f);
  if (width - ow > 0) p.lineTo((float)(x + width - ow / 2), fy);
  corner((float)(x + width - ow), fy, 0.0f, 1.5707964f);
  if (height - oh > 0) p.lineTo(fx + fw, (float)(y + height - oh / 2));
  corner((float)(x + width - ow), (float)(y + height - oh), 1.5707964f, 3.1415927f);
  if (width - ow > 0) p.lineTo((float)(x + ow / 2), fy + fh);
  corner(fx, (float)(y + height - oh), 3.1415927f, 4.712389f);
  p.closeSubPath();
  appendShape(g, p);
}

void jgraphics_ellipse(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g) return;
  juce::Path p;
  p.addEllipse((float)x, (float)y, (float)width, (float)height);
  appendShape(g, p);
}

void jgraphics_oval(t_jgraphics *g, double x, double y, double width, double height) {
  if (!g) return;
  g->path.startNewSubPath((float)(x + width / 2), (float)y);
  g->path.addArc((float)x, (float)y, (float)width, (float)height, 0.0f, 6.2831855f, true);
  g->path.closeSubPath();
}

void jgraphics_triangle(t_jgraphics *g, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!g) return;
  juce::Path p;
  p.addTriangle((float)x1, (float)y1, (float)x2, (float)y2, (float)x3, (float)y3);
  appendShape(g, p);
}

void jgraphics_arc(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2) {
  if (!g || !std::isfinite(angle1) || !std::isfinite(angle2)) return;
  // The arc runs towards larger angles, so an end below the start is moved up by whole turns. From
  // 4.712 to 0 the end becomes 6.283, a quarter turn.
  angle2 = turnUp(angle1, angle2);
  addArcShape(g, xc - radius, yc - radius, radius * 2, radius * 2, angle1, angle2);
}

void jgraphics_arc_negative(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2) {
  if (!g || !std::isfinite(angle1) || !std::isfinite(angle2)) return;
  // The sweep runs towards smaller angles: from 0 to 1.571 the end becomes -4.712, three quarters
  // of a turn backwards.
  angle2 = turnDown(angle1, angle2);
  // An end already far below the start is not moved by turnDown, so the sweep is cut to one turn
  // here: from 0 to -20 becomes 0 to -6.283.
  if (angle1 - angle2 > kTwoPi) angle2 = angle1 - kTwoPi;
  addArcShape(g, xc - radius, yc - radius, radius * 2, radius * 2, angle1, angle2);
}

void jgraphics_ovalarc(t_jgraphics *g, double xc, double yc, double radiusx, double radiusy, double angle1,
                       double angle2) {
  if (!g || !std::isfinite(angle1) || !std::isfinite(angle2)) return;
  angle2 = turnUp(angle1, angle2);
  // Caps the sweep at one full turn, so 0 to 10 becomes 0 to 6.283.
  if (angle2 - angle1 > kTwoPi) angle2 = angle1 + kTwoPi;
  addArcShape(g, xc - radiusx, yc - radiusy, radiusx * 2, radiusy * 2, angle1, angle2);
}

void jgraphics_piesegment(t_jgraphics *g, double xc, double yc, double radius, double angle1, double angle2,
                          double innercircleproportionalsize) {
  if (!g || !std::isfinite(angle1) || !std::isfinite(angle2)) return;
  angle2 = turnUp(angle1, angle2);
  if (angle2 - angle1 > kPieSpan) angle2 = angle1 + kPieSpan;
  addInUserSpace(g, [&](juce::Path &p) {
    // JUCE gives a pie its own closed subpath, so unlike the arcs no line joins it to the current
    // point.
    p.addPieSegment((float)(xc - radius), (float)(yc - radius), (float)(radius * 2), (float)(radius * 2),
                    (float)(angle1 + kHalfPi), (float)(angle2 + kHalfPi), (float)innercircleproportionalsize);
  });
}

void jgraphics_bubble(t_jgraphics *g, double x, double y, double width, double height, double cornersize,
                      double tipx, double tipy, t_jgraphics_bubble_side side, double proportion, double arrowwidth) {
  if (!g) return;
  juce::Path p;
  jgraphics_juce3_addbubble(p, (float)x, (float)y, (float)width, (float)height, (float)cornersize, (float)tipx,
                            (float)tipy, side, (float)proportion, (float)arrowwidth);
  appendShape(g, p);
}

void jgraphics_juce3_addbubble(juce::Path &path, float x, float y, float width, float height, float cornersize,
                               float tipx, float tipy, t_jgraphics_bubble_side side, float proportion,
                               float arrowwidth) {
  // Written as a negated test so that NaN sizes are turned away as well; the path is then left
  // untouched.
  if (!(width > 1 && height > 1)) return;
  // The corner radius is limited to half of each side, so that opposite corners can meet but not
  // overlap.
  const float cs = std::min({cornersize, width / 2, height / 2}), d = 2 * cs;
  // The arrow's base slides along the straight part between the corners. With x = 0, width 100,
  // corner 10, arrow 20 and proportion 0.5, ax is 10 + (100 - 40) * 0.5 = 40, so the base spans 40
  // to 60. Proportion 1 gives 70 to 90, where the right corner begins.
  const float aw = std::min(width - d, arrowwidth), ax = x + cs + std::max(0.0f, (width - (aw + d)) * proportion);
  const float ah = std::min(height - d, arrowwidth), ay = y + cs + std::max(0.0f, (height - (ah + d)) * proportion);
  path.startNewSubPath(x + cs, y);
  if (side == JGRAPHICS_BUBBLE_SIDE_TOP) {
    path.lineTo(ax, y);
    // The tip is a position in the same coordinates as x and y, not an offset from the bubble.
    path.lineTo(tipx, tipy);
    path.lineTo(ax + aw, y);
  }
  path.lineTo(x + width - cs, y);
  if (cs > 0) path.addArc(x + width - d, y, d, d, 0.0f, 1.5707964f);
  if (side == JGRAPHICS_BUBBLE_SIDE_RIGHT) {
    path.lineTo(x + width, ay);
    path.lineTo(tipx, tipy);
    path.lineTo(x + width, ay + ah);
  }
  path.lineTo(x + width, y + height - cs);
  if (cs > 0) path.addArc(x + width - d, y + height - d, d, d, 1.5707964f, 3.1415927f);
  // The outline runs clockwise, so the bottom is drawn right to left and the far end of the
  // arrow's base comes first. The left side goes upwards for the same reason; the other order
  // would make the outline cross itself.
  if (side == JGRAPHICS_BUBBLE_SIDE_BOTTOM) {
    path.lineTo(ax + aw, y + height);
    path.lineTo(tipx, tipy);
    path.lineTo(ax, y + height);
  }
  path.lineTo(x + cs, y + height);
  if (cs > 0) path.addArc(x, y + height - d, d, d, 3.1415927f, 4.712389f);
  if (side == JGRAPHICS_BUBBLE_SIDE_LEFT) {
    path.lineTo(x, ay + ah);
    path.lineTo(tipx, tipy);
    path.lineTo(x, ay);
  }
  path.lineTo(x, y + cs);
  if (cs > 0) path.addArc(x, y, d, d, 4.712389f, 6.2331853f);
  path.closeSubPath();
}
