// The zoom menu control: the current patcher view's zoom factor as one of
// nine steps (or its percentage when it is none of them); a choice sets the
// zoom of the view the window shows.
#pragma once

#include "patcherframe/ToolbarMenuComponent.h"

/** The "viewzoommenu" object. */
struct t_viewzoommenu {
  t_toolbarcontrol base;
  t_object *view;  // attached; forgotten when it goes
  double zoom;
};

class ToolbarViewZoomMenuComponent : public ToolbarMenuComponent {
 public:
  ToolbarViewZoomMenuComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);
  /** Selects the step of exactly this factor, else none with the text of
      its rounded percentage. */
  void setZoomFactor(double z);
  void itemSelected() override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarViewZoomMenuComponent)
};
