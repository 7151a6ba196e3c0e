// Senders built on the delivery frame: registered array and string values
// as references, the senders that choose the message from atoms, a direct
// call to the owners of connected inlets, and the substitute delivery of
// the "grab" object. A reference whose value is not registered (or holds
// nothing) arrives as its empty form.

#include <cstring>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/outlet_send_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/data/value_registry_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/value_registry.h"

namespace zel::outlet {
std::atomic<char> g_zel_postobjectcasts{0};
}  // namespace zel::outlet
using zel::outlet::g_zel_postobjectcasts;

namespace {

using zel::dispatch::isLive;
using zel::outlet::deliver;
using zel::outlet::firstLink;
using zel::outlet::Gate;
using zel::outlet::Message;
using zel::outlet::nextLink;

constexpr int kMaxSubstitutes = 60;

// The value converted once for all receivers that need it. The clones a
// reduced array registered to name its nested values are given back once
// every receiver has had the message.
struct Converted {
  bool done = false;
  bool numeric = false;
  bool message = false;
  long count = 0;
  t_atom *atoms = nullptr;
  t_atom one;
  bool own = false;  // atoms is a block to release
  std::vector<t_object *> made;

  void make(t_object *receiver, t_symbol *s, t_symbol *name) {
    done = true;
    bool isArray = s == ps_array;
    if (g_zel_postobjectcasts.load(std::memory_order_relaxed))
      object_warn(receiver, "casting %s object to %s", s->s_name, isArray ? "list" : "symbol");
    t_zel_err got = isArray ? zel::values::toAtomList(name, &count, &atoms, &made)
                            : stringobj_toatomlist(name, &count, &atoms);
    if (got == KERR_NONE && count > 0 && atoms) {
      own = true;
    } else {
      if (atoms) sysmem_freeptr(atoms);
      atom_setsym(&one, gensym(isArray ? "emptyarray" : "emptystring"));
      atoms = &one;
      count = 1;
    }
    short first = atoms[0].a_type;
    numeric = isArray && own && (first == atomtype_long || first == atomtype_float);
    message = !numeric && (first == atomtype_sym || !isArray || !own);
  }

  ~Converted() {
    for (t_object *clone : made) freeobject(clone);
    if (own) sysmem_freeptr(atoms);
  }
};

// False when the walk is to stop.
bool deliverConverted(Converted &c, t_dll *l, Gate &g) {
  t_object *r = l->receiver;
  if (c.numeric) {
    t_messlist *m = typedmess_lookup_quiet(r, ps_list, 0);
    if (!m) return true;
    if (!g.pass(l, ps_list, c.count, c.atoms)) return false;
    typedmess_fun(r, m, ps_list, c.count, c.atoms);
  } else if (c.message) {
    t_symbol *selector = atom_getsym(&c.atoms[0]);
    t_messlist *m = typedmess_lookup_quiet(r, selector, 0);
    if (!m) return true;
    if (!g.pass(l, selector, c.count - 1, c.atoms + 1)) return false;
    typedmess_fun(r, m, selector, c.count - 1, c.atoms + 1);
  }
  return true;
}

// The object's outlet list, swapped with the substitutes' for one message.
struct Swap {
  t_outlet *outlet[kMaxSubstitutes];
  t_dll *connections[kMaxSubstitutes];
  t_symbol *type[kMaxSubstitutes];
  int count = 0;
};

void swapOutlets(Swap &sw, t_object *x, t_outlet *stop, t_outlet *substitute) {
  t_outlet *own = zel::classes::fromObject(x)->short_header ? nullptr : static_cast<t_outlet *>(x->o_outlet);
  for (t_outlet *sub = substitute; own && sub && sub != stop && sw.count < kMaxSubstitutes;
       own = own->next, sub = sub->next) {
    sw.outlet[sw.count] = own;
    sw.connections[sw.count] = own->connections.load(std::memory_order_relaxed);
    sw.type[sw.count] = own->type;
    own->connections.store(sub->connections.load(std::memory_order_acquire), std::memory_order_release);
    own->type = sub->type;
    zel::outlet::setRoad(own);
    zel::outlet::setSole(own);
    ++sw.count;
  }
}

void restoreOutlets(Swap &sw) {
  for (int i = 0; i < sw.count; ++i) {
    sw.outlet[i]->connections.store(sw.connections[i], std::memory_order_release);
    sw.outlet[i]->type = sw.type[i];
    zel::outlet::setRoad(sw.outlet[i]);
    zel::outlet::setSole(sw.outlet[i]);
  }
}

// A value object sent by its registered name, registered for the call when
// it has none and held by one more reference meanwhile.
using NameFn = t_symbol *(*)(t_object *);
using RegisterFn = t_object *(*)(t_object *, t_symbol **);
using UnregisterFn = t_zel_err (*)(t_object *);

template <typename Send>
void *sendByName(t_object *value, NameFn nameOf, RegisterFn reg, UnregisterFn unreg, Send send) {
  t_symbol *name = nameOf(value);
  bool registeredHere = !name;
  if (registeredHere) {
    name = nullptr;
    reg(value, &name);
    if (!name) return nullptr;
  }
  object_retain(value);
  void *sent = send(name);
  freeobject(value);
  if (registeredHere) unreg(value);
  return sent;
}

void *unwrapped(void *x, t_object *value) {
  t_atom a;
  atom_setobj(&a, value);
  if (object_classname(value) == ps_dictionary)
    return sendByName(value, dictobj_namefromptr, dictobj_register, dictobj_unregister, [&](t_symbol *name) {
      t_atom n;
      atom_setsym(&n, name);
      return outlet_anything(x, ps_dictionary, 1, &n);
    });
  if (atomisatomarray(&a))
    return sendByName(value, arrayobj_namefromptr, arrayobj_register, arrayobj_unregister,
                      [&](t_symbol *name) { return outlet_array(x, name); });
  if (atomisstring(&a))
    return sendByName(value, stringobj_namefromptr, stringobj_register, stringobj_unregister,
                      [&](t_symbol *name) { return outlet_object(x, ps_string, name); });
  return nullptr;
}

// A registered value by its name: to receivers that take references (or
// have the exact method) as it is, to the others converted once.
struct ObjectStep {
  t_symbol *s;
  t_symbol *name;
  t_atom ref;
  Converted converted;
  Message message(t_atom *) { return Message{s, 1, &ref, s}; }
  bool operator()(t_dll *l, Gate &g) {
    t_object *r = l->receiver;
    t_object *owner = zel::outlet::receiverOwner(r);
    bool takesRefs = owner && isLive(owner) && (zel::classes::fromObject(owner)->flags & CLASS_FLAG_VALUEREFERENCE);
    if (t_messlist *m = typedmess_lookup_quiet(r, s, takesRefs ? 0 : 1)) {
      if (!g.pass(l, s, 1, &ref)) return false;
      typedmess_fun(r, m, s, 1, &ref);
      return true;
    }
    if (!converted.done) converted.make(r, s, name);
    return deliverConverted(converted, l, g);
  }
};

// The substitute delivery to each receiver's owner; no monitor.
struct SubstStep {
  t_outlet *outlet;
  void *substitute;
  t_symbol *s;
  short count;
  t_atom *atoms;
  Message message(t_atom *) { return Message{s, count, atoms, nullptr}; }
  bool operator()(t_dll *l, Gate &g) {
    t_object *r = l->receiver;
    if (zel::outlet::isInlet(r)) {
      r = reinterpret_cast<t_inlet *>(r)->owner;
      if (!isLive(r)) {
        error("grab: can only connect to leftmost inlet");
        return true;
      }
    }
    if (!g.name(l)) return false;
    substmess(r, outlet, substitute, s, count, atoms);
    return true;
  }
};

// outlet_substmess of each receiving outlet, which has the frame of its
// own: no monitor, no naming of links and no stop on an overflow here.
struct FanStep {
  void *substitute;
  t_symbol *s;
  short count;
  t_atom *atoms;
  Message message(t_atom *) { return Message{s, count, atoms, nullptr}; }
  bool operator()(t_dll *l, Gate &) {
    outlet_substmess(l->receiver, substitute, s, count, atoms);
    return true;
  }
};

}  // namespace

extern "C" {

void *outlet_object(void *x, t_symbol *s, t_symbol *name) {
  if (!x || (s != ps_array && s != ps_string)) return nullptr;
  ObjectStep step{s, name, {}, {}};
  atom_setsym(&step.ref, name);
  return deliver(static_cast<t_outlet *>(x), std::ref(step));
}

void *outlet_array(void *x, t_symbol *name) { return outlet_object(x, ps_array, name); }

void *outlet_string(void *x, t_symbol *name) { return outlet_object(x, ps_string, name); }

void *outlet_atoms_ext(void *x, short count, t_atom *atoms, long unwrap) {
  if (count <= 0 || !atoms) return nullptr;
  const t_atom &a = atoms[0];
  if (count == 1) {
    switch (a.a_type) {
      case atomtype_sym:
        return outlet_anything(x, a.a_w.w_sym, 0, nullptr);
      case atomtype_float:
        return outlet_float(x, a.a_w.w_float);
      case atomtype_long:
        return outlet_int(x, a.a_w.w_long);
      case atomtype_obj:
        return unwrap && isLive(a.a_w.w_obj) ? unwrapped(x, a.a_w.w_obj) : nullptr;
      default:
        return nullptr;
    }
  }
  if (a.a_type == atomtype_long || a.a_type == atomtype_float) return outlet_list(x, ps_list, count, atoms);
  if (a.a_type == atomtype_sym) return outlet_anything(x, a.a_w.w_sym, (short)(count - 1), atoms + 1);
  return nullptr;
}

void *outlet_atoms(void *x, short count, t_atom *atoms) { return outlet_atoms_ext(x, count, atoms, 0); }

void *outlet_atoms_prefix(void *x, t_symbol *s, t_atom_long count, t_atom *atoms) {
  if (s && s != ps_) return outlet_anything(x, s, (short)count, atoms);
  if (count == 1 && atoms && atoms[0].a_type == atomtype_obj) {
    t_object *obj = atoms[0].a_w.w_obj;
    t_symbol *space = nullptr, *name = nullptr;
    if (obj && object_findregisteredbyptr(&space, &name, obj) == KERR_NONE && name) {
      if (object_classname(obj) == ps_dictionary) {
        t_atom pair[2];
        atom_setsym(&pair[0], ps_dictionary);
        atom_setsym(&pair[1], name);
        return outlet_atoms(x, 2, pair);
      }
      if (atomisatomarray(&atoms[0])) return outlet_array(x, name);
      if (atomisstring(&atoms[0])) return outlet_string(x, name);
    }
    cpost("outlet_atoms_prefix: bad object: %s\n", obj ? object_classname(obj)->s_name : "NULL");
    return nullptr;
  }
  return outlet_atoms(x, (short)count, atoms);
}

void *outlet_atomarray(void *x, t_atomarray *array) {
  long count = 0;
  t_atom *atoms = nullptr;
  if (atomarray_copyatoms(array, &count, &atoms) != KERR_NONE) return nullptr;
  void *sent;
  if (count > 0 && atoms[0].a_type == atomtype_sym)
    sent = outlet_anything(x, atoms[0].a_w.w_sym, (short)(count - 1), atoms + 1);
  else
    sent = outlet_list(x, ps_list, (short)count, atoms);
  sysmem_freeptr(atoms);
  return sent;
}

void outlet_msg(void *x, t_symbol *classname, t_symbol *s, void *a, void *b) {
  auto *o = static_cast<t_outlet *>(x);
  if (!o || !classname) return;
  zel::outlet::WalkGuard walk;
  for (t_dll *l = firstLink(o), *next; l; l = zel::outlet::live(next)) {
    next = nextLink(l);
    if (!zel::outlet::isInlet(l->receiver)) continue;
    t_object *owner = reinterpret_cast<t_inlet *>(l->receiver)->owner;
    if (owner && object_classname(owner) == classname)
      object_method_imp(owner, s, a, b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
}

void *substmess(void *object, void *stop, void *substitute, t_symbol *s, short count, t_atom *atoms) {
  auto *x = static_cast<t_object *>(object);
  if (!isLive(x)) return nullptr;
  Swap sw;
  swapOutlets(sw, x, static_cast<t_outlet *>(stop), static_cast<t_outlet *>(substitute));
  if (t_messlist *m = typedmess_lookup(x, s, 0)) typedmess_fun(x, m, s, count, atoms);
  restoreOutlets(sw);
  return nullptr;
}

// No monitor for either; outlet_fanmess names no link to the debugger and
// runs through an overflow, since each outlet_substmess it calls has the
// frame of its own.
void *outlet_substmess(void *x, void *substitute, t_symbol *s, short count, t_atom *atoms) {
  if (!x) return nullptr;
  return deliver(static_cast<t_outlet *>(x), SubstStep{static_cast<t_outlet *>(x), substitute, s, count, atoms});
}

void *outlet_fanmess(void *x, void *substitute, t_symbol *s, short count, t_atom *atoms) {
  if (!x) return nullptr;
  return deliver<zel::outlet::kRunsThrough>(static_cast<t_outlet *>(x), FanStep{substitute, s, count, atoms});
}

}  // extern "C"
