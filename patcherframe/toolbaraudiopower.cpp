// The class "toolbaraudiopower": the audio power control. The mixer
// patcher owner of the top patcher belongs to the audio framework; the
// control uses only its "started" and "exclusivepatcher" attributes and its
// "audiopower" command.
#include "patcherframe/ToolbarAudioPowerComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"

using namespace zel::patcherframe::controls;

namespace {

// Repaints the power control whenever the "started" attribute of the mixer owner changes. Creating
// the component also looks for that owner, starting from the item's current patcher view, and the
// "findowner" message can repeat the search when nothing was found. The owner field is set only
// after a successful attach, and notify accepts messages from that object alone, dropping it when
// it is freed.
t_class *g_class = nullptr;

void *toolbaraudiopower_new(void *item, void *definition) { return toolbarcontrol_alloc(g_class, item, definition); }

void toolbaraudiopower_free(t_toolbaraudiopower *x) {
  toolbarcontrol_detach(&x->base.ob, x->owner);
  x->owner = nullptr;
}

// Does nothing once an owner is held, so repeated calls attach only once. A failed attach leaves
// the field null, and the next call tries again.
void toolbaraudiopower_findowner(t_toolbaraudiopower *x) {
  if (x->owner) return;
  t_object *owner = toolbaraudio_findowner(toolbarcontrol_currentview(x->base.item));
  if (owner && toolbarcontrol_attach(&x->base.ob, owner)) x->owner = owner;
}

void toolbaraudiopower_createcomponent(t_toolbaraudiopower *x, juce::Component **out) {
  toolbarcontrol_handover(&x->base, new ToolbarAudioPowerComponent(x->base.item, &x->base.ob, x->base.definition),
                          out);
  // Comes after the handover, so the component is already stored when the first notice of the
  // owner arrives.
  toolbaraudiopower_findowner(x);
}

t_zel_err toolbaraudiopower_notify(t_toolbaraudiopower *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->owner || sender != x->owner) return KERR_NONE;
  // Clearing the owner here means that a second of these two messages from the same object stops
  // at the check above.
  if (msg == ps_free || msg == ps_willfree) {
    toolbarcontrol_detach(&x->base.ob, x->owner);
    x->owner = nullptr;
  } else if (msg == ps_attr_modified && toolbarcontrol_attrname(data) == ps_started && x->base.component) {
    x->base.component->repaint();
  }
  return KERR_NONE;
}

}  // namespace

void toolbaraudiopower_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbaraudiopower", sizeof(t_toolbaraudiopower),
                                        zel::asMethod(toolbaraudiopower_new), zel::asMethod(toolbaraudiopower_free));
  class_addmethod(c, zel::asMethod(toolbaraudiopower_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbaraudiopower_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbaraudiopower_findowner), "findowner", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
