// The program's JUCE look-and-feel: every widget draws in the program's own
// style from the theme colours, read at each paint and never kept, so a
// theme change shows at the next repaint. What it does not override is
// JUCE's LookAndFeel_V1. The bar, row and header painters it shares with the
// widgets that draw themselves are the toolkit's (uikit/rowpainters.h).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZelLookAndFeel : public juce::LookAndFeel_V1 {
 public:
  /** The colour menu windows are filled with; the popup-menu code uses the
      same id. */
  static constexpr int popupWindowFillColourId = 0x2740001;

  ZelLookAndFeel();
  ~ZelLookAndFeel() override;

  //==============================================================================
  /** Height of a menu item as a multiple of the menu font's height, when the
      menu has no standard item height. */
  double popupItemHeightFactor = 1.5;
  /** Left margin of menu item texts; 0 means the item's height. */
  int32_t popupTextMargin = 0;
  /** 1 standard; 2 compact (no ticks, square window, no drop shadow). */
  int32_t popupMenuStyle = 1;

  //==============================================================================
  void drawScrollbarButton(juce::Graphics &, juce::ScrollBar &, int width, int height, int buttonDirection,
                           bool isScrollbarVertical, bool isMouseOverButton, bool isButtonDown) override;
  void drawScrollbar(juce::Graphics &, juce::ScrollBar &, int x, int y, int width, int height,
                     bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                     bool isMouseDown) override;
  juce::ImageEffectFilter *getScrollbarEffect() override;
  int getDefaultScrollbarWidth() override;
  int getScrollbarButtonSize(juce::ScrollBar &) override;
  /** Never fades: only the patcher's viewport fades its bars. */
  int getScrollbarFadeOutTime() override { return 0; }

  /** "Sans Serif" is JUCE's default sans; "Arial", "Lato <style>",
      "Lucida Grande" and "Orvanta Sans Medium" name installed faces
      explicitly (JUCE on Linux does not follow fontconfig's aliases); other
      families go to the program's resolver. */
  juce::Typeface::Ptr getTypefaceForFont(const juce::Font &) override;
  void playAlertSound() override;

  void drawButtonBackground(juce::Graphics &, juce::Button &, const juce::Colour &backgroundColour,
                            bool isMouseOverButton, bool isButtonDown) override;
  void drawButtonText(juce::Graphics &, juce::TextButton &, bool isMouseOverButton, bool isButtonDown) override;
  void drawToggleButton(juce::Graphics &, juce::ToggleButton &, bool isMouseOverButton, bool isButtonDown) override;
  void drawTickBox(juce::Graphics &, juce::Component &, float x, float y, float w, float h, bool ticked,
                   bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
  juce::CaretComponent *createCaretComponent(juce::Component *keyFocusOwner) override;

  void drawPopupMenuBackground(juce::Graphics &, int width, int height) override;
  void drawPopupMenuItem(juce::Graphics &, const juce::Rectangle<int> &area, bool isSeparator, bool isActive,
                         bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String &text,
                         const juce::String &shortcutKeyText, const juce::Drawable *icon,
                         const juce::Colour *textColour) override;
  juce::Font getPopupMenuFont() override;
  void getIdealPopupMenuItemSize(const juce::String &text, bool isSeparator, int standardMenuItemHeight,
                                 int &idealWidth, int &idealHeight) override;
  int getMenuWindowFlags() override;
  /** Each window carries the menu bar on Linux: it draws in the theme's menu
      colours, since the menus' own background is transparent. */
  void drawMenuBarBackground(juce::Graphics &, int width, int height, bool isMouseOverBar,
                             juce::MenuBarComponent &) override;
  void drawMenuBarItem(juce::Graphics &, int width, int height, int itemIndex, const juce::String &itemText,
                       bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent &) override;
  int getPopupMenuBorderSize() override;
  juce::Label *createSliderTextBox(juce::Slider &) override;

  /** The interface font at 13 points, plain; tooltips are laid out in it. */
  virtual juce::Font getTooltipFont();
  juce::Rectangle<int> getTooltipBounds(const juce::String &tipText, juce::Point<int> screenPos,
                                        juce::Rectangle<int> parentArea) override;
  void drawTooltip(juce::Graphics &, const juce::String &text, int width, int height) override;
  void drawResizableWindowBorder(juce::Graphics &, int w, int h, const juce::BorderSize<int> &border,
                                 juce::ResizableWindow &) override;

  int getTabButtonSpaceAroundImage() override;
  int getTabButtonOverlap(int tabDepth) override;
  int getTabButtonBestWidth(juce::TabBarButton &, int tabDepth) override;
  void drawTabButton(juce::TabBarButton &, juce::Graphics &, bool isMouseOver, bool isMouseDown) override;
  void drawTabButtonText(juce::TabBarButton &, juce::Graphics &, bool isMouseOver, bool isMouseDown) override;
  void drawTabAreaBehindFrontButton(juce::TabbedButtonBar &, juce::Graphics &, int w, int h) override;
  void createTabButtonShape(juce::TabBarButton &, juce::Path &, bool isMouseOver, bool isMouseDown) override;
  void fillTabButtonShape(juce::TabBarButton &, juce::Graphics &, const juce::Path &, bool isMouseOver,
                          bool isMouseDown) override;

  void drawTableHeaderBackground(juce::Graphics &, juce::TableHeaderComponent &) override;
  void drawTableHeaderColumn(juce::Graphics &, juce::TableHeaderComponent &, const juce::String &columnName,
                             int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                             int columnFlags) override;

  void paintToolbarBackground(juce::Graphics &, int width, int height, juce::Toolbar &) override;
  juce::Button *createToolbarMissingItemsButton(juce::Toolbar &) override;
  void paintToolbarButtonBackground(juce::Graphics &, int width, int height, bool isMouseOver, bool isMouseDown,
                                    juce::ToolbarItemComponent &) override;

 private:
  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ZelLookAndFeel)
};
