// "trelo.line": a one-pixel line along the longer side of its rectangle,
// centred across the shorter one.
#include <cmath>

#include "tools/inspector/outside_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::inspector {

namespace {

constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth;

struct t_line {
  t_jbox box;
  t_jrgba linecolor;
};

t_class *g_class = nullptr;

void linePaint(t_line *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  jgraphics_set_source_jrgba(g, &x->linecolor);
  // A filled pixel row or column: crisp at any position.
  if (r.width >= r.height)
    jgraphics_rectangle(g, 0, std::floor(r.height / 2), r.width, 1);
  else
    jgraphics_rectangle(g, std::floor(r.width / 2), 0, 1, r.height);
  jgraphics_fill(g);
}

void defaults(t_object *o) { jrgba_set(&reinterpret_cast<t_line *>(o)->linecolor, 0, 0, 0, 1); }

void *lineNew(t_symbol *, long argc, t_atom *argv) { return makeBox(g_class, kBoxFlags, argc, argv, defaults); }

}  // namespace

void line_initclass() {
  if (g_class || class_findbyname(ps_box, ps_trelo_line)) return;
  t_class *c = boxClass("trelo.line", asMethod(lineNew), asMethod(freeBox), sizeof(t_line), kBoxFlags);
  if (!c) return;
  class_addmethod(c, asMethod(linePaint), "paint", atomtype_cant, 0);
  addColour(c, "linecolor", offsetof(t_line, linecolor));
  // A separator is one pixel thick: the boxes' least side of 10 would move
  // its line 5 pixels down.
  class_attr_addattr_parse(c, "patching_size", "min", ps_float64, 0, "1. 1.");
  registerBox(c, 100, 20);
  g_class = c;
}

}  // namespace zel::inspector
