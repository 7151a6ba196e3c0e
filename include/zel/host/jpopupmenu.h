// The popup menus behind the jpopupmenu_ functions as JUCE menus, their
// hover hook and the stand-alone dark menu, which the toolkit offers the
// rest of the program but not plug-ins (never included by plug-ins or by
// zel/zel.h). A caller that makes a menu's look or reads it includes
// uikit/lookandfeels.h. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

#include "zel/jpopupmenu.h"

namespace zel::uikit {
class PopupMenuLook;
}  // namespace zel::uikit

struct t_jpopupmenu : juce::PopupMenu {
  t_jpopupmenu();
  ~t_jpopupmenu();
  std::unique_ptr<zel::uikit::PopupMenuLook> look;
  std::vector<t_jpopupmenu *> owned;
};

// The one hover hook every options record of the menus carries. It calls
// its function, while one is installed, with the highlighted item.
class JPopupMenuCallback : public juce::PopupMenu::Callback {
 public:
  using Function = void (*)(void *userData, const char *text, int itemId, bool isEnabled, bool isTicked,
                            bool isSeparator, juce::Component *itemComponent);
  static JPopupMenuCallback &instance();
  void set(Function f, void *userData) {
    function_ = f;
    userData_ = userData;
  }
  Function function() const { return function_; }
  void *userData() const { return userData_; }
  void mouseOverMenuItem(const juce::String &text, int itemId, bool isEnabled, bool isTicked, bool isSeparator,
                         juce::Component *itemComponent) override;

 private:
  Function function_ = nullptr;
  void *userData_ = nullptr;
};

// A menu in the theme's menu colours with the bold interface font.
class DarkStylePopupMenu : public juce::PopupMenu {
 public:
  explicit DarkStylePopupMenu(double fontSize = 0, const t_jrgba *headerColour = nullptr);
  zel::uikit::PopupMenuLook &look() { return *look_; }

 private:
  std::unique_ptr<zel::uikit::PopupMenuLook> look_;
};

// Height in whole pixels of the bold interface font at the size (0: 10.5).
int jpopupmenu_standardstyle_fontheight(double size);
void jpopupmenu_setheadercolor(t_jpopupmenu *menu, const t_jrgba *colour);
void jpopupmenu_addheader(t_jpopupmenu *menu, const char *utf8text);
// A section header drawn in a colour of its own (one menu holding sections
// of several colours); its item carries the text and the colour.
void jpopupmenu_addheader_coloured(t_jpopupmenu *menu, const char *utf8text, juce::Colour colour);
int jpopupmenu_popup_centered(t_jpopupmenu *menu, t_pt screen, int defitemid);
int jpopupmenu_popup_aboverect(t_jpopupmenu *menu, t_rect rect, int defitemid);
juce::PopupMenu::Options jpopupmenu_juceoptions(juce::Rectangle<int> area, int defitemid,
                                                juce::PopupMenu::Options::PopupDirection direction);
