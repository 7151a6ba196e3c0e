// The on-screen table of one data view in one patcher view. It owns a
// TableListBox and is its model: sections are laid out as list rows (a
// visible section header is a row of its own), every text, value and colour
// comes from the data view's client, and the model's notifications become
// table updates. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dataview/jdataview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/dictionary.h"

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
  void **getSelection() const;
  int getNumSelectedRows() const;
  void selectRowInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers);
  void selectListRow(int row, bool deselectOthers);
  void deselectAllRows();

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
  void notifySectionCellClicked(t_jdv_section *s, t_atom_long row, int columnId);
  // The open cell editor: none until the text cell arrives.
  juce::TextEditor *getCellEditor() const { return nullptr; }
  bool isBeingFreed() const { return beingFreed_; }

  //==============================================================================
  // Painting and measuring.
  void paintBackground(juce::Graphics &g, int x, int y, int width, int height);
  juce::Colour rowColour(void *row, int listRow);
  int getColumnAutoSizeWidthForSection(t_jdv_section *s, int columnId);
  juce::Font getCellFont() const { return font_; }

  //==============================================================================
  // Keys: type-ahead, Tab and Space (the table handles arrows and Return).
  bool otherKeyPressedInSection(const juce::KeyPress &key, t_jdv_section *s, t_atom_long row);

  // Drags: the row objects a drag of these list rows would carry.
  std::vector<t_object *> dragRowObjects(const juce::SparseSet<int> &rows);

  /** What it was told, in order: the name and the argument. */
  const std::vector<std::pair<std::string, void *>> &heard() const { return heard_; }
  void forgetHeard() { heard_.clear(); }

  // juce::Component
  void paint(juce::Graphics &g) override;
  void paintOverChildren(juce::Graphics &g) override;
  void resized() override;
  void focusOfChildComponentChanged(FocusChangeType) override;
  void mouseMove(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

  // juce::TableListBoxModel
  int getNumRows() override { return getNumListRows(); }
  void paintRowBackground(juce::Graphics &, int row, int width, int height, bool selected) override;
  void paintCell(juce::Graphics &, int row, int columnId, int width, int height, bool selected) override;
  juce::Component *refreshComponentForCell(int row, int columnId, bool selected, juce::Component *existing) override;
  void cellClicked(int row, int columnId, const juce::MouseEvent &) override;
  void cellDoubleClicked(int row, int columnId, const juce::MouseEvent &) override;
  void backgroundClicked(const juce::MouseEvent &) override;
  void sortOrderChanged(int columnId, bool forwards) override;
  int getColumnAutoSizeWidth(int columnId) override;
  juce::String getCellTooltip(int row, int columnId) override;
  void selectedRowsChanged(int lastRowSelected) override;
  void returnKeyPressed(int lastRowSelected) override;
  juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

  // juce::ComponentListener (the canvas)
  void componentMovedOrResized(juce::Component &, bool moved, bool resized) override;
  // juce::TableHeaderComponent::Listener
  void tableColumnsChanged(juce::TableHeaderComponent *) override;
  void tableColumnsResized(juce::TableHeaderComponent *) override;
  void tableSortOrderChanged(juce::TableHeaderComponent *) override {}
  // juce::KeyListener (the table)
  bool keyPressed(const juce::KeyPress &key, juce::Component *origin) override;
  // DragRecipient
  t_object *getDragReceiver() override;
  t_object *getDragReference() override { return patcherview_; }

  void sizeToContainer();

 private:
  t_jdataview *view() const { return reinterpret_cast<t_jdataview *>(dataview_); }
  t_object *client() const { return dataview_ ? view()->client : nullptr; }
  t_jcolumn *column(int id) const;
  bool clientAnswers(t_symbol *msg) const;
  void *rowRef(t_jdv_section *s, t_atom_long row) const;
  void contentUpdate();
  void rebuildFont();
  void refreshCell(t_celldesc *d, juce::Rectangle<int> *area);
  void paintSectionRowBackground(juce::Graphics &, t_jdv_section *s, t_atom_long row, int listRow, int width,
                                 int height, bool selected);
  void paintSectionCell(juce::Graphics &, t_jdv_section *s, t_atom_long row, t_jcolumn *c, int width, int height);
  void paintSectionHeader(juce::Graphics &, t_jdv_section *s, int width, int height);
  void hoverAt(const juce::MouseEvent &e);

  t_object *dataview_;
  t_object *patcherview_ = nullptr;
  std::unique_ptr<juce::TableListBox> table_;
  juce::Font font_;
  bool beingFreed_ = false;
  double rowHeight_ = 18;
  float fontSize_ = 14;
  t_symbol *fontName_ = nullptr;
  juce::Component *canvas_ = nullptr;
  int hoverRow_ = -1, hoverColumn_ = -1;
  uint32_t lastKeyTime_ = 0;
  juce::String typeAhead_;
  bool ignoreKeys_ = false;
  bool sizeIsFontHeight_ = true;
  bool hadFocus_ = false;
  bool showVert_ = true, showHoriz_ = true;
  int lastScrolledRow_ = -1, lastScrolledColumn_ = -1;
  // A sort this component asked the header for, which the header reports back later.
  int ownSortColumn_ = 0;
  bool ownSortForwards_ = true;
  std::vector<std::pair<std::string, void *>> heard_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataViewComponent)
};
