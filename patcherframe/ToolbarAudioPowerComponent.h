// The audio power control: a power button in the audio colour (or the
// local audio colour) while the top patcher's audio runs, which switches it
// on and off through the top patcher's mixer owner.
#pragma once

#include <memory>

#include "patcherframe/ToolbarControlComponent.h"

/** The "toolbaraudiopower" object. */
struct t_toolbaraudiopower {
  t_toolbarcontrol base;
  t_object *owner;  // the mixer patcher owner once found; attached
};

/** The mixer patcher owner of the top patcher of the view's patcher. */
t_object *toolbaraudio_findowner(t_object *view);
/** Audio of its own: the top patcher's "isolateaudio" or the owner's
    "exclusivepatcher". */
bool toolbaraudio_islocal(t_object *view, t_object *owner);

class ToolbarAudioPowerComponent : public ToolbarControlComponent {
 public:
  ToolbarAudioPowerComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);

  /** The mixer owner, looked up when not known yet. */
  t_object *getOwner() const;
  /** The colour the icon's black part takes now. */
  juce::Colour getIconColour() const;
  bool hasIcon() const { return icon_ != nullptr; }

  void mouseDown(const juce::MouseEvent &e) override;
  void paint(juce::Graphics &g) override;

 private:
  std::shared_ptr<juce::Drawable> icon_;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarAudioPowerComponent)
};
