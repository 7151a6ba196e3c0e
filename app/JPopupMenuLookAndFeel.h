// The look of the popup menus: the program's look with the fields a menu
// sets (font, fixed width) and the popup rules it inherits.
#pragma once

#include "app/ZelLookAndFeel.h"
#include "uikit/lookandfeels.h"

class JPopupMenuLookAndFeel : public ZelLookAndFeel, public zel::uikit::PopupMenuLook {
 public:
  JPopupMenuLookAndFeel();

  juce::LookAndFeel &lookAndFeel() override { return *this; }
  double lineHeightFactor() const override { return popupItemHeightFactor; }
  void setLineHeightFactor(double f) override { popupItemHeightFactor = f; }
  int horizontalMargin() const override { return popupTextMargin; }
  void setHorizontalMargin(int m) override { popupTextMargin = m; }
  int menuStyle() const override { return popupMenuStyle; }
  void setMenuStyle(int s) override { popupMenuStyle = s; }
  juce::Font menuFont() const override { return menuFont_; }
  void setMenuFont(const juce::Font &f) override { menuFont_ = f; }
  int fixedWidth() const override { return fixedWidth_; }
  void setFixedWidth(int w) override { fixedWidth_ = w; }

  juce::Font getPopupMenuFont() override { return menuFont_; }
  void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardMenuItemHeight,
                                 int &idealWidth, int &idealHeight) override;

 private:
  juce::Font menuFont_;
  int fixedWidth_ = 0;
};
