// The code-export target menu control: the remote targets a code-export
// patcher offers, each item carrying its position in the patcher's remote
// list as its value, with a leading item while no remote is synced or
// there are none; a choice asks the patcher to sync with that remote.
#pragma once

#include "patcherframe/ToolbarMenuComponent.h"

struct _linklist;

/** The "quoxtargetmenu" object. */
struct t_quoxtargetmenu {
  t_toolbarcontrol base;
  t_object *view;           // attached; forgotten when it goes
  t_object *quoxpatcher;    // the view's owner of the class "quoxpatcher"; attached
  struct _linklist *remotes;  // dictionaries with "id" and "label"; owned
};

class ToolbarQUOXTargetMenuComponent : public ToolbarMenuComponent {
 public:
  /** The id that stands for a separator in the remote list. */
  static constexpr const char *separatorId = "###separator###";

  using ToolbarMenuComponent::ToolbarMenuComponent;
  /** Fills the items from the control's remote list (nothing without one). */
  void initialize();
  /** Empties the menu and fills it again. */
  void rebuild();
  /** Selects the item of the remote at this list position. */
  void selectRemote(long index);
  int getFixedCount() const { return fixedCount_; }
  void paint(juce::Graphics &g) override;
  void itemSelected() override;

 private:
  int fixedCount_ = 0;
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ToolbarQUOXTargetMenuComponent)
};
