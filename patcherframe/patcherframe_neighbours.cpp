/*
 * Gives the frame its slide animation and its test for an active-looking window, and reports no
 * controller as being inside a transaction.
 */
#include "patcherframe/patcherframe_neighbours_internal.h"

#include "uikit/ZelTopLevelWindow.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::patcherframe {

void slideTo(juce::Component &c, juce::Rectangle<int> bounds, int milliseconds) {
  juce::Desktop::getInstance().getAnimator().animateComponent(&c, bounds, 1.0f, milliseconds, false, 3.0, 0.0);
}

// least form until the toolbar issue
bool windowLooksActive(const juce::Component &c) {
  auto *top = c.findParentComponentOfClass<juce::TopLevelWindow>();
  if (!top) return false;
  // The cheap answer comes first; only a ZelTopLevelWindow can still count as active after it, by
  // floating or by being the application's active non-floating window.
  if (top->isActiveWindow()) return true;
  auto *w = dynamic_cast<ZelTopLevelWindow *>(top);
  if (!w) return false;
  if (w->isFloating()) return true;
  t_object *app = gensym("zel")->s_thing;
  // Without an application object bound to the symbol, the window counts as inactive.
  if (!app) return false;
  auto *active = object_attr_getobj(app, gensym("activenonfloatingwindow"));
  return active && active == reinterpret_cast<t_object *>(w->getWindowObject());
}

// least form until the editing controller exports it
bool controllerInsideTransaction(t_object *) { return false; }

}  // namespace zel::patcherframe
