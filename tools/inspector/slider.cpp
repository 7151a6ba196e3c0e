// "slider": a value from 0 to "size" - 1 along a track, horizontal when the
// box is wider than tall. "set" stores and draws; "int" and "float" also
// send the value, as does dragging, which tells the clients "modified"; a
// press and a release tell "slider_mousedown" and "slider_mouseup".
#include <algorithm>
#include <cmath>

#include "tools/inspector/outside_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/object_method.h"
#include "zel/outlet.h"
#include "zel/symbol.h"

namespace zel::inspector {

namespace {

// The same flags go to the class and to each new box.
constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth;

// Holds an integer value and how to draw it. Numbers and the mouse both end in store, which clamps
// and redraws. sliderPaint turns the value into a knob position, and pointed does the reverse for
// the mouse.
struct t_slider {
  t_jbox box;
  void *outlet;
  t_atom_long value;
  t_atom_long size;
  double thickness;  // the knob's length in percent of the track
  t_atom_long knobshape;  // 0 a knob, 1 a bar filled up to the value
  t_jrgba bgcolor;
  t_jrgba knobcolor;
};

t_class *g_class = nullptr;

// With size 128 the range is 0 to 127. A size of 0 or less gives an upper bound of 0, which keeps
// the bounds valid for std::clamp.
t_atom_long clamped(const t_slider *x, t_atom_long v) { return std::clamp<t_atom_long>(v, 0, std::max<t_atom_long>(0, x->size - 1)); }

bool horizontal(const t_rect &r) { return r.width > r.height; }

// A size of 1 or less gives 0, which avoids dividing by zero.
double fraction(const t_slider *x) { return x->size > 1 ? (double)x->value / (double)(x->size - 1) : 0; }

void sliderPaint(t_slider *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
  const bool across = horizontal(r);
  const double track = across ? r.width : r.height;
  // The knob's length is taken off the track, so the highest value still fits. With a 200 wide box
  // and thickness 10 the knob is 20 and travels 180: value 127 of 128 draws from 180 to 200. A bar
  // has no knob and uses the whole track.
  const double knob = x->knobshape == 1 ? 0 : std::clamp(x->thickness, 1.0, 100.0) / 100.0 * track;
  const double at = fraction(x) * (track - knob);
  jgraphics_set_source_jrgba(g, &x->knobcolor);
  if (x->knobshape == 1) {
    if (across)
      jgraphics_rectangle(g, 0, 0, at, r.height);
    else
      jgraphics_rectangle(g, 0, r.height - at, r.width, at);
  } else if (across) {
    jgraphics_rectangle(g, at, 0, knob, r.height);
  } else {
    // Upright sliders grow from the bottom, so y is counted back from the height. At height 140
    // with a knob of 14, value 0 draws at 126 and the top value at 0.
    jgraphics_rectangle(g, 0, r.height - at - knob, r.width, knob);
  }
  jgraphics_fill(g);
}

void store(t_slider *x, t_atom_long v) {
  x->value = clamped(x, v);
  jbox_redraw(&x->box.ob);
}

// Sends nothing out, so a client can write a value back without starting a loop. Without arguments
// the value stays.
void sliderSet(t_slider *x, t_symbol *, long argc, t_atom *argv) {
  if (argc > 0) store(x, std::lround(atom_getfloat(argv)));
}

void sliderInt(t_slider *x, t_atom_long v) {
  store(x, v);
  // Sends the stored value, not the argument: 500 with size 128 sends 127.
  outlet_int(x->outlet, x->value);
}

void sliderFloat(t_slider *x, double v) { sliderInt(x, std::lround(v)); }

t_zel_err sliderGetvalueof(t_slider *x, long *count, t_atom **atoms) {
  t_atom a;
  atom_setlong(&a, x->value);
  return giveAtoms(count, atoms, &a, 1);
}

// The inverse of sliderPaint, so both must compute the knob the same way. Half a knob is taken off
// to put its middle under the pointer: at width 200, knob 20 and size 128, x 100 gives 90 / 180 =
// 0.5, then 63.5, rounded to 64. Points past either end clamp to the end values.
t_atom_long pointed(t_slider *x, t_object *view, double px, double py) {
  const t_rect r = rectIn(&x->box.ob, view);
  const bool across = horizontal(r);
  const double track = across ? r.width : r.height;
  const double knob = x->knobshape == 1 ? 0 : std::clamp(x->thickness, 1.0, 100.0) / 100.0 * track;
  const double span = track - knob;
  // A knob as long as the track, or a size below 2, leaves nowhere to move and gives 0.
  if (span <= 0 || x->size < 2) return 0;
  const double along = across ? px - knob / 2 : r.height - py - knob / 2;
  return std::lround(std::clamp(along / span, 0.0, 1.0) * (double)(x->size - 1));
}

void follow(t_slider *x, t_object *view, double px, double py) {
  const t_atom_long v = pointed(x, view, px, py);
  // Moves within one step send nothing. The value is stored before the notification, so a client
  // that reads it then gets the new one.
  if (v == x->value) return;
  sliderInt(x, v);
  object_notify(x, ps_modified, nullptr);
}

t_atom_long sliderMousedown(t_slider *x, t_object *view, long, double px, double py) {
  // Told before the value moves, so clients hear the press ahead of the first "modified".
  object_notify(x, ps_slider_mousedown, nullptr);
  follow(x, view, px, py);
  return 1;
}

t_atom_long sliderMousedrag(t_slider *x, t_object *view, long, double px, double py) {
  follow(x, view, px, py);
  return 1;
}

t_atom_long sliderMouseup(t_slider *x, t_object *, long, double, double) {
  object_notify(x, ps_slider_mouseup, nullptr);
  return 1;
}

// Given to makeBox to set the starting values of a new box.
void defaults(t_object *o) {
  auto *x = reinterpret_cast<t_slider *>(o);
  x->outlet = outlet_new(&x->box.ob, nullptr);
  x->value = 0;
  x->size = 128;
  x->thickness = 10;
  x->knobshape = 0;
  jrgba_set(&x->bgcolor, 0.85, 0.85, 0.85, 1);
  jrgba_set(&x->knobcolor, 0.3, 0.3, 0.3, 1);
}

void *sliderNew(t_symbol *, long argc, t_atom *argv) { return makeBox(g_class, kBoxFlags, argc, argv, defaults); }

}  // namespace

void slider_initclass() {
  // A box class already registered under this name is left in place, and g_class then stays null.
  if (g_class || class_findbyname(ps_box, ps_slider)) return;
  t_class *c = boxClass("slider", asMethod(sliderNew), asMethod(freeBox), sizeof(t_slider), kBoxFlags);
  if (!c) return;
  class_addmethod(c, asMethod(sliderPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(sliderSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sliderInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(sliderFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(sliderGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, asMethod(sliderMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(sliderMousedrag), "mousedrag", atomtype_cant, 0);
  class_addmethod(c, asMethod(sliderMouseup), "mouseup", atomtype_cant, 0);
  addLong(c, "size", offsetof(t_slider, size));
  addDouble(c, "thickness", offsetof(t_slider, thickness));
  addLong(c, "knobshape", offsetof(t_slider, knobshape));
  addColour(c, "bgcolor", offsetof(t_slider, bgcolor));
  addColour(c, "knobcolor", offsetof(t_slider, knobcolor));
  registerBox(c, 20, 140);
  g_class = c;
}

}  // namespace zel::inspector
