// The click area of a "toolbarsnapshotmenu" box: transparent, always on
// top, popping up the snapshot names of the box's snapshot object and a
// last item "New...". Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/BasicMenu.h"
#include "zel/zel_types.h"

class ToolbarSnapshotMenuComponent : public juce::Component, public BasicMenu {
 public:
  static constexpr double newValue = -99;
  static constexpr int maximumItems = 10000;

  ToolbarSnapshotMenuComponent(t_object *box, t_object *view);
  ~ToolbarSnapshotMenuComponent() override;

  void mouseDown(const juce::MouseEvent &e) override;
  void itemSelected() override;
  t_object *getBox() const { return box; }

 private:
  t_object *box;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarSnapshotMenuComponent)
};
