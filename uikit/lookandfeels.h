// The program's look-and-feel classes belong to the application shell, above
// the canvas that makes them when JUCE starts. The shell gives its factories
// here before main; the canvas and the toolkit ask for the instances here.
// Without factories (a test program that links no shell) JUCE's own look
// stands in, keeping the program's typeface resolver.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace zel::uikit {

using LookAndFeelFactory = juce::LookAndFeel *(*)();

/** Sets the makers of the application look-and-feel and of the patcher
    viewport's; either may be null (the stand-in). Call before JUCE starts. */
void setLookAndFeelFactories(LookAndFeelFactory application, LookAndFeelFactory patcher);

/** A new application look-and-feel, owned by the caller (main thread). */
juce::LookAndFeel *newApplicationLookAndFeel();

/** The patcher viewport's single look-and-feel, made on first use and
    deleted when JUCE shuts down (main thread). */
juce::LookAndFeel &patcherLookAndFeel();

}  // namespace zel::uikit

namespace zel::uikit {

/** The look of a popup menu: the toolkit's own view of it, so the menus
    need not know the shell's look-and-feel class. */
class PopupMenuLook {
 public:
  virtual ~PopupMenuLook() = default;
  /** The look-and-feel a menu installs. */
  virtual juce::LookAndFeel &lookAndFeel() = 0;
  /** Item height over font height (1.5 by default). */
  virtual double lineHeightFactor() const = 0;
  virtual void setLineHeightFactor(double factor) = 0;
  /** Pixels left and right of an item's text; 0 means the item height. */
  virtual int horizontalMargin() const = 0;
  virtual void setHorizontalMargin(int margin) = 0;
  /** 1 rounded with shadow and ticks, 2 square, outlined, no ticks. */
  virtual int menuStyle() const = 0;
  virtual void setMenuStyle(int style) = 0;
  virtual juce::Font menuFont() const = 0;
  virtual void setMenuFont(const juce::Font &font) = 0;
  /** The least width of every item, separators too; 0 for none. */
  virtual int fixedWidth() const = 0;
  virtual void setFixedWidth(int width) = 0;
};

using PopupMenuLookFactory = PopupMenuLook *(*)();

/** Sets the maker of the popup-menu look (null: the stand-in). Call before
    JUCE starts. */
void setPopupMenuLookFactory(PopupMenuLookFactory factory);
PopupMenuLookFactory popupMenuLookFactory();

/** A new popup-menu look, owned by the caller: the shell's, or without one
    a stand-in that keeps the same fields and draws with JUCE's defaults. */
std::unique_ptr<PopupMenuLook> newPopupMenuLook();

}  // namespace zel::uikit
