// "tab": a row of equal-width named tabs. The selected one ("activetab", -1
// for none) is filled in "htabcolor", the others in "tabcolor"; "int" and
// "symbol" select by index or name, a click by place. The attribute tells
// its clients only of real changes: a setter that refuses keeps them quiet.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/inspector/outside_internal.h"
#include "tools/inspector/tab.h"
#include "zel/attribute.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/jgraphics_path.h"
#include "zel/jtextlayout.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::inspector {

namespace {

// Keeps a list of tab names and one selected index, and draws, selects and reports drags from
// them. Number, name and click all end in select, which sets the activetab attribute instead of
// the field, so one setter checks the range and redraws. The mouse handlers form a small state
// machine: a press records the tab and place, a drag past the threshold calls the callback once,
// and the release calls it again and resets. Painting and hit testing share tabWidth, so they
// divide the box alike.
constexpr long kBoxFlags = boxflag_drawfirstin | boxflag_nodrawbox | boxflag_growboth | boxflag_fontattr;
constexpr long kMaxTabs = 64;
// A press must move this far before it counts as a drag.
constexpr double kDragDistance = 2;
// The gap between separate tabs and their corner radius.
constexpr double kGap = 2, kCorner = 4;

struct t_tab {
  t_jbox box;
  // Only the first count entries are valid; a shorter list leaves old pointers behind them.
  t_symbol *tabs[kMaxTabs];
  t_atom_long count;
  // Either -1 or below count; activetabSet and tabsSet both keep it so.
  t_atom_long activetab;
  t_atom_long mode;
  t_atom_long valign;
  // Nonzero draws square tabs that touch; 0 draws rounded ones with gaps.
  t_atom_long segmented;
  t_jrgba colorselectedtext;
  t_jrgba textcolor;
  t_jrgba tabcolor;
  t_jrgba htabcolor;
  t_symbol *annotation_name;
  TabDragFunction dragfn;
  void *dragdata;
  // Set on the press and put back to -1 on the release, so a drag with no press before it is
  // ignored.
  long pressed;  // the tab under the press, -1 for none
  double pressx, pressy;
  // Nonzero from the first callback until the release, which is what pairs the two calls.
  char dragging;
};

t_class *g_class = nullptr;

// Not rounded; callers round the edges, so the error does not add up over many tabs.
double tabWidth(const t_tab *x, double width) { return x->count > 0 ? width / (double)x->count : width; }

void tabPaint(t_tab *x, t_object *view) {
  t_jgraphics *g = graphicsOf(view);
  if (!g || x->count < 1) return;
  const t_rect r = rectIn(&x->box.ob, view);
  const double w = tabWidth(x, r.width);
  const double gap = x->segmented ? 0 : kGap;
  for (long i = 0; i < x->count; ++i) {
    const bool selected = i == x->activetab;
    // The gap is cut from the right side of each tab but the last, which reaches the box edge.
    // Four tabs in 200 pixels: tab 1 covers 50 to 98, tab 3 covers 150 to 200.
    const double left = std::round(w * (double)i), right = std::round(w * (double)(i + 1)) - (i + 1 < x->count ? gap : 0);
    if (x->segmented)
      jgraphics_rectangle(g, left, 0, right - left, r.height);
    else
      jgraphics_rectangle_rounded(g, left, 0, right - left, r.height, kCorner, kCorner);
    jgraphics_set_source_jrgba(g, selected ? &x->htabcolor : &x->tabcolor);
    jgraphics_fill(g);
    const long v = x->valign ? JGRAPHICS_TEXT_JUSTIFICATION_VCENTERED : JGRAPHICS_TEXT_JUSTIFICATION_TOP;
    drawText(g, &x->box.ob, x->tabs[i] ? x->tabs[i]->s_name : "", selected ? x->colorselectedtext : x->textcolor,
             t_rect{left, 0, right - left, r.height}, JGRAPHICS_TEXT_JUSTIFICATION_HCENTERED | v);
  }
}

// ---- selection ----

t_zel_err activetabSet(t_tab *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_GENERIC;
  const t_atom_long index = atom_getlong(argv);
  // The range depends on count, so the names have to be set before the selection. With 3 tabs, -1
  // to 2 are accepted. The index already selected is refused as well, which is what keeps the
  // clients quiet on a repeated click.
  if (index < -1 || index >= x->count || index == x->activetab) return KERR_GENERIC;
  x->activetab = index;
  jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

t_zel_err activetabnameGet(t_tab *x, t_object *, long *argc, t_atom **argv) {
  t_atom a;
  // Looks the name up on each call, so it follows changes of the tabs or the selection; with no
  // tab selected it gives ps_.
  atom_setsym(&a, x->activetab >= 0 && x->activetab < x->count && x->tabs[x->activetab] ? x->tabs[x->activetab] : ps_);
  return giveAtoms(argc, argv, &a, 1);
}

// Ignores an index without a tab, -1 included, so messages and clicks cannot clear the selection;
// only the attribute itself can.
void select(t_tab *x, long index) {
  if (index < 0 || index >= x->count) return;
  // Through the attribute, not the field, so that activetabSet checks it and the clients hear of
  // it.
  object_attr_setlong(x, ps_activetab, index);
}

void tabInt(t_tab *x, t_atom_long index) { select(x, (long)index); }

void tabSymbol(t_tab *x, t_symbol *name) {
  // Compares symbol pointers and stops at the first match, so of two tabs with one name the left
  // one is selected. An unknown name changes nothing.
  for (long i = 0; i < x->count; ++i)
    if (x->tabs[i] == name) return select(x, i);
}

t_zel_err tabsSet(t_tab *x, t_object *, long argc, t_atom *argv) {
  // Names past the 64th are dropped, and an empty list removes all tabs.
  const long n = std::min<long>(std::max(argc, 0L), kMaxTabs);
  for (long i = 0; i < n; ++i) {
    // A number names its tab as its text.
    char text[64];
    if (argv[i].a_type == atomtype_long)
      std::snprintf(text, sizeof text, "%lld", (long long)atom_getlong(argv + i));
    else if (argv[i].a_type == atomtype_float)
      std::snprintf(text, sizeof text, "%g", atom_getfloat(argv + i));
    x->tabs[i] = argv[i].a_type == atomtype_sym ? atom_getsym(argv + i) : gensym(text);
  }
  x->count = n;
  // A selection that still fits stays on its index, even if the name there is new. With tab 3
  // selected, a list of 2 selects tab 0 and an empty list gives -1.
  if (x->activetab >= n) x->activetab = n > 0 ? 0 : -1;
  jbox_redraw(&x->box.ob);
  return KERR_NONE;
}

// One number is the on/off form: on keeps the selected tab's text white,
// off draws it in the text colour.
t_zel_err selectedTextSet(t_tab *x, t_object *attr, long argc, t_atom *argv) {
  // Only a lone number is the switch; other argument lists go on to the usual colour setter. Any
  // value but 0 counts as on.
  if (argc == 1 && argv && (argv->a_type == atomtype_long || argv->a_type == atomtype_float)) {
    if (atom_getfloat(argv) != 0)
      jrgba_set(&x->colorselectedtext, 1, 1, 1, 1);
    else
      x->colorselectedtext = x->textcolor;
    jbox_redraw(&x->box.ob);
    return KERR_NONE;
  }
  return jgraphics_attr_setrgba(&x->box.ob, attr, argc, argv);
}

// The bar holds one callback, so a second call replaces the first, and null turns drag reports
// off. The data pointer is handed back as given and not freed here.
void setdragcallback(t_tab *x, TabDragFunction f, void *data) {
  x->dragfn = f;
  x->dragdata = data;
}

// ---- mouse ----

long tabAt(t_tab *x, t_object *view, double px) {
  const t_rect r = rectIn(&x->box.ob, view);
  // With no tabs or no width there is nothing to hit, and the division and the clamp below would
  // have no valid range.
  if (x->count < 1 || r.width <= 0) return -1;
  // Places outside the box go to the nearest end tab. The gap belongs to the tab on its left: with
  // four tabs in 200 pixels, 99 gives floor(99 / 50) = 1.
  return std::clamp<long>((long)std::floor(px / tabWidth(x, r.width)), 0, x->count - 1);
}

t_atom_long tabMousedown(t_tab *x, t_object *view, long, double px, double py) {
  // The press is recorded before the selection changes, and also when the tab is already selected,
  // so that tab can be dragged too.
  x->pressed = tabAt(x, view, px);
  x->pressx = px;
  x->pressy = py;
  x->dragging = 0;
  select(x, x->pressed);
  return 1;
}

t_atom_long tabMousedrag(t_tab *x, t_object *view, long, double px, double py) {
  if (x->dragging || x->pressed < 0 || !x->dragfn) return 1;
  // Measured in a straight line from the press: a move by 1, 1 is about 1.41 and still a click, 2,
  // 1 is about 2.24 and a drag.
  if (std::hypot(px - x->pressx, py - x->pressy) <= kDragDistance) return 1;
  // Set before the callback, so a further drag event arriving during it does not report twice.
  x->dragging = 1;
  const t_rect r = rectIn(&x->box.ob, view);
  // The inset is the tab's left edge as painted: for tab 2 of four in 200 pixels, 100.
  x->dragfn(x->dragdata, &x->box.ob, x->tabs[x->pressed], std::round(tabWidth(x, r.width) * (double)x->pressed));
  return 1;
}

t_atom_long tabMouseup(t_tab *x, t_object *, long, double, double) {
  // Only a drag that was reported gets this closing call; a plain click does not reach the
  // callback.
  if (x->dragging && x->dragfn) x->dragfn(x->dragdata, &x->box.ob, nullptr, 0);
  x->dragging = 0;
  x->pressed = -1;
  return 1;
}

// With no tabs yet, -1 is the one valid selection.
void defaults(t_object *o) {
  auto *x = reinterpret_cast<t_tab *>(o);
  x->count = 0;
  x->activetab = -1;
  x->valign = 1;
  x->segmented = 0;
  x->mode = 0;
  x->pressed = -1;
  x->annotation_name = ps_;
  jrgba_set(&x->tabcolor, 0.75, 0.75, 0.75, 1);
  jrgba_set(&x->htabcolor, 0.3, 0.45, 0.7, 1);
  jrgba_set(&x->colorselectedtext, 1, 1, 1, 1);
  jrgba_set(&x->textcolor, 0.1, 0.1, 0.1, 1);
}

void *tabNew(t_symbol *, long argc, t_atom *argv) { return makeBox(g_class, kBoxFlags, argc, argv, defaults); }

}  // namespace

void tab_initclass() {
  // A second call, or a box class already registered as "tab", leaves everything as it is.
  if (g_class || class_findbyname(ps_box, ps_tab)) return;
  t_class *c = boxClass("tab", asMethod(tabNew), asMethod(freeBox), sizeof(t_tab), kBoxFlags);
  if (!c) return;
  class_addmethod(c, asMethod(tabPaint), "paint", atomtype_cant, 0);
  class_addmethod(c, asMethod(tabInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(tabSymbol), "symbol", atomtype_sym, 0);
  class_addmethod(c, asMethod(setdragcallback), "setdragcallback", atomtype_cant, 0);
  class_addmethod(c, asMethod(tabMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(tabMousedrag), "mousedrag", atomtype_cant, 0);
  class_addmethod(c, asMethod(tabMouseup), "mouseup", atomtype_cant, 0);
  // The array attribute uses count as its length, so the field and the list have to change
  // together, as tabsSet does.
  class_addattr(c, attr_offset_array_new("tabs", ps_symbol, kMaxTabs, 0, nullptr, asMethod(tabsSet),
                                         offsetof(t_tab, count), offsetof(t_tab, tabs)));
  class_addattr(c,
                attr_offset_new("activetab", ps_long, 0, nullptr, asMethod(activetabSet), offsetof(t_tab, activetab)));
  // Computed by its getter, with no field behind it, and closed to setting.
  class_addattr(c, attribute_new("activetabname", ps_symbol, attrflag_user_set_closed | attrflag_set_closed,
                                 asMethod(activetabnameGet), nullptr));
  addLong(c, "mode", offsetof(t_tab, mode));
  addLong(c, "valign", offsetof(t_tab, valign));
  addLong(c, "segmented", offsetof(t_tab, segmented));
  class_addattr(c, attr_offset_array_new("colorselectedtext", ps_float64, 4, 0, nullptr, asMethod(selectedTextSet), 0,
                                         offsetof(t_tab, colorselectedtext)));
  class_attr_addattr_parse(c, "colorselectedtext", "paint", ps_long, 0, "1");
  class_attr_addattr_parse(c, "colorselectedtext", "style", ps_symbol, 0, "rgba");
  addColour(c, "tabcolor", offsetof(t_tab, tabcolor));
  addColour(c, "htabcolor", offsetof(t_tab, htabcolor));
  addSymbol(c, "annotation_name", offsetof(t_tab, annotation_name));
  registerBox(c, 200, 24);
  g_class = c;
}

}  // namespace zel::inspector
