// Least forms of the colour tools' neighbours; see colour_neighbours_internal.h.
#include "tools/colour/colour_neighbours_internal.h"

#include "zel/object_method.h"
#include "zel/symbol.h"

namespace zel::colour::neighbours {

namespace {
// True only while panel_play_userchange calls the receiver; colours set in that time are ignored.
bool g_handingOver = false;
}  // namespace

// Built on first use, so it doesn't depend on the order in which other statics are set up.
PanelRecord &panel_record() {
  static PanelRecord r;
  return r;
}

// Also drops the receiver, so the panel must be initialised again before it takes a colour.
void panel_reset_for_testing() { panel_record() = PanelRecord(); }

// least form until the platform's colour panel
void cocoa_utils_colorpanel_init(t_object *receiver) {
  panel_record().initialised = true;
  panel_record().receiver = receiver;
}

void cocoa_utils_colorpanel_show(const t_jrgba *colour, long showalpha) {
  PanelRecord &r = panel_record();
  if (!r.initialised || !colour) return;
  r.shown = true;
  r.showalpha = showalpha;
  r.colour = *colour;
}

// Only accepted colours are added to setcolors, so an echo of a user change isn't recorded.
void cocoa_utils_colorpanel_setcolor(const t_jrgba *colour) {
  PanelRecord &r = panel_record();
  if (!r.initialised || g_handingOver || !colour) return;
  r.colour = *colour;
  r.setcolors.push_back(*colour);
}

void panel_play_userchange(const t_jrgba &colour) {
  PanelRecord &r = panel_record();
  r.colour = colour;
  if (!r.receiver) return;
  // The receiver gets a copy, so writing through the pointer can't change the record.
  t_jrgba handed = colour;
  g_handingOver = true;
  object_method(r.receiver, gensym("colorchanged"), &handed);
  g_handingOver = false;
}

void panel_play_close() {
  PanelRecord &r = panel_record();
  // Set first, so the receiver already finds the panel closed.
  r.shown = false;
  if (r.receiver) object_method(r.receiver, gensym("panelclosing"));
}

}  // namespace zel::colour::neighbours
