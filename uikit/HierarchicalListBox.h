// A one-column list box whose rows are grouped into sections. Each section
// may show a header row (disclosure triangle, title, item count, a "Show
// More" / "Show Less" link) and a long section shows only its first rows
// until asked for all. Everything comes from the model, which hands out
// sections as opaque handles it owns; a header row maps to row -1 of its
// section. The owner calls updateContent() whenever sections or rows change.
// Message thread only; the model must outlive the list box.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/sectionrows.h"

class HierarchicalListBoxModel {
 public:
  virtual ~HierarchicalListBoxModel() = default;

  //==============================================================================
  virtual int getNumSections();
  virtual void *getSectionAtIndex(int index);
  virtual bool sectionHeaderIsSelectable(void *section);
  virtual bool isSectionOpen(void *section);
  virtual void sectionSetOpen(void *section, bool open);
  virtual bool sectionShowsAll(void *section);
  virtual void sectionSetShowsAll(void *section, bool showsAll);
  virtual bool isSectionHeaderVisible(void *section);
  virtual void topWasSelected();
  virtual int getNumRowsForSection(void *section);
  /** True when the section has a default showing count and more rows than it. */
  virtual bool sectionShowsMoreOrLess(void *section);
  virtual juce::String getSectionHeaderName(void *section);
  /** 0 shows every row. */
  virtual int getSectionDefaultShowingItemCount(void *section);
  virtual juce::String getSectionHeaderShowMoreText(void *section);
  virtual bool getSectionHeaderShowItemCount(void *section);
  virtual juce::Image getSectionHeaderIcon(void *section);
  virtual juce::Font getSectionHeaderFont(void *section);
  virtual void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon,
                              juce::String &text, juce::String &detail);
  virtual juce::Font getSectionItemFont(void *section, int row);
  virtual void sectionOpeningChanged(void *section);
  virtual void sectionShowingAllChanged(void *section);
  virtual void sectionHeaderSelected(void *section);
  virtual void sectionItemClicked(void *section, int row, const juce::MouseEvent &e);
  virtual void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e);
  virtual void sectionItemSelected(void *section, int row);
  /** True when the model handled the click itself. */
  virtual bool sectionHeaderClicked(void *section, const juce::MouseEvent &e);
  virtual bool sectionHeaderDoubleClicked(void *section, const juce::MouseEvent &e);
  virtual void selectedRowsChangedInSection(void *section, int row);
  /** True when the model painted the row itself. */
  virtual bool paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected);
  virtual bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected);
  virtual void drawDisclosureTriangle(void *section, juce::Graphics &g, int width, int height, bool open,
                                      bool selected, bool unused);
  virtual void drawMoreOrLess(void *section, juce::Graphics &g, int width, int height);
  /** Owns what it returns; deletes an existing component it does not reuse. */
  virtual juce::Component *refreshComponentForSectionRow(void *section, int row, bool selected,
                                                         juce::Component *existing);
  virtual juce::Colour getSectionHeaderBackgroundColour(void *section, bool selected);
  virtual juce::Colour getSectionHeaderTextColour(void *section, bool selected);
  virtual juce::Colour getSectionItemTextColour(void *section, int row, bool selected);
  virtual juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected);
  /** Read once, when the list box is made. */
  virtual int getRowHeight();
  virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRowSelected);
  virtual void deleteKeyPressed(void *section, int row);
  virtual void returnKeyPressed(void *section, int row);
  virtual bool getSelectionIsCircular();
  virtual bool getTopIsSelectable();
  /** Empty means no drag. */
  virtual juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows);
  /** Not called by the list box; owners call it. */
  virtual void paintBackground(juce::Graphics &g, int x, int y, int width, int height);
};

class HierarchicalListBox : public juce::ListBoxModel, public juce::ListBox {
 public:
  HierarchicalListBox(const juce::String &name, HierarchicalListBoxModel *model);
  ~HierarchicalListBox() override;

  //==============================================================================
  // juce::ListBoxModel
  int getNumRows() override;
  void paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected) override;
  juce::Component *refreshComponentForRow(int row, bool selected, juce::Component *existing) override;
  void listBoxItemClicked(int row, const juce::MouseEvent &e) override;
  void listBoxItemDoubleClicked(int row, const juce::MouseEvent &e) override;
  void selectedRowsChanged(int lastRowSelected) override;
  void deleteKeyPressed(int lastRowSelected) override;
  void returnKeyPressed(int lastRowSelected) override;
  juce::var getDragSourceDescription(const juce::SparseSet<int> &rows) override;

  //==============================================================================
  HierarchicalListBoxModel *getModel() const { return model; }
  /** Up and Down walk the selection; other keys go to the model. */
  virtual bool otherKeyPressed(const juce::KeyPress &key, int lastRowSelected);
  virtual void selectNext();
  virtual void selectPrevious();

  /** Section null when the row lies in no section (rowInSection is then left
      as it was); a header row gives -1. */
  void rowToSectionAndRow(int row, void **section, int &rowInSection, bool &isHeader);
  /** 0 when the section is not present. */
  void sectionAndRowToRow(void *section, int rowInSection, int &row);
  void scrollToSectionHeader(void *section);
  void setHeaderOpen(void *section, bool open);
  /** Rows of one section; the result is shared and is overwritten by the next call. */
  const juce::SparseSet<int> &transformRows(const juce::SparseSet<int> &rows, void **section);

 private:
  void paintHeader(void *s, juce::Graphics &g, int w, int h, bool selected);
  void paintItem(void *s, int r, juce::Graphics &g, int w, int h, bool selected);
  void toggleOpen(void *s);
  bool rowIsSelectable(int row);
  const zel::uikit::SectionRows &sectionRows();

  HierarchicalListBoxModel *model;
  zel::uikit::SectionRows rows_;
  bool rowsBuilt_ = false;
  // Left edge of the more/less text of the header painted last with one;
  // unset until then, when no click reaches the link.
  int moreLessEdge = 0;
  bool moreLessEdgeSet_ = false;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HierarchicalListBox)
};
