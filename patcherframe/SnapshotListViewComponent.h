// The snapshot list of a "snapshotlistview" box in one patcher view: a
// one-section list whose rows are the snapshots of the box's reference
// object and a last row "New...", with a state and an embed icon per
// snapshot, in-place renaming and drag to reorder. Message thread only.
#pragma once

#include <functional>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "uikit/HierarchicalListBox.h"
#include "zel/zel_types.h"

struct t_snapshotlistview;

// The in-place rename editor. The model owns it; the list only hosts it.
class SnapshotLabel : public juce::Label {
 public:
  static constexpr int offset = 54;
  explicit SnapshotLabel(t_snapshotlistview *box);

  void parentHierarchyChanged() override;
  void resized() override;
  void textEditorReturnKeyPressed(juce::TextEditor &) override;
  void textEditorEscapeKeyPressed(juce::TextEditor &) override;
  void textEditorFocusLost(juce::TextEditor &) override;

  int textOffset = offset;

 private:
  // Closes the editor without taking its text again; while hosted, ends
  // the rename through the box.
  void finish();
  void place();
  t_snapshotlistview *box;
  bool finishing_ = false;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnapshotLabel)
};

// The row component that hosts the label. The list box owns (and deletes)
// row components; the host lets go of the label first, so that the label
// and its open editor outlive any refresh of the rows.
class SnapshotLabelHost : public juce::Component {
 public:
  /** gone runs when the list deletes the host with the label still in it. */
  SnapshotLabelHost(SnapshotLabel *l, std::function<void(SnapshotLabelHost *)> gone);
  ~SnapshotLabelHost() override;
  void resized() override;
  void release();
  SnapshotLabel *getLabel() const { return label_; }

 private:
  SnapshotLabel *label_;
  std::function<void(SnapshotLabelHost *)> gone;
};

class SnapshotListBoxModel : public HierarchicalListBoxModel {
 public:
  static constexpr int rowHeight = 24;
  static constexpr int showingCount = 30;
  static constexpr juce::uint32 indicatorColour = 0xFF4682B4;
  enum Icon { currentValid, notCurrent, currentModified, embeddedEven, embeddedOdd, plainEven, plainOdd, iconCount };

  explicit SnapshotListBoxModel(t_snapshotlistview *box);
  ~SnapshotListBoxModel() override;

  int getNumSections() override;
  void *getSectionAtIndex(int index) override;
  bool isSectionOpen(void *) override { return true; }
  bool isSectionHeaderVisible(void *) override { return true; }
  bool sectionShowsAll(void *) override { return showsAll_; }
  void sectionSetShowsAll(void *, bool all) override { showsAll_ = all; }
  int getNumRowsForSection(void *section) override;
  juce::String getSectionHeaderName(void *section) override;
  int getSectionDefaultShowingItemCount(void *section) override;
  void getSectionItem(void *section, int row, juce::Image &icon, juce::Image *secondIcon, juce::String &text,
                      juce::String &detail) override;
  juce::Font getSectionItemFont(void *section, int row) override;
  void sectionItemClicked(void *section, int row, const juce::MouseEvent &e) override;
  void sectionItemDoubleClicked(void *section, int row, const juce::MouseEvent &e) override;
  void selectedRowsChangedInSection(void *section, int row) override;
  bool paintSectionRowItem(void *section, int row, juce::Graphics &g, int width, int height, bool selected) override;
  bool paintSectionHeader(void *section, juce::Graphics &g, int width, int height, bool selected) override;
  juce::Component *refreshComponentForSectionRow(void *section, int row, bool selected,
                                                 juce::Component *existing) override;
  juce::Colour getSectionHeaderBackgroundColour(void *section, bool selected) override;
  juce::Colour getSectionHeaderTextColour(void *section, bool selected) override;
  juce::Colour getSectionItemTextColour(void *section, int row, bool selected) override;
  juce::Colour getSectionItemBackgroundColour(void *section, int row, bool selected) override;
  int getRowHeight() override { return rowHeight; }
  void deleteKeyPressed(void *section, int row) override;
  void returnKeyPressed(void *section, int row) override;
  juce::String getSectionDragSourceDescription(void *section, const juce::SparseSet<int> &rows) override;

  /** The number of snapshots (0 without a reference object). */
  int snapshotCount() const;
  bool isNewRow(int row) const;
  /** The names of the row menu for a snapshot row, in order. */
  juce::StringArray menuItemsFor(int row) const;
  /** Runs the row menu's choice (0-based; -1 does nothing). */
  void menuChoice(int row, long choice);
  const juce::Image &icon(Icon i) const { return icons_[i]; }
  int renameRow() const { return openRename_; }
  SnapshotLabel *getLabel() const { return label.get(); }

 private:
  void makeIcons();
  void popupMenu(int row, const juce::MouseEvent &e);
  t_object *ref() const;

  t_snapshotlistview *box;
  char section_ = 0;
  bool showsAll_ = false;
  int openRename_ = -1;
  t_object *renameObject_ = nullptr;  // whose snapshot the open rename is of
  SnapshotLabelHost *renameHost_ = nullptr;
  std::unique_ptr<SnapshotLabel> label;
  juce::Image icons_[iconCount];
};

class SnapshotListBox : public HierarchicalListBox {
 public:
  SnapshotListBox(const juce::String &name, SnapshotListBoxModel *model);
  void selectNext() override;
  void selectPrevious() override;
  /** Keeps "New..." unselected and reports the selection. */
  void fixSelection();
  bool keyPressed(const juce::KeyPress &key) override;

 private:
  SnapshotListBoxModel *snapshots_;
};

class SnapshotListViewComponent : public juce::Component {
 public:
  SnapshotListViewComponent(t_snapshotlistview *box, t_object *view);
  ~SnapshotListViewComponent() override;

  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void resized() override;

  /** Rebuilds the rows, fixes the selection and repaints. */
  void refresh();
  /** The section row of the insertion index at a point of the list box. */
  int insertionRowAt(juce::Point<int> inListBox);

  SnapshotListBoxModel &getModel() { return *model_; }
  SnapshotListBox &getListBox() { return *listBox_; }
  t_object *getPatcherView() const { return view_; }

 private:
  t_snapshotlistview *box_;
  t_object *view_;
  std::unique_ptr<SnapshotListBoxModel> model_;
  std::unique_ptr<SnapshotListBox> listBox_;  // after the model: goes first

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnapshotListViewComponent)
};
