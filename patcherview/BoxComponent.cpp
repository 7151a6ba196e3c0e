// The box view's construction, its rectangle on the canvas and the watcher
// that tells a box object where its view is on screen.
#include "patcherview/BoxComponent.h"

#include "patcherview/PatcherComponent.h"
#include "patcher/jbox_internal.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"

namespace nb = zel::patcherview::neighbours;

MyComponentMovementWatcher::MyComponentMovementWatcher(BoxComponent &box)
    : juce::ComponentMovementWatcher(&box), box_(box) {}

void MyComponentMovementWatcher::componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) {
  reported_ = false;
  juce::ComponentMovementWatcher::componentMovedOrResized(c, wasMoved, wasResized);
  const auto screen = box_.isShowing() ? box_.getScreenPosition() : lastScreen_;
  if (!reported_ && screen != lastScreen_) componentMovedOrResized(true, false);
  lastScreen_ = screen;
}

void MyComponentMovementWatcher::componentMovedOrResized(bool, bool) {
  reported_ = true;
  if (box_.isShowing()) lastScreen_ = box_.getScreenPosition();
  t_object *o = jbox_get_object(box_.getObject());
  if (o && zgetfn(o, gensym("boxscreenrectchanged")))
    object_method(o, gensym("boxscreenrectchanged"), box_.getCanvas().getView());
}

void MyComponentMovementWatcher::componentPeerChanged() { componentMovedOrResized(true, false); }

void MyComponentMovementWatcher::componentVisibilityChanged() {
  t_object *o = jbox_get_object(box_.getObject());
  if (o && zgetfn(o, gensym("boxvisibilitychanged")))
    object_method(o, gensym("boxvisibilitychanged"), box_.getCanvas().getView(),
                  (void *)(t_ptr_int)(box_.isShowing() ? 1 : 0));
}

BoxComponent::BoxComponent(PatcherComponent &canvas, t_object *box) : SelectableComponent(canvas), box_(box) {
  t_object *o = jbox_get_object(box);
  if (o && (zgetfn(o, gensym("boxscreenrectchanged")) || zgetfn(o, gensym("boxvisibilitychanged"))))
    watcher_ = std::make_unique<MyComponentMovementWatcher>(*this);
}

BoxComponent::~BoxComponent() {
  watcher_.reset();
  getCanvas().notifyBoxComponentIsAboutToDie(this);
}

t_symbol *BoxComponent::getType() { return gensym("box"); }

void BoxComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  t_rect r{0, 0, 0, 0};
  nb::jbox_get_rect_for_view(box_, getCanvas().getView(), &r);
  x = r.x - kMargin;
  y = r.y - kMargin;
  width = r.width + 2 * kMargin;
  height = r.height + 2 * kMargin;
}

void BoxComponent::paint(juce::Graphics &g, const juce::AffineTransform &t) {
  // Until boxes paint themselves: the box's fill and border.
  t_jboxdrawparams params{};
  jbox_getdrawparams(box_, getCanvas().getView(), &params);
  const float zoom = t.mat00;
  const float m = (float)kMargin * zoom;
  const auto area = getLocalBounds().toFloat().reduced(m);
  auto colour = [](const t_jrgba &c) {
    return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
  };
  g.setColour(colour(params.d_boxfillcolor));
  g.fillRect(area);
  if (params.d_borderthickness > 0) {
    g.setColour(colour(params.d_bordercolor));
    g.drawRect(area, params.d_borderthickness * zoom);
  }
  if (isSelected()) {
    g.setColour(PatcherComponent::s_box_selectioncolor);
    g.drawRect(area.expanded(2 * zoom), 2 * zoom);
  }
}

void BoxComponent::repaintCanvasInset(double d) {
  double x, y, w, h;
  getBoundsCanvasRelative(x, y, w, h);
  const double z = getZoomController().getZoomFactor();
  const int inset = canvasRound((kMargin - d) * z);
  lastRepaint_ = getLocalBounds().reduced(std::max(0, inset));
  repaint(lastRepaint_);
}

void BoxComponent::mouseDown(const juce::MouseEvent &e) { getCanvas().mouseDown(e, this); }
void BoxComponent::mouseDrag(const juce::MouseEvent &) {}
void BoxComponent::mouseUp(const juce::MouseEvent &e) { getCanvas().mouseUp(e, this); }
