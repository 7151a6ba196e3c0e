// Keyboard focus in a locked patcher, from box to box by the boxes'
// "nextfocus" and "prevfocus".
#include "patcherview/PatcherKeyboardFocusTraverser.h"

#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"

// Null means no jump is possible: the canvas is unlocked, the focus is not on a box, the attribute
// is empty, or the target is missing or does not want focus. The callers then choose their own
// fallback.
juce::Component *PatcherKeyboardFocusTraverser::named(juce::Component *current, t_symbol *attr) {
  if (!current || !canvas_.getLocked()) return nullptr;
  auto *view = dynamic_cast<BoxComponent *>(current);
  t_object *box = view ? view->getObject() : nullptr;
  if (!box) return nullptr;
  t_symbol *name = object_attr_getsym(box, attr);
  if (!name || !name->s_name[0]) return nullptr;
  // The name is tried before the id, so a box named like another box's id wins.
  t_object *target = jpatcher_getnamedbox(canvas_.getPatcher(), name);
  if (!target) target = jpatcher_getboxfromid(canvas_.getPatcher(), name);
  BoxComponent *targetView = target ? canvas_.boxComponentFromBox(target) : nullptr;
  return targetView && targetView->getWantsKeyboardFocus() ? targetView : nullptr;
}

juce::Component *PatcherKeyboardFocusTraverser::getNextComponent(juce::Component *current) {
  if (juce::Component *c = named(current, ps_nextfocus)) return c;
  // Without a usable next box, focus returns to the content, which passes keys to the canvas.
  return canvas_.getContentComponent();
}

juce::Component *PatcherKeyboardFocusTraverser::getPreviousComponent(juce::Component *current) {
  if (juce::Component *c = named(current, ps_prevfocus)) return c;
  // Going backwards, the fallback is the canvas itself instead of its content.
  return &canvas_;
}
