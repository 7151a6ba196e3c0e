/*
 * Presents sections of rows, each with an optional header, as the one flat list that a JUCE table
 * expects. Calls from the table arrive with a flat row number, are mapped to a section and a row
 * within it, and go on to the model; calls by section take the opposite way. Both directions read
 * a shared row map, which is rebuilt when the table asks for its row count outside updateContent
 * and at the start of each updateContent. A change to the sections must therefore be followed by
 * updateContent, as the two toggles do.
 */
#include "dataview/HierarchicalTableListBox.h"

#include "uikit/theme.h"

namespace {

// The title or icon starts here, to the right of the disclosure triangle.
constexpr int kTitleX = 26;
// The last x at which a press on the header counts as one on the triangle.
constexpr int kTriangleRight = 17;
constexpr int kMoreLessPad = 5;

}  // namespace

//==============================================================================
// Model defaults
bool HierarchicalTableListBoxModel::sectionHeaderIsSelectable(void *) { return false; }
void HierarchicalTableListBoxModel::sectionSetShowsAll(void *, bool) {}
void HierarchicalTableListBoxModel::topWasSelected() {}
// A default count of 0 means no limit. With a default of 5, twelve rows offer the choice and five
// do not.
bool HierarchicalTableListBoxModel::sectionShowsMoreOrLess(void *s) {
  const int d = getSectionDefaultShowingItemCount(s);
  return d != 0 && getNumRowsForSection(s) > d;
}
// With a default of 5 and twelve rows, the limited section offers "Show 7 More" and the full one
// "Show First 5 Results".
juce::String HierarchicalTableListBoxModel::getSectionHeaderShowMoreText(void *s) {
  const int d = getSectionDefaultShowingItemCount(s);
  if (sectionShowsAll(s)) return juce::String::formatted("Show First %d Results", d);
  const int more = d == 0 ? 0 : std::max(0, getNumRowsForSection(s) - d);
  return juce::String::formatted("Show %d More", more);
}
void HierarchicalTableListBoxModel::sectionOpeningChanged(void *) {}
void HierarchicalTableListBoxModel::sectionShowsAllChanged(void *) {}
void HierarchicalTableListBoxModel::sectionHeaderSelected(void *) {}
bool HierarchicalTableListBoxModel::sectionHeaderClicked(void *, const juce::MouseEvent &) { return false; }
bool HierarchicalTableListBoxModel::sectionHeaderDoubleClicked(void *, const juce::MouseEvent &) { return false; }
juce::Colour HierarchicalTableListBoxModel::getSectionItemTextColour(void *, int, bool) {
  return juce::Colour(0xff000000);
}
int HierarchicalTableListBoxModel::getRowHeight() { return 20; }

//==============================================================================
HTLBSectionHeaderComponent::HTLBSectionHeaderComponent(int r, HierarchicalTableListBox &o,
                                                       HierarchicalTableListBoxModel *m, void *s, bool sel)
    : row_(r), owner(o), model(m), section(s), selected(sel) {}

// The cell gives the first column's width; the header takes the table's.
void HTLBSectionHeaderComponent::resized() {
  // Setting the size calls this method again; the flag ends that second call at once. A cell 120
  // wide in a table of 600 thus grows to 600 in one step.
  if (resizing_) return;
  resizing_ = true;
  setSize(owner.getWidth(), getHeight());
  resizing_ = false;
}

void HTLBSectionHeaderComponent::paint(juce::Graphics &g) {
  const int w = getWidth(), h = getHeight();
  // The background and outline show a selection only if the model lets headers be selected, while
  // the text colour is asked for with the plain selected flag.
  const bool hsel = model->sectionHeaderIsSelectable(section) && selected;
  // The gradient runs from a lightened item background 1 down to a darkened background 2, so it
  // follows the colours of the rows.
  if (model->sectionHeaderDrawsGradient(section)) {
    g.setGradientFill(juce::ColourGradient(model->getSectionItemBackgroundColour(section, 1, false).brighter(0.1f), 0.0f,
                                           0.0f, model->getSectionItemBackgroundColour(section, 2, false).darker(0.1f),
                                           0.0f, (float)h, false));
    g.fillAll();
  } else {
    g.fillAll(model->getSectionHeaderBackgroundColour(section, hsel));
  }
  bool top = false, bottom = false;
  model->getSectionHeaderOutline(top, bottom);
  g.setColour(model->getSectionHeaderOutlineColour(section, hsel));
  if (top) g.fillRect(0, 0, w, 1);
  if (bottom) g.fillRect(0, h - 1, w, 1);

  const auto textColour = model->getSectionHeaderTextColour(section, selected);
  zel::uikit::fillDisclosureTriangle(g, textColour, (float)h / 2.0f, model->isSectionOpen(section));
  g.setFont(zel::uikit::interfaceFont(15.0f, juce::Font::bold));
  g.setColour(textColour);
  int x = kTitleX;
  const auto icon = model->getSectionHeaderIcon(section);
  if (icon.isValid()) {
    g.drawImage(icon, {(float)kTitleX, 2.0f, (float)(h - 4), (float)(h - 4)});
    // The icon is a square of the height less 4. At a height of 20 it spans 26 to 42, and the
    // title moves to 52.
    x = h + 32;
  }
  if (x < w) g.drawText(model->getSectionHeaderName(section), x, 0, w - x, h - 1, juce::Justification::centredLeft, true);
  if (model->isSectionOpen(section) && model->sectionShowsMoreOrLess(section)) {
    const auto text = model->getSectionHeaderShowMoreText(section);
    // Measured in the title's font, which is still set, and kept because mouseDown tests against
    // it. A text of 80 in a width of 600 starts at 515.
    moreLessEdge = w - kMoreLessPad - g.getCurrentFont().getStringWidth(text);
    // Until this text has been painted once there is no valid edge, and mouseDown must not compare
    // with it.
    moreLessEdgeSet_ = true;
    g.drawText(text, moreLessEdge, 0, w - moreLessEdge, h, juce::Justification::centredLeft, true);
  }
}

// The triangle is tested first, then the more-or-less text. A press elsewhere on the header does
// nothing here.
void HTLBSectionHeaderComponent::mouseDown(const juce::MouseEvent &e) {
  if (e.x <= kTriangleRight) {
    owner.toggleSectionOpen(section);
    // Leave at once: the toggle refreshes the table's cells, which can delete this very header
    // component.
    return;
  }
  if (moreLessEdgeSet_ && model->sectionShowsMoreOrLess(section) && e.x > moreLessEdge)
    owner.toggleSectionShowsAll(section);
}

void HTLBSectionHeaderComponent::mouseDoubleClick(const juce::MouseEvent &) { owner.toggleSectionOpen(section); }

//==============================================================================
HierarchicalTableHeaderComponent::HierarchicalTableHeaderComponent(HierarchicalTableListBox &o) : owner(o) {}

void HierarchicalTableHeaderComponent::mouseEnter(const juce::MouseEvent &e) {
  juce::TableHeaderComponent::mouseEnter(e);
}

void HierarchicalTableHeaderComponent::mouseExit(const juce::MouseEvent &e) {
  juce::TableHeaderComponent::mouseExit(e);
}

// The two sizing entries go above the standard column menu. The first is disabled when the menu
// was opened away from a column, where the id is 0.
void HierarchicalTableHeaderComponent::addMenuItems(juce::PopupMenu &menu, int columnIdClicked) {
  if (owner.isAutoSizeMenuOptionShown()) {
    menu.addItem(autoSizeColumnId, juce::translate("Auto-size this column"), columnIdClicked != 0);
    menu.addItem(autoSizeAllId, juce::translate("Auto-size all columns"), getNumColumns(true) > 0);
    menu.addSeparator();
  }
  juce::TableHeaderComponent::addMenuItems(menu, columnIdClicked);
}

void HierarchicalTableHeaderComponent::reactToMenuItem(int menuReturnId, int columnIdClicked) {
  switch (menuReturnId) {
    case autoSizeColumnId:
      owner.autoSizeColumn(columnIdClicked);
      break;
    case autoSizeAllId:
      owner.autoSizeAllColumns();
      // Once each column has its natural width, the set is stretched or squeezed to fill the
      // table.
      resizeAllColumnsToFit(owner.getWidth());
      break;
    default:
      // Other ids belong to the entries the base class added and must reach it, or those would
      // stop working.
      juce::TableHeaderComponent::reactToMenuItem(menuReturnId, columnIdClicked);
      break;
  }
}

//==============================================================================
HierarchicalTableListBox::HierarchicalTableListBox(const juce::String &name, HierarchicalTableListBoxModel *m)
    : juce::TableListBox(name, this), model(m) {
  // The model may be null at this point, in which case the table keeps its default row height.
  if (model) setRowHeight(model->getRowHeight());
  // Replaces the standard header, so that the menu gains the auto-size entries. The table owns the
  // new one.
  setHeader(std::make_unique<HierarchicalTableHeaderComponent>(*this));
}

HierarchicalTableListBox::~HierarchicalTableListBox() = default;

// Asked by updateContent, and by each row as it refreshes its cells: inside
// our own updateContent the reading it just made answers.
int HierarchicalTableListBox::getNumRows() {
  if (rowsFresh_) return rows_.total();
  // Tells sectionRows() that the map has been filled at least once.
  rowsBuilt_ = true;
  return rows_.rebuild(model);
}

// Rebuilds the map once, then lets the base class ask for the count as often as it likes without
// another rebuild. The flag is put back to its earlier value, not to false, so a nested call does
// not end the outer one's protection.
void HierarchicalTableListBox::updateContent() {
  const bool was = rowsFresh_;
  rowsFresh_ = false;
  getNumRows();
  rowsFresh_ = true;
  juce::TableListBox::updateContent();
  rowsFresh_ = was;
}

const zel::uikit::SectionRows &HierarchicalTableListBox::sectionRows() {
  // A look-up can come before the table has asked for its row count; the map is then built on
  // demand.
  if (!rowsBuilt_) getNumRows();
  return rows_;
}

void HierarchicalTableListBox::rowToSectionAndRow(int row, void **section, int &rowInSection, bool &isHeader) {
  sectionRows().map(model, row, section, rowInSection, isHeader);
}

// Adds the row to the section's start, plus one if there is a header: start 10, row 3 and a header
// give 14. Rows of a closed section are not in the table and give -1; an unknown section gives 0.
void HierarchicalTableListBox::sectionAndRowToRow(void *section, int rowInSection, int &row) {
  const auto *e = sectionRows().entryOf(model, section);
  if (!e)
    row = 0;
  else if (!model->isSectionOpen(section))
    row = -1;
  else
    row = e->start + rowInSection + (e->header ? 1 : 0);
}

// True only for a real item, not for a header or a row outside the list. Both outputs are set
// first, which is why callers may pass uninitialised variables.
bool HierarchicalTableListBox::itemAt(int row, void *&s, int &r) {
  bool header = false;
  s = nullptr;
  r = 0;
  rowToSectionAndRow(row, &s, r, header);
  return s && !header;
}

void HierarchicalTableListBox::scrollToEnsureSectionRowIsOnscreen(void *section, int rowInSection) {
  int row = 0;
  sectionAndRowToRow(section, rowInSection, row);
  scrollToEnsureRowIsOnscreen(row);
}

void HierarchicalTableListBox::selectRowInSection(void *section, int rowInSection, bool dontScroll,
                                                  bool deselectOthersFirst) {
  int row = 0;
  sectionAndRowToRow(section, rowInSection, row);
  // A row in a closed section cannot be selected, and the present selection then stays, even if
  // the others were to be deselected.
  if (row >= 0) selectRow(row, dontScroll, deselectOthersFirst);
}

juce::Rectangle<int> HierarchicalTableListBox::getSectionCellPosition(void *section, int columnId, int rowInSection,
                                                                      bool relativeToComponentTopLeft) {
  int row = 0;
  sectionAndRowToRow(section, rowInSection, row);
  return getCellPosition(columnId, row, relativeToComponentTopLeft);
}

bool HierarchicalTableListBox::isRowSelectedInSection(void *section, int rowInSection) {
  int row = 0;
  sectionAndRowToRow(section, rowInSection, row);
  return isRowSelected(row);
}

// Returns a reference to one static set, overwritten by the next call from whichever table. Copy
// it to keep it.
const juce::SparseSet<int> &HierarchicalTableListBox::transformRows(const juce::SparseSet<int> &in, void **section) {
  static juce::SparseSet<int> result;
  zel::uikit::transformSectionRows(sectionRows(), model, in, result, section);
  return result;
}

void HierarchicalTableListBox::getSelectedRowsAndSection(juce::SparseSet<int> &rows, void **section) {
  // The assignment copies the shared set, so the caller's rows survive later calls.
  rows = transformRows(getSelectedRows(), section);
}

// The order matters: the model changes its state and hears of it before updateContent rebuilds the
// row map from that state. Rebuilding earlier would lay out the old rows.
void HierarchicalTableListBox::toggleSectionOpen(void *section) {
  model->sectionSetOpen(section, !model->isSectionOpen(section));
  model->sectionOpeningChanged(section);
  updateContent();
  repaint();
}

void HierarchicalTableListBox::toggleSectionShowsAll(void *section) {
  model->sectionSetShowsAll(section, !model->sectionShowsAll(section));
  model->sectionShowsAllChanged(section);
  // Showing more or fewer rows shifts the sections below, so the map must be rebuilt here as well.
  updateContent();
  repaint();
}

//==============================================================================
void HierarchicalTableListBox::paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) {
  void *s;
  int r;
  // Header rows are skipped here because their own component paints across the table's width.
  if (itemAt(row, s, r)) model->paintSectionRowBackground(g, s, r, width, height, selected);
}

void HierarchicalTableListBox::paintCell(juce::Graphics &g, int row, int columnId, int width, int height,
                                         bool selected) {
  void *s;
  int r;
  if (itemAt(row, s, r)) model->paintSectionCell(g, s, r, columnId, width, height, selected);
}

juce::Component *HierarchicalTableListBox::refreshComponentForCell(int row, int columnId, bool selected,
                                                                    juce::Component *existing) {
  // The existing component is ours to dispose of: each path deletes it or passes it to the model,
  // which takes over that duty.
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(row, &s, r, header);
  if (header) {
    delete existing;
    // One component serves the whole header row. It sits in the first visible column and widens
    // itself over the others, which stay empty.
    if (getHeader().getIndexOfColumnId(columnId, true) != 0) return nullptr;
    return new HTLBSectionHeaderComponent(row, *this, model, s, selected);
  }
  // Cells are reused as rows shift, so an item's cell may still hold a header component. It is
  // deleted here so the model is never handed one it did not make.
  if (dynamic_cast<HTLBSectionHeaderComponent *>(existing)) {
    delete existing;
    existing = nullptr;
  }
  return model->refreshComponentForSectionCell(s, r, columnId, selected, existing);
}

void HierarchicalTableListBox::cellClicked(int row, int columnId, const juce::MouseEvent &e) {
  void *s;
  int r;
  // Clicks on a header row are not passed on; the header component deals with its own mouse
  // events.
  if (itemAt(row, s, r)) model->sectionCellClicked(s, r, columnId, e);
}

void HierarchicalTableListBox::cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e) {
  void *s;
  int r;
  if (itemAt(row, s, r)) model->sectionCellDoubleClicked(s, r, columnId, e);
}

void HierarchicalTableListBox::mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) {
  void *s;
  int r;
  if (itemAt(row, s, r)) model->mouseEnteredSectionCell(s, r, columnId, e);
}

void HierarchicalTableListBox::mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) {
  void *s;
  int r;
  if (itemAt(row, s, r)) model->mouseExitedSectionCell(s, r, columnId, e);
}

void HierarchicalTableListBox::mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) {
  void *s;
  int r;
  if (itemAt(row, s, r)) model->mouseMovedInSectionCell(s, r, columnId, e);
}

juce::String HierarchicalTableListBox::getCellTooltip(int row, int columnId) {
  void *s;
  int r;
  // Headers and empty space get an empty string, which shows no tooltip.
  return itemAt(row, s, r) ? model->getSectionCellTooltip(s, r, columnId) : juce::String();
}

void HierarchicalTableListBox::backgroundClicked(const juce::MouseEvent &e) { model->backgroundClicked(e); }

void HierarchicalTableListBox::sortOrderChanged(int newSortColumnId, bool forwards) {
  model->sortOrderChanged(newSortColumnId, forwards);
}

bool HierarchicalTableListBox::ignoreAllKeyPresses() { return model->ignoreAllKeyPresses(); }

void HierarchicalTableListBox::paintBackground(juce::Graphics &g, int x, int y, int width, int height) {
  model->paintBackground(g, x, y, width, height);
}

// The column must suit its widest section: widths of 90, 140 and 60 give 140. Without sections the
// result is 0.
int HierarchicalTableListBox::getColumnAutoSizeWidth(int columnId) {
  int widest = 0;
  for (int i = 0, n = model->getNumSections(); i < n; ++i)
    widest = std::max(widest, model->getColumnAutoSizeWidthForSection(model->getSectionAtIndex(i), columnId));
  return widest;
}

juce::var HierarchicalTableListBox::getDragSourceDescription(const juce::SparseSet<int> &rows) {
  void *s = nullptr;
  // The dragged rows are renumbered within a section, and that section comes back through the
  // pointer, so the model never sees flat row numbers.
  const auto &inSection = transformRows(rows, &s);
  return juce::var(model->getSectionDragSourceDescription(s, inSection));
}

void HierarchicalTableListBox::selectedRowsChanged(int lastRowSelected) {
  void *s;
  int r;
  // Selecting a header counts as selecting no item, so the model is told the same as for an empty
  // selection.
  if (itemAt(lastRowSelected, s, r))
    model->selectedRowsChangedInSection(s, r);
  else
    model->allRowsUnselected();
}

//==============================================================================
bool HierarchicalTableListBox::keyPressed(const juce::KeyPress &key) {
  // The base class has the first go at the key; only what it leaves unhandled reaches the model.
  if (juce::ListBox::keyPressed(key)) return true;
  return otherKeyPressed(key, getLastRowSelected());
}

bool HierarchicalTableListBox::otherKeyPressed(const juce::KeyPress &key, int lastRowSelected) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(lastRowSelected, &s, r, header);
  // No section behind the last selected row means that nothing is selected, and the model gets the
  // key by a separate route.
  if (!s) return model->keyPressedWhenNothingSelected(key);
  // The arrows go through our own walk, which steps over rows that cannot be selected, such as
  // most headers.
  if (key.isKeyCode(juce::KeyPress::upKey)) {
    selectPrevious();
    return true;
  }
  if (key.isKeyCode(juce::KeyPress::downKey)) {
    selectNext();
    return true;
  }
  return model->otherKeyPressedInSection(key, s, r);
}

void HierarchicalTableListBox::returnKeyPressed(int lastRowSelected) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(lastRowSelected, &s, r, header);
  // Only the section is tested, so a selected header also sends its return key to the model,
  // unlike the click and paint calls.
  if (s) model->returnKeyPressedInSection(s, r);
}

void HierarchicalTableListBox::deleteKeyPressed(int lastRowSelected) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(lastRowSelected, &s, r, header);
  // With nothing selected, the delete key is rebuilt as a key press, so the model receives it like
  // other keys in that state.
  if (s)
    model->deleteKeyPressedInSection(s, r);
  else
    model->keyPressedWhenNothingSelected(juce::KeyPress(juce::KeyPress::deleteKey));
}

// Items are selectable, headers only if the model agrees, which by default it does not. A row
// without a section is refused.
bool HierarchicalTableListBox::rowIsSelectable(int row) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rows_.map(model, row, &s, r, header);
  return s && (!header || model->sectionHeaderIsSelectable(s));
}

// The shared walk does the stepping; this supplies the model's settings for wrapping round and for
// a selectable top, the test for each row, and the call that reports the top as selected.
void HierarchicalTableListBox::selectNext() {
  zel::uikit::walkSelectionDown(
      *this, model->selectionIsCircular, model->topIsSelectable, [this](int i) { return rowIsSelectable(i); },
      [this] { model->topWasSelected(); });
}

// The counterpart of selectNext with the same settings and row test. Change both together, or the
// two directions would stop at different rows.
void HierarchicalTableListBox::selectPrevious() {
  zel::uikit::walkSelectionUp(
      *this, model->selectionIsCircular, model->topIsSelectable, [this](int i) { return rowIsSelectable(i); },
      [this] { model->topWasSelected(); });
}
