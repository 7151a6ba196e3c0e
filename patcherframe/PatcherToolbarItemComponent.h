// One toolbar item: a command button, a menu button (popping its menu on a
// press, or on a press-and-hold with a click running its default command),
// or a control object's component. Icons are drawn in theme colours that
// follow the window's activity and the item's state; captions take the place
// of tool tips. Message thread only.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherToolbarComponent.h"
#include "patcherframe/ToolbarCaptionComponent.h"
#include "zel/zel_types.h"

struct _jcommand;
struct _jcontrol;

class PatcherToolbarItemComponent : public juce::ToolbarItemComponent,
                                    private juce::Timer,
                                    public ToolbarCaptionContainer {
 public:
  // Command flag bits.
  enum : long {
    toggleFlag = 0x40,
    glowFlag = 0x80,
    popupFlag = 0x100,
    dragFlag = 0x400,
    paintOverFlag = 0x4000,
    boxOnlyPopupFlag = 0x8000
  };
  // Menu flag bit: click runs the default command, press-and-hold pops up.
  static constexpr long menuHoldFlag = 0x4;
  static constexpr int holdMs = 600, quickCaptionMs = 250;
  static constexpr float iconSize = 16.0f;

  PatcherToolbarItemComponent(PatcherToolbarComponent &toolbar, int itemId, _jtoolbaritem *definition);
  ~PatcherToolbarItemComponent() override;

  bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
  /** Only the content area: hovering and pressing leave the drawing alone. */
  void paintButton(juce::Graphics &g, bool over, bool down) override;
  void paintButtonArea(juce::Graphics &g, int width, int height, bool over, bool down) override;
  void contentAreaChanged(const juce::Rectangle<int> &) override {}
  void resized() override;
  void clicked() override;
  void mouseDown(const juce::MouseEvent &e) override;
  void mouseDrag(const juce::MouseEvent &e) override;
  void mouseUp(const juce::MouseEvent &e) override;
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;
  void visibilityChanged() override;
  void enablementChanged() override;
  juce::String getTooltip() override { return {}; }

  void popupMenu(t_object *view);
  juce::String getCaption() const;
  void updateCaption(_jtoolbaritem *definition, t_object *view);
  void showCaption();
  /** The state colour: on or off, from the theme or the command's "color". */
  juce::Colour getTransformColor(bool on) const;
  bool clickWillTriggerPopup() const;
  void applyGlow(juce::Graphics &g, const juce::Drawable &d, int width, int height, juce::Colour colour);
  /** The icon file's drawable, or null when it cannot be read. Windows that
      show the same icon at once share one drawable, which none may change:
      painting recolours a copy. */
  static std::shared_ptr<juce::Drawable> createDrawableForIcon(t_symbol *icon);
  t_object *getActivePatcherview() const;
  /** The factory's refresh: toggle state, caption text, paint-over. */
  void refreshStatus(bool checked, t_object *view);

  _jtoolbaritem *getDefinition() const { return definition; }
  _jcommand *getCommand() const { return command; }
  PatcherToolbarComponent &getToolbar() const { return toolbar; }
  juce::Component *getControlComponent() const { return controlComponent.get(); }
  /** The control object of a control item (a "toolbarsearchbar" and the like), or null. */
  t_object *getControlObject() const { return controlObject; }
  bool isMenuShowing() const { return menuShowing; }
  bool isHolding() const { return holding; }
  bool hasIcon() const { return icon != nullptr; }
  bool hasDownIcon() const { return downIcon != nullptr; }
  bool hasGlow() const { return glow_ != nullptr; }

 private:
  void timerCallback() override;
  long commandFlags() const;
  bool menuHolds() const;
  juce::Point<int> bottomLeftOnScreen() const;
  t_object *windowOf(t_object *view) const;

  _jtoolbaritem *definition;
  PatcherToolbarComponent &toolbar;
  _jcommand *command = nullptr;
  std::shared_ptr<juce::Drawable> icon, downIcon;
  bool toggle = false;
  bool holding = false, holdFired = false, menuShowing = false, swallowClick = false;
  // When the press that may become a hold began (ms, high resolution).
  double holdStart_ = 0;
  std::unique_ptr<juce::Component> controlComponent;
  _jcontrol *control_ = nullptr;
  t_object *controlObject = nullptr;
  std::unique_ptr<juce::GlowEffect> glow_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PatcherToolbarItemComponent)
};
