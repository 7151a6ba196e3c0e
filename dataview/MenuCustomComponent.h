// The menu cell of a data view's table: the current choice with the arrow
// mark, and a pop-up menu of the client's values, of an index, of the font
// panel's recent and favourite fonts or of the styles. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

#include "dataview/DataTableComponent.h"

class MenuCustomComponent : public DataTableComponent {
 public:
  MenuCustomComponent(DataViewComponent *owner, long flags, t_symbol *option);
  ~MenuCustomComponent() override;

  void setState() override;
  bool returnKeyPressed() override;
  void mouseDown(const juce::MouseEvent &) override;
  void paint(juce::Graphics &) override;

  void popupMenu();
  /** Fills the font menu; the ticked position, -1 when none. */
  int populateFontMenu(juce::PopupMenu &menu, t_symbol *current, int &separators);

  int getChosenIndex() const { return chosen_; }
  /** The text the cell shows (empty for none). */
  juce::String shownText();

 private:
  enum class Kind { plain, index, font, style };
  Kind kind() const;
  // The client's items: at most room atoms, the enabled flags and the ticked index.
  struct Items {
    std::vector<t_atom> atoms;
    std::vector<bool> enabled;
    int ticked = -1;
  };
  Items clientItems();
  bool firstValue(t_atom *out);

  int chosen_ = 0;
  std::vector<t_symbol *> recent_, favorites_;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MenuCustomComponent)
};
