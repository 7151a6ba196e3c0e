// The data view's table in one patcher view: layout, the column header,
// scrolling, container size, drags and cell hosting. Painting, hover, keys,
// selection and the notifications' table live in classes of their own.
#include "dataview/DataViewComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataview/DataViewParts.h"
#include "dataview/ColorCustomComponent.h"
#include "dataview/DataTableComponent.h"
#include "dataview/DataViewCells.h"
#include "dataview/DataViewNotifications.h"
#include "dataview/LabelCustomComponent.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/TableHeaderCaptionTracker.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview.h"
#include "dataview/jdataview_parts.h"
#include "patcherview/BoxComponent.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/zelstring.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

using namespace zel::dataview::parts;

// Visits the sections in list order, closed ones included. The count is read once, so f must not
// add or remove sections. f cannot end the loop either, which is why callers that search keep a
// flag.
template <typename F>
void eachSection(t_jdataview *x, F f) {
  if (!x || !x->sections) return;
  for (long i = 0, n = (long)linklist_getsize(x->sections); i < n; ++i)
    f(static_cast<t_jdv_section *>(linklist_getindex(x->sections, i)));
}

}  // namespace

DataViewComponent::DataViewComponent(t_object *dataview) : DragRecipient(this), dataview_(dataview) {}


DataViewClickScreenComponent::~DataViewClickScreenComponent() {
  if (juce::Component *parent = getParentComponent()) parent->removeChildComponent(this);
}

void DataViewClickScreenComponent::mouseDown(const juce::MouseEvent &) {
  if (target_) object_method(target_, ps_clickinscreen);
}

DataViewComponent::~DataViewComponent() {
  if (canvas_) canvas_->removeComponentListener(this);
  if (table_) table_->getHeader().removeListener(this);
  // The cell with an open pop-up has to hear this while the table still holds it, so it comes
  // before table_ is reset.
  ownerClosing(true);
  // The tracker was given a pointer to the table's header, so it goes before the table.
  captionTracker_.reset();
  clickScreen_.reset();
  hover_.dropInfoButton();
  // The cells go with the table; none may report an edit to us after.
  editingCell_ = nullptr;
  table_.reset();
}

void DataViewComponent::removeClickScreen() { clickScreen_.reset(); }

void DataViewComponent::ownerClosing(bool destroying) {
  if (DataTableComponent *cell = cellWithPopup_) {
    // Cleared before the call, so that a nested ownerClosing() finds no cell and does nothing.
    cellWithPopup_ = nullptr;
    cell->ownerClosing(destroying);
  }
}

// Lays a cover over the whole view that takes every press itself, so the cells below get none
// while it is up. A second call replaces the earlier cover.
void DataViewComponent::addClickScreen(t_object *target) {
  clickScreen_ = std::make_unique<DataViewClickScreenComponent>(this, target);
  clickScreen_->setInterceptsMouseClicks(true, false);
  clickScreen_->setBounds(getLocalBounds());
  addAndMakeVisible(*clickScreen_);
  setAlwaysOnTop(true);
}

void DataViewComponent::forgetDataView() {
  // Cleared before the refresh, so column() already gives null when the table asks for its content
  // again.
  dataview_ = nullptr;
  if (table_) table_->updateContent();
  repaint();
}

// Ids of 0 and below find nothing. 0 is also what the JUCE header returns for no column, so its
// answers can be passed in untested.
t_jcolumn *DataViewComponent::column(int id) const {
  return dataview_ && id > 0 ? jdataview_id2column(dataview_, id) : nullptr;
}

// Null for a section's header, which is row -1, for a row past the end and for a section without
// rows. Callers take null to mean that there is nothing to ask the client about.
void *DataViewComponent::rowRef(t_jdv_section *s, t_atom_long row) const {
  if (!s || !s->rows || row < 0 || row >= rowsOf(s)) return nullptr;
  return indexmap_datafromindex(s->rows, row);
}

// Builds a fresh table for the patcher view, so it needs a data view to be attached: its settings
// are read straight away.
void DataViewComponent::patchervis(t_object *patcherview) {
  patcherview_ = patcherview;
  painter_.resetFontName();
  // A table from an earlier call is replaced below, and its header goes with it, so the listener
  // is taken off first.
  if (table_) table_->getHeader().removeListener(this);
  table_ = std::make_unique<juce::TableListBox>(juce::String(), this);
  addAndMakeVisible(*table_);
  t_jdataview *x = view();
  table_->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
  table_->setMouseClickGrabsKeyboardFocus(false);
  table_->setRowHeight((int)std::lround(painter_.rowHeight()));
  table_->setHeaderHeight((int)std::lround(x->columnheaderheight));
  table_->getHeader().addListener(this);
  captionTracker_ = std::make_unique<TableHeaderCaptionTracker>(this, &table_->getHeader());
  table_->getVerticalScrollBar().setAutoHide(false);
  // When the right column stretches to fill the width there is nothing to scroll sideways, so the
  // horizontal bar is left out.
  table_->getViewport()->setScrollBarsShown(true, !x->autosizerightcolumn, false, false);
  table_->setOutlineThickness((int)x->borderthickness);
  // A fully transparent list lets the background drawn by paint() show through.
  table_->setColour(juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha(0.0f));
  if (x->autosizerightcolumn) table_->getHeader().setStretchToFitActive(true);
  table_->addKeyListener(this);
  table_->addMouseListener(this, true);
  if (patcherview && zgetfn(patcherview, ps_patchercomponent))
    object_method(patcherview, ps_patchercomponent, &canvas_);
  // The listener only reports later changes of the canvas, so the present size is applied once by
  // the call below.
  if (canvas_) canvas_->addComponentListener(this);
  sizeToContainer();
}

void DataViewComponent::resized() {
  if (table_) table_->setBounds(getLocalBounds());
  if (clickScreen_) clickScreen_->setBounds(getLocalBounds());
}

void DataViewComponent::contentUpdate() {
  if (table_) table_->updateContent();
}

//==============================================================================
void DataViewComponent::handleNotification(t_object *dataview, t_symbol *name, void *data) {
  // Noted before any test, so even a null name or one that arrives without a table is recorded.
  heard_.add(name, data);
  if (!name) return;
  // With no data view or no table there is nothing to update, and the notification is passed on as
  // it came.
  if (!dataview_ || !table_) {
    object_notify(dataview, name, data);
    return;
  }
  // A handler need not refresh the table itself; it can set fields here. They are acted on in a
  // fixed order, content, repaint, then passing on, so whoever is notified finds the table already
  // told.
  zel::dataview::NotificationOutcome outcome;
  if (zel::dataview::NotificationHandler handle = zel::dataview::notificationHandler(name))
    handle(*this, data, outcome);
  else
    post("DataViewComponent::handleNotification: unknown notification [%s]", name->s_name);
  if (outcome.update) contentUpdate();
  if (outcome.repaintAll) table_->repaint();
  if (outcome.passOn) object_notify(dataview, name, data);
}

void DataViewComponent::setRowHeight(double h) {
  // The painter keeps the exact height while the table gets a whole number: 17.5 is painted as
  // 17.5 but laid out as 18.
  painter_.setRowHeight(h);
  if (table_) table_->setRowHeight((int)std::lround(h));
}

//==============================================================================
int DataViewComponent::getNumListRows() const {
  // A visible header counts as one list row, and a section's rows count only while it is open. An
  // open section with a header and 3 rows plus a closed one with a header and 5 rows give 4 + 1 =
  // 5.
  int n = 0;
  eachSection(view(), [&](t_jdv_section *s) { n += (s->headervisible ? 1 : 0) + (s->open ? (int)rowsOf(s) : 0); });
  return n;
}

int DataViewComponent::getNumRowsOnScreen() const {
  if (table_) return table_->getNumRowsOnScreen();
  return 0;
}

// Turns a section and row into a list row by adding up what the sections before it show; row -1
// means the header. If the first section shows a header and 3 rows, row 1 of a second section with
// a header is 4 + 1 + 1 = 6. The result is -1 for an unknown section, a hidden header or a row not
// shown.
int DataViewComponent::sectionAndRowToRow(t_jdv_section *target, t_atom_long row) const {
  int at = 0, found = -1;
  bool done = false;
  eachSection(view(), [&](t_jdv_section *s) {
    if (done) return;
    const int header = s->headervisible ? 1 : 0, shown = s->open ? (int)rowsOf(s) : 0;
    if (s == target) {
      done = true;
      if (row < 0) found = header ? at : -1;
      else if (row < shown) found = at + header + (int)row;
      return;
    }
    at += header + shown;
  });
  return found;
}

// The inverse of sectionAndRowToRow(), walking the sections in the same way. With the same two
// sections, list row 6 falls in the second, which starts at 4, and gives 6 - 4 - 1 = 1. The out
// values are left untouched when this returns false.
bool DataViewComponent::rowToSectionAndRow(int listRow, t_jdv_section **out, t_atom_long *row) const {
  int at = 0;
  bool found = false;
  eachSection(view(), [&](t_jdv_section *s) {
    if (found) return;
    const int header = s->headervisible ? 1 : 0, shown = s->open ? (int)rowsOf(s) : 0;
    if (listRow >= at && listRow < at + header + shown) {
      *out = s;
      *row = listRow - at - header;  // -1 for the header
      found = true;
    }
    at += header + shown;
  });
  return found;
}

//==============================================================================
int DataViewComponent::determineColumnFlags(t_jcolumn *c) const {
  int flags = 0;
  if (!c->hidden) flags |= juce::TableHeaderComponent::visible;
  // Equal limits fix the width: 50 to 200 can be resized, 80 to 80 cannot.
  if (c->minwidth < c->maxwidth) flags |= juce::TableHeaderComponent::resizable;
  if (c->draggable) flags |= juce::TableHeaderComponent::draggable;
  if (c->hideable) flags |= juce::TableHeaderComponent::appearsOnColumnMenu;
  if (c->sortable) {
    flags |= juce::TableHeaderComponent::sortable;
    // The initial sort counts only for a sortable column.
    if (c->initiallysorted) flags |= juce::TableHeaderComponent::sortedForwards;
  }
  return flags;
}

void DataViewComponent::addColumn(t_jcolumn *c) {
  if (!c || !table_) return;
  auto &header = table_->getHeader();
  // A column already in the header, hidden or not, is left as it is, so initializeTable() can run
  // again without adding duplicates.
  if (header.getIndexOfColumnId(c->id, false) >= 0) return;
  t_jcolumn *before = c->insertbefore ? jdataview_getnamedcolumn(dataview_, c->insertbefore) : nullptr;
  // -1 appends the column at the end. That also happens when the column to insert before is not in
  // the header yet, so the order in which columns are added matters.
  const int at = before && before != c ? header.getIndexOfColumnId(before->id, false) : -1;
  const int minW = (int)std::max<t_atom_long>(0, c->minwidth);
  // JUCE reads a maximum of -1 as no limit.
  const int maxW = c->maxwidth > 0 ? (int)c->maxwidth : -1;
  header.addColumn(captionOf(c), c->id, (int)c->width, minW, maxW,
                   determineColumnFlags(c), at);
}

void DataViewComponent::setColumnName(t_jcolumn *c, t_symbol *name) {
  if (table_ && c && table_->getHeader().getIndexOfColumnId(c->id, false) >= 0)
    table_->getHeader().setColumnName(c->id, name ? name->s_name : "");
}

void DataViewComponent::initializeTable() {
  if (!dataview_) return;
  zel::dataview::eachColumnInHeaderOrder(view(), [&](t_jcolumn *c) { addColumn(c); });
}

// The index counts hidden columns too, unlike the one from getVisibleIndexOfColumnId(). With
// columns 1, 2 and 3 and column 2 hidden, index 2 here is column 3, while the visible index of
// column 3 is 1.
int DataViewComponent::getColumnIdOfIndex(int index) const {
  return table_ ? table_->getHeader().getColumnIdOfIndex(index, false) : 0;
}

int DataViewComponent::getVisibleIndexOfColumnId(int id) const {
  if (!table_ || !table_->getHeader().isColumnVisible(id)) return -1;
  return table_->getHeader().getIndexOfColumnId(id, true);
}

void DataViewComponent::appendColumnInfo(t_dictionary *d) const {
  if (!table_ || !dataview_) return;
  auto &header = table_->getHeader();
  for (int i = 0, n = header.getNumColumns(false); i < n; ++i) {
    const int id = header.getColumnIdOfIndex(i, false);
    // Each entry is keyed by the column's name; a hidden column is written with width 0 in place
    // of the width it has.
    if (t_jcolumn *c = column(id))
      dictionary_appendlong(d, c->name, header.isColumnVisible(id) ? header.getColumnWidth(id) : 0);
  }
}

int DataViewComponent::getSortColumnId() const { return table_ ? table_->getHeader().getSortColumnId() : 0; }
bool DataViewComponent::isSortedForwards() const { return table_ ? table_->getHeader().isSortedForwards() : true; }

// The header reports a sort later, on its own update; the model sorts now,
// and the late report of this same sort is not sorted again.
void DataViewComponent::sortColumn(int id, bool forwards) {
  if (!table_ || !dataview_) return;
  auto &header = table_->getHeader();
  // When the header already shows this sort it will send no report. Noting one anyway would leave
  // a mark that swallows a later click by the user.
  if (header.getSortColumnId() != id || header.isSortedForwards() != forwards) {
    ownSortColumn_ = id;
    ownSortForwards_ = forwards;
    header.setSortColumnId(id, forwards);
  }
  if (t_jcolumn *c = column(id)) jdataview_sort(dataview_, c->name, forwards ? 1 : 0);
}

void DataViewComponent::resort() {
  // If no column is sorted the id is 0, column() finds nothing and the model is left alone.
  if (table_) sortColumn(table_->getHeader().getSortColumnId(), table_->getHeader().isSortedForwards());
}

void DataViewComponent::sortOrderChanged(int columnId, bool forwards) {
  // The report matches the sort that sortColumn() has already done, so it is dropped, once only.
  // Any other report comes from elsewhere, such as a click on the header, and sorts the model
  // below.
  if (ownSortColumn_ && ownSortColumn_ == columnId && ownSortForwards_ == forwards) {
    ownSortColumn_ = 0;
    return;
  }
  // A different sort has overtaken the noted one, so the note must not stay to match some later
  // report.
  ownSortColumn_ = 0;
  if (t_jcolumn *c = column(columnId)) jdataview_sort(dataview_, c->name, forwards ? 1 : 0);
  contentUpdate();
}

void DataViewComponent::showInvisibleColumns() {
  if (!dataview_ || !table_) return;
  for (long i = 0, n = (long)linklist_getsize(view()->columns); i < n; ++i) {
    auto *c = static_cast<t_jcolumn *>(linklist_getindex(view()->columns, i));
    if (!c->hidden) continue;
    // The model is changed before the header. When the header then reports the change,
    // updateColumnVisibility() finds both in agreement and sends no notice.
    c->hidden = 0;
    if (table_->getHeader().getIndexOfColumnId(c->id, false) >= 0) table_->getHeader().setColumnVisible(c->id, true);
  }
}

void DataViewComponent::updateColumnVisibility() {
  if (!dataview_ || !table_) return;
  auto &header = table_->getHeader();
  for (int i = 0, n = header.getNumColumns(false); i < n; ++i) {
    const int id = header.getColumnIdOfIndex(i, false);
    t_jcolumn *c = column(id);
    // Skips columns on which model and header agree. If hidden is 0 but the header no longer shows
    // the column, hidden becomes 1 and visibilitychanged is sent for that column alone.
    if (!c || (c->hidden == 0) == header.isColumnVisible(id)) continue;
    c->hidden = header.isColumnVisible(id) ? 0 : 1;
    zel::dataview::notify(view(), ps_visibilitychanged, c);
  }
}

void DataViewComponent::tableColumnsChanged(juce::TableHeaderComponent *) { updateColumnVisibility(); }

void DataViewComponent::tableColumnsResized(juce::TableHeaderComponent *h) {
  if (!dataview_) return;
  for (int i = 0, n = h->getNumColumns(false); i < n; ++i) {
    const int id = h->getColumnIdOfIndex(i, false);
    // Copies every width back to the model, not just that of the column being dragged, because
    // stretching to fit can move the others as well.
    if (t_jcolumn *c = column(id)) c->width = h->getColumnWidth(id);
  }
}

//==============================================================================
void DataViewComponent::getScrollValues(bool vertical, double out[4]) const {
  // The order is lower limit, upper limit, start and size of the visible part; all four stay 0
  // without a table.
  out[0] = out[1] = out[2] = out[3] = 0;
  if (!table_) return;
  auto &bar = vertical ? table_->getVerticalScrollBar() : table_->getHorizontalScrollBar();
  out[0] = bar.getMinimumRangeLimit();
  out[1] = bar.getMaximumRangeLimit();
  out[2] = bar.getCurrentRangeStart();
  out[3] = bar.getCurrentRangeSize();
}

void DataViewComponent::setVisibleRange(bool vertical, double start, double size) {
  if (!table_) return;
  auto &bar = vertical ? table_->getVerticalScrollBar() : table_->getHorizontalScrollBar();
  // Sent synchronously, so the table has scrolled by the time this returns.
  bar.setCurrentRange(start, size, juce::sendNotificationSync);
}

void DataViewComponent::setScrollBarsShown(bool vertical, bool horizontal) {
  showVert_ = vertical;
  showHoriz_ = horizontal;
  if (table_) table_->getViewport()->setScrollBarsShown(vertical, horizontal, false, false);
}

void DataViewComponent::scrollToEnsureRowIsOnscreen(int row) {
  // sectionAndRowToRow() gives -1 for a row that is not shown, so its result can be passed in
  // directly.
  if (row < 0) return;
  lastScrolledRow_ = row;
  if (table_) table_->scrollToEnsureRowIsOnscreen(row);
}

void DataViewComponent::scrollToEnsureColumnIsOnscreen(int id) {
  lastScrolledColumn_ = id;
  if (table_) table_->scrollToEnsureColumnIsOnscreen(id);
}

void DataViewComponent::setVerticalPosition(double proportion) {
  if (table_) table_->setVerticalPosition(proportion);
}

//==============================================================================
// Container size: a box that answers "containersizechange" decides.
void DataViewComponent::sizeToContainer() {
  if (!dataview_ || !canvas_) return;
  t_jdataview *x = view();
  if (!x->autosizeright && !x->autosizebottom) return;
  // Starts from the present size, so a direction that is not auto-sized keeps its value.
  double w = getWidth(), h = getHeight();
  const double W = canvas_->getWidth(), H = canvas_->getHeight();
  t_object *box = nullptr;
  if (auto *bc = findParentComponentOfClass<BoxComponent>()) box = bc->getObject();
  method m = box ? object_method_direct_getmethod(box, ps_containersizechange) : nullptr;
  if (m) {
    auto *target = static_cast<t_object *>(object_method_direct_getobject(box, ps_containersizechange));
    // The box receives width and height by address and may change them. An answer of 0 vetoes the
    // change, and the view keeps its size.
    if (!zel::invoke<long>(m, target ? target : box, &w, &h, (long)x->autosizeright, (long)x->autosizebottom, W, H))
      return;
  } else {
    if (x->autosizeright) w = W;
    if (x->autosizebottom) h = H;
  }
  setSize((int)std::lround(w), (int)std::lround(h));
}

void DataViewComponent::componentMovedOrResized(juce::Component &, bool, bool wasResized) {
  // A mere move of the canvas changes nothing here.
  if (wasResized) sizeToContainer();
}

//==============================================================================
void DataViewComponent::paint(juce::Graphics &g) { painter_.paintBackground(g, getWidth(), getHeight()); }

void DataViewComponent::paintOverChildren(juce::Graphics &g) { painter_.paintOverChildren(g, getWidth(), getHeight()); }

int DataViewComponent::getColumnAutoSizeWidth(int columnId) {
  return getColumnAutoSizeWidthForSection(zel::dataview::firstSection(view()), columnId);
}

juce::String DataViewComponent::getCellTooltip(int listRow, int columnId) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = column(columnId);
  t_object *cl = client();
  if (!c || !cl || !rowToSectionAndRow(listRow, &s, &row)) return {};
  // A section header arrives as row -1, for which rowRef() gives null, so headers have no tooltip.
  void *ref = rowRef(s, row);
  if (!ref) return {};
  const auto r = table_->getCellPosition(columnId, listRow, true);
  double rect[4] = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
  char text[2048];
  // The first byte is cleared so that a client which writes nothing gives an empty tooltip; the
  // last is cleared after the call so that a text filling the buffer still ends.
  text[0] = 0;
  object_method(cl, ps_getcelltooltip, c->name, ref, rect, text, asArg((long)sizeof text));
  text[sizeof text - 1] = 0;
  return juce::String::fromUTF8(text);
}

void DataViewComponent::getCellClue(t_jdv_section *s, t_atom_long row, int columnId, char **text) {
  *text = nullptr;
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  // The message comes from the column, so a column that names none has no clue, and *text stays
  // null.
  if (!c || !ref || !cl || !c->cellcluemsg) return;
  char *title = nullptr;
  char ismessage = 0, usertext = 0;
  object_method(cl, c->cellcluemsg, c->name, ref, &title, text, &ismessage, &usertext);
}

//==============================================================================
// Drags of rows.
std::vector<t_object *> DataViewComponent::dragRowObjects(const juce::SparseSet<int> &rows) {
  std::vector<t_object *> out;
  t_object *cl = client();
  if (!dataview_ || !view()->dragenabled || !cl || rows.isEmpty()) return out;
  for (int i = 0; i < rows.size(); ++i) {
    t_jdv_section *s = nullptr;
    t_atom_long row = -1;
    // Header rows in the selection are passed over.
    if (!rowToSectionAndRow(rows[i], &s, &row) || row < 0) continue;
    void *ref = rowRef(s, row);
    if (!ref) continue;
    auto *o = static_cast<t_object *>(object_method(cl, ps_getrowobject, ref));
    if (!o) continue;
    // An object may refuse by answering candrag with 0. One without that method can be dragged.
    if (method m = object_method_direct_getmethod(o, ps_candrag)) {
      auto *target = static_cast<t_object *>(object_method_direct_getobject(o, ps_candrag));
      if (!zel::invoke<long>(m, target ? target : o)) continue;
    }
    out.push_back(o);
  }
  return out;
}

juce::String DataViewComponent::getSectionDragSourceDescription(const juce::SparseSet<int> &rows) {
  _jdrag *drag = nullptr;
  for (t_object *o : dragRowObjects(rows)) {
    // The drag is created for the first object that can be dragged, so a selection without one
    // yields an empty string and no drag.
    if (!drag && !(drag = jdrag_new())) return {};
    jdrag_addsource(drag, o, 0);
  }
  return drag ? juce::String::fromUTF8(jdrag_tostring(drag)) : juce::String();
}

juce::var DataViewComponent::getDragSourceDescription(const juce::SparseSet<int> &rows) {
  const juce::String d = getSectionDragSourceDescription(rows);
  // A JUCE list box starts no drag when it gets a void value.
  return d.isEmpty() ? juce::var() : juce::var(d);
}

t_object *DataViewComponent::getDragReceiver() {
  t_object *cl = client();
  return cl ? static_cast<t_object *>(object_method(cl, ps_dragreceiver)) : nullptr;
}

//==============================================================================
// Cell hosting: types 1 to 5 make cells; any other type is painted.
juce::Component *DataViewComponent::newCustomComponent(int type, long flags, t_symbol *option) {
  // The new cell belongs to the caller; refreshComponentForCell() hands it on to the table. The
  // caller must be ready for null, which any type outside 1 to 5 gives.
  DataTableComponent *made = nullptr;
  switch (type) {
    case 1: made = new CheckBoxCustomComponent(this, flags, option); break;
    case 2: made = new LabelCustomComponent(this, flags, option); break;
    case 3: made = new SliderCustomComponent(this, flags, option); break;
    case 4: made = new ColorCustomComponent(this, flags, option); break;
    case 5: made = new MenuCustomComponent(this, flags, option); break;
    default: return nullptr;
  }
  if (flags & 0x1000) made->setEnabled(false);
  return made;
}

// Follows the JUCE contract: the existing component is either returned again or deleted here, and
// the table owns what comes back. Existing may be one of our cells, a component of the table's
// own, or null.
juce::Component *DataViewComponent::refreshComponentForCell(int listRow, int columnId, bool, juce::Component *existing) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = column(columnId);
  t_object *cl = client();
  // The table's own stand-ins for painted cells are not ours to keep.
  auto *cell = dynamic_cast<DataTableComponent *>(existing);
  // Both remembered pointers are cleared before the delete, or a later ownerClosing() or
  // clearEditingCell() would work with a deleted cell.
  auto drop = [&] {
    if (cell == editingCell_ && cell) editingCell_ = nullptr;
    if (cell == cellWithPopup_ && cell) cellWithPopup_ = nullptr;
    delete existing;
    existing = nullptr;
    cell = nullptr;
  };
  if (!c || !rowToSectionAndRow(listRow, &s, &row) || row < 0) {
    drop();
    return nullptr;
  }
  void *ref = rowRef(s, row);
  t_atom_long type = 0, flags = 0;
  t_symbol *option = ps_;
  // A column with a component message lets the client choose type, flags and option for each row.
  // Type stays 0, meaning painted, if the client is missing or sets nothing.
  if (c->rowcomponentmsg) {
    if (cl && ref && c->name) object_method(cl, c->rowcomponentmsg, c->name, ref, &type, &flags, &option);
  } else {
    type = c->checkbox ? 1 : 0;
  }
  if (type == 0) {
    drop();
    return nullptr;
  }
  bool wasEditing = false;
  if (cell) {
    // Read before the cell may be dropped, so an edit under way can be reopened in its
    // replacement.
    wasEditing = cell->isEditing();
    // A row keeps its cell while its row reference stays (the type is not compared).
    if (cell->getRowRef() != ref) drop();
  } else if (existing) {
    drop();
  }
  if (!cell) {
    cell = dynamic_cast<DataTableComponent *>(newCustomComponent((int)type, (long)flags, option ? option : ps_));
    if (!cell) return nullptr;
  } else {
    // A kept cell still has its editor, so nothing needs reopening.
    wasEditing = false;
  }
  cell->setMouseClickGrabsKeyboardFocus(false);
  // The address must be in place before setState(), which reads the value through it. The row
  // reference follows, and initialize() comes last because it may rely on all three.
  cell->setAddress(s, row, columnId);
  juce::Component::SafePointer<DataTableComponent> kept(cell);
  cell->setState();
  // setState() calls the client, whose code may have removed the cell meanwhile.
  if (!kept) return nullptr;
  cell->setRowRef(ref);
  cell->initialize();
  // The new cell is not on screen yet: its editor opens once the table holds it.
  if (wasEditing)
    juce::MessageManager::callAsync([kept] {
      // The call runs later from the message loop, when the table may already have deleted the
      // cell.
      if (kept) kept->edit();
    });
  return kept.getComponent();
}

// A cell with a component is refreshed through the table (which owns the
// component and may swap it); a painted cell needs nothing.
void DataViewComponent::refreshCell(t_celldesc *d, juce::Rectangle<int> *area) {
  if (!d || !table_) return;
  const int listRow = sectionAndRowToRow(d->section, d->row);
  // A row in a closed section has no place in the list, so there is no area to add.
  if (listRow < 0) return;
  if (!dynamic_cast<DataTableComponent *>(table_->getCellComponent((int)d->column, listRow))) return;
  const auto cell = table_->getCellPosition((int)d->column, listRow, true);
  *area = area->isEmpty() ? cell : area->getUnion(cell);
}

juce::Component *DataViewComponent::getSectionCellComponent(t_jdv_section *s, int columnId, t_atom_long row) const {
  // Null for a painted cell and for a row scrolled out of sight, as the table keeps components
  // only for the rows it displays.
  const int listRow = sectionAndRowToRow(s, row);
  juce::Component *c = table_ && listRow >= 0 ? table_->getCellComponent(columnId, listRow) : nullptr;
  return dynamic_cast<DataTableComponent *>(c);
}

void DataViewComponent::enableRowInSection(t_jdv_section *s, t_atom_long row, bool enable) {
  if (!table_) return;
  auto &header = table_->getHeader();
  // Reaches only visible columns and cells that have a component right now; a painted cell is
  // passed over.
  for (int i = 0, n = header.getNumColumns(true); i < n; ++i)
    if (juce::Component *c = getSectionCellComponent(s, header.getColumnIdOfIndex(i, true), row)) c->setEnabled(enable);
}

void DataViewComponent::setSectionCellEnabled(t_jdv_section *s, t_atom_long row, int columnId, bool enable) {
  if (juce::Component *c = getSectionCellComponent(s, columnId, row)) c->setEnabled(enable);
}

void DataViewComponent::editSectionCell(t_jdv_section *s, t_atom_long row, int columnId) {
  // Scrolling comes first, since a row off screen has no cell component to edit.
  scrollToEnsureRowIsOnscreen(sectionAndRowToRow(s, row));
  if (auto *cell = dynamic_cast<DataTableComponent *>(getSectionCellComponent(s, columnId, row))) cell->edit();
}

void DataViewComponent::setEditingCell(DataTableComponent *cell, t_jdv_section *s, t_atom_long row, int columnId) {
  // The address is kept beside the pointer because getCellEditor() needs it to check that the cell
  // is still in the table.
  editingCell_ = cell;
  editedSection_ = s;
  editedRow_ = row;
  editedColumn_ = columnId;
}

void DataViewComponent::clearEditingCell(DataTableComponent *cell) {
  // A cell that is no longer the one being edited must not wipe the record of its successor. Null
  // clears the record whoever holds it.
  if (cell && cell != editingCell_) return;
  editingCell_ = nullptr;
  editedSection_ = nullptr;
  editedRow_ = -1;
  editedColumn_ = 0;
}

juce::TextEditor *DataViewComponent::getSectionCellTextEditor(t_jdv_section *s, t_atom_long row, int columnId) const {
  if (!editingCell_ || !getSectionCellComponent(s, columnId, row)) return nullptr;
  // The editor is found through the keyboard focus, not through the cell, so the result is null
  // once the focus has gone to something other than a text editor.
  return dynamic_cast<juce::TextEditor *>(juce::Component::getCurrentlyFocusedComponent());
}

juce::TextEditor *DataViewComponent::getCellEditor() const {
  return editingCell_ ? getSectionCellTextEditor(editedSection_, editedRow_, editedColumn_) : nullptr;
}

void DataViewComponent::notifyBeginChange(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = column(columnId);
  if (!c) return;
  void *ref = rowRef(s, row);
  if (t_object *cl = client(); cl && ref && c->beginchangemsg) object_method(cl, c->beginchangemsg, c->name, ref);
  // Set after the client has heard of the beginning, and cleared again in notifyEndChange().
  view()->inchange = 1;
}

void DataViewComponent::notifyEndChange(t_jdv_section *s, t_atom_long row, int columnId) {
  if (beingFreed_ || !dataview_) return;
  // Cleared before the column and row are looked up, so the flag does not stay set if either has
  // vanished during the change.
  view()->inchange = 0;
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  if (t_object *cl = client(); cl && c && ref && c->endchangemsg) object_method(cl, c->endchangemsg, c->name, ref);
}

int DataViewComponent::getSectionCellTextLength(t_jdv_section *s, t_atom_long row, int columnId, t_atom_long *length) {
  *length = 0;
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  // Checking first lets -1 mean that the client gives no length, which the caller could not tell
  // from a true length of 0.
  if (!c || !ref || !cl || !clientAnswers(DataViewClientAnswers::getCellTextLength)) return -1;
  object_method(cl, ps_getcelltextlength, c->name, ref, length);
  return 0;
}

// The first atom of the client's value; false when it gives none.
static bool firstCellValue(t_object *cl, t_jcolumn *c, void *ref, t_atom *out) {
  if (!c || !ref || !cl) return false;
  t_atom values[16];
  t_atom_long count = 16;
  // count carries the room in and the number of values out. The atoms are zeroed, so a client that
  // leaves the count at 16 without writing does not expose leftover memory.
  std::memset(values, 0, sizeof values);
  object_method(cl, ps_getcellvalue, c->name, ref, &count, values);
  if (count < 1) return false;
  *out = values[0];
  return true;
}

int DataViewComponent::getSectionCellIntegerValue(t_jdv_section *s, t_atom_long row, int columnId) {
  t_atom a;
  // No value and a value of 0 look the same to the caller.
  return firstCellValue(client(), column(columnId), rowRef(s, row), &a) ? (int)atom_getlong(&a) : 0;
}

double DataViewComponent::getSectionCellDoubleValue(t_jdv_section *s, t_atom_long row, int columnId) {
  t_atom a;
  return firstCellValue(client(), column(columnId), rowRef(s, row), &a) ? atom_getfloat(&a) : 0;
}

void DataViewComponent::setSectionCellIntegerValue(t_jdv_section *s, t_atom_long row, int columnId, int value) {
  t_atom a;
  atom_setlong(&a, value);
  setSectionCellValues(s, row, columnId, 1, &a);
}

void DataViewComponent::setSectionCellDoubleValue(t_jdv_section *s, t_atom_long row, int columnId, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  setSectionCellValues(s, row, columnId, 1, &a);
}

void DataViewComponent::setSectionCellTextValue(t_jdv_section *s, t_atom_long row, int columnId, const char *text,
                                                bool asSymbol, bool asString) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  // Tested before any conversion, so no string object is created when there is nobody to take it.
  if (!cl || !c || !ref || !c->valuemsg) return;
  if (!text) text = "";
  t_atom a;
  if (asString) {
    // The client takes the string object.
    atom_setobj(&a, string_new(text));
    setSectionCellValues(s, row, columnId, 1, &a);
  } else if (asSymbol) {
    atom_setsym(&a, gensym(text));
    setSectionCellValues(s, row, columnId, 1, &a);
  } else {
    long count = 0;
    t_atom *parsed = nullptr;
    atom_setparse(&count, &parsed, text);
    // Parsed text may give several atoms or none. They are freed straight after the call, so the
    // client has to copy what it wants to keep.
    setSectionCellValues(s, row, columnId, parsed ? count : 0, parsed);
    if (parsed) sysmem_freeptr(parsed);
  }
}

bool DataViewComponent::getSliderDoubleClickValue(t_jdv_section *s, t_atom_long row, int columnId, double *value) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  // The count is preset to the room: a client without the method gives no value.
  if (!c || !ref || !cl || !clientAnswers(DataViewClientAnswers::getCellDefaultValue)) return false;
  t_atom values[16];
  t_atom_long count = 16;
  std::memset(values, 0, sizeof values);
  object_method(cl, ps_getcelldefaultvalue, c->name, ref, &count, values);
  // A count above 16 cannot describe this array, so it is treated as no answer and *value stays as
  // it was.
  if (count < 1 || count > 16) return false;
  *value = atom_getfloat(values);
  return true;
}

juce::String DataViewComponent::getSectionCellFilterVal(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (!c || !ref || !cl) return {};
  // The client answers with a symbol; null becomes an empty string.
  auto *sym = static_cast<t_symbol *>(object_method(cl, ps_getcellfilterval, c->name, ref));
  return sym ? juce::String::fromUTF8(sym->s_name) : juce::String();
}

juce::Colour DataViewComponent::getSectionItemBackgroundColour(t_jdv_section *s, t_atom_long row, bool) {
  if (!dataview_) return {};
  // Goes through the list row, so a row that is not shown is asked for as -1.
  return rowColour(nullptr, sectionAndRowToRow(s, row));
}

void DataViewComponent::setSectionCellValues(t_jdv_section *s, t_atom_long row, int columnId, long count, t_atom *values) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  // The other setters all end here. The values are dropped silently if the client, column, row or
  // value message is missing, and no begin or end notice is sent, so a caller that wants them must
  // add them, as the check box does.
  if (t_object *cl = client(); cl && c && ref && c->valuemsg)
    object_method(cl, c->valuemsg, c->name, ref, asArg(count), values);
}
