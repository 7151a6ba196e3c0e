// See rectbar.h.
#include "dataview/rectbar.h"

#include <algorithm>
#include <cstddef>

#include <juce_gui_basics/juce_gui_basics.h>

#include "dataview/uiboxes.h"
#include "patcherframe/caption.h"
#include "zel/host/jgraphics.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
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
#include "zel/typedmess.h"

namespace {

// Keeps up to 49 named horizontal spans in parallel arrays and paints them as coloured rectangles
// over a bar. Messages add, change and remove spans by name. The mouse hooks turn the pointer's
// position into one hovered index, through track, which tells attached clients, asks for a redraw
// and shows or hides the caption. A click is reported and, with toggle on, flips the span's state
// between 0 and 1. Painting reads the same arrays, count and hovered index, so messages that
// change them end with a redraw.
t_class *g_class = nullptr;

using zel::asMethod;

// In the order of the colours array: rectbar_initclass binds name i to colours[i], so the two must
// be changed together.
const char *const kColourNames[kRectbarColours] = {"bgcolor", "color",  "color2", "color3",
                                                   "color4",  "color5", "color6", "playcolor"};

// Compares symbol pointers, not text, which works because equal names share one symbol. Answers -1
// for a name that is not there.
long indexOf(t_rectbar *x, t_symbol *name) {
  for (long i = 0; i < x->count; ++i)
    if (x->names[i] == name) return i;
  return -1;
}

void hideCaption(t_rectbar *x) {
  if (x->caption) object_method(x->caption, ps_hide);
}

void showCaption(t_rectbar *x, t_object *view, long i) {
  if (!x->caption) return;
  hideCaption(x);
  t_rect v{0, 0, 0, 0}, b{0, 0, 0, 0};
  patcherview_get_rect(view, &v);
  jbox_get_rect_for_view(&x->box.ob, view, &b);
  // Adds the view's origin, the box's place in it and the span: a view at x 100, a box at 20 and a
  // span from 10 to 30 give a caption rectangle at x 130, 20 wide.
  t_rect r{v.x + b.x + x->starts[i], v.y + b.y, x->ends[i] - x->starts[i], b.height};
  object_method(x->caption, ps_show, view, &r, gensym_tr("Set to Default Value")->s_name, nullptr, nullptr,
                (void *)(t_ptr_int)0, (void *)(t_ptr_int)0);
}

// The hovered rectangle under the point; true when it changed.
bool track(t_rectbar *x, t_symbol *notice, t_object *view, double px, double py) {
  long hit = -1;
  for (long i = 0; i < x->count && hit < 0; ++i) {
    // Both ends are exclusive: with spans 0 to 10 and 10 to 20, x 10 hits neither. Where spans
    // overlap, the first in the arrays wins.
    if (!(x->starts[i] < px && px < x->ends[i])) continue;
    // With expand on, a rectangle is entered only through the top band but, once hovered, keeps
    // the pointer over its whole height. With normalheight 5, y 12 hits just the one already
    // hovered.
    if (x->expand && !(py <= (double)x->normalheight || i == x->mouseover)) continue;
    hit = i;
  }
  // Movement inside one rectangle ends here, so clients hear of changes only.
  if (hit == x->mouseover) return false;
  // Stored before the notice, so a client that reads the mouseover attribute in answer to it gets
  // the new index.
  x->mouseover = hit;
  if (notice) object_notify(x, notice, view);
  jbox_redraw(&x->box.ob);
  if (x->showcaption && hit >= 0 && x->states[hit] != 0)
    showCaption(x, view, hit);
  else
    hideCaption(x);
  return true;
}

// ---- messages ----

void rectbarClear(t_rectbar *x) {
  x->count = 0;
  jbox_redraw(&x->box.ob);
}

void rectbarAddrect(t_rectbar *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3 || atom_gettype(argv) != atomtype_sym) return;
  t_symbol *name = atom_getsym(argv);
  const double start = atom_getfloat(argv + 1), end = atom_getfloat(argv + 2);
  // A missing state counts as 0, and -1 means keep: "addrect a 10 30 2" and then "addrect a 15 35
  // -1" moves the span and leaves its state at 2.
  const long state = argc > 3 ? (long)atom_getlong(argv + 3) : 0;
  long i = indexOf(x, name);
  if (i < 0) {
    // A full bar drops new names but still updates the ones it has.
    if (x->count >= kRectbarMaxRects) return;
    i = x->count++;
    x->names[i] = name;
    // A new rectangle asked to keep its state starts at 0.
    x->states[i] = 0;
  }
  x->starts[i] = start;
  x->ends[i] = end;
  // The state is kept in a signed char: 300 is stored as 127, where a plain cast would give 44.
  if (state != -1) x->states[i] = (signed char)std::clamp(state, -128L, 127L);
  jbox_redraw(&x->box.ob);
}

void rectbarRemoverect(t_rectbar *x, t_symbol *name) {
  const long i = indexOf(x, name);
  if (i < 0) return;
  // The four arrays shift together, as one index describes one rectangle; the order of the rest is
  // kept, and with it the order of painting and hit testing.
  for (long k = i; k + 1 < x->count; ++k) {
    x->names[k] = x->names[k + 1];
    x->starts[k] = x->starts[k + 1];
    x->ends[k] = x->ends[k + 1];
    x->states[k] = x->states[k + 1];
  }
  --x->count;
  // With three rectangles and the last hovered, a removal leaves count 2 and index 2 past the end,
  // so the hover is dropped.
  if (x->mouseover >= x->count) x->mouseover = -1;
  jbox_redraw(&x->box.ob);
}

// Unlike addrect, this adds no rectangle for an unknown name, and -1 is stored here like any other
// state.
void rectbarSet(t_rectbar *x, t_symbol *name, t_atom_long state) {
  const long i = indexOf(x, name);
  if (i < 0) return;
  x->states[i] = (signed char)std::clamp<t_atom_long>(state, -128, 127);
  jbox_redraw(&x->box.ob);
}

// The value goes out both as the return value and through result, which may be null. An unknown
// name reads as 0, the same as a rectangle in state 0.
t_atom_long rectbarGetvalue(t_rectbar *x, t_symbol *name, t_atom_long *result) {
  const long i = indexOf(x, name);
  const t_atom_long v = i < 0 ? 0 : x->states[i];
  if (result) *result = v;
  return v;
}

// ---- mouse ----

// The mouse hooks are called through the box's typed pointer: their
// signature is the box view's own.
t_atom_long mousedown(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_rectbar *>(self);
  hideCaption(x);
  // track asks for its own redraw when the hover changed, so one is needed here only when it did
  // not.
  if (!track(x, ps_rectbar_track, view, px, py)) jbox_redraw(&x->box.ob);
  return 1;
}

t_atom_long mouseup(t_object *self, t_object *view, long, double px, double py) {
  auto *x = reinterpret_cast<t_rectbar *>(self);
  // Brings the hovered index up to date with the release point, without a track notice, so the
  // click concerns what lies under the pointer now.
  track(x, nullptr, view, px, py);
  const long i = x->mouseover;
  if (i >= 0 && i < x->count) {
    object_notify(x, ps_rectbar_click, view);
    // The click notice has gone out by now, so its clients still saw the old state;
    // "rectbar_modified" follows the flip and carries the rectangle's name.
    if (x->toggle) {
      x->states[i] = x->states[i] == 0 ? 1 : 0;
      object_notify(x, ps_rectbar_modified, x->names[i]);
    }
  }
  jbox_redraw(&x->box.ob);
  return 1;
}

t_atom_long mousemove(t_object *self, t_object *view, long, double px, double py) {
  track(reinterpret_cast<t_rectbar *>(self), ps_rectbar_track, view, px, py);
  return 0;
}

t_atom_long mouseleave(t_object *self, t_object *view, long, double, double) {
  auto *x = reinterpret_cast<t_rectbar *>(self);
  if (x->mouseover < 0) return 0;
  // Cleared before the notice, so clients that read mouseover find -1.
  x->mouseover = -1;
  object_notify(x, ps_rectbar_track, view);
  hideCaption(x);
  jbox_redraw(&x->box.ob);
  return 0;
}

// ---- paint ----

juce::Colour toJuce(const t_jrgba &c) {
  // Colour attributes can hold numbers outside 0 to 1, so the channels are limited before the
  // conversion.
  const t_jrgba clamped{std::clamp(c.red, 0.0, 1.0), std::clamp(c.green, 0.0, 1.0), std::clamp(c.blue, 0.0, 1.0),
                        std::clamp(c.alpha, 0.0, 1.0)};
  return juce_color_from_jrgba(&clamped);
}

void rectbarPaint(t_rectbar *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  t_rect r{0, 0, 0, 0};
  if (!g || jbox_get_rect_for_view(&x->box.ob, view, &r) != KERR_NONE) return;
  const double band = (double)x->normalheight;
  const t_jrgba &bg = x->colours[0];
  if (x->gradient == 0) {
    jgraphics_set_source_jrgba(g, &bg);
  } else {
    // Runs over the band alone, from a brightened bgcolor at the top to bgcolor itself at
    // normalheight.
    t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 0, band);
    const t_jrgba top = jrgba_from_juce_color(toJuce(bg).brighter((float)x->gradient));
    jgraphics_pattern_add_color_stop_rgba(p, 0, top.red, top.green, top.blue, top.alpha);
    jgraphics_pattern_add_color_stop_rgba(p, 1, bg.red, bg.green, bg.blue, bg.alpha);
    jgraphics_set_source(g, p);
    jgraphics_pattern_destroy(p);
  }
  jgraphics_rectangle(g, 0, 0, r.width, band);
  jgraphics_fill(g);
  for (long i = 0; i < x->count; ++i) {
    const bool hovered = i == x->mouseover;
    double height = band;
    // In a box 20 high with normalheight 5, the hovered rectangle is drawn 20 high and the others
    // 5. It is drawn even in state 0, which otherwise leaves the bar showing.
    if (hovered && x->expand) {
      height = r.height;
    } else if (x->states[i] == 0) {
      continue;
    }
    // The stored state has decided whether to draw; a supplier's answer, asked by id and index,
    // replaces it just for the colour.
    long state = x->states[i];
    if (x->statesupplier)
      state =
          (long)(t_ptr_int)object_method(x->statesupplier, ps_getstate, (void *)(t_ptr_int)x->id, (void *)(t_ptr_int)i);
    t_jrgba colour = x->colours[rectbar_colourindex(state)];
    if (hovered) colour = jrgba_from_juce_color(toJuce(colour).brighter(0.25f));
    const double start = x->starts[i], w = x->ends[i] - x->starts[i];
    jgraphics_set_source_jrgba(g, &colour);
    jgraphics_rectangle(g, start, 0, w, height);
    jgraphics_fill(g);
    if (hovered && x->playbutton) {
      jgraphics_set_source_jrgba(g, &x->colours[7]);
      // A triangle pointing right: for a span starting at 10, 20 wide and 20 high, its corners are
      // (16, 4), (24, 10) and (16, 16).
      jgraphics_move_to(g, start + 0.3 * w, 0.2 * height);
      jgraphics_line_to(g, start + 0.7 * w, 0.5 * height);
      jgraphics_line_to(g, start + 0.3 * w, 0.8 * height);
      jgraphics_close_path(g);
      jgraphics_fill(g);
    }
  }
}

// ---- life ----

void *rectbarNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_rectbar *>(object_alloc(g_class));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, 0x43, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  x->count = 0;
  for (int i = 0; i < kRectbarSlots; ++i) x->states[i] = 0;
  x->expand = 1;
  x->toggle = 1;
  x->playbutton = 0;
  x->mouseover = -1;
  x->normalheight = 5;
  x->gradient = 0;
  x->showcaption = 1;
  x->statesupplier = nullptr;
  x->id = 0;
  jcolor_getcolor(ps_formatpalette_background, &x->colours[0], nullptr);
  jcolor_getcolor(ps_formatpalette_inherited, &x->colours[1], nullptr);
  // Comes after the defaults above, so that attribute values in the dictionary replace them.
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  x->caption = static_cast<t_object *>(object_new(ps_nobox, ps_caption));
  return x;
}

void rectbarFree(t_rectbar *x) {
  jbox_free(&x->box.ob);
  if (x->caption) freeobject(x->caption);
  x->caption = nullptr;
}

// The type name must fit the field at the offset, "char" for a char or "float64" for a double, as
// the attribute reads and writes that memory directly.
void addAttr(t_class *c, const char *name, const char *type, size_t offset) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, (long)offset));
}

}  // namespace

// States 7 and 2 give 7 and 2, while 8 and -3 both give 0, so the result can index the colours
// unchecked.
int rectbar_colourindex(long state) { return state < 0 || state >= kRectbarColours ? 0 : (int)state; }

extern "C" void rectbar_initclass(void) {
  // rectbarNew creates a caption object, so that class has to be registered too.
  caption_initclass();
  if (g_class) return;
  t_class *c =
      class_new("rectbar", asMethod(rectbarNew), asMethod(rectbarFree), sizeof(t_rectbar), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(rectbarPaint, "paint");
  cant(mousedown, "mousedown");
  cant(mouseup, "mouseup");
  // Entering is handled as a move, so the rectangle under the pointer is found at once.
  cant(mousemove, "mouseenter");
  cant(mousemove, "mousemove");
  cant(mouseleave, "mouseleave");
  cant(jbox_notify, "notify");
  cant(rectbarGetvalue, "getvalue");
  class_addmethod(c, asMethod(rectbarClear), "clear", 0);
  class_addmethod(c, asMethod(rectbarAddrect), "addrect", atomtype_gimme, 0);
  class_addmethod(c, asMethod(rectbarRemoverect), "removerect", atomtype_sym, 0);
  class_addmethod(c, asMethod(rectbarSet), "set", atomtype_sym, atomtype_long, 0);
  for (int i = 0; i < kRectbarColours; ++i) {
    // A colour is four doubles, 32 bytes, so "color2" at index 2 lies 64 bytes after "bgcolor".
    class_addattr(c, attr_offset_array_new(kColourNames[i], ps_float64, 4, 0, nullptr, asMethod(jgraphics_attr_setrgba),
                                           0, (long)(offsetof(t_rectbar, colours) + i * sizeof(t_jrgba))));
    class_attr_addattr_parse(c, kColourNames[i], "paint", ps_long, 0, "1");
  }
  addAttr(c, "expand", "char", offsetof(t_rectbar, expand));
  addAttr(c, "toggle", "char", offsetof(t_rectbar, toggle));
  addAttr(c, "playbutton", "char", offsetof(t_rectbar, playbutton));
  addAttr(c, "showcaption", "char", offsetof(t_rectbar, showcaption));
  addAttr(c, "normalheight", "long", offsetof(t_rectbar, normalheight));
  addAttr(c, "gradient", "float64", offsetof(t_rectbar, gradient));
  addAttr(c, "statesupplier", "object", offsetof(t_rectbar, statesupplier));
  addAttr(c, "id", "long", offsetof(t_rectbar, id));
  addAttr(c, "mouseover", "long", offsetof(t_rectbar, mouseover));
  uibox_setdefaultsize(c, 100, 6);
  class_register(ps_box, c);
  g_class = c;
}
