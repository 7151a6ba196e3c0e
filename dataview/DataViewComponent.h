// The on-screen table of one data view in one patcher view. It owns a
// TableListBox and is its model: sections are laid out as list rows (a
// visible section header is a row of its own), every text, value and colour
// comes from the data view's client, and the model's notifications become
// table updates. Its concerns have classes of their own, which see it only
// through its public face: the notifications' table (DataViewNotifications),
// painting (DataViewPainter), hover (DataViewHover), keys and focus
// (DataViewKeys) and selection (DataViewSelection). Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataview/DataViewClientAnswers.h"
#include "dataview/DataViewHover.h"
#include "dataview/DataViewKeys.h"
#include "dataview/DataViewNotifications.h"
#include "dataview/DataViewPainter.h"
#include "dataview/DataViewSelection.h"
#include "dataview/jdataview_internal.h"
#include "uikit/DragRecipient.h"
#include "zel/dictionary.h"

class DataTableComponent;
class DataViewComponent;
class InfoButtonComponent;
class TableHeaderCaptionTracker;

// Catches clicks over the table for its target (a cell's open pop-up).
class DataViewClickScreenComponent : public juce::Component {
 public:
  DataViewClickScreenComponent(DataViewComponent *owner, t_object *target) : owner_(owner), target_(target) {}
  ~DataViewClickScreenComponent() override;
  void mouseDown(const juce::MouseEvent &) override;
  t_object *getTarget() const { return target_; }

 private:
  DataViewComponent *owner_;
  t_object *target_;
};

class DataViewComponent : public juce::Component,
                          public juce::TableListBoxModel,
                          public juce::ComponentListener,
                          public juce::TableHeaderComponent::Listener,
                          public juce::KeyListener,
                          public DragRecipient {
 public:
  explicit DataViewComponent(t_object *dataview);
  ~DataViewComponent() override;

  /** Builds the table for the patcher view (called once, right after construction). */
  void patchervis(t_object *patcherview);
  t_object *getPatcherView() const { return patcherview_; }
  /** The data view went: from now on the component paints nothing and sends nothing. */
  void forgetDataView();
  t_object *getDataView() const { return dataview_; }
  t_object *getClient() const { return client(); }
  t_jcolumn *getColumn(int id) const { return column(id); }
  /** Entry r of the section's rows; null past its end. */
  void *rowRefOf(t_jdv_section *s, t_atom_long row) const { return rowRef(s, row); }
  bool paintsCellSeparator() const { return dataview_ && view()->paintcellseparator; }
  bool isSectionRowSelected(t_jdv_section *s, t_atom_long row) const { return selection_.isSelected(s, row); }
  // Whether the client answers a message, asked once per client.
  bool clientAnswers(DataViewClientAnswers::Message m) { return answers_.answers(client(), m); }
  bool clientAnswers(t_symbol *msg) { return answers_.answers(client(), msg); }

  DataViewPainter &painter() { return painter_; }
  DataViewKeys &keys() { return keys_; }

  /** Every notification of the model, through jdataview_compnotify. */
  void handleNotification(t_object *dataview, t_symbol *name, void *data);

  juce::TableListBox *getTable() const { return table_.get(); }

  //==============================================================================
  // Sections laid out as list rows.
  int getNumListRows() const;
  int sectionAndRowToRow(t_jdv_section *s, t_atom_long row) const;
  bool rowToSectionAndRow(int listRow, t_jdv_section **s, t_atom_long *row) const;
  int getNumRowsOnScreen() const;

  // Selection.
  void **getSelection() const { return selection_.rows(); }
  int getNumSelectedRows() const { return selection_.count(); }
  void selectRowInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers) {
    selection_.selectInSection(s, row, deselectOthers);
  }
  void selectListRow(int row, bool deselectOthers) { selection_.selectListRow(row, deselectOthers); }
  void deselectAllRows() { selection_.deselectAll(); }

  //==============================================================================
  // What the model's notifications change beside the header.
  void setRowHeight(double h);
  void markBeingFreed() { beingFreed_ = true; }
  // Adds the cell's area to *area when the cell has a component to refresh.
  void refreshCell(t_celldesc *d, juce::Rectangle<int> *area);

  //==============================================================================
  // The column header.
  void initializeTable();
  void addColumn(t_jcolumn *c);
  int determineColumnFlags(t_jcolumn *c) const;
  void setColumnName(t_jcolumn *c, t_symbol *name);
  int getColumnIdOfIndex(int index) const;
  int getVisibleIndexOfColumnId(int id) const;
  void appendColumnInfo(t_dictionary *d) const;
  void sortColumn(int id, bool forwards);
  void resort();
  void showInvisibleColumns();
  void updateColumnVisibility();
  int getSortColumnId() const;
  bool isSortedForwards() const;

  //==============================================================================
  // Scrolling: {range start, range end, visible start, visible size}.
  void getScrollValues(bool vertical, double out[4]) const;
  void setVisibleRange(bool vertical, double start, double size);
  void setScrollBarsShown(bool vertical, bool horizontal);
  bool isScrollBarShown(bool vertical) const { return vertical ? showVert_ : showHoriz_; }
  void scrollToEnsureRowIsOnscreen(int row);
  void scrollToEnsureColumnIsOnscreen(int id);
  void setVerticalPosition(double proportion);
  double verticalPosition() const { return table_ ? table_->getVerticalPosition() : 0; }
  // The last row and column asked to come into view (-1 for none).
  int lastScrolledRow() const { return lastScrolledRow_; }
  int lastScrolledColumn() const { return lastScrolledColumn_; }

  //==============================================================================
  // Cell hosting.
  void enableRowInSection(t_jdv_section *s, t_atom_long row, bool enable);
  void setSectionCellEnabled(t_jdv_section *s, t_atom_long row, int columnId, bool enable);
  void editSectionCell(t_jdv_section *s, t_atom_long row, int columnId);
  juce::Component *getSectionCellComponent(t_jdv_section *s, int columnId, t_atom_long row) const;
  juce::Component *newCustomComponent(int type, long flags, t_symbol *option);
  void notifyBeginChange(t_jdv_section *s, t_atom_long row, int columnId);
  void notifyEndChange(t_jdv_section *s, t_atom_long row, int columnId);
  int getSectionCellTextLength(t_jdv_section *s, t_atom_long row, int columnId, t_atom_long *length);
  int getSectionCellIntegerValue(t_jdv_section *s, t_atom_long row, int columnId);
  double getSectionCellDoubleValue(t_jdv_section *s, t_atom_long row, int columnId);
  void setSectionCellValues(t_jdv_section *s, t_atom_long row, int columnId, long count, t_atom *values);
  void setSectionCellIntegerValue(t_jdv_section *s, t_atom_long row, int columnId, int value);
  void setSectionCellDoubleValue(t_jdv_section *s, t_atom_long row, int columnId, double value);
  void setSectionCellTextValue(t_jdv_section *s, t_atom_long row, int columnId, const char *text, bool asSymbol,
                               bool asString);
  bool getSliderDoubleClickValue(t_jdv_section *s, t_atom_long row, int columnId, double *value);
  juce::String getSectionCellFilterVal(t_jdv_section *s, t_atom_long row, int columnId);
  void notifySectionCellClicked(t_jdv_section *s, t_atom_long row, int columnId) {
    selection_.sectionCellClicked(s, row, columnId);
  }
  void notifySectionCellContextualClicked(t_jdv_section *s, t_atom_long row, int columnId) {
    selection_.sectionCellContextualClicked(s, row, columnId);
  }
  // The cell whose text editor is open (set and cleared by that cell).
  void setEditingCell(DataTableComponent *cell, t_jdv_section *s, t_atom_long row, int columnId);
  void clearEditingCell(DataTableComponent *cell);
  DataTableComponent *getEditingCell() const { return editingCell_; }
  juce::TextEditor *getSectionCellTextEditor(t_jdv_section *s, t_atom_long row, int columnId) const;
  // The open cell editor, when a cell is being edited and its editor has the focus.
  juce::TextEditor *getCellEditor() const;
  bool isBeingFreed() const { return beingFreed_; }
  bool isCellMenuShowing() const { return cellMenuShowing_; }
  void setCellMenuShowing(bool showing) { cellMenuShowing_ = showing; }
  void addClickScreen(t_object *target);
  void removeClickScreen();
  DataViewClickScreenComponent *getClickScreen() const { return clickScreen_.get(); }
  // A colour cell with an open pop-up: told when the component closes.
  void setCellWithPopup(DataTableComponent *cell) { cellWithPopup_ = cell; }
  DataTableComponent *getCellWithPopup() const { return cellWithPopup_; }
  /** The cell's help text from the column's cell clue message (null for none). */
  void getCellClue(t_jdv_section *s, t_atom_long row, int columnId, char **text);
  InfoButtonComponent *getInfoButton() const { return hover_.infoButton(); }
  TableHeaderCaptionTracker *getCaptionTracker() const { return captionTracker_.get(); }
  void ownerClosing(bool destroying);
  // Return on a selected row: the return key column's cell, else the first cell that takes it.
  void returnKeyPressedInSection(t_jdv_section *s, t_atom_long row) { keys_.returnKeyPressedInSection(s, row); }

  //==============================================================================
  // Painting and measuring.
  void paintBackground(juce::Graphics &g, int, int, int width, int height) { painter_.paintBackground(g, width, height); }
  juce::Colour rowColour(void *row, int listRow) { return painter_.rowColour(row, listRow); }
  juce::Colour getSectionItemBackgroundColour(t_jdv_section *s, t_atom_long row, bool selected);
  void getSectionCellTextColour(t_jdv_section *s, t_atom_long row, int columnId, juce::Colour &out) {
    painter_.cellTextColour(s, row, columnId, out);
  }
  void getSectionCellTextStyle(t_jdv_section *s, t_atom_long row, int columnId, long &style) {
    style = painter_.cellTextStyle(s, row, columnId);
  }
  double getSectionCellIndent(t_jdv_section *s, t_atom_long row, int columnId) {
    return painter_.cellIndent(s, row, columnId);
  }
  int drawTextInCell(juce::Graphics &g, const juce::Colour &colour, char *text, double x, double width, double height,
                     long style, bool roomForInfoButton) {
    return painter_.drawTextInCell(g, colour, text, x, width, height, style, roomForInfoButton);
  }
  /** Lets the client paint the cell through the view's drawing context. */
  void customPaint(t_symbol *message, juce::Graphics &g, t_jdv_section *s, t_atom_long row, int columnId, int width,
                   int height, bool selected) {
    painter_.customPaint(message, g, s, row, columnId, width, height, selected);
  }
  /** The client's "getcellicon", drawn at (1, 1) in the view's zoom. */
  void paintCellIcon(juce::Graphics &g, t_symbol *column, void *row, int width, int height) {
    painter_.paintCellIcon(g, column, row, width, height);
  }
  int getColumnAutoSizeWidthForSection(t_jdv_section *s, int columnId) { return painter_.autoSizeWidth(s, columnId); }
  /** The cell painted the ordinary way, as a cell without a component. */
  void paintSectionCellOrdinary(juce::Graphics &g, t_jdv_section *s, t_atom_long row, int columnId, int width,
                                int height) {
    painter_.paintSectionCell(g, s, row, column(columnId), width, height);
  }
  float getSectionCellTextWidth(t_jdv_section *s, t_atom_long row, int columnId) {
    return painter_.cellTextWidth(s, row, columnId);
  }
  juce::Font getCellFont() const { return painter_.font(); }

  //==============================================================================
  // Keys: type-ahead, Tab and Space (the table handles arrows and Return).
  bool otherKeyPressedInSection(const juce::KeyPress &key, t_jdv_section *s, t_atom_long) {
    return keys_.otherKeyPressedInSection(key, s);
  }

  // Drags: the row objects a drag of these list rows would carry, and the
  // drag description ("%p" of the drag object holding them; empty for none).
  std::vector<t_object *> dragRowObjects(const juce::SparseSet<int> &rows);
  juce::String getSectionDragSourceDescription(const juce::SparseSet<int> &rows);

  // Hover, told by the cells and the table.
  void mouseEnteredSectionCell(t_jdv_section *s, t_atom_long row, int columnId, const juce::MouseEvent &e) {
    hover_.enteredCell(s, row, columnId, e);
  }
  void mouseExitedSectionCell(t_jdv_section *, t_atom_long, int, const juce::MouseEvent &e) { hover_.exitedCell(e); }
  void mouseMovedInSectionCell(t_jdv_section *s, t_atom_long row, int columnId, const juce::MouseEvent &e) {
    hover_.movedInCell(s, row, columnId, e);
  }
  int getHoverRow() const { return hover_.row(); }
  int getHoverColumn() const { return hover_.column(); }

  /** The newest notifications it was told, oldest first: the name and the
      argument; at most heardLimit, so a long-lived view keeps no history. */
  static constexpr size_t heardLimit = zel::dataview::NotificationRecord::limit;
  std::vector<std::pair<std::string, void *>> heard() const { return heard_.entries(); }
  void forgetHeard() { heard_.clear(); }

  // juce::Component
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  void resized() override;
  void focusOfChildComponentChanged(FocusChangeType) override { keys_.focusChanged(); }
  void mouseMove(const juce::MouseEvent &e) override { hover_.mouseMove(e); }
  void mouseExit(const juce::MouseEvent &e) override { hover_.mouseExit(e); }

  // juce::TableListBoxModel
  int getNumRows() override { return getNumListRows(); }
  void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override {
    painter_.paintRowBackground(g, row, width, height, selected);
  }
  void paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool) override {
    painter_.paintCell(g, row, columnId, width, height);
  }
  juce::Component *refreshComponentForCell(int row, int columnId, bool selected, juce::Component *existing) override;
  void cellClicked(int row, int columnId, const juce::MouseEvent &e) override { selection_.cellClicked(row, columnId, e); }
  void cellDoubleClicked(int row, int columnId, const juce::MouseEvent &) override {
    selection_.cellDoubleClicked(row, columnId);
  }
  void backgroundClicked(const juce::MouseEvent &) override { selection_.deselectAll(); }
  void sortOrderChanged(int columnId, bool forwards) override;
  int getColumnAutoSizeWidth(int columnId) override;
  juce::String getCellTooltip(int row, int columnId) override;
  void selectedRowsChanged(int lastRowSelected) override { selection_.changed(lastRowSelected); }
  void returnKeyPressed(int lastRowSelected) override { keys_.returnKeyPressed(lastRowSelected); }
  juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

  // juce::ComponentListener (the canvas)
  void componentMovedOrResized(juce::Component &, bool moved, bool resized) override;
  // juce::TableHeaderComponent::Listener
  void tableColumnsChanged(juce::TableHeaderComponent *) override;
  void tableColumnsResized(juce::TableHeaderComponent *) override;
  void tableSortOrderChanged(juce::TableHeaderComponent *) override {}
  // juce::KeyListener (the table)
  bool keyPressed(const juce::KeyPress &key, juce::Component *) override { return keys_.keyPressed(key); }
  // DragRecipient
  t_object *getDragReceiver() override;
  t_object *getDragReference() override { return patcherview_; }

  void sizeToContainer();

 private:
  t_jdataview *view() const { return reinterpret_cast<t_jdataview *>(dataview_); }
  t_object *client() const { return dataview_ ? view()->client : nullptr; }
  t_jcolumn *column(int id) const;
  void *rowRef(t_jdv_section *s, t_atom_long row) const;
  void contentUpdate();

  t_object *dataview_;
  t_object *patcherview_ = nullptr;
  std::unique_ptr<juce::TableListBox> table_;
  bool beingFreed_ = false;
  juce::Component *canvas_ = nullptr;
  bool showVert_ = true, showHoriz_ = true;
  int lastScrolledRow_ = -1, lastScrolledColumn_ = -1;
  // A sort this component asked the header for, which the header reports back later.
  int ownSortColumn_ = 0;
  bool ownSortForwards_ = true;
  DataTableComponent *editingCell_ = nullptr;
  t_jdv_section *editedSection_ = nullptr;
  int editedColumn_ = 0;
  t_atom_long editedRow_ = -1;
  DataTableComponent *cellWithPopup_ = nullptr;
  std::unique_ptr<DataViewClickScreenComponent> clickScreen_;
  bool cellMenuShowing_ = false;
  std::unique_ptr<TableHeaderCaptionTracker> captionTracker_;
  zel::dataview::NotificationRecord heard_;
  DataViewClientAnswers answers_;
  DataViewPainter painter_{*this};
  DataViewHover hover_{*this};
  DataViewKeys keys_{*this};
  DataViewSelection selection_{*this};

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataViewComponent)
};
