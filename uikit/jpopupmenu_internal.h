// The popup menus behind the jpopupmenu_ functions, their hover hook, the
// builder from menu definitions and the stand-alone dark menu. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "uikit/lookandfeels.h"
#include "zel/jpopupmenu.h"

struct _jmenu;
struct _jmenuitem;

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

// Shows a dark-style menu synchronously with its top-left at a screen
// point; the chosen item id, 0 when dismissed. A test may answer instead.
int darkstyle_popupmenu_showat(DarkStylePopupMenu &menu, juce::Point<int> screen);
using DarkStyleMenuChooser = std::function<int(const juce::PopupMenu &menu, juce::Point<int> screen)>;
void setDarkStyleMenuChooser(DarkStyleMenuChooser chooser);

// Colour records to JUCE: clamped to 0..1, times 255, rounded.
juce::Colour jpopupmenu_colour(const t_jrgba &c);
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
t_jpopupmenu *jpopupmenu_makefromjmenu_idbased(_jmenu *definition, const t_jrgba *textcolour,
                                               const t_jrgba *headercolour);
t_jpopupmenu *jpopupmenu_makefromjmenu_impl(_jmenu *definition, const t_jrgba *textcolour,
                                            const t_jrgba *headercolour, bool byCommandId);
void jpopupmenu_addjmenuitem(_jmenuitem *item, t_jpopupmenu *menu);
void jpopupmenu_addjmenuitem_idbased(_jmenuitem *item, t_jpopupmenu *menu);
