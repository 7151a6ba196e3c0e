// The toolbar check box "Autosave Snapshot": shows and sets the automatic
// snapshot state of the owner of the toolbar's patcher view (the snapshot
// sidebar, the parameters window or any owner answering the same
// messages). Message thread only.
#pragma once

#include <memory>

#include "patcherframe/ToolbarControlComponent.h"
#include "uikit/CheckBoxToggleButton.h"

struct t_toolbarautosavesnapshot {
  t_toolbarcontrol base;
  t_object *view;   // the item's patcher view, attached
  t_object *owner;  // that view's owner, attached
};

class ToolbarAutosavesnapshotComponent : public ToolbarControlComponent, public juce::Button::Listener {
 public:
  ToolbarAutosavesnapshotComponent(PatcherToolbarItemComponent *item, t_object *control, _jcontrol *definition);
  ~ToolbarAutosavesnapshotComponent() override;

  void buttonClicked(juce::Button *) override;
  void resized() override;
  /** Shows the state without telling anyone. */
  void showState(bool on);
  CheckBoxToggleButton &getButton() { return button; }

 private:
  CheckBoxToggleButton button;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarAutosavesnapshotComponent)
};
