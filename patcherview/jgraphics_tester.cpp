// The drawing test box: one of 31 fixed scenes of the drawing interface (or
// an image or SVG read from disk) drawn inside the box under a transform
// and an optional background pattern set by messages.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <strings.h>

#include "patcherview/jgraphics_tester_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/host/jgraphics.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jbox.h"
#include "zel/jfont.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_matrix.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"
#include "zel/jmouse.h"
#include "zel/jsvg.h"
#include "zel/jtextlayout.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::patcherview {
namespace {

// Draws a numbered test scene, or a loaded image or SVG, through the jgraphics calls. Messages
// only store state in the box (scene pointer, transform, pattern, stops, text), and most of them
// then ask for a redraw; jgraphics_tester_paint later turns that state into pixels. Paint sets the
// matrix, lays down the optional pattern, resets the source to black and calls the scene with a
// width and height. Scenes receive nothing but the context and that size, so those needing box
// data reach it through s_current_graphics_tester, which is set just for the duration of the call.
// The int message picks scenes by their index in s_paint_methods, while read installs the image
// and SVG scenes directly.
constexpr double kPi = 3.14159265358979323846;
t_class *g_class = nullptr;
// The box being painted, non-null only while jgraphics_tester_paint runs a scene. The text, image
// and SVG scenes read it because the scene signature has no room for the box.
t_jgraphics_tester *s_current_graphics_tester = nullptr;

// The scrolling scene's surfaces, made by the first box that shows it.
t_jsurface *s_scroll[2] = {nullptr, nullptr};
// Shared by every box: whichever box first shows the scene at 1 by 1 or larger fixes the surface
// size. It is set even if a surface could not be made, so creation is not tried again.
bool s_scrollStarted = false;
// Row of the next marker pixel. It goes up once per paint of the scene, whichever box is painting.
long s_scrollRow = 0;

// Lets a scene work in a 1 by 1 space stretched over the box. The line width is set after the
// scale and so is a fraction of the box: in a 128 by 128 box, 0.04 comes out 5.12 pixels wide.
// Scenes call it first because everything they draw afterwards relies on that space.
void unit(t_jgraphics *g, double w, double h) {
  jgraphics_scale(g, w, h);
  jgraphics_set_line_width(g, 0.04);
}

// ---- scenes

void jgraphics_tester_rectangle(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_rectangle(g, -0.5, -0.5, 1, 1);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_stroke(g);
}

// Both variants join the same two angles, 45 and 180 degrees, but go round in opposite directions:
// the plain arc sweeps 135 degrees and the negative one the remaining 225. The translucent red
// overlay marks the centre and the two radii, so the end points can be compared between the
// variants.
void arcScene(t_jgraphics *g, double w, double h, bool negative) {
  static const double xc = 0.5, yc = 0.5, radius = 0.4, angle1 = kPi / 4, angle2 = kPi;
  unit(g, w, h);
  if (negative)
    jgraphics_arc_negative(g, xc, yc, radius, angle1, angle2);
  else
    jgraphics_arc(g, xc, yc, radius, angle1, angle2);
  jgraphics_stroke(g);
  jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
  jgraphics_arc(g, xc, yc, 0.05, 0, 2 * kPi);
  jgraphics_fill(g);
  jgraphics_set_line_width(g, 0.03);
  // An arc whose two angles are equal has no length and only places the current point on the rim,
  // so the line_to that follows draws a radius. The second pair does the same for angle2.
  jgraphics_arc(g, xc, yc, radius, angle1, angle1);
  jgraphics_line_to(g, xc, yc);
  jgraphics_arc(g, xc, yc, radius, angle2, angle2);
  jgraphics_line_to(g, xc, yc);
  jgraphics_stroke(g);
}

void snippet_arc(t_jgraphics *g, double w, double h) { arcScene(g, w, h, false); }
void snippet_arc_negative(t_jgraphics *g, double w, double h) { arcScene(g, w, h, true); }

void snippet_curve_rectangle(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_move_to(g, 0.1, 0.5);
  jgraphics_curve_to(g, 0.1, 0.1, 0.1, 0.1, 0.5, 0.1);
  jgraphics_line_to(g, 0.5, 0.1);
  jgraphics_curve_to(g, 0.9, 0.1, 0.9, 0.1, 0.9, 0.5);
  jgraphics_line_to(g, 0.9, 0.5);
  jgraphics_curve_to(g, 0.9, 0.9, 0.9, 0.9, 0.5, 0.9);
  jgraphics_line_to(g, 0.5, 0.9);
  jgraphics_curve_to(g, 0.1, 0.9, 0.1, 0.9, 0.1, 0.5);
  jgraphics_close_path(g);
  jgraphics_set_source_rgba(g, 0.5, 0.5, 1, 1);
  // The preserving fill keeps the path alive for the stroke below; a plain fill would clear it and
  // leave nothing to outline.
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgba(g, 0.5, 0, 0, 0.5);
  jgraphics_stroke(g);
}

void snippet_curve_to(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_move_to(g, 0.1, 0.5);
  jgraphics_curve_to(g, 0.4, 0.9, 0.6, 0.1, 0.9, 0.5);
  jgraphics_stroke(g);
  jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 0.6);
  // The red lines tie each end point to its control point: (0.4, 0.9) and (0.6, 0.1) are the same
  // control points the curve above was given.
  jgraphics_set_line_width(g, 0.03);
  jgraphics_move_to(g, 0.1, 0.5);
  jgraphics_line_to(g, 0.4, 0.9);
  jgraphics_move_to(g, 0.6, 0.1);
  jgraphics_line_to(g, 0.9, 0.5);
  jgraphics_stroke(g);
}

// Adds to the current path and paints nothing, so the caller chooses between fill, stroke and
// dash. The relative line goes from (0.9, 0.9) to (0.5, 0.9), where the curve takes over and ends
// at (0.5, 0.5). Without close, a stroke leaves the gap between that point and the start at (0.5,
// 0.1).
void firstSubpath(t_jgraphics *g, bool close) {
  jgraphics_move_to(g, 0.5, 0.1);
  jgraphics_line_to(g, 0.9, 0.9);
  jgraphics_rel_line_to(g, -0.4, 0);
  jgraphics_curve_to(g, 0.2, 0.9, 0.2, 0.5, 0.5, 0.5);
  if (close) jgraphics_close_path(g);
}

// Expects a finished path and consumes it. The stroke comes second so that the black outline lies
// over the edge of the blue fill.
void fillBlueStrokeBlack(t_jgraphics *g) {
  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_stroke(g);
}

void snippet_fill_and_stroke2(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  firstSubpath(g, true);
  // Starts a second closed subpath in the same path, so a single fill and a single stroke cover
  // both shapes. The relative steps trace a diamond through (0.25, 0.1), (0.45, 0.3), (0.25, 0.5)
  // and (0.05, 0.3).
  jgraphics_move_to(g, 0.25, 0.1);
  jgraphics_rel_line_to(g, 0.2, 0.2);
  jgraphics_rel_line_to(g, -0.2, 0.2);
  jgraphics_rel_line_to(g, -0.2, -0.2);
  jgraphics_close_path(g);
  fillBlueStrokeBlack(g);
}

void snippet_fill_and_stroke(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  firstSubpath(g, true);
  fillBlueStrokeBlack(g);
}

void snippet_gradient(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  t_jpattern *linear = jgraphics_pattern_create_linear(0, 0, 0, 1);
  // The offset places a stop, not the order of the calls: white sits at 0, the top, and black at
  // 1, the bottom, although black is added first.
  jgraphics_pattern_add_color_stop_rgba(linear, 1, 0, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(linear, 0, 1, 1, 1, 1);
  jgraphics_rectangle(g, 0, 0, 1, 1);
  jgraphics_set_source(g, linear);
  jgraphics_fill(g);
  t_jpattern *radial = jgraphics_pattern_create_radial(0.45, 0.4, 0.1, 0.4, 0.4, 0.5);
  jgraphics_pattern_add_color_stop_rgba(radial, 0, 1, 1, 1, 1);
  jgraphics_pattern_add_color_stop_rgba(radial, 1, 0, 0, 0, 1);
  jgraphics_set_source(g, radial);
  jgraphics_arc(g, 0.5, 0.5, 0.3, 0, 2 * kPi);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(linear);
  jgraphics_pattern_destroy(radial);
}

// Returns a new surface that the caller must destroy, or null when the file is not found or cannot
// be loaded. The search runs again on each call, so the two image scenes read the file on every
// paint.
t_jsurface *prototypeImage() {
  char name[MAX_PATH_CHARS] = "prototypes1.png";
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
    post("can't find prototypes1.png");
    return nullptr;
  }
  return jgraphics_image_surface_create_from_file(name, path);
}

void snippet_image(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  t_jsurface *image = prototypeImage();
  if (!image) return;
  const double iw = jgraphics_image_surface_get_width(image), ih = jgraphics_image_surface_get_height(image);
  // An empty image would make the 1 / iw and 1 / ih scales below divide by zero.
  if (iw > 0 && ih > 0) {
    // Transforms apply to the drawing in reverse order of the calls: the image is centred on the
    // origin, shrunk to 1 by 1, turned 45 degrees and moved to the middle. For a 200 by 100 image,
    // pixel (100, 50) goes to (0, 0) and ends at (0.5, 0.5).
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, kPi / 4);
    jgraphics_scale(g, 1 / iw, 1 / ih);
    jgraphics_translate(g, -iw / 2, -ih / 2);
    jgraphics_set_source_surface(g, image, 0, 0);
    jgraphics_paint(g);
  }
  jgraphics_surface_destroy(image);
}

void snippet_imagepattern(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  t_jsurface *image = prototypeImage();
  if (!image) return;
  const double iw = jgraphics_image_surface_get_width(image), ih = jgraphics_image_surface_get_height(image);
  t_jpattern *pattern = jgraphics_pattern_create_for_surface(image);
  if (pattern) {
    jgraphics_pattern_set_extend(pattern, 1);
    jgraphics_translate(g, 0.5, 0.5);
    jgraphics_rotate(g, kPi / 4);
    // The factor is 1 / sqrt(2). A unit square turned by 45 degrees has a diagonal of sqrt(2), so
    // this shrinks the diagonal to 1 and the corners just touch the edges of the box.
    jgraphics_scale(g, 0.7071067811865475, 0.7071067811865475);
    jgraphics_translate(g, -0.5, -0.5);
    t_jgraphics_matrix m;
    // A pattern matrix maps drawing coordinates to image pixels, the inverse of a drawing
    // transform. One unit across therefore spans 5 * iw pixels, which puts five image widths along
    // each side of the square; a larger factor gives smaller tiles.
    jgraphics_matrix_init_scale(&m, iw * 5, ih * 5);
    jgraphics_pattern_set_matrix(pattern, &m);
    jgraphics_set_source(g, pattern);
    jgraphics_rectangle(g, 0, 0, 1, 1);
    jgraphics_fill(g);
    jgraphics_pattern_destroy(pattern);
  }
  jgraphics_surface_destroy(image);
}

void snippet_path(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  firstSubpath(g, false);
  jgraphics_stroke(g);
}

void snippet_set_line_cap(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_set_line_width(g, 0.12);
  const int caps[] = {0, 1, 2};
  // The cap in force when stroke is called applies to the whole path, so each line needs a stroke
  // of its own. The lines stand at x = 0.25, 0.5 and 0.75.
  for (int i = 0; i < 3; ++i) {
    jgraphics_set_line_cap(g, caps[i]);
    jgraphics_move_to(g, 0.25 * (i + 1), 0.2);
    jgraphics_line_to(g, 0.25 * (i + 1), 0.8);
    jgraphics_stroke(g);
  }
  // Thin red lines over the same end points show how far each cap reaches past the true end of its
  // line.
  jgraphics_set_source_rgba(g, 1, 0.2, 0.2, 1);
  jgraphics_set_line_width(g, 0.01);
  for (int i = 0; i < 3; ++i) {
    jgraphics_move_to(g, 0.25 * (i + 1), 0.2);
    jgraphics_line_to(g, 0.25 * (i + 1), 0.8);
  }
  jgraphics_stroke(g);
}

void snippet_set_line_join(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_set_line_width(g, 0.16);
  const double ys[] = {0.33, 0.63, 0.93};
  const int joins[] = {0, 2, 1};
  for (int i = 0; i < 3; ++i) {
    jgraphics_move_to(g, 0.3, ys[i]);
    jgraphics_rel_line_to(g, 0.2, -0.2);
    jgraphics_rel_line_to(g, 0.2, 0.2);
    // Setting the join after the path is built still works, since the join is read when the path
    // is stroked.
    jgraphics_set_line_join(g, joins[i]);
    jgraphics_stroke(g);
  }
}

void snippet_dash(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  // Lengths alternate between drawn and skipped and are in unit space: 0.2 on, 0.05 off, 0.05 on,
  // 0.05 off, repeating every 0.35. They stretch with the box as the line width does.
  const double dashes[] = {0.2, 0.05, 0.05, 0.05};
  jgraphics_set_dash(g, dashes, 4, 0);
  firstSubpath(g, false);
  jgraphics_stroke(g);
}

void snippet_long_lines(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  // The lines run far beyond the box on both sides: in a box 128 high, y = 80 lies 10240 pixels
  // down, so just a small middle part of each line can show.
  struct Line {
    double x, half, r, gr, b;
  } lines[] = {{0.1, 50, 1, 0, 0}, {0.2, 60, 1, 1, 0}, {0.3, 70, 0, 1, 0}, {0.4, 80, 0, 0, 1}};
  for (const Line &l : lines) {
    jgraphics_move_to(g, l.x, -l.half);
    jgraphics_line_to(g, l.x, l.half);
    jgraphics_set_source_rgba(g, l.r, l.gr, l.b, 1);
    jgraphics_stroke(g);
  }
}

void snippet_multi_segment_caps(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  // Each move_to opens a separate subpath, so the single stroke at the end puts caps on all three
  // lines. Line width and cap can be set after the path because they are read at the stroke.
  for (double y : {0.3, 0.5, 0.7}) {
    jgraphics_move_to(g, 0.2, y);
    jgraphics_line_to(g, 0.8, y);
  }
  jgraphics_set_line_width(g, 0.12);
  jgraphics_set_line_cap(g, 1);
  jgraphics_stroke(g);
}

void snippet_self_intersect(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_move_to(g, 0.3, 0.3);
  jgraphics_line_to(g, 0.7, 0.3);
  jgraphics_line_to(g, 0.5, 0.3);
  jgraphics_line_to(g, 0.5, 0.7);
  jgraphics_set_line_width(g, 0.22);
  jgraphics_set_line_cap(g, 1);
  jgraphics_set_line_join(g, 1);
  jgraphics_stroke(g);
}

// Draws a fixed time; nothing here reads a clock. It scales by itself instead of using unit
// because it picks its own line width, and the white paint covers any background pattern.
void snippet_clock(t_jgraphics *g, double w, double h) {
  jgraphics_scale(g, w, h);
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_paint(g);
  jgraphics_set_line_cap(g, 1);
  jgraphics_set_line_width(g, 0.1);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_translate(g, 0.5, 0.5);
  jgraphics_arc(g, 0, 0, 0.4, 0, 2 * kPi);
  jgraphics_stroke(g);
  jgraphics_set_source_rgba(g, 1, 1, 1, 0.6);
  // The x value is zero but for rounding, so the dot sits on the rim straight below the centre, y
  // pointing down.
  jgraphics_arc(g, 2.2662155590591917e-16, 0.4, 0.05, 0, 2 * kPi);
  jgraphics_fill(g);
  jgraphics_set_source_rgba(g, 0.2, 0.2, 1, 0.6);
  jgraphics_move_to(g, 0, 0);
  // This hand is 0.4 long, reaching the rim, since 0.3464 squared plus 0.2 squared is 0.16. The
  // other hand is 0.2 long.
  jgraphics_line_to(g, -0.34641016151377546, -0.2);
  jgraphics_stroke(g);
  jgraphics_move_to(g, 0, 0);
  jgraphics_line_to(g, 0.19890437907365466, -0.02090569265353069);
  jgraphics_stroke(g);
}

void greenBlueRectangle(t_jgraphics *g) {
  jgraphics_rectangle(g, 0.2, 0.2, 0.6, 0.6);
  jgraphics_set_source_rgba(g, 0, 1, 0, 1);
  jgraphics_fill_preserve(g);
  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  jgraphics_stroke(g);
}

void snippet_group(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_paint(g);
  // Drawing up to the pop goes to a temporary surface, which is then blended as one picture.
  // Painting the rectangle directly with half alpha would let the green fill show through the
  // inner half of the blue outline.
  jgraphics_push_group(g);
  greenBlueRectangle(g);
  jgraphics_pop_group_to_source(g);
  jgraphics_paint_with_alpha(g, 0.5);
}

// Builds by hand what snippet_group gets from a group: the rectangle is drawn opaque on its own
// surface and then blended at half alpha.
void snippet_offscreen(t_jgraphics *g, double w, double h) {
  unit(g, w, h);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_paint(g);
  // Below one pixel the cast to int would ask for a surface with no width or height; the red
  // background is already painted by then.
  if (w < 1 || h < 1) return;
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (int)w, (int)h);
  if (!s) return;
  t_jgraphics *off = jgraphics_create(s);
  if (off) {
    unit(off, w, h);
    greenBlueRectangle(off);
  }
  t_jpattern *p = jgraphics_pattern_create_for_surface(s);
  if (p) {
    // The context matrix takes unit coordinates to pixels, and as the pattern matrix it takes them
    // to surface pixels. With an identity transform in a box 128 wide, x = 0.5 reads surface
    // column 64, so the picture lands at its natural size.
    t_jgraphics_matrix m;
    jgraphics_get_matrix(g, &m);
    jgraphics_pattern_set_matrix(p, &m);
    jgraphics_set_source(g, p);
    jgraphics_paint_with_alpha(g, 0.5);
    jgraphics_pattern_destroy(p);
  }
  if (off) jgraphics_destroy(off);
  jgraphics_surface_destroy(s);
}

// Works in pixels, not unit space: one 100 by 100 square in the top left corner and one in the
// bottom right, filled as a single path. In a 128 by 128 box they overlap from 28 to 100 on both
// axes, and the fill rule decides whether that overlap is painted.
void snippet_doughnut(t_jgraphics *g, double w, double h) {
  jgraphics_set_source_rgba(g, 0.2, 0.8, 0, 1);
  jgraphics_set_fill_rule(g, 1);
  jgraphics_rectangle(g, 0, 0, 100, 100);
  jgraphics_rectangle(g, w - 100, h - 100, 100, 100);
  jgraphics_fill(g);
}

void jgraphics_tester_fill_path_with_surface(t_jgraphics *g, double w, double h) {
  // A box without width or height would never end the stripe loop.
  if (!(w >= 1 && h >= 1)) return;
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (int)w, (int)h);
  if (!s) return;
  if (t_jgraphics *off = jgraphics_create(s)) {
    // Both axes are scaled by w, so lengths are fractions of the width and the stripes keep a 45
    // degree slope in boxes that are not square. The line width 5 / w comes out as 5 pixels.
    jgraphics_scale(off, w, w);
    jgraphics_set_line_width(off, 5 / w);
    // A stripe falls h pixels to the left over the full height, so reaching the bottom right
    // corner takes a start of 1 + h / w. The limit is never below that, whichever side is longer.
    // For 128 by 128 it is 2 with a step of about 0.098, which gives 21 stripes 12.5 pixels apart.
    const double end = std::max(2 * w / h, 2 * h / w), step = 12.5 / w;
    for (double x = 0; x < end; x += step) {
      jgraphics_move_to(off, x, 0);
      jgraphics_rel_line_to(off, -h / w, h / w);
      jgraphics_stroke(off);
    }
    jgraphics_destroy(off);
  }
  jgraphics_set_source_surface(g, s, 0, 0);
  // Corner ovals as large as the rectangle itself leave no straight edges, so the stripes show
  // inside an ellipse.
  jgraphics_rectangle_rounded(g, 0, 0, w, h, w, h);
  jgraphics_fill_preserve(g);
  jgraphics_set_line_width(g, 2);
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_stroke(g);
  jgraphics_surface_destroy(s);
}

void jgraphics_tester_antialiased_lines(t_jgraphics *g, double w, double h) {
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  jgraphics_set_line_width(g, 1);
  const double m = w / 2;
  // The half-pixel offsets matter for a line one pixel wide. With w = 128, the line at 64.5 covers
  // exactly column 64, while the one at 74 spans 73.5 to 74.5 and is shared by two columns. The
  // last two lines are slanted.
  const double lines[][4] = {{m + 0.5, 0, m + 0.5, h},
                             {m + 10, 0, m + 10, h},
                             {m + 10, 0, m + 100, h},
                             {m - 10.5, 0, m - 100.5, h}};
  for (const auto &l : lines) {
    jgraphics_move_to(g, l[0], l[1]);
    jgraphics_line_to(g, l[2], l[3]);
    jgraphics_stroke(g);
  }
}

void jgraphics_tester_image_surface_draw(t_jgraphics *g, double w, double h) {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 256, 256);
  if (!s) return;
  const t_jrgba c{0.1, 0.1, 1, 1};
  // Writes the source one pixel at a time; the draw call below then stretches the 256 by 256
  // square to whatever size the box has.
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) jgraphics_image_surface_set_pixel(s, x, y, c);
  jgraphics_image_surface_draw(g, s, t_rect{0, 0, 256, 256}, t_rect{0, 0, w, h});
  jgraphics_surface_destroy(s);
}

void jgraphics_tester_textlayout(t_jgraphics *g, double w, double h) {
  t_jfont *font = jfont_create("Arial", 0, 0, 16);
  t_jtextlayout *layout = jtextlayout_create();
  const int justifications[] = {9, 33, 17, 12, 36, 20, 10, 34, 18};
  const char *text = s_current_graphics_tester && s_current_graphics_tester->text
                         ? s_current_graphics_tester->text->s_name
                         : "";
  const t_jrgba black{0, 0, 0, 1};
  // The loop also tests font and layout, so nothing is drawn if either could not be made; the
  // clean-up below checks each one separately.
  for (int i = 0; i < 9 && font && layout; ++i) {
    // The grid fills column by column. The integer division i / 3 happens before the
    // multiplication by w: i = 5 gives column 1 and row 2, so in a 128 by 128 box the cell starts
    // at about (42.7, 85.3).
    const double x = (i / 3) * w / 3, y = (i % 3) * h / 3;
    jtextlayout_set(layout, text, font, x, y, w / 3, h / 3, justifications[i], 0);
    jtextlayout_settextcolor(layout, &black);
    jgraphics_set_source_jrgba(g, &black);
    jgraphics_rectangle(g, x, y, w / 3, h / 3);
    jgraphics_stroke(g);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

// Each paint moves the shared picture one pixel to the right, refills the freed left column with
// light grey and puts one dark pixel in it, a row lower than last time. Successive paints
// therefore draw a diagonal trail, which advances only when something repaints a box showing this
// scene.
void jgraphics_tester_scroll(t_jgraphics *g, double w, double h) {
  if (!s_scrollStarted) {
    // Returns before anything is marked as started, so a box too small to show the scene leaves
    // the set-up to a later paint.
    if (!(w >= 1 && h >= 1)) return;
    s_scroll[0] = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (int)w, (int)h);
    s_scroll[1] = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (int)w, (int)h);
    s_scrollStarted = true;
    if (s_scroll[0])
      if (t_jgraphics *first = jgraphics_create(s_scroll[0])) {
        jgraphics_set_source_rgba(first, 0.7, 0.7, 0.7, 1);
        jgraphics_rectangle_fill_fast(first, 0, 0, w, h);
        jgraphics_destroy(first);
      }
  }
  t_jsurface *s = s_scroll[0];
  if (!s) return;
  const int sw = jgraphics_image_surface_get_width(s), sh = jgraphics_image_surface_get_height(s);
  if (t_jgraphics *c = jgraphics_create(s)) {
    jgraphics_image_surface_scroll(s, 0, 0, sw, sh, 1, 0, nullptr);
    jgraphics_set_source_rgba(c, 0.9, 0.9, 0.9, 1);
    jgraphics_rectangle_fill_fast(c, 0, 0, 1, sh);
    jgraphics_destroy(c);
  }
  // Past the last row the write is dropped by the surface.
  jgraphics_image_surface_set_pixel(s, 0, (int)std::min<long>(s_scrollRow, 1L << 30), t_jrgba{0.3, 0.3, 0.3, 1});
  ++s_scrollRow;
  jgraphics_image_surface_draw(g, s, t_rect{0, 0, w, h}, t_rect{0, 0, w, h});
}

void jgraphics_tester_showtext(t_jgraphics *g, double, double) {
  jgraphics_set_source_rgba(g, 0.7, 0.7, 0.7, 1);
  jgraphics_set_line_width(g, 2);
  jgraphics_move_to(g, 5, 13);
  jgraphics_select_font_face(g, "Arial", 0, 1);
  jgraphics_set_font_size(g, 8);
  jgraphics_show_text(g, "f");
}

void jgraphics_tester_strokeroundedrect(t_jgraphics *g, double w, double h) {
  jgraphics_set_source_rgba(g, 0, 0, 0, 1);
  // The outline is 50 pixels wide and centred on a rectangle inset by 50, so it covers the band
  // from 25 to 75 pixels inside each edge.
  jgraphics_rectangle_rounded(g, 50, 50, w - 100, h - 100, 10, 10);
  jgraphics_set_line_width(g, 50);
  jgraphics_stroke(g);
}

void jgraphics_tester_textlayouttransformed(t_jgraphics *g, double w, double h) {
  t_jfont *font = jfont_create("Arial", 0, 0, 16);
  t_jtextlayout *layout = jtextlayout_create();
  if (font && layout) {
    const t_jrgba black{0, 0, 0, 1};
    jtextlayout_set(layout, "herding cats", font, 0, 0, w, h / 2, 36, 0);
    jtextlayout_settextcolor(layout, &black);
    jtextlayout_draw(layout, g);
    // The layout keeps its position at (0, 0); only the context moves. The second line of text
    // lands half a box lower only if text drawing follows the transform.
    jgraphics_translate(g, 0, h / 2);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

void jgraphics_tester_ellipsevsoval(t_jgraphics *g, double w, double h) {
  jgraphics_scale(g, 0.5, 0.5);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  // Both outlines use the same rectangle and green goes on last, so red left visible shows where
  // the oval and the ellipse differ.
  jgraphics_oval(g, 0, 0, w, h);
  jgraphics_stroke(g);
  jgraphics_set_source_rgba(g, 0, 1, 0, 1);
  jgraphics_ellipse(g, 0, 0, w, h);
  jgraphics_stroke(g);
}

void jgraphics_tester_gradientmath(t_jgraphics *g, double w, double h) {
  // The end points are in pixels here, not unit space, so the gradient runs from white at y = 0 to
  // black at y = h.
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, h);
  if (!p) return;
  jgraphics_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
  jgraphics_set_source(g, p);
  jgraphics_rectangle(g, 0, 0, w, h);
  jgraphics_fill(g);
  jgraphics_pattern_destroy(p);
}

// Stretches the loaded image over the whole box without keeping its proportions: a 256 by 64 image
// in a 128 by 128 box is halved across and doubled down. It is not in the scene table; doread
// installs it.
void jgraphics_tester_image(t_jgraphics *g, double w, double h) {
  t_jgraphics_tester *x = s_current_graphics_tester;
  if (!x || !x->image) return;
  const double iw = jgraphics_image_surface_get_width(x->image), ih = jgraphics_image_surface_get_height(x->image);
  if (iw <= 0 || ih <= 0) return;
  unit(g, w, h);
  jgraphics_scale(g, 1 / iw, 1 / ih);
  jgraphics_set_source_surface(g, x->image, 0, 0);
  jgraphics_paint(g);
}

void jgraphics_tester_svg(t_jgraphics *g, double w, double h) {
  t_jgraphics_tester *x = s_current_graphics_tester;
  if (!x || !x->svg || !(h > 0)) return;
  double sw = 0, sh = 0;
  jsvg_get_size(x->svg, &sw, &sh);
  if (!(sw > 0 && sh > 0)) return;
  // Together with the 1 / sw and 1 / sh scale below, this makes each copy h by h pixels, whatever
  // the proportions of the SVG.
  jgraphics_scale(g, h, h);
  jgraphics_set_line_width(g, 0.04);
  jgraphics_scale(g, 1 / sw, 1 / sh);
  // Copies that fit across the box, counting a gap of 5: w = 300 and h = 100 give 300 / 105 + 1 =
  // 3.86, cut to 3. The cap of 1024 bounds the work for a very wide, flat box.
  const long copies = std::clamp<long>((long)std::trunc(w / (h + 5) + 1), 0, 1024);
  for (long i = 0; i < copies; ++i) {
    jsvg_render(x->svg, g);
    jgraphics_translate(g, sw + 5, 0);
  }
}

// ---- the box

void rebuildGradient(t_jgraphics_tester *x) {
  if (x->pattern) jgraphics_pattern_destroy(x->pattern);
  x->pattern = nullptr;
  // With fewer than two stops the pattern stays null and paint skips the background.
  if (x->stopcount >= 2) {
    const double *gg = x->geometry;
    x->pattern = x->radial ? jgraphics_pattern_create_radial(gg[0], gg[1], gg[2], gg[3], gg[4], gg[5])
                           : jgraphics_pattern_create_linear(gg[0], gg[1], gg[3], gg[4]);
    for (t_atom_long i = 0; x->pattern && i < x->stopcount; ++i) {
      const double *s = x->stops + i * 5;
      jgraphics_pattern_add_color_stop_rgba(x->pattern, s[0], s[1], s[2], s[3], s[4]);
    }
  }
  jbox_redraw(&x->box.ob);
}

// Reads argument i, falling back to missing when it is absent or not a number. Callers use this
// for optional arguments, such as an alpha of 1 when a colour names only three parts.
double number(long argc, t_atom *argv, long i, double missing = 0) {
  return i < argc && (argv[i].a_type == atomtype_long || argv[i].a_type == atomtype_float) ? atom_getfloat(argv + i)
                                                                                          : missing;
}

// Drops the current pattern first, so a first argument that matches none of the forms simply
// clears the background. A plain colour needs a float in front: 1. 0. 0. gives opaque red, while
// an int in that place gives no pattern. The gradient forms store their geometry and build from
// the stops already collected.
void setpattern(t_jgraphics_tester *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1) return;
  if (x->pattern) jgraphics_pattern_destroy(x->pattern);
  x->pattern = nullptr;
  if (argv[0].a_type == atomtype_float) {
    x->pattern = jgraphics_pattern_create_rgba(number(argc, argv, 0), number(argc, argv, 1), number(argc, argv, 2),
                                               number(argc, argv, 3, 1));
  } else if (argv[0].a_type == atomtype_sym && argv[0].a_w.w_sym == ps_linear) {
    const double v[6] = {number(argc, argv, 1), number(argc, argv, 2), 0, number(argc, argv, 3), number(argc, argv, 4),
                         0};
    std::memcpy(x->geometry, v, sizeof v);
    x->radial = 0;
    rebuildGradient(x);
    return;
  } else if (argv[0].a_type == atomtype_sym && argv[0].a_w.w_sym == ps_radial) {
    for (int i = 0; i < 5; ++i) x->geometry[i] = number(argc, argv, i + 1);
    x->geometry[5] = number(argc, argv, 6, 1);
    x->radial = 1;
    rebuildGradient(x);
    return;
  }
  jbox_redraw(&x->box.ob);
}

// Appends one stop as five doubles: offset, red, green, blue, alpha. The old pointer and the count
// change only after the resize succeeds, so a failed allocation leaves the stops as they were.
// Stops may come before or after setpattern, since both rebuild from stored state.
void addcolorstop(t_jgraphics_tester *x, t_symbol *, long argc, t_atom *argv) {
  auto *more = static_cast<double *>(sysmem_resizeptr(x->stops, (long)sizeof(double) * 5 * (x->stopcount + 1)));
  if (!more) return;
  x->stops = more;
  double *s = x->stops + x->stopcount * 5;
  for (int i = 0; i < 4; ++i) s[i] = number(argc, argv, i);
  s[4] = number(argc, argv, 4, 1);
  ++x->stopcount;
  rebuildGradient(x);
}

void clearcolorstops(t_jgraphics_tester *x) {
  if (x->stops) sysmem_freeptr(x->stops);
  x->stops = nullptr;
  x->stopcount = 0;
  // The type is asked for because the box does not record which kind of pattern it holds; -1
  // stands for none. For types 2 and 3 the rebuild finds no stops and removes the pattern, while a
  // pattern of another type is left alone.
  const long type = x->pattern ? (long)jgraphics_pattern_get_type(x->pattern) : -1;
  if (type == 2 || type == 3) rebuildGradient(x);
}

// One handler for both matrices, told apart by the message name it was called with. Apart from the
// identity messages, which start over, each message changes the matrix as it stands, so repeated
// ones add up. Angles arrive in degrees: 45 becomes about 0.785 radians.
void matrixMessage(t_jgraphics_tester *x, t_jgraphics_matrix *m, t_symbol *s, long argc, t_atom *argv) {
  const std::string what = s->s_name;
  if (what == "identity" || what == "patternidentity") {
    jgraphics_matrix_init_identity(m);
  } else if (what == "translate" || what == "patterntranslate") {
    jgraphics_matrix_translate(m, number(argc, argv, 0), number(argc, argv, 1));
  } else if (what == "scale" || what == "patternscale") {
    jgraphics_matrix_scale(m, number(argc, argv, 0), number(argc, argv, 1));
  } else if (what == "patternrotate") {
    jgraphics_matrix_rotate(m, number(argc, argv, 0) * kPi / 180);
  } else if (what == "rotate") {
    const double cx = number(argc, argv, 1), cy = number(argc, argv, 2);
    jgraphics_matrix_translate(m, -cx, -cy);
    jgraphics_matrix_rotate(m, number(argc, argv, 0) * kPi / 180);
    jgraphics_matrix_translate(m, cx, cy);
  }
  jbox_redraw(&x->box.ob);
}

void transformMessage(t_jgraphics_tester *x, t_symbol *s, long argc, t_atom *argv) {
  matrixMessage(x, &x->transform, s, argc, argv);
}
void patternMessage(t_jgraphics_tester *x, t_symbol *s, long argc, t_atom *argv) {
  matrixMessage(x, &x->patterntransform, s, argc, argv);
}

// Takes effect the next time the mouse enters the box. Values from 0 up are cursor types, -2
// selects the drawn cursor, and other negative values, including the initial -1, leave the cursor
// alone.
void setmouse(t_jgraphics_tester *x, t_atom_long n) { x->cursor = n; }

void mouseenter(t_jgraphics_tester *x, t_object *view, t_pt, long) {
  if (x->cursor >= 0) {
    jmouse_setcursor(view, &x->box.ob, (t_jmouse_cursortype)x->cursor);
  } else if (x->cursor == -2) {
    if (t_jsurface *s = jgraphics_tester_cursor_surface()) {
      // The hot spot (16, 16) is the centre of the circle that jgraphics_tester_cursor_surface
      // draws. That function makes a new surface each time, so this one is given up right after
      // the call.
      jmouse_setcursor_surface(view, &x->box.ob, s, 16, 16);
      jgraphics_surface_destroy(s);
    }
  }
}

// With a symbol it looks the file up by name; without one it opens a dialog. A file not found or a
// cancelled dialog ends here with the box unchanged.
void doread(t_jgraphics_tester *x, t_symbol *, long argc, t_atom *argv) {
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (argc > 0 && argv[0].a_type == atomtype_sym) {
    std::snprintf(name, sizeof name, "%s", argv[0].a_w.w_sym->s_name);
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) return;
  } else if (interface_open_dialog(name, &path, &type, nullptr, 0) != 0 || !name[0]) {
    return;
  }
  if (jgraphics_tester_is_svg_name(name)) {
    // The new file is loaded before the old one is released, so a load that fails keeps both the
    // current picture and the current scene. The image branch works the same way.
    if (t_jsvg *svg = jsvg_create_from_file(name, path)) {
      if (x->svg) jsvg_destroy(x->svg);
      x->svg = svg;
      x->scene = jgraphics_tester_svg;
    }
  } else if (t_jsurface *image = jgraphics_image_surface_create_from_file(name, path)) {
    if (x->image) jgraphics_surface_destroy(x->image);
    x->image = image;
    x->scene = jgraphics_tester_image;
  }
  jbox_redraw(&x->box.ob);
}

void readMessage(t_jgraphics_tester *x, t_symbol *s, long argc, t_atom *argv) {
  // Deferred because doread may open a dialog and reads from disk, which must not happen inside
  // the message call that asked for it.
  defer_low(x, zel::asMethod(doread), s, (short)argc, argv);
}

void sizeMessage(t_jgraphics_tester *x, t_atom_long w, t_atom_long h) {
  t_pt size{(double)w, (double)h};
  jbox_set_size(&x->box.ob, &size);
}

void paramMessage(t_jgraphics_tester *x, t_symbol *s, double v) {
  // The sixth character of the name is the parameter's digit: for param3 it is '3', which gives
  // index 2.
  const int i = s->s_name[5] - '1';
  if (i >= 0 && i < 4) x->param[i] = v;
}
void param1(t_jgraphics_tester *x, double v) { paramMessage(x, ps_param1, v); }
void param2(t_jgraphics_tester *x, double v) { paramMessage(x, ps_param2, v); }
void param3(t_jgraphics_tester *x, double v) { paramMessage(x, ps_param3, v); }
void param4(t_jgraphics_tester *x, double v) { paramMessage(x, ps_param4, v); }

void settext(t_jgraphics_tester *x, t_symbol *s) {
  x->text = s;
  jbox_redraw(&x->box.ob);
}

void autoscale(t_jgraphics_tester *x, t_atom_long n) {
  x->autoscale = n;
  jbox_redraw(&x->box.ob);
}

void intMessage(t_jgraphics_tester *x, t_atom_long n) {
  // A number outside the table keeps the current scene, though the box is still redrawn.
  if (n >= 0 && n < kTesterScenes) x->scene = s_paint_methods[n];
  jbox_redraw(&x->box.ob);
}

void paintmeth(t_jgraphics_tester *x, t_symbol *s) {
  // Only the symbol rectangle names a scene here; another symbol removes the scene, and paint then
  // draws just the background pattern.
  x->scene = s == ps_rectangle ? s_paint_methods[0] : nullptr;
  jbox_redraw(&x->box.ob);
}

void *testerNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_jgraphics_tester *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 329, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->cursor = -1;
  x->scene = nullptr;
  for (double &p : x->param) p = 0;
  jgraphics_matrix_init_identity(&x->transform);
  x->pattern = nullptr;
  jgraphics_matrix_init_identity(&x->patterntransform);
  x->image = nullptr;
  x->svg = nullptr;
  for (double &v : x->geometry) v = 0;
  x->radial = 0;
  x->stopcount = 0;
  x->stops = nullptr;
  x->autoscale = 0;
  x->text = gensym("testing the textlayout stuff");
  // Comes after the fields are set, because the box counts as ready to draw from here on.
  jbox_ready(&x->box.ob);
  return x;
}

// Releases what the box owns: pattern, image, SVG and stops. The text is a symbol and is not
// freed, and the scroll surfaces are shared between boxes, so they stay.
void testerFree(t_jgraphics_tester *x) {
  jbox_free(&x->box.ob);
  if (x->pattern) jgraphics_pattern_destroy(x->pattern);
  if (x->image) jgraphics_surface_destroy(x->image);
  if (x->svg) jsvg_destroy(x->svg);
  if (x->stops) sysmem_freeptr(x->stops);
  x->pattern = nullptr;
  x->image = nullptr;
  x->svg = nullptr;
  x->stops = nullptr;
}

}  // namespace

// The index is the number sent with the int message, so reordering entries changes what existing
// patches show. The order must also keep jgraphics_tester_rectangle at 0, since paintmeth picks it
// by that index.
const t_jgraphics_tester_scene s_paint_methods[kTesterScenes] = {
    jgraphics_tester_rectangle,
    snippet_arc,
    snippet_arc_negative,
    snippet_curve_rectangle,
    snippet_curve_to,
    snippet_fill_and_stroke2,
    snippet_fill_and_stroke,
    snippet_gradient,
    snippet_image,
    snippet_imagepattern,
    snippet_path,
    snippet_set_line_cap,
    snippet_set_line_join,
    snippet_dash,
    snippet_long_lines,
    snippet_multi_segment_caps,
    snippet_self_intersect,
    snippet_clock,
    snippet_group,
    snippet_offscreen,
    snippet_doughnut,
    jgraphics_tester_fill_path_with_surface,
    jgraphics_tester_antialiased_lines,
    jgraphics_tester_image_surface_draw,
    jgraphics_tester_textlayout,
    jgraphics_tester_scroll,
    jgraphics_tester_showtext,
    jgraphics_tester_strokeroundedrect,
    jgraphics_tester_textlayouttransformed,
    jgraphics_tester_ellipsevsoval,
    jgraphics_tester_gradientmath,
};

bool jgraphics_tester_is_svg_name(const char *name) {
  const size_t n = name ? std::strlen(name) : 0;
  // Asks for at least five characters, so a bare ".svg" does not count while "a.SVG" does; the
  // comparison ignores case. A null name has length 0 and gives false.
  return n >= 5 && strcasecmp(name + n - 4, ".svg") == 0;
}

// Returns a new 32 by 32 surface that the caller must destroy, or null. The radius of 15 leaves
// room for the outline, which reaches from 0.5 to 31.5.
t_jsurface *jgraphics_tester_cursor_surface() {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 32, 32);
  if (!s) return nullptr;
  if (t_jgraphics *g = jgraphics_create(s)) {
    jgraphics_arc(g, 16, 16, 15, 0, 2 * kPi);
    jgraphics_close_path(g);
    jgraphics_set_line_width(g, 1);
    jgraphics_set_source_rgba(g, 0.8, 0.1, 0.1, 0.5);
    jgraphics_fill_preserve(g);
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    jgraphics_stroke(g);
    jgraphics_destroy(g);
  }
  return s;
}

void jgraphics_tester_paint(t_jgraphics_tester *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  t_rect r{};
  jbox_get_rect_for_view(&x->box.ob, view, &r);
  t_jgraphics_matrix m = x->transform;
  if (x->autoscale) {
    t_jgraphics_matrix scale;
    // Scales a 1 by 1 scene up to the box. In a 128 by 128 box the scene is called with size 1 by
    // 1 and its point 0.5 lands at pixel 64 under an identity transform. The product goes into the
    // local m, so the transform built up by messages is not altered.
    jgraphics_matrix_init_scale(&scale, r.width, r.height);
    jgraphics_matrix_multiply(&m, &scale, &x->transform);
  }
  jgraphics_set_matrix(g, &m);
  if (x->pattern) {
    // The pattern gets its own matrix on each paint, just before use, so a pattern message needs
    // to do no more than change the stored matrix and redraw.
    jgraphics_pattern_set_matrix(x->pattern, &x->patterntransform);
    jgraphics_set_source(g, x->pattern);
    jgraphics_paint(g);
  }
  if (x->scene) {
    // Scenes such as snippet_path set no colour and count on black. Without this line they would
    // draw with the background pattern, which is still the source.
    jgraphics_set_source_rgba(g, 0, 0, 0, 1);
    s_current_graphics_tester = x;
    if (x->autoscale)
      x->scene(g, 1, 1);
    else
      x->scene(g, r.width, r.height);
    s_current_graphics_tester = nullptr;
  }
}

t_class *jgraphics_tester_class() { return g_class; }

}  // namespace zel::patcherview

namespace zel::patcherview {

void jgraphics_tester_initclass() {
  // A second call does nothing. g_class is set at the very end, so it never points to a class that
  // is only partly set up.
  if (g_class) return;
  t_class *c = class_new("jgraphics_tester", zel::asMethod(testerNew), zel::asMethod(testerFree),
                         sizeof(t_jgraphics_tester), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0x100000);
  auto add = [c](auto f, const char *name, auto... types) {
    // The added 0 ends the variable list of argument types, so the calls below must not pass one
    // themselves.
    class_addmethod(c, zel::asMethod(f), name, types..., 0);
  };
  add(setmouse, "setmouse", atomtype_long);
  add(mouseenter, "mouseenter", atomtype_cant);
  add(readMessage, "read", atomtype_gimme);
  add(jgraphics_tester_paint, "paint", atomtype_cant);
  for (const char *m : {"identity", "translate", "rotate", "scale"}) add(transformMessage, m, atomtype_gimme);
  for (const char *m : {"patternidentity", "patterntranslate", "patternrotate", "patternscale"})
    add(patternMessage, m, atomtype_gimme);
  add(setpattern, "setpattern", atomtype_gimme);
  add(addcolorstop, "addcolorstop", atomtype_gimme);
  add(clearcolorstops, "clearcolorstops");
  add(autoscale, "autoscale", atomtype_long);
  add(sizeMessage, "size", atomtype_long, atomtype_long);
  add(param1, "param1", atomtype_float);
  add(param2, "param2", atomtype_float);
  add(param3, "param3", atomtype_float);
  add(param4, "param4", atomtype_float);
  add(settext, "settext", atomtype_sym);
  add(intMessage, "int", atomtype_long);
  add(paintmeth, "paintmeth", atomtype_sym);
  class_attr_addattr_parse(c, "patching_rect", "default", ps_atom, 0, "0. 0. 128. 128.");
  class_register(ps_box, c);
  if (t_dictionary *d = dictionary_prototypefromclass(c)) {
    t_atom rect[4];
    // Gives 0, 0, 128, 128, the same rectangle as the attribute default above, so a box made from
    // the prototype starts at the same size.
    for (int i = 0; i < 4; ++i) atom_setfloat(rect + i, i < 2 ? 0 : 128);
    dictionary_appendatoms(d, ps_rect, 4, rect);
  }
  g_class = c;
}

}  // namespace zel::patcherview
