// The canvas's answers to the model's notifications: box and cord views
// are made, placed, updated, hidden and freed, and the maps, selections and
// the scrollable area follow. A notification about an object without a
// view does nothing.
#include <algorithm>

#include "zel/host/param_api.h"
#include "patcheredit/jboxview.h"
#include "patcherview/PatcherComponent.h"
#include "zel/host/jbox.h"
#include "zel/parameter.h"
#include "zel/atom.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/symbol.h"
#include "zel/jbox.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"
#include "zel/object_register.h"
#include "zel/zelworkspace.h"

namespace nb = zel::patcherview::neighbours;

namespace {

// A plain cast without a null check, so callers pass a box already known to have a view.
t_jbox *rec(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// Takes the view out of the list, looking from both ends at once: views go
// from one end when a patcher closes or a selection is cleared, so each
// costs constant time there.
template <typename View>
std::unique_ptr<View> takeView(std::deque<std::unique_ptr<View>> &views, View *v) {
  // The front index goes up and the back index comes down in one pass, so with five views the last
  // one is found in the first round, after index 0 and then index 4. A view that is not listed
  // ends the loop when the two indices meet, and null is returned.
  for (size_t front = 0, back = views.size(); front < back; ++front) {
    auto at = views.begin() + (std::ptrdiff_t)front;
    if (at->get() != v) at = views.begin() + (std::ptrdiff_t)--back;
    if (at->get() != v) continue;
    // The pointer is moved out before the erase, so the view is destroyed only when the caller
    // drops the result, by which time the list is whole again.
    std::unique_ptr<View> going = std::move(*at);
    views.erase(at);
    return going;
  }
  return nullptr;
}

}  // namespace

// isVisible reads the view's own flag and not that of its parents, which is why boxnotify_zorder
// checks for a hidden layer itself.
void PatcherComponent::boxVisibleOrDeselect(BoxComponent *v) {
  if (!v->isVisible()) selectedBoxes_.deselect(v);
}

// A second notification for the same box returns early, so a box has one view at most. The steps
// below reuse the other notification handlers to bring the new view to the box's present state.
void PatcherComponent::boxnotify_newobject(t_object *box) {
  if (!box || boxComponentFromBox(box)) return;
  const bool holder = ::jboxview_display_containingview(box);
  std::unique_ptr<BoxComponent> made;
  if (holder) {
    object_attr_setlong(box, ps_growboth, 1);
    made = std::make_unique<ViewHolderBoxComponent>(*this, box);
    made->setInterceptsMouseClicks(false, true);
  } else {
    made = std::make_unique<BoxComponent>(*this, box);
  }
  BoxComponent *v = made.get();
  // The map entry has to be in place before the handlers below run, because they find the view
  // through it. The map holds a plain pointer, while boxViews_ owns the view.
  boxViewsByBox_[box] = v;
  boxViews_.push_back(std::move(made));
  v->notify_canhilite(getLocked());
  boxnotify_zorder(box);
  requestBoundsUpdate();

  if (getLocked()) v->setInterceptsMouseClicks(!rec(box)->ignoreclick, true);
  boxnotify_hidden(box);
  v->notify_presentation();
  boxVisibleOrDeselect(v);
  v->updateComponentBounds();

  if (view_) {
    // At most one of the three branches runs: the inner object's public method, then its internal
    // one, then the box's own. The test for o != box keeps a box that is its own object from being
    // asked for the same method again.
    t_object *o = jbox_get_object(box);
    if (o && zgetfn(o, ps_newpatcherview))
      object_method(o, ps_newpatcherview, view_);
    else if (o && zgetfn(o, ps_internalnewpatcherview))
      object_method(o, ps_internalnewpatcherview, view_);
    // A box that holds a patcher and shows it makes the contained view itself.
    else if (o != box && zgetfn(box, ps_internalnewpatcherview))
      object_method(box, ps_internalnewpatcherview, view_);
    if (o && zgetfn(o, ps_patcherview_vis)) object_method(o, ps_patcherview_vis, view_);
  }
  requestBoundsUpdate();
}

void PatcherComponent::boxnotify_zorder(t_object *box) {
  BoxComponent *v = boxComponentFromBox(box);
  if (!v) return;
  // Background boxes and the others live in separate layer components, so the stacking order
  // matters only among views of one layer.
  const bool background = rec(box)->background != 0;
  juce::Component *layer = background ? backgroundLayer_.get() : boxLayer_.get();

  // The view to stand behind: the next box's in the patcher's order, on the
  // same layer.
  BoxComponent *behind = nullptr;
  // For a box outside the background the walk passes over background boxes: with B, background C
  // and D in a row, B goes behind D.
  t_object *next = jbox_get_nextobject(box);
  if (!background) {
    while (next && rec(next)->background) next = jbox_get_nextobject(next);
  } else if (next && !rec(next)->background) {
    // With no background box directly after it, this one goes to the front of the background
    // layer.
    next = nullptr;
  }
  // A next box without a view (a view opening walks the boxes back to
  // front) leaves this one at the front for now.
  behind = next ? boxComponentFromBox(next) : nullptr;

  // A changed background flag is handled here, since adding the view to the other layer also takes
  // it out of its old parent. addChildComponent does not make the view visible.
  if (v->getParentComponent() != layer) {
    layer->addChildComponent(v);
    if (!layer->isVisible()) selectedBoxes_.deselect(v);
  }
  if (behind && behind->getParentComponent() == layer)
    v->toBehind(behind);
  else
    v->toFront(false);
  // This only ever shows the view. Hiding one is left to boxnotify_hidden, which sets the flag
  // both ways.
  if (!(view_ && jbox_hiddenforview(box, view_))) v->setVisible(true);
}

// The order matters: unfinished text and a running press are ended first, then members pointing to
// the view are cleared, then the fade starts and the view is deselected, and only then is it
// destroyed. The earlier steps all use the view.
void PatcherComponent::boxnotify_free(t_object *box) {
  BoxComponent *v = boxComponentFromBox(box);
  if (!v) {
    requestBoundsUpdate();
    return;
  }
  // A box that goes takes its unfinished text with it.
  if (TextfieldComponent *t = v->getTextField()) t->abandonEdit();
  if (press_.component.getComponent() == v) {
    // End the gesture on this view before it goes, so nothing keeps it.
    auto &desktop = juce::Desktop::getInstance();
    juce::MouseInputSource source = desktop.getMainMouseSource();
    // The source that made the press is preferred, and the main mouse stands in when that source
    // can't be found.
    if (auto *s = desktop.getMouseSource(press_.sourceIndex)) source = *s;
    const auto now = juce::Time::getCurrentTime();
    // The release uses the stored press position as both its own and the mouse-down position, with
    // one click and no drag, so it reads as a release on the spot.
    const juce::MouseEvent up(source, press_.position.toFloat(), press_.mods, juce::MouseInputSource::defaultPressure,
                              juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                              juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, v, v, now,
                              press_.position.toFloat(), now, 1, false);
    mouseUp(up, v);
  }
  if (editBox_ == v) editBox_ = nullptr;
  if (learningFocus_ == v) learningFocus_ = nullptr;

  v->repaint();
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // No fade during a workspace restore, with a fade time of zero, or for a view that was never
  // painted and so has no picture to fade from.
  if (zelworkspace_inside_restore(zelworkspace_getglobal(), nullptr) || s_boxfadetime == 0 || !v->hasBeenPainted()) {
    animator.cancelAnimation(v, false);
    v->setVisible(false);
  } else {
    animator.fadeOut(v, s_boxfadetime);
  }
  // Deselecting calls back into the view to set its property and repaint it, so it must come
  // before takeView destroys it.
  selectedBoxes_.deselect(v);
  // A fade runs on through its proxy image after the view is gone.
  takeView(boxViews_, v);
  requestBoundsUpdate();
}

// boxnotify_free does not touch the map itself, so the entry is dropped here. It is erased only if
// it still names this view, which keeps the entry of another view registered for the same box.
void PatcherComponent::notifyBoxComponentIsAboutToDie(BoxComponent *b) {
  auto it = boxViewsByBox_.find(b->getObject());
  if (it != boxViewsByBox_.end() && it->second == b) boxViewsByBox_.erase(it);
}

void PatcherComponent::boxnotify_hidden(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) {
    // A fade still running would go on changing what is seen, so it is cancelled and full opacity
    // restored before visibility is set. Without a patcher view object the box counts as shown.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(v, false);
    v->setAlpha(1.0f);
    v->setVisible(!(view_ && jbox_hiddenforview(box, view_)));
  }
  requestBoundsUpdate();
}

void PatcherComponent::boxnotify_presentation(t_object *box) {
  BoxComponent *v = boxComponentFromBox(box);
  if (!v) return;
  v->notify_presentation();
  boxVisibleOrDeselect(v);
}

void PatcherComponent::boxnotify_presentation_rect(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) {
    v->notify_presentation_rect();
    // A box has a separate rectangle for presentation. The view hears of a change in either mode
    // but moves only while that rectangle is in use; boxnotify_rect is the counterpart for the
    // other mode.
    if (getPresentation()) v->updateComponentBounds();
  }
  requestBoundsUpdate();
}

void PatcherComponent::boxnotify_rect(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) {
    v->notify_rect();
    if (!getPresentation()) v->updateComponentBounds();
  }
  requestBoundsUpdate();
}

void PatcherComponent::boxnotify_canhilite(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) v->notify_canhilite(getLocked());
}

void PatcherComponent::boxnotify_ignoreclick(t_object *box) {
  BoxComponent *v = boxComponentFromBox(box);
  // Ignoring clicks takes effect only in a locked patcher. Unlocked, the view must still take
  // clicks so that it can be edited.
  if (v && getLocked()) v->setInterceptsMouseClicks(!rec(box)->ignoreclick, true);
}

void PatcherComponent::boxnotify_redraw(t_object *box) {
  BoxComponent *v = boxComponentFromBox(box);
  if (!v) return;
  t_jboxdrawparams params{};
  // The parameters start zeroed, so the inset is 0 if the border thickness is not filled in.
  jbox_getdrawparams(box, view_, &params);
  v->repaintCanvasInset(params.d_borderthickness);
}

void PatcherComponent::boxnotify_redrawcontents(t_object *box) { boxnotify_redraw(box); }

void PatcherComponent::boxnotify_color(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) v->repaint();
}

void PatcherComponent::boxnotify_grabfocus(t_object *box) {
  BoxComponent *v = boxComponentFromBox(box);
  if (!v) return;
  // A box showing a contained component passes the focus on to it. The check asks about the target
  // alone, not its children, and avoids grabbing a focus it already has.
  juce::Component *target = v->getContainedComponent() ? v->getContainedComponent() : v;
  if (!target->hasKeyboardFocus(false)) target->grabKeyboardFocus();
}

void PatcherComponent::boxnotify_inletoutlet(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) v->invalidateFrame();
}

void PatcherComponent::boxnotify_annotation(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) {
    v->invalidateFrame();
    v->repaint();
  }
}

void PatcherComponent::boxnotify_opaque(t_object *box) {
  // An opaque component promises to fill its whole area, and JUCE then skips painting what lies
  // behind it, so the flag has to follow the box.
  if (BoxComponent *v = boxComponentFromBox(box)) v->setOpaque(rec(box)->opaque != 0);
}

void PatcherComponent::boxnotify_useimagebuffer(t_object *box) {
  if (BoxComponent *v = boxComponentFromBox(box)) v->setBufferedToImage(rec(box)->useimagebuffer != 0);
}

// The result tells whether the name is one of the text notifications, not whether anything was
// updated: "wordwrap" for a box without a view still gives true, while a name outside the table
// gives false.
bool PatcherComponent::boxnotify_text(t_symbol *name, t_object *box) {
  using Op = void (BoxComponent::*)();
  static const std::pair<const char *, Op> kOps[] = {
      {"textchanged", &BoxComponent::notify_textchanged}, {"textcolor", &BoxComponent::notify_textcolor},
      {"readonly", &BoxComponent::notify_readonly},       {"wordwrap", &BoxComponent::notify_wordwrap},
      {"useellipsis", &BoxComponent::notify_useellipsis}, {"autoscroll", &BoxComponent::notify_autoscroll},
      {"wantsreturn", &BoxComponent::notify_wantsreturn}, {"wantstab", &BoxComponent::notify_wantstab},
      {"textmargins", &BoxComponent::notify_textmargins}, {"editonclick", &BoxComponent::notify_editonclick},
  };
  for (auto &[text, op] : kOps) {
    // gensym gives one symbol per string, so comparing pointers is enough.
    if (name != gensym(text)) continue;
    if (BoxComponent *v = boxComponentFromBox(box)) (v->*op)();
    return true;
  }
  return false;
}

// ---- cords

void PatcherComponent::linenotify_newobject(t_object *cord) {
  if (!cord || lineComponentFromLine(cord)) return;
  auto made = std::make_unique<PatchlineComponent>(*this, cord);
  PatchlineComponent *v = made.get();
  // As with boxes, the entry goes in first because linenotify_hidden looks the view up. The view
  // joins the layer unseen, and that call then decides whether it shows.
  cordViewsByCord_[cord] = v;
  cordViews_.push_back(std::move(made));
  cordLayer_->addChildComponent(v);
  linenotify_hidden(cord);
  v->updateBadge();
  requestBoundsUpdate();
}

void PatcherComponent::linenotify_hidden(t_object *cord) {
  if (PatchlineComponent *v = lineComponentFromLine(cord)) {
    // Presentation shows no cords at all. A hidden cord is still drawn while the patcher is
    // unlocked, so that it can be edited, and disappears once it is locked.
    const bool visible = !getPresentation() && (!getLocked() || !jpatchline_get_hidden(cord));
    // The bounds are brought up to date before the cord shows, so it does not appear at an old
    // place first.
    if (visible) v->updateComponentBounds();
    v->setVisible(visible);
  }
  requestBoundsUpdate();
}

void PatcherComponent::linenotify_free(t_object *cord) {
  forgetLine(cord);
  PatchlineComponent *v = lineComponentFromLine(cord);
  if (v) {
    // Listeners are told while the view is still in its layer and in the map, so they can still
    // look it up.
    for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->freeingLine(this, v);
    auto &animator = juce::Desktop::getInstance().getAnimator();
    if (s_boxfadetime != 0 && v->hasBeenPainted() && v->isShowing()) {
      // The fade's proxy is placed in the view's parent, so the fade has to start before the cord
      // leaves its layer.
      animator.fadeOut(v, s_boxfadetime);
    } else {
      animator.cancelAnimation(v, false);
      v->setVisible(false);
    }
    cordLayer_->removeChildComponent(v);
    selectedLines_.deselect(v);
    for (t_object *end : {jpatchline_get_box1(cord), jpatchline_get_box2(cord)})
      if (BoxComponent *b = boxComponentFromBox(end)) b->repaint();
    // Unlike for boxes, the map entry is erased right here, before the view is destroyed, so no
    // lookup can return a dead view.
    cordViewsByCord_.erase(cord);
    takeView(cordViews_, v);
  }
  requestBoundsUpdate();
}

void PatcherComponent::linenotify_linechanged(t_object *cord) {
  if (PatchlineComponent *v = lineComponentFromLine(cord)) {
    // Either end or the path may have changed, so the bounds come first and the repaint then
    // covers the new area.
    v->updateComponentBounds();
    v->repaint();
    v->updateBadge();
    v->sendChangeMessage();
  }
  requestBoundsUpdate();
}

void PatcherComponent::linenotify_color(t_object *cord) {
  if (PatchlineComponent *v = lineComponentFromLine(cord)) v->repaint();
}

void PatcherComponent::linenotify_addwiretap(t_object *cord) {
  if (PatchlineComponent *v = lineComponentFromLine(cord)) v->updateBadge();
}

void PatcherComponent::linenotify_removewiretap(t_object *cord) { linenotify_addwiretap(cord); }

void PatcherComponent::linenotify_pulsate(t_object *cord) {
  if (PatchlineComponent *v = lineComponentFromLine(cord)) v->updatePulsation();
}

void PatcherComponent::linenotify_watchpoint_gotmessage(t_object *cord) {
  PatchlineComponent *v = lineComponentFromLine(cord);
  if (v) v->watchpointGotMessage();
  // Listeners are called even for a cord without a view, and then get null for it.
  for (auto it = listeners_.rbegin(); it != listeners_.rend(); ++it) (*it)->lineWatchpointGotMessage(this, v);
}

void PatcherComponent::patcherviewnotify_mappingenabled(bool enabled, t_symbol *kind, juce::Colour colour) {
  auto &overlay = viewport_->getMappingOverlay();
  overlay.enableMapping(enabled, kind, colour);
  if (!enabled) {
    learningFocus_ = nullptr;
    overlay.repaint();
    return;
  }
  selectedLines_.deselectAll();
  // Cleared first because the loop below runs only while no focus is set, and so an old focus goes
  // even when no selected box is a parameter.
  learningFocus_ = nullptr;
  // The first selected box that stands for a parameter takes the learning focus.
  for (int i = 0; i < selectedBoxes_.getNumSelected() && !learningFocus_; ++i)
    if (auto *b = dynamic_cast<BoxComponent *>(selectedBoxes_.getSelectedItem(i)))
      if (t_object *box = b->getObject(); box && zel::parameters::parameter_api_objectisparameter(getPatcher(), box))
        learningFocus_ = b;
  overlay.repaint();
  // The boxes are deselected only after the loop above has read the selection.
  selectedBoxes_.deselectAll();
  clearGroupIndividualSelection();
}
