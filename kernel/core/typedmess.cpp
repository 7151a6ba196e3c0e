// Typed dispatch: finding the record for a selector in dispatch order (the
// object's own methods, attribute names, "obj:" selectors of registered
// objects, "anything"), converting the atoms to its argument types and
// calling it. Nothing here locks or allocates, except that a registered-
// object selector with more than one atom takes a temporary atom block.
// Conversion writes into a buffer on the caller's stack, so dispatch is
// re-entrant and methods may send further messages.

#include "kernel/core/typedmess_internal.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "kernel/core/class_internal.h"
#include "kernel/core/obex_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::classes::fromObject;
using zel::dispatch::isLive;

// Room for the seven declared types and the terminator.
constexpr int kArgumentBuffer = 8;
constexpr int kMaxDeclaredTypes = 7;
// Atoms a rewritten registered-object call keeps on the stack.
constexpr long kStackPair = 2;
constexpr char kRegisteredPrefix[] = "obj:";
constexpr size_t kRegisteredPrefixLength = sizeof kRegisteredPrefix - 1;
// Hash-table flag: the store never frees the value.
constexpr long kPlainValue = 2;

std::atomic<void *> g_newest{nullptr};  // g_zel_newest

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// Compared a character at a time: every message asks, and almost every
// selector differs at the first character.
bool registeredSelector(const t_symbol *s) {
  const char *n = s->s_name;
  for (size_t i = 0; i < kRegisteredPrefixLength; ++i)
    if (n[i] != kRegisteredPrefix[i]) return false;
  return true;
}

// "obj:<space>:<name>" split and resolved to the object registered there;
// false when the text is not of that form or nothing is registered there.
struct Registered {
  t_symbol *space;
  t_symbol *name;
  t_object *object;
};

bool resolveRegistered(t_symbol *s, Registered &out) {
  if (!registeredSelector(s)) return false;
  return reg_object_singlesym_split_resolve(s, &out.space, &out.name, &out.object) == KERR_NONE && out.object;
}

// Look-up step for a registered-object selector: the receiver's method
// named after the registered object's class, unless that is "anything".
t_messlist *registeredRecord(t_object *x, t_symbol *s) {
  Registered r;
  if (!resolveRegistered(s, r)) return nullptr;
  t_symbol *cname = object_classname(r.object);
  if (cname == ps_) return nullptr;
  t_messlist *m;
  if (cname == ps_atomarray) {
    m = typedmess_lookup(x, ps_array, 0);
    if (!m) m = typedmess_lookup(x, ps_atomarray, 0);
  } else {
    m = typedmess_lookup(x, cname, 0);
  }
  return m != class_fastmess(fromObject(x), ps_anything) ? m : nullptr;
}

// The object's own record: per-object methods, or the class's records. An
// untyped record gives way to its typed wrapper.
t_messlist *ownRecord(t_object *x, t_class *c, t_symbol *s, bool &found) {
  if (c->flags & CLASS_FLAG_OBJECT_METHOD) {
    t_object *mo = object_getmethod_object(x, s);
    found = mo != nullptr;
    if (!mo) return nullptr;
    t_messlist *m = method_object_getmesslist(mo);
    return m->argtypes[0] == atomtype_cant ? object_typedwrapper_get(x, m->selector) : m;
  }
  t_messlist *m = class_fastmess(c, s);
  found = m != nullptr;
  if (m && m->argtypes[0] == atomtype_cant) {
    if (t_messlist *wrapper = class_typedwrapper_get(c, s)) return wrapper;
  }
  return m;
}

bool placeholder(const t_atom &a) {
  return a.a_type == atomtype_sym && a.a_w.w_sym && a.a_w.w_sym->s_name[0] == '#';
}

bool toObject(const t_atom &in, t_atom &out) {
  if (in.a_type == atomtype_obj) return true;
  if (in.a_type != atomtype_sym || !in.a_w.w_sym) return false;
  t_object *bound = in.a_w.w_sym->s_thing;
  if (!bound) {
    error("%s: no such object", in.a_w.w_sym->s_name);
    return false;
  }
  if (bound->o_magic != OBJECT_MAGIC) {
    bug("%s: garbage object", in.a_w.w_sym->s_name);
    return false;
  }
  out.a_type = atomtype_obj;
  out.a_w.w_obj = bound;
  return true;
}

// Converts one atom to a declared type (1 to 7); false when it cannot.
bool convertOne(int type, const t_atom &in, t_atom &out) {
  out = in;
  switch (type) {
    case atomtype_long:
    case atomtype_deflong:
      out.a_type = atomtype_long;
      if (in.a_type == atomtype_long) return true;
      if (in.a_type == atomtype_float) {
        out.a_w.w_long = zel::dispatch::truncatedLong(in.a_w.w_float);
        return true;
      }
      out.a_w.w_long = 0;
      return placeholder(in);
    case atomtype_float:
    case atomtype_deffloat:
      out.a_type = atomtype_float;
      if (in.a_type == atomtype_float) return true;
      if (in.a_type == atomtype_long) {
        out.a_w.w_float = (t_atom_float)in.a_w.w_long;
        return true;
      }
      out.a_w.w_float = 0.0;
      return placeholder(in);
    case atomtype_sym:
    case atomtype_defsym:
      return in.a_type == atomtype_sym;
    case atomtype_obj:
      return toObject(in, out);
    default:
      return false;
  }
}

// The object a refusal is reported for: an inlet reports for its owner.
t_object *reportTarget(t_object *x) {
  if (object_classname(x) != ps_inlet) return x;
  return reinterpret_cast<t_obex_container *>(x)->owner;
}

// A registered-object selector rewritten for the call (see typedmess_fun).
struct Rewrite {
  t_atom pair[kStackPair];
  t_atom *block = nullptr;
  ~Rewrite() {
    if (block) atom_dynamic_end(pair, block);
  }
  Rewrite() = default;
  Rewrite(const Rewrite &) = delete;
  Rewrite &operator=(const Rewrite &) = delete;
};

void rewriteRegistered(t_messlist *m, t_symbol *&s, long &count, t_atom *&atoms, Rewrite &rw) {
  Registered r;
  if (!resolveRegistered(s, r)) return;
  if (r.space == ps_dictionary || r.space == ps_array || r.space == ps_string) {
    t_atom *all = atom_dynamic_start(rw.pair, kStackPair, count + 1);
    if (!all) return;
    if (all != rw.pair) rw.block = all;
    atom_setsym(&all[0], s);
    if (count > 0) std::memcpy(all + 1, atoms, (size_t)count * sizeof(t_atom));
    s = m->selector;
    atoms = all;
    ++count;
  } else if (count == 0) {
    atom_setsym(&rw.pair[0], r.name);
    s = m->selector;
    atoms = rw.pair;
    count = 1;
  }
}

void *madeNew(void *made) {
  g_newest.store(made, std::memory_order_relaxed);
  return made;
}

void *callConverted(t_object *x, bool creating, t_messlist *m, t_symbol *s, int n, const t_atom *buffer) {
  if (creating) return madeNew(funcall(m->function, s, n, buffer));
  return ob_funcall(m->function, x, s, n, buffer);
}

// A refused call: recorded in the creation object's store for the
// placeholder box to report, or posted for an ordinary receiver.
void refuse(t_object *x, bool creating, t_object *creator, t_symbol *s, bool missing) {
  if (creating) {
    if (creator)
      object_obex_storeflags(creator, missing ? ps_missingarguments : ps_badarguments,
                             reinterpret_cast<t_object *>(s), kPlainValue);
    return;
  }
  object_error(reportTarget(x),
               missing ? "missing arguments for message \"%s\"" : "bad arguments for message \"%s\"", text(s));
}

}  // namespace

namespace zel::dispatch {

void *newest() { return g_newest.load(std::memory_order_relaxed); }

std::atomic<void *> *newestAddress() { return &g_newest; }

t_atom_long truncatedLong(double v) {
  constexpr double kLimit = 9223372036854775807.0;
  if (std::isnan(v)) return 0;
  if (v >= kLimit) return std::numeric_limits<t_atom_long>::max();
  if (v <= -kLimit) return std::numeric_limits<t_atom_long>::min();
  return (t_atom_long)v;
}

}  // namespace zel::dispatch

t_messlist *typedmess_lookup_quiet(t_object *x, t_symbol *s, long exact) {
  if (!isLive(x)) {
    bug("typedmess: %s: corrupt object", text(s));
    return nullptr;
  }
  if (!s) return nullptr;
  t_class *c = fromObject(x);
  bool found = false;
  t_messlist *m = ownRecord(x, c, s, found);
  if (found) return m;
  bool consulted = false;
  if (!(c->flags & CLASS_FLAG_NOATTRIBUTES)) {
    if (t_messlist *attr = zel::dispatch::attributeRecord(x, s, consulted)) return attr;
  }
  if (exact && !consulted) return nullptr;
  if (registeredSelector(s)) {
    if (t_messlist *reg = registeredRecord(x, s)) return reg;
  }
  return class_fastmess(c, ps_anything);
}

t_messlist *typedmess_lookup(t_object *x, t_symbol *s, long exact) {
  t_messlist *m = typedmess_lookup_quiet(x, s, exact);
  if (!m && isLive(x)) object_error(x, "doesn't understand \"%s\"", text(s));
  return m;
}

long typedmess_checkandconverttypes(const t_messlist *m, long count, const t_atom *atoms, int *outcount,
                                    t_atom *buffer) {
  int i = 0;
  for (; i < count; ++i) {
    int type = i < kMaxDeclaredTypes ? (unsigned char)m->argtypes[i] : (int)atomtype_nothing;
    if (type == atomtype_nothing) {
      *outcount = i;
      return -2;
    }
    if (type > atomtype_defsym) {
      bug("unknown message argument type");
      return -1;
    }
    if (!convertOne(type, atoms[i], buffer[i])) return -1;
  }
  for (; i < kMaxDeclaredTypes && m->argtypes[i] != atomtype_nothing; ++i) {
    switch (m->argtypes[i]) {
      case atomtype_deflong:
        atom_setlong(&buffer[i], 0);
        break;
      case atomtype_deffloat:
        atom_setfloat(&buffer[i], 0.0);
        break;
      case atomtype_defsym:
        atom_setsym(&buffer[i], ps_);
        break;
      default:
        return -3;
    }
  }
  *outcount = i;
  return 0;
}

void *typedmess_fun(t_object *x, t_messlist *m, t_symbol *s, long count, t_atom *atoms) {
  if (!m) return nullptr;
  count = (short)count;
  t_object *creator = zel::dispatch::creationObject();
  bool creating = !x || x == creator;
  t_object *receiver = x ? x : creator;
  Rewrite rw;
  if (s && registeredSelector(s) && receiver &&
      m != class_fastmess(fromObject(receiver), ps_anything))
    rewriteRegistered(m, s, count, atoms, rw);

  if (m->argtypes[0] == atomtype_gimme) {
    if (creating) return madeNew(zel::invoke(m->function, s, count, atoms));
    return zel::invoke(m->function, x, s, count, atoms);
  }
  t_atom buffer[kArgumentBuffer];
  int converted = 0;
  long result = typedmess_checkandconverttypes(m, count, atoms, &converted, buffer);
  switch (result) {
    case 0:
      return callConverted(x, creating, m, s, converted, buffer);
    case -3:
    case -1:
      refuse(x, creating, creator, s, result == -3);
      return nullptr;
    case -2:
      if (!creating) {
        object_warn(reportTarget(x), "extra arguments for message \"%s\"", text(s));
        return callConverted(x, false, m, s, converted, buffer);
      } else {
        void *made = callConverted(x, true, m, s, converted, buffer);
        if (made)
          object_warn(static_cast<t_object *>(made), "extra arguments creating object");
        else
          object_warn(creator, "extra arguments for message \"%s\"", text(s));
        return made;
      }
    default:
      return nullptr;
  }
}

extern "C" {

void *typedmess(t_object *x, t_symbol *s, long count, t_atom *atoms) {
  t_messlist *m = typedmess_lookup(x, s, 0);
  return m ? typedmess_fun(x, m, s, count, atoms) : nullptr;
}

}  // extern "C"
