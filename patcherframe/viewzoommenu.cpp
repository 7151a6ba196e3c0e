// The class "viewzoommenu": the zoom menu control. It watches the view it
// shows (zoom changes made anywhere) and the application object (a window
// or tab change makes another view the current one).
#include "patcherframe/ToolbarViewZoomMenuComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"
#include "zel/atom.h"
#include "zel/object_attr.h"

using namespace zel::patcherframe::controls;

namespace {

// Keeps the zoom menu showing the factor of the current view. The last known factor lives in
// x->zoom, which follow and notify update from the view and show passes to the component.
// Construction follows the current view before a component exists, so createcomponent calls show
// again to bring the new component up to date.
t_class *g_class = nullptr;

void show(t_viewzoommenu *x) {
  // The cast gives null when there is no component yet, which makes this a no-op.
  if (auto *c = dynamic_cast<ToolbarViewZoomMenuComponent *>(x->base.component)) c->setZoomFactor(x->zoom);
}

// Moves the attachment from the old view to the new one; the same view again changes nothing, so
// it is not attached twice. With no view, or a failed attach, x->zoom keeps its last value.
void follow(t_viewzoommenu *x, t_object *view) {
  if (view == x->view) return;
  toolbarcontrol_detach(&x->base.ob, x->view);
  x->view = view && toolbarcontrol_attach(&x->base.ob, view) ? view : nullptr;
  if (!x->view) return;
  x->zoom = object_attr_getfloat(x->view, ps_zoomfactor);
  show(x);
}

void *viewzoommenu_new(void *item, void *definition) {
  t_object *ob = toolbarcontrol_alloc(g_class, item, definition);
  if (!ob) return nullptr;
  auto *x = reinterpret_cast<t_viewzoommenu *>(ob);
  // The factor shown if no view can be followed yet.
  x->zoom = 1.0;
  follow(x, toolbarcontrol_currentview(x->base.item));
  toolbarcontrol_attach(ob, toolbarcontrol_application());
  return x;
}

void viewzoommenu_free(t_viewzoommenu *x) {
  toolbarcontrol_detach(&x->base.ob, x->view);
  toolbarcontrol_detach(&x->base.ob, toolbarcontrol_application());
  x->view = nullptr;
}

void viewzoommenu_createcomponent(t_viewzoommenu *x, juce::Component **out) {
  toolbarcontrol_handover(&x->base, new ToolbarViewZoomMenuComponent(x->base.item, &x->base.ob, x->base.definition),
                          out);
  show(x);
}

t_zel_err viewzoommenu_notify(t_viewzoommenu *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if ((msg == ps_free || msg == ps_willfree) && sender && sender == x->view) {
    // The menu keeps the last factor until follow finds another view.
    x->view = nullptr;
    return KERR_NONE;
  }
  if (msg != ps_attr_modified) return KERR_NONE;
  t_symbol *name = toolbarcontrol_attrname(data);
  t_object *app = toolbarcontrol_application();
  if (name == ps_zoomfactor && sender && sender == x->view) {
    x->zoom = object_attr_getfloat(x->view, ps_zoomfactor);
    show(x);
  } else if (name == ps_activewindow && app && sender == app && object_attr_getobj(app, ps_activewindow)) {
    follow(x, toolbarcontrol_currentview(x->base.item));
  }
  return KERR_NONE;
}

}  // namespace

void viewzoommenu_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("viewzoommenu", sizeof(t_viewzoommenu), zel::asMethod(viewzoommenu_new),
                                        zel::asMethod(viewzoommenu_free));
  class_addmethod(c, zel::asMethod(viewzoommenu_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(viewzoommenu_createcomponent), "createcomponent", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
  // Behind the g_class guard, so this runs on the first call alone.
  quoxtargetmenu_initclass();
}
