// A list box whose rows differ in height: a row is the line height times
// the number of lines its model gives it. Everything else a user sees is a
// JUCE ListBox: the viewport, one row component per visible row, selection
// by mouse and keys, dragging the selection, tool tips and cursors per row.
// Message thread only.
#pragma once

#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

namespace juce {

class IrregularListBoxModel {
 public:
  virtual ~IrregularListBoxModel() = default;

  virtual int getNumRows() = 0;
  virtual int getLinesForRow(int row);
  virtual void paintListBoxItem(int row, Graphics &g, int width, int height, bool rowIsSelected) = 0;
  virtual Component *refreshComponentForRow(int row, bool isRowSelected, Component *existing);
  virtual void listBoxItemClicked(int row, const MouseEvent &e);
  virtual void listBoxItemDoubleClicked(int row, const MouseEvent &e);
  virtual void listBoxItemMouseMoved(int row, const MouseEvent &e);
  virtual void backgroundClicked(const MouseEvent &e);
  virtual void selectedRowsChanged(int lastRowSelected);
  virtual void deleteKeyPressed(int lastRowSelected);
  virtual void returnKeyPressed(int lastRowSelected);
  virtual void listWasScrolled();
  virtual var getDragSourceDescription(const SparseSet<int> &rowsToDescribe);
  virtual String getTooltipForRow(int row);
  virtual MouseCursor getMouseCursorForRow(int row);
  virtual void paintBackground(Graphics &g, int x, int y, int width, int height);
};

class IrregularListBox : public Component, public SettableTooltipClient {
 public:
  enum ColourIds { backgroundColourId = 0x1002800 };

  IrregularListBox(const String &componentName = {}, IrregularListBoxModel *model = nullptr);
  ~IrregularListBox() override;

  IrregularListBoxModel *getModel() const noexcept { return model; }

  void updateContent();
  void setLineHeight(int newHeight);
  int getLineHeight() const noexcept { return lineHeight; }
  void setMinimumContentWidth(int width);
  void setMultipleSelectionEnabled(bool shouldBeEnabled) noexcept { multipleSelection = shouldBeEnabled; }

  void selectRow(int row, bool dontScroll = false, bool deselectOthersFirst = true);
  void selectRangeOfRows(int firstRow, int lastRow, bool dontScrollToShowThisRange = false);
  void deselectRow(int row);
  void deselectAllRows();
  void flipRowSelection(int row);
  SparseSet<int> getSelectedRows() const { return selected; }
  void selectRowsBasedOnModifierKeys(int row, ModifierKeys modifiers, bool isMouseUpEvent);
  bool isRowSelected(int row) const { return selected.contains(row); }
  int getNumSelectedRows() const { return selected.size(); }
  int getSelectedRow(int index = 0) const;
  int getLastRowSelected() const { return isRowSelected(lastRowSelected) ? lastRowSelected : -1; }

  int getVisibleRowWidth() const noexcept;
  Viewport *getViewport() const noexcept;
  void scrollToEnsureRowIsOnscreen(int row);
  void repaintRow(int row);
  // The row under a point of the box, -1 outside the rows.
  int getRowContainingPosition(int x, int y) const;
  // The row component showing a row, or null when the row is off screen.
  Component *getRowComponentIfOnscreen(int row) const;
  // The page of Page Up and Page Down, from the last visible area.
  int calculateVisibleRows() const;

  ScaledImage createSnapshotOfRows(const SparseSet<int> &rows, int &x, int &y);
  void startDragAndDrop(const MouseEvent &e, const SparseSet<int> &rowsToDrag, const var &dragDescription,
                        bool allowDraggingToOtherWindows);

  void paint(Graphics &) override;
  void resized() override;
  void visibilityChanged() override;
  void colourChanged() override;
  void parentHierarchyChanged() override;
  bool keyPressed(const KeyPress &) override;
  bool keyStateChanged(bool isKeyDown) override;
  void mouseWheelMove(const MouseEvent &, const MouseWheelDetails &) override;
  void mouseUp(const MouseEvent &) override;
  void mouseMove(const MouseEvent &) override;
  void mouseExit(const MouseEvent &) override;

 private:
  class ListViewport;
  class RowComponent;
  friend class ListViewport;
  friend class RowComponent;

  // Row tops from one pass over the model: tops[i] is the top of row i and
  // tops[n] the content height. Heights are read anew at every pass.
  void rebuildRowTops() const;
  int rowTop(int row) const;
  int rowBottom(int row) const { return rowTop(row + 1); }
  int rowHeight(int row) const { return rowTop(row + 1) - rowTop(row); }
  // The smallest row whose bottom is at least y; the last row when none.
  int firstRowEndingAtOrAfter(int y) const;
  void selectRowInternal(int row, bool dontScroll, bool deselectOthersFirst, bool isMouseClick);
  void updateOpacity();

  IrregularListBoxModel *model;
  std::unique_ptr<ListViewport> viewport;
  SparseSet<int> selected;
  int totalItems = 0;
  int lineHeight = 22;
  int minimumRowWidth = 0;
  int lastRowSelected = -1;
  bool multipleSelection = false;
  bool hasDoneInitialUpdate = false;
  mutable std::vector<int> tops_{0};

  JUCE_DECLARE_NON_COPYABLE(IrregularListBox)
};

}  // namespace juce
