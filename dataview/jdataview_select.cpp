// What the data view does through its components: selection, redraw
// requests (coalesced through the queue element, or deferred to the main
// thread), enabling, cell edits 300 ms ahead, the cell clipboard,
// scrolling and scroll values, and the client look-ups the components
// leave to the model (text colour, clue texts, font panel, box size).
// Redraw requests may come from any thread; everything else runs on the
// main thread. A scheduled edit or deferred redraw names the view as its
// target, so freeing the view cancels it.
#include <algorithm>

#include "dataview/DataViewComponent.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview_parts.h"
#include "zel/host/jclue.h"
#include "zel/symbol.h"
#include "zel/atom.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace zel::dataview {
namespace {

// How long a cell edit waits, so that the click that asked for it is over.
constexpr t_atom_long kEditDelayMs = 300;

// Runs on the main thread: {column id, row index, section} to a notification.
void convert(t_jdataview *x, t_symbol *name, short argc, t_atom *argv) {
  if (argc < 2 || !argv) return;
  // The atoms carry the column first, while the descriptor starts with the row, hence the swapped
  // order.
  t_celldesc d{atom_getlong(argv + 1), atom_getlong(argv), nullptr, 0};
  // A row change without a row, or a column change without a column, cannot be narrowed down, so
  // it becomes a change of all cells. jdataview_redrawcolumn gets here with an unknown column
  // name.
  if ((name == ps_rowchanged && d.row == -1) || (name == ps_columnchanged && d.column == -1)) {
    notify(x, ps_cellschanged);
    return;
  }
  // Without a third atom the section is null, which the check below rejects, so a request for one
  // row or column needs its section.
  d.section = argc > 2 ? static_cast<t_jdv_section *>(atom_getobj(argv + 2)) : nullptr;
  // The section may have gone (a clear) while the request waited.
  if (!holdsSection(x, d.section)) return;
  // The descriptor lives on this stack frame, so receivers may use it only during the call.
  notify(x, name, &d);
}

// The atoms must stay in the order convert reads them: column id, row index, section. A -1 for
// either number means that it does not apply.
void deferConvert(t_jdataview *x, t_symbol *name, t_atom_long column, t_atom_long row, t_jdv_section *s) {
  t_atom a[3];
  atom_setlong(a, column);
  atom_setlong(a + 1, row);
  atom_setobj(a + 2, s);
  defer(x, zel::asMethod(convert), name, 3, a);
}

// The row is looked up when the delay has passed, not when the edit was asked for. Rows inserted
// in between therefore do not move the edit to a neighbour, and a row deleted in between cancels
// it.
void editNow(t_jdataview *x, t_symbol *colname, short argc, t_atom *argv) {
  t_celldesc d;
  if (argc > 0 && describe(x, colname, atom_getobj(argv), &d)) notify(x, ps_editcell, &d);
}

// The list row of the section's header, or of its first row when the
// header is hidden, as a proportion of the rows that do not fit.
void scrollTo(DataViewComponent &c, t_jdv_section *s) {
  const int all = c.getNumListRows(), onScreen = c.getNumRowsOnScreen();
  // Asking for row -1 gives the header's list row, negative when the header is hidden. The first
  // row is tried next, and the top of the list serves when that is not shown either.
  int at = c.sectionAndRowToRow(s, -1);
  if (at < 0) at = std::max(0, c.sectionAndRowToRow(s, 0));
  // With 100 list rows, 20 of them on screen, a header at list row 40 gives 40 / 80 = 0.5. One at
  // row 90 would give more than 1 and is clamped to the end. When all rows fit, the position is 0
  // and the division by zero is avoided.
  c.setVerticalPosition(all > onScreen ? std::clamp((double)at / (all - onScreen), 0.0, 1.0) : 0.0);
}

// Reads the first component only. Without one the result is -1 and the outputs stay untouched; any
// output pointer may be null.
long scrollValues(t_jdataview *x, bool vertical, double *min, double *max, double *start, double *size) {
  DataViewComponent *c = firstComponent(x);
  if (!c) return -1;
  double v[4];
  c->getScrollValues(vertical, v);
  if (min) *min = v[0];
  if (max) *max = v[1];
  if (start) *start = v[2];
  if (size) *size = v[3];
  return 0;
}

}  // namespace
}  // namespace zel::dataview

using namespace zel::dataview;
namespace nb = zel::dataview::links;

extern "C" {

// ---- selection

void jdataview_selectcell(t_object *xo, t_symbol *colname, void *row) {
  t_jdataview *x = view(xo);
  t_celldesc d;
  if (!describe(x, colname, row, &d)) return;
  notify(x, ps_selectcell, &d);
  // The client hears of the selection after the components do, and only if it has a method for it.
  // Without a column name the components are still notified, but the client is not.
  if (colname && clientAnswers(x->client, ps_selected)) object_method(x->client, ps_selected, colname, row);
}

void jdataview_selectcellinview(t_object *xo, t_object *pv, t_symbol *colname, void *row) {
  t_jdataview *x = view(xo);
  DataViewComponent *c = componentFor(x, pv);
  t_jdv_section *s = nullptr;
  const t_atom_long index = findRow(x, row, &s);
  // Both the component and the row are checked before anything changes, so a failed call leaves
  // the selection alone.
  if (!c || !s) return;
  // The row is selected in the given view alone, replacing its selection. The call after it goes
  // to all components and to the client.
  c->selectRowInSection(s, index, true);
  jdataview_selectcell(xo, colname, row);
}

void jdataview_selectrow(t_object *xo, void *row, char deselectothers) {
  t_jdataview *x = view(xo);
  DataViewComponent *c = firstComponent(x);
  if (!c) return;
  // A null row selects the first list row, which may be a section header instead of a row. A row
  // that no section holds leaves the selection as it is.
  if (!row) {
    c->selectListRow(0, true);
    return;
  }
  t_jdv_section *s = nullptr;
  const t_atom_long index = findRow(x, row, &s);
  if (s) c->selectRowInSection(s, index, deselectothers != 0);
}

void **jdataview_getselectedrows(t_object *x) { return jdataview_getselectedrowsforview(x, nullptr); }

// The array ends with a null and belongs to the caller, who frees it with sysmem_freeptr. A null
// patcher view means the first component.
void **jdataview_getselectedrowsforview(t_object *x, t_object *pv) {
  DataViewComponent *c = componentFor(view(x), pv);
  return c ? c->getSelection() : nullptr;
}

t_atom_long jdataview_selectedrowcount(t_object *x) { return jdataview_selectedrowcountforview(x, nullptr); }

t_atom_long jdataview_selectedrowcountforview(t_object *x, t_object *pv) {
  DataViewComponent *c = componentFor(view(x), pv);
  return c ? c->getNumSelectedRows() : 0;
}

int jdataview_has_selection(t_object *x) { return jdataview_selectedrowcount(x) > 0 ? 1 : 0; }

// ---- redraw

void jdataview_redrawcell(t_object *xo, t_symbol *colname, void *row) {
  t_jdataview *x = view(xo);
  // The cell only decides whether a redraw is needed: one in a closed section, or in no section,
  // is not on show. The request itself does not carry the cell, so several calls before the queue
  // element runs end in one redraw.
  if (colname && row && colname != ps_) {
    t_jdv_section *s = nullptr;
    findRow(x, row, &s);
    if (!s || !s->open) return;
  }
  qelem_set(x->redrawqelem);
}

void jdataview_redrawrow(t_object *xo, void *row) {
  t_jdataview *x = view(xo);
  if (!row) {
    qelem_set(x->redrawqelem);
    return;
  }
  t_jdv_section *s = nullptr;
  const t_atom_long index = findRow(x, row, &s);
  // The column is -1 because the whole row changed. A row that no section holds is dropped without
  // a request.
  if (s) deferConvert(x, ps_rowchanged, -1, index, s);
}

void jdataview_redrawcolumn(t_object *xo, t_symbol *colname) {
  t_jdataview *x = view(xo);
  if (!colname || colname == ps_) {
    qelem_set(x->redrawqelem);
    return;
  }
  t_jcolumn *c = columnNamed(x, colname);
  // An unknown column is passed on as -1, which convert turns into a change of all cells. The
  // first section is sent along only because convert drops requests without a section the view
  // holds.
  deferConvert(x, ps_columnchanged, c ? c->id : -1, -1, firstSection(x));
}

void jdataview_enablerow(t_object *xo, void *row, t_atom_long enable) {
  t_jdataview *x = view(xo);
  t_celldesc d;
  if (!describe(x, nullptr, row, &d)) return;
  // The column is set to -1 so that the descriptor stands for the whole row.
  d.column = -1;
  d.value = enable;
  // The new state goes out before the change notice, so a component that redraws on the second
  // already knows it.
  notify(x, ps_rowenabled, &d);
  notify(x, ps_rowchanged, &d);
}

void jdataview_enablecell(t_object *xo, t_symbol *colname, void *row, t_atom_long enable) {
  t_jdataview *x = view(xo);
  t_celldesc d;
  if (!describe(x, colname, row, &d)) return;
  d.value = enable;
  notify(x, ps_cellenabled, &d);
  notify(x, ps_cellschanged);
}

void jdataview_editcell(t_object *xo, t_symbol *colname, void *row) {
  t_atom a;
  atom_setobj(&a, row);
  // The row travels as a pointer and the column as a name; editNow turns them into a descriptor
  // when the delay is over.
  schedule_defer(xo, zel::asMethod(editNow), kEditDelayMs, colname, 1, &a);
}

// ---- the open cell editor (none in the least table)

long jdataview_iscelltextselected(t_object *x, char anyeditor) {
  DataViewComponent *c = firstComponent(view(x));
  juce::TextEditor *editor = c ? c->getCellEditor() : nullptr;
  if (!editor) return 0;
  // With anyeditor set, an open editor is enough; otherwise some of its text must be highlighted.
  return anyeditor || !editor->getHighlightedRegion().isEmpty() ? 1 : 0;
}

// Like copy and paste below, this acts on the first component's editor and does nothing when no
// cell is being edited.
void jdataview_cellcut(t_object *x) {
  DataViewComponent *c = firstComponent(view(x));
  if (juce::TextEditor *e = c ? c->getCellEditor() : nullptr) e->cutToClipboard();
}

void jdataview_cellcopy(t_object *x) {
  DataViewComponent *c = firstComponent(view(x));
  if (juce::TextEditor *e = c ? c->getCellEditor() : nullptr) e->copyToClipboard();
}

void jdataview_cellpaste(t_object *x) {
  DataViewComponent *c = firstComponent(view(x));
  if (juce::TextEditor *e = c ? c->getCellEditor() : nullptr) e->pasteFromClipboard();
}

// ---- scrolling

void jdataview_showrow(t_object *xo, void *row) {
  t_jdv_section *s = nullptr;
  findRow(view(xo), row, &s);
  // The argument is the row itself, not a cell descriptor as in the cell notifications.
  if (s) notify(view(xo), ps_showrow, row);
}

void jdataview_forcecellvisible(t_object *xo, t_symbol *colname, void *row) {
  t_jdataview *x = view(xo);
  t_celldesc d;
  if (!describe(x, colname, row, &d)) return;
  eachComponent(x, [&](DataViewComponent &c) {
    // The list row is worked out for each component in turn, from the section and the index within
    // it.
    c.scrollToEnsureRowIsOnscreen(c.sectionAndRowToRow(d.section, d.row));
    if (x->numcolumns > 1) c.scrollToEnsureColumnIsOnscreen((int)d.column);
  });
}

void jdataview_scrolltosection(t_object *xo, t_jdv_section *s) {
  // The section is only compared with the view's list here, so a pointer to one already removed is
  // ignored.
  if (!holdsSection(view(xo), s)) return;
  eachComponent(view(xo), [&](DataViewComponent &c) { scrollTo(c, s); });
}

void jdataview_scrolltotop(t_object *xo) {
  if (t_jdv_section *s = firstSection(view(xo))) jdataview_scrolltosection(xo, s);
}

long jdataview_getvertscrollvalues(t_object *x, double *min, double *max, double *start, double *size) {
  return scrollValues(view(x), true, min, max, start, size);
}

long jdataview_gethorizscrollvalues(t_object *x, double *min, double *max, double *start, double *size) {
  return scrollValues(view(x), false, min, max, start, size);
}

// Sets the range in every component, whereas the matching getter reads the first one only.
void jdataview_setvertscrollvalues(t_object *x, double start, double size) {
  eachComponent(view(x), [&](DataViewComponent &c) { c.setVisibleRange(true, start, size); });
}

void jdataview_sethorizscrollvalues(t_object *x, double start, double size) {
  eachComponent(view(x), [&](DataViewComponent &c) { c.setVisibleRange(false, start, size); });
}

long jdataview_setscrollvisible(t_object *xo, t_atom_long vertical, t_atom_long horizontal) {
  t_jdataview *x = view(xo);
  x->showvertscroll = vertical ? 1 : 0;
  x->showhorizscroll = horizontal ? 1 : 0;
  // Notes that the two flags were set by a call, which their values alone cannot show.
  x->scrollbarsset = 1;
  eachComponent(x, [&](DataViewComponent &c) { c.setScrollBarsShown(x->showvertscroll, x->showhorizscroll); });
  return 0;
}

// ---- client look-ups

void jdataview_getcelltextcolor(t_object *xo, t_symbol *colname, void *row, t_jrgba *color) {
  t_jdataview *x = view(xo);
  if (!color) return;
  // The colour is filled with the default text colour, or opaque black if that look-up fails,
  // before the client is asked. A client that leaves it alone, or has no method for it, thus still
  // yields a usable colour.
  if (jcolor_getcolor(ps_zelwindow_posttext, color, nullptr) != 0) jrgba_set(color, 0, 0, 0, 1);
  t_jcolumn *c = columnNamed(x, colname);
  if (c && row && clientAnswers(x->client, c->celltextcolormsg))
    object_method(x->client, c->celltextcolormsg, colname, row, color);
}

void jdataview_cellenter(t_object *xo, t_symbol *colname, void *row, int, int) {
  t_jdataview *x = view(xo);
  t_jcolumn *c = columnNamed(x, colname);
  if (!c || !row || !x->client || !c->cellcluemsg) return;
  // These start as null so that a client that does not answer, or sets just one of them, shows no
  // clue. The strings are not freed here and stay the client's.
  char *title = nullptr, *text = nullptr;
  char ismessage = 0, usertext = 0;
  object_method(x->client, c->cellcluemsg, colname, row, &title, &text, &ismessage, &usertext);
  if (!title || !text) return;
  // The message form takes symbols and makes no use of usertext, which matters only to the plain
  // text form.
  if (ismessage)
    zel::uikit::links::jclue_writemessage(gensym(title), gensym(text));
  else
    zel::uikit::links::jclue_writetext(usertext, title, text);
}

void jdataview_updatefontpanelforclient(t_object *xo, t_atom_long show) {
  t_jdataview *x = view(xo);
  if (!x->client) return;
  t_atom_long count = 0;
  t_object **targets = nullptr;
  void *third = nullptr;
  object_method(x->client, ps_getfonttarget, &count, &targets, &third);
  if (!count || !targets) return;
  if (t_object *panel = nb::fontpanel_getinstance()) {
    // The panel receives its targets before it is shown. With show at zero, a panel is given the
    // new targets without being brought up.
    object_method(panel, ps_set, (void *)count, targets, third);
    if (show) object_method(panel, ps_show);
  }
  // The client hands over the target array, which is freed here whether or not there is a panel,
  // so it must come from sysmem.
  sysmem_freeptr(targets);
}

long jdataview_containersizechange(t_object *box, double *width, double *height, int autosizeright,
                                   int autosizebottom, double containerwidth, double containerheight) {
  t_rect r{};
  if (!box || jbox_get_patching_rect(box, &r) != 0) return 1;
  // The box is stretched from its own origin to the container's edge: at x 30 in a container 400
  // wide, it becomes 370 wide.
  if (autosizeright) r.width = containerwidth - r.x;
  if (autosizebottom) r.height = containerheight - r.y;
  if (autosizeright && width) *width = r.width;
  if (autosizebottom && height) *height = r.height;
  t_pt size{r.width, r.height};
  // Both sides are set in one call, so a side that is not autosized is passed back with the size
  // just read. The width and height outputs are written only for autosized sides.
  jbox_set_patching_size(box, &size);
  return 1;
}

}  // extern "C"
