// What the popup menus keep to the toolkit beyond zel/host/jpopupmenu.h:
// the builder from menu definitions, the colour conversion and the dark
// menu's synchronous show with its test seam. Main thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

#include "uikit/lookandfeels.h"
#include "zel/host/jpopupmenu.h"
#include "zel/jpopupmenu.h"

// Shows a dark-style menu synchronously with its top-left at a screen
// point; the chosen item id, 0 when dismissed. A test may answer instead.
int darkstyle_popupmenu_showat(DarkStylePopupMenu &menu, juce::Point<int> screen);
using DarkStyleMenuChooser = std::function<int(const juce::PopupMenu &menu, juce::Point<int> screen)>;
void setDarkStyleMenuChooser(DarkStyleMenuChooser chooser);

// Colour records to JUCE: clamped to 0..1, times 255, rounded.
juce::Colour jpopupmenu_colour(const t_jrgba &c);

struct _jmenu;
struct _jmenuitem;

t_jpopupmenu *jpopupmenu_makefromjmenu_idbased(_jmenu *definition, const t_jrgba *textcolour,
                                               const t_jrgba *headercolour);
t_jpopupmenu *jpopupmenu_makefromjmenu_impl(_jmenu *definition, const t_jrgba *textcolour,
                                            const t_jrgba *headercolour, bool byCommandId);
void jpopupmenu_addjmenuitem(_jmenuitem *item, t_jpopupmenu *menu);
void jpopupmenu_addjmenuitem_idbased(_jmenuitem *item, t_jpopupmenu *menu);
