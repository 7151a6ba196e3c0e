// Least forms of small interface boxes the file browser places in its
// panel or its audio preview patcher: "radiogroup" (here only its check-box
// form), "rslider" (a vertical range slider of two values from 0 at the
// bottom to 127 at the top) and "flonum" (a number box holding one float);
// its labels are the inspector's "comment". The range slider's values run
// from "min" to "min" + "size" (0 to 127 unless set); a box wider than tall
// lies on its side, low values at the left. Each draws and answers just what
// the browser uses; a class already registered under the name is left alone.
// "trelo.button" is the help overlay's small round documentation button.
#include "tools/inspector/outside_leastforms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <string>

#include "dataview/uiboxes.h"
#include "tools/inspector/outside_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jpatcher_document.h"
#include "zel/jtextlayout.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace {

using namespace zel::inspector;

// Both grow either way and draw no frame.
constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth;

struct t_radiogroup {
  t_jbox box;
  t_atom_long itemtype;
  t_atom_long size;
  // Held as 0 or 1: both the "set" message and a click reduce it to that.
  t_atom_long value;
  t_jrgba activecolor;
  t_jrgba bgcolor;
};

struct t_rslider {
  t_jbox box;
  // Not necessarily in order: "set" 100 20 is kept as lo 100, hi 20. Painting therefore sorts the
  // two itself, while the mouse handlers swap them when they are reversed.
  t_atom_long lo, hi;
  // Written directly through their attributes, so a change here does not move lo and hi into the
  // new range; they are limited when they are next set or dragged.
  t_atom_long min, size;
  t_jrgba bgcolor, fgcolor, bordercolor;
  // Chosen by the mouse press and kept for the drags that follow it.
  int dragging;  // 0 lower end, 1 upper end
};


// "flonum": a number box that keeps one float and tells its clients of
// every new value. Its value may be set from the scheduler's thread.
struct t_flonum {
  t_jbox box;
  std::atomic<double> value;
};

// "trelo.button": a small round button that tells its clients "modified"
// when pressed; its hint is kept for whoever shows hints.
struct t_trelobutton {
  t_jbox box;
  t_symbol *hint;
  t_jrgba activebgcolor;
};

// Each stays null until its register function has finished, and also when another class already
// holds the name. The constructors read these when a box is made, not when the class is set up.
t_class *s_flonum = nullptr;
t_class *s_radiogroup = nullptr;
t_class *s_rslider = nullptr;
t_class *s_trelobutton = nullptr;

// ---- radiogroup: a check box

void radiogroupPaint(t_radiogroup *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  // A margin of 3 pixels above and below in a box wider than tall: the default 24 by 20 gives side
  // 14 and top 3.
  const double side = std::max(4.0, std::min(r.width, r.height) - 6);
  const double left = 2, top = (r.height - side) / 2;
  jgraphics_set_source_jrgba(g, &x->activecolor);
  jgraphics_set_line_width(g, 1);
  // The half pixel puts the middle of the one-pixel stroke on pixel centres, so it covers whole
  // pixels instead of blurring over two.
  jgraphics_rectangle(g, left + 0.5, top + 0.5, side - 1, side - 1);
  jgraphics_stroke(g);
  if (!x->value) return;
  // The mark uses the outline's colour, still set from above. For side 14 it is an 8 by 8 square,
  // 3 pixels in from the outline's outer edge.
  jgraphics_rectangle(g, left + 3, top + 3, side - 6, side - 6);
  jgraphics_fill(g);
}

void radiogroupSet(t_radiogroup *x, t_symbol *, long argc, t_atom *argv) {
  // No argument counts as 0. Clients are not notified, unlike after a click, so one that sets the
  // value gets no message back from its own change.
  x->value = argc > 0 && atom_getlong(argv) != 0;
  jbox_redraw(&x->box.ob);
}

t_zel_err radiogroupGetvalueof(t_radiogroup *x, long *count, t_atom **atoms) {
  t_atom a;
  atom_setlong(&a, x->value);
  return giveAtoms(count, atoms, &a, 1);
}

t_atom_long radiogroupMousedown(t_object *self, t_object *, long, double, double) {
  auto *x = reinterpret_cast<t_radiogroup *>(self);
  x->value = !x->value;
  jbox_redraw(&x->box.ob);
  // Sent after the value has changed, so a client that answers by asking for the value reads the
  // new one.
  object_notify(x, ps_modified, nullptr);
  return 1;
}

// ---- rslider

double span(const t_rslider *x) { return x->size > 0 ? (double)x->size : 1.0; }
// A square box counts as upright. Painting and the mouse both decide by this test, so they agree
// on the direction.
bool sideways(const t_rect &r) { return r.width > r.height; }
t_atom_long limited(const t_rslider *x, t_atom_long v) {
  // The range is at least 1 long, the same least length span uses. This also keeps the upper bound
  // above the lower one, which std::clamp requires: with min 0 and size -5 the limits are 0 and 1.
  return std::clamp<t_atom_long>(v, x->min, x->min + std::max<t_atom_long>(x->size, 1));
}
double positionY(const t_rslider *x, const t_rect &r, t_atom_long position) {
  // Turned over because y grows downwards: in a box 128 high with the default range, 127 lies at y
  // 0 and 0 at y 128.
  return r.height - r.height * (position - x->min) / span(x);
}
double positionX(const t_rslider *x, const t_rect &r, t_atom_long position) {
  return r.width * (position - x->min) / span(x);
}

void rsliderPaint(t_rslider *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &x->fgcolor);
  if (sideways(r)) {
    const double left = positionX(x, r, std::min(x->lo, x->hi)), right = positionX(x, r, std::max(x->lo, x->hi));
    // At least one pixel long, so the bar can still be seen when both ends have the same value.
    jgraphics_rectangle(g, left, 2, std::max(1.0, right - left), r.height - 4);
  } else {
    // The larger value gives the smaller y, so it is the top edge.
    const double top = positionY(x, r, std::max(x->lo, x->hi)), bottom = positionY(x, r, std::min(x->lo, x->hi));
    jgraphics_rectangle(g, 2, top, r.width - 4, std::max(1.0, bottom - top));
  }
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &x->bordercolor);
  jgraphics_set_line_width(g, 1);
  jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
  jgraphics_stroke(g);
}

void rsliderSet(t_rslider *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return;
  // Rounded to the nearest whole number first, then limited: with the default range 63.5 becomes
  // 64 and 200 becomes 127. A message with fewer than two values changes nothing.
  x->lo = limited(x, std::lround(atom_getfloat(argv)));
  x->hi = limited(x, std::lround(atom_getfloat(argv + 1)));
  jbox_redraw(&x->box.ob);
}

// "list" low high: as "set", and the clients are told.
void rsliderList(t_rslider *x, t_symbol *s, long argc, t_atom *argv) {
  // Tested here as well because rsliderSet does not report whether it took the values; without
  // this, a list that is too short would still notify the clients.
  if (argc < 2) return;
  rsliderSet(x, s, argc, argv);
  object_notify(x, ps_modified, nullptr);
}

t_zel_err rsliderGetvalueof(t_rslider *x, long *count, t_atom **atoms) {
  t_atom values[2];
  // Two atoms in the order they are held, which after "set" need not be low before high.
  atom_setlong(values, x->lo);
  atom_setlong(values + 1, x->hi);
  return giveAtoms(count, atoms, values, 2);
}

// The reverse of positionX and positionY: a point in the box's coordinates becomes a value. In an
// upright box 128 high with the default range, y 32 gives 127 * 96 / 128 = 95.25, so 95. A point
// beyond the box gives the nearest end of the range, and a box without length gives min, which
// avoids a division by zero.
t_atom_long pointed(t_rslider *x, t_object *view, double px, double py) {
  const t_rect r = rectIn(&x->box.ob, view);
  if (sideways(r)) return r.width > 0 ? limited(x, x->min + std::lround(span(x) * px / r.width)) : x->min;
  if (r.height <= 0) return x->min;
  return limited(x, x->min + std::lround(span(x) * (r.height - py) / r.height));
}

t_atom_long rsliderMousedown(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_rslider *>(self);
  const t_atom_long p = pointed(x, view, px, py);
  // The nearer end is taken, the lower one on a tie: with 20 and 100, a press at 70 takes the
  // upper end (30 against 50) and one at 60 the lower (40 each).
  x->dragging = std::abs(p - x->hi) < std::abs(p - x->lo) ? 1 : 0;
  (x->dragging ? x->hi : x->lo) = p;
  if (x->lo > x->hi) std::swap(x->lo, x->hi);
  jbox_redraw(&x->box.ob);
  object_notify(x, ps_modified, nullptr);
  return 1;
}

t_atom_long rsliderMousedrag(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_rslider *>(self);
  const t_atom_long p = pointed(x, view, px, py);
  (x->dragging ? x->hi : x->lo) = p;
  // When the dragged end passes the other, the two trade places and the drag goes on with the
  // other end. With 40 and 60, dragging the lower end to 70 leaves 60 and 70 with the upper end
  // held, so the end at 60 stays where it is.
  if (x->lo > x->hi) {
    std::swap(x->lo, x->hi);
    x->dragging = !x->dragging;
  }
  jbox_redraw(&x->box.ob);
  object_notify(x, ps_modified, nullptr);
  return 1;
}

void registerRadiogroup() {
  // The plus turns the lambda into a plain function pointer, which is only possible because it
  // captures nothing; that is why it reaches its class through the static.
  t_class *c = boxClass("radiogroup", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return makeBox(s_radiogroup, kBoxFlags, argc, argv, [](t_object *o) {
                            auto *x = reinterpret_cast<t_radiogroup *>(o);
                            x->itemtype = 0;
                            x->size = 1;
                            x->value = 0;
                            jrgba_set(&x->activecolor, 0.2, 0.2, 0.2, 1);
                            jrgba_set(&x->bgcolor, 0, 0, 0, 0);
                          });
                        }),
                        asMethod(freeBox), sizeof(t_radiogroup), 0);
  if (!c) return;
  class_addmethod(c, asMethod(radiogroupPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(radiogroupMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(radiogroupGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(radiogroupSet), "set", atomtype_gimme, 0);
  addLong(c, "itemtype", offsetof(t_radiogroup, itemtype));
  addLong(c, "size", offsetof(t_radiogroup, size));
  addColour(c, "activecolor", offsetof(t_radiogroup, activecolor));
  addColour(c, "bgcolor", offsetof(t_radiogroup, bgcolor));
  registerBox(c, 24, 20);
  // Stored last, once the class is complete and registered.
  s_radiogroup = c;
}

void registerRslider() {
  t_class *c = boxClass("rslider", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return makeBox(s_rslider, kBoxFlags, argc, argv, [](t_object *o) {
                            auto *x = reinterpret_cast<t_rslider *>(o);
                            x->lo = 0;
                            x->hi = 127;
                            x->min = 0;
                            x->size = 127;
                            x->dragging = 0;
                            jrgba_set(&x->bgcolor, 0, 0, 0, 0);
                            jrgba_set(&x->fgcolor, 0.5, 0.5, 0.5, 1);
                            jrgba_set(&x->bordercolor, 0.3, 0.3, 0.3, 1);
                          });
                        }),
                        asMethod(freeBox), sizeof(t_rslider), 0);
  if (!c) return;
  class_addmethod(c, asMethod(rsliderPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(rsliderMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(rsliderMousedrag), "mousedrag", atomtype_cant, 0);
  class_addmethod(c, asMethod(rsliderGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(rsliderSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(rsliderList), "list", atomtype_gimme, 0);
  addLong(c, "min", offsetof(t_rslider, min));
  addLong(c, "size", offsetof(t_rslider, size));
  addColour(c, "bgcolor", offsetof(t_rslider, bgcolor));
  addColour(c, "fgcolor", offsetof(t_rslider, fgcolor));
  // A second name for the field behind "fgcolor": setting either changes both, and if a dictionary
  // holds both, the one applied last stands.
  addColour(c, "color", offsetof(t_rslider, fgcolor));
  addColour(c, "bordercolor", offsetof(t_rslider, bordercolor));
  registerBox(c, 30, 128);
  s_rslider = c;
}

void flonumFloat(t_flonum *x, double v) {
  // Stored before the notification, so clients read the new value. The notification runs on the
  // caller's thread, which may be the scheduler's. No redraw is asked for, as the painting does
  // not show the value.
  x->value = v;
  object_notify(x, ps_modified, nullptr);
}

// Whole numbers take the same path, so they are kept as floats and notified alike.
void flonumInt(t_flonum *x, t_atom_long v) { flonumFloat(x, (double)v); }

t_zel_err flonumGetvalueof(t_flonum *x, long *count, t_atom **atoms) {
  t_atom a;
  atom_setfloat(&a, x->value.load());
  return giveAtoms(count, atoms, &a, 1);
}

// Only a least form: it shows as a box whose class is missing does (an
// outline, hatching in the placeholder colour and its name), so it is seen
// and can be selected, moved and deleted.
void flonumPaint(t_flonum *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  jgraphics_set_source_rgba(g, 0.8, 0.8, 0.8, 1);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_stroke(g);
  t_jrgba hatch{0.8, 0.3, 0.3, 1};
  jcolor_getcolor(ps_object_bogus_color, &hatch, nullptr);
  // Set after the colour lookup, so the hatching has this opacity whatever alpha the lookup gave.
  hatch.alpha = 0.6;
  jgraphics_set_source_jrgba(g, &hatch);
  jgraphics_diagonal_line_fill(g, 5, 0, 0, r.width, r.height);
  // Half the box's height, kept between 8 and 12: the default height of 22 gives 11.
  t_jfont *font = jfont_create(systemfontname(), JGRAPHICS_FONT_SLANT_NORMAL,
                               JGRAPHICS_FONT_WEIGHT_BOLD, std::min(12.0, std::max(8.0, r.height * 0.5)));
  t_jtextlayout *layout = font ? jtextlayout_create() : nullptr;
  if (layout) {
    const t_jrgba grey{0.4, 0.4, 0.4, 1};
    jtextlayout_set(layout, "(flonum)", font, 2, 0, r.width - 4, r.height, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
                    JGRAPHICS_TEXTLAYOUT_NOWRAP);
    jtextlayout_settextcolor(layout, &grey);
    jtextlayout_draw(layout, g);
    jtextlayout_destroy(layout);
  }
  if (font) jfont_destroy(font);
}

void registerFlonum() {
  t_class *c = boxClass("flonum", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return makeBox(s_flonum, kBoxFlags, argc, argv, [](t_object *o) {
                            // The box's memory comes from object_alloc, which runs no C++
                            // constructors, so the atomic is constructed in place here, before the
                            // dictionary's attributes are applied and the box is made ready.
                            new (&reinterpret_cast<t_flonum *>(o)->value) std::atomic<double>(0);
                          });
                        }),
                        asMethod(freeBox), sizeof(t_flonum), 0);
  if (!c) return;
  class_addmethod(c, asMethod(flonumPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(flonumFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(flonumInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(flonumGetvalueof), "getvalueof", atomtype_cant, 0);
  registerBox(c, 50, 22);
  s_flonum = c;
}

void trelobuttonPaint(t_trelobutton *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  // One pixel less than the shorter side, centred: the default 13 by 13 gives a circle 12 across,
  // half a pixel in from each edge. The lower limit keeps the size positive in a tiny box.
  const double side = std::max(1.0, std::min(r.width, r.height) - 1);
  jgraphics_ellipse(g, (r.width - side) / 2, (r.height - side) / 2, side, side);
  jgraphics_set_source_jrgba(g, &x->activebgcolor);
  jgraphics_fill(g);
}

t_atom_long trelobuttonMousedown(t_object *self, t_object *, long, double, double) {
  // The press itself is the whole message: the button keeps no pressed state and has no
  // "getvalueof" to ask.
  object_notify(self, ps_modified, nullptr);
  return 1;
}

void registerTrelobutton() {
  t_class *c = boxClass("trelo.button", asMethod(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return makeBox(s_trelobutton, kBoxFlags, argc, argv, [](t_object *o) {
                            auto *x = reinterpret_cast<t_trelobutton *>(o);
                            x->hint = gensym("");
                            jrgba_set(&x->activebgcolor, 0.62, 0.66, 0.74, 1);
                          });
                        }),
                        asMethod(freeBox), sizeof(t_trelobutton), 0);
  if (!c) return;
  class_addmethod(c, asMethod(trelobuttonPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(trelobuttonMousedown), "mousedown", atomtype_cant, 0);
  addSymbol(c, "hint", offsetof(t_trelobutton, hint));
  addColour(c, "activebgcolor", offsetof(t_trelobutton, activebgcolor));
  registerBox(c, 13, 13);
  s_trelobutton = c;
}

// Asks the "box" space rather than this file's statics, so a class registered elsewhere under the
// name counts too.
bool registered(const char *name) { return class_findbyname(ps_box, gensym(name)) != nullptr; }

}  // namespace

extern "C" void outside_leastforms_initclass(void) {
  // The register functions do not check for an existing class themselves, so they are called only
  // behind this test. It also makes a second call harmless, since the names are found by then.
  if (!registered("radiogroup")) registerRadiogroup();
  if (!registered("rslider")) registerRslider();
  // The label is the inspector's own class.
  zel::inspector::comment_initclass();
  if (!registered("flonum")) registerFlonum();
  if (!registered("trelo.button")) registerTrelobutton();
}
