// "textbutton": a rounded button showing its "text" in the box font; a
// click in a locked patcher sends "bang".
#include <algorithm>

#include "tools/inspector/outside_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jtextlayout.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/symbol.h"

namespace zel::inspector {

namespace {

// Draws a filled rounded rectangle with a label and turns a press in a locked view into a notice
// and a bang. The label and both colours are plain attributes read anew at each paint. The class
// pointer is stored at the end of registration, and the constructor uses it to make each button.
constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth | boxflag_fontattr;
constexpr double kCorner = 4;

struct t_textbutton {
  t_jbox box;
  void *outlet;
  // May be null, in which case the label is drawn as an empty string.
  t_symbol *text;
  t_jrgba bgcolor;
  t_jrgba textoncolor;
};

t_class *g_class = nullptr;

void buttonPaint(t_textbutton *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g) return;
  const t_rect r = rectIn(&x->box.ob, view);
  // The path is built first, then coloured and filled; the label has to follow, or the fill would
  // cover it.
  jgraphics_rectangle_rounded(g, 0, 0, r.width, r.height, kCorner, kCorner);
  jgraphics_set_source_jrgba(g, &x->bgcolor);
  jgraphics_fill(g);
  // The text inside the rounded corners, made smaller where it is too long.
  drawText(g, &x->box.ob, x->text ? x->text->s_name : "", x->textoncolor,
           t_rect{kCorner, 0, std::max(1.0, r.width - 2 * kCorner), r.height}, JGRAPHICS_TEXT_JUSTIFICATION_CENTERED,
           true);
}

t_atom_long buttonMousedown(t_textbutton *x, t_object *view, long, double, double) {
  // Returns 0, for a click not handled, when there is no view or it is unlocked; neither the
  // notice nor the bang goes out then.
  if (!view || !object_attr_getlong(view, ps_locked)) return 0;
  // Panels that hold buttons listen instead of wiring the outlet.
  object_notify(x, ps_mousedown, nullptr);
  // Comes after the notice, so listening clients react before whatever is wired to the outlet.
  outlet_bang(x->outlet);
  return 1;
}

// Makes the outlet that buttonMousedown bangs, so it has to run before the button can take a
// click.
void defaults(t_object *o) {
  auto *x = reinterpret_cast<t_textbutton *>(o);
  x->outlet = outlet_new(&x->box.ob, nullptr);
  x->text = ps_Button;
  jrgba_set(&x->bgcolor, 0.3, 0.3, 0.3, 1);
  jrgba_set(&x->textoncolor, 1, 1, 1, 1);
}

void *buttonNew(t_symbol *, long argc, t_atom *argv) { return makeBox(g_class, kBoxFlags, argc, argv, defaults); }

}  // namespace

void textbutton_initclass() {
  // Keeps the class from being registered twice, whether by a second call or because the name is
  // already taken.
  if (g_class || class_findbyname(ps_box, ps_textbutton)) return;
  t_class *c = boxClass("textbutton", asMethod(buttonNew), asMethod(freeBox), sizeof(t_textbutton), kBoxFlags);
  if (!c) return;
  class_addmethod(c, asMethod(buttonPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(buttonMousedown), "mousedown", atomtype_cant, 0);
  addSymbol(c, "text", offsetof(t_textbutton, text));
  addColour(c, "bgcolor", offsetof(t_textbutton, bgcolor));
  addColour(c, "textoncolor", offsetof(t_textbutton, textoncolor));
  registerBox(c, 100, 24);
  g_class = c;
}

}  // namespace zel::inspector
