// The class "toolbarquoxstatus": the code-export status control. The
// code-export patcher lies outside the program: the control relies only on
// its "compilestatus" and "statusdesc" attributes, its "attr_modified"
// notices for "compilestatus" and "error", and its "quoxstatus" message.
#include <new>

#include "patcherframe/ToolbarQUOXStatusComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/qelem.h"
#include "zel/symbol.h"

using namespace zel::patcherframe::controls;

namespace {

// Shows the compile status of a code-export patcher and turns an indicator while it is working.
// Notify starts or stops a clock; each tick on the scheduler's thread publishes a step and sets
// the queue element, whose function then turns the component. The two threads share the step
// through the atomic fields "step" and "shown". The patcher is found as the owner of the attached
// view, and is looked up again when the view reports a new owner.
t_class *g_class = nullptr;
// Time between quarter turns in milliseconds, so a full turn of four steps takes two seconds.
constexpr t_atom_long kTurnMs = 500;

// Without a patcher the status reads as 0.
long status(t_toolbarquoxstatus *x) {
  return x->quoxpatcher ? (long)object_attr_getlong(x->quoxpatcher, ps_compilestatus) : 0;
}

// Switches only to a different owner of the code-export class. A missing owner or one of another
// class leaves the present patcher attached.
void keepOwner(t_toolbarquoxstatus *x) {
  t_object *owner = x->view ? static_cast<t_object *>(object_attr_getobj(x->view, ps_owner)) : nullptr;
  if (!owner || owner == x->quoxpatcher || object_classname(owner) != ps_quoxpatcher) return;
  toolbarcontrol_detach(&x->base.ob, x->quoxpatcher);
  x->quoxpatcher = toolbarcontrol_attach(&x->base.ob, owner) ? owner : nullptr;
}

// On the scheduler's thread: the clock and the queue element only.
void toolbarquoxstatus_tick(t_toolbarquoxstatus *x) {
  // Stored before the queue element is set, so the queued function finds the new step. From step
  // 0, the ticks show 0, 1, 2, 3 and then 0 again.
  x->shown.store(x->step.load());
  qelem_set(x->qelem);
  // The clock is set again only while work goes on, so the turning ends by itself after one last
  // update.
  if (status(x) != ToolbarQUOXStatusComponent::working) return;
  clock_delay(x->clock, kTurnMs);
  x->step.store((x->step.load() + 1) % 4);
}

// Turns the step into an angle of quarter turns: step 3 gives 270 degrees. It reads "shown" and
// not "step", which the tick has already moved on.
void toolbarquoxstatus_show(t_toolbarquoxstatus *x) {
  if (auto *c = dynamic_cast<ToolbarQUOXStatusComponent *>(x->base.component))
    c->setAngle((float)x->shown.load() * juce::MathConstants<float>::halfPi);
}

void *toolbarquoxstatus_new(void *item, void *definition) {
  t_object *ob = toolbarcontrol_alloc(g_class, item, definition);
  if (!ob) return nullptr;
  auto *x = reinterpret_cast<t_toolbarquoxstatus *>(ob);
  // The object comes from the host's allocator, which runs no C++ constructors, so the atomics are
  // constructed in place before the clock that uses them exists.
  new (&x->step) std::atomic<long>(0);
  new (&x->shown) std::atomic<long>(0);
  x->qelem = qelem_new(x, zel::asMethod(toolbarquoxstatus_show));
  x->clock = clock_new(x, zel::asMethod(toolbarquoxstatus_tick));
  t_object *view = toolbarcontrol_currentview(x->base.item);
  if (view && toolbarcontrol_attach(ob, view)) x->view = view;
  keepOwner(x);
  return x;
}

void toolbarquoxstatus_free(t_toolbarquoxstatus *x) {
  toolbarcontrol_detach(&x->base.ob, x->view);
  toolbarcontrol_detach(&x->base.ob, x->quoxpatcher);
  x->view = x->quoxpatcher = nullptr;
  // The clock goes before the queue element, since a tick sets that element.
  if (x->clock) object_free(x->clock);
  if (x->qelem) qelem_free(x->qelem);
  x->clock = nullptr;
  x->qelem = nullptr;
}

void toolbarquoxstatus_createcomponent(t_toolbarquoxstatus *x, juce::Component **out) {
  toolbarcontrol_handover(&x->base, new ToolbarQUOXStatusComponent(x->base.item, &x->base.ob, x->base.definition),
                          out);
}

t_atom_long toolbarquoxstatus_getstatus(t_toolbarquoxstatus *x) { return status(x); }

// Answers the empty symbol instead of null when there is no patcher or no description.
t_symbol *toolbarquoxstatus_getdesc(t_toolbarquoxstatus *x) {
  t_symbol *d = x->quoxpatcher ? object_attr_getsym(x->quoxpatcher, ps_statusdesc) : nullptr;
  return d ? d : ps_;
}

void toolbarquoxstatus_onclick(t_toolbarquoxstatus *x) {
  if (x->quoxpatcher) object_method(x->quoxpatcher, ps_quoxstatus);
}

t_zel_err toolbarquoxstatus_notify(t_toolbarquoxstatus *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free || msg == ps_willfree) {
    if (sender && sender == x->quoxpatcher) {
      // Stops the ticks first, as each one reads the status from this patcher.
      clock_unset(x->clock);
      x->quoxpatcher = nullptr;
    }
    if (sender && sender == x->view) x->view = nullptr;
    return KERR_NONE;
  }
  if (msg != ps_attr_modified || !sender) return KERR_NONE;
  t_symbol *name = toolbarcontrol_attrname(data);
  if (sender == x->view && name == ps_owner) {
    keepOwner(x);
  } else if (sender == x->quoxpatcher && (name == ps_compilestatus || name == ps_error)) {
    // Both attributes queue an update of the component, but only a change of the compile status
    // touches the clock.
    qelem_set(x->qelem);
    if (name != ps_compilestatus) return KERR_NONE;
    if (status(x) == ToolbarQUOXStatusComponent::working) {
      // Restarts from step 0 with no delay, so the first position is not held back by 500 ms.
      x->step.store(0);
      clock_delay(x->clock, 0);
    } else {
      clock_unset(x->clock);
    }
  }
  return KERR_NONE;
}

}  // namespace

void toolbarquoxstatus_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbarquoxstatus", sizeof(t_toolbarquoxstatus),
                                        zel::asMethod(toolbarquoxstatus_new), zel::asMethod(toolbarquoxstatus_free));
  class_addmethod(c, zel::asMethod(toolbarquoxstatus_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarquoxstatus_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarquoxstatus_getstatus), "getstatus", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarquoxstatus_getdesc), "getdesc", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbarquoxstatus_onclick), "onclick", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
