// Method look-up on the class tables, argument conversion and the typed
// call of one record. Nothing here locks: class tables are read as they
// stand, and conversion writes into the caller's buffer.
//
// A first form: typed dispatch by selector (typedmess with attribute names,
// registered-object selectors and "anything") and the object-creation object
// come with the full dispatcher; constructors are called here without one.

#include "kernel/core/typedmess_internal.h"

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;
using zel::classes::fromObject;

// Registered classes with at least this many records are looked up in
// their method-object table instead of scanning the records.
constexpr t_atom_long kHashedRecords = 21;

t_symbol *symFree() {
  static t_symbol *const s = gensym("free");
  return s;
}

bool valid(const t_object *x) { return x && x->o_messlist && x->o_magic == OBJECT_MAGIC; }

bool perObjectMethods(const t_object *x) {
  return fromObject(x)->flags & CLASS_FLAG_OBJECT_METHOD;
}

t_hashtab *storeTable(t_object *x, const char *key) {
  t_object *table = nullptr;
  object_obex_lookup(x, gensym(key), &table);
  return reinterpret_cast<t_hashtab *>(table);
}

t_messlist *recordIn(t_hashtab *table, t_symbol *s) {
  t_object *found = nullptr;
  if (!table || hashtab_lookup(table, s, &found) != 0 || !found) return nullptr;
  return method_object_getmesslist(found);
}

const char *text(const t_symbol *s) { return s ? s->s_name : ""; }

// Converts one atom to a declared type; false when it cannot.
bool convertOne(char type, const t_atom &in, t_atom &out) {
  out = in;
  switch (type) {
    case atomtype_long:
    case atomtype_deflong:
      if (in.a_type == atomtype_long) return true;
      out.a_type = atomtype_long;
      if (in.a_type == atomtype_float) {
        out.a_w.w_long = (t_atom_long)in.a_w.w_float;
        return true;
      }
      out.a_w.w_long = 0;
      return in.a_type == atomtype_sym && in.a_w.w_sym && in.a_w.w_sym->s_name[0] == '#';
    case atomtype_float:
    case atomtype_deffloat:
      if (in.a_type == atomtype_float) return true;
      out.a_type = atomtype_float;
      if (in.a_type == atomtype_long) {
        out.a_w.w_float = (t_atom_float)in.a_w.w_long;
        return true;
      }
      out.a_w.w_float = 0.0;
      return in.a_type == atomtype_sym && in.a_w.w_sym && in.a_w.w_sym->s_name[0] == '#';
    case atomtype_sym:
    case atomtype_defsym:
      return in.a_type == atomtype_sym;
    case atomtype_obj:
      if (in.a_type == atomtype_obj) return true;
      if (in.a_type != atomtype_sym || !in.a_w.w_sym) return false;
      if (!in.a_w.w_sym->s_thing) {
        error("%s: no such object", in.a_w.w_sym->s_name);
        return false;
      }
      if (!valid(in.a_w.w_sym->s_thing)) {
        error("%s: garbage object", in.a_w.w_sym->s_name);
        return false;
      }
      out.a_type = atomtype_obj;
      out.a_w.w_obj = in.a_w.w_sym->s_thing;
      return true;
    default:
      return false;
  }
}

}  // namespace

t_messlist *typedmess_nonmethod() {
  static t_messlist record = {gensym("nonmethod"), asMethod(method_false), {0}};
  return &record;
}

t_messlist *typedmess_freemethod() {
  static t_messlist record = {symFree(), asMethod(object_free), {0}};
  return &record;
}

t_messlist *class_fastmess(t_class *c, t_symbol *s) {
  if (!c || !s) return nullptr;
  if (c->method_objects && c->method_count >= kHashedRecords) return recordIn(c->method_objects, s);
  t_messlist *records = c->methods;
  if (!records) return nullptr;
  for (t_atom_long i = 0;; ++i) {
    t_symbol *sel = __atomic_load_n(&records[i].selector, __ATOMIC_ACQUIRE);
    if (i > 0 && !sel) return nullptr;
    if (sel == s) return &records[i];
  }
}

method getfn_shared(t_object *x, t_symbol *s) {
  t_messlist *m;
  if (perObjectMethods(x)) {
    t_object *mo = object_getmethod_object(x, s);
    m = mo ? method_object_getmesslist(mo) : nullptr;
  } else {
    m = class_fastmess(fromObject(x), s);
  }
  return m ? m->function : nullptr;
}

long typedmess_checkandconverttypes(const t_messlist *m, long count, const t_atom *atoms, int *outcount,
                                    t_atom *buffer) {
  int i = 0;
  for (; i < count; ++i) {
    char type = i < 7 ? m->argtypes[i] : (char)atomtype_nothing;
    if (type == atomtype_nothing) {
      *outcount = i;
      return -2;
    }
    if (type > atomtype_defsym) {
      error("unknown message argument type");
      return -1;
    }
    if (!convertOne(type, atoms[i], buffer[i])) return -1;
  }
  for (; i < 7 && m->argtypes[i] != atomtype_nothing; ++i) {
    switch (m->argtypes[i]) {
      case atomtype_deflong:
        buffer[i].a_type = atomtype_long;
        buffer[i].a_w.w_long = 0;
        break;
      case atomtype_deffloat:
        buffer[i].a_type = atomtype_float;
        buffer[i].a_w.w_float = 0.0;
        break;
      case atomtype_defsym:
        buffer[i].a_type = atomtype_sym;
        buffer[i].a_w.w_sym = gensym("");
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
  if (m->argtypes[0] == atomtype_gimme) {
    if (!x) return zel::invoke(m->function, s, count, atoms);
    return zel::invoke(m->function, x, s, count, atoms);
  }
  t_atom buffer[8];
  int converted = 0;
  long result = typedmess_checkandconverttypes(m, count, atoms, &converted, buffer);
  if (result == -3 || result == -1) {
    // A refused constructor call is not posted: the creation object records it.
    if (x) object_error(x, result == -3 ? "missing arguments for message \"%s\"" : "bad arguments for message \"%s\"", text(s));
    return nullptr;
  }
  if (result == -2 && x) object_warn(x, "extra arguments for message \"%s\"", text(s));
  if (result != 0 && result != -2) return nullptr;
  if (x) return ob_funcall(m->function, x, s, converted, buffer);
  void *made = funcall(m->function, s, converted, buffer);
  if (result == -2 && made) object_warn(static_cast<t_object *>(made), "extra arguments creating object");
  return made;
}

void *object_sendbox(t_object *x, t_symbol *, long count, t_atom *atoms) {
  t_object *box = nullptr;
  object_obex_lookup(x, gensym("#B"), &box);
  if (count <= 0 || !box || atoms[0].a_type != atomtype_sym || !atoms[0].a_w.w_sym ||
      atoms[0].a_w.w_sym == gensym(""))
    return (void *)-1;
  t_symbol *selector = atoms[0].a_w.w_sym;
  if (!box->o_messlist) {
    warn("method %s called on invalid object", selector->s_name);
    return (void *)-1;
  }
  t_messlist *m = object_mess(box, selector);
  if (!m || !m->function) return (void *)-1;
  char first = m->argtypes[0];
  if (first == atomtype_cant || first == atomtype_gimmeback) return (void *)-1;
  if (first == atomtype_gimme || (first >= atomtype_defer && first <= atomtype_usurp_low))
    zel::invoke(m->function, box, selector, count - 1, atoms + 1);
  else
    typedmess_fun(box, m, selector, count - 1, atoms + 1);
  return nullptr;
}

extern "C" {

t_messlist *class_mess(t_class *c, t_symbol *s) {
  if (!c || !c->methods) return typedmess_nonmethod();
  if (s == symFree()) return typedmess_freemethod();
  return class_fastmess(c, s);
}

t_messlist *object_mess(t_object *x, t_symbol *s) {
  if (!x || !x->o_messlist) return typedmess_nonmethod();
  t_class *c = fromObject(x);
  if (!c || !c->methods) return typedmess_nonmethod();
  if (s == symFree()) return typedmess_freemethod();
  if (perObjectMethods(x)) {
    if (t_messlist *own = recordIn(storeTable(x, "methods"), s)) return own;
  }
  return class_fastmess(c, s);
}

method class_method(t_class *c, t_symbol *s) {
  if (!c || !c->methods) return asMethod(method_false);
  if (s == symFree()) return asMethod(object_free);
  t_messlist *m = class_fastmess(c, s);
  return m ? m->function : asMethod(method_false);
}

t_object *object_getmethod_object(t_object *x, t_symbol *s) {
  if (!x || !s || !valid(x)) return nullptr;
  t_object *mo = nullptr;
  if (t_hashtab *own = storeTable(x, "methods")) hashtab_lookup(own, s, &mo);
  if (!mo) mo = class_getmethod_object(fromObject(x), s);
  return mo;
}

t_messlist *class_typedwrapper_get(t_class *c, t_symbol *s) {
  auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, gensym("typedwrapper")));
  t_object *found = nullptr;
  if (table) hashtab_lookup(table, s, &found);
  return reinterpret_cast<t_messlist *>(found);
}

t_messlist *object_typedwrapper_get(t_object *x, t_symbol *s) {
  if (!valid(x)) return nullptr;
  if (perObjectMethods(x)) {
    t_object *found = nullptr;
    if (t_hashtab *own = storeTable(x, "typedwrapper")) hashtab_lookup(own, s, &found);
    if (found) return reinterpret_cast<t_messlist *>(found);
  }
  return class_typedwrapper_get(fromObject(x), s);
}

method getfn(t_object *x, t_symbol *s) {
  if (!valid(x)) {
    error("getfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  if (method f = getfn_shared(x, s)) return f;
  object_error(x, "doesn't understand \"%s\"", text(s));
  return asMethod(nullfn);
}

method egetfn(t_object *x, t_symbol *s) {
  if (!valid(x)) {
    error("egetfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  method f = getfn_shared(x, s);
  return f ? f : asMethod(nullfn);
}

method zgetfn(t_object *x, t_symbol *s) {
  if (!valid(x)) {
    error("zgetfn (%s): corrupt object", text(s));
    return asMethod(nullfn);
  }
  return getfn_shared(x, s);
}

void *nullfn(void) { return nullptr; }

}  // extern "C"
