// The tree of one calendar stream in one patcher view: a hidden root, one
// header per category that has entries, one row per entry. Rows answer
// double clicks by opening their file; nothing is dragged (the data model
// describes no drag).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/learning/calendarstream.h"

class CalendarStreamHeaderItem : public juce::TreeViewItem {
 public:
  /** A null category is the root. */
  CalendarStreamHeaderItem(t_calendarstream_datamodel *model, t_symbol *category);

  bool mightContainSubItems() override { return true; }
  int getItemHeight() const override { return 24; }
  bool canBeSelected() const override { return true; }
  void paintItem(juce::Graphics &g, int width, int height) override;
  void paintOpenCloseButton(juce::Graphics &g, const juce::Rectangle<float> &area, juce::Colour background,
                            bool isMouseOver) override;
  void itemClicked(const juce::MouseEvent &e) override;
  t_symbol *getCategory() const { return category_; }

  /** Clicks at or left of this x toggle the header. */
  static constexpr int kToggleWidth = 24;

 private:
  t_calendarstream_datamodel *model_;
  t_symbol *category_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalendarStreamHeaderItem)
};

class CalendarItem : public juce::TreeViewItem {
 public:
  CalendarItem(t_calendarstream_datamodel *model, t_symbol *category, int index);

  bool mightContainSubItems() override { return false; }
  int getItemHeight() const override;
  bool canBeSelected() const override { return true; }
  void paintItem(juce::Graphics &g, int width, int height) override;
  void itemDoubleClicked(const juce::MouseEvent &e) override;
  juce::var getDragSourceDescription() override { return {}; }

 private:
  t_calendarstream_datamodel *model_;
  t_symbol *category_;
  int index_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalendarItem)
};

class CalendarStreamComponent : public juce::Component {
 public:
  CalendarStreamComponent(t_object *box, t_object *view, t_calendarstream_datamodel *model);
  ~CalendarStreamComponent() override;

  /** Rebuilds the headers and rows from the data model. */
  void regenerateTree();
  void resized() override { tree_.setBounds(getLocalBounds()); }
  juce::TreeView &getTree() { return tree_; }
  /** Tells every stream's tree that its rows changed (their height is shared). */
  static void rowHeightChanged();

 private:
  t_object *box_;
  t_object *view_;
  t_calendarstream_datamodel *model_;
  juce::TreeView tree_;
  CalendarStreamHeaderItem root_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CalendarStreamComponent)
};
