// What the canvas takes from the built parts around it: the window frame,
// the patcher's record, the simple preferences, the theme and the message
// debugger. These are no least forms: each reads the real part in the one
// way the canvas needs (bodies in patcherview_links.cpp).
#pragma once

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "zel/host/msgdebug.h"
#include "zel/host/patcherview_selectionhook.h"
#include "zel/jpatcher_bulk.h"
#include "zel/zel_types.h"

class PatcherComponent;
class PatcherFrameComponent;

namespace zel::patcherview::links {

// The window frame around the canvas, which asks the view for its canvas.
PatcherFrameComponent *frame_new(t_object *view, PatcherComponent *canvas);
PatcherComponent *frame_getActivePatcherComponent(PatcherFrameComponent *frame);
void frame_updateTabs(PatcherFrameComponent *frame);
void frame_updateObtrusiveErrors(PatcherFrameComponent *frame);
void frame_setToolbarMode(PatcherFrameComponent *frame, int mode);
void frame_toolbarsChanged(PatcherFrameComponent *frame);
// The view the frame shows (its current tab's, else its own).
t_object *frame_shownview(PatcherFrameComponent *frame);

// The patcher's window title and whether it was given explicitly: its
// "title", else its file name, else its name.
struct WindowTitle {
  std::string text;
  bool isExplicit;
};
WindowTitle patcher_windowtitle(t_object *patcher);
// The patcher's associated object, or null.
t_object *jpatcher_getassoc(t_object *patcher);
// The patcher's count of visible views, changed atomically.
void patcher_visibleviews_add(t_object *patcher, int delta);
long patcher_visibleviews(t_object *patcher);
// The view after this one in the patcher's list of views, or null.
t_object *next_view(t_object *patcher, t_object *view);
// The patcher's boxes, back-most first, in one walk of its list.
std::vector<t_object *> patcher_boxes(t_object *patcher);
// The patcher's cords in one walk of its list (asking each cord for the
// next one searches the list from its start).
std::vector<t_object *> patcher_lines(t_object *patcher);
// A box from an atom: an object atom of the patcher's, or a symbol naming
// a box by scripting name, else by box id.
t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *atom);
// The patcher's box listeners (zel/jpatcher_bulk.h): a listener is an
// object whose "boxmousedown" and kin methods are called.
using ::jpatcher_addboxlistener;
using ::jpatcher_removeboxlistener;
std::vector<t_object *> jpatcher_boxlisteners(t_object *patcher);
// The patcher's bulk updates (zel/jpatcher_bulk.h).
using ::jpatcher_beginbulkupdate;
using ::jpatcher_finishbulkupdate;

// A simple preference's integer, or the default.
t_atom_long simplepref_long(const char *name, t_atom_long fallback);
// Defines a preference through the application's service table.
t_object *preferences_define(const char *name, const char *type, const char *label, const char *category,
                             method get, method set);
// The process-wide limit of a buffered view's width and height in pixels
// ("maxbuffertoimagesize"), 4096 at start.
int &max_buffer_to_image_size();

// The host colour table's entry 42, "freeze_color".
juce::Colour freeze_colour();

// Whether the canvas is moving or sizing boxes.
bool canvas_moving_or_sizing(PatcherComponent &canvas);

// The message debugger holds execution while it steps through a trace:
// deleting and text editing wait.
inline bool debugger_holding_execution() { return zel::msgdebug::state().stepping.load() != 0; }

// The window's drawer controller (made by class name: the tools lie above
// the canvas), reached by its private messages: the first tab to show, a
// click on a tab (its title), and the Reference, Mappings and Search tabs.
// Without a controller nothing opens.
t_object *drawercontroller_new(t_object *view);
t_symbol *drawercontroller_defaulttab(t_object *controller);
void drawercontroller_clicked(t_object *controller, t_symbol *title);
void drawercontroller_reference(t_object *controller);
void drawercontroller_mappings(t_object *controller);
void drawercontroller_search(t_object *controller);

}  // namespace zel::patcherview::links
