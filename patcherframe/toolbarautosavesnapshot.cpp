// The toolbar control class "toolbarautosavesnapshot": the check box of
// the automatic snapshots of the toolbar patcher view's owner. It follows
// the owner's "updateautosavesnapshotstate" and the view's "owner".
#include "patcherframe/ToolbarAutosavesnapshotComponent.h"
#include "patcherframe/snapshots.h"
#include "patcherframe/toolbarcontrol.h"
#include "uikit/theme.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using namespace zel::patcherframe::controls;

namespace {

// Keeps a check box in step with the snapshot state held by the owner of the current patcher view.
// A click goes from the button through "setstate" to the owner; the owner's update notice comes
// back through notify, which reads the state again and sets the box. The object attaches to two
// others: the view, to hear of a change of owner, and the owner, to hear of a change of state.
// Creating the component sets up both, the view first because the owner is read from it.
t_class *g_class = nullptr;

ToolbarAutosavesnapshotComponent *componentOf(t_toolbarautosavesnapshot *x) {
  return static_cast<ToolbarAutosavesnapshotComponent *>(x->base.component);
}

// Asks the owner for its state instead of trusting a value kept here. The reply is an integer
// carried in a pointer, and any nonzero value counts as on. Without a component the result is
// dropped.
void showOwnerState(t_toolbarautosavesnapshot *x) {
  if (!x->owner) return;
  const bool on = (t_atom_long)(intptr_t)object_method(x->owner, ps_getautosavesnapshotstate) != 0;
  if (auto *c = componentOf(x)) c->showState(on);
}

void takeOwner(t_toolbarautosavesnapshot *x) {
  t_object *owner = x->view ? static_cast<t_object *>(object_attr_getobj(x->view, ps_owner)) : nullptr;
  if (!owner) return;  // the box keeps what it shows
  // An unchanged owner is not attached a second time, but its state is still shown again below,
  // which a newly created component needs.
  if (owner != x->owner) {
    toolbarcontrol_detach(&x->base.ob, x->owner);
    x->owner = toolbarcontrol_attach(&x->base.ob, owner) ? owner : nullptr;
  }
  showOwnerState(x);
}

void *autosaveNew(void *item, void *definition) {
  t_object *o = toolbarcontrol_alloc(g_class, item, definition);
  // The shared allocation fills only the base fields, so both links are cleared here before
  // takeOwner compares them or the free method detaches them. The cast relies on the object header
  // standing first in the structure.
  if (auto *x = reinterpret_cast<t_toolbarautosavesnapshot *>(o)) x->view = x->owner = nullptr;
  return o;
}

void autosaveFree(t_toolbarautosavesnapshot *x) {
  toolbarcontrol_detach(&x->base.ob, x->owner);
  toolbarcontrol_detach(&x->base.ob, x->view);
  x->owner = x->view = nullptr;
}

void autosaveCreatecomponent(t_toolbarautosavesnapshot *x, juce::Component **out) {
  auto *c = new ToolbarAutosavesnapshotComponent(x->base.item, &x->base.ob, x->base.definition);
  // Must precede takeOwner, which shows the state on the component stored here.
  toolbarcontrol_handover(&x->base, c, out);
  t_object *view = c->getCurrentPatcherView();
  if (view && view != x->view) {
    toolbarcontrol_detach(&x->base.ob, x->view);
    x->view = toolbarcontrol_attach(&x->base.ob, view) ? view : nullptr;
  }
  takeOwner(x);
}

// Leaves the box alone and only passes the request on, with any nonzero value sent as 1. Without
// an owner the request is dropped.
void autosaveSetstate(t_toolbarautosavesnapshot *x, t_atom_long v) {
  if (x->owner) object_method(x->owner, ps_setautosavesnapshotstate, (void *)(intptr_t)(v ? 1 : 0));
}

t_zel_err autosaveNotify(t_toolbarautosavesnapshot *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!sender) return KERR_NONE;
  // The two links are tested separately, so losing the view leaves the owner attached and the
  // reverse.
  if (msg == ps_free || msg == ps_willfree) {
    if (sender == x->owner) {
      toolbarcontrol_detach(&x->base.ob, x->owner);
      x->owner = nullptr;
    }
    if (sender == x->view) {
      toolbarcontrol_detach(&x->base.ob, x->view);
      x->view = nullptr;
    }
  } else if (sender == x->view && msg == ps_attr_modified && toolbarcontrol_attrname(data) == ps_owner) {
    takeOwner(x);
  } else if (sender == x->owner && msg == ps_updateautosavesnapshotstate) {
    showOwnerState(x);
  }
  return KERR_NONE;
}

}  // namespace

ToolbarAutosavesnapshotComponent::ToolbarAutosavesnapshotComponent(PatcherToolbarItemComponent *i, t_object *c,
                                                                   _jcontrol *d)
    : ToolbarControlComponent(i, c, d), button(juce::String::fromUTF8(str_tr("Autosave Snapshot"))) {
  button.setWantsKeyboardFocus(false);
  button.setClickingTogglesState(true);
  // The click is reported when the mouse button goes down, not when it is released.
  button.setTriggeredOnMouseDown(true);
  button.colourName = ps_zelwindow_posttext;
  // A typeface name without "Regular" in it passes through unchanged.
  juce::String face = zel::uikit::interfaceFont(14.0f).getTypefaceName().replace("Regular", "Light");
  button.font = juce::Font(face, 14.0f, juce::Font::plain);
  // Text width plus one font height plus 12 pixels: a text 110 wide in a font 14 high gives 136.
  button.setSize(button.font.getStringWidth(button.getButtonText()) + (int)button.font.getHeight() + 12, 24);
  button.addListener(this);
  addAndMakeVisible(button);
}

ToolbarAutosavesnapshotComponent::~ToolbarAutosavesnapshotComponent() { button.removeListener(this); }

void ToolbarAutosavesnapshotComponent::resized() { button.setBounds(getLocalBounds().reduced(2)); }

// Sends no notification, because otherwise showing the owner's state would run buttonClicked and
// send that state straight back to the owner.
void ToolbarAutosavesnapshotComponent::showState(bool on) { button.setToggleState(on, juce::dontSendNotification); }

// The button has already toggled when this runs, so the state read is the new one.
void ToolbarAutosavesnapshotComponent::buttonClicked(juce::Button *) {
  if (control_) object_method(control_, ps_setstate, (void *)(intptr_t)(button.getToggleState() ? 1 : 0));
}

void toolbarautosavesnapshot_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbarautosavesnapshot", sizeof(t_toolbarautosavesnapshot),
                                        zel::asMethod(autosaveNew), zel::asMethod(autosaveFree));
  class_addmethod(c, zel::asMethod(autosaveCreatecomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(autosaveNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(autosaveSetstate), "setstate", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
