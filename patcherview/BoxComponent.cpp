// The box view's construction and destruction, its rectangle on the canvas,
// its box layers, image buffering, the contained component, the progress
// bar, the canvas's notifications and the watcher that tells a box object
// where its view is on screen.
#include "patcherview/BoxComponent.h"

#include <algorithm>
#include <cmath>

#include "zel/host/boxlayer.h"
#include "zel/host/jbox.h"
#include "patcherview/PatcherComponent.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/usergesture.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;

// Presents one box object on one canvas and passes events both ways between them. The box's
// rectangle for the canvas's view sets the component's bounds; resized() then settles buffering,
// drops the drawn layers, places the text field and ends in moved(), which places the contained
// component and the progress bar. The canvas reports lock, presentation and rectangle changes
// through the notify_ methods, which forward some of them to the object if it has the message.
// Layers live in a table made on first use, keyed by name.
const juce::Identifier BoxComponent::PROP_BOXCOMPONENT("BoxComponent");

namespace {

t_jbox *rec(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

}  // namespace

// Looks a method up without calling it. A missing method and the do-nothing nullfn both give null,
// and self is then left untouched. On success self receives the object to call the method on,
// which is x itself when the lookup names no other.
method zel::patcherview::box_direct_method(t_object *x, t_symbol *s, t_object **self) {
  if (!x || !s) return nullptr;
  method m = object_method_direct_getmethod(x, s);
  if (!m || m == zel::asMethod(nullfn)) return nullptr;
  if (self) {
    *self = static_cast<t_object *>(object_method_direct_getobject(x, s));
    if (!*self) *self = x;
  }
  return m;
}

// ---- the movement watcher

MyComponentMovementWatcher::MyComponentMovementWatcher(BoxComponent &box)
    : juce::ComponentMovementWatcher(&box), box_(box) {}

// The base class compares positions within the top-level window, so dragging the whole window
// looks to it like no move. If it calls the two-argument form, reported_ becomes true. If it stays
// silent but the screen position differs, say by 40 pixels after a window drag, the message is
// sent from here, so one event does not report twice.
void MyComponentMovementWatcher::componentMovedOrResized(juce::Component &c, bool wasMoved, bool wasResized) {
  reported_ = false;
  juce::ComponentMovementWatcher::componentMovedOrResized(c, wasMoved, wasResized);
  // A box that isn't showing has no meaningful screen position; reusing the last one makes the
  // comparison below come out equal.
  const auto screen = box_.isShowing() ? box_.getScreenPosition() : lastScreen_;
  if (!reported_ && screen != lastScreen_) componentMovedOrResized(true, false);
  lastScreen_ = screen;
}

void MyComponentMovementWatcher::componentMovedOrResized(bool, bool) {
  reported_ = true;
  // Also kept up to date here because this form is called directly too, on a peer change and when
  // a contained component is set.
  if (box_.isShowing()) lastScreen_ = box_.getScreenPosition();
  t_object *o = jbox_get_object(box_.getObject());
  if (o && zgetfn(o, ps_boxscreenrectchanged))
    object_method(o, ps_boxscreenrectchanged, box_.getCanvas().getView());
}

// A new native window counts as a move even when the coordinates stay the same.
void MyComponentMovementWatcher::componentPeerChanged() { componentMovedOrResized(true, false); }

void MyComponentMovementWatcher::componentVisibilityChanged() {
  t_object *o = jbox_get_object(box_.getObject());
  if (o && zgetfn(o, ps_boxvisibilitychanged))
    object_method(o, ps_boxvisibilitychanged, box_.getCanvas().getView(),
                  (void *)(t_ptr_int)(box_.isShowing() ? 1 : 0));
}

// ---- construction

BoxComponent::BoxComponent(PatcherComponent &canvas, t_object *box)
    : SelectableComponent(canvas), DragRecipient(this), box_(box) {
  t_jbox *b = rec(box);
  if (b->opaque) setOpaque(true);
  // The component still has no size here, so the size limits are only really tested when resized()
  // calls applyBuffering() again.
  if (b->useimagebuffer) {
    useImageBuffer_ = true;
    applyBuffering();
  }
  mouseListener_ = std::make_unique<BoxComponentMouseListener>(*this);
  getProperties().set(PatcherComponent::PROP_SELECTED, false);
  getProperties().set(PROP_BOXCOMPONENT, true);
  if (t_object *field = jbox_get_textfield(box)) {
    textField_ = std::make_unique<TextfieldComponent>(this);
    textField_->setEditWhenUnlocked(object_attr_getlong(field, ps_editwhenunlocked) != 0);
    addAndMakeVisible(*textField_);
    textField_->updateComponentBounds();
  }
  t_object *o = jbox_get_object(box);
  // Objects with neither message get no watcher, so watcher_ may be null wherever it is used.
  if (o && (zgetfn(o, ps_boxscreenrectchanged) || zgetfn(o, ps_boxvisibilitychanged)))
    watcher_ = std::make_unique<MyComponentMovementWatcher>(*this);
  // Comes last because it works on the text field made above, and it gives the starting focus
  // rules.
  notify_locked(canvas.getLocked());
}

BoxComponent::~BoxComponent() {
  // Committing now would rebuild the box under a canvas being torn down.
  if (textField_ && textField_->isEditing()) textField_->abandonEdit();
  invalidateLayer(ps_pound_framelayer);
  invalidateLayer(ps_pound_bglayer);
  if (layers_) {
    hashtab_clear(layers_);
    freeobject(reinterpret_cast<t_object *>(layers_));
  }
  layers_ = nullptr;
  selectionPath_.reset();
  // Stops movement and visibility messages before the object is told below that its view is going.
  watcher_.reset();
  mouseListener_.reset();
  t_object *view = getCanvas().getView();
  t_object *o = jbox_get_object(box_);
  // Sent while the contained component still exists, so the object can let go of what it holds for
  // this view first.
  if (view && o && zgetfn(o, ps_freepatcherview)) object_method(o, ps_freepatcherview, view);
  if (containedOwned_)
    if (auto *c = contained_.getComponent()) delete c;
  getCanvas().forgetCurrentUseBox(this);
  // Held keys of a view that goes are forgotten: no keyup can reach it.
  auto &held = const_cast<std::vector<std::pair<BoxComponent *, juce::KeyPress>> &>(heldKeys());
  held.erase(std::remove_if(held.begin(), held.end(), [this](auto &k) { return k.first == this; }), held.end());
  // Closes a gesture this view still has open, so that begins and ends stay paired.
  if (gestureOpen_) ::usergesture_end();
  activeSources_.clear();
  textField_.reset();
  getCanvas().notifyBoxComponentIsAboutToDie(this);
  progressBar_.reset();
}

t_symbol *BoxComponent::getType() { return ps_box; }

t_object *BoxComponent::getDragReference() { return getCanvas().getView(); }

// ---- geometry

t_rect BoxComponent::getBoxRect() const {
  // Zeroed first, so a call that fills nothing in yields an empty rectangle.
  t_rect r{0, 0, 0, 0};
  jbox_get_rect_for_view(box_, getCanvas().getView(), &r);
  return r;
}

// The component is larger than the box by kMargin on each side, in canvas units before zoom. A box
// at x 100 and 60 wide gives x 100 - kMargin and width 60 + 2 * kMargin.
void BoxComponent::getBoundsCanvasRelative(double &x, double &y, double &width, double &height) {
  const t_rect r = getBoxRect();
  x = r.x - kMargin;
  y = r.y - kMargin;
  width = r.width + 2 * kMargin;
  height = r.height + 2 * kMargin;
}

int BoxComponent::getMarginForScreen() const { return canvasRound(kMargin * getZoomController().getZoomFactor()); }

// Goes from the event to the zoomed content, then to canvas units, then relative to the box's
// corner. Canvas point (130, 45) in a box at (100, 40) gives (30, 5). Nothing is clamped, so a
// drag outside the box gives negative or oversized values.
juce::Point<double> BoxComponent::boxCoordinates(const juce::MouseEvent &e) const {
  auto &zoom = getZoomController();
  const auto p = e.getEventRelativeTo(&zoom.getContentComponent()).position;
  const auto c = zoom.contentToCanvas(p.x, p.y);
  t_rect r{0, 0, 0, 0};
  jbox_get_rect_for_view(box_, getCanvas().getView(), &r);
  return {c.x - r.x, c.y - r.y};
}

void BoxComponent::repaintCanvasInset(double inset) {
  const double z = getZoomController().getZoomFactor();
  // The inset is in canvas units: at zoom 2 an inset of 3 becomes 6 pixels, plus the margin in
  // pixels. A negative sum is raised to 0 below, so the area never exceeds the component.
  const int b = (int)(z * inset) + getMarginForScreen();
  lastRepaint_ = getLocalBounds().reduced(std::max(0, b));
  repaint(lastRepaint_);
}

// ---- layers

t_object *BoxComponent::getLayer(t_symbol *name, bool create) {
  if (!layers_) layers_ = hashtab_new(0);
  if (!layers_ || !name) return nullptr;
  t_object *layer = nullptr;
  // An existing layer is returned whatever create says; create only matters for a name not yet
  // stored.
  if (hashtab_lookup(layers_, name, &layer) == KERR_NONE && layer) return layer;
  if (!create) return nullptr;
  layer = zel::graphics::boxlayer_new(name);
  if (layer) hashtab_store(layers_, name, layer);
  return layer;
}

long BoxComponent::removeLayer(t_symbol *name) {
  if (!layers_) return -1;
  return hashtab_delete(layers_, name);
}

long BoxComponent::invalidateLayer(t_symbol *name) {
  // Testing layers_ first keeps getLayer() from making a table just to find it empty. An absent
  // layer gives -1.
  t_object *layer = layers_ && name ? getLayer(name, false) : nullptr;
  if (!layer) return -1;
  object_method(layer, ps_invalidate);
  return 0;
}

void BoxComponent::invalidateAllLayers() {
  if (layers_) hashtab_methodall(layers_, ps_invalidate);
}

void BoxComponent::invalidateFrame() {
  ::jbox_invalidate_layer(box_, getCanvas().getView(), ps_pound_framelayer);
  ::jbox_invalidate_layer(box_, getCanvas().getView(), ps_pound_bglayer);
}

// ---- buffering

void BoxComponent::applyBuffering() {
  const int limit = pvlinks::max_buffer_to_image_size();
  // The wish in useImageBuffer_ is granted only up to zoom 4 inclusive and with both sides
  // strictly below the limit. At zoom 4.5 the box draws directly, and it is buffered again once
  // zoom and size allow.
  const bool buffer = useImageBuffer_ && getZoomController().getZoomFactor() <= 4 && getWidth() < limit &&
                      getHeight() < limit;
  // Calls the base version on purpose: this class's own setBufferedToImage() would overwrite the
  // wish with the momentary decision.
  if (buffer != (getCachedComponentImage() != nullptr)) juce::Component::setBufferedToImage(buffer);
}

void BoxComponent::setBufferedToImage(bool on) {
  if (on == useImageBuffer_) return;
  useImageBuffer_ = on;
  applyBuffering();
}

void BoxComponent::setHilitedInletOutlet(int index, bool outlet) {
  (outlet ? hilitedOutlet_ : hilitedInlet_) = index < 0 ? -1 : index;
  repaint();
}

void BoxComponent::setInspectorButtonShown(bool shown) {
  if (inspectorButtonShown_ == shown) return;
  inspectorButtonShown_ = shown;
  repaint();
}

// ---- contained component and progress

void BoxComponent::setContainedComponentOwned(juce::Component *c, bool useCanvasTransform) {
  // Must run before the flag is set, since the non-owning version clears containedOwned_.
  setContainedComponentNonOwned(c, useCanvasTransform);
  containedOwned_ = c != nullptr;
}

void BoxComponent::setContainedComponentNonOwned(juce::Component *c, bool useCanvasTransform) {
  contained_ = c;
  containedOwned_ = false;
  containedUsesCanvasTransform_ = useCanvasTransform;
  if (!c) return;
  // Saved before the unlocked state overrides them, so notify_locked() can put the component's own
  // click settings back.
  c->getInterceptsMouseClicks(containedInterceptsClicks_, containedInterceptsChildClicks_);
  addAndMakeVisible(c);
  if (!getCanvas().getLocked()) c->setInterceptsMouseClicks(false, false);
  resized();
  // The object hears of its view's place at once, without waiting for the next real move.
  if (watcher_) watcher_->componentMovedOrResized(true, true);
}

void BoxComponent::moved() {
  const int m = getMarginForScreen();
  const auto inner = juce::Rectangle<int>(m, m, std::max(0, getWidth() - 2 * m), std::max(0, getHeight() - 2 * m));
  if (auto *c = contained_.getComponent()) {
    if (containedUsesCanvasTransform_) {
      // Here the transform carries the zoom, so the bounds stay in unzoomed canvas units; using
      // the pixel rectangle would apply the zoom twice.
      const t_rect r = getBoxRect();
      c->setTransform(getZoomController().getTransform());
      c->setBounds((int)kMargin, (int)kMargin, canvasRound(r.width), canvasRound(r.height));
    } else {
      // Clears a transform left from the other mode, as inner is already in pixels.
      c->setTransform({});
      c->setBounds(inner);
    }
  }
  if (progressBar_) progressBar_->setBounds(inner);
}

void BoxComponent::resized() {
  applyBuffering();
  invalidateLayer(ps_pound_framelayer);
  invalidateLayer(ps_pound_bglayer);
  if (textField_) textField_->updateComponentBounds();
  moved();
}

namespace {

// The box's "bgcolor", else the patcher's; boxes and patchers without one
// use a fixed light grey, so that the contrasting colours come out dark.
juce::Colour boxBackground(t_object *box) {
  double c[4];
  for (t_object *o : {box, jbox_get_patcher(box)}) {
    // A colour with fewer than four components is passed over and the next object is tried.
    if (o && object_attr_getdouble_array(o, ps_bgcolor, 4, c) == 4)
      return juce::Colour::fromFloatRGBA((float)c[0], (float)c[1], (float)c[2], (float)c[3]);
  }
  return juce::Colour(0xffe5e5e5);
}

}  // namespace

void BoxComponent::startProgress(double *value) {
  // The bar keeps a reference to the caller's double, which must therefore outlive it, until
  // stopProgress() or the destructor. A second start while a bar exists is ignored and the first
  // value stays in use.
  if (progressBar_ || !value) return;
  progressBar_ = std::make_unique<juce::ProgressBar>(*value);
  progressBar_->setPercentageDisplay(false);
  progressBar_->setColour(juce::ProgressBar::backgroundColourId, juce::Colour(0x00ffffff));
  progressBar_->setColour(juce::ProgressBar::foregroundColourId,
                          boxBackground(box_).contrasting(1.0f).withAlpha(0.5f));
  addAndMakeVisible(*progressBar_);
  resized();
}

void BoxComponent::stopProgress() { progressBar_.reset(); }

// ---- notifications

void BoxComponent::takeFocusRules(bool locked) {
  // An unlocked canvas lets every box take the focus; a locked one only those with canhilite set.
  const bool wants = !locked || rec(box_)->canhilite;
  setWantsKeyboardFocus(wants);
  setMouseClickGrabsKeyboardFocus(wants);
}

void BoxComponent::notify_canhilite(bool locked) { takeFocusRules(locked); }

void BoxComponent::notify_locked(bool locked) {
  takeFocusRules(locked);
  invalidateLayer(ps_pound_framelayer);
  invalidateLayer(ps_pound_bglayer);
  t_object *o = jbox_get_object(box_);
  t_object *view = getCanvas().getView();
  if (o && view && zgetfn(o, ps_patcherview_notify_locked))
    object_method(o, ps_patcherview_notify_locked, view);
  if (auto *c = contained_.getComponent()) {
    // The contained component receives clicks only while locked; unlocked, they fall through to
    // the box for editing.
    if (locked)
      c->setInterceptsMouseClicks(containedInterceptsClicks_, containedInterceptsChildClicks_);
    else
      c->setInterceptsMouseClicks(false, false);
  }
  if (textField_ && !doesDisplayPatcherView()) {
    // Locking ends a running edit with endEdit(), unlike the destructor, which abandons it.
    if (locked && textField_->isEditing()) textField_->endEdit();
    textField_->updateMouseInterception();
  }
}

void BoxComponent::notify_presentation() {
  t_object *o = jbox_get_object(box_);
  t_object *view = getCanvas().getView();
  if (o && view && zgetfn(o, ps_patcherview_notify_presentation))
    object_method(o, ps_patcherview_notify_presentation, view);
  setVisible(!(view && jbox_hiddenforview(box_, view)));
  setAlpha(1.0f);
  invalidateLayer(ps_pound_framelayer);
  invalidateLayer(ps_pound_bglayer);
  repaint();
}

void BoxComponent::notify_presentation_rect() {
  // Dropped explicitly because resized(), which also drops them, does not run when the new
  // rectangle has the same size.
  invalidateLayer(ps_pound_framelayer);
  invalidateLayer(ps_pound_bglayer);
  updateComponentBounds();
}

void BoxComponent::notify_rect() { updateComponentBounds(); }

void BoxComponent::textSomethingChanged() {
  if (textField_) textField_->somethingChanged();
}

void BoxComponent::notify_textchanged() { textSomethingChanged(); }

void BoxComponent::notify_textmargins() {
  if (textField_) textField_->updateComponentBounds();
}

void BoxComponent::notify_editonclick() {
  if (textField_) textField_->updateMouseInterception();
}
