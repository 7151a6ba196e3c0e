// The frame's links to the parts around it (see patcherframe_links_internal.h).
#include "patcherframe/patcherframe_links_internal.h"

#include "uikit/ZelTopLevelWindow.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"
#include "zel/interface_keycommand.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace zel::patcherframe {

void slideTo(juce::Component &c, juce::Rectangle<int> bounds, int milliseconds) {
  // Full opacity, no proxy image, and a start speed of 3 falling to 0, so the slide sets off fast
  // and eases to a stop.
  juce::Desktop::getInstance().getAnimator().animateComponent(&c, bounds, 1.0f, milliseconds, false, 3.0, 0.0);
}

bool windowLooksActive(const juce::Component &c) {
  auto *top = c.findParentComponentOfClass<juce::TopLevelWindow>();
  // A component that is not inside a window counts as inactive.
  if (!top) return false;
  if (top->isActiveWindow()) return true;
  auto *w = dynamic_cast<ZelTopLevelWindow *>(top);
  if (!w) return false;
  if (w->isFloating()) return true;
  t_object *app = ps_zel->s_thing;
  if (!app) return false;
  auto *active = object_attr_getobj(app, ps_activenonfloatingwindow);
  // The null test comes first, so having no active window never matches a window without an
  // object.
  return active && active == reinterpret_cast<t_object *>(w->getWindowObject());
}

namespace {
// Never null, since the setter turns null back into the default; the lookup is therefore called
// without a check.
InsertObjectLookup g_insertObjectLookup = interface_lookupinsertobj;
}  // namespace

t_symbol *interfaceLookupInsertObj(t_symbol *message) { return message ? g_insertObjectLookup(message) : nullptr; }
void setInsertObjectLookup(InsertObjectLookup lookup) {
  g_insertObjectLookup = lookup ? lookup : interface_lookupinsertobj;
}

}  // namespace zel::patcherframe
