// The title control: the current patcher view's title, its words up to the
// last space in the bold face of the interface font and the last word in
// its light face; repainted when the patcher's title changes.
#pragma once

#include "patcherframe/ToolbarControlComponent.h"

/** The "toolbartitle" object. */
struct t_toolbartitle {
  t_toolbarcontrol base;
  t_object *patcher;  // attached while the component exists
};

class ToolbarTitleComponent : public ToolbarControlComponent {
 public:
  static constexpr float fontSize = 16.0f;
  static constexpr int textInset = 4;

  /** How a title is laid out in a width: the bold part (up to and with the
      last space, or the whole title), and the light rest drawn from
      lightX when there is room and the title has a space. */
  struct Parts {
    juce::String bold, light;
    int lightX = 0;
    bool drawLight = false;
  };
  static Parts splitTitle(const juce::String &title, const juce::Font &bold, int width);
  /** The interface font with "Regular" replaced by the style ("Bold",
      "Light"), at 16 points. */
  static juce::Font interfaceFontWithStyle(const juce::String &style);

  using ToolbarControlComponent::ToolbarControlComponent;
  /** The current view's "title". */
  juce::String getTitle() const;
  /** The on colour while the current view has the focus, else the off one. */
  juce::Colour getTextColour() const;
  void paint(juce::Graphics &g) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarTitleComponent)
};
