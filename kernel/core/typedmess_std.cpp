// Ready-made handlers built on typed dispatch: the default handling of
// "list" (spread over the object's inlets when it has no "list" method),
// a "float" method that falls back to "int", and "sendbox", which hands a
// message to the box that holds an object.

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/atom.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::invoke;
using zel::classes::fromObject;
using zel::dispatch::isLive;

void *const kNotSent = reinterpret_cast<void *>(-1);

// Made once at load (gensym works before start-up).
t_symbol *const s_list = ps_list;

// The first inlet object of the object's inlet list; none while the list
// starts with the extension-store container.
t_object *firstInlet(t_object *x) {
  auto *first = static_cast<t_object *>(x->o_inlet);
  if (!first || object_classname(first) == ps_obex_container) return nullptr;
  return first;
}

t_object *nextInlet(t_object *inlet) {
  return static_cast<t_object *>(reinterpret_cast<t_obex_container *>(inlet)->next);
}

// An integer through the inlet's "int" method, a float through its "float"
// method; other atoms are not delivered.
void toInlet(t_object *inlet, const t_atom &a) {
  if (a.a_type == atomtype_long) {
    if (method f = getfn_shared(inlet, ps_int)) invoke(f, inlet, a.a_w.w_long);
  } else if (a.a_type == atomtype_float) {
    if (method f = getfn_shared(inlet, ps_float)) invoke(f, inlet, (double)a.a_w.w_float);
  }
}

// The first atom of a spread list to the object's own "int" or "float".
void toObject(t_object *x, const t_atom &a, bool freed) {
  t_symbol *s = a.a_type == atomtype_float ? ps_float : a.a_type == atomtype_long ? ps_int : nullptr;
  if (!s) return;
  if (freed) {
    // The object went while its inlets were served: reading it now would
    // touch freed memory, so it counts as invalid without a look.
    bug("getfn (%s): corrupt object", s->s_name);
    return;
  }
  method f = getfn(x, s);
  if (a.a_type == atomtype_float)
    invoke(f, x, (double)a.a_w.w_float);
  else
    invoke(f, x, a.a_w.w_long);
}

void spread(t_object *x, long count, const t_atom *atoms) {
  zel::object::FreeWatch watch(x);
  if (count >= 2) {
    t_object *inlet = firstInlet(x);
    for (long i = 1; i < count && inlet; ++i) {
      // Taken first: an inlet may remove itself while it delivers.
      t_object *next = nextInlet(inlet);
      toInlet(inlet, atoms[i]);
      if (watch.freed()) break;
      inlet = next;
    }
  }
  toObject(x, atoms[0], watch.freed());
}

}  // namespace

void *stdfloat(t_object *x, double value) {
  method f = egetfn(x, ps_int);
  return invoke(f, x, zel::dispatch::truncatedLong(value));
}

void *object_sendbox(t_object *x, t_symbol *, long count, t_atom *atoms) {
  t_object *box = nullptr;
  object_obex_lookup(x, ps_pound_B, &box);
  if (count <= 0 || !box) return kNotSent;
  t_symbol *selector = atom_getsym(&atoms[0]);
  if (!selector || selector == ps_) return kNotSent;
  if (!box->o_messlist) {
    warn("method %s called on invalid object", selector->s_name);
    return kNotSent;
  }
  t_messlist *m = typedmess_lookup(box, selector, 0);
  if (!m) return kNotSent;
  int first = (unsigned char)m->argtypes[0];
  if (first == atomtype_cant || first == atomtype_gimmeback) return kNotSent;
  if (first == atomtype_gimme || (first >= atomtype_defer && first <= atomtype_usurp_low))
    invoke(m->function, box, selector, count - 1, atoms + 1);
  else
    typedmess_fun(box, m, selector, count - 1, atoms + 1);
  return nullptr;
}

extern "C" {

void stdlist(t_object *x, t_symbol *s, long count, t_atom *atoms) {
  if (count <= 0 || !atoms) return;
  // Every "list" delivery comes here: a live object of a class with its
  // own "list" record is served without further asking.
  if (isLive(x)) {
    t_class *c = fromObject(x);
    if (!c->short_header && !(c->flags & CLASS_FLAG_OBJECT_METHOD)) {
      t_messlist *m = zel::classes::fixedRecord<zel::classes::kFixedList>(c, s_list);
      if (!m) m = class_fastmess(c, s_list);
      if (m && m->function) {
        invoke(m->function, x, s, count, atoms);
        return;
      }
    }
  }
  if (!x || !x->o_messlist) {
    bug("zgetfn (%s): corrupt object", ps_list->s_name);
    return;
  }
  if (fromObject(x)->short_header) {
    invoke(getfn(x, ps_list), x, s, count, atoms);
    return;
  }
  if (!isLive(x)) {
    bug("zgetfn (%s): corrupt object", ps_list->s_name);
    return;
  }
  if (method f = getfn_shared(x, ps_list)) {
    invoke(f, x, s, count, atoms);
    return;
  }
  spread(x, count, atoms);
}

}  // extern "C"
