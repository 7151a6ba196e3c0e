// The side drawer at the frame's right edge: shows one content component
// (not owned) and opens with its stored width, which the patcher view's
// drawer controller keeps as its "drawerwidth".
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherFrameComponent;

class DrawerComponent : public juce::Component {
 public:
  /** Without a drawer controller, or with a width below 1, the drawer opens this wide. */
  static constexpr int defaultWidth = 300;

  explicit DrawerComponent(PatcherFrameComponent &frame);

  void setContentComponent(juce::Component *content);
  juce::Component *getContentComponent() const { return content.getComponent(); }
  t_object *getDrawerController() const { return controller; }
  int getStoredWidth() const { return storedWidth; }
  /** False when the frame's patcher view sets "drawer_cantresize": the
      divider then refuses drags. */
  bool isResizable() const;
  /** Stores the width and writes it to the drawer controller. */
  void storeWidth(int width);
  void resized() override;

 private:
  PatcherFrameComponent &frame;
  juce::Component::SafePointer<juce::Component> content;
  t_object *controller = nullptr;
  int storedWidth = defaultWidth;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawerComponent)
};
