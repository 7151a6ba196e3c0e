/*
 * Turns a notification's symbol into a handler that brings the JUCE table, its header, the painter
 * or the key handling in line with the data view. notificationHandler looks the symbol up, and the
 * handler it returns takes the component, an untyped data pointer and an Outcome. Handlers do
 * their part at once and leave the rest to the caller through the flags update, repaintAll and
 * passOn. What data points to depends on the notification: a column, a cell descriptor or a row
 * reference. NotificationRecord separately keeps the latest notifications in a ring.
 */
#include "dataview/DataViewNotifications.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "dataview/DataViewParts.h"
#include "dataview/DataViewComponent.h"
#include "dataview/DataViewPainter.h"
#include "dataview/DataViewKeys.h"
#include "dataview/jdataview.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

namespace zel::dataview {
namespace {

using namespace parts;

using Outcome = NotificationOutcome;

// The cast is unchecked, so a handler must be registered under a name whose data really is a
// column. The same holds for cellArg and cell descriptors.
t_jcolumn *columnArg(void *data) { return static_cast<t_jcolumn *>(data); }
t_celldesc *cellArg(void *data) { return static_cast<t_celldesc *>(data); }
t_jdataview *viewOf(DataViewComponent &c) { return reinterpret_cast<t_jdataview *>(c.getDataView()); }
// Dereferences the table without a test, so handlers that use it must run while the component has
// one.
juce::TableHeaderComponent &headerOf(DataViewComponent &c) { return c.getTable()->getHeader(); }
void updateAndRepaint(DataViewComponent &, void *, Outcome &o) { o.update = o.repaintAll = true; }
void nothing(DataViewComponent &, void *, Outcome &) {}

void wholeTable(DataViewComponent &c, void *, Outcome &o) {
  c.initializeTable();
  o.update = true;
}

void inset(DataViewComponent &c, void *, Outcome &o) {
  c.resized();
  o.update = true;
}

void columnAdded(DataViewComponent &c, void *d, Outcome &o) {
  c.addColumn(columnArg(d));
  o.update = true;
}

// Adds the column as columnAdded does, but asks for no update.
void columnAddedHidden(DataViewComponent &c, void *d, Outcome &) { c.addColumn(columnArg(d)); }

void columnDeleted(DataViewComponent &c, void *d, Outcome &o) {
  headerOf(c).removeColumn(columnArg(d)->id);
  o.update = true;
}

void columnMoved(DataViewComponent &c, void *d, Outcome &o) {
  auto &header = headerOf(c);
  t_jcolumn *col = columnArg(d);
  t_jcolumn *before = col->insertbefore ? jdataview_getnamedcolumn(c.getDataView(), col->insertbefore) : nullptr;
  // An index of -1 makes moveColumn put the column at the end. That happens when insertbefore is
  // unset, names no known column, names the column itself, or names one that is not in the header.
  const int at = before && before != col ? header.getIndexOfColumnId(before->id, false) : -1;
  if (header.getIndexOfColumnId(col->id, false) >= 0) header.moveColumn(col->id, at);
  o.update = true;
}

void columnNamed(DataViewComponent &c, void *d, Outcome &o) {
  c.setColumnName(columnArg(d), columnArg(d)->label);
  o.update = true;
}

void rowHeight(DataViewComponent &c, void *, Outcome &o) {
  // The fraction is dropped, not rounded: 18.7 becomes 18.
  c.setRowHeight(std::trunc(viewOf(c)->rowheight));
  o.update = true;
}

void columnWidth(DataViewComponent &c, void *d, Outcome &o) {
  auto &header = headerOf(c);
  t_jcolumn *col = columnArg(d);
  if (header.getIndexOfColumnId(col->id, false) >= 0) header.setColumnWidth(col->id, (int)col->width);
  // The header tells its listeners of a new width asynchronously. Calling the table's callback
  // directly lays out the cells now.
  c.getTable()->tableColumnsResized(&header);
  o.update = true;
}

void columnMinMax(DataViewComponent &c, void *d, Outcome &) {
  // The header takes width limits when a column is added, so the column is removed and added again
  // to pick up the new ones.
  headerOf(c).removeColumn(columnArg(d)->id);
  c.addColumn(columnArg(d));
}

// The header has no setter for flags: the column goes back in its place.
void columnFlags(DataViewComponent &c, void *d, Outcome &) {
  auto &header = headerOf(c);
  t_jcolumn *col = columnArg(d);
  if (int at = header.getIndexOfColumnId(col->id, false); at >= 0) {
    // Read before the removal, because the header forgets the width with the column. Using the
    // header's width rather than col->width keeps a size the user has dragged.
    const int width = header.getColumnWidth(col->id);
    header.removeColumn(col->id);
    // A negative minimum becomes 0, and a maximum of 0 or less becomes -1, which JUCE takes as no
    // limit. Passing at restores the position among all columns, hidden ones included.
    header.addColumn(captionOf(col), col->id, width, (int)std::max<t_atom_long>(0, col->minwidth),
                     col->maxwidth > 0 ? (int)col->maxwidth : -1, c.determineColumnFlags(col), at);
  }
}

void visibility(DataViewComponent &c, void *d, Outcome &o) {
  auto &header = headerOf(c);
  t_jcolumn *col = columnArg(d);
  // The model stores hidden and the header wants visible, hence the negation. A column missing
  // from the header is skipped.
  if (header.getIndexOfColumnId(col->id, false) >= 0) header.setColumnVisible(col->id, !col->hidden);
  o.update = true;
}

void fontName(DataViewComponent &c, void *, Outcome &o) {
  t_jdataview *x = viewOf(c);
  c.painter().setFontName(x->fontname ? x->fontname : systemfontsym());
  o.update = true;
}

void fontSize(DataViewComponent &c, void *, Outcome &o) {
  c.painter().setFontSize((float)viewOf(c)->fontsize);
  o.update = true;
}

void canSelect(DataViewComponent &c, void *, Outcome &) {
  c.getTable()->setMultipleSelectionEnabled(viewOf(c)->canselectmultiple != 0);
}

void showRow(DataViewComponent &c, void *d, Outcome &) {
  t_jdv_section *s = nullptr;
  // Here data is a row reference, not a cell descriptor. The lookup also yields the section, and
  // if that stays null nothing scrolls.
  const t_atom_long row = jdataview_row2id(c.getDataView(), d, &s);
  if (s) c.scrollToEnsureRowIsOnscreen(c.sectionAndRowToRow(s, row));
}

void selectCell(DataViewComponent &c, void *d, Outcome &) {
  c.selectRowInSection(cellArg(d)->section, cellArg(d)->row, true);
}

// Only cells with components need the table: a painted cell is passed on.
void repaintArea(DataViewComponent &c, const juce::Rectangle<int> &area, Outcome &o) {
  // An empty area means refreshCell supplied no rectangle to repaint. The table is then left alone
  // and passOn is turned off.
  if (area.isEmpty()) {
    o.passOn = false;
    return;
  }
  c.getTable()->updateContent();
  c.getTable()->repaint(area);
}

void oneCell(DataViewComponent &c, void *d, Outcome &o) {
  juce::Rectangle<int> area;
  c.refreshCell(cellArg(d), &area);
  repaintArea(c, area, o);
}

void wholeColumn(DataViewComponent &c, void *d, Outcome &o) {
  t_celldesc *desc = cellArg(d);
  juce::Rectangle<int> area;
  for (t_atom_long r = 0, k = rowsOf(desc->section); r < k; ++r) {
    // Works on a copy, so the sender's descriptor keeps its own row. A section of three rows
    // refreshes rows 0, 1 and 2 and then repaints once; a section without rows leaves the area
    // empty and ends with passOn false.
    t_celldesc one = *desc;
    one.row = r;
    c.refreshCell(&one, &area);
  }
  repaintArea(c, area, o);
}

void sortByColumn(DataViewComponent &c, void *d, Outcome &o) {
  // A sortdirection of 1 passes true, and every other value passes false.
  c.sortColumn(columnArg(d)->id, columnArg(d)->sortdirection == 1);
  o.update = true;
}

void resortRows(DataViewComponent &c, void *, Outcome &o) {
  c.resort();
  o.update = true;
}

void initRows(DataViewComponent &c, void *, Outcome &o) {
  c.resort();
  // Unlike resortRows, this also asks for a full repaint.
  o.update = o.repaintAll = true;
}

void rowEnabled(DataViewComponent &c, void *d, Outcome &) {
  c.enableRowInSection(cellArg(d)->section, cellArg(d)->row, cellArg(d)->value != 0);
}

void cellEnabled(DataViewComponent &c, void *d, Outcome &o) {
  t_celldesc *desc = cellArg(d);
  c.setSectionCellEnabled(desc->section, desc->row, (int)desc->column, desc->value != 0);
  o.update = o.repaintAll = true;
}

void editCell(DataViewComponent &c, void *d, Outcome &) {
  // Null data is accepted and does nothing. Otherwise the row is selected first, then the editor
  // is opened in its cell.
  if (t_celldesc *desc = cellArg(d)) {
    c.selectRowInSection(desc->section, desc->row, true);
    c.editSectionCell(desc->section, desc->row, (int)desc->column);
  }
}

void keyFocus(DataViewComponent &c, void *, Outcome &) {
  const bool focusable = viewOf(c)->keyfocusable != 0;
  c.getTable()->setWantsKeyboardFocus(focusable);
  // Set together with the table's own focus flag: the table stops asking for focus, and keyPressed
  // returns false for keys that still arrive.
  c.keys().setIgnoreKeys(!focusable);
}

void border(DataViewComponent &c, void *, Outcome &) {
  t_jdataview *x = viewOf(c);
  c.getTable()->setOutlineThickness((int)x->borderthickness);
  // Without a colour set in the model, the table keeps the outline colour it already has.
  if (x->bordercolorset) c.getTable()->setColour(juce::ListBox::outlineColourId, colourOf(x->bordercolor));
}

void wantFree(DataViewComponent &c, void *, Outcome &) { c.markBeingFreed(); }
void showAllColumns(DataViewComponent &c, void *, Outcome &) { c.showInvisibleColumns(); }
void useCharHeight(DataViewComponent &c, void *, Outcome &) { c.painter().useCharHeight(); }

void headerHeight(DataViewComponent &c, void *, Outcome &o) {
  // Rounded to the nearest pixel, unlike the row height: 22.5 becomes 23. resized then lays out
  // the component for the new header.
  c.getTable()->setHeaderHeight((int)std::lround(viewOf(c)->columnheaderheight));
  c.resized();
  o.update = true;
}

// Made once, at the first notification; two names have no fixed symbol.
const std::unordered_map<t_symbol *, NotificationHandler> &table() {
  // Keys are symbol addresses, which works because gensym returns the same pointer for the same
  // text. The ps_ symbols are read while the map is built, so they must be set before the first
  // lookup; one set later would not be found.
  static const std::unordered_map<t_symbol *, NotificationHandler> handlers = {
      {ps_update, wholeTable},
      {gensym("insetchanged"), inset},
      {ps_numrowschanged, updateAndRepaint},
      {ps_rowchanged, updateAndRepaint},
      {ps_cellschanged, updateAndRepaint},
      {ps_rowcolorchanged, updateAndRepaint},
      {ps_columnadded, columnAdded},
      {ps_columnadded_hidden, columnAddedHidden},
      {ps_columndeleted, columnDeleted},
      {ps_columnmoved, columnMoved},
      {ps_columnnamechanged, columnNamed},
      {ps_rowheightchanged, rowHeight},
      {ps_columnwidthchanged, columnWidth},
      {ps_columnminmaxchanged, columnMinMax},
      {ps_draggablechanged, columnFlags},
      {ps_sortablechanged, columnFlags},
      {ps_hideablechanged, columnFlags},
      {ps_visibilitychanged, visibility},
      {ps_fontnamechanged, fontName},
      {ps_fontsizechanged, fontSize},
      {ps_canselectchanged, canSelect},
      {ps_showrow, showRow},
      {ps_selectcell, selectCell},
      {gensym("1cellchanged"), oneCell},
      {ps_columnchanged, wholeColumn},
      {ps_sortcolumn, sortByColumn},
      {ps_resort, resortRows},
      {ps_init, initRows},
      {ps_rowenabled, rowEnabled},
      {ps_cellenabled, cellEnabled},
      {ps_editcell, editCell},
      {ps_keyfocuschanged, keyFocus},
      {ps_borderchanged, border},
      {ps_wantfree, wantFree},
      {ps_showallcolumns, showAllColumns},
      {ps_usecharheight, useCharHeight},
      {ps_columnheaderheightchanged, headerHeight},
      {ps_cancopychanged, nothing},
      {ps_canpastechanged, nothing},
  };
  return handlers;
}

}  // namespace

// Returns null for a null or unknown name, so the caller must test the result. Names mapped to
// nothing are known and get a real handler that changes nothing.
NotificationHandler notificationHandler(t_symbol *name) {
  if (!name) return nullptr;
  const auto &t = table();
  const auto it = t.find(name);
  return it == t.end() ? nullptr : it->second;
}

// Once the ring is full, next_ points at the oldest entry and the new one overwrites it. The data
// pointer is kept as a bare value and gives no claim on what it points to.
void NotificationRecord::add(t_symbol *name, void *data) {
  ring_[next_] = {name, data};
  next_ = (next_ + 1) % limit;
  if (size_ < limit) ++size_;
}

std::vector<std::pair<std::string, void *>> NotificationRecord::entries() const {
  std::vector<std::pair<std::string, void *>> out;
  out.reserve(size_);
  for (size_t i = 0; i < size_; ++i) {
    // Walks from oldest to newest. With a limit of 4 and six additions, next_ is 2 and size_ is 4,
    // so the slots read are 2, 3, 0 and 1, holding the third to the sixth. Adding limit before
    // subtracting size_ keeps the index from going below zero.
    const auto &[name, data] = ring_[(next_ + limit - size_ + i) % limit];
    // The name is copied out as text, and a null name becomes an empty string. The data pointer
    // may be stale by now, so treat it as an address to show, not to follow.
    out.emplace_back(name ? name->s_name : "", data);
  }
  return out;
}

}  // namespace zel::dataview
