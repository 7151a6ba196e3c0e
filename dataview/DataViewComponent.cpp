// The data view's table in one patcher view: layout, notifications, client
// messages, painting, hover, keys and cell hosting.
#include "dataview/DataViewComponent.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dataview/ColorCustomComponent.h"
#include "dataview/DataTableComponent.h"
#include "dataview/DataViewCells.h"
#include "dataview/LabelCustomComponent.h"
#include "dataview/MenuCustomComponent.h"
#include "dataview/TableHeaderCaptionTracker.h"
#include "dataview/dataview_links_internal.h"
#include "dataview/jdataview.h"
#include "dataview/jdataview_parts.h"
#include "zel/host/jgraphics.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/ZoomableComponent.h"
#include "zel/host/jclue.h"
#include "zel/host/symbols.h"
#include "zel/jdrag.h"
#include "zel/atom.h"
#include "zel/host/method.h"
#include "zel/jgraphics.h"
#include "zel/jpatcher_document.h"
#include "zel/patcherview.h"
#include "zel/zelstring.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

t_jcolumn *columnArg(void *data) { return static_cast<t_jcolumn *>(data); }

template <typename F>
void eachSection(t_jdataview *x, F f) {
  if (!x || !x->sections) return;
  for (long i = 0, n = (long)linklist_getsize(x->sections); i < n; ++i)
    f(static_cast<t_jdv_section *>(linklist_getindex(x->sections, i)));
}

t_atom_long rowsOf(t_jdv_section *s) { return s && s->rows ? indexmap_getsize(s->rows) : 0; }

juce::Colour colourOf(const t_jrgba &c) {
  auto k = [](double v) { return (juce::uint8)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
  return juce::Colour(k(c.red), k(c.green), k(c.blue), k(c.alpha));
}

bool answers(t_object *client, const char *msg) {
  return zel::dataview::clientAnswers(client, gensym(msg));
}

const char *captionOf(t_jcolumn *c) {
  return c->label && c->label->s_name[0] ? c->label->s_name : c->name ? c->name->s_name : "";
}

void *asArg(long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

// Client texts: the buffer preset empty, the terminator always ours.
void askText(t_object *client, t_symbol *col, void *row, char *buf, long size) {
  buf[0] = 0;
  if (client && col && row) object_method(client, ps_getcelltext, col, row, buf, asArg(size));
  buf[size - 1] = 0;
}

}  // namespace

DataViewComponent::DataViewComponent(t_object *dataview) : DragRecipient(this), dataview_(dataview) {
  fontName_ = systemfontsym();
  rebuildFont();
}

DataViewClickScreenComponent::~DataViewClickScreenComponent() {
  if (juce::Component *parent = getParentComponent()) parent->removeChildComponent(this);
}

void DataViewClickScreenComponent::mouseDown(const juce::MouseEvent &) {
  if (target_) object_method(target_, ps_clickinscreen);
}

DataViewComponent::~DataViewComponent() {
  if (canvas_) canvas_->removeComponentListener(this);
  if (table_) table_->getHeader().removeListener(this);
  ownerClosing(true);
  captionTracker_.reset();
  clickScreen_.reset();
  infoButton_.reset();
  // The cells go with the table; none may report an edit to us after.
  editingCell_ = nullptr;
  table_.reset();
}

void DataViewComponent::removeClickScreen() { clickScreen_.reset(); }

void DataViewComponent::ownerClosing(bool destroying) {
  if (DataTableComponent *cell = cellWithPopup_) {
    cellWithPopup_ = nullptr;
    cell->ownerClosing(destroying);
  }
}

void DataViewComponent::addClickScreen(t_object *target) {
  clickScreen_ = std::make_unique<DataViewClickScreenComponent>(this, target);
  clickScreen_->setInterceptsMouseClicks(true, false);
  clickScreen_->setBounds(getLocalBounds());
  addAndMakeVisible(*clickScreen_);
  setAlwaysOnTop(true);
}

void DataViewComponent::forgetDataView() {
  dataview_ = nullptr;
  if (table_) table_->updateContent();
  repaint();
}

t_jcolumn *DataViewComponent::column(int id) const {
  return dataview_ && id > 0 ? jdataview_id2column(dataview_, id) : nullptr;
}

void *DataViewComponent::rowRef(t_jdv_section *s, t_atom_long row) const {
  if (!s || !s->rows || row < 0 || row >= rowsOf(s)) return nullptr;
  return indexmap_datafromindex(s->rows, row);
}

void DataViewComponent::rebuildFont() {
  const juce::String name = fontName_ ? fontName_->s_name : "";
  font_ = juce::Font(name, fontSize_, juce::Font::plain);
  if (!sizeIsFontHeight_) font_ = font_.withPointHeight(fontSize_);
}

void DataViewComponent::patchervis(t_object *patcherview) {
  patcherview_ = patcherview;
  fontName_ = systemfontsym();
  rebuildFont();
  if (table_) table_->getHeader().removeListener(this);
  table_ = std::make_unique<juce::TableListBox>(juce::String(), this);
  addAndMakeVisible(*table_);
  t_jdataview *x = view();
  table_->setFocusContainerType(juce::Component::FocusContainerType::keyboardFocusContainer);
  table_->setMouseClickGrabsKeyboardFocus(false);
  table_->setRowHeight((int)std::lround(rowHeight_));
  table_->setHeaderHeight((int)std::lround(x->columnheaderheight));
  table_->getHeader().addListener(this);
  captionTracker_ = std::make_unique<TableHeaderCaptionTracker>(this, &table_->getHeader());
  table_->getVerticalScrollBar().setAutoHide(false);
  table_->getViewport()->setScrollBarsShown(true, !x->autosizerightcolumn, false, false);
  table_->setOutlineThickness((int)x->borderthickness);
  table_->setColour(juce::ListBox::backgroundColourId, juce::Colours::black.withAlpha(0.0f));
  if (x->autosizerightcolumn) table_->getHeader().setStretchToFitActive(true);
  table_->addKeyListener(this);
  table_->addMouseListener(this, true);
  if (patcherview && zgetfn(patcherview, ps_patchercomponent))
    object_method(patcherview, ps_patchercomponent, &canvas_);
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
  if (heard_.size() == heardLimit) heard_.pop_front();
  heard_.emplace_back(name ? name->s_name : "", data);
  if (!dataview_ || !table_ || !name) {
    if (name) object_notify(dataview, name, data);
    return;
  }
  t_jdataview *x = view();
  const std::string n = name->s_name;
  bool update = false, repaintAll = false, passOn = true;
  auto &header = table_->getHeader();
  if (n == "update") {
    initializeTable();
    update = true;
  } else if (n == "insetchanged") {
    resized();
    update = true;
  } else if (n == "numrowschanged" || n == "rowchanged" || n == "cellschanged" || n == "rowcolorchanged") {
    update = repaintAll = true;
  } else if (n == "columnadded") {
    addColumn(columnArg(data));
    update = true;
  } else if (n == "columnadded_hidden") {
    addColumn(columnArg(data));
  } else if (n == "columndeleted") {
    header.removeColumn(columnArg(data)->id);
    update = true;
  } else if (n == "columnmoved") {
    t_jcolumn *c = columnArg(data);
    t_jcolumn *before = c->insertbefore ? jdataview_getnamedcolumn(dataview_, c->insertbefore) : nullptr;
    int at = before && before != c ? header.getIndexOfColumnId(before->id, false) : -1;
    if (header.getIndexOfColumnId(c->id, false) >= 0) header.moveColumn(c->id, at);
    update = true;
  } else if (n == "columnnamechanged") {
    setColumnName(columnArg(data), columnArg(data)->label);
    update = true;
  } else if (n == "rowheightchanged") {
    rowHeight_ = std::trunc(x->rowheight);
    table_->setRowHeight((int)std::lround(rowHeight_));
    update = true;
  } else if (n == "columnwidthchanged") {
    t_jcolumn *c = columnArg(data);
    if (header.getIndexOfColumnId(c->id, false) >= 0) header.setColumnWidth(c->id, (int)c->width);
    table_->tableColumnsResized(&header);
    update = true;
  } else if (n == "columnminmaxchanged") {
    header.removeColumn(columnArg(data)->id);
    addColumn(columnArg(data));
  } else if (n == "draggablechanged" || n == "sortablechanged" || n == "hideablechanged") {
    t_jcolumn *c = columnArg(data);
    // The header has no setter for flags: the column goes back in its place.
    if (int at = header.getIndexOfColumnId(c->id, false); at >= 0) {
      const int width = header.getColumnWidth(c->id);
      header.removeColumn(c->id);
      header.addColumn(captionOf(c), c->id, width,
                       (int)std::max<t_atom_long>(0, c->minwidth), c->maxwidth > 0 ? (int)c->maxwidth : -1,
                       determineColumnFlags(c), at);
    }
  } else if (n == "visibilitychanged") {
    t_jcolumn *c = columnArg(data);
    if (header.getIndexOfColumnId(c->id, false) >= 0) header.setColumnVisible(c->id, !c->hidden);
    update = true;
  } else if (n == "fontnamechanged") {
    fontName_ = x->fontname ? x->fontname : systemfontsym();
    rebuildFont();
    update = true;
  } else if (n == "fontsizechanged") {
    fontSize_ = (float)x->fontsize;
    rebuildFont();
    update = true;
  } else if (n == "canselectchanged") {
    table_->setMultipleSelectionEnabled(x->canselectmultiple != 0);
  } else if (n == "showrow") {
    t_jdv_section *s = nullptr;
    t_atom_long row = jdataview_row2id(dataview_, data, &s);
    if (s) scrollToEnsureRowIsOnscreen(sectionAndRowToRow(s, row));
  } else if (n == "selectcell") {
    auto *d = static_cast<t_celldesc *>(data);
    selectRowInSection(d->section, d->row, true);
  } else if (n == "1cellchanged") {
    juce::Rectangle<int> area;
    refreshCell(static_cast<t_celldesc *>(data), &area);
    if (area.isEmpty()) passOn = false;
    else contentUpdate(), table_->repaint(area);
  } else if (n == "columnchanged") {
    auto *d = static_cast<t_celldesc *>(data);
    juce::Rectangle<int> area;
    for (t_atom_long r = 0, k = rowsOf(d->section); r < k; ++r) {
      t_celldesc one = *d;
      one.row = r;
      refreshCell(&one, &area);
    }
    if (area.isEmpty()) passOn = false;
    else contentUpdate(), table_->repaint(area);
  } else if (n == "sortcolumn") {
    sortColumn(columnArg(data)->id, columnArg(data)->sortdirection == 1);
    update = true;
  } else if (n == "resort") {
    resort();
    update = true;
  } else if (n == "init") {
    resort();
    update = repaintAll = true;
  } else if (n == "rowenabled") {
    auto *d = static_cast<t_celldesc *>(data);
    enableRowInSection(d->section, d->row, d->value != 0);
  } else if (n == "cellenabled") {
    auto *d = static_cast<t_celldesc *>(data);
    setSectionCellEnabled(d->section, d->row, (int)d->column, d->value != 0);
    update = repaintAll = true;
  } else if (n == "editcell") {
    if (auto *d = static_cast<t_celldesc *>(data)) {
      selectRowInSection(d->section, d->row, true);
      editSectionCell(d->section, d->row, (int)d->column);
    }
  } else if (n == "keyfocuschanged") {
    table_->setWantsKeyboardFocus(x->keyfocusable != 0);
    ignoreKeys_ = !x->keyfocusable;
  } else if (n == "borderchanged") {
    table_->setOutlineThickness((int)x->borderthickness);
    if (x->bordercolorset) table_->setColour(juce::ListBox::outlineColourId, colourOf(x->bordercolor));
  } else if (n == "wantfree") {
    beingFreed_ = true;
  } else if (n == "showallcolumns") {
    showInvisibleColumns();
  } else if (n == "usecharheight") {
    sizeIsFontHeight_ = false;
  } else if (n == "columnheaderheightchanged") {
    table_->setHeaderHeight((int)std::lround(x->columnheaderheight));
    resized();
    update = true;
  } else if (n == "cancopychanged" || n == "canpastechanged") {
  } else {
    post("DataViewComponent::handleNotification: unknown notification [%s]", n.c_str());
  }
  if (update) contentUpdate();
  if (repaintAll) table_->repaint();
  if (passOn) object_notify(dataview, name, data);
}

//==============================================================================
int DataViewComponent::getNumListRows() const {
  int n = 0;
  eachSection(view(), [&](t_jdv_section *s) { n += (s->headervisible ? 1 : 0) + (s->open ? (int)rowsOf(s) : 0); });
  return n;
}

int DataViewComponent::getNumRowsOnScreen() const {
  if (table_) return table_->getNumRowsOnScreen();
  return 0;
}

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

void **DataViewComponent::getSelection() const {
  if (!table_ || !dataview_) return nullptr;
  std::vector<void *> rows;
  const auto sel = table_->getSelectedRows();
  for (int i = 0; i < sel.size(); ++i) {
    t_jdv_section *s = nullptr;
    t_atom_long row = -1;
    if (rowToSectionAndRow(sel[i], &s, &row) && row >= 0)
      if (void *r = rowRef(s, row)) rows.push_back(r);
  }
  if (rows.empty()) return nullptr;
  auto **out = static_cast<void **>(sysmem_newptrclear((t_ptr_size)(rows.size() + 1) * sizeof(void *)));
  if (out) std::copy(rows.begin(), rows.end(), out);
  return out;
}

int DataViewComponent::getNumSelectedRows() const { return table_ ? table_->getNumSelectedRows() : 0; }

void DataViewComponent::selectListRow(int row, bool deselectOthers) {
  if (!table_) return;
  if (row < 0 || row >= getNumListRows()) {
    if (deselectOthers) table_->deselectAllRows();
    return;
  }
  table_->selectRow(row, true, deselectOthers);
}

void DataViewComponent::selectRowInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers) {
  const int listRow = sectionAndRowToRow(s, row);
  if (listRow < 0 || !table_) return;
  table_->selectRow(listRow, false, deselectOthers);
}

void DataViewComponent::deselectAllRows() {
  if (table_) table_->deselectAllRows();
}

//==============================================================================
int DataViewComponent::determineColumnFlags(t_jcolumn *c) const {
  int flags = 0;
  if (!c->hidden) flags |= juce::TableHeaderComponent::visible;
  if (c->minwidth < c->maxwidth) flags |= juce::TableHeaderComponent::resizable;
  if (c->draggable) flags |= juce::TableHeaderComponent::draggable;
  if (c->hideable) flags |= juce::TableHeaderComponent::appearsOnColumnMenu;
  if (c->sortable) {
    flags |= juce::TableHeaderComponent::sortable;
    if (c->initiallysorted) flags |= juce::TableHeaderComponent::sortedForwards;
  }
  return flags;
}

void DataViewComponent::addColumn(t_jcolumn *c) {
  if (!c || !table_) return;
  auto &header = table_->getHeader();
  if (header.getIndexOfColumnId(c->id, false) >= 0) return;
  t_jcolumn *before = c->insertbefore ? jdataview_getnamedcolumn(dataview_, c->insertbefore) : nullptr;
  const int at = before && before != c ? header.getIndexOfColumnId(before->id, false) : -1;
  const int minW = (int)std::max<t_atom_long>(0, c->minwidth);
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
  if (header.getSortColumnId() != id || header.isSortedForwards() != forwards) {
    ownSortColumn_ = id;
    ownSortForwards_ = forwards;
    header.setSortColumnId(id, forwards);
  }
  if (t_jcolumn *c = column(id)) jdataview_sort(dataview_, c->name, forwards ? 1 : 0);
}

void DataViewComponent::resort() {
  if (table_) sortColumn(table_->getHeader().getSortColumnId(), table_->getHeader().isSortedForwards());
}

void DataViewComponent::sortOrderChanged(int columnId, bool forwards) {
  if (ownSortColumn_ && ownSortColumn_ == columnId && ownSortForwards_ == forwards) {
    ownSortColumn_ = 0;
    return;
  }
  ownSortColumn_ = 0;
  if (t_jcolumn *c = column(columnId)) jdataview_sort(dataview_, c->name, forwards ? 1 : 0);
  contentUpdate();
}

void DataViewComponent::showInvisibleColumns() {
  if (!dataview_ || !table_) return;
  for (long i = 0, n = (long)linklist_getsize(view()->columns); i < n; ++i) {
    auto *c = static_cast<t_jcolumn *>(linklist_getindex(view()->columns, i));
    if (!c->hidden) continue;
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
    if (t_jcolumn *c = column(id)) c->width = h->getColumnWidth(id);
  }
}

//==============================================================================
void DataViewComponent::getScrollValues(bool vertical, double out[4]) const {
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
  bar.setCurrentRange(start, size, juce::sendNotificationSync);
}

void DataViewComponent::setScrollBarsShown(bool vertical, bool horizontal) {
  showVert_ = vertical;
  showHoriz_ = horizontal;
  if (table_) table_->getViewport()->setScrollBarsShown(vertical, horizontal, false, false);
}

void DataViewComponent::scrollToEnsureRowIsOnscreen(int row) {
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
  double w = getWidth(), h = getHeight();
  const double W = canvas_->getWidth(), H = canvas_->getHeight();
  t_object *box = nullptr;
  if (auto *bc = findParentComponentOfClass<BoxComponent>()) box = bc->getObject();
  method m = box ? object_method_direct_getmethod(box, ps_containersizechange) : nullptr;
  if (m) {
    auto *target = static_cast<t_object *>(object_method_direct_getobject(box, ps_containersizechange));
    if (!zel::invoke<long>(m, target ? target : box, &w, &h, (long)x->autosizeright, (long)x->autosizebottom, W, H))
      return;
  } else {
    if (x->autosizeright) w = W;
    if (x->autosizebottom) h = H;
  }
  setSize((int)std::lround(w), (int)std::lround(h));
}

void DataViewComponent::componentMovedOrResized(juce::Component &, bool, bool wasResized) {
  if (wasResized) sizeToContainer();
}

//==============================================================================
// Painting.
juce::Colour DataViewComponent::rowColour(void *row, int listRow) {
  t_jdataview *x = view();
  if (t_object *cl = client(); cl && answers(cl, "getrowcolor")) {
    t_jrgba c = (listRow & 1) ? x->rowcolor1 : x->rowcolor2;
    object_method(cl, ps_getrowcolor, row, asArg(listRow & 1), &c);
    return colourOf(c);
  }
  return colourOf((listRow & 1) ? x->rowcolor1 : x->rowcolor2);
}

void DataViewComponent::paint(juce::Graphics &g) { paintBackground(g, 0, 0, getWidth(), getHeight()); }

void DataViewComponent::paintBackground(juce::Graphics &g, int, int, int width, int height) {
  if (!dataview_ || !table_) return;
  const int n = getNumListRows();
  const int rh = std::max(1, (int)std::lround(rowHeight_));
  int y = (int)(std::lround(rowHeight_ * n) + table_->getHeaderHeight());
  juce::Graphics::ScopedSaveState save(g);
  g.reduceClipRegion(0, 0, width, height);
  t_jdataview *x = view();
  for (int k = n; y <= height; ++k, y += rh) {
    if (x->usegradient) {
      g.setGradientFill(juce::ColourGradient(rowColour(nullptr, 0), 0, (float)y, rowColour(nullptr, 1), 0,
                                             (float)(y + rh), false));
    } else {
      g.setColour(rowColour(nullptr, k));
    }
    g.fillRect(0, y, width, rh);
  }
}

void DataViewComponent::paintRowBackground(juce::Graphics &g, int listRow, int width, int height, bool selected) {
  if (!dataview_) return;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  if (!rowToSectionAndRow(listRow, &s, &row)) return;
  if (row < 0) paintSectionHeader(g, s, width, height);
  else paintSectionRowBackground(g, s, row, listRow, width, height, selected);
}

void DataViewComponent::paintSectionHeader(juce::Graphics &g, t_jdv_section *s, int width, int height) {
  t_jdataview *x = view();
  g.setColour(colourOf(x->headerbgcolor));
  g.fillRect(0, 0, width, height);
  g.setColour(colourOf(x->headerlinecolor));
  if (x->drawheadertopline) g.fillRect(0, 0, width, 1);
  if (x->drawheaderbottomline) g.fillRect(0, height - 1, width, 1);
  g.setColour(colourOf(x->headertextcolor));
  g.setFont(juce::Font(systemfontsym()->s_name, 15.0f, juce::Font::plain));
  g.drawText(s->name ? s->name->s_name : "", 4, 0, width - 8, height, juce::Justification::centredLeft, true);
}

void DataViewComponent::paintSectionRowBackground(juce::Graphics &g, t_jdv_section *s, t_atom_long row, int listRow,
                                                  int width, int height, bool selected) {
  t_jdataview *x = view();
  const int top = (int)x->rowinsettop, bottom = (int)x->rowinsetbottom;
  const int fillH = height - top - bottom;
  if (selected && !x->customselectcolor) {
    juce::Colour c = colourOf(x->selectcolor);
    if (!hasKeyboardFocus(true)) c = c.withMultipliedAlpha(0.5f);
    if (x->usegradient) g.setGradientFill(juce::ColourGradient(c.brighter(0.5f), 0, 0, c, 0, (float)height, false));
    else g.setColour(c);
    g.fillRect(0, top, width, fillH);
    return;
  }
  void *ref = rowRef(s, row);
  auto lines = [&](int lx, int lw) {
    g.setColour(juce::Colours::white);
    if (top > 0) g.fillRect(lx, 0, lw, 1);
    if (bottom > 0) g.fillRect(lx, height - 1, lw, 1);
  };
  const juce::Colour rc = rowColour(ref, listRow);
  if (t_object *cl = client(); cl && answers(cl, "getcellcolor")) {
    auto &header = table_->getHeader();
    int right = 0;
    for (int i = 0, n = header.getNumColumns(true); i < n; ++i) {
      const int id = header.getColumnIdOfIndex(i, true);
      const auto r = header.getColumnPosition(i);
      t_jcolumn *c = column(id);
      // Preset to the row colour: a client that answers without filling
      // it must not paint whatever the stack held.
      t_jrgba colour{rc.getFloatRed(), rc.getFloatGreen(), rc.getFloatBlue(), rc.getFloatAlpha()};
      if (ref) object_method(cl, ps_getcellcolor, c ? c->name : nullptr, ref, asArg(listRow & 1), &colour);
      g.setColour(colourOf(colour));
      g.fillRect(r.getX(), top, r.getWidth(), fillH);
      lines(r.getX(), r.getWidth());
      g.setColour(colourOf(colour));
      right = r.getRight();
    }
    if (right < width) {
      g.setColour(rc);
      g.fillRect(right, top, width - right, fillH);
      lines(right, width - right);
    }
    return;
  }
  if (x->usegradient) {
    g.setGradientFill(
        juce::ColourGradient(rowColour(nullptr, 0), 0, 0, rowColour(nullptr, 1), 0, (float)height, false));
  } else {
    g.setColour(rc);
  }
  g.fillRect(0, top, width, fillH);
  lines(0, width);
}

void DataViewComponent::paintCell(juce::Graphics &g, int listRow, int columnId, int width, int height, bool) {
  if (!dataview_) return;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  if (!rowToSectionAndRow(listRow, &s, &row) || row < 0) return;
  paintSectionCell(g, s, row, column(columnId), width, height);
}

void DataViewComponent::paintSectionCell(juce::Graphics &g, t_jdv_section *s, t_atom_long row, t_jcolumn *c,
                                         int width, int height) {
  t_jdataview *x = view();
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (c && c->custompaint) {
    customPaint(c->custompaint, g, s, row, c->id, width, height, isSectionRowSelected(s, row));
  } else if (c && ref && cl) {
    char text[2048];
    askText(cl, c->name, ref, text, (long)sizeof text);
    juce::Colour ink;
    getSectionCellTextColour(s, row, c->id, ink);
    long style = 0;
    getSectionCellTextStyle(s, row, c->id, style);
    const double indent = getSectionCellIndent(s, row, c->id);
    const bool infoHere = infoButton_ && infoButton_->isForCell(s, row, c->id);
    drawTextInCell(g, ink, text, indent, width - indent, height, style, infoHere);
  }
  if (x->drawgrid) {
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(width - 1, 0, 1, height);
  }
  if (x->paintcellseparator) {
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.fillRect(0, height - 1, width, 1);
  }
}

void DataViewComponent::getSectionCellTextColour(t_jdv_section *s, t_atom_long row, int columnId, juce::Colour &out) {
  t_jcolumn *c = column(columnId);
  t_jrgba ink{};
  jdataview_getcelltextcolor(dataview_, c ? c->name : nullptr, rowRef(s, row), &ink);
  out = colourOf(ink);
}

void DataViewComponent::getSectionCellTextStyle(t_jdv_section *s, t_atom_long row, int columnId, long &style) {
  style = 0;
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (!c || !ref || !cl || !c->celltextstylemsg || !clientAnswers(c->celltextstylemsg)) return;
  t_atom_long st = 0, second = 0;
  object_method(cl, c->celltextstylemsg, c->name, ref, &st, &second);
  style = (long)st;
}

double DataViewComponent::getSectionCellIndent(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (!c || c->indentspacing == 0 || !ref || !cl) return 0;
  return c->indentspacing * (double)(intptr_t)object_method(cl, ps_getcellindentlevel, c->name, ref);
}

int DataViewComponent::drawTextInCell(juce::Graphics &g, const juce::Colour &colour, char *text, double x,
                                      double width, double height, long style, bool roomForInfoButton) {
  juce::Font f = font_;
  if (style)
    f = f.withStyle((style & 1 ? juce::Font::bold : 0) | (style & 2 ? juce::Font::italic : 0) |
                    (style & 4 ? juce::Font::underlined : 0));
  const double gap = roomForInfoButton ? 0.5 * height + 7 : 0;
  const juce::String t = juce::String::fromUTF8(text ? text : "");
  g.setFont(f);
  g.setColour(colour);
  g.drawText(t, (int)std::lround(x) + 4, 0, (int)std::lround(width - gap - 4), (int)std::lround(height),
             juce::Justification::centredLeft, true);
  return (int)std::ceil(f.getStringWidthFloat(t));
}

// The zoom of the view's canvas when it is a zoomable component, else none.
static juce::AffineTransform viewZoom(t_object *patcherview) {
  juce::Component *comp = nullptr;
  if (patcherview && zgetfn(patcherview, ps_getcomponent)) object_method(patcherview, ps_getcomponent, &comp);
  if (auto *z = dynamic_cast<ZoomableComponent *>(comp)) return z->getZoomController().getTransform();
  return {};
}

void DataViewComponent::customPaint(t_symbol *message, juce::Graphics &g, t_jdv_section *s, t_atom_long row,
                                    int columnId, int width, int height, bool selected) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (!message || !c || !ref || !cl || !patcherview_) return;
  method m = object_method_direct_getmethod(cl, message);
  if (!m) return;
  auto *target = static_cast<t_object *>(object_method_direct_getobject(cl, message));
  t_jgraphics *jg = jgraphics_create_internal(g, viewZoom(patcherview_), width, height);
  if (!jg) return;
  patcherview_set_jgraphics(patcherview_, jg);
  zel::invoke<void>(m, target ? target : cl, patcherview_, c->name, ref, selected ? 1L : 0L, (long)row, (double)width,
                    (double)height);
  patcherview_set_jgraphics(patcherview_, nullptr);
  jgraphics_destroy(jg);
}

void DataViewComponent::paintCellIcon(juce::Graphics &g, t_symbol *col, void *row, int width, int height) {
  t_object *cl = client();
  if (!cl || !col || !row) return;
  t_jsurface *icon = nullptr;
  object_method(cl, ps_getcellicon, col, row, &icon);
  if (!icon) return;
  t_jgraphics *jg = jgraphics_create_internal(g, viewZoom(patcherview_), width, height);
  if (!jg) return;
  const double w = jgraphics_image_surface_get_width(icon), h = jgraphics_image_surface_get_height(icon);
  jgraphics_image_surface_draw(jg, icon, t_rect{0, 0, w, h}, t_rect{1, 1, w, h});
  jgraphics_destroy(jg);
}

void DataViewComponent::paintOverChildren(juce::Graphics &g) {
  t_object *cl = client();
  if (!cl || !patcherview_ || !answers(cl, "haspaintoverchildren")) return;
  if (!object_method(cl, ps_haspaintoverchildren)) return;
  t_jgraphics *jg = jgraphics_create_internal(g, juce::AffineTransform(), getWidth(), getHeight());
  if (!jg) return;
  patcherview_set_jgraphics(patcherview_, jg);
  object_method(cl, ps_performpaintoverchildren, patcherview_);
  patcherview_set_jgraphics(patcherview_, nullptr);
  jgraphics_destroy(jg);
}

bool DataViewComponent::clientAnswers(t_symbol *msg) const { return zel::dataview::clientAnswers(client(), msg); }

int DataViewComponent::getColumnAutoSizeWidthForSection(t_jdv_section *s, int columnId) {
  t_jcolumn *c = column(columnId);
  if (!c) return 100;
  if (!c->autosize) return c->width ? (int)c->width : 100;
  const char *caption = captionOf(c);
  float m = std::max(32.0f, font_.getStringWidthFloat(juce::String::fromUTF8(caption)));
  t_object *cl = client();
  for (t_atom_long r = 0, n = rowsOf(s); cl && r < n; ++r) {
    void *ref = rowRef(s, r);
    char text[2048];
    askText(cl, c->name, ref, text, (long)sizeof text);
    t_atom_long type = 0, flags = 0;
    t_symbol *option = ps_;
    if (c->rowcomponentmsg && ref) object_method(cl, c->rowcomponentmsg, c->name, ref, &type, &flags, &option);
    if (text[0]) m = std::max(m, font_.getStringWidthFloat(juce::String::fromUTF8(text)) + (type == 5 ? 20.0f : 0.0f));
  }
  return (int)std::ceil(m) + 8;
}

int DataViewComponent::getColumnAutoSizeWidth(int columnId) {
  return getColumnAutoSizeWidthForSection(zel::dataview::firstSection(view()), columnId);
}

juce::String DataViewComponent::getCellTooltip(int listRow, int columnId) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = column(columnId);
  t_object *cl = client();
  if (!c || !cl || !rowToSectionAndRow(listRow, &s, &row)) return {};
  void *ref = rowRef(s, row);
  if (!ref) return {};
  const auto r = table_->getCellPosition(columnId, listRow, true);
  double rect[4] = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
  char text[2048];
  text[0] = 0;
  object_method(cl, ps_getcelltooltip, c->name, ref, rect, text, asArg((long)sizeof text));
  text[sizeof text - 1] = 0;
  return juce::String::fromUTF8(text);
}

//==============================================================================
// Hover: the Clue once per cell entered.
void DataViewComponent::hoverAt(const juce::MouseEvent &e) {
  if (!dataview_ || !table_) return;
  const auto p = e.getEventRelativeTo(table_.get()).getPosition();
  const int listRow = table_->getRowContainingPosition(p.x, p.y);
  const int id = p.y >= table_->getHeaderHeight() ? table_->getHeader().getColumnIdAtX(p.x) : 0;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  const bool onCell = listRow >= 0 && id > 0 && rowToSectionAndRow(listRow, &s, &row) && row >= 0;
  // Leaving a painted cell other than into its button takes the button away.
  if (infoButton_ && !(onCell && infoButton_->isForCell(s, row, id)) &&
      !infoButton_->getScreenBounds().contains(e.getScreenPosition()))
    infoButton_.reset();
  if (!onCell) {
    if (hoverRow_ >= 0) zel::uikit::links::jclue_clear();
    hoverRow_ = hoverColumn_ = -1;
    return;
  }
  mouseMovedInSectionCell(s, row, id, e);
}

void DataViewComponent::mouseEnteredSectionCell(t_jdv_section *s, t_atom_long row, int columnId,
                                                const juce::MouseEvent &e) {
  if (!dataview_ || !table_) return;
  hoverRow_ = sectionAndRowToRow(s, row);
  hoverColumn_ = columnId;
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  if (c && ref) {
    const auto p = e.getEventRelativeTo(table_.get()).getPosition();
    jdataview_cellenter(dataview_, c->name, ref, p.x, p.y);
  }
  auto *window = dynamic_cast<juce::TopLevelWindow *>(getTopLevelComponent());
  if (!c || !c->showinfobutton || !window || !window->isActiveWindow()) return;
  if (infoButton_ && infoButton_->isForCell(s, row, columnId)) return;
  infoButton_.reset();
  const int listRow = sectionAndRowToRow(s, row);
  const auto cell = table_->getCellPosition(columnId, listRow, true);
  const auto tableOnScreen = table_->getScreenPosition();
  const int d = (int)(0.5 * cell.getHeight());
  const int textWidth = (int)getSectionCellTextWidth(s, row, columnId);
  const int indent = (int)getSectionCellIndent(s, row, columnId);
  const int x = cell.getX() + tableOnScreen.x + 2 +
                std::min(textWidth + indent + 7, (int)(cell.getWidth() - (0.5 * cell.getHeight() + 4)));
  const int y = cell.getY() + tableOnScreen.y + (int)(0.2 * cell.getHeight()) + 2;
  juce::Colour ink;
  getSectionCellTextColour(s, row, columnId, ink);
  infoButton_ = std::make_unique<InfoButtonComponent>(this, juce::Rectangle<int>(x, y, d, d), rowColour(ref, listRow),
                                                      ink);
  infoButton_->setCell(s, row, columnId);
  infoButton_->startTimer(200);
  repaint();
}

float DataViewComponent::getSectionCellTextWidth(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = column(columnId);
  char text[1024];
  askText(client(), c ? c->name : nullptr, rowRef(s, row), text, (long)sizeof text);
  long style = 0;
  getSectionCellTextStyle(s, row, columnId, style);
  juce::Font f = font_;
  if (style)
    f = f.withStyle((style & 1 ? juce::Font::bold : 0) | (style & 2 ? juce::Font::italic : 0) |
                    (style & 4 ? juce::Font::underlined : 0));
  return f.getStringWidthFloat(juce::String::fromUTF8(text));
}

void DataViewComponent::getCellClue(t_jdv_section *s, t_atom_long row, int columnId, char **text) {
  *text = nullptr;
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (!c || !ref || !cl || !c->cellcluemsg) return;
  char *title = nullptr;
  char ismessage = 0, usertext = 0;
  object_method(cl, c->cellcluemsg, c->name, ref, &title, text, &ismessage, &usertext);
}

void DataViewComponent::mouseMovedInSectionCell(t_jdv_section *s, t_atom_long row, int columnId,
                                                const juce::MouseEvent &e) {
  if (sectionAndRowToRow(s, row) == hoverRow_ && columnId == hoverColumn_) return;
  mouseEnteredSectionCell(s, row, columnId, e);
}

void DataViewComponent::mouseExitedSectionCell(t_jdv_section *, t_atom_long, int, const juce::MouseEvent &e) {
  zel::uikit::links::jclue_clear();
  hoverRow_ = hoverColumn_ = -1;
  if (infoButton_ && !infoButton_->getScreenBounds().contains(e.getScreenPosition())) infoButton_.reset();
}

void DataViewComponent::mouseMove(const juce::MouseEvent &e) {
  // Over a cell component the cell itself tells where the mouse is.
  if (e.eventComponent && e.eventComponent->findParentComponentOfClass<DataTableComponent>()) return;
  if (dynamic_cast<DataTableComponent *>(e.eventComponent)) return;
  hoverAt(e);
}

void DataViewComponent::mouseExit(const juce::MouseEvent &e) {
  if (table_ && table_->getLocalBounds().contains(e.getEventRelativeTo(table_.get()).getPosition())) return;
  if (hoverRow_ >= 0) zel::uikit::links::jclue_clear();
  hoverRow_ = hoverColumn_ = -1;
  if (infoButton_ && !infoButton_->getScreenBounds().contains(e.getScreenPosition())) infoButton_.reset();
}

//==============================================================================
// Clicks and selection.
void DataViewComponent::cellClicked(int listRow, int columnId, const juce::MouseEvent &e) {
  if (!dataview_) return;
  table_->grabKeyboardFocus();
  repaint();
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = column(columnId);
  t_object *cl = client();
  if (!c || !cl || !rowToSectionAndRow(listRow, &s, &row) || !table_->isRowSelected(listRow)) return;
  void *ref = rowRef(s, row);
  if (!ref) return;
  if (answers(cl, "selected")) object_method(cl, ps_selected, c->name, ref);
  if (c->cellclickmsg) {
    if (method m = object_method_direct_getmethod(cl, c->cellclickmsg)) {
      auto *target = static_cast<t_object *>(object_method_direct_getobject(cl, c->cellclickmsg));
      zel::invoke<void>(m, target ? target : cl, c->name, ref, (double)e.x, (double)e.y);
    }
  }
}

void DataViewComponent::cellDoubleClicked(int listRow, int columnId, const juce::MouseEvent &) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = column(columnId);
  t_object *cl = client();
  if (!c || !cl || !rowToSectionAndRow(listRow, &s, &row)) return;
  if (void *ref = rowRef(s, row); ref && answers(cl, "doubleclick")) object_method(cl, ps_doubleclick, c->name, ref);
}

void DataViewComponent::backgroundClicked(const juce::MouseEvent &) { deselectAllRows(); }

void DataViewComponent::selectedRowsChanged(int last) {
  t_object *cl = client();
  if (!cl) return;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  if (last >= 0 && rowToSectionAndRow(last, &s, &row) && row >= 0) {
    if (void *ref = rowRef(s, row); ref && answers(cl, "selectedrow")) object_method(cl, ps_selectedrow, ref);
  } else if (answers(cl, "unselected")) {
    object_method(cl, ps_unselected);
  }
}

void DataViewComponent::notifySectionCellClicked(t_jdv_section *s, t_atom_long row, int columnId) {
  const int listRow = sectionAndRowToRow(s, row);
  if (!dataview_ || !table_ || listRow < 0) return;
  const auto mods = juce::ModifierKeys::getCurrentModifiers();
  const bool multiple = view()->canselectmultiple != 0;
  if (multiple && mods.isCommandDown()) {
    table_->flipRowSelection(listRow);
    if (!table_->isRowSelected(listRow)) return;
  } else {
    table_->selectRow(listRow, false, !(multiple && mods.isShiftDown()));
  }
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  if (t_object *cl = client(); cl && c && ref && answers(cl, "selected")) object_method(cl, ps_selected, c->name, ref);
}

void DataViewComponent::notifySectionCellContextualClicked(t_jdv_section *s, t_atom_long row, int columnId) {
  const int listRow = sectionAndRowToRow(s, row);
  if (!dataview_ || !table_ || listRow < 0) return;
  table_->selectRow(listRow, false, true);
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  if (t_object *cl = client(); cl && c && ref) object_method(cl, ps_contextualclick, c->name, ref);
}

bool DataViewComponent::isSectionRowSelected(t_jdv_section *s, t_atom_long row) const {
  const int listRow = sectionAndRowToRow(s, row);
  return table_ && listRow >= 0 && table_->isRowSelected(listRow);
}

void DataViewComponent::focusOfChildComponentChanged(FocusChangeType) {
  const bool has = hasKeyboardFocus(true);
  if (has == hadFocus_) return;
  hadFocus_ = has;
  if (table_) table_->repaint();
  if (!dataview_ || !view()->keyfocusable) return;
  if (t_object *cl = client()) object_method(cl, gensym(has ? "focusgained" : "focuslost"), patcherview_);
}

//==============================================================================
// Keys.
void DataViewComponent::returnKeyPressed(int last) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  if (!dataview_ || !table_ || !rowToSectionAndRow(last, &s, &row) || row < 0) return;
  returnKeyPressedInSection(s, row);
}

void DataViewComponent::returnKeyPressedInSection(t_jdv_section *s, t_atom_long row) {
  if (!dataview_ || !table_ || !isSectionRowSelected(s, row)) return;
  auto cellOf = [&](int id) { return dynamic_cast<DataTableComponent *>(getSectionCellComponent(s, id, row)); };
  if (t_jcolumn *rc = view()->returnkeycolumn) {
    if (DataTableComponent *cell = cellOf(rc->id)) cell->returnKeyPressed();
    return;
  }
  auto &header = table_->getHeader();
  juce::Component::SafePointer<DataViewComponent> self(this);
  for (int i = 0, n = header.getNumColumns(true); i < n && self; ++i)
    if (DataTableComponent *cell = cellOf(header.getColumnIdOfIndex(i, true)); cell && cell->returnKeyPressed()) return;
}

bool DataViewComponent::otherKeyPressedInSection(const juce::KeyPress &key, t_jdv_section *s, t_atom_long) {
  if (!dataview_) return false;
  // The exact counter: the approximate one stands still while no message
  // runs, and a pause would not count.
  const uint32_t now = juce::Time::getMillisecondCounter();
  if (now - lastKeyTime_ > 1000) {
    typeAhead_.clear();
    char empty[1] = "";
    jdataview_keynavigate(dataview_, empty);
  }
  if (key.getKeyCode() == juce::KeyPress::tabKey) return true;
  if (key.getKeyCode() == juce::KeyPress::spaceKey && s) return true;
  const juce::juce_wchar ch = key.getTextCharacter();
  if (ch > ' ' && !juce::CharacterFunctions::isWhitespace(ch)) {
    typeAhead_ += juce::String::charToString(ch);
    lastKeyTime_ = now;
    std::string text = typeAhead_.toStdString();
    jdataview_keynavigate(dataview_, text.data());
  }
  return false;
}

bool DataViewComponent::keyPressed(const juce::KeyPress &key, juce::Component *) {
  if (!dataview_ || !table_ || ignoreKeys_) return false;
  const int last = table_->getLastRowSelected();
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  const bool onRow = last >= 0 && rowToSectionAndRow(last, &s, &row);
  if (!onRow) {
    if (key.getKeyCode() == juce::KeyPress::returnKey) return false;
    return otherKeyPressedInSection(key, nullptr, 0);
  }
  const int code = key.getKeyCode();
  if (code == juce::KeyPress::returnKey || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
      code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey || code == juce::KeyPress::pageUpKey ||
      code == juce::KeyPress::pageDownKey || code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    return false;
  return otherKeyPressedInSection(key, s, row);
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
    if (!rowToSectionAndRow(rows[i], &s, &row) || row < 0) continue;
    void *ref = rowRef(s, row);
    if (!ref) continue;
    auto *o = static_cast<t_object *>(object_method(cl, ps_getrowobject, ref));
    if (!o) continue;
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
    if (!drag && !(drag = jdrag_new())) return {};
    jdrag_addsource(drag, o, 0);
  }
  return drag ? juce::String::fromUTF8(jdrag_tostring(drag)) : juce::String();
}

juce::var DataViewComponent::getDragSourceDescription(const juce::SparseSet<int> &rows) {
  const juce::String d = getSectionDragSourceDescription(rows);
  return d.isEmpty() ? juce::var() : juce::var(d);
}

t_object *DataViewComponent::getDragReceiver() {
  t_object *cl = client();
  return cl ? static_cast<t_object *>(object_method(cl, ps_dragreceiver)) : nullptr;
}

//==============================================================================
// Cell hosting: types 1 to 5 make cells; any other type is painted.
juce::Component *DataViewComponent::newCustomComponent(int type, long flags, t_symbol *option) {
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

juce::Component *DataViewComponent::refreshComponentForCell(int listRow, int columnId, bool, juce::Component *existing) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = column(columnId);
  t_object *cl = client();
  // The table's own stand-ins for painted cells are not ours to keep.
  auto *cell = dynamic_cast<DataTableComponent *>(existing);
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
    wasEditing = false;
  }
  cell->setMouseClickGrabsKeyboardFocus(false);
  cell->setAddress(s, row, columnId);
  juce::Component::SafePointer<DataTableComponent> kept(cell);
  cell->setState();
  if (!kept) return nullptr;
  cell->setRowRef(ref);
  cell->initialize();
  // The new cell is not on screen yet: its editor opens once the table holds it.
  if (wasEditing)
    juce::MessageManager::callAsync([kept] {
      if (kept) kept->edit();
    });
  return kept.getComponent();
}

// A cell with a component is refreshed through the table (which owns the
// component and may swap it); a painted cell needs nothing.
void DataViewComponent::refreshCell(t_celldesc *d, juce::Rectangle<int> *area) {
  if (!d || !table_) return;
  const int listRow = sectionAndRowToRow(d->section, d->row);
  if (listRow < 0) return;
  if (!dynamic_cast<DataTableComponent *>(table_->getCellComponent((int)d->column, listRow))) return;
  const auto cell = table_->getCellPosition((int)d->column, listRow, true);
  *area = area->isEmpty() ? cell : area->getUnion(cell);
}

juce::Component *DataViewComponent::getSectionCellComponent(t_jdv_section *s, int columnId, t_atom_long row) const {
  const int listRow = sectionAndRowToRow(s, row);
  juce::Component *c = table_ && listRow >= 0 ? table_->getCellComponent(columnId, listRow) : nullptr;
  return dynamic_cast<DataTableComponent *>(c);
}

void DataViewComponent::enableRowInSection(t_jdv_section *s, t_atom_long row, bool enable) {
  if (!table_) return;
  auto &header = table_->getHeader();
  for (int i = 0, n = header.getNumColumns(true); i < n; ++i)
    if (juce::Component *c = getSectionCellComponent(s, header.getColumnIdOfIndex(i, true), row)) c->setEnabled(enable);
}

void DataViewComponent::setSectionCellEnabled(t_jdv_section *s, t_atom_long row, int columnId, bool enable) {
  if (juce::Component *c = getSectionCellComponent(s, columnId, row)) c->setEnabled(enable);
}

void DataViewComponent::editSectionCell(t_jdv_section *s, t_atom_long row, int columnId) {
  scrollToEnsureRowIsOnscreen(sectionAndRowToRow(s, row));
  if (auto *cell = dynamic_cast<DataTableComponent *>(getSectionCellComponent(s, columnId, row))) cell->edit();
}

void DataViewComponent::setEditingCell(DataTableComponent *cell, t_jdv_section *s, t_atom_long row, int columnId) {
  editingCell_ = cell;
  editedSection_ = s;
  editedRow_ = row;
  editedColumn_ = columnId;
}

void DataViewComponent::clearEditingCell(DataTableComponent *cell) {
  if (cell && cell != editingCell_) return;
  editingCell_ = nullptr;
  editedSection_ = nullptr;
  editedRow_ = -1;
  editedColumn_ = 0;
}

juce::TextEditor *DataViewComponent::getSectionCellTextEditor(t_jdv_section *s, t_atom_long row, int columnId) const {
  if (!editingCell_ || !getSectionCellComponent(s, columnId, row)) return nullptr;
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
  view()->inchange = 1;
}

void DataViewComponent::notifyEndChange(t_jdv_section *s, t_atom_long row, int columnId) {
  if (beingFreed_ || !dataview_) return;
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
  if (!c || !ref || !cl || !answers(cl, "getcelltextlength")) return -1;
  object_method(cl, ps_getcelltextlength, c->name, ref, length);
  return 0;
}

// The first atom of the client's value; false when it gives none.
static bool firstCellValue(t_object *cl, t_jcolumn *c, void *ref, t_atom *out) {
  if (!c || !ref || !cl) return false;
  t_atom values[16];
  t_atom_long count = 16;
  std::memset(values, 0, sizeof values);
  object_method(cl, ps_getcellvalue, c->name, ref, &count, values);
  if (count < 1) return false;
  *out = values[0];
  return true;
}

int DataViewComponent::getSectionCellIntegerValue(t_jdv_section *s, t_atom_long row, int columnId) {
  t_atom a;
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
    setSectionCellValues(s, row, columnId, parsed ? count : 0, parsed);
    if (parsed) sysmem_freeptr(parsed);
  }
}

bool DataViewComponent::getSliderDoubleClickValue(t_jdv_section *s, t_atom_long row, int columnId, double *value) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  // The count is preset to the room: a client without the method gives no value.
  if (!c || !ref || !cl || !answers(cl, "getcelldefaultvalue")) return false;
  t_atom values[16];
  t_atom_long count = 16;
  std::memset(values, 0, sizeof values);
  object_method(cl, ps_getcelldefaultvalue, c->name, ref, &count, values);
  if (count < 1 || count > 16) return false;
  *value = atom_getfloat(values);
  return true;
}

juce::String DataViewComponent::getSectionCellFilterVal(t_jdv_section *s, t_atom_long row, int columnId) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  t_object *cl = client();
  if (!c || !ref || !cl) return {};
  auto *sym = static_cast<t_symbol *>(object_method(cl, ps_getcellfilterval, c->name, ref));
  return sym ? juce::String::fromUTF8(sym->s_name) : juce::String();
}

juce::Colour DataViewComponent::getSectionItemBackgroundColour(t_jdv_section *s, t_atom_long row, bool) {
  if (!dataview_) return {};
  return rowColour(nullptr, sectionAndRowToRow(s, row));
}

void DataViewComponent::setSectionCellValues(t_jdv_section *s, t_atom_long row, int columnId, long count, t_atom *values) {
  t_jcolumn *c = column(columnId);
  void *ref = rowRef(s, row);
  if (t_object *cl = client(); cl && c && ref && c->valuemsg)
    object_method(cl, c->valuemsg, c->name, ref, asArg(count), values);
}
