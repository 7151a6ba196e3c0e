// receive (alias "r"): the receive's own outlet is a destination of its
// bus, so messages pass from the bus into it and on to its cords. A receive
// without a name has one inlet, for "set". Invariant: while it has a bus it
// holds one reference to it, and its outlet is attached to it or a retry of
// the attachment is queued.

#include <cstddef>

#include "objects/message/message_internal.h"
#include "objects/message/through.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct t_receive {
  t_object ob;
  t_through *bus;
  t_scheduler *scheduler;
  void *outlet;
  t_qelem *retry;
  char attached;
  char warned;
};

static_assert(offsetof(t_receive, bus) == offsetof(t_bususer, bus), "the bus where the editor reads it");

t_class *g_class = nullptr;

void attach(t_receive *x, bool again) {
  x->attached = through_add(x->bus, x->scheduler, x->outlet) == 0;
  if (x->attached) return;
  // The groups lock is busy, most often because this very thread delivers
  // over the bus: try again from the main queue until it attaches.
  if (again && !x->warned) {
    x->warned = 1;
    object_error(&x->ob, "can't connect receive (probably busy)");
  }
  if (x->retry) qelem_set(x->retry);
}

void receiveAddthroughDeferred(t_receive *x) {
  if (x->bus && !x->attached) attach(x, true);
}

void leave(t_receive *x) {
  if (!x->bus) return;
  if (x->retry) qelem_unset(x->retry);
  if (x->attached) through_rm(x->bus, x->scheduler, x->outlet);
  through_detach(x->bus);
  x->bus = nullptr;
  x->attached = 0;
}

void *receiveNew(t_symbol *name) {
  bool named = name && name != ps_;
  g_class->no_inlet = named;
  t_through *bus = named ? through_new(name) : nullptr;
  if (named && !bus) return nullptr;
  auto *x = static_cast<t_receive *>(object_alloc(g_class));
  if (!x) {
    through_detach(bus);
    return nullptr;
  }
  x->outlet = outlet_new(x, nullptr);
  x->retry = qelem_new(x, asMethod(receiveAddthroughDeferred));
  x->bus = bus;
  if (bus) {
    x->scheduler = scheduler_fromobject(&x->ob);
    attach(x, false);
  }
  return x;
}

void receiveFree(t_receive *x) {
  leave(x);
  if (x->retry) qelem_free(x->retry);
}

void receiveDoset(t_receive *x, t_symbol *name) {
  if (x->bus && x->bus->name == name) return;
  if (!name || name == ps_) {
    leave(x);
    return;
  }
  t_through *bus = through_new(name);
  if (!bus) return;
  leave(x);
  x->bus = bus;
  x->warned = 0;
  attach(x, false);
}

void receiveSet(t_receive *x, t_symbol *name) { defer(x, asMethod(receiveDoset), name, 0, nullptr); }

void receiveAssist(t_receive *x, void *, long msg, long, char *dst) {
  if (msg == 1)
    assistf(dst, "set Changes Receive Source (currently %s)", x->bus ? x->bus->name->s_name : "not assigned");
  else if (x->bus)
    assistf(dst, "Message Received from send %s", x->bus->name->s_name);
  else
    assistf(dst, "%s", "");
}

}  // namespace

void receive_initclass() {
  t_class *c =
      class_new("receive", asMethod(receiveNew), asMethod(receiveFree), sizeof(t_receive), nullptr, atomtype_defsym, 0);
  if (!c) return;
  class_addmethod(c, asMethod(receiveSet), "set", atomtype_sym, 0);
  class_addmethod(c, asMethod(nothing), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "objectspecific_enumerate", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "objectspecific_itemchosen", atomtype_cant, 0);
  class_addmethod(c, asMethod(receiveAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  class_alias(c, ps_r);
  g_class = c;
}

}  // namespace zel::message
