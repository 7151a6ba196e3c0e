/*
 * Hosts one borrowed component that fills its area, and remembers a width for it. The constructor
 * reads the width from the view's controller, or from the view when there is no controller, while
 * storeWidth writes back to a controller only.
 */
#include "patcherframe/DrawerComponent.h"

#include "patcherframe/PatcherFrameComponent.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

DrawerComponent::DrawerComponent(PatcherFrameComponent &f) : frame(f) {
  if (t_object *view = frame.getPatcherView())
    controller = static_cast<t_object *>(object_attr_getobj(view, ps_drawercontroller));
  // Without a controller the view's own "drawerwidth" asks for the width.
  t_object *source = controller ? controller : frame.getPatcherView();
  if (source) {
    const t_atom_long w = object_attr_getlong(source, ps_drawerwidth);
    if (w > 0) storedWidth = (int)w;
  }
  setSize(storedWidth, frame.getHeight());
}

void DrawerComponent::setContentComponent(juce::Component *c) {
  // A content that has been deleted reads as null here, so passing null then returns early. A
  // replaced content is only detached, since its owner deletes it.
  if (c == content.getComponent()) return;
  if (auto *old = content.getComponent()) removeChildComponent(old);
  content = c;
  if (c) {
    c->setTopLeftPosition(0, 0);
    addAndMakeVisible(c);
  }
  resized();
}

bool DrawerComponent::isResizable() const {
  t_object *view = frame.getPatcherView();
  // Without a view the drawer counts as resizable.
  return !(view && object_attr_getlong(view, gensym("drawer_cantresize")));
}

void DrawerComponent::storeWidth(int width) {
  // Only records the width; the component's bounds stay as they are.
  storedWidth = width;
  if (controller) object_attr_setlong(controller, ps_drawerwidth, width);
}

void DrawerComponent::resized() {
  if (auto *c = content.getComponent()) c->setBounds(getLocalBounds());
}
