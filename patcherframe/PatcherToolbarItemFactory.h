// Turns one toolbar definition of the interface file into item ids and item
// components for one toolbar, and refreshes the enabled and checked state of
// that toolbar's items. Message thread only.
#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "patcherframe/PatcherToolbarComponent.h"

class PatcherToolbarItemFactory : public juce::ToolbarItemFactory {
 public:
  enum SpecialIds {
    separatorId = -1,
    fixedSpacerId = -2,
    flexibleSpacerId = -3,
    quarterSpacerId = -100,
    marginId = -101
  };

  /** A fixed spacer a quarter of the thickness long. */
  class Spacer : public juce::ToolbarItemComponent {
   public:
    Spacer() : juce::ToolbarItemComponent(quarterSpacerId, {}, false) { setWantsKeyboardFocus(false); }
    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
    void contentAreaChanged(const juce::Rectangle<int> &) override {}
  };

  /** A margin as long as the toolbar is thick. */
  class MarginComponent : public juce::ToolbarItemComponent {
   public:
    explicit MarginComponent(PatcherToolbarComponent &t)
        : juce::ToolbarItemComponent(marginId, "margin", false), toolbar(t) {
      setWantsKeyboardFocus(false);
    }
    bool getToolbarItemSizes(int thickness, bool vertical, int &preferred, int &minimum, int &maximum) override;
    void paintButtonArea(juce::Graphics &, int, int, bool, bool) override {}
    void contentAreaChanged(const juce::Rectangle<int> &) override {}

   private:
    PatcherToolbarComponent &toolbar;
  };

  PatcherToolbarItemFactory(PatcherToolbarComponent &toolbar, t_symbol *group, PatcherToolbarComponent::Position p);

  static long appendToolbarItem(_jtoolbaritem *item, void *factory);
  void getAllToolbarItemIds(juce::Array<int> &ids) override;
  void getDefaultItemSet(juce::Array<int> &ids) override;
  juce::ToolbarItemComponent *createItem(int itemId) override;
  /** Refreshes every item of the toolbar for the current view. */
  void updateToolbar();

  t_symbol *getToolbarSymbol() const { return toolbarSymbol; }
  int getNumItems() const { return (int)items.size(); }
  _jtoolbaritem *getItem(int index) const;
  /** The id of a special symbol ("-", " ", "--", ":"), else 0. */
  static int specialIdFor(t_symbol *name);

 private:
  bool isVertical() const;

  PatcherToolbarComponent &toolbar;
  t_symbol *toolbarSymbol = nullptr;
  PatcherToolbarComponent::Position position;
  std::vector<_jtoolbaritem *> items;
};
