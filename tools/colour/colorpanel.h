// The colour panel object between the shared colour panel and the objects
// that want colours from it. A client owns a colour proxy; the panel serves
// at most one proxy at a time and turns a drag through the panel into one
// begin, a run of changes and one end. With no proxy, a colour picked while
// the panel is open is applied to the front patcher's selection as one undo
// step. Main thread only.
#pragma once

#include "zel/geometry.h"
#include "zel/zel_types.h"

class PatcherComponent;

namespace zel::colour {

// Change types handed to a proxy's callback.
enum ProxyChange : t_atom_long { kProxyBegin = 1, kProxyChange = 2, kProxyEnd = 3, kProxyDetached = 4 };
// Proxy states.
enum ProxyState : t_atom_long { kProxyIdle = 1, kProxyChanging = 2, kProxyEnded = 3 };

using colorproxy_callback = void (*)(t_object *clientdata, t_atom_long type, const t_jrgba *colour);

class ColorPanelMouseTrackTimer;

struct t_colorproxy {
  t_object ob;
  colorproxy_callback callback;
  t_object *clientdata;
  t_atom_long state;
};

struct t_colorpanel {
  t_object ob;
  t_colorproxy *current;  // not owned
  t_jrgba colour;
  char visible;
  char tracking;
  ColorPanelMouseTrackTimer *timer;  // owned; made at the first change
};

// The one panel object (null before colorpanel_initclass).
t_colorpanel *colorpanel_get();
// A new proxy in state 1; null without a callback.
t_colorproxy *colorproxy_new(colorproxy_callback callback, t_object *clientdata);
// With a colour: serve the proxy (show: open the panel); without: let it go.
void colorpanel_enable(t_colorproxy *proxy, const t_jrgba *colour, t_atom_long show);
// "enable" of a proxy: colorpanel_enable unless dialogs are suppressed.
void colorproxy_enable(t_colorproxy *proxy, const t_jrgba *colour, t_atom_long show);
// Stops the 100 ms check of the mouse button.
void colorpanel_stoptracking(t_colorpanel *x);
// The canvas's selection changed: an open, unclaimed panel follows its colour.
void colorpanel_notify_selection_changed(PatcherComponent *canvas);
// Applies a colour to the selection of the front patcher window.
void colorpanel_apply_to_selection(const t_jrgba &colour);

// The "colorselector" box class.
void colorselector_initclass();

}  // namespace zel::colour

extern "C" {
/* Registers "colorpanel", "colorproxy" and "colorselector" and makes the one
   panel object; once. */
void colorpanel_initclass(void);
}
