// What the window frame asks of the canvas (FramedCanvas).
#include <algorithm>

#include "patcherview/PatcherComponent.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace nb = zel::patcherview::neighbours;

namespace {

// The margin kept around the selection when it is scrolled into view.
constexpr double kSelectionMargin = 20;

}  // namespace

juce::Component *PatcherComponent::getFramedContentComponent() const { return content_.get(); }

juce::Point<int> PatcherComponent::getFramedViewPosition() const { return viewport_->getViewPosition(); }

void PatcherComponent::setFramedViewPosition(juce::Point<int> p) { viewport_->setViewPosition(p); }

// Does nothing while mapping is on. Otherwise it unites the view rectangles of the selected boxes
// and has scrollViewportToShow reveal the result.
void PatcherComponent::scrollSelectedObjectsIntoView(bool animate) {
  if (view_ && object_attr_getlong(view_, ps_ismappingenabled) != 0) return;
  long n = 0;
  t_atom *boxes = nullptr;
  if (getSelectedBoxes(&n, &boxes) != KERR_NONE || n == 0) {
    // The atom array belongs to the caller, so it is freed on this early way out as well as after
    // the loop.
    if (boxes) sysmem_freeptr(boxes);
    return;
  }
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool any = false;
  for (long i = 0; i < n; ++i) {
    t_rect r{};
    // A box without a rectangle in this view is skipped; the first one that has one sets the
    // bounds.
    if (jbox_get_rect_for_view(static_cast<t_object *>(atom_getobj(boxes + i)), view_, &r) != KERR_NONE) continue;
    x1 = any ? std::min(x1, r.x) : r.x;
    y1 = any ? std::min(y1, r.y) : r.y;
    x2 = any ? std::max(x2, r.x + r.width) : r.x + r.width;
    y2 = any ? std::max(y2, r.y + r.height) : r.y + r.height;
    any = true;
  }
  sysmem_freeptr(boxes);
  if (!any) return;
  // Boxes reaching from x 100 to 160 give a span starting at 80 and 100 wide, which is 20 to spare
  // on both sides.
  const t_rect span{x1 - kSelectionMargin, y1 - kSelectionMargin, x2 - x1 + 2 * kSelectionMargin,
                    y2 - y1 + 2 * kSelectionMargin};
  scrollViewportToShow(&span, animate);
}
