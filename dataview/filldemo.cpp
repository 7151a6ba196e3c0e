// See filldemo.h.
#include "dataview/filldemo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "dataview/uiboxes.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"

namespace {

// Paints a box with its "bgcolor" fill and, in edit mode, lays a line with three draggable handles
// over it: the two fill points and the proportion between them. x->fill is a working copy of the
// attribute: readFill loads it, writeFill stores it back, and filldemoNotify reloads it when the
// attribute changes. Points are kept as fractions of the box and become pixels only for drawing
// and hit tests. Mouse handling depends on an earlier paint, which leaves the line length in
// linelength.
t_class *g_class = nullptr;

using zel::asMethod;

// The range is half open: 0 is inside, but exactly 1 is already outside.
bool outside(const t_pt &p) { return p.x < 0 || p.x >= 1 || p.y < 0 || p.y >= 1; }

// filldemo_visiblepoint goes by these flags and does not test the points, so they must be updated
// whenever a point changes.
void updateOutside(t_filldemo *x) {
  x->startoutside = outside(x->fill.pt1) ? 1 : 0;
  x->endoutside = outside(x->fill.pt2) ? 1 : 0;
}

void readFill(t_filldemo *x) {
  // Read into a temporary, so a failed read leaves the current fill in place.
  t_fillspec fs{};
  if (object_attr_getfillspec(&x->box.ob, ps_bgcolor, &fs) == KERR_NONE) x->fill = fs;
  updateOutside(x);
}

// Writes the fill into "bgcolor" as a fill dictionary.
void writeFill(t_filldemo *x) {
  t_dictionary *d = dictionary_new();
  if (!d) return;
  fillspec_setdictionary(&x->fill, d);
  t_atom a;
  atom_setobj(&a, d);
  object_attr_setvalueof(&x->box.ob, ps_bgcolor, 1, &a);
  // The dictionary belongs to this function, which frees it once the attribute call has returned.
  freeobject(reinterpret_cast<t_object *>(d));
}

// Where segment a-b crosses segment c-d.
bool crossing(const t_pt &a, const t_pt &b, const t_pt &c, const t_pt &d, t_pt &out) {
  const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
  // Zero means that the segments are parallel or one has no length; returning here avoids the
  // division.
  const double den = rx * sy - ry * sx;
  if (den == 0) return false;
  // t is the position along a-b and u the one along c-d; both must lie in 0 to 1 for a crossing.
  // From (0.5, 0.5) to (1.5, 0.5) against the right edge (1, 0)-(1, 1), den is 1, t and u are 0.5,
  // and the result is (1, 0.5).
  const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
  const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
  out = {a.x + t * rx, a.y + t * ry};
  return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

struct Size {
  double w, h;
};

Size boxSize(t_filldemo *x, t_object *view) {
  t_rect r{0, 0, 0, 0};
  // Falls back to the patching rectangle when the box has no rectangle in this view.
  if (jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) jbox_get_patching_rect(&x->box.ob, &r);
  return {r.width, r.height};
}

t_pt scaled(const t_pt &p, const Size &s) { return {p.x * s.w, p.y * s.h}; }

// A square of 8 pixels around the centre: for a centre at x = 100 it takes 96 up to, but not
// including, 104.
bool inSquare(const t_pt &centre, double px, double py) {
  return px >= centre.x - 4 && px < centre.x + 4 && py >= centre.y - 4 && py < centre.y + 4;
}

// ---- attributes ----

t_zel_err angleGet(t_filldemo *x, t_object *, long *argc, t_atom **argv) {
  char alloc = 0;
  // Provides room for the result if the caller passed none.
  if (atom_alloc(argc, argv, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  double angle = 0;
  // The angle is not stored; it is worked out from the two points at each query.
  fillspec_anglefrompoints(&angle, x->fill.pt1.x, x->fill.pt1.y, x->fill.pt2.x, x->fill.pt2.y);
  atom_setfloat(*argv, angle);
  *argc = 1;
  return KERR_NONE;
}

t_zel_err angleSet(t_filldemo *x, t_object *, long argc, t_atom *argv) {
  // A wrong number of values leaves the fill untouched and still reports success.
  if (argc != 1 || !argv) return KERR_NONE;
  fillspec_pointsfromangle(&x->fill.pt1, &x->fill.pt2, atom_getfloat(argv));
  x->startoutside = x->endoutside = 0;
  jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

t_zel_err pointsSet(t_filldemo *x, t_object *, long argc, t_atom *argv) {
  if (argc != 4 || !argv) return KERR_NONE;
  x->fill.pt1 = {atom_getfloat(argv), atom_getfloat(argv + 1)};
  x->fill.pt2 = {atom_getfloat(argv + 2), atom_getfloat(argv + 3)};
  updateOutside(x);
  writeFill(x);
  jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

// ---- paint ----

void circle(t_jgraphics *g, const t_pt &c, double diameter) {
  jgraphics_ellipse(g, c.x - diameter / 2, c.y - diameter / 2, diameter, diameter);
}

void filldemoPaint(t_filldemo *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const Size s = boxSize(x, view);
  const t_rect all{0, 0, s.w, s.h};
  jgraphics_attr_fillrect(&x->box.ob, g, ps_bgcolor, &all);
  if (!x->editmode) return;
  // The start is computed before the end, and the order can matter: with both points outside, each
  // call uses the visible position the other one left behind.
  const t_pt a = scaled(filldemo_visiblepoint(x, 0), s), b = scaled(filldemo_visiblepoint(x, 1), s);
  jgraphics_set_line_width(g, 2);
  jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
  jgraphics_move_to(g, a.x, a.y);
  jgraphics_line_to(g, b.x, b.y);
  jgraphics_stroke(g);
  const double length = std::hypot(b.x - a.x, b.y - a.y);
  // Keeps the middle marker at least 8 pixels from both ends: on a line of 100 pixels, t stays
  // within 0.08 and 0.92. At 16 pixels or less there is no room, and std::clamp would get a lower
  // limit above the upper one, so the marker sits halfway.
  const double t = length <= 16 ? 0.5 : std::clamp(x->fill.proportion, 8 / length, 1 - 8 / length);
  circle(g, {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, 6);
  jgraphics_fill(g);
  // Kept for mousedown, which has to find the marker where it was painted.
  x->linelength = length;
  const t_pt handles[2] = {a, b};
  const bool out[2] = {x->startoutside != 0, x->endoutside != 0};
  for (int i = 0; i < 2; ++i) {
    circle(g, handles[i], 8);
    jgraphics_set_source_rgba(g, 1, 1, 1, 1);
    // The path is preserved so that the same circle can be outlined next. A lighter outline marks
    // a point that really lies outside the box.
    jgraphics_fill_preserve(g);
    const double grey = out[i] ? 0.85 : 0.25;
    jgraphics_set_source_rgba(g, grey, grey, grey, 1);
    jgraphics_set_line_width(g, 2);
    jgraphics_stroke(g);
  }
}

// ---- mouse ----

// The mouse hooks are called through the box's typed pointer: their
// signature is the box view's own.
t_atom_long mousedown(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_filldemo *>(self);
  if (!x->editmode) return 0;
  const Size s = boxSize(x, view);
  const t_pt a = scaled(filldemo_visiblepoint(x, 0), s), b = scaled(filldemo_visiblepoint(x, 1), s);
  int target = -1;
  // The ends are tested before the marker, and the start before the end, so the start wins where
  // handles overlap.
  if (inSquare(a, px, py)) {
    target = 0;
  } else if (inSquare(b, px, py)) {
    target = 1;
  } else {
    // The same limits as in paint, from the stored length. A length of 0, as before any painted
    // line, gives 0.5 and avoids dividing by zero.
    const double u = x->linelength > 0 ? 8 / x->linelength : 0.5;
    const double t = u >= 0.5 ? 0.5 : std::clamp(x->fill.proportion, u, 1 - u);
    if (inSquare({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)}, px, py)) target = 2;
  }
  x->dragtarget = target;
  // Sent even when no handle was hit; the target is then -1 and dragStep changes nothing.
  object_notify(x, ps_drag_start, nullptr);
  return 1;
}

void dragStep(t_filldemo *x, t_object *view, double px, double py) {
  const Size s = boxSize(x, view);
  if (x->dragtarget == 2) {
    const t_pt a = scaled(filldemo_visiblepoint(x, 0), s), b = scaled(filldemo_visiblepoint(x, 1), s);
    const double dx = b.x - a.x, dy = b.y - a.y, dd = dx * dx + dy * dy;
    // A line shorter than a pixel has no direction to project onto.
    if (dd < 1) return;
    // Projects the mouse onto the line, so movement across it has no effect. With a at (0, 0), b
    // at (100, 0) and the mouse at (30, 40), t is 3000 / 10000 = 0.3.
    const double t = ((px - a.x) * dx + (py - a.y) * dy) / dd;
    x->fill.proportion = std::clamp(t, 0.01, 0.99);
  } else if (x->dragtarget == 0 || x->dragtarget == 1) {
    if (s.w <= 0 || s.h <= 0) return;
    // The point is not clamped, so an end can be dragged out of the box; the flag set below then
    // makes it show at the edge.
    const t_pt p{px / s.w, py / s.h};
    (x->dragtarget == 0 ? x->fill.pt1 : x->fill.pt2) = p;
    x->fill.pointsgiven = 1;
    (x->dragtarget == 0 ? x->startoutside : x->endoutside) = outside(p) ? 1 : 0;
  } else {
    return;
  }
  writeFill(x);
  object_notify(x, ps_fill_dictionary_changed, nullptr);
  jbox_redraw(&x->box.ob);
}

t_atom_long mousedrag(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_filldemo *>(self);
  if (!x->editmode) return 0;
  dragStep(x, view, px, py);
  return 1;
}

t_atom_long mouseup(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_filldemo *>(self);
  if (!x->editmode) return 0;
  // Applies the release position as a last step before the end of the drag is announced.
  dragStep(x, view, px, py);
  object_notify(x, ps_drag_end, nullptr);
  return 1;
}

t_zel_err filldemoNotify(t_filldemo *x, t_symbol *s, t_symbol *msg, void *sender, void *data) {
  // Reacts only to a change of this box's own "bgcolor". Symbols are unique per name, so comparing
  // pointers is enough. Every notification is still passed on to the box.
  if (msg == ps_attr_modified && sender == x && data &&
      static_cast<t_symbol *>(object_method(data, ps_getname)) == ps_bgcolor)
    readFill(x);
  return jbox_notify(&x->box.ob, s, msg, sender, data);
}

// ---- life ----

void *filldemoNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  // Without a dictionary there is nothing to build from, so this fails before anything is
  // allocated.
  if (!d) return nullptr;
  auto *x = static_cast<t_filldemo *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 67, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->editmode = 0;
  x->dragtarget = 0;
  // Defaults go in before the dictionary is processed, so that saved attributes can replace them.
  // readFill runs after that and picks up the resulting "bgcolor".
  x->fill.proportion = 0.5;
  x->fill.type = 0;
  x->fill.pointsgiven = 1;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  readFill(x);
  return x;
}

void filldemoFree(t_filldemo *x) { jbox_free(&x->box.ob); }

}  // namespace

// Gives the place where handle i is shown, 0 for the start and 1 for the end, and stores it for
// later calls. A point inside the box is returned as it is; one outside is moved to where the line
// between the points meets the box edge.
t_pt filldemo_visiblepoint(t_filldemo *x, int i) {
  t_pt *visible = i == 0 ? &x->visiblestart : &x->visibleend;
  const bool outs[2] = {x->startoutside != 0, x->endoutside != 0};
  t_pt p[2] = {x->fill.pt1, x->fill.pt2};
  if (!outs[i]) {
    *visible = p[i];
    return *visible;
  }
  const int other = 1 - i;
  if (outs[other]) {
    const t_pt last = other == 0 ? x->visiblestart : x->visibleend;
    // With both points outside, the line might miss the box altogether. The other end's last
    // visible position, pulled slightly inside, stands in for it, so the line starts within the
    // box and must cross an edge.
    p[other] = {std::clamp(last.x, 0.01, 0.99), std::clamp(last.y, 0.01, 0.99)};
  }
  static const t_pt edges[4][2] = {{{0, 0}, {1, 0}}, {{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}, {{0, 1}, {1, 1}}};
  // Without a crossing (a point on the edge line itself) it is kept on the box.
  t_pt hit{std::clamp(p[i].x, 0.0, 1.0), std::clamp(p[i].y, 0.0, 1.0)};
  // The first edge that is crossed wins, in the order top, left, right, bottom.
  for (const auto &e : edges) {
    t_pt at{0, 0};
    if (crossing(p[0], p[1], e[0], e[1], at)) {
      hit = at;
      break;
    }
  }
  *visible = hit;
  return hit;
}

extern "C" void filldemo_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("filldemo", asMethod(filldemoNew), asMethod(filldemoFree), sizeof(t_filldemo), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  // filldemoNew needs its arguments to contain a dictionary, which this flag asks for.
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(filldemoPaint, "paint");
  cant(mousedown, "mousedown");
  cant(mousedrag, "mousedrag");
  cant(mouseup, "mouseup");
  cant(filldemoNotify, "notify");
  class_addattr(c, attr_offset_array_new("bgcolor", ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba), 0,
                                         (long)offsetof(t_filldemo, bgcolor)));
  class_attr_addattr_parse(c, "bgcolor", "paint", ps_long, 0, "1");
  class_attr_addattr_format(c, "bgcolor", "style", ps_symbol, 0, "s", ps_rgba);
  class_attr_addattr_format(c, "bgcolor", "label", ps_symbol, 0, "s", gensym_tr("Fill"));
  class_attr_stylemap(c, "bgcolor", "bgfillcolor");
  class_attr_setstyle(c, "bgcolor");
  class_attr_setfill(c, "bgcolor", 0);
  uibox_setdefaultsize(c, 200, 200);
  class_addattr(c, attr_offset_new("editmode", ps_char, 0, nullptr, nullptr, (long)offsetof(t_filldemo, editmode)));
  class_addattr(c, attribute_new("angle", ps_float64, 0, asMethod(angleGet), asMethod(angleSet)));
  // Covers four doubles starting at pt1, so pt2 must directly follow pt1 in the struct.
  class_addattr(c, attr_offset_array_new("points", ps_float64, 4, 0, nullptr, asMethod(pointsSet), 0,
                                         (long)offsetof(t_filldemo, fill.pt1)));
  class_addattr(
      c, attr_offset_new("proportion", ps_float64, 0, nullptr, nullptr, (long)offsetof(t_filldemo, fill.proportion)));
  class_register(ps_box, c);
  g_class = c;
}
