// Least forms of small interface boxes the file browser places in its
// panel or its audio preview patcher ("flonum", a number box holding one
// float): "radiogroup" (here only its check-box form), "rslider" (a vertical
// range slider of two values from 0 at the bottom to 127 at the top) and
// "comment" (a line of text). Each draws and answers just what the browser
// uses; a class already registered under the name is left alone.
#include "tools/inspector/outside_leastforms.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <string>

#include "dataview/uiboxes.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jfont.h"
#include "zel/jgraphics.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jgraphics_pattern.h"
#include "zel/jtextlayout.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace {

template <typename F>
method fn(F f) {
  return zel::asMethod(f);
}

struct t_radiogroup {
  t_jbox box;
  t_atom_long itemtype;
  t_atom_long size;
  t_atom_long value;
  t_jrgba activecolor;
  t_jrgba bgcolor;
};

struct t_rslider {
  t_jbox box;
  t_atom_long lo, hi;
  t_jrgba bgcolor, fgcolor, bordercolor;
  int dragging;  // 0 lower end, 1 upper end
};

struct t_comment {
  t_jbox box;
  t_symbol *text;
  t_jrgba textcolor;
  t_jrgba bgcolor;
};

// "flonum": a number box that keeps one float and tells its clients of
// every new value. Its value may be set from the scheduler's thread.
struct t_flonum {
  t_jbox box;
  std::atomic<double> value;
};

t_class *s_flonum = nullptr;
t_class *s_radiogroup = nullptr;
t_class *s_rslider = nullptr;
t_class *s_comment = nullptr;

t_rect rectIn(t_object *box, t_object *view) {
  t_rect r{0, 0, 0, 0};
  if (jbox_get_rect_for_view(box, view, &r) != KERR_NONE) jbox_get_patching_rect(box, &r);
  return r;
}

void addColour(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_array_new(name, gensym("float64"), 4, 0, nullptr, fn(jgraphics_attr_setrgba), 0,
                                         static_cast<long>(offset)));
  class_attr_addattr_parse(c, name, "paint", gensym("long"), 0, "1");
}

void addLong(t_class *c, const char *name, size_t offset) {
  class_addattr(c, attr_offset_new(name, ps_long, 0, nullptr, nullptr, static_cast<long>(offset)));
}

// Fills the caller's atoms, allocating them when it gave none or too few.
t_zel_err giveAtoms(long *count, t_atom **atoms, const t_atom_long *values, long n) {
  if (!count || !atoms) return KERR_GENERIC;
  if (!*atoms || *count < n) *atoms = static_cast<t_atom *>(sysmem_newptr(n * static_cast<long>(sizeof(t_atom))));
  if (!*atoms) return KERR_OUTOFMEM;
  for (long i = 0; i < n; ++i) atom_setlong(*atoms + i, values[i]);
  *count = n;
  return KERR_NONE;
}

template <typename T>
T *newBox(t_class *c, long argc, t_atom *argv, void (*defaults)(T *)) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<T *>(object_alloc(c));
  if (!x) return nullptr;
  if (jbox_new(&x->box.ob, boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  defaults(x);
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void freeBox(t_jbox *x) { jbox_free(&x->ob); }

// ---- radiogroup: a check box

void radiogroupPaint(t_radiogroup *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  const double side = std::max(4.0, std::min(r.width, r.height) - 6);
  const double left = 2, top = (r.height - side) / 2;
  jgraphics_set_source_jrgba(g, &x->activecolor);
  jgraphics_set_line_width(g, 1);
  jgraphics_rectangle(g, left + 0.5, top + 0.5, side - 1, side - 1);
  jgraphics_stroke(g);
  if (!x->value) return;
  jgraphics_rectangle(g, left + 3, top + 3, side - 6, side - 6);
  jgraphics_fill(g);
}

void radiogroupSet(t_radiogroup *x, t_symbol *, long argc, t_atom *argv) {
  x->value = argc > 0 && atom_getlong(argv) != 0;
  jbox_redraw(&x->box.ob);
}

t_zel_err radiogroupGetvalueof(t_radiogroup *x, long *count, t_atom **atoms) {
  return giveAtoms(count, atoms, &x->value, 1);
}

t_atom_long radiogroupMousedown(t_object *self, t_object *, long, double, double) {
  auto *x = reinterpret_cast<t_radiogroup *>(self);
  x->value = !x->value;
  jbox_redraw(&x->box.ob);
  object_notify(x, ps_modified, nullptr);
  return 1;
}

// ---- rslider

double positionY(const t_rect &r, t_atom_long position) { return r.height - r.height * position / 127.0; }

void rsliderPaint(t_rslider *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_rectangle(g, 0, 0, r.width, r.height);
  jgraphics_fill(g);
  const double top = positionY(r, std::max(x->lo, x->hi)), bottom = positionY(r, std::min(x->lo, x->hi));
  jgraphics_set_source_jrgba(g, &x->fgcolor);
  jgraphics_rectangle(g, 2, top, r.width - 4, std::max(1.0, bottom - top));
  jgraphics_fill(g);
  jgraphics_set_source_jrgba(g, &x->bordercolor);
  jgraphics_set_line_width(g, 1);
  jgraphics_rectangle(g, 0.5, 0.5, r.width - 1, r.height - 1);
  jgraphics_stroke(g);
}

void rsliderSet(t_rslider *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 2) return;
  x->lo = std::clamp<t_atom_long>(atom_getlong(argv), 0, 127);
  x->hi = std::clamp<t_atom_long>(atom_getlong(argv + 1), 0, 127);
  jbox_redraw(&x->box.ob);
}

t_zel_err rsliderGetvalueof(t_rslider *x, long *count, t_atom **atoms) {
  const t_atom_long values[2] = {x->lo, x->hi};
  return giveAtoms(count, atoms, values, 2);
}

t_atom_long pointed(t_rslider *x, t_object *view, double py) {
  const t_rect r = rectIn(&x->box.ob, view);
  if (r.height <= 0) return 0;
  return std::clamp<t_atom_long>(std::lround(127.0 * (r.height - py) / r.height), 0, 127);
}

t_atom_long rsliderMousedown(t_object *self, t_object *view, long, double, double py) {
  auto *x = reinterpret_cast<t_rslider *>(self);
  const t_atom_long p = pointed(x, view, py);
  x->dragging = std::abs(p - x->hi) < std::abs(p - x->lo) ? 1 : 0;
  (x->dragging ? x->hi : x->lo) = p;
  if (x->lo > x->hi) std::swap(x->lo, x->hi);
  jbox_redraw(&x->box.ob);
  object_notify(x, ps_modified, nullptr);
  return 1;
}

t_atom_long rsliderMousedrag(t_object *self, t_object *view, long, double, double py) {
  auto *x = reinterpret_cast<t_rslider *>(self);
  const t_atom_long p = pointed(x, view, py);
  (x->dragging ? x->hi : x->lo) = p;
  if (x->lo > x->hi) {
    std::swap(x->lo, x->hi);
    x->dragging = !x->dragging;
  }
  jbox_redraw(&x->box.ob);
  object_notify(x, ps_modified, nullptr);
  return 1;
}

// ---- comment

void commentPaint(t_comment *x, t_object *view) {
  t_jgraphics *g = patcherview_get_jgraphics(view);
  if (!g || !x->text) return;
  const t_rect r = rectIn(&x->box.ob, view);
  t_symbol *family = jbox_get_fontname(&x->box.ob);
  const double size = jbox_get_fontsize(&x->box.ob);
  t_jfont *font = jfont_create(family && *family->s_name ? family->s_name : systemfontname(), 0, 0,
                               size > 0 ? size : 11);
  t_jtextlayout *layout = jtextlayout_create();
  if (font && layout) {
    // One line: the browser's labels are single words or short phrases.
    jtextlayout_set(layout, x->text->s_name, font, 1, 2, std::max(1.0, r.width - 2), std::max(1.0, r.height - 4),
                    JGRAPHICS_TEXT_JUSTIFICATION_LEFT | JGRAPHICS_TEXT_JUSTIFICATION_TOP, JGRAPHICS_TEXTLAYOUT_NOWRAP);
    jtextlayout_settextcolor(layout, &x->textcolor);
    jtextlayout_draw(layout, g);
  }
  if (layout) jtextlayout_destroy(layout);
  if (font) jfont_destroy(font);
}

void commentSet(t_comment *x, t_symbol *, long argc, t_atom *argv) {
  long size = 0;
  char *text = nullptr;
  if (argc > 0 && atom_gettext(argc, argv, &size, &text, atomtext_rawsymbols) == KERR_NONE && text) {
    x->text = gensym(text);
    sysmem_freeptr(text);
  } else {
    x->text = gensym("");
  }
  jbox_redraw(&x->box.ob);
}

t_class *boxClass(const char *name, method make, long size) {
  t_class *c = class_new(name, make, fn(freeBox), size, nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  return c;
}

void registerRadiogroup() {
  t_class *c = boxClass("radiogroup", fn(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return newBox<t_radiogroup>(s_radiogroup, argc, argv, [](t_radiogroup *x) {
                            x->itemtype = 0;
                            x->size = 1;
                            x->value = 0;
                            jrgba_set(&x->activecolor, 0.2, 0.2, 0.2, 1);
                            jrgba_set(&x->bgcolor, 0, 0, 0, 0);
                          });
                        }),
                        sizeof(t_radiogroup));
  if (!c) return;
  jbox_initclass(c, 0);
  class_addmethod(c, fn(radiogroupPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, fn(radiogroupMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, fn(radiogroupGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, fn(jbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, fn(radiogroupSet), "set", atomtype_gimme, 0);
  addLong(c, "itemtype", offsetof(t_radiogroup, itemtype));
  addLong(c, "size", offsetof(t_radiogroup, size));
  addColour(c, "activecolor", offsetof(t_radiogroup, activecolor));
  addColour(c, "bgcolor", offsetof(t_radiogroup, bgcolor));
  uibox_setdefaultsize(c, 24, 20);
  class_register(ps_box, c);
  s_radiogroup = c;
}

void registerRslider() {
  t_class *c = boxClass("rslider", fn(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return newBox<t_rslider>(s_rslider, argc, argv, [](t_rslider *x) {
                            x->lo = 0;
                            x->hi = 127;
                            x->dragging = 0;
                            jrgba_set(&x->bgcolor, 0, 0, 0, 0);
                            jrgba_set(&x->fgcolor, 0.5, 0.5, 0.5, 1);
                            jrgba_set(&x->bordercolor, 0.3, 0.3, 0.3, 1);
                          });
                        }),
                        sizeof(t_rslider));
  if (!c) return;
  jbox_initclass(c, 0);
  class_addmethod(c, fn(rsliderPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, fn(rsliderMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, fn(rsliderMousedrag), "mousedrag", atomtype_cant, 0);
  class_addmethod(c, fn(rsliderGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, fn(jbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, fn(rsliderSet), "set", atomtype_gimme, 0);
  addColour(c, "bgcolor", offsetof(t_rslider, bgcolor));
  addColour(c, "fgcolor", offsetof(t_rslider, fgcolor));
  addColour(c, "bordercolor", offsetof(t_rslider, bordercolor));
  uibox_setdefaultsize(c, 30, 128);
  class_register(ps_box, c);
  s_rslider = c;
}

void registerComment() {
  t_class *c = boxClass("comment", fn(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return newBox<t_comment>(s_comment, argc, argv, [](t_comment *x) {
                            x->text = gensym("");
                            jrgba_set(&x->textcolor, 0, 0, 0, 1);
                            jrgba_set(&x->bgcolor, 0, 0, 0, 0);
                          });
                        }),
                        sizeof(t_comment));
  if (!c) return;
  jbox_initclass(c, boxflag_fontattr);
  class_addmethod(c, fn(commentPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, fn(jbox_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, fn(commentSet), "set", atomtype_gimme, 0);
  class_addattr(c, attr_offset_new("text", ps_symbol, 0, nullptr, nullptr, static_cast<long>(offsetof(t_comment, text))));
  class_attr_addattr_parse(c, "text", "paint", gensym("long"), 0, "1");
  addColour(c, "textcolor", offsetof(t_comment, textcolor));
  addColour(c, "bgcolor", offsetof(t_comment, bgcolor));
  uibox_setdefaultsize(c, 100, 20);
  class_register(ps_box, c);
  s_comment = c;
}

void flonumFloat(t_flonum *x, double v) {
  x->value = v;
  object_notify(x, ps_modified, nullptr);
}

void flonumInt(t_flonum *x, t_atom_long v) { flonumFloat(x, (double)v); }

t_zel_err flonumGetvalueof(t_flonum *x, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_GENERIC;
  if (!*atoms || *count < 1) *atoms = static_cast<t_atom *>(sysmem_newptr((long)sizeof(t_atom)));
  if (!*atoms) return KERR_OUTOFMEM;
  atom_setfloat(*atoms, x->value.load());
  *count = 1;
  return KERR_NONE;
}

void registerFlonum() {
  t_class *c = boxClass("flonum", fn(+[](t_symbol *, long argc, t_atom *argv) -> void * {
                          return newBox<t_flonum>(s_flonum, argc, argv, [](t_flonum *x) { new (&x->value) std::atomic<double>(0); });
                        }),
                        sizeof(t_flonum));
  if (!c) return;
  jbox_initclass(c, 0);
  class_addmethod(c, fn(flonumFloat), "float", atomtype_float, 0);
  class_addmethod(c, fn(flonumInt), "int", atomtype_long, 0);
  class_addmethod(c, fn(flonumGetvalueof), "getvalueof", atomtype_cant, 0);
  class_addmethod(c, fn(jbox_notify), "notify", atomtype_cant, 0);
  uibox_setdefaultsize(c, 50, 22);
  class_register(ps_box, c);
  s_flonum = c;
}

bool registered(const char *name) { return class_findbyname(ps_box, gensym(name)) != nullptr; }

}  // namespace

extern "C" void outside_leastforms_initclass(void) {
  if (!registered("radiogroup")) registerRadiogroup();
  if (!registered("rslider")) registerRslider();
  if (!registered("comment")) registerComment();
  if (!registered("flonum")) registerFlonum();
}
