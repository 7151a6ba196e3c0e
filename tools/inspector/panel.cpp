// "panel": a filled rectangle with rounded corners and an optional border.
#include <algorithm>

#include "tools/inspector/outside_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/symbol.h"

namespace zel::inspector {

namespace {

constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth | boxflag_background;

struct t_panel {
  t_jbox box;
  t_jrgba bgcolor;
  t_jrgba bordercolor;
  // The corner radius in pixels; painting limits it to what the box can hold.
  double rounded;
  // The border's width in pixels; 0 or less draws none.
  t_atom_long border;
};

t_class *g_class = nullptr;

void panelPaint(t_panel *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  // A stroke lies half on each side of its path, so the path moves in by half the border to keep
  // the outer edge inside the box: with border 4 it starts at 2 and the stroke covers 0 to 4.
  const double inset = x->border > 0 ? x->border / 2.0 : 0;
  const double w = std::max(0.0, r.width - 2 * inset), h = std::max(0.0, r.height - 2 * inset);
  // No more than half the shorter side: a 128 by 40 panel with "rounded" 30 gets 20. The sizes
  // above are never negative, so the upper limit is not below 0, as std::clamp requires.
  const double radius = std::clamp(x->rounded, 0.0, std::min(w, h) / 2);
  if (radius > 0)
    jgraphics_rectangle_rounded(g, inset, inset, w, h, radius, radius);
  else
    jgraphics_rectangle(g, inset, inset, w, h);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  if (x->border <= 0) {
    jgraphics_fill(g);
    return;
  }
  // Keeps the path for the stroke below; a plain fill would use it up.
  jgraphics_fill_preserve(g);
  jgraphics_set_source_jrgba(g, &x->bordercolor);
  jgraphics_set_line_width(g, (double)x->border);
  jgraphics_stroke(g);
}

void defaults(t_object *o) {
  auto *x = reinterpret_cast<t_panel *>(o);
  jrgba_set(&x->bgcolor, 0.5, 0.5, 0.5, 1);
  jrgba_set(&x->bordercolor, 0.2, 0.2, 0.2, 1);
  x->rounded = 8;
  x->border = 0;
}

void *panelNew(t_symbol *, long argc, t_atom *argv) { return makeBox(g_class, kBoxFlags, argc, argv, defaults); }

}  // namespace

void panel_initclass() {
  if (g_class || class_findbyname(ps_box, ps_panel)) return;
  t_class *c = boxClass("panel", asMethod(panelNew), asMethod(freeBox), sizeof(t_panel), kBoxFlags);
  if (!c) return;
  class_addmethod(c, asMethod(panelPaint), "paint", atomtype_cant, 0);
  addColour(c, "bgcolor", offsetof(t_panel, bgcolor));
  addColour(c, "bordercolor", offsetof(t_panel, bordercolor));
  addDouble(c, "rounded", offsetof(t_panel, rounded));
  addLong(c, "border", offsetof(t_panel, border));
  registerBox(c, 128, 128);
  // Until this is set, panelNew passes a null class and makeBox returns null.
  g_class = c;
}

}  // namespace zel::inspector
