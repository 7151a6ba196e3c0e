// The "pvar" box: talks to the object of the box of its patcher that bears
// its name, and mirrors that object's outlets on its own (each of the
// object's leftmost outlets is connected to the pvar outlet of the same
// position). It follows the box through the patcher's notifications.

#include <cstdio>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/files/loader_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/loadbang.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;

// Keeps a live link between a box found by name and this object's outlets. Messages that come in
// are forwarded to the object looked up by name at that moment, while output comes back through
// outlet links made by connect and undone by disconnect. The link is tried at creation, again at
// loadbang while pending is set, and whenever the name changes or the patcher reports that a box
// was named. Attachments to the target and the patcher bring the notifications that clear those
// pointers before they go stale.
struct t_pvar {
  t_object ob;
  t_symbol *name;
  long outcount;
  // linked[i] is the target's outlet that feeds outs[i], or null while that position is
  // unconnected. Both arrays have outcount entries.
  void **linked;
  // Set only once the attachment to it has succeeded, and cleared together with the detachment.
  t_object *target;
  void **outs;
  // Set while a named box could not be found or attached, so that pvar_loadbang tries again.
  char pending;
  t_object *patcher;
};

t_class *g_pvarClass = nullptr;

bool debugging() { return g_zel_debug.load() != 0; }
bool named(const t_pvar *x) { return x->name && x->name != ps_; }

t_object *namedBox(t_pvar *x, t_symbol *name) {
  const auto &services = zel::files::loader::patcherServices();
  if (!x->patcher || !name || name == ps_ || !services.getnamedbox) return nullptr;
  return services.getnamedbox(x->patcher, name);
}

// The object of the named box, unless that is the pvar itself.
t_object *namedObject(t_pvar *x, t_symbol *name) {
  t_object *box = namedBox(x, name);
  const auto &services = zel::files::loader::patcherServices();
  t_object *o = box && services.boxobject ? services.boxobject(box) : nullptr;
  // A pvar whose own box bears the name would otherwise forward each message to itself without
  // end.
  return o == &x->ob ? nullptr : o;
}

void disconnect(t_pvar *x) {
  if (debugging()) post("disconnect %s", x->name ? x->name->s_name : "");
  if (!x->target) return;
  object_detach_byptr(x, x->target);
  for (long i = 0; i < x->outcount; ++i) {
    // Positions beyond the target's last outlet were never linked.
    if (!x->linked[i]) continue;
    outlet_rm(x->linked[i], x->outs[i]);
    x->linked[i] = nullptr;
  }
  x->target = nullptr;
}

void connect(t_pvar *x, t_object *o) {
  if (debugging()) post("pvar_connect %s", x->name ? x->name->s_name : "");
  // Also runs when o is already the target, so a repeated connect rebuilds the links instead of
  // doubling them.
  if (x->target) disconnect(x);
  // Unattached, the pvar would never hear that the target is freed: it
  // keeps no target then and tries again at loadbang.
  if (object_attach_byptr_register(x, o, ps_box) != 0) {
    error("pvar: can't connect to %s", x->name ? x->name->s_name : "");
    x->pending = 1;
    return;
  }
  x->target = o;
  for (long i = 0; i < x->outcount; ++i) {
    void *theirs = outlet_nth(o, i);
    // The target may have fewer outlets than the pvar: with outcount 3 and two outlets there,
    // linked[2] stays null and that outlet is silent.
    if (!theirs) break;
    outlet_add(theirs, x->outs[i]);
    x->linked[i] = theirs;
  }
  x->pending = 0;
}

// Takes an optional name, then an optional outlet count: "foo 3" gives that name and three
// outlets, "foo" gives one outlet, and "2" gives two outlets and no name. A negative count is
// reported and becomes 0.
void *pvar_new(t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = ps_;
  t_atom_long count = 1;
  if (argc > 0 && argv[0].a_type == atomtype_long) {
    count = atom_getlong(&argv[0]);
  } else if (argc > 0 && argv[0].a_type == atomtype_sym) {
    name = atom_getsym(&argv[0]);
    if (argc > 1 && argv[1].a_type == atomtype_long) count = atom_getlong(&argv[1]);
  }
  if (count < 0) {
    error("pvar: bad outlet count argument");
    count = 0;
  }
  auto *x = static_cast<t_pvar *>(object_alloc(g_pvarClass));
  if (!x) return nullptr;
  x->name = name;
  x->outcount = (long)count;
  if (count > 0) {
    x->linked = static_cast<void **>(sysmem_newptrclear(sizeof(void *) * count));
    x->outs = static_cast<void **>(sysmem_newptrclear(sizeof(void *) * count));
    if (!x->linked || !x->outs) {
      freeobject(&x->ob);
      return nullptr;
    }
    for (long i = 0; i < x->outcount; ++i) outlet_new(x, nullptr);
    // Looked up by position after all are made, so that outs[i] is numbered by outlet_nth just as
    // the target's outlets are in connect.
    for (long i = 0; i < x->outcount; ++i) x->outs[i] = outlet_nth(x, i);
  }
  x->patcher = ps_pound_P->s_thing;
  // Kept only while attached, so that its freeing is heard.
  if (x->patcher && object_attach_byptr_register(x, x->patcher, ps_nobox) != 0) x->patcher = nullptr;
  // The named box may not exist yet while the patcher is still being built; pending then leaves
  // the connection to loadbang or to a notification from the patcher.
  if (named(x)) {
    if (t_object *o = namedObject(x, x->name))
      connect(x, o);
    else
      x->pending = 1;
  }
  return x;
}

void pvar_free(t_pvar *x) {
  // Must come before the arrays are freed, since disconnect reads both to remove the links.
  if (x->target) disconnect(x);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  sysmem_freeptr(x->linked);
  sysmem_freeptr(x->outs);
  x->linked = x->outs = nullptr;
}

// Looks the object up for each message instead of using target, so forwarding works even when no
// outlets are linked. Without a name or a matching object the message is dropped.
void forward(t_pvar *x, t_symbol *s, long argc, t_atom *argv) {
  if (!named(x)) return;
  if (t_object *o = namedObject(x, x->name)) typedmess(o, s, argc, argv);
}

void pvar_int(t_pvar *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  forward(x, ps_int, 1, &a);
}

void pvar_float(t_pvar *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  forward(x, ps_float, 1, &a);
}

void pvar_bang(t_pvar *x) { forward(x, ps_bang, 0, nullptr); }

void pvar_anything(t_pvar *x, t_symbol *s, long argc, t_atom *argv) { forward(x, s, argc, argv); }

void pvar_loadbang(t_pvar *x) {
  if (!x->pending) return;
  if (debugging()) post("pvar_loadbang %s", x->name ? x->name->s_name : "");
  if (t_object *o = namedObject(x, x->name)) connect(x, o);
}

// Null means no name. If no box bears the new name yet, pvar_notify makes the connection once the
// patcher reports one.
void pvar_setname(t_pvar *x, t_symbol *name) {
  if (!name) name = ps_;
  if (name == x->name) return;
  // This has to precede the assignment below, because the lookup goes by the old name.
  if (x->target && namedObject(x, x->name)) disconnect(x);
  x->name = name;
  if (!named(x)) return;
  if (t_object *o = namedObject(x, name)) connect(x, o);
}

t_symbol *boxName(t_object *box) { return box ? object_attr_getsym(box, ps_varname) : nullptr; }

void pvar_notify(t_pvar *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free) {
    if (sender == x->target) {
      // disconnect also detaches from the sender, so the target needs no separate detach here.
      disconnect(x);
    } else if (sender) {
      object_detach_byptr(x, sender);
      if (sender == x->patcher) x->patcher = nullptr;
    }
    return;
  }
  // From here on just the patcher matters; other messages from the target are ignored.
  if (sender != x->patcher || !named(x)) return;
  auto *box = static_cast<t_object *>(data);
  // Applies to both cases below, so an unset is acted on only if the box still bears the name when
  // the notification arrives.
  if (boxName(box) != x->name) return;
  if (msg == ps_varname_set) {
    const auto &services = zel::files::loader::patcherServices();
    t_object *o = services.boxobject ? services.boxobject(box) : nullptr;
    if (o && o != &x->ob) connect(x, o);
  } else if (msg == ps_varname_unset) {
    disconnect(x);
  }
}

// The state shown comes from a fresh lookup by name, not from target, and an object that is itself
// a pvar reads as "Disconnected". text must have room for 512 bytes.
void pvar_assist(t_pvar *x, void *, long io, long index, char *text) {
  const char *name = x->name ? x->name->s_name : "";
  t_object *box = named(x) ? namedBox(x, x->name) : nullptr;
  const auto &services = zel::files::loader::patcherServices();
  t_object *o = box && services.boxobject ? services.boxobject(box) : nullptr;
  const char *state = o && object_classname(o) != ps_pvar ? "Connected" : "Disconnected";
  if (io == 1) {
    std::snprintf(text, 512, "Messages for Object %s (%s)", name, state);
  } else {
    // The range test comes first, as index may lie outside linked. Outlets are shown counted from
    // 1, so index 0 reads "output 1".
    const bool inUse = index >= 0 && index < x->outcount && x->linked[index];
    std::snprintf(text, 512, "Object %s (%s) output %ld (%s)", name, state, index + 1, inUse ? "In Use" : "Not In Use");
  }
}

}  // namespace

extern "C" {

void pvar_initclass(void) {
  if (g_pvarClass) return;
  t_class *c = class_new("pvar", asMethod(pvar_new), asMethod(pvar_free), sizeof(t_pvar), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(pvar_int), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(pvar_float), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(pvar_bang), "bang", 0);
  // These three share one handler, which passes the selector on unchanged; int, float and bang
  // have handlers that supply the selector themselves.
  class_addmethod(c, asMethod(pvar_anything), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(pvar_anything), "preset", atomtype_gimme, 0);
  class_addmethod(c, asMethod(pvar_anything), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(pvar_loadbang), "loadbang", 0);
  class_addmethod(c, asMethod(pvar_setname), "setname", atomtype_defsym, 0);
  class_addmethod(c, asMethod(pvar_notify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(pvar_assist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  // Stored last, so a failed class_new leaves it null and a later call can try again.
  g_pvarClass = c;
}

}  // extern "C"
