// What the colour tools need of parts that are not built yet, each in its
// least form (colour_neighbours.cpp), so the real one can replace it.
//
//   platform layer    the shared colour panel: Linux has none until the
//                     platform's own colour window lands. The three calls
//                     record what they are asked; a test plays the user's
//                     changes and the panel's closing through them.
#pragma once

#include <vector>

#include "zel/geometry.h"
#include "zel/zel_types.h"

namespace zel::colour::neighbours {

// ---- least form until the platform's colour panel
// The receiver gets "colorchanged" (a t_jrgba pointer) and "panelclosing".
void cocoa_utils_colorpanel_init(t_object *receiver);
// Shows the panel with the colour; nothing before the first init.
void cocoa_utils_colorpanel_show(const t_jrgba *colour, long showalpha);
// Sets the panel's colour without telling the receiver; nothing before the
// first init or while a change is being handed over.
void cocoa_utils_colorpanel_setcolor(const t_jrgba *colour);

// What the panel was asked, for tests.
struct PanelRecord {
  bool initialised = false;
  t_object *receiver = nullptr;
  bool shown = false;
  long showalpha = 0;
  t_jrgba colour = {0, 0, 0, 0};
  std::vector<t_jrgba> setcolors;  // every colour set without notification
};
PanelRecord &panel_record();
void panel_reset_for_testing();
// The user picks a colour in the panel: the receiver hears "colorchanged".
void panel_play_userchange(const t_jrgba &colour);
// The user closes the panel: the receiver hears "panelclosing".
void panel_play_close();

}  // namespace zel::colour::neighbours
