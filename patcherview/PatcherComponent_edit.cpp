// Where the Edit menu's cut, copy, paste, clear and duplicate go: the text
// of the box being edited, a focused box that keeps the keyboard (its
// object gets "bcut", "bcopy", "bpaste" or "bclear"), else the selected
// boxes and cords through the patcher's controller.
#include <cmath>

#include "patcheredit/jpatchercontroller.h"
#include "patcheredit/jpatchercontroller_boxes.h"
#include "patcheredit/jpatchercontroller_clipboard.h"
#include "patcheredit/jpatcher_geometry.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace {

bool mappingOn(t_object *view) {
  return view && object_attr_getlong(view, ps_ismappingenabled) != 0;
}

PatcherComponent *outermostOf(PatcherComponent *c) {
  auto *x = zel::patcherview::asView(c->getView());
  PatcherComponent *outer = x ? zel::patcherview::outermostCanvas(x) : nullptr;
  return outer ? outer : c;
}

// The focused box view that takes the command itself, or null.
BoxComponent *focusedBoxTaking(PatcherComponent *c) {
  for (juce::Component *f = juce::Component::getCurrentlyFocusedComponent(); f; f = f->getParentComponent()) {
    auto *b = dynamic_cast<BoxComponent *>(f);
    if (!b) continue;
    if (&b->getCanvas() != c) return nullptr;
    t_object *o = jbox_get_object(b->getObject());
    const bool keeps = o && zgetfn(o, ps_unlockedinteraction_continuousfocus) &&
                       object_method(o, ps_unlockedinteraction_continuousfocus) != nullptr;
    return c->getLocked() || keeps ? b : nullptr;
  }
  return nullptr;
}

// True when the text or a focused box took the command.
bool routed(PatcherComponent *c, void (BoxComponent::*onText)(), const char *boxMessage) {
  if (BoxComponent *edited = outermostOf(c)->getCurrentEditBox()) {
    (edited->*onText)();
    return true;
  }
  if (BoxComponent *b = focusedBoxTaking(c)) {
    if (t_object *o = jbox_get_object(b->getObject()))
      if (zgetfn(o, gensym(boxMessage))) object_method(o, gensym(boxMessage), c->getView());
    return true;
  }
  return false;
}

// The selected boxes, freed at the end of the scope.
struct Selected {
  long count = 0;
  t_atom *atoms = nullptr;
  Selected(PatcherComponent *c, bool lines) {
    if (lines)
      c->getSelectedLines(&count, &atoms);
    else
      c->getSelectedBoxes(&count, &atoms);
  }
  ~Selected() { sysmem_freeptr(atoms); }
  Selected(const Selected &) = delete;
  Selected &operator=(const Selected &) = delete;
};

}  // namespace

void PatcherComponent::menu_cut() {
  if (mappingOn(view_) || routed(this, &BoxComponent::menu_cut, "bcut")) return;
  Selected boxes(this, false);
  if (boxes.count > 0 && controller_) jpatchercontroller_cutboxes(controller_, boxes.count, boxes.atoms);
}

void PatcherComponent::menu_copy(bool compressed) {
  if (mappingOn(view_) || routed(this, &BoxComponent::menu_copy, "bcopy")) return;
  Selected boxes(this, false);
  if (boxes.count > 0 && controller_)
    jpatchercontroller_copyboxes(controller_, boxes.count, boxes.atoms, compressed ? 1 : 0);
}

void PatcherComponent::menu_paste(bool atPress) {
  if (mappingOn(view_) || routed(this, &BoxComponent::menu_paste, "bpaste")) return;
  if (!controller_) return;
  selectedLines_.deselectAll();
  jpatchercontroller_setpatcherview(controller_, view_);
  if (atPress) {
    juce::Point<double> p = contentToPatcher(press_.position);
    if (patcher_ && object_attr_getchar(patcher_, ps_integercoordinates))
      p = {std::round(p.x), std::round(p.y)};
    jpatchercontroller_pasteat(controller_, p.x, p.y);
  } else {
    jpatchercontroller_paste(controller_);
  }
  jpatchercontroller_setpatcherview(controller_, nullptr);
}

void PatcherComponent::menu_clear() {
  if (mappingOn(view_) || routed(this, &BoxComponent::menu_clear, "bclear")) return;
  deleteSelection();
}

void PatcherComponent::menu_dup() {
  if (getLocked() || mappingOn(view_) || !controller_) return;
  if (outermostOf(this)->getCurrentEditBox())
    if (BoxComponent *ended = endEditBox(); ended && &ended->getCanvas() == this) {
      t_atom a;
      atom_setobj(&a, ended->getObject());
      addBoxesToSelection(1, &a);
    }
  Selected boxes(this, false);
  if (boxes.count <= 0) return;
  t_rect span{};
  jpatcher_boxspan(patcher_, view_, boxes.count, boxes.atoms, &span);
  // Copies of copies that were moved land as far again from them.
  applyDuplicateOffset(span);
  jpatchercontroller_setpatcherview(controller_, view_);
  selectedLines_.deselectAll();
  jpatchercontroller_duplicateboxes(controller_, boxes.count, boxes.atoms);
  jpatchercontroller_disableoffset(controller_, 0);
  jpatchercontroller_setpatcherview(controller_, nullptr);
  rememberDuplicateSpan(span);
}
