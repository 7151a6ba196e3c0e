// See GLBoxComponent.h.
#include "platform/GLBoxComponent.h"

#include "patcherview/BoxComponent.h"
#include "zel/zel.h"

namespace zel::platform {
namespace {

// The owner's method, looked up without an error and called directly: an
// owner without it hears nothing.
void tellOwner(t_object *jglbox, const char *message, t_object *view) {
  t_object *owner = jglbox_owner(jglbox);
  if (!owner) return;
  using Report = void (*)(t_object *, t_object *);
  if (method m = zgetfn(owner, gensym(message))) reinterpret_cast<Report>(reinterpret_cast<void *>(m))(owner, view);
}

}  // namespace

// The movement watcher is tied to viewComponent, so the callbacks below concern the patcher view's
// component and its parents, not this one. Position and showing state are read here so that the
// first callback compares with the real state instead of reporting it as a change.
GLBoxComponent::GLBoxComponent(t_object *jglbox, t_object *view, juce::Component *viewComponent, BoxComponent *boxView)
    : juce::ComponentMovementWatcher(viewComponent),
      jglbox_(jglbox),
      view_(view),
      watched_(viewComponent),
      boxView_(boxView),
      box_(boxView),
      native_(*this) {
  setOpaque(true);
  if (viewComponent) {
    lastWatchedScreen_ = viewComponent->getScreenPosition();
    showing_ = viewComponent->isShowing();
  }
  // Moves inside the window that the watched component does not see (the
  // canvas scrolling its content) still move the box on screen.
  native_.onMovedInWindow = [this] {
    // A move already reported through the watcher has left its rectangle in lastScreenRect_, so
    // the owner does not hear of it twice.
    if (getScreenBounds() != lastScreenRect_) reportScreenRect();
  };
  setVisible(false);
}

GLBoxComponent::~GLBoxComponent() {
  // The callback captures this, so it is cut before anything else is torn down.
  native_.onMovedInWindow = nullptr;
  // The box view may go without "freepatcherview" reaching the jglbox.
  jglbox_forget(jglbox_, this);
}

BoxComponent *GLBoxComponent::forwardTarget(const juce::MouseEvent &e) const {
  // box_ is a plain pointer; boxView_ points at the same component and turns null when that is
  // deleted, so box_ is handed out only while it is alive. An event that began on the box view is
  // not sent back to it.
  if (!boxView_ || e.originalComponent == boxView_.getComponent()) return nullptr;
  return box_;
}

void GLBoxComponent::mouseMove(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseMove(e);
}
void GLBoxComponent::mouseEnter(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseEnter(e);
}
void GLBoxComponent::mouseExit(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseExit(e);
}
void GLBoxComponent::mouseDown(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseDown(e);
}
void GLBoxComponent::mouseDrag(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseDrag(e);
}
void GLBoxComponent::mouseUp(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseUp(e);
}
void GLBoxComponent::mouseDoubleClick(const juce::MouseEvent &e) {
  if (auto *b = forwardTarget(e)) b->mouseDoubleClick(e);
}

void GLBoxComponent::reportScreenRect() {
  // The rectangle is stored even when the jglbox no longer holds this component; a replaced
  // component stays silent but keeps its own state current.
  lastScreenRect_ = getScreenBounds();
  if (jglbox_holds(jglbox_, this)) tellOwner(jglbox_, "boxscreenrectchanged", view_);
}

void GLBoxComponent::componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) {
  if (wasMoved && watched_) {
    const auto screen = watched_->getScreenPosition();
    // A window dragged from (100, 100) to (140, 100) leaves a view at (10, 20) inside it, so
    // JUCE's check sees no move. On screen the view went from (110, 120) to (150, 120), which is
    // caught here and passed on directly.
    if (screen != lastWatchedScreen_) {
      lastWatchedScreen_ = screen;
      componentMovedOrResized(true, wasResized);
      return;
    }
  }
  juce::ComponentMovementWatcher::componentMovedOrResized(c, wasMoved, wasResized);
}

void GLBoxComponent::componentMovedOrResized(bool, bool) {
  // JUCE's watcher can also call this overload itself; without storing the position here, the next
  // callback would take the same move for a new one.
  if (watched_) lastWatchedScreen_ = watched_->getScreenPosition();
  native_.update();
  reportScreenRect();
}

void GLBoxComponent::componentVisibilityChanged() {
  const bool showing = watched_ && watched_->isShowing();
  // The callback can come without a change in isShowing(), which also depends on the parents, so
  // only a real switch between shown and hidden is told.
  if (showing == showing_) return;
  showing_ = showing;
  if (!jglbox_holds(jglbox_, this)) return;
  tellOwner(jglbox_, showing ? "patcherview_vis" : "patcherview_invis", view_);
}

}  // namespace zel::platform
