// A box view's input: mouse events turned into messages to the box's object
// when the canvas says the box is operated, the input sources holding a
// press, drag-delta mode, keys and the keys held on box views, focus, the
// in-box text, tooltips, annotations and the patcher's box listeners.
#include <algorithm>
#include <cstring>

#include "zel/host/patcher_access.h"
#include "patcheredit/jbox_hittest.h"
#include "patcherview/BoxComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/PostCircularMenu.h"
#include "uikit/keycodes.h"
#include "zel/host/jclue.h"
#include "zel/class.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/keycodes.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/textfield.h"
#include "zel/typedmess.h"
#include "zel/usergesture.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace nb = zel::patcherview::neighbours;
using zel::patcherview::box_direct_method;

namespace {

// Gives the box's record, for fields read directly here such as mousedragdelta, textfield, hint
// and hidden. The cast does no check, so the argument has to be a real box.
t_jbox *rec(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// The touch record of the multitouch messages.
struct TouchRecord {
  // Multitouch methods receive a pointer to this record, so the order and width of its fields are
  // part of the contract with the objects. sendMultitouchMouseMessage fills it on the stack, and
  // it lives only as long as the call.
  int32_t type;
  int64_t index;
  double x, y;
  int32_t modifiers;
  double pressure, orientation, rotation, tiltX, tiltY;
};

// Type and index together identify an input source. The index alone is not enough, since the mouse
// and the first finger can both have index 0.
int sourceType(const juce::MouseInputSource &s) {
  if (s.isMouse()) return 1;
  if (s.isTouch()) return 2;
  return 3;
}

long modifierBits(const juce::MouseEvent &e) { return zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0); }

// One list serves all box views, so each user filters it by its own view. The view pointers are
// plain and own nothing; the code here compares them with "this" and never follows them.
std::vector<std::pair<BoxComponent *, juce::KeyPress>> &held() {
  static std::vector<std::pair<BoxComponent *, juce::KeyPress>> keys;
  return keys;
}

// The receiver of most messages: the object the box holds, or the box itself when it holds none.
// Callers therefore do not test separately for an empty box.
t_object *heldObject(t_object *box) {
  t_object *o = jbox_get_object(box);
  return o ? o : box;
}

bool isMultitouch(t_object *o) { return o && class_is_multitouch(object_class(o)); }

}  // namespace

const std::vector<std::pair<BoxComponent *, juce::KeyPress>> &BoxComponent::heldKeys() { return held(); }

// ---- sending mouse messages

bool BoxComponent::inActiveSources(const juce::MouseEvent &e) const {
  const int type = sourceType(e.source), index = e.source.getIndex();
  return std::any_of(activeSources_.begin(), activeSources_.end(),
                     [&](const Source &s) { return s.type == type && s.index == index; });
}

// Forgets the press of this event's source and leaves the other sources' presses in place. Calling
// it for a source that holds nothing changes nothing.
void BoxComponent::removeActiveSource(const juce::MouseEvent &e) {
  const int type = sourceType(e.source), index = e.source.getIndex();
  activeSources_.erase(std::remove_if(activeSources_.begin(), activeSources_.end(),
                                      [&](const Source &s) { return s.type == type && s.index == index; }),
                       activeSources_.end());
}

// Ends the user gesture once the last source has let go. With two fingers down, lifting the first
// leaves one entry and the gesture stays open. gestureOpen_ is set only when this view began the
// gesture, so one begun elsewhere is left to its owner.
void BoxComponent::endGestureIfIdle() {
  if (activeSources_.empty() && gestureOpen_) {
    ::usergesture_end();
    gestureOpen_ = false;
  }
}

// Records the source as holding a press, at most once per source, so a repeated call does no harm.
// A gesture is begun only for the first press and only when none is open yet.
void BoxComponent::beginMouseDown(const juce::MouseEvent &e) {
  if (inActiveSources(e)) return;
  if (activeSources_.empty() && !::usergesture_isopen(1)) {
    ::usergesture_begin(1);
    gestureOpen_ = true;
  }
  activeSources_.push_back({sourceType(e.source), e.source.getIndex()});
}

// Sends one mouse message to the held object, in box coordinates, and returns its answer, or 0
// when the message is dropped or has no method. It also keeps activeSources_ in step: a press adds
// the source and a release removes it.
long BoxComponent::sendMouseMessage(const juce::MouseEvent &e, t_symbol *message) {
  t_object *o = heldObject(box_);
  const bool multitouch = isMultitouch(o);
  if (!multitouch) {
    // An object without multitouch follows one source at a time. While a finger holds the box, a
    // second finger's events stop here, its press included, so that press is never recorded and
    // its later release is dropped too.
    if (!activeSources_.empty() && !inActiveSources(e)) return 0;
    // Without a recorded press a drag or release has no beginning the object knows of, so neither
    // is passed on.
    if ((message == ps_mousedrag || message == ps_mouseup) && !inActiveSources(e)) return 0;
  }
  // Recorded before the object is called, so that the gesture is already open while its press
  // method runs.
  if (message == ps_mousedown) beginMouseDown(e);
  if (multitouch) {
    static const std::pair<t_symbol *, t_symbol *> forms[] = {
        {ps_mouseenter, ps_mt_mouseenter}, {ps_mousemove, ps_mt_mousemove},
        {ps_mousedown, ps_mt_mousedown},   {ps_mousedrag, ps_mt_mousedrag},
        {ps_mouseup, ps_mt_mouseup},       {ps_mouseleave, ps_mt_mouseleave}};
    // Swaps the plain message for its multitouch form. A message missing from the table, such as a
    // double click, returns 0 for these objects. On a release the source is removed only after the
    // object has answered, so the gesture still covers that call.
    for (auto &f : forms) {
      if (message != f.first) continue;
      const long answer = sendMultitouchMouseMessage(e, f.second);
      if (message == ps_mouseup) {
        removeActiveSource(e);
        endGestureIfIdle();
      }
      return answer;
    }
    return 0;
  }
  const auto p = boxCoordinates(e);
  const long mods = modifierBits(e);
  // The release is booked before the call, unlike in the multitouch case. The object's method may
  // delete this view, and nothing after the call below touches a member.
  if (message == ps_mouseup) {
    removeActiveSource(e);
    endGestureIfIdle();
  }
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, double, double)>(o, message, &self);
  return fn ? (long)fn(self, getCanvas().getView(), mods, p.x, p.y) : 0;
}

// Sends the event with its source, pressure and tilt in a TouchRecord. The return value is 0 when
// the object has no method for the message. It does not look at activeSources_; sendMouseMessage
// does that bookkeeping around it.
long BoxComponent::sendMultitouchMouseMessage(const juce::MouseEvent &e, t_symbol *message) {
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, TouchRecord *)>(heldObject(box_), message, &self);
  if (!fn) return 0;
  const auto p = boxCoordinates(e);
  TouchRecord t{sourceType(e.source), (int64_t)e.source.getIndex(), p.x, p.y, (int32_t)modifierBits(e),
                e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY};
  return (long)fn(self, getCanvas().getView(), &t);
}

// The menu is a method of the box class, not of the object an object box
// holds: the box gathers the items of its object itself.
long BoxComponent::showContextMenu(const juce::MouseEvent &e) {
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, double, double)>(box_, ps_boxcontextmenu, &self);
  if (!fn) return 0;
  const auto p = boxCoordinates(e);
  return (long)fn(self, getCanvas().getView(), modifierBits(e), p.x, p.y);
}

long BoxComponent::sendMouseWheelMessage(const juce::MouseEvent &e, double dx, double dy) {
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, double, double, double, double)>(heldObject(box_), ps_mousewheel, &self);
  if (!fn) return 0;
  const auto p = boxCoordinates(e);
  return (long)fn(self, getCanvas().getView(), modifierBits(e), p.x, p.y, dx, dy);
}

// ---- hit test, enter, move, exit

bool BoxComponent::hitTest(int x, int y) {
  if (!juce::Component::hitTest(x, y)) return false;
  double cx = 0, cy = 0;
  // x and y are pixels inside this view; adding the view's position gives the point that
  // worldToCanvas turns into canvas units. The finer test is needed because the view also covers
  // the margin, where a click may belong to something beneath the box.
  getCanvas().worldToCanvas(getX() + x, getY() + y, cx, cy);
  // hitTest gets no event, so the modifiers come from the current keyboard state. 8 is the Alt
  // bit, as in keyPressedFilter.
  const long mods = juce::ModifierKeys::getCurrentModifiers().isAltDown() ? 8 : 0;
  long area = 0, index = 0;
  jbox_hittest(box_, getCanvas().getView(), mods, &area, &index, cx, cy);
  return area != 0;
}

void BoxComponent::mouseEnter(const juce::MouseEvent &e) {
  showAnnotation();
  // The canvas sees the event first and its answer decides whether the object hears of it. The
  // annotation above is shown in either case.
  if (getCanvas().mouseEnter(e, this)) sendMouseMessage(e, ps_mouseenter);
}

void BoxComponent::mouseMove(const juce::MouseEvent &e) {
  if (getCanvas().mouseMove(e, this)) sendMouseMessage(e, ps_mousemove);
  if (getCanvas().getLocked()) return;
  // The frame counts as hovered when the canvas says so, or anywhere over the box with Shift down,
  // but not while a contained child holds the press. The view repaints only when the state flips,
  // not on each move.
  const bool hover = pressedChild_ == nullptr &&
                     (nb::canvas_hover_on_frame(getCanvas(), this, e) || e.mods.isShiftDown());
  if (hover != frameHover_) {
    frameHover_ = hover;
    repaint();
  }
}

void BoxComponent::mouseExit(const juce::MouseEvent &e) {
  annotationShown_ = false;
  zel::uikit::links::jclue_clear();
  if (getCanvas().mouseExit(e, this)) sendMouseMessage(e, ps_mouseleave);
  if (frameHover_) {
    frameHover_ = false;
    repaint();
  }
}

// ---- press, drag, release

void BoxComponent::mouseDown(const juce::MouseEvent &e) {
  // The canvas, the object and the child components called below may delete this view. The pointer
  // is checked after each such call, before a member is used again.
  juce::Component::SafePointer<BoxComponent> self(this);
  PatcherComponent &canvas = getCanvas();
  t_object *view = canvas.getView();
  const bool locked = canvas.getLocked();
  const long mods = modifierBits(e);

  // The point goes through the zoom controller's content component into canvas units, which
  // jbox_hittest takes. boxCoordinates, used further down, gives box coordinates instead; the two
  // must not be mixed.
  double cx = 0, cy = 0;
  {
    auto &zoom = getZoomController();
    const auto p = e.getEventRelativeTo(&zoom.getContentComponent()).position;
    const auto c = zoom.contentToCanvas(p.x, p.y);
    cx = c.x;
    cy = c.y;
  }
  long hit = 0, detail = 0;
  jbox_hittest(box_, view, mods, &hit, &detail, cx, cy);

  bool unlocked = false;
  if (!locked && !canvas.hasPendingLines()) {
    t_object *o = heldObject(box_);
    t_object *me = nullptr;
    auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, double, double)>(o, ps_wantsunlockedinteraction, &me);
    const auto p = boxCoordinates(e);
    // In an unlocked view the object may ask to be operated all the same. The press then clears
    // the selection and makes this the use box before the canvas handles it. Hit areas 2 and 3
    // never start this, whatever the object answers.
    if (fn && fn(me, view, mods, p.x, p.y) && hit != 2 && hit != 3) {
      canvas.getSelectedBoxSet().deselectAll();
      canvas.getSelectedLineSet().deselectAll();
      if (auto *c = contained_.getComponent()) c->setWantsKeyboardFocus(true);
      canvas.setCurrentUseBox(this);
      unlocked = true;
    }
  }
  // The canvas takes the press before the box does. When it answers false, or the view is gone,
  // the object hears nothing and no source is recorded.
  if (!canvas.mouseDown(e, this, hit, detail, true, unlocked) || !self) return;
  // A view that had the keyboard focus before the press gets no focus callback from JUCE, so the
  // object is told from here. focusMessageSent_ keeps the message from going out twice.
  if (unlocked && hasKeyboardFocus(false)) {
    handleFocusGained(juce::Component::focusChangedByMouseClick);
    if (!self) return;
  }

  if (locked) {
    // With the preference on, an Alt press is left out of the context menu and goes on to the
    // object as an ordinary press.
    const bool help = preferences_getlong("helpinlockedpatchers") != 0 && e.mods.isAltDown();
    if (!help && e.mods.isPopupMenu()) {
      const long answer = showContextMenu(e);
      if (!self) return;
      if (answer != 0) {
        // The press ends here; its source holds nothing.
        removeActiveSource(e);
        endGestureIfIdle();
        return;
      }
    }
  } else if (textField_ && !doesDisplayPatcherView()) {
    // The text field gets the press in its own coordinates, and then the press continues below to
    // the object as well. The field does not replace the message.
    textField_->mouseDown(e.getEventRelativeTo(textField_.get()));
    if (!self) return;
  } else if (auto *c = contained_.getComponent();
             c && (containedInterceptsClicks_ || containedInterceptsChildClicks_) &&
             !(e.mods.isCommandDown() && e.mods.isShiftDown())) {
    // In an unlocked view the contained component's click interception is switched off between
    // uses. The saved flags must be put back before getComponentAt, or the search would pass over
    // the contained component and find this view.
    c->setInterceptsMouseClicks(containedInterceptsClicks_, containedInterceptsChildClicks_);
    juce::Component *under = getComponentAt(e.getPosition());
    if (under && under != this) {
      // From here on mouseDrag and mouseUp forward to this child. The object itself gets no press
      // message and no source is recorded, because this branch returns before sendMouseMessage.
      pressedChild_ = under;
      if (unlocked) under->toFront(false);
      under->mouseDown(e.getEventRelativeTo(under));
      if (!self) return;
      savedCursor_ = getMouseCursor();
      // Tested again because the child's own mouseDown may have deleted it; the safe pointer is
      // then null.
      if (pressedChild_) setMouseCursor(pressedChild_->getMouseCursor());
      return;
    }
  }

  savedCursor_ = getMouseCursor();
  pressPosition_ = e.position;
  pressScreenPosition_ = e.getScreenPosition();
  sendMouseMessage(e, ps_mousedown);
  if (!self) return;
  // Drag-delta mode starts only if the press was really recorded; a second finger refused by
  // sendMouseMessage must not capture the pointer. Unbounded movement lets the drag go on past the
  // screen edge with the cursor hidden, and mouseUp has to turn it off again.
  if (rec(box_)->mousedragdelta && inActiveSources(e)) {
    e.source.enableUnboundedMouseMovement(true, false);
    dragDeltaPosition_ = e.getPosition();
  }
}

void BoxComponent::mouseDrag(const juce::MouseEvent &e) {
  // JUCE answers true only after a real movement or a longer hold, so the small jitter of a click
  // produces no drag message.
  if (!e.mouseWasDraggedSinceMouseDown()) return;
  if (auto *child = pressedChild_.getComponent()) {
    child->mouseDrag(e.getEventRelativeTo(child));
    if (pressedChild_) setMouseCursor(pressedChild_->getMouseCursor());
    return;
  }
  if (!getCanvas().mouseDrag(e, this)) return;
  if (!rec(box_)->mousedragdelta) {
    sendMouseMessage(e, ps_mousedrag);
    return;
  }
  // This path calls the object directly and so has to make the test for a recorded press that
  // sendMouseMessage makes for ordinary drags.
  if (!inActiveSources(e)) return;
  const auto p = e.getPosition();
  if (p == dragDeltaPosition_) return;
  // The object gets the step since the last event, in pixels and not in box coordinates. From (40,
  // 30) to (43, 28) it receives 3 and -2, and (43, 28) becomes the base of the next step. An event
  // without movement is dropped above.
  const auto d = p - dragDeltaPosition_;
  dragDeltaPosition_ = p;
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, double, double)>(heldObject(box_), ps_mousedragdelta, &self);
  if (fn) fn(self, getCanvas().getView(), modifierBits(e), (double)d.x, (double)d.y);
}

void BoxComponent::mouseUp(const juce::MouseEvent &e) {
  juce::Component::SafePointer<BoxComponent> self(this);
  PatcherComponent &canvas = getCanvas();
  t_object *o = heldObject(box_);
  if (auto *child = pressedChild_.getComponent()) {
    child->mouseUp(e.getEventRelativeTo(child));
    if (!self) return;
    // An object may ask to keep the interaction after the release. pressedChild_ and the use box
    // then stay as they are until handleFocusLost clears them.
    const bool keep = o && zgetfn(o, ps_unlockedinteraction_continuousfocus) &&
                      object_method(o, ps_unlockedinteraction_continuousfocus);
    if (!keep) {
      // Undoes what the press set up: the child, the view's interaction flag, the use box and the
      // cursor. Interception is switched off only in an unlocked view, since in a locked one the
      // contained component takes its clicks itself.
      pressedChild_ = nullptr;
      if (t_object *view = canvas.getView()) object_attr_setlong(view, ps_unlockedinteraction, 0);
      canvas.setCurrentUseBox(nullptr);
      if (auto *c = contained_.getComponent(); c && !canvas.getLocked()) c->setInterceptsMouseClicks(false, false);
      setMouseCursor(savedCursor_);
      canvas.mouseUp(e, this);
      return;
    }
  }
  canvas.mouseUp(e, this);
  // A source that pressed is always released, so that no entry outlives
  // its press.
  if (!self || !inActiveSources(e)) return;
  // The pointer roamed freely during the drag, so it is put back where the press was. The release
  // carries the press position too, and so the object sees both at the same point. The copied
  // event keeps its source, which sendMouseMessage needs to accept it.
  if (rec(box_)->mousedragdelta) {
    e.source.enableUnboundedMouseMovement(false, false);
    juce::Desktop::setMousePosition(pressScreenPosition_);
    const auto back = e.withNewPosition(pressPosition_);
    sendMouseMessage(back, ps_mouseup);
  } else {
    sendMouseMessage(e, ps_mouseup);
  }
  if (self && canvas.getCurrentUseBox() == this && !canvas.getLocked()) canvas.setCurrentUseBox(nullptr);
}

void BoxComponent::mouseDoubleClick(const juce::MouseEvent &e) {
  if (getCanvas().mouseDoubleClick(e, this)) sendMouseMessage(e, ps_mousedoubleclick);
}

void BoxComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel) {
  PatcherComponent &canvas = getCanvas();
  t_object *o = heldObject(box_);
  // In a locked view the wheel belongs to the object if it has a method for it. In an unlocked
  // view the object must both want the interaction and have the direct form, which gets JUCE's own
  // event. Otherwise the base class hands the wheel to the parent component.
  if (canvas.getLocked() && box_direct_method(o, ps_mousewheel, nullptr)) {
    sendMouseWheelMessage(e, wheel.deltaX, wheel.deltaY);
    return;
  }
  if (!canvas.getLocked() && !canvas.hasPendingLines() && o &&
      zgetfn(o, ps_wantsunlockedinteraction)) {
    t_object *me = nullptr;
    auto want = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long, double, double)>(o, ps_wantsunlockedinteraction, &me);
    const auto p = boxCoordinates(e);
    t_object *wself = nullptr;
    auto direct = zel::patcherview::box_direct_fn<void (*)(t_object *, t_object *, const juce::MouseEvent *,
                                            const juce::MouseWheelDetails *)>(o, ps_mousewheeldirect, &wself);
    if (want && want(me, canvas.getView(), modifierBits(e), p.x, p.y) && direct) {
      direct(wself, canvas.getView(), &e, &wheel);
      return;
    }
  }
  juce::Component::mouseWheelMove(e, wheel);
}

bool BoxComponent::boxWantsDoubleClick() {
  t_object *held = jbox_get_object(box_);
  // An object box answers for the object it holds, where either double-click method counts. With
  // nothing in it, or only itself, the answer is false. Every other box is asked for
  // ps_mousedoubleclick alone.
  if (object_classname(box_) == ps_newobj) {
    if (!held || held == box_) return false;
    return zgetfn(held, ps_dblclick) || zgetfn(held, ps_mousedoubleclick);
  }
  return zgetfn(box_, ps_mousedoubleclick) != nullptr;
}

void BoxComponent::showInletMenu(long inlet, long x) {
  PostCircularMenu::showInletMenu(this, getCanvas().getView(), (int)inlet, (int)x);
}

void BoxComponent::itemDropped(const juce::DragAndDropTarget::SourceDetails &details) {
  DragRecipient::itemDropped(details);
}

// ---- keys

bool BoxComponent::keyPressed(const juce::KeyPress &key) {
  PatcherComponent &canvas = getCanvas();
  // False lets JUCE offer the key to the parent components. Such a key is not recorded, so no
  // release follows for it either.
  if (!nb::canvas_mouse_operated(canvas, this)) return false;
  auto &keys = held();
  // Auto-repeat calls keyPressed again for a key still held. Each key is listed once, so the
  // object gets one release however often the press repeats. It is listed before sending, so a key
  // the object refuses gets its release too.
  const bool known = std::any_of(keys.begin(), keys.end(), [&](auto &k) { return k.first == this && k.second == key; });
  if (!known) keys.push_back({this, key});
  juce::Component::SafePointer<BoxComponent> self(this);
  if (nb::canvas_send_key(canvas, heldObject(box_), key, ps_key)) return true;
  // An Escape the object did not use gives the focus back to the canvas. The key still counts as
  // unhandled.
  if (self && key.getKeyCode() == juce::KeyPress::escapeKey) canvas.getContentComponent()->grabKeyboardFocus();
  return false;
}

bool BoxComponent::keyStateChanged(bool) {
  juce::Component::SafePointer<BoxComponent> self(this);
  auto &keys = held();
  // Runs backwards and checks the index each time, because sending a release may change the shared
  // list or delete this view. The entry is erased before its message goes out, so a nested call
  // cannot send the same release twice.
  for (size_t i = keys.size(); i-- > 0 && self;) {
    if (i >= keys.size() || keys[i].first != this || keys[i].second.isCurrentlyDown()) continue;
    const auto key = keys[i].second;
    keys.erase(keys.begin() + (long)i);
    nb::canvas_send_key(getCanvas(), heldObject(box_), key, ps_keyup);
  }
  return false;
}

void BoxComponent::focusLost(FocusChangeType) {
  juce::Component::SafePointer<BoxComponent> self(this);
  auto &keys = held();
  // Every key this view still holds is released, even if it is physically down, since its later
  // key-up will go to whatever has the focus then. The loop has the same guards as in
  // keyStateChanged.
  for (size_t i = keys.size(); i-- > 0 && self;) {
    if (i >= keys.size() || keys[i].first != this) continue;
    const auto key = keys[i].second;
    keys.erase(keys.begin() + (long)i);
    nb::canvas_send_key(getCanvas(), heldObject(box_), key, ps_keyup);
  }
}

bool BoxComponent::keyPressedFilter(juce::KeyPress &key) {
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<t_atom_long (*)(t_object *, t_object *, long *, long *, long *)>(heldObject(box_), ps_keyfilter, &self);
  if (!fn) return true;
  // The filter gets the key as three numbers it may rewrite. The key press is rebuilt from them
  // afterwards whatever the answer; without a filter method the key stays untouched and the answer
  // is true.
  long code = zel_keycode_from_juce_keycode(key.getKeyCode());
  // 512 marks a repeated key for the filter. It has no counterpart in the rebuilding below, so the
  // new key press does not carry it.
  long mods = zel_modifiers_from_juce_modifier_keys(key.getModifiers().getRawFlags(), 0) +
              (key.isRepeat() ? 512 : 0);
  long character = zel::uikit::zel_character_from_juce_keypress(key);
  const bool answer = fn(self, getCanvas().getView(), &code, &mods, &character) != 0;
  int flags = 0;
  // Maps the bits back to JUCE's flags. A value of 3, for example, gives Command with Shift, and
  // 128 gives the right button together with Ctrl.
  if (mods & 1) flags |= juce::ModifierKeys::commandModifier;
  if (mods & 2) flags |= juce::ModifierKeys::shiftModifier;
  if (mods & 4) flags |= juce::ModifierKeys::ctrlModifier;
  if (mods & 8) flags |= juce::ModifierKeys::altModifier;
  if (mods & 16) flags |= juce::ModifierKeys::leftButtonModifier;
  if (mods & 32) flags |= juce::ModifierKeys::rightButtonModifier;
  if (mods & 64) flags |= juce::ModifierKeys::middleButtonModifier;
  if (mods & 128) flags |= juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier;
  // A character in this list becomes 0 in the rebuilt key press, which then carries no text. Other
  // values pass unchanged: 65 stays 65.
  static const long noText[] = {1, 4, 11, 12, 16, 28, 29, 30, 31, 127};
  const bool text = std::find(std::begin(noText), std::end(noText), character) == std::end(noText);
  key = juce::KeyPress((int)juce_keycode_from_zel_keycode(code), juce::ModifierKeys(flags),
                       text ? (juce::juce_wchar)character : 0);
  return answer;
}

bool BoxComponent::editorKeyPressed(const juce::KeyPress &key) {
  return textField_ ? textField_->editorKeyPressed(key) : false;
}

// ---- focus

void BoxComponent::focusOfChildComponentChanged(FocusChangeType cause) {
  // The true makes children count, so focus in the text field or the contained component is
  // treated as the box's own focus.
  if (hasKeyboardFocus(true))
    handleFocusGained(cause);
  else
    handleFocusLost(cause);
}

void BoxComponent::handleFocusGained(FocusChangeType) {
  if (!nb::canvas_mouse_operated(getCanvas(), this)) {
    repaint();
    return;
  }
  if (!focusMessageSent_) {
    t_object *o = heldObject(box_);
    // Set before the call, and even when the object has no such method, so the message goes out
    // once until handleFocusLost resets the flag.
    focusMessageSent_ = true;
    if (zgetfn(o, ps_focusgained)) object_method(o, ps_focusgained, getCanvas().getView());
  }
  // Only a field that activates and edits when locked begins on focus.
  t_object *field = rec(box_)->textfield;
  if (textField_ && !doesDisplayPatcherView() && field && !textfield_get_noactivate(field) &&
      !object_attr_getlong(field, ps_editwhenunlocked))
    textField_->beginEdit(nullptr);
}

void BoxComponent::handleFocusLost(FocusChangeType) {
  juce::Component::SafePointer<BoxComponent> self(this);
  PatcherComponent &canvas = getCanvas();
  // Ends an interaction that is still open when the focus goes, including one that mouseUp kept at
  // the object's wish. The steps match those of mouseUp, apart from the cursor.
  if (pressedChild_) {
    if (auto *c = contained_.getComponent(); c && !canvas.getLocked()) c->setInterceptsMouseClicks(false, false);
    pressedChild_ = nullptr;
    if (t_object *view = canvas.getView()) object_attr_setlong(view, ps_unlockedinteraction, 0);
    canvas.setCurrentUseBox(nullptr);
  }
  repaint();
  if (focusMessageSent_) {
    focusMessageSent_ = false;
    t_object *o = heldObject(box_);
    if (zgetfn(o, ps_focuslost)) object_method(o, ps_focuslost, canvas.getView());
  }
}

void BoxComponent::selectionStatusChanged(bool selected) {
  t_object *o = heldObject(box_);
  if (selected) {
    if (focusMessageSent_ && zgetfn(o, ps_focuslost))
      object_method(o, ps_focuslost, getCanvas().getView());
    repaint();
    return;
  }
  // Deselecting a box moves no keyboard focus, so a view that already has it would get no
  // callback. When the canvas treats the unselected box as locked, the object is told here
  // instead.
  if (getCanvas().getAutoLockUnselected(this) && hasKeyboardFocus(false)) {
    focusMessageSent_ = true;
    if (zgetfn(o, ps_focusgained)) object_method(o, ps_focusgained, getCanvas().getView());
  }
  repaint();
}

// ---- in-box text

bool BoxComponent::canSelect() { return !(textField_ && !doesDisplayPatcherView() && textField_->isEditing()); }

bool BoxComponent::canEdit() {
  if (!textField_ || doesDisplayPatcherView()) return false;
  t_object *tf = rec(box_)->textfield;
  // Any one of three grounds is enough: the view is locked, the field allows editing when
  // unlocked, or the box is unselected and the canvas auto-locks such boxes.
  return getCanvas().getLocked() || (tf && object_attr_getlong(tf, ps_editwhenunlocked)) ||
         (!isSelected() && getCanvas().getAutoLockUnselected(this));
}

bool BoxComponent::beginEdit(const juce::KeyPress *key) {
  if (!canEdit()) return false;
  // While the text is edited the view itself must not take the focus, or a click on it would pull
  // the focus out of the editor. endEdit restores the rules through takeFocusRules.
  setMouseClickGrabsKeyboardFocus(false);
  setWantsKeyboardFocus(false);
  toFront(false);
  textField_->beginEdit(key);
  repaint();
  juce::Desktop::getInstance().getMainMouseSource().hideCursor();
  return true;
}

void BoxComponent::endEdit() {
  if (!textField_ || doesDisplayPatcherView()) return;
  juce::Component::SafePointer<BoxComponent> self(this);
  takeFocusRules(getCanvas().getLocked());
  textField_->endEdit();
  if (!self) return;
  // beginEdit raised the view to the front; this has the canvas look at the box's place in the
  // order again.
  getCanvas().boxnotify_zorder(box_);
}

bool BoxComponent::canCutOrCopyTextEditing() { return textField_ && textField_->canCutOrCopy(); }

namespace zel::patcherview {

// [start, start + length) in the editor's text; a negative length runs to
// the end and an end before the start is taken as the start. Both ends
// stay inside the text.
void select_text_region(juce::TextEditor &editor, int start, int length) {
  const int total = editor.getTotalNumChars();
  start = juce::jlimit(0, total, start);
  // With 10 characters, start 7 and length 5, the minimum is 3 and the end is 10. Limiting the
  // length before adding also keeps a very large one from overflowing the sum.
  int end = length < 0 ? total : start + std::min(length, total - start);
  if (end < start) end = start;
  editor.setHighlightedRegion({start, end});
}

// Replaces the editor's text; bytes that are not UTF-8 are dropped rather
// than read as longer sequences.
void insert_editor_text(juce::TextEditor &editor, const char *text) {
  editor.clear();
  editor.setCaretPosition(0);
  const size_t n = text ? std::strlen(text) : 0;
  juce::String s;
  if (juce::CharPointer_UTF8::isValidString(text, (int)n)) {
    s = juce::String::fromUTF8(text, (int)n);
  } else {
    // Reached only when the text as a whole is not valid UTF-8. Only bytes below 0x80 are kept, so
    // "a", 0xFF, "b" becomes "ab", and well-formed longer sequences in the same text are lost as
    // well.
    for (size_t i = 0; i < n; ++i)
      if ((unsigned char)text[i] < 0x80) s += (juce::juce_wchar)(unsigned char)text[i];
  }
  editor.insertTextAtCaret(s);
  editor.setCaretPosition(s.length());
}

}  // namespace zel::patcherview

void BoxComponent::setTextHighlightedRegion(int start, int length) {
  if (!textField_ || doesDisplayPatcherView()) return;
  if (auto *ed = textField_->getEditor()) zel::patcherview::select_text_region(*ed, start, length);
}

void BoxComponent::setTextCaretPosition(int position) {
  if (!textField_ || doesDisplayPatcherView()) return;
  if (auto *ed = textField_->getEditor()) ed->setCaretPosition(position);
}

long BoxComponent::insertText(const char *text) {
  if (!textField_ || doesDisplayPatcherView()) return 0;
  if (auto *ed = textField_->getEditor()) zel::patcherview::insert_editor_text(*ed, text);
  return 0;
}

void BoxComponent::showAutocompletion() {
  if (textField_ && !doesDisplayPatcherView() && !getCanvas().getLocked()) textField_->showAutocompletion();
}

void BoxComponent::textfieldComponentNotifyTextChanged(const char *text) {
  // A box's own "settext" takes the text as a symbol, as the controller
  // sends it; an object of another kind gets the text itself.
  t_object *o = heldObject(box_);
  if (zgetfn(box_, ps_settext))
    object_method(box_, ps_settext, text ? gensym(text) : ps_);
  else if (zgetfn(o, ps_settext))
    object_method(o, ps_settext, text);
  // The new text can change the size the box needs. An annotation on show is written again too,
  // since the change may affect what it says.
  updateComponentBounds();
  if (annotationShown_) showAnnotation();
}

void BoxComponent::textfieldComponentMouseDownOnCharacter(int index, int character, const juce::String &word) {
  if (zgetfn(box_, ps_mousedownonchar))
    object_method(box_, ps_mousedownonchar, (void *)(t_ptr_int)index, (void *)(t_ptr_int)character,
                  word.toRawUTF8());
}

void BoxComponent::menu_cut() {
  if (auto *ed = textField_ ? textField_->getEditor() : nullptr) {
    // JUCE's cut only deletes the selection and does not fill the clipboard, so the copy has to
    // come first.
    ed->copy();
    ed->cut();
  }
}

void BoxComponent::menu_copy() {
  if (auto *ed = textField_ ? textField_->getEditor() : nullptr) ed->copy();
}

void BoxComponent::menu_paste() {
  if (auto *ed = textField_ ? textField_->getEditor() : nullptr) ed->paste();
}

void BoxComponent::menu_clear() {
  if (auto *ed = textField_ ? textField_->getEditor() : nullptr) ed->keyPressed(juce::KeyPress(0xF728));
}

// ---- tooltips

juce::TooltipClient *BoxComponent::getTooltipClientUnderMouse() {
  PatcherComponent &canvas = getCanvas();
  // An auto-locked box shows its hint only while the pointer is over hit area 1. The point is read
  // from the mouse itself because no event is at hand. In a locked view this test is skipped, and
  // in any other view there is no hint.
  if (canvas.getAutoLockUnselected(this)) {
    const auto screen = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
    double cx = 0, cy = 0;
    canvas.screenToCanvas(screen.x, screen.y, cx, cy);
    long area = 0, index = 0;
    jbox_hittest(box_, canvas.getView(), 0, &area, &index, cx, cy);
    if (area != 1) return nullptr;
  } else if (!canvas.getLocked()) {
    return nullptr;
  }
  if (object_attr_getlong(box_, ps_hint_disabled) || rec(box_)->hidden) return nullptr;
  if (rec(box_)->hint && rec(box_)->hint[0]) return this;
  return nullptr;
}

juce::String BoxComponent::getTooltip() {
  juce::TooltipClient *c = getTooltipClientUnderMouse();
  if (c == this) return juce::String::fromUTF8(rec(box_)->hint);
  return c ? c->getTooltip() : juce::String();
}

int BoxComponent::getDelayBeforeTipAppears() {
  juce::TooltipClient *c = getTooltipClientUnderMouse();
  if (!c) return 0;
  if (c != this) return c->getDelayBeforeTipAppears();
  t_object *self = nullptr;
  auto fn = zel::patcherview::box_direct_fn<void (*)(t_object *, t_atom_long *)>(heldObject(box_), ps_gethintdelay, &self);
  t_atom_long delay = 0;
  if (fn) fn(self, &delay);
  return (int)delay;
}

void BoxComponent::updateTooltipBounds(const juce::String &tip, juce::Point<int> position, juce::Rectangle<int> area,
                                       juce::Rectangle<int> &bounds) {
  juce::TooltipClient *c = getTooltipClientUnderMouse();
  if (c && c != this) {
    c->updateTooltipBounds(tip, position, area, bounds);
    return;
  }
  const int tw = bounds.getWidth(), th = bounds.getHeight();
  const auto s = getScreenBounds();
  // Centres the tip under the view, half a tip height below it. A view at (100, 50) of 60 by 20
  // with a tip of 80 by 16 gives x = 100 + 30 - 40 = 90 and y = 50 + 20 + 8 = 78.
  int x = s.getX() + s.getWidth() / 2 - tw / 2;
  int y = s.getY() + s.getHeight() + th / 2;
  // Keeps the tip inside the area. For a tip larger than the area, the maximum with 0 keeps the
  // range valid; the tip then starts at the area's corner and is cut to its size.
  x = juce::jlimit(area.getX(), area.getX() + std::max(0, area.getWidth() - tw), x);
  y = juce::jlimit(area.getY(), area.getY() + std::max(0, area.getHeight() - th), y);
  bounds = {x, y, std::min(tw, area.getWidth()), std::min(th, area.getHeight())};
}

// ---- annotation

namespace {

// Copies into a bounded buffer, never past it.
std::string bounded(const std::string &s, size_t limit) { return s.size() <= limit ? s : s.substr(0, limit); }

}  // namespace

void BoxComponent::showAnnotation() {
  // Set even if nothing gets written below; it means the pointer is on the box, and a text change
  // then calls this method again.
  annotationShown_ = true;
  t_jbox *b = rec(box_);
  t_object *o = heldObject(box_);
  if (b->annotation && b->annotation[0]) {
    std::string title;
    long show = 1;
    // The title comes from the first source that has one: the annotation name, then the class name
    // with the scripting name in brackets, then the box's description. Only the annotation name
    // can be marked invisible, which passes 0 as the show flag.
    t_symbol *name = object_attr_getsym(o, ps_annotation_name);
    if (name && name->s_name[0]) {
      title = name->s_name;
      show = object_attr_attr_getlong(o, ps_annotation_name, ps_invisible) ? 0 : 1;
    } else if (b->varname && b->varname->s_name[0]) {
      t_symbol *cls = object_classname(o);
      title = std::string(cls ? cls->s_name : "") + " (" + b->varname->s_name + ")";
    } else {
      t_symbol *d = object_attr_getsym(box_, ps_description);
      title = d ? d->s_name : "";
    }
    zel::uikit::links::jclue_writetext(show, bounded(title, 1024).c_str(), b->annotation);
    return;
  }
  t_object *view = getCanvas().getView();
  if (view && object_attr_get(view, ps_owner) && object_attr_getobj(view, ps_owner)) return;
  t_symbol *cls = object_classname(o);
  const t_symbol *boxclass = object_classname(box_);
  if (boxclass == ps_newobj || boxclass == ps_jbogus) {
    const std::string text = zel::patcher::boxText(b);
    // For these two box classes the first word of the text serves as the class name: "abc 500"
    // gives "abc". With no blank in the text the search returns npos, and the minimum turns that
    // into the whole length.
    const size_t end = std::min(text.find_first_of(" \t\n"), text.size());
    cls = gensym(bounded(text.substr(0, end), 255).c_str());
  }
  t_symbol *space = object_attr_getsym(jbox_get_patcher(box_), ps_classnamespace);
  t_object *info = nb::refpage_class_info(cls, space);
  if (!info) return;
  // Reference pages arrive with the documentation; nothing to show yet.
}

void BoxComponent::clearAnnotation() {
  annotationShown_ = false;
  zel::uikit::links::jclue_clear();
}

// ---- box listeners

BoxComponentMouseListener::BoxComponentMouseListener(BoxComponent &box, juce::Component *target)
    : box_(box), target_(target ? target : &box) {
  // The true asks for the events of all nested children too. That is why enter and leave need the
  // filtering done in mouseEnter and mouseExit.
  target_->addMouseListener(this, true);
}

BoxComponentMouseListener::~BoxComponentMouseListener() {
  // The target may have been deleted before this listener; the safe pointer is then null and there
  // is nothing left to unregister from.
  if (auto *t = target_.getComponent()) t->removeMouseListener(this);
}

void BoxComponentMouseListener::tell(const juce::MouseEvent &e, const char *message) {
  t_object *box = box_.getObject();
  const auto listeners = pvlinks::jpatcher_boxlisteners(jbox_get_patcher(box));
  if (listeners.empty()) return;
  const auto p = box_.boxCoordinates(e);
  // All listeners get the same array in turn, so one that writes to it changes the point the next
  // one reads.
  double pt[2] = {p.x, p.y};
  const long mods = modifierBits(e);
  t_symbol *s = gensym(message);
  t_object *view = box_.getCanvas().getView();
  for (t_object *l : listeners) {
    t_object *self = nullptr;
    auto fn = zel::patcherview::box_direct_fn<void (*)(t_object *, t_object *, t_object *, double *, long)>(l, s, &self);
    if (fn) fn(self, box, view, pt, mods);
  }
}

void BoxComponentMouseListener::mouseMove(const juce::MouseEvent &e) { tell(e, "boxmousemove"); }
void BoxComponentMouseListener::mouseDown(const juce::MouseEvent &e) { tell(e, "boxmousedown"); }
void BoxComponentMouseListener::mouseDrag(const juce::MouseEvent &e) { tell(e, "boxmousedrag"); }
void BoxComponentMouseListener::mouseUp(const juce::MouseEvent &e) { tell(e, "boxmouseup"); }

void BoxComponentMouseListener::mouseEnter(const juce::MouseEvent &e) {
  // Each child the pointer enters sends its own event, so only the first is told until a real
  // leave resets the flag.
  if (entered_) return;
  entered_ = true;
  tell(e, "boxmouseenter");
}

void BoxComponentMouseListener::mouseExit(const juce::MouseEvent &e) {
  // Moving between children of the view is no leave.
  auto *t = target_.getComponent();
  if (t) {
    const auto screen = e.getScreenPosition();
    // The component under the pointer is looked up by screen position, because the event may be
    // relative to a child. If it is the target or lies inside it, entered_ stays set. If the
    // target is gone, the leave is told without this test.
    auto *under = t->getComponentAt(t->getLocalPoint(nullptr, screen));
    if (under && (under == t || t->isParentOf(under))) return;
  }
  entered_ = false;
  tell(e, "boxmouseleave");
}

// ---- selection query

long jbox_is_selected_in_view(t_object *box, t_object *view) {
  if (!box || !view) return 0;
  if (object_attr_getlong(view, ps_locked)) return 0;
  if (zgetfn(view, ps_formatpalette_istarget) && object_method(view, ps_formatpalette_istarget, box))
    return 0;
  // A view that has no such method leaves this null, and a canvas may have no view for the box;
  // both give 0.
  PatcherComponent *canvas = nullptr;
  if (zgetfn(view, ps_patchercomponent)) object_method(view, ps_patchercomponent, &canvas);
  BoxComponent *v = canvas ? canvas->boxComponentFromBox(box) : nullptr;
  return v && v->isSelected() ? 1 : 0;
}
