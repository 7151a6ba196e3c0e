// The console controller "zelwindowcontroller": it builds the console's
// small locked patcher (one viewer box named "thezelviewer" below any
// search rows), shows it as the stand-alone "Zel Console" window or in a
// patcher window's sidebar, lays it out, answers the console's commands,
// owns the console preferences of "zel" and remembers the stand-alone
// window's place. At most one stand-alone controller exists; each console
// sidebar has its own. Main thread only, except zelwindowcontroller_clearall.
#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tools/console/console_links_internal.h"
#include "zel/clock.h"
#include "zel/linklist.h"

namespace zel::console {

struct t_zelviewerbox;
class ZelWindowControllerComponentListener;

struct t_zelwindowcontroller {
  t_object ob;
  t_object *patcher;
  t_object *patcherview;
  t_object *rootpatcher;
  t_object *rootpatcherview;
  t_zelviewerbox *viewer;
  t_clock *saveclock;
  char onlyerrors;
  char sidebarpatcher;
  char menuguard;
  t_atom_long now;
  t_atom_long showtimestamps;
  t_linklist *searchrows;
  ZelWindowControllerComponentListener *listener;  // stand-alone form only
  char sidebar;
  links::FontClient font;
};

class ZelWindowControllerComponentListener : public juce::ComponentListener {
 public:
  ZelWindowControllerComponentListener(t_zelwindowcontroller *controller, juce::Component &window)
      : controller(controller), window_(&window) {
    window.addComponentListener(this);
  }
  ~ZelWindowControllerComponentListener() override {
    if (juce::Component *c = window_.getComponent()) c->removeComponentListener(this);
  }
  void componentMovedOrResized(juce::Component &component, bool wasMoved, bool wasResized) override;

 private:
  t_zelwindowcontroller *controller;
  juce::Component::SafePointer<juce::Component> window_;  // the window may go first
};

void zelwindowcontroller_initclass();
void zelwindowcontroller_showstandalone();
// As showstandalone; an existing window first moves to the main screen
// while Alt is held.
void zelwindowcontroller_showstandalone_frominterface();
t_object *zelwindowcontroller_getstandalonepatcher();
// The stand-alone controller, or null.
t_zelwindowcontroller *zelwindowcontroller_standalone();
// The console model's "clear" on the main thread; any thread.
void zelwindowcontroller_clearall();
// A new sidebar console; its patcher view, for the drawer to host.
t_object *zelwindowcontroller_drawer();
// The quit task.
void zelwindowcontroller_shutdown();
// Empties the viewer's filter lists; criterion 3 then filters by the object.
void zelwindowcontroller_filter_helper(t_object *controller, long criterion, t_object *object);
void zelwindowcontroller_layout(t_zelwindowcontroller *x);

// What the viewer box reads of its controller.
bool zelwindowcontroller_onlyerrors(t_object *controller);
bool zelwindowcontroller_showtimestamps(t_object *controller);
bool zelwindowcontroller_now(t_object *controller);
t_object *zelwindowcontroller_rootpatcherview(t_object *controller);

// The console font and the saved stand-alone rectangle.
t_symbol *zelwindowcontroller_fontname();
double zelwindowcontroller_fontsize();
void zelwindowcontroller_savedrect(double rect[4]);

// The console text of every row the viewer shows, written as a "TEXT" file
// beside the target and renamed over it; 0 (nothing written for no text)
// or the file layer's error, posted.
long zelwindowcontroller_saveto(t_zelwindowcontroller *x, const char *name, short path);

}  // namespace zel::console
