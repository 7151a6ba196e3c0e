// See DragoverFeedbackBadgeComponent.h.
#include "patcherview/DragoverFeedbackBadgeComponent.h"

#include <algorithm>

#include "zel/host/jsvg.h"
#include "patcherview/BoxComponent.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

DragoverFeedbackBadgeComponent::DragoverFeedbackBadgeComponent(BoxComponent *box, t_object *other, int size)
    : ZoomableComponent(box->getZoomController()), box_(box), other_(other), size_((float)size) {
  setInterceptsMouseClicks(false, false);
  shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 1, {0, 0}));
  setComponentEffect(&shadow_);
}

// The component keeps a plain pointer to the effect, and shadow_ is destroyed before the base
// class, so the pointer is cleared first.
DragoverFeedbackBadgeComponent::~DragoverFeedbackBadgeComponent() { setComponentEffect(nullptr); }

// A box at x = 100 with width 80 and a badge of 16 gives x = 164, flush with the box's right edge.
// Once the box view is gone its bounds count as zero.
void DragoverFeedbackBadgeComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  double bx = 0, by = 0, bw = 0, bh = 0;
  if (box_) box_->getBoundsCanvasRelative(bx, by, bw, bh);
  x = bx + bw - size_;
  y = by;
  width = height = size_;
}

void DragoverFeedbackBadgeComponent::paint(juce::Graphics &g, const juce::AffineTransform &) {
  // The picture is loaded on the first paint that gets one and then kept. While the source names
  // none, each paint asks again.
  if (!picture_) {
    t_symbol *name = nullptr;
    t_object *source = other_ && !object_isnogood(other_) ? other_ : nullptr;
    // A box hands the question to its object.
    if (source && !zgetfn(source, ps_drawdragoverfeedback) && jbox_get_object(source)) source = jbox_get_object(source);
    if (source && zgetfn(source, ps_drawdragoverfeedback)) object_method(source, ps_drawdragoverfeedback, &name);
    juce::Drawable *cached = nullptr;
    if (name && name->s_name[0]) jsvg_load_drawable(name, &cached);
    // A copy of its own: the cache may drop the name while the badge shows.
    if (cached) picture_ = cached->createCopy();
  }
  if (!picture_) return;
  const float s = size_;
  g.setColour(juce::Colours::white);
  g.drawEllipse(juce::Rectangle<float>(0, 0, s, s), 3.0f);
  // The picture is inset by half a pixel on each side: a badge of 16 draws it 15 wide from 0.5.
  // The lower bound keeps a size below 1 from giving a negative width.
  const float inner = std::max(0.0f, s - 1);
  picture_->drawWithin(g, juce::Rectangle<float>(0.5f, 0.5f, inner, inner), juce::RectanglePlacement::stretchToFit,
                       1.0f);
}
