// The cord deleter of a locked view. Releasing on it removes the cord
// through the controller's cord edit (one undoable step that makes the
// patcher dirty), after the mouse callback has returned: the canvas deletes
// the deleter inside that callback.
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PatchlineComponent.h"
#include "zel/atom.h"
#include "zel/jpatcher.h"

namespace {

void removeCord(PatcherComponent &canvas, t_object *cord) {
  t_object *controller = canvas.getController();
  if (!controller || !cord) return;
  t_atom a;
  atom_setobj(&a, cord);
  jpatchercontroller_removelines(controller, 1, &a);
}

}  // namespace

PatchlineDeleterComponent::PatchlineDeleterComponent(PatcherComponent *canvas, PatchlineComponent *cord, int left,
                                                     int top)
    : ZoomableComponent(canvas->getZoomController()), canvas_(canvas), cord_(cord), left_(left), top_(top) {
  shadow_.setShadowProperties(juce::DropShadow(juce::Colours::black.withAlpha(0.6f), 2, {0, 0}));
  setComponentEffect(&shadow_);
}

PatchlineDeleterComponent::~PatchlineDeleterComponent() { setComponentEffect(nullptr); }

juce::Colour PatchlineDeleterComponent::fillColour(bool pressed) {
  const juce::Colour red = juce::Colour(0xffff0000).withAlpha(0.85f);
  return pressed ? red.darker(0.25f) : red;
}

void PatchlineDeleterComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  // The canvas places the deleter in content pixels; the canvas rectangle
  // is the one that maps back onto them.
  const ZoomController &z = getZoomController();
  const auto c = z.contentToCanvas(left_, top_);
  x = c.x;
  y = c.y;
  width = height = kSide / z.getZoomFactor();
}

void PatchlineDeleterComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  juce::Path circle;
  circle.addEllipse(0.f, 0.f, size_, size_);
  g.setColour(fillColour(pressed_));
  g.fillPath(circle, t);
  g.setColour(juce::Colours::white);
  g.drawLine(4.f, 4.f, size_ - 4.f, size_ - 4.f, 1.f);
  g.drawLine(4.f, size_ - 4.f, size_ - 4.f, 4.f, 1.f);
}

void PatchlineDeleterComponent::mouseDown(const juce::MouseEvent &) {
  pressed_ = true;
  repaint();
}

void PatchlineDeleterComponent::mouseUp(const juce::MouseEvent &e) {
  const bool on = getLocalBounds().contains(e.getPosition());
  juce::Component::SafePointer<PatcherComponent> canvas(canvas_);
  juce::Component::SafePointer<PatchlineComponent> cord(cord_);
  if (on)
    juce::MessageManager::callAsync([canvas, cord] {
      if (canvas && cord) removeCord(*canvas, cord->getObject());
    });
  // Deletes this.
  canvas_->deleteLineDeleter();
}

void PatchlineDeleterComponent::mouseExit(const juce::MouseEvent &) { canvas_->deleteLineDeleter(); }
