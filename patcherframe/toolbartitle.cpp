// The class "toolbartitle": the title control, attached to the patcher of
// the current view while its component exists so that a title change
// repaints it.
#include "patcherframe/ToolbarTitleComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"
#include "zel/atom.h"
#include "zel/object_attr.h"

using namespace zel::patcherframe::controls;

namespace {

// Ties the title control to the patcher it names. createcomponent builds the component, hands it
// over, then finds the patcher through the component's current view and attaches to it. From then
// on notify repaints the component when that patcher's title changes, and toolbartitle_free ends
// the attachment.
t_class *g_class = nullptr;

void *toolbartitle_new(void *item, void *definition) { return toolbarcontrol_alloc(g_class, item, definition); }

void toolbartitle_free(t_toolbartitle *x) {
  toolbarcontrol_detach(&x->base.ob, x->patcher);
  x->patcher = nullptr;
}

void toolbartitle_createcomponent(t_toolbartitle *x, juce::Component **out) {
  auto *c = new ToolbarTitleComponent(x->base.item, &x->base.ob, x->base.definition);
  toolbarcontrol_handover(&x->base, c, out);
  t_object *view = c->getCurrentPatcherView();
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  // Stored only after a successful attach. With no view or no patcher the field is not set here,
  // and notify ignores every message while it is null.
  if (patcher && toolbarcontrol_attach(&x->base.ob, patcher)) x->patcher = patcher;
}

t_zel_err toolbartitle_notify(t_toolbartitle *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->patcher || sender != x->patcher) return KERR_NONE;
  // A patcher going away is forgotten at once, so neither notify nor toolbartitle_free uses its
  // pointer afterwards.
  if (msg == ps_free || msg == ps_willfree) {
    x->patcher = nullptr;
  } else if (msg == ps_attr_modified && toolbarcontrol_attrname(data) == ps_title && x->base.component) {
    x->base.component->repaint();
  }
  return KERR_NONE;
}

}  // namespace

void toolbartitle_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbartitle", sizeof(t_toolbartitle), zel::asMethod(toolbartitle_new),
                                        zel::asMethod(toolbartitle_free));
  class_addmethod(c, zel::asMethod(toolbartitle_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbartitle_notify), "notify", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
