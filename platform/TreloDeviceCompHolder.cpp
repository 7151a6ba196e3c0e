// See TreloDeviceCompHolder.h.
#include "platform/TreloDeviceCompHolder.h"

#include <cmath>

#include "platform/x11windows_internal.h"

namespace zel::platform {
namespace {

int g_live = 0;

// X pixels over the toolkit's logical units.
double pixelScale() {
  // With a display scale of 2 and a global factor of 1.5 this gives 3, so X pixel 300 is logical
  // 100. Without a primary display the display part counts as 1.
  auto &desktop = juce::Desktop::getInstance();
  const auto *primary = desktop.getDisplays().getPrimaryDisplay();
  return (primary ? primary->scale : 1.0) * desktop.getGlobalScaleFactor();
}

}  // namespace

TreloDeviceCompHolder::TreloDeviceCompHolder(juce::Component *child, unsigned long hostWindow)
    : child_(child), host_(hostWindow) {
  ++g_live;
  setOpaque(true);
  // The child's position is its offset from the host, so it must be saved before the child is
  // moved to the holder's origin below.
  takeChildBounds();
  setSize(width_, height_);
  reentry_ = true;
  addAndMakeVisible(child_);
  child_->setBounds(0, 0, width_, height_);
  reentry_ = false;
  // Listening starts after the child was put at (0, 0); otherwise that move could be taken for a
  // new offset.
  child_->addComponentListener(this);
}

TreloDeviceCompHolder::~TreloDeviceCompHolder() {
  --g_live;
  // Set before the teardown, so a callback arriving during it cannot make goAway delete the holder
  // a second time. The child is only detached, not deleted, and only if it still sits in this
  // holder.
  leaving_ = true;
  if (child_) {
    child_->removeComponentListener(this);
    if (child_->getParentComponent() == this) removeChildComponent(child_);
  }
  child_ = nullptr;
  if (watch_) x11windows::unwatchStructure(watch_);
  watch_ = 0;
  if (auto *peer = getPeer()) peer->setNativeWindowToStayAbove(nullptr);
  if (isOnDesktop()) removeFromDesktop();
}

int TreloDeviceCompHolder::live() { return g_live; }

void TreloDeviceCompHolder::takeChildBounds() {
  const auto b = child_->getBounds();
  x_ = b.getX();
  y_ = b.getY();
  width_ = b.getWidth();
  height_ = b.getHeight();
}

// X screens count from the top: the host's content origin plus the stored
// offset. Without a window the origin counts as zero.
void TreloDeviceCompHolder::preReposition(unsigned long hostWindow) {
  int hx = 0, hy = 0;
  if (!x11windows::rootPosition(hostWindow, hx, hy)) hx = hy = 0;
  const double scale = pixelScale();
  // A host origin at pixel 301 with scale 2 rounds to 151; with x_ at 10 the holder lands at 161.
  const int ox = (int)std::lround(hx / scale), oy = (int)std::lround(hy / scale);
  setBounds((int)((long long)ox + x_), (int)((long long)oy + y_), width_, height_);
}

void TreloDeviceCompHolder::reposition() { preReposition(host_); }

void TreloDeviceCompHolder::componentMovedOrResized(juce::Component &c, bool, bool) {
  if (reentry_ || &c != child_) return;
  // When the child is given (30, 40, 200, 100), those become the offset and size, the child goes
  // back to (0, 0) and the holder moves to the host's origin plus (30, 40). The flag ignores the
  // callback from the child's own reset, which would otherwise replace the offset with zero.
  reentry_ = true;
  takeChildBounds();
  child_->setBounds(0, 0, width_, height_);
  reposition();
  reentry_ = false;
}

void TreloDeviceCompHolder::componentVisibilityChanged(juce::Component &c) {
  if (&c == child_ && !c.isVisible()) goAway();
}

void TreloDeviceCompHolder::componentBeingDeleted(juce::Component &c) {
  if (&c == child_) goAway();
}

void TreloDeviceCompHolder::goAway() {
  // The holder must have been made with new, and callers must not touch it after this returns.
  if (leaving_) return;
  leaving_ = true;
  delete this;
}

// Joins the desktop borderless, above the host's window, and follows it.
void TreloDeviceCompHolder::attach() {
  preReposition(host_);
  addToDesktop(0);
  auto *peer = getPeer();
  // The host's window keeps the keyboard focus.
  if (peer) peer->setInhibitBecomeFirstResponder(true);
  setVisible(true);
  if (peer) {
    peer->setInhibitBecomeFirstResponder(false);
    peer->setNativeWindowToStayAbove(reinterpret_cast<void *>((juce::pointer_sized_uint)host_));
  }
  // The safe pointer turns a notice that arrives after the holder's deletion into nothing.
  watch_ = x11windows::watchStructure(host_, [safe = juce::Component::SafePointer<juce::Component>(this)] {
    if (auto *h = dynamic_cast<TreloDeviceCompHolder *>(safe.getComponent())) h->reposition();
  });
  // Placed once more, because the host may have moved between the first placing and the start of
  // the watch.
  reposition();
}

}  // namespace zel::platform
