// A small pop-up menu drawn by a component of its own: the selected item's
// text (or the menu's text while nothing is selected) with a little arrow,
// popping up its items below itself on a click. Menu-like toolbar controls
// build on it. Message thread only.
#pragma once

#include <cstdint>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/zel_types.h"

struct MenuItem {
  MenuItem() = default;
  MenuItem(const juce::String &t, double v) : text(t), value(v) {}
  static MenuItem makeSeparator() {
    MenuItem m;
    m.separator = true;
    return m;
  }
  juce::String text;
  double value = 0;
  bool separator = false;
};

class BasicMenu {
 public:
  static constexpr float fontSize = 13.0f;
  /** The arrow sits this far right of the text (arrow mode 1) or left of
      the right edge. */
  static constexpr int arrowGap = 8;

  BasicMenu(juce::Component *owner, t_object *control, t_object *patcherView);
  virtual ~BasicMenu() = default;

  /** Draws the text and the arrow in the owner's bounds. */
  void paintMenu(juce::Graphics &g, juce::Colour colour);
  /** Pops the items up below the owner; a choice selects its item, attaches
      the control to the view the patcher view's window shows and calls
      itemSelected. A context click does nothing. */
  void mouseDownMenu(const juce::MouseEvent &e);
  /** Runs after every choice, also of the item already selected. */
  virtual void itemSelected() {}

  //==============================================================================
  void addItem(const juce::String &text, double value) { items.emplace_back(text, value); }
  void addSeparator() { items.push_back(MenuItem::makeSeparator()); }
  void removeAllItems() { items.clear(); }
  const std::vector<MenuItem> &getItems() const { return items; }
  int64_t getSelectedIndex() const { return selected_; }
  /** Any index outside the items selects none. */
  void setSelectedIndex(int64_t i) { selected_ = i >= 0 && i < (int64_t)items.size() ? i : -1; }
  const MenuItem *getSelectedItem() const { return selected_ >= 0 ? &items[(size_t)selected_] : nullptr; }
  /** The text shown while nothing is selected. */
  void setText(const juce::String &t) { text = t; }
  const juce::String &getText() const { return text; }
  /** What is drawn now: the selected item's text, else the menu's text. */
  juce::String getShownText() const;
  void setPatcherView(t_object *v) { patcherView = v; }
  t_object *getPatcherView() const { return patcherView; }
  int getTextX() const { return textX; }
  int getArrowMode() const { return arrowMode; }
  float getTextHeight() const { return textHeight; }

  /** The interface font at 13 points, bold. */
  static juce::Font menuFont();

 protected:
  std::vector<MenuItem> items;
  float textHeight = 0;
  juce::Component *owner;
  t_object *controlObject;
  t_object *patcherView;
  int64_t selected_ = -1;
  juce::String text;
  int arrowMode = 1;
  int textX = 8;
  bool ellipsis = true;
};
