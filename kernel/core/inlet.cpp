// Inlets: the class (built on first use through the old-style steps), the
// creators and the owner's inlet list, which may also carry the owner's
// extension store in its first entry; receiving, accepting connections and
// the list of outlets connected to each inlet.

#include "kernel/core/outlet_internal.h"

#include <cstdio>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/inlet.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/proxy.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;
using zel::invoke;
using zel::dispatch::isLive;

// The class, built on first use by obj_new.
t_messlist *s_inlet_class = nullptr;

// Made once at load (gensym works before start-up): inlets of the number
// types are on the path of every message into a second inlet.
t_symbol *const s_bang = ps_bang;
t_symbol *const s_int = ps_int;
t_symbol *const s_float = ps_float;

// Lets a null symbol be printed with %s, as happens when an inlet without a selector or an object
// without a class name is reported.
const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// Handed to obj_new by make, which runs it when the first inlet is created. The argument types
// after each message name end with 0. The methods entered here are the inlet's own; they check the
// inlet's selector and then pass the message on to its target.
void c_inlet() {
  c_new(ps_inlet, asMethod(inlet_free), sizeof(t_inlet), 1, 0);
  c_addmess(asMethod(inlet_bang), ps_bang, 0);
  c_addmess(asMethod(inlet_int), ps_int, atomtype_long, 0);
  c_addmess(asMethod(inlet_float), ps_float, atomtype_float, 0);
  c_addmess(asMethod(inlet_fixfix), ps_fixfix, atomtype_long, atomtype_long, 0);
  c_addmess(asMethod(inlet_list), ps_list, atomtype_gimme, 0);
  c_addmess(asMethod(inlet_anything), ps_anything, atomtype_gimme, 0);
  c_addmess(asMethod(inlet_checkin), ps_checkin, 0);
}

// Gives the owner's list head the same type as an inlet's next field, so appending and unlinking
// can walk pointers to pointers without a special case for the first entry.
t_inlet **listHead(t_object *owner) { return reinterpret_cast<t_inlet **>(&owner->o_inlet); }

// Tells whether a list's first entry is a stand-alone holder of the extension store and not an
// inlet. Code that counts, fetches or adds inlets asks this before treating that entry as one.
bool isContainer(const void *x) { return x && object_classname(const_cast<void *>(x)) == ps_obex_container; }

const char *className(t_object *x) { return x ? text(object_classname(x)) : ""; }

// Steps 1 and 2 of making an inlet: allocated, with its method found.
t_inlet *make(void *owner, void *target, t_symbol *incoming, t_symbol *mapped) {
  auto *x = static_cast<t_inlet *>(obj_new(&s_inlet_class, asMethod(c_inlet)));
  if (!x) return nullptr;
  x->owner = static_cast<t_object *>(owner);
  x->target = static_cast<t_object *>(target);
  // A null selector makes the inlet untyped: the receiving methods then look up the target's
  // method for each message and leave fn unused.
  x->selector = incoming;
  // Starting from nullfn keeps fn callable when no method is named, the target is not live or it
  // lacks the method; typed messages then call nullfn.
  method fn = asMethod(nullfn);
  if (mapped) {
    if (isLive(target)) {
      if (method f = getfn_shared(x->target, mapped))
        fn = f;
      else
        object_error(x->target, "doesn't understand \"%s\"", text(mapped));
    } else {
      bug("getfn (%s): corrupt object", text(mapped));
    }
  }
  x->fn = fn;
  return x;
}

// The target's own function for an untyped inlet, as getfn finds it.
method targetFn(t_object *target, t_symbol *s) { return getfn(target, s); }

// The format must hold exactly one %s. It receives the selector the inlet expects, not the message
// that arrived, and the error is posted on behalf of the owner, not the inlet.
t_object *wrongMessage(t_inlet *x, const char *fmt) {
  object_error(x->owner, fmt, text(x->selector));
  return nullptr;
}

// Inlet n (1 to 9) of a number type, mapped to the method prefix + n.
void *numberedInlet(void *owner, short n, t_symbol *type, const char *prefix) {
  // The range keeps the number to one digit, so two prefix letters, the digit and the closing zero
  // exactly fill the four bytes of name. intin with n = 3 gives an int inlet that calls the
  // owner's "in3"; floatin gives a float inlet that calls "ft3".
  if (n < 1 || n > 9) {
    object_post(nullptr, "- external object error:");
    object_post(nullptr, "inlet %ld out of range", (long)n);
    return nullptr;
  }
  char name[4];
  std::snprintf(name, sizeof name, "%s%d", prefix, (int)n);
  return c_inlet_new(owner, owner, type, gensym(name));
}

}  // namespace

namespace zel::outlet {

uint64_t g_inletEpoch = 1;

bool isInlet(const void *x) {
  // The class is built on first use, perhaps by another thread, hence the acquiring load. Until
  // then nothing can be an inlet. Liveness is tested before the class is read from x, and the
  // first entry's selector slot holds the class pointer to compare with.
  t_messlist *h = __atomic_load_n(&s_inlet_class, __ATOMIC_ACQUIRE);
  return x && h && isLive(x) &&
         zel::classes::fromObject(const_cast<void *>(x)) == reinterpret_cast<t_class *>(h[0].selector);
}

}  // namespace zel::outlet

extern "C" {

// Adds at the front, so an owner creates its inlets from right to left: intin for 2 and then for 1
// leaves the list as in1, in2. Use inlet_append for the opposite order.
void *c_inlet_new(void *owner, void *target, t_symbol *incoming, t_symbol *mapped) {
  t_inlet *x = make(owner, target, incoming, mapped);
  // Without an owner the inlet joins no list, and inlet_free likewise skips the unlinking.
  if (!x || !owner) return x;
  t_object *o = x->owner;
  auto *first = static_cast<t_inlet *>(o->o_inlet);
  // The extension store belongs in the first entry, so it moves to the new head. Clearing the old
  // pointer keeps a single owner; otherwise both entries would release it when freed.
  if (first && first->store) {
    x->store = first->store;
    first->store = nullptr;
  }
  // A container serves only to carry the store. The new inlet has taken that over by now, so the
  // container can go without taking the store along.
  if (first && isContainer(first)) freeobject(reinterpret_cast<t_object *>(first));
  x->next = *listHead(o);
  *listHead(o) = x;
  zel::outlet::inletsChanged();
  return x;
}

// A null string stays a null symbol: without an incoming name the inlet is untyped, without a
// mapped name its function is nullfn.
void *inlet4(void *owner, void *target, const char *incoming, const char *mapped) {
  return c_inlet_new(owner, target, incoming ? gensym(incoming) : nullptr, mapped ? gensym(mapped) : nullptr);
}

// The text names both the message accepted and the owner's method that it calls. Null text makes
// an untyped inlet that passes messages on to the owner.
void *inlet_new(void *owner, const char *text) {
  t_symbol *s = text ? gensym(text) : nullptr;
  return c_inlet_new(owner, owner, s, s);
}

void *intin(void *owner, short n) { return numberedInlet(owner, n, ps_int, "in"); }

void *floatin(void *owner, short n) { return numberedInlet(owner, n, ps_float, "ft"); }

// Adds at the end, so inlets are created from left to right. An ordinary first inlet keeps the
// extension store, since it remains first; only a container hands it over.
void *inlet_append(void *owner, void *target, t_symbol *incoming, t_symbol *mapped) {
  t_inlet *x = make(owner, target, incoming, mapped);
  if (!x || !owner) return x;
  t_object *o = x->owner;
  auto *first = static_cast<t_inlet *>(o->o_inlet);
  // The new inlet replaces the container as the sole entry. The head is cleared after the free, so
  // the walk below finds an empty list and puts the inlet first.
  if (first && isContainer(first)) {
    if (first->next) error("%s: inlet obex_container should be only inlet, but is not", className(o));
    x->store = first->store;
    first->store = nullptr;
    first->next = nullptr;
    freeobject(reinterpret_cast<t_object *>(first));
    *listHead(o) = nullptr;
  }
  t_inlet **place = listHead(o);
  while (*place) place = &(*place)->next;
  *place = x;
  zel::outlet::inletsChanged();
  return x;
}

// Requires that the given inlet is in the owner's list; null means insert at the front. With A, B,
// C and A given, the list is cut to A, the append makes it A, X, and rejoining the rest gives A,
// X, B, C.
void *inlet_insert_after(void *owner, void *target, t_symbol *incoming, t_symbol *mapped, void *after) {
  if (!after) return c_inlet_new(owner, target, incoming, mapped);
  auto *a = static_cast<t_inlet *>(after);
  t_inlet *rest = a->next;
  a->next = nullptr;
  // inlet_append walks from the owner's head to the cut, then appends.
  auto *x = static_cast<t_inlet *>(inlet_append(owner, target, incoming, mapped));
  // When no inlet could be made, the cut-off rest goes back behind the given inlet, or those
  // inlets would be lost from the owner's list.
  if (x)
    x->next = rest;
  else
    a->next = rest;
  return x;
}

// Changes the target alone: selector and fn stay as make set them, so a typed inlet goes on
// calling the function found at its creation, now on the new target.
void inlet_to(void *x, void *target) {
  if (!x) return;
  auto *i = static_cast<t_inlet *>(x);
  i->target = static_cast<t_object *>(target);
  zel::outlet::inletsChanged();
  // Links that call the inlet's method on its target directly follow it.
  for (t_dll *s = i->sources; s; s = s->next.load(std::memory_order_relaxed)) {
    // An entry in sources holds the connection in its receiver field and the outlet, cast to a
    // method, in its fn field, as inlet_notify stores them. Connections that do not name this
    // inlet as receiver are passed over.
    auto *link = reinterpret_cast<t_dll *>(s->receiver);
    if (link && link->receiver == reinterpret_cast<t_object *>(i))
      zel::outlet::followInlet(reinterpret_cast<t_outlet *>(s->fn), link);
  }
}

void inlet_chain(void *x) {
  auto *i = static_cast<t_inlet *>(x);
  if (i && zel::outlet::isOutlet(i->target)) reinterpret_cast<t_outlet *>(i->target)->chained = reinterpret_cast<t_object *>(i);
}

t_atom_long inlet_count(void *object) {
  auto *o = static_cast<t_object *>(object);
  if (!o) return 0;
  // The object itself counts as the leftmost inlet unless its class has no_inlet set. With two
  // created inlets the answer is 3, or 2 for such a class.
  t_atom_long first = zel::classes::fromObject(o)->no_inlet ? 0 : 1;
  // The short_header test must come first, as it guards the reading of o_inlet.
  if (zel::classes::fromObject(o)->short_header || !o->o_inlet) return first;
  if (isContainer(o->o_inlet)) return 0;
  t_atom_long n = 0;
  for (t_inlet *i = *listHead(o); i; i = i->next) ++n;
  return n + first;
}

// Index 0 is the object itself and 1 the head of its list. For 3 the loop steps twice and answers
// the third entry; an index past the end gives null.
void *inlet_nth(void *object, t_atom_long n) {
  auto *o = static_cast<t_object *>(object);
  if (!o || n < 0) return nullptr;
  bool hasList = !zel::classes::fromObject(o)->short_header && o->o_inlet;
  if (hasList && isContainer(o->o_inlet)) return nullptr;
  if (n == 0) return o;
  t_inlet *i = hasList ? *listHead(o) : nullptr;
  for (; i && n > 1; --n) i = i->next;
  return i;
}

// Records a connection when link is given and removes one when it is null. The sources list kept
// here is what inlet_to walks to update the connections after a change of target.
void inlet_notify(void *x, void *outlet, void *link) {
  auto *i = static_cast<t_inlet *>(x);
  if (!i) return;
  if (link) {
    if (!zel::outlet::isOutlet(outlet)) {
      error("inlet: can only be connected to outlets");
      return;
    }
    for (t_dll *s = i->sources; s; s = s->next.load(std::memory_order_relaxed))
      if (reinterpret_cast<void *>(s->fn) == outlet) {
        bug("inlet_notify: already in table");
        break;
      }
    // The new node is made in front of the current head and then becomes the head itself. If it
    // cannot be made, the list stays as it was.
    auto *s = static_cast<t_dll *>(dll_new(i->sources));
    if (!s) return;
    s->receiver = static_cast<t_object *>(link);
    s->fn = reinterpret_cast<method>(outlet);
    i->sources = s;
    return;
  }
  for (t_dll *s = i->sources; s; s = s->next.load(std::memory_order_relaxed)) {
    if (reinterpret_cast<void *>(s->fn) != outlet) continue;
    // The head must move on before the node is freed, or sources would be left pointing at freed
    // memory.
    if (i->sources == s) i->sources = s->next.load(std::memory_order_relaxed);
    freeobject(&s->ob);
    return;
  }
  // Reached only when no entry names the outlet. The class names of the outlets that are listed
  // follow, to help trace the mismatch.
  bug("disconnect: not in inlet");
  object_post(nullptr, "inlet:");
  for (t_dll *s = i->sources; s; s = s->next.load(std::memory_order_relaxed)) {
    post(" ");
    post("%s", className(reinterpret_cast<t_object *>(s->fn)));
  }
}

void inlet_free(void *x) {
  auto *i = static_cast<t_inlet *>(x);
  // The store is still here only if no other entry took it over: c_inlet_new, inlet_append and
  // inlet_delete clear the pointer when they move it.
  if (i->store) {
    zel::obex::freeWord(i->store);
    i->store = nullptr;
  }
  while (t_dll *s = i->sources) {
    // The next node is read before the current one is freed; afterwards its next field could no
    // longer be used.
    i->sources = s->next.load(std::memory_order_relaxed);
    freeobject(&s->ob);
  }
  if (!i->owner) return;
  t_inlet **place = listHead(i->owner);
  while (*place && *place != i) place = &(*place)->next;
  // The walk stops at the slot that points to this inlet, be it the list head or a next field, so
  // one assignment unlinks it in both cases.
  if (*place)
    *place = i->next;
  else
    bug("inlet: %s: didn't find it", className(i->owner));
  zel::outlet::inletsChanged();
}

// Removes one inlet from an owner that lives on. Unlike a plain free, it first has the patcher
// drop the lines to the inlet and saves the extension store, which inlet_free would otherwise
// release.
void inlet_delete(void *x) {
  auto *i = static_cast<t_inlet *>(x);
  if (!i) return;
  t_object *o = i->owner;
  if (o) {
    t_object *patcher = nullptr, *box = nullptr;
    object_obex_lookup(o, ps_pound_P, &patcher);
    object_obex_lookup(o, ps_pound_B, &box);
    // Must run before the inlet is freed, because the patcher is handed the inlet to find its
    // lines. An owner lacking a patcher or a box skips this.
    if (patcher && box)
      object_method_imp(patcher, ps_freelinesconnectedto, box, nullptr, i, nullptr, nullptr, nullptr,
                        nullptr, nullptr);
  }
  if (i->store) {
    // The following inlet is about to become the first entry, which is where the store is looked
    // for. If there is none, a container takes on that part.
    if (i->next) {
      i->next->store = i->store;
    } else if (auto *container = reinterpret_cast<t_inlet *>(obex_container_new(o))) {
      // It takes the inlet's place once the inlet leaves the list.
      container->store = i->store;
      // inlet_free writes next into the slot that held the inlet, which makes the container the
      // owner's list head.
      i->next = container;
    }
    i->store = nullptr;
  }
  freeobject(reinterpret_cast<t_object *>(i));
}

// Writes only for indexes other than 0. For the leftmost inlet the caller's value stays, so the
// caller must set it beforehand.
void stdinletinfo(t_object *, void *, long index, char *cold) {
  if (index != 0 && cold) *cold = 1;
}

void inlet_bang(void *x) {
  auto *i = static_cast<t_inlet *>(x);
  t_symbol *bang = s_bang;
  // A typed inlet takes only the bang its selector names. An untyped one passes it on, calling
  // proxy_bang directly for a plain proxy and so avoiding the method lookup; without a target the
  // bang is dropped.
  if (i->selector) {
    if (i->selector == bang)
      invoke(i->fn, i->target);
    else
      wrongMessage(i, "inlet: bang: wrong message %s");
    return;
  }
  if (!i->target) return;
  if (zel::outlet::plainProxy(i->target))
    proxy_bang(i->target);
  else
    invoke(targetFn(i->target, bang), i->target);
}

void inlet_int(void *x, t_atom_long value) {
  auto *i = static_cast<t_inlet *>(x);
  // An untyped inlet before a proxy first: the road of every cold inlet.
  if (t_object *target = i->target; !i->selector && zel::outlet::plainProxy(target)) return proxy_int(target, value);
  // Int and float inlets accept each other's numbers. An int of 3 reaches a float inlet's function
  // as 3.0, since that function takes a double; any other selector is reported as an error.
  if (i->selector == s_int)
    invoke(i->fn, i->target, value);
  else if (i->selector == s_float)
    invoke(i->fn, i->target, (double)value);
  else if (i->selector)
    wrongMessage(i, "inlet: int: wrong message or type %s");
  else if (i->target)
    invoke(targetFn(i->target, s_int), i->target, value);
}

void inlet_float(void *x, double value) {
  auto *i = static_cast<t_inlet *>(x);
  if (t_object *target = i->target; !i->selector && zel::outlet::plainProxy(target)) return proxy_float(target, value);
  // Mirrors inlet_int: a float inlet passes the value unchanged, while an int inlet's function
  // takes an integer, so the value goes through truncatedLong first.
  if (i->selector == s_float)
    invoke(i->fn, i->target, value);
  else if (i->selector == s_int)
    invoke(i->fn, i->target, zel::dispatch::truncatedLong(value));
  else if (i->selector)
    wrongMessage(i, "inlet: float: wrong message or type %s");
  else if (i->target)
    invoke(targetFn(i->target, s_float), i->target, value);
}

void inlet_fixfix(void *x, t_atom_long a, t_atom_long b) {
  auto *i = static_cast<t_inlet *>(x);
  // No conversion is made here: a typed inlet must have exactly this selector.
  if (i->selector == ps_fixfix)
    invoke(i->fn, i->target, a, b);
  else if (i->selector)
    wrongMessage(i, "inlet: fixfix: wrong message or type %s");
  else if (i->target)
    invoke(targetFn(i->target, ps_fixfix), i->target, a, b);
}

void inlet_list(void *x, t_symbol *, short count, t_atom *atoms) {
  auto *i = static_cast<t_inlet *>(x);
  t_symbol *list = ps_list;
  if (i->selector == list) {
    // The stored function is called directly with the count widened to long, whereas an untyped
    // inlet goes through the target's typed method entry.
    invoke(i->fn, i->target, list, (long)count, atoms);
  } else if (i->selector) {
    object_error(i->owner, "inlet: list: wrong message or type");
  } else if (i->target) {
    if (t_messlist *m = typedmess_lookup(i->target, list, 0)) typedmess_fun(i->target, m, list, count, atoms);
  }
}

void inlet_anything(void *x, t_symbol *s, short count, t_atom *atoms) {
  auto *i = static_cast<t_inlet *>(x);
  // A typed inlet passes on only the message equal to its selector. An untyped one lets the
  // target's method table decide, and calls nothing when the lookup finds no entry.
  if (i->selector) {
    if (i->selector == s)
      invoke(i->fn, i->target, s, (long)count, atoms);
    else
      object_error(i->owner, "inlet: wrong message or type");
  } else if (i->target) {
    if (t_messlist *m = typedmess_lookup(i->target, s, 0)) typedmess_fun(i->target, m, s, count, atoms);
  }
}

// Answers whether a connection may carry message s: 0 accepts, 1 refuses.
long inlet_checkin(void *x, t_symbol *s) {
  auto *i = static_cast<t_inlet *>(x);
  if (i->selector) {
    if (s == i->selector) return 0;
    // Either number type suits the other's inlet, because inlet_int and inlet_float convert
    // between them.
    bool numbers = (s == ps_int || s == ps_float) && (i->selector == ps_int || i->selector == ps_float);
    if (numbers) return 0;
    if (s == ps_list && (i->selector == ps_int || i->selector == ps_float)) return 0;
    return 1;
  }
  if (!i->target) return 0;
  if (!isLive(i->target)) {
    bug("zgetfn (%s): corrupt object", ps_checkin->s_name);
    return 0;
  }
  // A target without a checkin method has no say, so the message is accepted; otherwise its answer
  // is returned as it is.
  if (!getfn_shared(i->target, ps_checkin)) return 0;
  return (long)(t_ptr_int)object_method_imp(i->target, ps_checkin, s, nullptr, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr);
}

}  // extern "C"
