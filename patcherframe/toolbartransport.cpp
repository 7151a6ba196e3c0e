// The class "toolbartransport": the transport control of the patcher's
// transport (the global one by the empty name). Its clock runs on the
// scheduler's thread and touches only the clock, the queue element and the
// transport's queries; the queue element repaints on the message thread.
#include <cmath>
#include <algorithm>
#include <limits>
#include <new>

#include "patcherframe/ToolbarTransportComponent.h"
#include "patcherframe/toolbarcontrol.h"
#include "zel/class.h"
#include "zel/clock.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/symbol.h"
#include "zel/atom.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/qelem.h"

using namespace zel::patcherframe::controls;

double toolbartransport_tickstonextbeat(double ticks, double beatTicks) {
  if (!(beatTicks > 0) || !std::isfinite(beatTicks) || !std::isfinite(ticks))
    return std::numeric_limits<double>::quiet_NaN();
  return (std::floor(ticks / beatTicks) + 1) * beatTicks - ticks;
}

namespace {

t_class *g_class = nullptr;

bool running(t_toolbartransport *x) { return x->transport && itm_getstate(x->transport) != 0; }

// Sets the clock for the next beat boundary; a beat of no length or a
// delay that is no number leaves it unset. A delay that truncates to 0 is
// 1 ms, so that the clock never fires again at the same logical time.
void armForNextBeat(t_toolbartransport *x) {
  double beat = 0;
  itm_barbeatunitstoticks(x->transport, 0, 1, 0, &beat, 0);
  const double ticks = toolbartransport_tickstonextbeat(itm_getticks(x->transport), beat);
  if (!std::isfinite(ticks)) return;
  const double ms = itm_tickstoms(x->transport, ticks);
  if (!std::isfinite(ms) || ms < 0) return;
  clock_delay(x->clock, std::max<t_atom_long>(1, (t_atom_long)ms));
}

void toolbartransport_tick(t_toolbartransport *x) {
  qelem_set(x->qelem);
  if (running(x)) armForNextBeat(x);
}

void toolbartransport_show(t_toolbartransport *x) {
  x->beatsShown.fetch_add(1);
  if (x->base.component) x->base.component->repaint();
}

void *toolbartransport_new(void *item, void *definition) {
  t_object *ob = toolbarcontrol_alloc(g_class, item, definition);
  if (!ob) return nullptr;
  auto *x = reinterpret_cast<t_toolbartransport *>(ob);
  new (&x->beatsShown) std::atomic<long>(0);
  x->clock = clock_new(x, zel::asMethod(toolbartransport_tick));
  x->qelem = qelem_new(x, zel::asMethod(toolbartransport_show));
  t_object *view = toolbarcontrol_currentview(x->base.item);
  t_object *patcher = view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
  if (patcher) x->transport = itm_getfromarg(patcher, ps_);
  if (x->transport) {
    itm_reference(x->transport);
    toolbarcontrol_attach(ob, reinterpret_cast<t_object *>(x->transport));
  }
  return x;
}

void toolbartransport_free(t_toolbartransport *x) {
  if (x->clock) object_free(x->clock);
  if (x->qelem) qelem_free(x->qelem);
  x->clock = nullptr;
  x->qelem = nullptr;
  if (x->transport) {
    toolbarcontrol_detach(&x->base.ob, reinterpret_cast<t_object *>(x->transport));
    itm_dereference(x->transport);
  }
  x->transport = nullptr;
}

void toolbartransport_createcomponent(t_toolbartransport *x, juce::Component **out) {
  toolbarcontrol_handover(&x->base, new ToolbarTransportComponent(x->base.item, &x->base.ob, x->base.definition),
                          out);
  if (running(x)) clock_delay(x->clock, 0);
}

t_zel_err toolbartransport_notify(t_toolbartransport *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (!x->transport || sender != static_cast<void *>(x->transport)) return KERR_NONE;
  if (msg == ps_start) clock_delay(x->clock, 0);
  return KERR_NONE;
}

void toolbartransport_getstate(t_toolbartransport *x, t_atom_long *out) {
  if (out) *out = running(x) ? 1 : 0;
}

void toolbartransport_getnum(t_toolbartransport *x, t_atom_long *out) {
  t_atom_long num = 0, den = 0;
  if (x->transport) itm_gettimesignature(x->transport, &num, &den);
  if (out) *out = num;
}

// A bar of no beats is drawn as one beat: the conversion is not asked then
// (it divides by the beats of a bar).
void toolbartransport_getbeat(t_toolbartransport *x, t_atom_long *out) {
  t_atom_long bars = 0, beats = 1, num = 0, den = 0;
  double units = 0;
  if (x->transport) itm_gettimesignature(x->transport, &num, &den);
  if (x->transport && num >= 1)
    itm_tickstobarbeatunits(x->transport, itm_getticks(x->transport), &bars, &beats, &units, 1);
  if (out) *out = beats;
}

void toolbartransport_setstate(t_toolbartransport *x, t_atom_long on) {
  if (!x->transport) return;
  if (on)
    itm_resume(x->transport);
  else
    itm_pause(x->transport);
}

}  // namespace

void toolbartransport_initclass(void) {
  if (g_class) return;
  t_class *c = toolbarcontrol_class_new("toolbartransport", sizeof(t_toolbartransport),
                                        zel::asMethod(toolbartransport_new), zel::asMethod(toolbartransport_free));
  class_addmethod(c, zel::asMethod(toolbartransport_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbartransport_createcomponent), "createcomponent", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbartransport_getstate), "getstate", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbartransport_getnum), "getnum", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbartransport_getbeat), "getbeat", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(toolbartransport_setstate), "setstate", atomtype_cant, 0);
  toolbarcontrol_register(c);
  g_class = c;
}
