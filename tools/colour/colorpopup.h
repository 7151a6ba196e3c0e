// The colour pop-up: the small borderless window that opens under a colour
// well or a data view's colour cell to choose a plain colour, a two-colour
// gradient or a theme colour for its owner. It owns a locked patcher of
// ordinary boxes wired by hidden cords, listens to them and to its owner,
// and moves colours between them. At most one pop-up is open at a time.
// Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::colour {

// Shows the pop-up's view: a plain borderless window of its own, placed by
// the placement rule. The view's component is its only child (the view owns
// and deletes it).
class ColorPopupWindow : public juce::Component {
 public:
  explicit ColorPopupWindow(juce::Component *content);
  ~ColorPopupWindow() override;
  void resized() override;
  void paint(juce::Graphics &g) override;
  void place(const t_rect &r);

 private:
  juce::Component::SafePointer<juce::Component> content_;
};

// Creation flags.
enum ColorPopupFlags : long {
  kPopupCaption = 1,
  kPopupGradient = 8,
  kPopupDynamic = 16,
  kPopupGradientOnLeaving = 32,
};

struct t_colorpopup {
  t_object ob;
  t_object *patcher;    // owned
  t_object *view;       // the patcher's view, freed with the patcher
  t_object *owner;      // not owned
  t_object *ownerview;  // not owned
  // The boxes, owned by the patcher; null when their group was not built.
  t_object *rainbow, *brightness, *field, *variationlabel, *variationarea, *variation, *opacitylabel, *opacity,
      *opacityvalue, *grid, *nextlabel, *previouslabel, *nextarea, *previousarea, *palettelabel, *palettearea,
      *hexlabel, *hexarea, *modelabel, *modearea, *colour1icon, *colour2icon, *editicon, *editor, *anglelabel,
      *blendlabel, *tab, *picklabel, *themepanel, *themearea;
  t_object *caption, *attrcaption;
  t_jrgba colour, colour1, colour2;
  char filltype;  // 0 plain, 1 gradient
  char dynamic;
  char target;    // 0 colour 1, 1 colour 2, 2 the gradient itself
  char gradientallowed;
  char captionrow;
  char busy;  // set while the pop-up sends a colour itself
  char paletteschanged;
  t_atom_long offset;
  char fillupdate;
  char dynamicallowed;
  char tabguard;
  t_symbol *dynamicword;
  char gradientonleaving;
  // The plain window that shows the view, and where it was placed.
  ColorPopupWindow *window;
  t_rect placed;
  char freeing;
};

// Where the pop-up opens for an owner rectangle on the screen: its size by
// the flags, under the owner (or above it when there is no room below),
// kept within the usable area of the display holding the owner's corner.
t_rect colorpopup_placement(const t_colorpopup *x, const t_rect &owner);
// The window's height for these flags.
double colorpopup_height(long flags);
// The open pop-up, or null.
t_colorpopup *colorpopup_current();
// The edited colour: the plain colour, or colour 1 or 2 by the target (the
// target colour for target 2, which has none of its own).
t_jrgba colorpopup_editedcolour(const t_colorpopup *x);
// The text a paste would read, as a colour; false when it holds none.
bool colorpopup_parsecolour(const char *text, t_jrgba *out);
// The float text of the hex menu for a colour, bounded by the buffer.
const char *colorpopup_floattext(const t_jrgba &c);
// The hex menu, the variation menu, the mode menu and the theme-colour menu
// answered with an item id as if the user had chosen it (0: dismissed).
void colorpopup_handlehexmenu(t_colorpopup *x, long id);
void colorpopup_handlevariationmenu(t_colorpopup *x, long id);
void colorpopup_handlemodemenu(t_colorpopup *x, long id);
void colorpopup_handlethememenu(t_colorpopup *x, long id, bool shortform);
// Paste from the clipboard.
void colorpopup_paste(t_colorpopup *x);
// The hex menu's texts (for the menu and for tests).
bool colorpopup_pasteenabled();

}  // namespace zel::colour

extern "C" {
/* Registers "colorpopup" and "clickscreen" and builds the palette list. */
void colorpopup_initclass(void);
}
