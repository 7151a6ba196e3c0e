// The canvas's handlers for the mouse on a box: whether a press operates
// the box, selection by click, shift-click and triple click, cords started
// from inlets and outlets, text editing armed for the release, hover,
// leaving, double clicks and the wheel. The press chooses the gesture its
// drag and release go to: moving the boxes (MoveBoxesGesture), sizing them
// by a handle (SizeBoxesGesture), drawing cords (ConnectGesture) or
// dragging a cord's segment.
#include "patcheredit/jbox_hittest.h"
#include "patcheredit/jpatchercontroller.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/ConnectGesture.h"
#include "patcherview/MoveBoxesGesture.h"
#include "patcherview/SizeBoxesGesture.h"
#include "patcherview/PatcherComponent_mouse_internal.h"
#include "patcherview/PostCircularMenu.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/keycodes.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/jboxgroup.h"
#include "zel/jmenu.h"

#include <cstdio>

namespace nb = zel::patcherview::neighbours;
namespace gs = zel::patcherview::gesture;

namespace {

// A press is settled once, in mouseDown, and remembered in press_ for the drags and the release
// that follow from the same pointer. The press goes to the first taker in a fixed order: the box's
// own object, pending cords, a cord under the pointer, an open text edit, an inlet or outlet, and
// last the selection. When the object takes it, the view's unlockedinteraction attribute is set,
// and drag and release then leave the canvas's gesture alone. Otherwise gesture_ does the
// dragging, and the release decides whether the press was a mere click. Hover state lives apart in
// hover_ and is left as it is while a press lasts.
bool ignoresClicks(BoxComponent *box) { return reinterpret_cast<t_jbox *>(box->getObject())->ignoreclick != 0; }

// Type and index are compared together, because a mouse and a touch can both have index 0. A
// second finger therefore can't drag or release what the first one pressed.
bool samePress(const juce::MouseEvent &e, int type, int index) {
  return gs::sourceType(e.source) == type && e.source.getIndex() == index;
}

// Whether a press in an unlocked view goes to the box's object: with
// Command or when the object asks for it (unless it ignores clicks), on the
// box in use, or on an unselected box of a view that locks unselected boxes
// (selected ones too when "operateselected" is on) without Shift or Option.
// Never on a sizing handle, an inlet, an outlet or the frame.
bool pressOperatesBox(PatcherComponent &c, const juce::MouseEvent &e, BoxComponent *box, long hit,
                      bool wantsUnlockedInteraction) {
  // Tested before Command, so a sizing handle still sizes the box when the object would otherwise
  // take the press.
  if (hit == HIT_SIZE) return false;
  // This comes ahead of the test for inlets, outlets and the frame, so a Command press, or an
  // object that asks for the press, gets it there too.
  if ((gs::command(e.mods) || wantsUnlockedInteraction) && !ignoresClicks(box)) return true;
  if (hit == HIT_INLET || hit == HIT_OUTLET || hit == HIT_FRAME) return false;
  // The box in use takes the press whatever Shift or Option say; those keys matter only to the
  // autolock case below.
  if (box == c.getCurrentUseBox()) return true;
  return hit == HIT_BOX && c.getAutoLockUnselected(box) &&
         (object_attr_getlong(c.getView(), ps_operateselected) != 0 || !box->isSelected()) && !gs::shift(e.mods) &&
         !gs::option(e.mods);
}

// Falls back to the calling canvas when the view is null or has no outermost canvas, so the result
// can be used without a null test.
PatcherComponent *outermost(t_object *view, PatcherComponent *self) {
  auto *v = zel::patcherview::asView(view);
  PatcherComponent *outer = v ? zel::patcherview::outermostCanvas(v) : nullptr;
  return outer ? outer : self;
}

}  // namespace

bool PatcherComponent::mouseEnter(const juce::MouseEvent &, BoxComponent *box) {
  if (getLocked()) return true;
  // Returning here leaves hoverBox unset, so mouseExit will not report leaving a box whose
  // entering was never reported.
  if (getAutoLockUnselected(box) && !box->isSelected()) return true;
  if (!press_.active) {
    hover_.hoverBox = box;
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->mouseEnterBox(box->getObject());
  }
  return false;
}

bool PatcherComponent::wantsInspectorButton(const juce::MouseEvent &e, BoxComponent *box, long hit) {
  t_object *b = box->getObject();
  // A box without an object behind it qualifies only if it answers dragtarget with something other
  // than zero.
  if (!jbox_get_object(b) && !object_method(b, ps_dragtarget)) return false;
  if (getPresentation() || (hit != HIT_BOX && hit != HIT_FRAME)) return false;
  if (e.mods.isShiftDown() || e.mods.isAltDown() || e.mods.isCommandDown()) return false;
  // A newobj box whose text is being edited gets no button. The edit is looked up on the outermost
  // canvas, as mouseDown does.
  if (object_classname(b) == ps_newobj) {
    auto *x = zel::patcherview::asView(view_);
    PatcherComponent *outer = x ? zel::patcherview::outermostCanvas(x) : nullptr;
    if ((outer ? outer : this)->getCurrentEditBox() == box) return false;
  }
  return selectedBoxes_.getNumSelected() <= 1 && PostCircularMenu::isPointOverButton(box, e);
}

// There is one button per canvas: asking again for the same box keeps the button in place, while
// another box's button replaces and destroys it.
void PatcherComponent::showInspectorButton(BoxComponent *box) {
  if (hover_.inspectorButton && hover_.inspectorButton->getBox() == box) return;
  hover_.inspectorButton = std::make_unique<InspectorButtonComponent>(box);
  toolsLayer_->addAndMakeVisible(*hover_.inspectorButton);
  hover_.inspectorButton->updateComponentBounds();
}

void PatcherComponent::showCircleMenuFor(BoxComponent *box) {
  PostCircularMenu::show(box, this);
  hover_.inspectorButton.reset();
  // The fake move makes the hover state be worked out again at the pointer's present place, now
  // that the button is gone. It is left out during a drag, which sends its own events.
  auto mouse = juce::Desktop::getInstance().getMainMouseSource();
  if (!mouse.isDragging()) mouse.triggerFakeMove();
}

bool PatcherComponent::mouseMove(const juce::MouseEvent &e, BoxComponent *box) {
  if (press_.active) return getLocked();
  // Cords still pending follow the pointer with no button held, and they do so before the lock is
  // looked at.
  if (auto *connect = getConnectGesture(); connect && connect->hasPending()) {
    connect->follow(contentPosition(e));
    return false;
  }
  if (getLocked()) return true;
  const auto c = contentToPatcher(contentPosition(e));
  long hit = 0, detail = 0;
  jbox_hittest(box->getObject(), view_, zel_modifiers_from_juce_modifier_keys(e.mods.getRawFlags(), 0), &hit,
                   &detail, c.x, c.y);
  int segment = -1;
  PatchlineComponent *cord = getPatchLineForMouseEvent(e, &segment);
  // A cord lying over the box wins the hover from the box, but an inlet or outlet keeps it, so a
  // new cord can still be started there.
  if (cord && hit != HIT_INLET && hit != HIT_OUTLET) hit = HIT_LINE;
  if (wantsInspectorButton(e, box, hit)) {
    showInspectorButton(box);
  } else {
    hover_.inspectorButton.reset();
  }
  if (hit == HIT_LINE)
    updateMouseNearParameters(hit, cord, segment);
  else
    updateMouseNearParameters(hit, box, detail);
  t_object *o = jbox_get_object(box->getObject());
  // True only for an unselected box in an autolocking view whose object has a mousemove method,
  // with the pointer on its body or frame.
  return getAutoLockUnselected(box) && o && zgetfn(o, ps_mousemove) && (hit == HIT_BOX || hit == HIT_FRAME);
}

bool PatcherComponent::mouseDown(const juce::MouseEvent &e, BoxComponent *box, long hit, long hitDetail,
                                 bool allowEditOnClick, bool wantsUnlockedInteraction) {
  const bool locked = getLocked();
  // A press that arrives while another is active, such as a second finger, must not overwrite
  // press_, which the first one's drag and release still read.
  if (press_.active) return locked || getAutoLockUnselected(box);
  // Ending a text edit or showing a menu can delete the box, so self is tested after such calls
  // before box is used again.
  juce::Component::SafePointer<BoxComponent> self(box);
  beginMouseDown(e, box);
  press_.lockedAtPress = locked;
  press_.position = contentPosition(e);
  press_.contextClickPending = false;
  press_.startdragSent = false;

  int segment = -1;
  PatchlineComponent *cordUnder = locked ? nullptr : getPatchLineForMouseEvent(e, &segment);
  const bool pending = hasPendingLines();
  // A locked view gives the press to the object at once. In an unlocked one, a cord under the
  // pointer or a pending cord comes first, even with Command held.
  const bool operated =
      locked || (!cordUnder && !pending && pressOperatesBox(*this, e, box, hit, wantsUnlockedInteraction));
  // mouseDrag and mouseUp read this attribute to know that the press belongs to the object;
  // mouseUp clears it.
  if (operated && view_) object_attr_setlong(view_, ps_unlockedinteraction, 1);

  PatcherComponent *outer = outermost(view_, this);
  // An open edit ends even when the object is about to take the press, but a press on a sizing
  // handle leaves it open.
  if (hit != HIT_SIZE)
    if (BoxComponent *edited = outer->getCurrentEditBox()) edited->endEdit();
  if (!self) return false;
  if (operated) return true;

  press_.hit = hit;
  press_.hitDetail = hitDetail;
  hover_.inspectorButton.reset();

  // Common tail of the presses the canvas keeps. startdragSent is set so that mouseUp sends the
  // matching enddrag, and the gesture is chosen last because it depends on the final press_.hit.
  auto finish = [&]() {
    hover_.lastMousePosition = press_.position;
    hover_.mouseHistory.clear();
    addMousePositionToHistory(e);
    press_.startdragSent = true;
    if (view_) object_notify(view_, ps_startdrag, nullptr);
    chooseBoxGesture();
    return false;
  };

  if (pending) {
    getConnectGesture()->pressOnBox(e, box);
    return finish();
  }

  const bool cordsShown = cordLayer_->isVisible();
  // With the cords hidden, inlets and outlets count as the box's body, so a press there selects
  // and moves the box. From here on press_.hit can differ from hit.
  if (!cordsShown && (hit == HIT_INLET || hit == HIT_OUTLET)) press_.hit = HIT_BOX;
  if (cordUnder && hit != HIT_SIZE && !(cordsShown && (hit == HIT_INLET || hit == HIT_OUTLET))) {
    handleClickOnPatchline(e, cordUnder, segment);
    return finish();
  }
  if (BoxComponent *edited = outer->getCurrentEditBox()) {
    if (edited != box) {
      endEditBox();
    } else if (hit != HIT_SIZE && hit != HIT_OUTLET) {
      // If the edit refuses to end, the press is finished without touching the selection; if
      // ending it removed the box, nothing more may be done with it.
      if (!endEditBox() || !self) return self ? finish() : false;
    }
  }

  updateMouseNearParameters(press_.hit, box, hitDetail);
  // Kept for mouseUp, which treats the click as a context click if either the press or the release
  // was one.
  press_.mods = e.mods;

  const bool context = gs::contextClick(e.mods);
  const long ph = press_.hit;
  // A context click on an inlet is kept out, since it can open the inlet's menu below; on an
  // outlet it starts a cord like a plain press.
  if (ph == HIT_OUTLET || (ph == HIT_INLET && !context)) {
    selectedBoxes_.deselectAll();
    selectedLines_.deselectAll();
    clearGroupIndividualSelection();
    auto &connect = connectGestureForStart();
    // Shift flips the preference. With segpatchcords at 1 and Shift held, true != true gives
    // false, so the cord is not segmented; with 0 and Shift it is.
    connect.setSegmented((preferences_getlong("segpatchcords") != 0) != gs::shift(e.mods));
    connect.start(box->getObject(), hitDetail, ph == HIT_OUTLET);
    return finish();
  }
  if (ph == HIT_INLET && context && jpatcher_wantsquickref(patcher_)) {
    box->showInletMenu(hitDetail, 0);
    if (!self) return false;
    return finish();
  }
  if (ph == HIT_NOTHING) return finish();
  notifyListeners(&PatcherComponentListener::mouseDownOverBox);
  if (ph != HIT_BOX && ph != HIT_FRAME) return finish();

  selectPressedBox(e, box, allowEditOnClick);
  return finish();
}

// A press on a box or its frame moves the boxes, one on a sizing handle
// sizes them, by their drags; cords still pending keep the press.
void PatcherComponent::chooseBoxGesture() {
  // A press that has just started a cord, or was given to pending ones, must not get a boxes
  // gesture in place of its ConnectGesture.
  if (hasPendingLines()) return;
  // The true marks the gesture as made by a press, so dropEndedGesture leaves it in place. Nothing
  // moves until mouseDrag passes it a drag.
  if (press_.hit == HIT_BOX || press_.hit == HIT_FRAME)
    startGesture(std::make_unique<MoveBoxesGesture>(gestureHost(), true));
  else if (press_.hit == HIT_SIZE)
    startGesture(std::make_unique<SizeBoxesGesture>(gestureHost(), true, sizingCodeOf(press_.hitDetail)));
}

void PatcherComponent::selectPressedBox(const juce::MouseEvent &e, BoxComponent *box, bool allowEditOnClick) {
  // Shift adds an unselected box, with its group, at the press. One already selected is left alone
  // until the release, so that a Shift-drag can still move it; mouseUp deselects it if no drag
  // came.
  if (gs::shift(e.mods) && !gs::option(e.mods)) {
    if (!box->isSelected()) {
      juce::Array<SelectableComponent *> group;
      addBoxOrGroup(box, group);
      for (auto *c : group) selectedBoxes_.addToSelection(c);
      press_.selectionExtendedAtPress = true;
    }
    return;
  }
  // Read before the selection changes below, because editing on release depends on whether the box
  // was selected before this press.
  const bool wasSelected = box->isSelected();
  // A plain press on a selected box keeps the whole selection, so that several boxes can be
  // dragged together. A triple click narrows it to this box or its group.
  if (!wasSelected || e.getNumberOfClicks() == 3) {
    juce::Array<SelectableComponent *> group;
    const bool inGroup = handleBoxGroup(box, &group);
    if (!inGroup) group.addIfNotAlreadyThere(box);
    selectedLines_.deselectAll();
    if (!inGroup) clearGroupIndividualSelection();
    selectedBoxes_.setSelectedComponents(group);
  }
  const bool textOnClick = preferences_getlong("selecttextonclick_patching") != 0;
  const bool grouped = jboxgroup_boxisgrouped(box->getObject());
  // With the text-on-click preference off, the first click on an unselected box only selects it,
  // and a later click on the selected box arms the edit. The second click of a double click does
  // not arm it when the view autolocks and the box wants double clicks.
  press_.editOnMouseUp = box->canEdit() && (wasSelected || textOnClick) && allowEditOnClick && !gs::anyKey(e.mods) &&
                     !grouped &&
                     (e.getNumberOfClicks() == 1 || object_attr_getlong(view_, ps_autolockunselected) == 0 ||
                      !box->boxWantsDoubleClick());
}

bool PatcherComponent::mouseDrag(const juce::MouseEvent &e, BoxComponent *box) {
  if (isCurrentlyBlockedByAnotherModalComponent()) return false;
  if (!press_.active || !samePress(e, press_.sourceType, press_.sourceIndex)) return getLocked() || getAutoLockUnselected(box);
  // The object has this press, so neither scrolling nor the gesture runs.
  if (view_ && object_attr_getchar(view_, ps_unlockedinteraction)) return true;
  handleDragAutoScroll(e);
  const auto p = contentPosition(e);
  // An event that leaves the content position unchanged is no step and adds nothing to the
  // history.
  if (p == hover_.lastMousePosition) return false;
  if (gesture_) gesture_->drag(e);
  hover_.lastMousePosition = p;
  addMousePositionToHistory(e);
  return false;
}

bool PatcherComponent::mouseUp(const juce::MouseEvent &e, BoxComponent *box) {
  if (!press_.active || !samePress(e, press_.sourceType, press_.sourceIndex)) return getLocked();
  juce::Component::SafePointer<BoxComponent> self(box);
  // enddrag goes out only if this press sent startdrag, so the view's listeners see the two in
  // pairs.
  auto release = [&]() {
    if (press_.startdragSent && view_) object_notify(view_, ps_enddrag, nullptr);
    press_.startdragSent = false;
    clearPress();
  };
  // The object had the press: clear the mark for the next one and leave selection, gesture and
  // menu untouched.
  if (view_ && object_attr_getchar(view_, ps_unlockedinteraction)) {
    object_attr_setlong(view_, ps_unlockedinteraction, 0);
    release();
    return true;
  }
  const bool context = gs::contextClick(e.mods) || gs::contextClick(press_.mods);
  const bool boxHit = press_.hit == HIT_BOX || press_.hit == HIT_FRAME;
  auto *connect = getConnectGesture();
  auto *move = getMoveGesture();
  const bool pending = connect && connect->hasPending();
  if (!pending && move && move->getDragoverCord()) {
    move->dropIntoCord();
  } else if (!pending) {
    const bool stillPressed = self && press_.component.getComponent() == box;
    const bool duplicated = move && move->duplicated();
    // Only a press that neither moved, sized nor duplicated anything counts as a click, and only
    // if it is still on the same, living box.
    if (stillPressed && boxHit && !isMovingBoxes() && !isSizingBoxes() && !duplicated && !getLocked()) {
      if (gs::shift(e.mods)) {
        // A box that this very press added must stay selected; without the flag, a Shift-click
        // would add it and take it away again.
        if (!press_.selectionExtendedAtPress) selectedBoxes_.deselect(box);
      } else if (gs::option(e.mods)) {
        box->help(true);
      } else if (!context && press_.editOnMouseUp) {
        beginEditBox(box->getObject(), nullptr);
      }
    }
  } else {
    // Reached only when pending is true, which already implies that connect is not null.
    connect->releaseOnBox(e);
  }
  // mouseDown cleared the flag, so this normally turns false into true. The menu waits until the
  // end of the release.
  if (context && boxHit && !gs::option(e.mods) && !hasPendingLines())
    press_.contextClickPending = !press_.contextClickPending;
  const bool showMenu = press_.contextClickPending && !getLocked();
  press_.previousHit = press_.hit;
  press_.hit = HIT_NOTHING;
  press_.hitDetail = 0;
  press_.editOnMouseUp = false;
  press_.selectionExtendedAtPress = false;
  // Moving or sizing ends before the press's bounds are let go, any other
  // gesture after; cords still pending keep theirs.
  if (gesture_ && gesture_->asBoxesGesture()) endGesture(e);
  // Bounds updates held back during the press may run again; one that was asked for meanwhile is
  // made up for below.
  suspendBounds_ = 0;
  if (!hasPendingLines()) endGesture(e);
  if (!hasPendingLines()) notifyListeners(&PatcherComponentListener::mouseUpOverBox);
  if (boundsPending_) doUpdateBounds(false);
  release();
  if (showMenu) showPatcherContextMenu();
  return false;
}

void PatcherComponent::showPatcherContextMenu() {
  // The menu runs its own loop: the click that opened it is done with.
  press_.contextClickPending = false;
  t_symbol *space = patcher_ ? object_attr_getsym(patcher_, ps_classnamespace) : nullptr;
  char name[128];
  // A missing or empty namespace gives "patchercontextmenu_box". If no menu is registered under
  // the name, nothing is shown.
  std::snprintf(name, sizeof name, "patchercontextmenu_%s", space && space->s_name[0] ? space->s_name : "box");
  _jmenu *menu = jmenu_lookup(gensym(name));
  if (!menu || !view_) return;
  const juce::Point<int> at = juce::Desktop::getMousePosition();
  object_method(view_, ps_popupmenu, menu, (void *)(t_ptr_int)at.x, (void *)(t_ptr_int)at.y);
}

bool PatcherComponent::mouseDoubleClick(const juce::MouseEvent &e, BoxComponent *box) {
  if (!e.source.isMouse()) return getLocked();
  if (getLocked()) {
    if (getAutoLockUnselected(nullptr)) box->boxWantsDoubleClick();
    return true;
  }
  if (!gs::command(e.mods)) {
    // A double click on a grouped box singles it out: it alone is selected, and marked as
    // individually selected within its group. An ungrouped box ends such a marking.
    if (jboxgroup_boxisgrouped(box->getObject())) {
      setGroupIndividualSelection(box);
      selectedBoxes_.deselectAll();
      selectedBoxes_.addToSelection(box);
      return false;
    }
    clearGroupIndividualSelection();
  }
  if (gs::command(e.mods)) return true;
  if (getAutoLockUnselected(box) && box->boxWantsDoubleClick()) return true;
  return box == getCurrentUseBox();
}

bool PatcherComponent::mouseWheelMoveOverBox(const juce::MouseEvent &, const juce::MouseWheelDetails &, BoxComponent *) {
  return getLocked();
}

bool PatcherComponent::mouseExit(const juce::MouseEvent &e, BoxComponent *box) {
  // Leaving with no button down while the press is still active means its release did not arrive
  // here, so it is carried out now; otherwise press_ would stay active and block the next press.
  if (press_.active && samePress(e, press_.sourceType, press_.sourceIndex) && !e.mods.isAnyMouseButtonDown())
    mouseUp(e, box);
  // Worked out after the possible mouseUp above, which clears unlockedinteraction.
  const bool answer = (view_ && object_attr_getchar(view_, ps_unlockedinteraction)) ||
                      getAutoLockUnselected(box) || getLocked();
  if (press_.active) return answer;
  // Listeners hear of leaving the inlet or outlet before hoverHit is reset, as it decides which of
  // the two calls they get.
  if (hover_.hoverHit == HIT_OUTLET || hover_.hoverHit == HIT_INLET) {
    const bool outlet = hover_.hoverHit == HIT_OUTLET;
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it)
      outlet ? (*it)->mouseExitOutletArea(this) : (*it)->mouseExitInletArea(this);
  }
  hover_.hoverHit = HIT_NOTHING;
  hover_.hoverComponent = nullptr;
  hover_.hoverDetail = -1;
  // If the hovered box has been deleted meanwhile, the pointer reads as null and no exit is
  // reported.
  if (auto *h = hover_.hoverBox.getComponent()) {
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->mouseExitBox(h->getObject());
    hover_.hoverBox = nullptr;
  }
  if (!answer) box->setMouseCursor(juce::MouseCursor::NormalCursor);
  return answer;
}
