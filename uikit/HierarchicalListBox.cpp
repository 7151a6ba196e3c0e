/*
 * Presents a model's sections as the flat rows of a JUCE list box. The list box is its own
 * ListBoxModel: each JUCE callback gives a flat row number, which the section table turns into a
 * section handle and a row within it before the section model is asked to paint or react. The
 * table is a snapshot taken in getNumRows(), so a change in the model shows up only after
 * updateContent(). Opening a section or showing all its rows therefore follows one order: change
 * the model, notify it, update the content, repaint.
 */
#include "uikit/HierarchicalListBox.h"

#include "uikit/theme.h"
#include "zel/external.h"

namespace {

constexpr int kTitleX = 26;        // right of the disclosure triangle
constexpr int kTriangleRight = 17;  // clicks at or left of this open and close
constexpr int kItemTextX = 36;
// Used both for drawing the link and for the edge of its click area, which have to agree.
constexpr int kMoreLessPad = 5;

juce::String translated(const char *text) { return juce::String::fromUTF8(str_tr(text)); }

}  // namespace

//==============================================================================
// Model defaults
int HierarchicalListBoxModel::getNumSections() { return 0; }
void *HierarchicalListBoxModel::getSectionAtIndex(int) { return nullptr; }
bool HierarchicalListBoxModel::sectionHeaderIsSelectable(void *) { return false; }
// The open state lives in the model: toggleOpen() reads it here and writes it through
// sectionSetOpen(). With these two defaults a section stays closed, so a model with sections that
// open overrides both.
bool HierarchicalListBoxModel::isSectionOpen(void *) { return false; }
void HierarchicalListBoxModel::sectionSetOpen(void *, bool) {}
// Works as a pair with sectionSetShowsAll(), in the same way as the open state.
bool HierarchicalListBoxModel::sectionShowsAll(void *) { return false; }
void HierarchicalListBoxModel::sectionSetShowsAll(void *, bool) {}
bool HierarchicalListBoxModel::isSectionHeaderVisible(void *) { return false; }
void HierarchicalListBoxModel::topWasSelected() {}
int HierarchicalListBoxModel::getNumRowsForSection(void *) { return 0; }
bool HierarchicalListBoxModel::sectionShowsMoreOrLess(void *s) {
  // With the default count of 20, a section of 20 rows gets no link and one of 21 does. A count of
  // 0 means no limit, so there is nothing to show more of.
  const int d = getSectionDefaultShowingItemCount(s);
  return d != 0 && getNumRowsForSection(s) > d;
}
juce::String HierarchicalListBoxModel::getSectionHeaderName(void *) { return {}; }
int HierarchicalListBoxModel::getSectionDefaultShowingItemCount(void *) { return 20; }
juce::String HierarchicalListBoxModel::getSectionHeaderShowMoreText(void *s) {
  // The text names what a click will do, not the present state.
  return translated(sectionShowsAll(s) ? "Show Less" : "Show More");
}
bool HierarchicalListBoxModel::getSectionHeaderShowItemCount(void *) { return true; }
juce::Image HierarchicalListBoxModel::getSectionHeaderIcon(void *) { return {}; }
juce::Font HierarchicalListBoxModel::getSectionHeaderFont(void *) {
  return zel::uikit::interfaceFont(13.0f, juce::Font::bold);
}
// The second icon may be null, and paintItem() passes null for it, so an override has to test it
// before writing.
void HierarchicalListBoxModel::getSectionItem(void *, int, juce::Image &icon, juce::Image *, juce::String &text,
                                              juce::String &detail) {
  icon = {};
  text.clear();
  detail.clear();
}
juce::Font HierarchicalListBoxModel::getSectionItemFont(void *, int) {
  return zel::uikit::interfaceFont(13.0f, juce::Font::plain);
}
// Called after the open state has changed but before the rows are rebuilt, so flat row numbers
// still follow the old layout at this point.
void HierarchicalListBoxModel::sectionOpeningChanged(void *) {}
void HierarchicalListBoxModel::sectionShowingAllChanged(void *) {}
void HierarchicalListBoxModel::sectionHeaderSelected(void *) {}
void HierarchicalListBoxModel::sectionItemClicked(void *, int, const juce::MouseEvent &) {}
void HierarchicalListBoxModel::sectionItemDoubleClicked(void *, int, const juce::MouseEvent &) {}
void HierarchicalListBoxModel::sectionItemSelected(void *, int) {}
// Returning false lets the list box go on to test the triangle and the link.
bool HierarchicalListBoxModel::sectionHeaderClicked(void *, const juce::MouseEvent &) { return false; }
bool HierarchicalListBoxModel::sectionHeaderDoubleClicked(void *, const juce::MouseEvent &) { return false; }
void HierarchicalListBoxModel::selectedRowsChangedInSection(void *, int) {}
bool HierarchicalListBoxModel::paintSectionRowItem(void *, int, juce::Graphics &, int, int, bool) { return false; }
bool HierarchicalListBoxModel::paintSectionHeader(void *, juce::Graphics &, int, int, bool) { return false; }
void HierarchicalListBoxModel::drawDisclosureTriangle(void *s, juce::Graphics &g, int, int height, bool open,
                                                      bool selected, bool) {
  zel::uikit::fillDisclosureTriangle(g, getSectionHeaderTextColour(s, selected), (float)height / 2.0f, open);
}
void HierarchicalListBoxModel::drawMoreOrLess(void *s, juce::Graphics &g, int width, int height) {
  const auto text = getSectionHeaderShowMoreText(s);
  // Measures with the font already set in the graphics context, which paintHeader() has made the
  // header font. An override that puts the text elsewhere no longer matches the click edge
  // computed there.
  const int m = g.getCurrentFont().getStringWidth(text);
  g.drawText(text, width - m - kMoreLessPad, 0, m + kMoreLessPad, height, juce::Justification::centredLeft, true);
}
juce::Component *HierarchicalListBoxModel::refreshComponentForSectionRow(void *, int, bool,
                                                                         juce::Component *existing) {
  // The existing component belongs to this method once it is passed in, so it has to be deleted
  // when it is not returned. Deleting null is harmless.
  delete existing;
  return nullptr;
}
juce::Colour HierarchicalListBoxModel::getSectionHeaderBackgroundColour(void *, bool) { return juce::Colour(0xffd3d3d3); }
juce::Colour HierarchicalListBoxModel::getSectionHeaderTextColour(void *, bool) { return juce::Colour(0xff555555); }
juce::Colour HierarchicalListBoxModel::getSectionItemTextColour(void *, int, bool) { return juce::Colour(0xff000000); }
juce::Colour HierarchicalListBoxModel::getSectionItemBackgroundColour(void *, int row, bool selected) {
  if (selected) return juce::Colour(0xffadd8e6);
  // The row counts within its section, so the stripes start again with the grey one in every
  // section.
  return juce::Colour((row & 1) ? 0xffffffff : 0xfff5f5f5);
}
int HierarchicalListBoxModel::getRowHeight() { return 20; }
bool HierarchicalListBoxModel::otherKeyPressed(const juce::KeyPress &, int) { return false; }
void HierarchicalListBoxModel::deleteKeyPressed(void *, int) {}
void HierarchicalListBoxModel::returnKeyPressed(void *, int) {}
bool HierarchicalListBoxModel::getSelectionIsCircular() { return true; }
bool HierarchicalListBoxModel::getTopIsSelectable() { return false; }
juce::String HierarchicalListBoxModel::getSectionDragSourceDescription(void *, const juce::SparseSet<int> &) {
  return {};
}
void HierarchicalListBoxModel::paintBackground(juce::Graphics &, int, int, int, int) {}

//==============================================================================
HierarchicalListBox::HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *m)
    : juce::ListBox(name, this), model(m) {
  // Here model is the section model; the ListBoxModel given to the base class is this object
  // itself. Without a section model JUCE's own row height stays.
  if (model) setRowHeight(model->getRowHeight());
}

HierarchicalListBox::~HierarchicalListBox() = default;

// The list box's updateContent asks this first: the one place the section
// table is rebuilt.
int HierarchicalListBox::getNumRows() {
  // Tells sectionRows() that a table exists, so that it does not build one again on each lookup.
  rowsBuilt_ = true;
  return rows_.rebuild(model);
}

// Builds the table on first use, for lookups that come before JUCE has asked for the row count.
// After that it returns the last snapshot, even if the model has changed since.
const zel::uikit::SectionRows &HierarchicalListBox::sectionRows() {
  if (!rowsBuilt_) getNumRows();
  return rows_;
}

void HierarchicalListBox::rowToSectionAndRow(int row, void **section, int &rowInSection, bool &isHeader) {
  sectionRows().map(model, row, section, rowInSection, isHeader);
}

void HierarchicalListBox::sectionAndRowToRow(void *section, int rowInSection, int &row) {
  const auto *e = sectionRows().entryOf(model, section);
  // For a section starting at flat row 10 with a header, row -1 gives 10 and row 0 gives 11;
  // without a header, row 0 gives 10. The 0 for an absent section is also a valid row, so a caller
  // cannot tell the two apart from the result.
  row = e ? e->start + rowInSection + (e->header ? 1 : 0) : 0;
}

void HierarchicalListBox::scrollToSectionHeader(void *section) {
  // Rebuilds the table, which is why rows_ can be read directly below.
  const int total = getNumRows();
  const int onScreen = getNumRowsOnScreen();
  if (total - onScreen <= 0) {
    setVerticalPosition(0.0);
    return;
  }
  const auto *e = rows_.entryOf(model, section);
  int start = 0;
  // Either choice lands on the section's first flat row: the header if there is one, otherwise its
  // first item. An absent section scrolls to the top.
  if (e) sectionAndRowToRow(section, e->header ? -1 : 0, start);
  // JUCE takes a fraction of the scrollable distance, not of the whole list. With 100 rows, 20 of
  // them on screen, a section starting at row 40 gives 40 / 80 = 0.5, which puts it at the top of
  // the view.
  setVerticalPosition((double)start / (double)(total - onScreen));
}

void HierarchicalListBox::setHeaderOpen(void *section, bool open) {
  // The state must change before updateContent(), which counts the rows again from it. The model
  // is notified even if the section was already in the state asked for.
  model->sectionSetOpen(section, open);
  model->sectionOpeningChanged(section);
  updateContent();
  repaint();
}

const juce::SparseSet<int> &HierarchicalListBox::transformRows(const juce::SparseSet<int> &in, void **section) {
  // One set serves every list box of the program, not just this one, so a caller that needs the
  // rows for longer has to copy them before the next call.
  static juce::SparseSet<int> result;
  zel::uikit::transformSectionRows(sectionRows(), model, in, result, section);
  return result;
}

//==============================================================================
void HierarchicalListBox::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) {
  if (!model) return;
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(row, &s, r, header);
  // A row outside the sections is left unpainted.
  if (!s) return;
  if (header)
    paintHeader(s, g, width, height, selected);
  else
    paintItem(s, r, g, width, height, selected);
}

void HierarchicalListBox::paintHeader(void *s, juce::Graphics &g, int w, int h, bool selected) {
  if (model->paintSectionHeader(s, g, w, h, selected)) return;
  // The highlighted background needs a header that can be selected, while the triangle and the
  // text colour get the plain selected flag.
  g.fillAll(model->getSectionHeaderBackgroundColour(s, selected && model->sectionHeaderIsSelectable(s)));
  const bool open = model->isSectionOpen(s);
  model->drawDisclosureTriangle(s, g, w, h, open, selected, false);
  // Has to be set before the widths below are measured, since they use the context's current font.
  g.setFont(model->getSectionHeaderFont(s));
  g.setColour(model->getSectionHeaderTextColour(s, selected));
  auto title = model->getSectionHeaderName(s);
  if (model->getSectionHeaderShowItemCount(s)) title << " (" << model->getNumRowsForSection(s) << ")";
  g.drawText(title, kTitleX, 0, w - kTitleX, h, juce::Justification::centredLeft, true);
  if (!open || !model->sectionShowsMoreOrLess(s)) return;
  const auto &font = g.getCurrentFont();
  const int m = font.getStringWidth(model->getSectionHeaderShowMoreText(s));
  const int t = font.getStringWidth(title);
  // The link is drawn only if it fits beside the title. In a row 300 wide, a title of 120 leaves
  // 154, so a link of 60 fits and its edge is 300 - 60 - 5 = 235. When it does not fit, the stored
  // edge keeps its earlier value.
  if (m < w - kTitleX - t) {
    moreLessEdge = w - m - kMoreLessPad;
    moreLessEdgeSet_ = true;
    model->drawMoreOrLess(s, g, w, h);
  }
}

void HierarchicalListBox::paintItem(void *s, int r, juce::Graphics &g, int w, int h, bool selected) {
  juce::Image icon;
  juce::String text, detail;
  if (model->paintSectionRowItem(s, r, g, w, h, selected)) return;
  g.fillAll(model->getSectionItemBackgroundColour(s, r, selected));
  const auto font = model->getSectionItemFont(s, r);
  g.setColour(model->getSectionItemTextColour(s, r, selected));
  model->getSectionItem(s, r, icon, nullptr, text, detail);
  if (icon.isValid()) g.drawImageAt(icon, 16, 4);
  const auto bold = font.boldened();
  g.setFont(bold);
  g.drawText(text, kItemTextX, 0, w - kItemTextX, h, juce::Justification::centredLeft, true);
  if (detail.isEmpty()) return;
  // Measured in bold, as the text was drawn: a text 80 wide puts the detail at 116. The detail
  // itself is drawn in the plain font.
  const int t = bold.getStringWidth(text);
  g.setFont(font);
  g.drawText(" " + detail, t + kItemTextX, 0, w - t - kItemTextX, h, juce::Justification::centredLeft, true);
}

juce::Component *HierarchicalListBox::refreshComponentForRow(int row, bool selected, juce::Component *existing) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(row, &s, r, header);
  // JUCE hands over the component along with the row. For an item the model takes it over and
  // reuses or deletes it.
  if (s && !header) return model->refreshComponentForSectionRow(s, r, selected, existing);
  // Headers and rows outside the sections carry no component, so one left from an earlier use of
  // this row is deleted here.
  delete existing;
  return nullptr;
}

//==============================================================================
void HierarchicalListBox::toggleOpen(void *s) {
  // The new state has to be in the model before updateContent() counts the rows again.
  model->sectionSetOpen(s, !model->isSectionOpen(s));
  model->sectionOpeningChanged(s);
  updateContent();
  repaint();
}

void HierarchicalListBox::listBoxItemClicked(int row, const juce::MouseEvent &e) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(row, &s, r, header);
  if (!s) return;
  if (!header) {
    model->sectionItemClicked(s, r, e);
    return;
  }
  // The model comes first: if it handles the click, neither the triangle nor the link reacts.
  if (model->sectionHeaderClicked(s, e)) return;
  // The x position is relative to the row, so 17 still toggles and 18 does not.
  if (e.x <= kTriangleRight) {
    toggleOpen(s);
    return;
  }
  // The edge itself is outside the link: with an edge of 235, a click at 236 is the first that
  // counts.
  if (moreLessEdgeSet_ && model->sectionShowsMoreOrLess(s) && e.x > moreLessEdge) {
    model->sectionSetShowsAll(s, !model->sectionShowsAll(s));
    model->sectionShowingAllChanged(s);
    updateContent();
    repaint();
  }
}

void HierarchicalListBox::listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(row, &s, r, header);
  if (!s) return;
  if (header)
    toggleOpen(s);
  else
    model->sectionItemDoubleClicked(s, r, e);
}

void HierarchicalListBox::selectedRowsChanged(int lastRowSelected) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(lastRowSelected, &s, r, header);
  // Headers and an empty selection are not reported; the model hears only about items.
  if (s && !header) model->selectedRowsChangedInSection(s, r);
}

void HierarchicalListBox::deleteKeyPressed(int lastRowSelected) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(lastRowSelected, &s, r, header);
  // Passed on unfiltered: the model gets row -1 for a header, and a null section with row 0 when
  // the row lies in no section. An override has to check the section before using the row.
  model->deleteKeyPressed(s, r);
}

void HierarchicalListBox::returnKeyPressed(int lastRowSelected) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rowToSectionAndRow(lastRowSelected, &s, r, header);
  // The same unfiltered values as for the delete key reach the model here.
  model->returnKeyPressed(s, r);
}

juce::var HierarchicalListBox::getDragSourceDescription(const juce::SparseSet<int> &rows) {
  void *s = nullptr;
  // Fills in s as well, so it has to run before the model is asked. The model receives the shared
  // set and must copy what it wants to keep.
  const auto &inSection = transformRows(rows, &s);
  return juce::var(model->getSectionDragSourceDescription(s, inSection));
}

//==============================================================================
bool HierarchicalListBox::otherKeyPressed(const juce::KeyPress &key, int lastRowSelected) {
  // Compares the key code alone, so Up and Down also walk the selection with modifier keys held.
  // They count as handled even if the selection cannot move.
  if (key.isKeyCode(juce::KeyPress::upKey)) {
    selectPrevious();
    return true;
  }
  if (key.isKeyCode(juce::KeyPress::downKey)) {
    selectNext();
    return true;
  }
  return model->otherKeyPressed(key, lastRowSelected);
}

// Test for the selection walks: items can always be selected, headers only if the model allows it,
// and rows outside the sections never. It reads the table as it stands, without a rebuild.
bool HierarchicalListBox::rowIsSelectable(int row) {
  void *s = nullptr;
  int r = 0;
  bool header = false;
  rows_.map(model, row, &s, r, header);
  return s && (!header || model->sectionHeaderIsSelectable(s));
}

void HierarchicalListBox::selectNext() {
  // Both settings are read from the model at each step, so it may change them while the list is in
  // use. The two callbacks capture this object: one filters the candidate rows, the other tells
  // the model that the top was selected.
  zel::uikit::walkSelectionDown(
      *this, model->getSelectionIsCircular(), model->getTopIsSelectable(),
      [this](int i) { return rowIsSelectable(i); }, [this] { model->topWasSelected(); });
}

void HierarchicalListBox::selectPrevious() {
  // The counterpart of selectNext(), with the same filter and notification, so a change to the
  // selection rules in one belongs in the other too.
  zel::uikit::walkSelectionUp(
      *this, model->getSelectionIsCircular(), model->getTopIsSelectable(),
      [this](int i) { return rowIsSelectable(i); }, [this] { model->topWasSelected(); });
}
