// The view holder's frame and hit test; see BoxComponent.h.
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jboxview.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"

namespace {
}  // namespace

// Unlocked, the holder is hit like any other box, so it can be selected and edited. Locked, the
// two special cases run in order, drag-scrolling before click-through, so the modifier keys win
// even over an empty spot. Whatever they leave undecided goes to the base test.
bool ViewHolderBoxComponent::hitTest(int x, int y) {
  PatcherComponent &canvas = getCanvas();
  if (!canvas.getLocked()) return BoxComponent::hitTest(x, y);
  t_object *box = getObject();
  const auto mods = juce::ModifierKeys::getCurrentModifiers();
  // Drag-scrolling: the holder takes the drag itself.
  if (object_attr_getlong(box, ps_lockeddragscroll) && mods.isCommandDown() && mods.isShiftDown()) return true;
  if (object_attr_getlong(box, ps_clickthrough) && getContainedComponent()) {
    t_object *inner = jboxview_find_containedview(box, canvas.getView());
    PatcherComponent *innerCanvas = nullptr;
    // The method is looked up before it is sent. If the view lacks it, the pointer stays null and
    // the base test decides.
    if (inner && zgetfn(inner, ps_patchercomponent)) object_method(inner, ps_patchercomponent, &innerCanvas);
    if (inner && innerCanvas) {
      const auto inContent = innerCanvas->getContentComponent()->getLocalPoint(this, juce::Point<int>(x, y));
      // The point is now in the inner canvas's content pixels, and its own zoom and offset must be
      // undone. With zoom 2 and offset 10, pixel 110 is canvas coordinate 50.
      const auto c = innerCanvas->getZoomController().contentToCanvas(inContent.x, inContent.y);
      long area = 0, index = 0;
      t_object *hit = nullptr;
      jpatcher_hittest(static_cast<t_object *>(object_attr_getobj(inner, ps_patcher)), inner, &area, &hit, &index,
                       c.x, c.y);
      // Nothing of the contained patcher there: the click goes to what lies
      // under the box.
      if (area == 0 && !hit) return false;
    }
  }
  return BoxComponent::hitTest(x, y);
}

void ViewHolderBoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t) {
  PatcherComponent &canvas = getCanvas();
  t_object *box = getObject();
  if (box && canvas.getView()) {
    const int m = getMarginForScreen();
    const auto frame = getLocalBounds().reduced(m).toFloat();
    // A hidden view gets no black border even when the attribute is set. Hidden or borderless
    // holders show the light blue frame instead, and only while the canvas is unlocked.
    const bool shown = object_attr_getlong(box, ps_viewvisibility) != 0;
    if (shown && object_attr_getlong(box, ps_border)) {
      g.setColour(juce::Colours::black);
      g.drawRect(frame, 1.0f);
    } else if (!canvas.getLocked()) {
      g.setColour(juce::Colour(0xffadd8e6));
      g.drawRect(frame, 1.0f);
    }
  }
  // Runs even without a box or view, and last, so what the base class draws lies over the frame.
  BoxComponent::paintOverChildren(g, t);
}
