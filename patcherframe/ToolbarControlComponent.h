// The base of every toolbar control's component, and the fields every
// control object starts with. A toolbar item whose symbol names a control
// definition makes the control object by the definition's class name with
// (item, definition), asks it "createcomponent" once, owns the component it
// hands back and frees the object after deleting the component. Message
// thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

class PatcherToolbarItemComponent;
struct _jcontrol;

/** The leading fields of every control object, in this order. */
struct t_toolbarcontrol {
  t_object ob;
  PatcherToolbarItemComponent *item;  // not owned
  _jcontrol *definition;              // not owned
  juce::Component *component;         // owned by the item
};

class ToolbarControlComponent : public juce::Component {
 public:
  static constexpr int maximumValue = 127;

  /** item may be null (a control shown outside a toolbar). */
  ToolbarControlComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);
  /** Clears the control object's pointer to this component. */
  ~ToolbarControlComponent() override;

  /** Clamps to 0..127; repaints only when the stored value changes. */
  virtual void setValue(int v);
  int getValue() const { return value; }

  /** On and off colours: the enabled theme colours while the window counts
      as active and this component is enabled, else both the inactive
      disabled colour. */
  void getEnabledColors(juce::Colour &on, juce::Colour &off) const;
  /** The nearest top-level window is active, the active non-floating
      window, or floating. */
  bool windowLooksActive() const;

  /** The patcher view the control acts on: its item's current view (the
      current tab's, else the frame's own); null outside a toolbar. */
  t_object *getCurrentPatcherView() const;
  /** The frame's own patcher view; null outside a toolbar. */
  t_object *getFramePatcherView() const;

  PatcherToolbarItemComponent *getItem() const { return item_; }
  t_object *getControlObject() const { return control_; }
  _jcontrol *getDefinition() const { return definition_; }

  void enablementChanged() override { repaint(); }
  /** Passed to the item, so its caption shows over a control as over an icon. */
  void mouseEnter(const juce::MouseEvent &e) override;
  void mouseExit(const juce::MouseEvent &e) override;

 protected:
  PatcherToolbarItemComponent *item_;
  t_object *control_;
  _jcontrol *definition_;
  int value = 0;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarControlComponent)
};

/** The view that control objects act on, for the item that made them. */
t_object *toolbarcontrol_currentview(PatcherToolbarItemComponent *item);
