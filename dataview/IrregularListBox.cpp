/*
 * Lays out and drives a scrolling list whose rows can each span a different number of text lines,
 * creating components just for the rows in view. The list box keeps the row count, the selection
 * and tops_, a running sum of row heights. The viewport turns the scroll position into a range of
 * rows through tops_ and binds a small pool of row components to it. Mouse events on rows and keys
 * on the list both end in the selection methods, which update the viewport first and tell the
 * model last. After the model's row count changes, updateContent must run, since everything else
 * works from the stored count.
 */
#include "dataview/IrregularListBox.h"

#include <algorithm>
#include <limits>

namespace juce {

// ---- model defaults ----
int IrregularListBoxModel::getLinesForRow(int) { return 1; }
// Ownership of the existing component passes to this call, so a model that doesn't return it has
// to delete it. This default has no custom components and so expects null.
Component *IrregularListBoxModel::refreshComponentForRow(int, bool, Component *existing) {
  jassert(existing == nullptr);
  delete existing;
  return nullptr;
}
void IrregularListBoxModel::listBoxItemClicked(int, const MouseEvent &) {}
void IrregularListBoxModel::listBoxItemDoubleClicked(int, const MouseEvent &) {}
void IrregularListBoxModel::listBoxItemMouseMoved(int, const MouseEvent &) {}
void IrregularListBoxModel::backgroundClicked(const MouseEvent &) {}
void IrregularListBoxModel::selectedRowsChanged(int) {}
void IrregularListBoxModel::deleteKeyPressed(int) {}
void IrregularListBoxModel::returnKeyPressed(int) {}
void IrregularListBoxModel::listWasScrolled() {}
var IrregularListBoxModel::getDragSourceDescription(const SparseSet<int> &) { return {}; }
String IrregularListBoxModel::getTooltipForRow(int) { return {}; }
MouseCursor IrregularListBoxModel::getMouseCursorForRow(int) { return MouseCursor::NormalCursor; }
void IrregularListBoxModel::paintBackground(Graphics &, int, int, int, int) {}

// ---- row component ----
class IrregularListBox::RowComponent : public Component, public TooltipClient {
 public:
  explicit RowComponent(IrregularListBox &lb) : owner(lb) {}

  void paint(Graphics &g) override {
    if (auto *m = owner.getModel()) m->paintListBoxItem(row, g, getWidth(), getHeight(), selected);
  }

  // Rebinds a pooled component to a row. A repaint is asked for just when the row or its selection
  // changed, but the model is consulted each time, as its cursor or custom component may differ
  // for the same row.
  void update(int newRow, bool nowSelected) {
    if (row != newRow || selected != nowSelected) {
      repaint();
      row = newRow;
      selected = nowSelected;
    }
    if (auto *m = owner.getModel()) {
      setMouseCursor(m->getMouseCursorForRow(row));
      // release() gives the old component to the model before reset() takes whatever comes back.
      // The model may return the same pointer, and it is then kept rather than deleted.
      customComponent.reset(m->refreshComponentForRow(newRow, nowSelected, customComponent.release()));
      if (customComponent != nullptr) {
        addAndMakeVisible(customComponent.get());
        customComponent->setBounds(getLocalBounds());
      }
    }
  }

  void performSelection(const MouseEvent &e, bool isMouseUp) {
    owner.selectRowsBasedOnModifierKeys(row, e.mods, isMouseUp);
    if (auto *m = owner.getModel()) m->listBoxItemClicked(row, e);
  }

  // True when a drag would scroll the view. Selection then waits for the mouse to be released, so
  // that a scrolling gesture doesn't select the row it began on.
  static bool viewportScrollsOnDrag(const Viewport *vp) {
    return vp != nullptr && vp->getScrollOnDragMode() == Viewport::ScrollOnDragMode::all &&
           (vp->canScrollVertically() || vp->canScrollHorizontally());
  }

  // An unselected row is selected at once, so a drag can start with it. A row that is already
  // selected waits for mouse up; otherwise pressing one of several selected rows would drop the
  // others before they could be dragged.
  void mouseDown(const MouseEvent &e) override {
    isDragging = false;
    isDraggingToScroll = false;
    selectRowOnMouseUp = false;
    if (!isEnabled()) return;
    if (!selected && !viewportScrollsOnDrag(owner.getViewport()))
      performSelection(e, false);
    else
      selectRowOnMouseUp = true;
  }

  // Completes the postponed selection unless the gesture became a drag or a scroll. Passing true
  // for the mouse-up flag lets a plain click on one of several selected rows reduce the selection
  // to that row.
  void mouseUp(const MouseEvent &e) override {
    if (isEnabled() && selectRowOnMouseUp && !(isDragging || isDraggingToScroll)) performSelection(e, true);
  }

  void mouseDoubleClick(const MouseEvent &e) override {
    if (isEnabled())
      if (auto *m = owner.getModel()) m->listBoxItemDoubleClicked(row, e);
  }

  void mouseDrag(const MouseEvent &e) override {
    if (auto *m = owner.getModel()) {
      if (isEnabled() && e.mouseWasDraggedSinceMouseDown() && !isDragging) {
        SparseSet<int> rowsToDrag = owner.getSelectedRows();
        if (rowsToDrag.size() > 0) {
          var description = m->getDragSourceDescription(rowsToDrag);
          // A void value or an empty string from the model means these rows can't be dragged.
          // isDragging then stays false, so the model is asked again on the next drag event.
          if (!(description.isVoid() || (description.isString() && description.toString().isEmpty()))) {
            isDragging = true;
            owner.startDragAndDrop(e, rowsToDrag, description, true);
          }
        }
      }
    }
    // Once set, this stays set until the next mouse down, so a scroll that has stopped before the
    // release still cancels the postponed selection.
    if (!isDraggingToScroll)
      if (auto *vp = owner.getViewport()) isDraggingToScroll = vp->isCurrentlyScrollingOnDrag();
  }

  void mouseMove(const MouseEvent &e) override {
    if (auto *m = owner.getModel()) m->listBoxItemMouseMoved(row, e);
  }

  // Row -1 tells the model that the pointer is over no row.
  void mouseExit(const MouseEvent &e) override {
    if (auto *m = owner.getModel()) m->listBoxItemMouseMoved(-1, e);
  }

  void resized() override {
    if (customComponent != nullptr) customComponent->setBounds(getLocalBounds());
  }

  String getTooltip() override {
    if (auto *m = owner.getModel()) return m->getTooltipForRow(row);
    return {};
  }

  IrregularListBox &owner;
  std::unique_ptr<Component> customComponent;
  // No real row is -1, so the first update always repaints.
  int row = -1;
  bool selected = false, isDragging = false, isDraggingToScroll = false, selectRowOnMouseUp = false;
};

// ---- viewport ----
class IrregularListBox::ListViewport : public Viewport {
 public:
  explicit ListViewport(IrregularListBox &lb) : owner(lb) {
    setWantsKeyboardFocus(false);
    auto *content = new Component();
    content->setWantsKeyboardFocus(false);
    // Passing true makes the viewport own and delete the content component.
    setViewedComponent(content, true);
  }

  // Rows in view are consecutive and as many as the pool, so row % count gives each its own slot.
  // With four components, rows 5 to 8 use slots 1, 2, 3 and 0. After scrolling to 6 to 9, row 9
  // takes slot 1 from row 5 and the others keep their components. updateContents must use the same
  // mapping.
  RowComponent *getComponentForRowIfOnscreen(int row) const {
    const int count = (int)rows.size();
    return (count > 0 && firstIndex >= 0 && firstIndex <= row && row < firstIndex + count)
               ? rows[(size_t)(row % count)].get()
               : nullptr;
  }

  void visibleAreaChanged(const Rectangle<int> &) override {
    updateVisibleArea(true);
    if (auto *m = owner.getModel()) m->listWasScrolled();
  }

  // Resizes the content to the summed row heights, then refreshes the rows. Changing the content's
  // bounds can re-enter through visibleAreaChanged and refresh them already; hasUpdated records
  // that, so the work isn't repeated here.
  void updateVisibleArea(bool makeSureItUpdatesContent) {
    hasUpdated = false;
    owner.rebuildRowTops();
    topsFresh_ = true;
    auto &content = *getViewedComponent();
    int newY = content.getY();
    const int newW = jmax(owner.minimumRowWidth, getMaximumVisibleWidth());
    // The last entry of tops_ is the bottom of the last row, hence the full content height.
    const int newH = owner.tops_.back();
    // Keeps a shrunken list from leaving a gap at the bottom. In a 100-pixel view at y = -250,
    // content cut to 300 pixels would end at 50, so it moves to 100 - 300 = -200.
    if (newY + newH < getMaximumVisibleHeight() && newH > getMaximumVisibleHeight())
      newY = getMaximumVisibleHeight() - newH;
    content.setBounds(content.getX(), newY, newW, newH);
    if (makeSureItUpdatesContent && !hasUpdated) updateContents();
    topsFresh_ = false;
  }

  void updateContents() {
    hasUpdated = true;
    if (owner.lineHeight <= 0) return;
    // One pass over the heights per layout: the visible-area step has just
    // read them when it leads here.
    if (!topsFresh_) owner.rebuildRowTops();
    topsFresh_ = false;
    auto &content = *getViewedComponent();
    const int y = getViewPositionY();
    const int h = getMaximumVisibleHeight();
    firstIndex = owner.firstRowEndingAtOrAfter(y);
    // Despite the name, a tall row counts here once about one line of it shows. With 20-pixel
    // lines, a row from 20 to 60 and a view starting at 30, the search is for a bottom at or after
    // 49, which finds that row although its top is cut off.
    firstWholeIndex = owner.firstRowEndingAtOrAfter(y + owner.lineHeight - 1);
    // This is the row that reaches the lower edge of the view, or the last row of a short list. It
    // may be partly cut off.
    lastWholeIndex = owner.firstRowEndingAtOrAfter(y + h - 1);

    // An empty list gives firstIndex -1 and needs no components, so the loop below never takes a
    // modulus by zero.
    const size_t needed = firstIndex < 0 ? 0 : (size_t)(lastWholeIndex - firstIndex + 1);
    if (rows.size() > needed) rows.resize(needed);
    while (rows.size() < needed) {
      rows.emplace_back(new RowComponent(owner));
      content.addAndMakeVisible(*rows.back());
    }
    const int w = content.getWidth();
    for (int row = firstIndex; firstIndex >= 0 && row <= lastWholeIndex; ++row) {
      auto *rc = rows[(size_t)(row % (int)rows.size())].get();
      rc->setBounds(0, owner.rowTop(row), w, owner.rowHeight(row));
      rc->update(row, owner.isRowSelected(row));
    }
    repaint();
  }

  // Scrolls as needed to show a newly selected row. It relies on the whole-row indexes of the
  // latest layout and on the previously selected row, which tells a step from a jump.
  void selectRow(int row, bool dontScroll, int lastSelectedRow, int totalRows, bool isMouseClick) {
    hasUpdated = false;
    owner.rebuildRowTops();
    const int x = getViewPositionX();
    if (row <= firstWholeIndex && !dontScroll) {
      // A click on the edge row leaves the view still, so the row doesn't move under the pointer.
      // The same holds at the lower edge.
      if (!(isMouseClick && row == firstWholeIndex && owner.rowHeight(row) > 1))
        setViewPosition(x, owner.rowTop(row));
    } else if (row >= lastWholeIndex && !dontScroll) {
      const int k = lastWholeIndex - firstWholeIndex;
      // A jump of about a page puts the row at the top, while a step just brings its bottom into
      // view. With rows 0 to 9 showing, k is 9: going from row 0 to 30 passes 0 + 9 and scrolls to
      // the top of row 30, but going from 9 to 10 falls short of 18 and aligns the bottom of row
      // 10.
      if (row >= lastSelectedRow + k && k < totalRows - 1 && !isMouseClick)
        setViewPosition(x, owner.rowTop(jlimit(0, jmax(0, totalRows - k), row)));
      else if (!(isMouseClick && row == lastWholeIndex && owner.rowHeight(row) > 1))
        setViewPosition(x, jmax(0, owner.rowBottom(row) - getMaximumVisibleHeight()));
    }
    // If the view didn't move, no layout has run yet, and the rows would still show the old
    // selection.
    if (!hasUpdated) updateContents();
  }

  void scrollToEnsureRowIsOnscreen(int row) {
    if (owner.totalItems <= 0) return;
    row = jlimit(0, owner.totalItems - 1, row);
    owner.rebuildRowTops();
    if (row < firstWholeIndex)
      setViewPosition(getViewPositionX(), owner.rowTop(row));
    else if (row >= lastWholeIndex)
      setViewPosition(getViewPositionX(), jmax(0, owner.rowBottom(row) - getMaximumVisibleHeight()));
  }

  // Counts from the first row in view to one past the row that fills the height: 20-pixel rows in
  // a 100-pixel view at the top of a long list give 6. It returns at least 1, so the page keys
  // still move when the view has no height.
  int calculateVisibleRows() const {
    if (owner.totalItems <= 0) return 1;
    const auto area = getViewArea();
    if (area.getHeight() <= 0) return 1;
    owner.rebuildRowTops();
    const int f = owner.firstRowEndingAtOrAfter(area.getY());
    int j = f, sum = 0;
    for (;;) {
      ++j;
      if (j >= owner.totalItems) break;
      sum += owner.rowHeight(j - 1);
      if (sum >= area.getHeight()) break;
    }
    return j - f + 1;
  }

  void paint(Graphics &g) override {
    if (isOpaque()) g.fillAll(owner.findColour(IrregularListBox::backgroundColourId));
    if (auto *m = owner.getModel()) m->paintBackground(g, 0, 0, owner.getWidth(), owner.getHeight());
  }

  // Returning false lets plain navigation keys go on to the list box, which moves the selection;
  // shift is let through too when several rows can be selected. With other modifiers the viewport
  // scrolls by itself.
  bool keyPressed(const KeyPress &key) override {
    if (Viewport::respondsToKey(key)) {
      const int allowed = owner.multipleSelection ? ModifierKeys::shiftModifier : 0;
      if ((key.getModifiers().getRawFlags() & ~allowed) == 0) return false;
    }
    return Viewport::keyPressed(key);
  }

  IrregularListBox &owner;
  std::vector<std::unique_ptr<RowComponent>> rows;
  // These are set by updateContents and describe the latest layout, not necessarily the current
  // scroll position.
  int firstIndex = 0, firstWholeIndex = 0, lastWholeIndex = 0;
  bool hasUpdated = false;
  bool topsFresh_ = false;
};

// ---- list box ----
IrregularListBox::IrregularListBox(const String &componentName, IrregularListBoxModel *m)
    : Component(componentName), model(m) {
  viewport = std::make_unique<ListViewport>(*this);
  addAndMakeVisible(viewport.get());
  setWantsKeyboardFocus(true);
  updateOpacity();
}

// Row components hold a reference to this list box, so they are destroyed first, while its other
// members still exist.
IrregularListBox::~IrregularListBox() { viewport.reset(); }

// Fills n + 1 entries: tops_[i] is the top of row i and the last entry is the total height. Line
// counts of 1, 2 and 1 at 20 pixels give 0, 20, 60, 80. Each call asks the model about every row,
// so heights may change between calls. Without a model, updateContent sets the count to 0 and the
// loop doesn't run.
void IrregularListBox::rebuildRowTops() const {
  const int n = jmax(0, totalItems);
  tops_.resize((size_t)n + 1);
  tops_[0] = 0;
  for (int i = 0; i < n; ++i) tops_[(size_t)i + 1] = tops_[(size_t)i] + lineHeight * model->getLinesForRow(i);
}

// The row is clamped, so one past the last gives the total height and a negative one gives 0.
int IrregularListBox::rowTop(int row) const {
  const int n = (int)tops_.size() - 1;
  return tops_[(size_t)jlimit(0, n, row)];
}

// Binary search over the row bottoms. With tops 0, 20, 60, 80, y = 20 gives row 0, whose bottom is
// exactly there, y = 21 gives row 1, and y = 100 falls back to the last row. An empty list gives
// -1.
int IrregularListBox::firstRowEndingAtOrAfter(int y) const {
  const int n = (int)tops_.size() - 1;
  if (n <= 0) return -1;
  auto it = std::lower_bound(tops_.begin() + 1, tops_.end(), y);
  if (it == tops_.end()) return n - 1;
  return (int)(it - tops_.begin()) - 1;
}

// The viewport fills its background just when it is opaque, so both flags must follow the colour.
void IrregularListBox::updateOpacity() {
  const bool opaque = findColour(backgroundColourId).isOpaque();
  setOpaque(opaque);
  viewport->setOpaque(opaque);
  repaint();
}

void IrregularListBox::updateContent() {
  hasDoneInitialUpdate = true;
  totalItems = model != nullptr ? model->getNumRows() : 0;
  bool selectionChanged = false;
  // The selection holds row indexes in ascending order, so checking its last entry is enough to
  // find rows that no longer exist. Indexes are not moved when the model inserts or removes rows.
  if (selected.size() > 0 && selected[selected.size() - 1] >= totalItems) {
    selected.removeRange({totalItems, std::numeric_limits<int>::max()});
    lastRowSelected = getSelectedRow(0);
    selectionChanged = true;
  }
  // A hidden list doesn't force a row refresh; visibilityChanged does so when it is shown.
  viewport->updateVisibleArea(isVisible());
  viewport->resized();
  if (selectionChanged && model != nullptr) model->selectedRowsChanged(lastRowSelected);
}

void IrregularListBox::setLineHeight(int newHeight) {
  lineHeight = jmax(1, newHeight);
  viewport->setSingleStepSizes(20, lineHeight);
  updateContent();
}

void IrregularListBox::setMinimumContentWidth(int width) {
  minimumRowWidth = width;
  updateContent();
}

int IrregularListBox::getSelectedRow(int index) const {
  return isPositiveAndBelow(index, selected.size()) ? selected[index] : -1;
}

void IrregularListBox::selectRow(int row, bool dontScroll, bool deselectOthersFirst) {
  selectRowInternal(row, dontScroll, deselectOthersFirst, false);
}

// All selecting of single rows passes through here. A row outside the list clears the selection if
// the others were to be dropped, and otherwise does nothing. Selecting a row that is already
// selected returns early without notifying the model, unless other rows have to be dropped.
void IrregularListBox::selectRowInternal(int row, bool dontScroll, bool deselectOthersFirst, bool isMouseClick) {
  if (!multipleSelection) deselectOthersFirst = true;
  if (isRowSelected(row) && !(deselectOthersFirst && getNumSelectedRows() > 1)) return;
  if (!isPositiveAndBelow(row, totalItems)) {
    if (deselectOthersFirst) deselectAllRows();
    return;
  }
  if (deselectOthersFirst) selected.clear();
  selected.addRange({row, row + 1});
  if (getHeight() == 0 || getWidth() == 0) dontScroll = true;
  // This must come before lastRowSelected changes, as the viewport compares the new row with the
  // previous one. The model is told last, when list and view agree.
  viewport->selectRow(row, dontScroll, lastRowSelected, totalItems, isMouseClick);
  lastRowSelected = row;
  if (model != nullptr) model->selectedRowsChanged(row);
}

void IrregularListBox::deselectRow(int row) {
  if (!selected.contains(row)) return;
  selected.removeRange({row, row + 1});
  if (row == lastRowSelected) lastRowSelected = getSelectedRow(0);
  viewport->updateContents();
  if (model != nullptr) model->selectedRowsChanged(lastRowSelected);
}

// Adds to the selection and never shrinks it. Both ends are clamped before 1 is added, which is
// why select-all can pass the largest int.
void IrregularListBox::selectRangeOfRows(int firstRow, int lastRow, bool dontScroll) {
  if (multipleSelection && firstRow != lastRow) {
    const int last = jmax(0, totalItems - 1);
    firstRow = jlimit(0, last, firstRow);
    lastRow = jlimit(0, last, lastRow);
    selected.addRange({jmin(firstRow, lastRow), jmax(firstRow, lastRow) + 1});
    // The end row is taken out again so that selectRowInternal doesn't return early on it. From 3
    // to 6, rows 3 to 5 stay and 6 is then selected normally, which scrolls, makes it the start of
    // the next range and notifies the model once.
    selected.removeRange({lastRow, lastRow + 1});
  }
  selectRowInternal(lastRow, dontScroll, false, true);
}

void IrregularListBox::flipRowSelection(int row) {
  if (isRowSelected(row))
    deselectRow(row);
  else
    selectRowInternal(row, false, false, true);
}

void IrregularListBox::deselectAllRows() {
  if (selected.isEmpty()) return;
  selected.clear();
  lastRowSelected = -1;
  viewport->updateContents();
  if (model != nullptr) model->selectedRowsChanged(lastRowSelected);
}

void IrregularListBox::selectRowsBasedOnModifierKeys(int row, ModifierKeys mods, bool isMouseUpEvent) {
  if (multipleSelection && mods.isCommandDown())
    flipRowSelection(row);
  else if (multipleSelection && mods.isShiftDown() && lastRowSelected >= 0)
    selectRangeOfRows(lastRowSelected, row);
  else if (!mods.isPopupMenu() || !isRowSelected(row))
    selectRowInternal(row, false, !(multipleSelection && !isMouseUpEvent && isRowSelected(row)), true);
}

int IrregularListBox::getVisibleRowWidth() const noexcept { return viewport->getViewWidth(); }
Viewport *IrregularListBox::getViewport() const noexcept { return viewport.get(); }

void IrregularListBox::scrollToEnsureRowIsOnscreen(int row) { viewport->scrollToEnsureRowIsOnscreen(row); }

int IrregularListBox::calculateVisibleRows() const { return viewport->calculateVisibleRows(); }

void IrregularListBox::repaintRow(int row) {
  rebuildRowTops();
  // Converts from content to list coordinates by adding the viewport's position and subtracting
  // the scroll offset.
  repaint(viewport->getX(), viewport->getY() + rowTop(row) - viewport->getViewPositionY(),
          viewport->getViewedComponent()->getWidth(), rowHeight(row));
}

int IrregularListBox::getRowContainingPosition(int x, int y) const {
  if (!isPositiveAndBelow(x, getWidth()) || totalItems <= 0) return -1;
  rebuildRowTops();
  const int cy = viewport->getViewPositionY() + y - viewport->getY();
  if (cy < 0 || cy >= tops_.back()) return -1;
  // Finds the first top beyond the point and steps back one. With tops 0, 20, 20, 40, a point at
  // 20 gives row 2, passing over row 1, which has no height.
  auto it = std::upper_bound(tops_.begin(), tops_.end(), cy);
  return (int)(it - tops_.begin()) - 1;
}

Component *IrregularListBox::getRowComponentIfOnscreen(int row) const {
  return viewport->getComponentForRowIfOnscreen(row);
}

// Works in two passes: the first joins the bounds of the given rows that are on screen, the second
// paints them into an image of that size at 60% opacity. imageX and imageY return its position
// within the list. With no such row the image is a single transparent pixel.
ScaledImage IrregularListBox::createSnapshotOfRows(const SparseSet<int> &rows, int &imageX, int &imageY) {
  Rectangle<int> area;
  rebuildRowTops();
  const int viewY = viewport->getViewPositionY();
  int firstRow = -1;
  if (totalItems > 0 && viewY >= 0 && viewY < tops_.back())
    firstRow = (int)(std::upper_bound(tops_.begin(), tops_.end(), viewY) - tops_.begin()) - 1;
  const int visible = calculateVisibleRows();
  if (firstRow >= 0) {
    for (int i = visible + 1; --i >= 0;) {
      if (!rows.contains(firstRow + i)) continue;
      if (auto *rc = viewport->getComponentForRowIfOnscreen(firstRow + i))
        area = area.getUnion(getLocalArea(rc, rc->getLocalBounds()));
    }
  }
  area = area.getIntersection(getLocalBounds());
  imageX = area.getX();
  imageY = area.getY();
  Image snapshot(Image::ARGB, jmax(1, area.getWidth()), jmax(1, area.getHeight()), true);
  if (firstRow >= 0) {
    for (int i = visible + 1; --i >= 0;) {
      if (!rows.contains(firstRow + i)) continue;
      if (auto *rc = viewport->getComponentForRowIfOnscreen(firstRow + i)) {
        Graphics g(snapshot);
        g.setOrigin(getLocalPoint(rc, Point<int>()) - area.getPosition());
        if (g.reduceClipRegion(rc->getLocalBounds())) {
          g.beginTransparencyLayer(0.6f);
          rc->paintEntireComponent(g, false);
          g.endTransparencyLayer();
        }
      }
    }
  }
  return ScaledImage(snapshot, 1.0);
}

void IrregularListBox::startDragAndDrop(const MouseEvent &e, const SparseSet<int> &rowsToDrag,
                                        const var &dragDescription, bool allowDraggingToOtherWindows) {
  if (auto *container = DragAndDropContainer::findParentDragContainerFor(this)) {
    int x = 0, y = 0;
    auto image = createSnapshotOfRows(rowsToDrag, x, y);
    // The image's offset from the pointer: an image at (0, 40) grabbed at (30, 55) gives (-30,
    // -15), so it stays in place under the pointer as the drag begins.
    auto p = Point<int>(x, y) - e.getEventRelativeTo(this).position.toInt();
    container->startDragging(dragDescription, this, image, allowDraggingToOtherWindows, &p, &e.source);
  }
}

void IrregularListBox::paint(Graphics &) {
  // Reads the model on the first paint if nobody has called updateContent by then.
  if (!hasDoneInitialUpdate) updateContent();
}

void IrregularListBox::resized() {
  viewport->setBounds(getLocalBounds());
  viewport->setSingleStepSizes(20, lineHeight);
  viewport->updateVisibleArea(false);
}

void IrregularListBox::visibilityChanged() { viewport->updateVisibleArea(true); }
void IrregularListBox::colourChanged() { updateOpacity(); }
// A new parent can bring another look and feel, and with it another background colour.
void IrregularListBox::parentHierarchyChanged() { updateOpacity(); }

// Moves the selection, or extends it from the last selected row while shift is held. Return and
// delete count as handled just when that row is still selected; otherwise false lets the key
// travel on to the parent.
bool IrregularListBox::keyPressed(const KeyPress &key) {
  const bool extend = multipleSelection && lastRowSelected >= 0 && key.getModifiers().isShiftDown();
  auto page = [this] { return calculateVisibleRows(); };
  if (key.isKeyCode(KeyPress::upKey)) {
    if (extend)
      selectRangeOfRows(lastRowSelected, lastRowSelected - 1);
    else
      selectRow(jmax(0, lastRowSelected - 1));
  } else if (key.isKeyCode(KeyPress::downKey)) {
    if (extend)
      selectRangeOfRows(lastRowSelected, lastRowSelected + 1);
    else
      selectRow(jmin(totalItems - 1, jmax(0, lastRowSelected) + 1));
  } else if (key.isKeyCode(KeyPress::pageUpKey)) {
    if (extend)
      selectRangeOfRows(lastRowSelected, lastRowSelected - page());
    else
      selectRow(jmax(0, jmax(0, lastRowSelected) - page()));
  } else if (key.isKeyCode(KeyPress::pageDownKey)) {
    if (extend)
      selectRangeOfRows(lastRowSelected, lastRowSelected + page());
    else
      selectRow(jmin(totalItems - 1, jmax(0, lastRowSelected) + page()));
  } else if (key.isKeyCode(KeyPress::homeKey)) {
    if (extend)
      selectRangeOfRows(lastRowSelected, 0);
    else
      selectRow(0);
  } else if (key.isKeyCode(KeyPress::endKey)) {
    if (extend)
      selectRangeOfRows(lastRowSelected, totalItems - 1);
    else
      selectRow(totalItems - 1);
  } else if (key.isKeyCode(KeyPress::returnKey) && isRowSelected(lastRowSelected)) {
    if (model != nullptr) model->returnKeyPressed(lastRowSelected);
  } else if ((key.isKeyCode(KeyPress::deleteKey) || key.isKeyCode(KeyPress::backspaceKey)) &&
             isRowSelected(lastRowSelected)) {
    if (model != nullptr) model->deleteKeyPressed(lastRowSelected);
  } else if (multipleSelection && key == KeyPress('a', ModifierKeys::commandModifier, 0)) {
    selectRangeOfRows(0, std::numeric_limits<int>::max());
  } else {
    return false;
  }
  return true;
}

// Claims these keys while they are held, so that parents don't react to them as well.
bool IrregularListBox::keyStateChanged(bool isKeyDown) {
  return isKeyDown && (KeyPress::isKeyCurrentlyDown(KeyPress::upKey) ||
                       KeyPress::isKeyCurrentlyDown(KeyPress::pageUpKey) ||
                       KeyPress::isKeyCurrentlyDown(KeyPress::downKey) ||
                       KeyPress::isKeyCurrentlyDown(KeyPress::pageDownKey) ||
                       KeyPress::isKeyCurrentlyDown(KeyPress::homeKey) ||
                       KeyPress::isKeyCurrentlyDown(KeyPress::endKey) ||
                       KeyPress::isKeyCurrentlyDown(KeyPress::returnKey));
}

void IrregularListBox::mouseWheelMove(const MouseEvent &e, const MouseWheelDetails &wheel) {
  bool used = false;
  if (wheel.deltaX != 0.0f && viewport->getHorizontalScrollBar().isVisible()) {
    used = true;
    viewport->getHorizontalScrollBar().mouseWheelMove(e, wheel);
  }
  if (wheel.deltaY != 0.0f && viewport->getVerticalScrollBar().isVisible()) {
    used = true;
    viewport->getVerticalScrollBar().mouseWheelMove(e, wheel);
  }
  // With no visible scroll bar to take the movement, the event goes on to the parent, so an
  // enclosing view can scroll instead.
  if (!used) Component::mouseWheelMove(e, wheel);
}

void IrregularListBox::mouseUp(const MouseEvent &e) {
  // A press that turned into a drag doesn't count as a background click.
  if (e.mouseWasClicked() && model != nullptr) model->backgroundClicked(e);
}

void IrregularListBox::mouseMove(const MouseEvent &e) {
  if (model != nullptr) model->listBoxItemMouseMoved(-1, e);
}

void IrregularListBox::mouseExit(const MouseEvent &e) {
  if (model != nullptr) model->listBoxItemMouseMoved(-1, e);
}

}  // namespace juce
