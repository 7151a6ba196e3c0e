/*
 * Lets a component tree without a native window be seen and used through a path in another
 * component. The constructor puts the holder on the desktop, which creates the peer, and later
 * resizes of the owner size holder and content to match, so all three share one coordinate system.
 * Painting goes from the owner into the holder and back as an image; mouse input goes from the
 * owner through the peer to the content, and repaint requests return by the peer.
 */
#include "uikit/ClippedToPathComponent.h"

#include "uikit/theme.h"

namespace {
// The stroke is centred on the path, so 2.5 pixels of it cover the content's edge and 2.5 lie
// outside the path.
constexpr float kOutlineWidth = 5.0f;
}  // namespace

//==============================================================================
juce::ComponentPeer *PeerHolderComp::createNewPeer(int, void *) { return new ClippedToPathPeer(*this, owner_); }

// A wheel event that the content leaves unused climbs to the holder, which has no parent. It goes
// on to the owner's parent, not to the owner, whose own handler would feed it back into the peer
// without end.
void PeerHolderComp::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  juce::Component *parent = owner_.getParentComponent();
  if (!parent) return;
  // The event's positions are the owner's (the holder lies exactly over it).
  parent->mouseWheelMove(e.getEventRelativeTo(&owner_).getEventRelativeTo(parent), wheel);
}

//==============================================================================
ClippedToPathPeer::ClippedToPathPeer(juce::Component &holder, ClippedToPathComponent &owner)
    : juce::ComponentPeer(holder, 0), owner_(owner) {}

juce::Rectangle<int> ClippedToPathPeer::getBounds() const {
  return owner_.getScreenBounds();
}

juce::Point<float> ClippedToPathPeer::localToGlobal(juce::Point<float> p) { return owner_.localPointToGlobal(p); }
juce::Point<float> ClippedToPathPeer::globalToLocal(juce::Point<float> p) { return owner_.getLocalPoint(nullptr, p); }

// Points between the path and the bounding box are outside the peer, just as they are outside the
// owner.
bool ClippedToPathPeer::contains(juce::Point<int> p, bool) const { return owner_.hitTest(p.x, p.y); }

bool ClippedToPathPeer::isFocused() const { return owner_.hasKeyboardFocus(true); }

void ClippedToPathPeer::grabFocus() {
  if (auto *peer = owner_.getPeer()) peer->grabFocus();
}

void ClippedToPathPeer::repaint(const juce::Rectangle<int> &area) { owner_.repaint(area); }

juce::StringArray ClippedToPathPeer::getAvailableRenderingEngines() {
  auto *peer = owner_.getPeer();
  return peer ? peer->getAvailableRenderingEngines() : juce::StringArray();
}

void ClippedToPathPeer::textInputRequired(juce::Point<int>, juce::TextInputTarget &) {
  if (auto *peer = owner_.getPeer()) peer->refreshTextInputTarget();
}

//==============================================================================
ClippedToPathComponent::ClippedToPathComponent() : holder_(std::make_unique<PeerHolderComp>(*this)) {
  holder_->setVisible(true);
  holder_->addToDesktop(0, nullptr);
  // Borrowed: the holder owns its peer, so this pointer holds only while the holder stays on the
  // desktop.
  peer_ = holder_->getPeer();
  resized();
}

ClippedToPathComponent::~ClippedToPathComponent() {
  if (content_) holder_->removeChildComponent(content_);
  holder_.reset();
}

// The caller keeps ownership and must pass null here before deleting the content, because content_
// is a raw pointer. The closing resized() gives a new content its size at once.
void ClippedToPathComponent::setContentComponent(juce::Component *content) {
  if (content_) holder_->removeChildComponent(content_);
  content_ = content;
  if (content_) holder_->addAndMakeVisible(content_);
  resized();
}

void ClippedToPathComponent::setClippingPath(const juce::Path &path) {
  path_ = path;
  repaint();
}

bool ClippedToPathComponent::isComponentContentComponentOrHolderComponent(const juce::Component *c) const {
  return c && (c == content_ || c == holder_.get());
}

// The base test comes first so that setInterceptsMouseClicks still works. With an empty path no
// point hits.
bool ClippedToPathComponent::hitTest(int x, int y) {
  return juce::Component::hitTest(x, y) &&
         path_.contains((float)x, (float)y, juce::Path::defaultToleranceForTesting);
}

void ClippedToPathComponent::resized() {
  holder_->setSize(getWidth(), getHeight());
  if (content_) content_->setBounds(holder_->getLocalBounds());
}

void ClippedToPathComponent::paint(juce::Graphics &g) {
  const int w = holder_->getWidth(), h = holder_->getHeight();
  if (w == 0 || h == 0) return;
  const juce::Rectangle<int> clip = g.getClipBounds();
  // The image starts at the component's origin, so no offset is needed when it fills the path. For
  // a 20 by 30 clip at (40, 0) in a 200 by 100 component it is 200 by 100, but just the clip is
  // cleared and drawn.
  juce::Image image(juce::Image::ARGB, std::max(w, clip.getRight()), std::max(h, clip.getBottom()), false);
  image.clear(clip);
  {
    juce::Graphics ig(image);
    ig.reduceClipRegion(clip);
    holder_->paintEntireComponent(ig, true);
  }
  g.setFillType(juce::FillType(image, juce::AffineTransform()));
  g.fillPath(path_);
  g.setColour(zel::uikit::themeColour("formatpalette_background"));
  g.strokePath(path_, juce::PathStrokeType(kOutlineWidth));
}

void ClippedToPathComponent::forward(const juce::MouseEvent &e, juce::ModifierKeys mods) {
  if (!peer_) return;
  peer_->handleMouseEvent(e.source.getType(), e.position, mods, e.pressure, e.orientation,
                          e.eventTime.toMilliseconds());
}

void ClippedToPathComponent::mouseDown(const juce::MouseEvent &e) { forward(e, e.mods); }
// A release still carries the button it releases; the peer must see it up.
void ClippedToPathComponent::mouseUp(const juce::MouseEvent &e) { forward(e, e.mods.withoutMouseButtons()); }
void ClippedToPathComponent::mouseDrag(const juce::MouseEvent &e) { forward(e, e.mods); }
void ClippedToPathComponent::mouseMove(const juce::MouseEvent &e) { forward(e, e.mods); }
// Enter and exit reach the peer as plain positions; JUCE works out from them which child is
// entered or left.
void ClippedToPathComponent::mouseEnter(const juce::MouseEvent &e) { forward(e, e.mods); }
void ClippedToPathComponent::mouseExit(const juce::MouseEvent &e) { forward(e, e.mods); }

void ClippedToPathComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  if (!peer_) {
    juce::Component::mouseWheelMove(e, wheel);
    return;
  }
  peer_->handleMouseWheel(e.source.getType(), e.position, e.eventTime.toMilliseconds(), wheel);
}
