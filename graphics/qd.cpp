// Pen-style drawing: the pen state object (hidden class "qd") holds the
// pen position and size, the foreground and background colours and the
// recording mode, and forwards every drawing to its context. While a
// polygon or region is recorded, pen moves build the context's path.

#include <cmath>
#include <mutex>

#include "zel/host/graphics_links.h"
#include "zel/class.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jgraphics_surface.h"
#include "zel/object.h"
#include "zel/qd.h"
#include "zel/symbol.h"


// Draws lines, rectangles, ovals, arcs, polygons and regions on a jgraphics context, using a pen
// state that persists between calls. The foreground colour is handed to the context as soon as it
// is set, so the drawing functions rely on it already being the current source. The recording mode
// decides what pen moves do: normally a line is stroked at once, but between an open and its
// matching close it only extends the context's path. Closing hands back a copy of that path, which
// can then be painted, framed and finally destroyed.
enum { kRecordNone = 0, kRecordPoly = 1, kRecordRegion = 2 };

// The context pointer is borrowed: it is stored and used here but never released, so it has to
// outlive its use through this state.
struct _qd {
  t_object ob;
  double h, v;
  t_jgraphics *g;
  t_jrgba fore, back;
  double penWidth, penHeight;
  // Holds one of the kRecord values; the line functions only test it for non-zero, while closing
  // compares the exact kind.
  t_atom_long recording;
};

namespace {

t_class *qdClass() {
  static t_class *c = nullptr;
  static std::once_flag once;
  // The once flag keeps registration single even when several threads make the first call
  // together; later calls just return the stored class.
  std::call_once(once, [] {
    c = class_new("qd", (method)qd_new, nullptr, sizeof(t_qd), nullptr, atomtype_cant, 0);
    class_register(ps_nobox, c);
  });
  return c;
}

// Stores the colour and also makes it the context's source. Writing the field alone would leave
// drawing in the old colour.
void setFore(t_qd *x, const t_jrgba &c) {
  x->fore = c;
  jgraphics_set_source_jrgba(x->g, &x->fore);
}

t_jrgba fromRGB(const t_qd_rgbcolor &c) { return {c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, 1}; }

// Adding 0.5 before truncating rounds to the nearest step: 0.5 gives 32768, and 1 gives 65535.5,
// cut to 65535. There is no clamping, so inputs are expected to lie between 0 and 1.
uint16_t channelOf(double d) { return (uint16_t)(int64_t)(d * 65535 + 0.5); }

t_qd_rgbcolor toRGB(const t_jrgba &c) { return {channelOf(c.red), channelOf(c.green), channelOf(c.blue)}; }

// Turns edges into origin and size: left 10 and right 30 become x 10, width 20.
t_rect boxOf(const t_qd_rect *r) {
  return {(double)r->left, (double)r->top, (double)(r->right - r->left), (double)(r->bottom - r->top)};
}

// Framing passes half the pen width, because a stroke is centred on its path. With a box 100 wide
// and a pen of 4, the path is 96 wide and the stroke's outer edge lands back on 100.
t_rect inset(t_rect r, double d) { return {r.x + d, r.y + d, r.width - 2 * d, r.height - 2 * d}; }

// Shifts the line by half the pen width so the pen hangs right of and below the given points. With
// width 1, a line from (10, 5) to (20, 5) runs along y 5.5 and fills the row from 5 to 6; the
// square caps stretch it from x 10 to 21.
void strokeSegment(t_qd *x, double x1, double y1, double x2, double y2) {
  const double w = x->penWidth;
  jgraphics_new_path(x->g);
  jgraphics_move_to(x->g, x1 + w / 2, y1 + w / 2);
  jgraphics_line_to(x->g, x2 + w / 2, y2 + w / 2);
  jgraphics_set_line_width(x->g, w);
  // Exact comparison is enough here, since it only picks the cap: square for horizontal and
  // vertical lines, round for slanted ones.
  const bool straight = x1 == x2 || y1 == y2;
  jgraphics_set_line_cap(x->g, straight ? JGRAPHICS_LINE_CAP_SQUARE : JGRAPHICS_LINE_CAP_ROUND);
  jgraphics_stroke(x->g);
}

// 0 degrees at the top, clockwise.
void arcOf(t_qd *x, const t_rect &box, double rx, double ry, double start, double extent) {
  // The added 3π/2 moves zero from the right-hand side to the top. Start 90 with extent 90 gives
  // 2π to 5π/2, the quarter from right to bottom.
  const double a1 = start * M_PI / 180 + 3 * M_PI / 2, a2 = a1 + extent * M_PI / 180;
  jgraphics_ovalarc(x->g, box.x + box.width / 2, box.y + box.height / 2, rx, ry, a1, a2);
}

// Does nothing if either kind is already being recorded, so recordings don't nest and the path
// begun first is kept.
void open(t_qd *x, t_atom_long kind) {
  if (x->recording != kRecordNone) return;
  x->recording = kind;
  jgraphics_new_path(x->g);
}

// Returns null and leaves the recording running when the kind doesn't match, for example when a
// region is closed while a polygon is open. Otherwise the caller receives a copy of the path and
// must dispose of it.
t_jpath *close(t_qd *x, t_atom_long kind) {
  if (x->recording != kind) return nullptr;
  jgraphics_close_path(x->g);
  t_jpath *p = jgraphics_copy_path(x->g);
  x->recording = kRecordNone;
  return p;
}

void appendTo(t_qd *x, t_jpath *p) {
  // Clears the context's path first, so that only the given shape is filled or stroked.
  jgraphics_new_path(x->g);
  jgraphics_append_path(x->g, p);
}

}  // namespace

t_qd *qd_new(t_jgraphics *g) {
  auto *x = static_cast<t_qd *>(object_alloc(qdClass()));
  // A failed allocation skips the setup and yields null.
  if (x) qd_initialize(x, g);
  return x;
}

// Sets only the fields: black for both colours, a 1 by 1 pen at the origin and no recording. The
// context's source is not touched.
void qd_initialize(t_qd *x, t_jgraphics *g) {
  x->h = x->v = 0;
  x->g = g;
  x->fore = x->back = {0, 0, 0, 1};
  x->penWidth = x->penHeight = 1;
  x->recording = kRecordNone;
}

// Copies the pen, colours and recording mode, but dst keeps drawing to its own context.
void qd_copystate(t_qd *dst, t_qd *src) {
  t_jgraphics *g = dst->g;
  dst->h = src->h;
  dst->v = src->v;
  dst->fore = src->fore;
  dst->back = src->back;
  dst->penWidth = src->penWidth;
  dst->penHeight = src->penHeight;
  dst->recording = src->recording;
  dst->g = g;
}

void qd_PenNormal(t_qd *x) { x->penWidth = x->penHeight = 1; }

void qd_PenSize(t_qd *x, double width, double height) {
  x->penWidth = width;
  x->penHeight = height;
}

void qd_GetPenLoc(t_qd *x, double *h, double *v) {
  // Either output may be null when the caller wants just one coordinate.
  if (h) *h = x->h;
  if (v) *v = x->v;
}

void qd_SetForeJColor(t_qd *x, const t_jrgba *c) { setFore(x, *c); }
void qd_SetBackJColor(t_qd *x, const t_jrgba *c) { x->back = *c; }
void qd_GetForeJColor(t_qd *x, t_jrgba *c) { *c = x->fore; }
void qd_GetBackJColor(t_qd *x, t_jrgba *c) { *c = x->back; }
void qd_RGBForeColor(t_qd *x, const t_qd_rgbcolor *c) { setFore(x, fromRGB(*c)); }
void qd_RGBBackColor(t_qd *x, const t_qd_rgbcolor *c) { x->back = fromRGB(*c); }
void qd_GetForeColor(t_qd *x, t_qd_rgbcolor *c) { *c = toRGB(x->fore); }
void qd_GetBackColor(t_qd *x, t_qd_rgbcolor *c) { *c = toRGB(x->back); }

void qd_BoxcolorIndexForeColor(t_qd *x, long index) {
  // Black is preset, so it remains the result if the lookup writes nothing.
  t_jrgba c = {0, 0, 0, 1};
  zel::graphics::links::boxcolor(index, &c);
  setFore(x, c);
}

void qd_Black(t_qd *x) { setFore(x, {0, 0, 0, 1}); }
void qd_White(t_qd *x) { setFore(x, {1, 1, 1, 1}); }
void qd_RGBColorToJRGBA(const t_qd_rgbcolor *c, t_jrgba *out) { *out = fromRGB(*c); }
void qd_JRGBAToRGBColor(const t_jrgba *c, t_qd_rgbcolor *out) { *out = toRGB(*c); }

void qd_SetCPixel(t_jsurface *s, long x, long y, const t_qd_rgbcolor *c) {
  const t_jrgba colour = fromRGB(*c);
  jgraphics_image_surface_set_pixel(s, x, y, colour);
}

void qd_GetCPixel(t_jsurface *s, double x, double y, t_qd_rgbcolor *c) {
  t_jrgba colour = {0, 0, 0, 1};
  // The casts truncate toward zero, so x 3.9 reads column 3.
  jgraphics_image_surface_get_pixel(s, (long)x, (long)y, &colour);
  *c = toRGB(colour);
}

void qd_MoveTo(t_qd *x, double h, double v) {
  x->h = h;
  x->v = v;
  // Outside a recording only the stored position changes; inside one, the move also starts a new
  // subpath.
  if (x->recording) jgraphics_move_to(x->g, h, v);
}

void qd_Move(t_qd *x, double dh, double dv) { qd_MoveTo(x, x->h + dh, x->v + dv); }

// The stored position is updated last because the immediate stroke still needs the old one as its
// starting point.
void qd_LineTo(t_qd *x, double h, double v) {
  if (x->recording)
    jgraphics_line_to(x->g, h, v);
  else
    strokeSegment(x, x->h, x->v, h, v);
  x->h = h;
  x->v = v;
}

void qd_Line(t_qd *x, double dh, double dv) { qd_LineTo(x, x->h + dh, x->v + dv); }

// Unlike qd_LineTo, this leaves the stored pen position unchanged.
void qd_LineSegment(t_qd *x, double x1, double y1, double x2, double y2) {
  if (!x->recording) return strokeSegment(x, x1, y1, x2, y2);
  jgraphics_move_to(x->g, x1, y1);
  jgraphics_line_to(x->g, x2, y2);
}

void qd_PaintTRect(t_qd *x, const t_rect *r) { jgraphics_rectangle_fill_fast(x->g, r->x, r->y, r->width, r->height); }

void qd_PaintRect(t_qd *x, const t_qd_rect *r) {
  const t_rect b = boxOf(r);
  qd_PaintTRect(x, &b);
}

void qd_FrameRect(t_qd *x, const t_qd_rect *r) {
  const t_rect b = boxOf(r);
  jgraphics_rectangle_draw_fast(x->g, b.x, b.y, b.width, b.height, x->penWidth);
}

// Borrows the context's source for the background colour, then restores the foreground that later
// drawing depends on.
void qd_EraseRect(t_qd *x, const t_qd_rect *r) {
  jgraphics_set_source_jrgba(x->g, &x->back);
  qd_PaintRect(x, r);
  jgraphics_set_source_jrgba(x->g, &x->fore);
}

void qd_PaintOval(t_qd *x, const t_qd_rect *r) {
  const t_rect b = boxOf(r);
  jgraphics_ellipse(x->g, b.x, b.y, b.width, b.height);
  jgraphics_fill(x->g);
}

void qd_FrameOval(t_qd *x, const t_qd_rect *r) {
  const t_rect b = inset(boxOf(r), x->penWidth / 2);
  jgraphics_ellipse(x->g, b.x, b.y, b.width, b.height);
  jgraphics_set_line_width(x->g, x->penWidth);
  jgraphics_stroke(x->g);
}

void qd_PaintArc(t_qd *x, const t_qd_rect *r, double start, double extent) {
  const t_rect b = boxOf(r);
  arcOf(x, b, b.width / 2, b.height / 2, start, extent);
  // Joining the arc's end to the centre before closing makes a pie wedge; without it, the fill
  // would cover only the area between the arc and its chord.
  jgraphics_line_to(x->g, b.x + b.width / 2, b.y + b.height / 2);
  jgraphics_close_path(x->g);
  jgraphics_fill(x->g);
}

void qd_FrameArc(t_qd *x, const t_qd_rect *r, double start, double extent) {
  const t_rect b = boxOf(r);
  const double half = x->penWidth / 2;
  // The radii shrink by half the pen so the stroke stays inside the rectangle. No line goes to the
  // centre, so just the curve is drawn.
  arcOf(x, b, b.width / 2 - half, b.height / 2 - half, start, extent);
  jgraphics_set_line_width(x->g, x->penWidth);
  jgraphics_stroke(x->g);
}

void qd_PaintRoundRect(t_qd *x, const t_qd_rect *r, double ovalwidth, double ovalheight) {
  const t_rect b = inset(boxOf(r), x->penWidth / 2);
  jgraphics_rectangle_rounded(x->g, b.x, b.y, b.width, b.height, ovalwidth, ovalheight);
  // Keeps the path after filling, so the stroke that follows can outline the same shape.
  jgraphics_fill_preserve(x->g);
  jgraphics_stroke(x->g);
}

void qd_FrameRoundRect(t_qd *x, const t_qd_rect *r, double ovalwidth, double ovalheight) {
  const t_rect b = inset(boxOf(r), x->penWidth / 2);
  jgraphics_rectangle_rounded(x->g, b.x, b.y, b.width, b.height, ovalwidth, ovalheight);
  jgraphics_set_line_width(x->g, x->penWidth);
  jgraphics_stroke(x->g);
}

void qd_OpenPoly(t_qd *x) { open(x, kRecordPoly); }
t_jpath *qd_ClosePoly(t_qd *x) { return close(x, kRecordPoly); }

void qd_PaintPoly(t_qd *x, t_jpath *poly) {
  appendTo(x, poly);
  jgraphics_fill(x->g);
}

void qd_FramePoly(t_qd *x, t_jpath *poly) {
  appendTo(x, poly);
  jgraphics_set_line_width(x->g, x->penWidth);
  jgraphics_stroke(x->g);
}

// Releases a path obtained from qd_ClosePoly; it must not be used afterwards.
void qd_KillPoly(t_qd *, t_jpath *poly) { jgraphics_path_destroy(poly); }
void qd_OpenRgn(t_qd *x) { open(x, kRecordRegion); }
t_jpath *qd_CloseRgn(t_qd *x) { return close(x, kRecordRegion); }

void qd_PaintRgn(t_qd *x, t_jpath *rgn) {
  appendTo(x, rgn);
  jgraphics_fill(x->g);
}

void qd_FrameRgn(t_qd *x, t_jpath *rgn) {
  appendTo(x, rgn);
  jgraphics_stroke(x->g);
}

void qd_DisposeRgn(t_qd *, t_jpath *rgn) { jgraphics_path_destroy(rgn); }

// Registers the class ahead of time; otherwise the first qd_new does so.
void qd_initclass(void) { qdClass(); }
