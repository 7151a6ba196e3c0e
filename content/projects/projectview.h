// The "projectview" box: a project shown as a tree of category headers and
// item rows in each patcher view. Every row asks the project (its "model")
// what to show and tells it every click, selection, drop and deletion; the
// tree keeps only category entries and item names, never the project's
// records, so a rebuild while a row is dragged leaves nothing dangling.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/jbox.h"
#include "zel/zel.h"

class ProjectViewComponent;

struct t_projectview {
  t_jbox box;
  class ProjectCategoryHeaderItem *root;  // the newest view's
  ProjectViewComponent *component;        // the newest view's
  t_object *model;
  t_symbol *dragrole;
  t_symbol *name;
  t_object *attached;
  t_symbol *filtertext;
};

// The tree's file and drag targets are JUCE's own: they hand drops to the
// category row under the insert position.
class ProjectViewTreeView : public juce::TreeView {
 public:
  ProjectViewTreeView(ProjectViewComponent &owner, t_object *patcherview);
  ~ProjectViewTreeView() override = default;
  void mouseDown(const juce::MouseEvent &e) override;
  t_object *patcherview;

 private:
  ProjectViewComponent &owner;
};

class ProjectCategoryHeaderItem : public juce::TreeViewItem {
 public:
  ProjectCategoryHeaderItem(ProjectViewComponent &owner, const void *category, bool isRoot);
  bool mightContainSubItems() override { return true; }
  int getItemHeight() const override { return 24; }
  void paintItem(juce::Graphics &g, int width, int height) override;
  void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour, bool) override;
  void itemClicked(const juce::MouseEvent &e) override;
  void itemSelectionChanged(bool selected) override;
  juce::var getDragSourceDescription() override;
  bool isInterestedInFileDrag(const juce::StringArray &) override;
  void filesDropped(const juce::StringArray &files, int insertIndex) override;
  bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &d) override;
  void itemDropped(const juce::DragAndDropTarget::SourceDetails &d, int insertIndex) override;
  juce::String getUniqueName() const override;

  const void *category;
  bool isRoot;

 private:
  t_symbol *firstItem() const;
  t_symbol *itemAt(int insertIndex) const;
  ProjectViewComponent &owner;
};

class ProjectItem : public juce::TreeViewItem {
 public:
  ProjectItem(ProjectViewComponent &owner, const void *category, t_symbol *item);
  bool mightContainSubItems() override { return getNumSubItems() > 0; }
  int getItemHeight() const override;
  void paintItem(juce::Graphics &g, int width, int height) override;
  void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour, bool) override;
  void itemClicked(const juce::MouseEvent &e) override;
  void itemDoubleClicked(const juce::MouseEvent &e) override;
  void itemSelectionChanged(bool selected) override;
  juce::String getTooltip() override;
  juce::var getDragSourceDescription() override;
  bool isInterestedInFileDrag(const juce::StringArray &) override { return false; }
  bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &) override { return false; }
  juce::String getUniqueName() const override;

  const void *category;
  t_symbol *item;

 private:
  ProjectViewComponent &owner;
};

class ProjectViewComponent : public juce::Component {
 public:
  ProjectViewComponent(t_projectview *box, t_object *patcherview, t_object *project);
  ~ProjectViewComponent() override;
  void paint(juce::Graphics &g) override;
  bool keyPressed(const juce::KeyPress &key) override;
  void focusGained(FocusChangeType) override {}
  void focusLost(FocusChangeType) override {}
  void resized() override;

  // Rebuilds every row from the project's answers.
  void rebuild();
  // Selects the item row of the category; false when there is none.
  bool restoreSelection(const void *category, t_symbol *item);
  ProjectItem *selectedItemRow() const;

  ProjectViewTreeView &tree() { return *treeView; }
  ProjectCategoryHeaderItem &rootItem() { return *root; }
  t_projectview *box;
  t_object *patcherview;
  t_object *project;
  long rowCount = 0;  // rows the last rebuild made, for tests and the "+"

 private:
  std::unique_ptr<ProjectCategoryHeaderItem> root;
  std::unique_ptr<ProjectViewTreeView> treeView;
};

// The row height of item rows, shared by every project window.
double projectview_itemheight();

extern "C" void projectview_initclass(void);
