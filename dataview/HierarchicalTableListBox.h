// A table whose rows are grouped into sections, with the row model of the
// sectioned list box: a header row is one component spanning the table's
// width (disclosure triangle, icon, title, a link showing the rest of a long
// section); item rows are painted cell by cell by the model. The column
// header adds the two auto-size items to its menu. Message thread only; the
// model must outlive the table.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/sectionrows.h"

class HierarchicalTableListBox;

class HierarchicalTableListBoxModel {
 public:
  virtual ~HierarchicalTableListBoxModel() = default;

  /** The selection walk wraps round the ends. */
  bool selectionIsCircular = false;
  /** Walking past the ends hands the focus to the element above the list. */
  bool topIsSelectable = false;

  //==============================================================================
  virtual int getNumSections() = 0;
  virtual void *getSectionAtIndex(int index) = 0;
  virtual bool sectionHeaderIsSelectable(void *section);
  virtual bool isSectionOpen(void *section) = 0;
  virtual void sectionSetOpen(void *section, bool open) = 0;
  virtual bool sectionShowsAll(void *section) = 0;
  virtual void sectionSetShowsAll(void *section, bool showsAll);
  virtual bool isSectionHeaderVisible(void *section) = 0;
  virtual void topWasSelected();
  virtual bool sectionHeaderDrawsGradient(void *section) = 0;
  virtual int getNumRowsForSection(void *section) = 0;
  virtual bool sectionShowsMoreOrLess(void *section);
  virtual juce::String getSectionHeaderName(void *section) = 0;
  /** 0 shows every row. */
  virtual int getSectionDefaultShowingItemCount(void *section) = 0;
  /** "Show %d More", or "Show First %d Results" while the section shows all. */
  virtual juce::String getSectionHeaderShowMoreText(void *section);
  virtual juce::Image getSectionHeaderIcon(void *section) = 0;
  virtual juce::Font getSectionHeaderFont(void *section) = 0;
  virtual void paintSectionCell(juce::Graphics &g, void *section, int row, int columnId, int width, int height,
                                bool selected) = 0;
  virtual void paintSectionRowBackground(juce::Graphics &g, void *section, int row, int width, int height,
                                         bool selected) = 0;
  virtual juce::Component *refreshComponentForSectionCell(void *section, int row, int columnId, bool selected,
                                                          juce::Component *existing) = 0;
  virtual void sectionOpeningChanged(void *section);
  virtual void sectionShowsAllChanged(void *section);
  virtual void sectionHeaderSelected(void *section);
  virtual bool sectionHeaderClicked(void *section, const juce::MouseEvent &e);
  virtual bool sectionHeaderDoubleClicked(void *section, const juce::MouseEvent &e);
  virtual void sectionCellClicked(void *section, int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void sectionCellDoubleClicked(void *section, int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void backgroundClicked(const juce::MouseEvent &e) = 0;
  virtual void sortOrderChanged(int newSortColumnId, bool forwards) = 0;
  virtual juce::String getSectionCellTooltip(void *section, int row, int columnId) = 0;
  /** Empty means no drag. */
  virtual juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) = 0;
  virtual void mouseEnteredSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void mouseExitedSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void mouseMovedInSectionCell(void *section, int row, int columnId, const juce::MouseEvent &e) = 0;
  virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height) = 0;
  virtual void returnKeyPressedInSection(void *section, int row) = 0;
  virtual void deleteKeyPressedInSection(void *section, int row) = 0;
  virtual bool otherKeyPressedInSection(const juce::KeyPress &key, void *section, int row) = 0;
  virtual bool keyPressedWhenNothingSelected(const juce::KeyPress &key) = 0;
  virtual bool ignoreAllKeyPresses() = 0;
  virtual juce::Colour getSectionHeaderBackgroundColour(void *section, bool selected) = 0;
  virtual juce::Colour getSectionHeaderTextColour(void *section, bool selected) = 0;
  virtual juce::Colour getSectionItemTextColour(void *section, int row, bool selected);
  virtual juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected) = 0;
  virtual void getSectionHeaderOutline(bool &top, bool &bottom) = 0;
  virtual juce::Colour getSectionHeaderOutlineColour(void *section, bool selected) = 0;
  /** Read once, when the table is made. */
  virtual int getRowHeight();
  virtual void selectedRowsChangedInSection(void *section, int row) = 0;
  /** The selection became nothing, or a header row. */
  virtual void allRowsUnselected() = 0;
  virtual int getColumnAutoSizeWidthForSection(void *section, int columnId) = 0;
};

/** The component of a header row: a child of the first visible column's cell
    that widens itself to the whole table. */
class HTLBSectionHeaderComponent : public juce::Component {
 public:
  HTLBSectionHeaderComponent(int row, HierarchicalTableListBox &owner, HierarchicalTableListBoxModel *model,
                             void *section, bool selected);

  void paint(juce::Graphics &g) override;
  void resized() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDoubleClick(const juce::MouseEvent &e) override;

  int getRow() const { return row_; }
  void *getSection() const { return section; }

 private:
  void toggleOpen();

  int row_;
  HierarchicalTableListBox &owner;
  HierarchicalTableListBoxModel *model;
  void *section;
  bool selected;
  bool resizing_ = false;
  // Unset until painted: a click before then never reaches the link.
  int moreLessEdge = 0;
  bool moreLessEdgeSet_ = false;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HTLBSectionHeaderComponent)
};

class HierarchicalTableHeaderComponent : public juce::TableHeaderComponent {
 public:
  enum { autoSizeColumnId = 0xf836743, autoSizeAllId = 0xf836744 };

  explicit HierarchicalTableHeaderComponent(HierarchicalTableListBox &owner);

  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void addMenuItems(juce::PopupMenu &menu, int columnIdClicked) override;
  void reactToMenuItem(int menuReturnId, int columnIdClicked) override;

 private:
  HierarchicalTableListBox &owner;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HierarchicalTableHeaderComponent)
};

class HierarchicalTableListBox : public juce::TableListBox, public juce::TableListBoxModel {
 public:
  HierarchicalTableListBox(const juce::String &name, HierarchicalTableListBoxModel *model);
  ~HierarchicalTableListBox() override;

  HierarchicalTableListBoxModel *getSectionModel() const { return model; }

  /** Re-reads the sections once for the whole refresh; the rows' own
      questions during it are answered from that reading. */
  void updateContent();

  //==============================================================================
  int getNumRows() override;
  void selectedRowsChanged(int lastRowSelected) override;
  void deleteKeyPressed(int lastRowSelected) override;
  void returnKeyPressed(int lastRowSelected) override;
  void backgroundClicked(const juce::MouseEvent &e) override;
  bool keyPressed(const juce::KeyPress &key) override;

  void paintRowBackground(juce::Graphics &g, int row, int width, int height, bool selected) override;
  void paintCell(juce::Graphics &g, int row, int columnId, int width, int height, bool selected) override;
  juce::Component *refreshComponentForCell(int row, int columnId, bool selected, juce::Component *existing) override;
  void cellClicked(int row, int columnId, const juce::MouseEvent &e) override;
  void cellDoubleClicked(int row, int columnId, const juce::MouseEvent &e) override;
  void sortOrderChanged(int newSortColumnId, bool forwards) override;
  int getColumnAutoSizeWidth(int columnId) override;
  juce::String getCellTooltip(int row, int columnId) override;
  juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;
  void mouseEnteredCell(int row, int columnId, const juce::MouseEvent &e) override;
  void mouseExitedCell(int row, int columnId, const juce::MouseEvent &e) override;
  void mouseMovedInCell(int row, int columnId, const juce::MouseEvent &e) override;

  virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRowSelected);
  virtual bool ignoreAllKeyPresses();
  virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height);

  //==============================================================================
  /** Section null when the row lies in no section; a header row gives -1. */
  void rowToSectionAndRow(int row, void **section, int &rowInSection, bool &isHeader);
  /** -1 for a closed section, 0 for a section not present. */
  void sectionAndRowToRow(void *section, int rowInSection, int &row);
  void scrollToEnsureSectionRowIsOnscreen(void *section, int rowInSection);
  /** Nothing for a row of a closed section. */
  void selectRowInSection(void *section, int rowInSection, bool dontScroll, bool deselectOthersFirst);
  juce::Rectangle<int> getSectionCellPosition(void *section, int columnId, int rowInSection,
                                              bool relativeToComponentTopLeft);
  bool isRowSelectedInSection(void *section, int rowInSection);
  void getSelectedRowsAndSection(juce::SparseSet<int> &rows, void **section);
  /** Rows of one section; the result is shared and is overwritten by the next call. */
  const juce::SparseSet<int> &transformRows(const juce::SparseSet<int> &rows, void **section);
  void selectNext();
  void selectPrevious();

  /** Toggles a header's state and shows the new rows. */
  void toggleSectionOpen(void *section);
  void toggleSectionShowsAll(void *section);

 private:
  bool itemAt(int row, void *&s, int &r);
  bool rowIsSelectable(int row);
  const zel::uikit::SectionRows &sectionRows();

  HierarchicalTableListBoxModel *model;
  zel::uikit::SectionRows rows_;
  bool rowsBuilt_ = false;
  bool rowsFresh_ = false;  // inside updateContent, after its reading

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HierarchicalTableListBox)
};
