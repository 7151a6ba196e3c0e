// Listing an object's attributes, the per-object marks (invisible,
// disabled, frozen) that the inspector and the patcher read, and the
// predicates built on the attributes of attributes.

#include <cstring>

#include "kernel/core/attr_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_attr_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/linklist.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace {

// Mark tables are small: a handful of attributes per object get marks.
constexpr long kMarkSlots = 3;

t_hashtab *storedTable(void *x, t_symbol *key) {
  t_object *table = nullptr;
  object_obex_lookup(x, key, &table);
  return reinterpret_cast<t_hashtab *>(table);
}

bool inTable(t_hashtab *table, t_symbol *key) {
  t_object *v = nullptr;
  return table && hashtab_lookup(table, key, &v) == 0;
}

t_class *classOf(void *x) { return object_class(x); }

// The object's mark table, or for a user-interface object without one the
// table of the object its box holds.
t_hashtab *markTable(void *x, t_symbol *key) {
  if (t_hashtab *own = storedTable(x, key)) return own;
  t_class *c = classOf(x);
  if (!c || !(c->flags & CLASS_FLAG_UI)) return nullptr;
  t_object *held = zelcore_jbox_get_object(static_cast<t_object *>(x));
  return held && held != x ? storedTable(held, key) : nullptr;
}

long markOf(void *x, t_symbol *name, const char *tableKey, const char *attrKey) {
  t_hashtab *table = markTable(x, gensym(tableKey));
  t_atom_long value = 0;
  if (table && hashtab_lookuplong(table, name, &value) == 0) return value ? 1 : 0;
  return object_attr_attr_getlong(x, name, gensym(attrKey)) ? 1 : 0;
}

t_zel_err setMark(void *x, t_symbol *name, long flag, const char *tableKey, const char *message) {
  t_object *attr = object_attr_get(x, name);
  if (!attr) return KERR_GENERIC;
  t_symbol *key = gensym(tableKey);
  t_hashtab *table = storedTable(x, key);
  if (!table) {
    if (!(table = hashtab_new(kMarkSlots))) return KERR_GENERIC;
    if (object_obex_storeflags(x, key, reinterpret_cast<t_object *>(table), 0) != KERR_NONE) {
      freeobject(reinterpret_cast<t_object *>(table));
      return KERR_GENERIC;
    }
  }
  hashtab_storeflags(table, name, reinterpret_cast<t_object *>((t_ptr_int)(flag ? 1 : 0)), ownflag_data);
  object_notify(x, gensym(message), attr);
  return KERR_NONE;
}

// The object's own copy of the attribute, made when missing.
t_object *localCopy(void *x, t_symbol *name) {
  if (object_attr_enforcelocal(x, name) != KERR_NONE) return nullptr;
  t_object *copy = nullptr;
  hashtab_lookup(storedTable(x, ps_attributes), name, &copy);
  return copy;
}

t_zel_err freezeNew(void *x, t_symbol *name, long freeze, long count, t_atom *value) {
  t_object *held = attribute_new_atoms("freezevalue", ps_atom, 0, count, value);
  t_object *mark = attribute_new_long("frozen", ps_char, 0, freeze);
  t_object *copy = held && mark ? localCopy(x, name) : nullptr;
  if (!copy) {
    if (held) freeobject(held);
    if (mark) freeobject(mark);
    return KERR_GENERIC;
  }
  object_addattr(copy, held);
  object_addattr(copy, mark);
  return KERR_NONE;
}

bool userListed(void *x, t_symbol *name, long flags, t_hashtab *classTable) {
  if (object_attr_attr_getsym(x, name, ps_alias)) return false;
  if (!object_attr_usercanget(x, name)) return false;
  if ((flags & 1) && object_attr_attr_getlong(x, name, ps_jboxattr)) return false;
  if (!object_attr_usercanset(x, name)) return false;
  if (object_attr_getinvisible(x, name) || object_attr_attr_getlong(x, name, ps_hidefromquickref)) return false;
  if ((char)object_attr_attr_getlong(x, name, ps_obsolete)) return false;
  if ((flags & 2) && (inTable(classTable, name) || name == ps_autosave)) return false;
  return true;
}

}  // namespace

t_zel_err object_attr_getvalueof_frozen(void *x, t_symbol *name, long frozenonly, long *count, t_atom **atoms) {
  t_object *attr = object_attr_get(x, name);
  if (attr && object_attr_getlong(attr, ps_frozen))
    return object_attr_getvalueof_imp(attr, ps_freezevalue, count, atoms, 0);
  if (frozenonly) return KERR_GENERIC;
  return object_attr_getvalueof_imp(x, name, count, atoms, 0);
}

t_zel_err object_attr_cleanall(void *x) {
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &n, &names);
  for (long i = 0; i < n && names; ++i) {
    if (t_object *attr = object_attr_get(x, names[i])) zel::attr::clearModified(reinterpret_cast<t_attribute *>(attr));
  }
  sysmem_freeptr(names);
  return KERR_NONE;
}

long object_attr_hasdefault(void *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  if (!attr) return 0;
  return object_attr_get(attr, ps_default) || object_attr_get(attr, ps_defaultname) ? 1 : 0;
}

long object_attr_inspectable(void *x, t_symbol *name) {
  if (!object_attr_get(x, name)) return 0;
  return object_attr_usercanget(x, name) && !object_attr_attr_getsym(x, name, ps_alias) &&
                 !object_attr_getinvisible(x, name) && !object_attr_attr_getlong(x, name, ps_dynamicattr)
             ? 1
             : 0;
}

long object_attr_unique(void *x, t_symbol *name) { return object_attr_attr_getlong(x, name, ps_unique) ? 1 : 0; }

long object_attr_numeric(void *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  if (!attr) return 0;
  if ((t_atom_long)(t_ptr_int)object_method(attr, ps_getsize) > 1) return 0;
  auto *type = static_cast<t_symbol *>(object_method(attr, ps_gettype));
  if (type == ps_float64 || type == ps_float32 || type == ps_atom_float) return 2;
  if (type == ps_char || type == ps_long || type == ps_atom_long) return 1;
  return 0;
}

long object_attr_instanceattr(void *x, t_symbol *name) {
  return object_attr_attr_getlong(x, name, ps_instanceattr) ? 1 : 0;
}

long object_attr_jboxattr(void *x, t_symbol *name) {
  return object_attr_attr_getlong(x, name, ps_jboxattr) ? 1 : 0;
}

long object_attr_disabled(void *x, t_symbol *name) { return object_attr_getdisabled(x, name); }

long object_attr_frozen(void *x, t_symbol *name) { return object_attr_attr_getlong(x, name, ps_frozen) ? 1 : 0; }

t_atom_long object_attr_attr_getlong(void *x, t_symbol *attrname, t_symbol *name) {
  t_object *attr = object_attr_get(x, attrname);
  return attr ? object_attr_getlong(attr, name) : 0;
}

t_symbol *object_attr_attr_getsym(void *x, t_symbol *attrname, t_symbol *name) {
  t_object *attr = object_attr_get(x, attrname);
  if (!attr) return nullptr;
  t_atom a;
  long n = 1;
  t_atom *ap = &a;
  if (object_attr_getvalueof_imp(attr, name, &n, &ap, 0) != KERR_NONE || n < 1) {
    if (ap != &a) sysmem_freeptr(ap);
    return nullptr;
  }
  t_symbol *s = ap[0].a_type == atomtype_sym ? ap[0].a_w.w_sym : nullptr;
  if (ap != &a) sysmem_freeptr(ap);
  return s && s != ps_ ? s : nullptr;
}

extern "C" {

t_zel_err object_attr_getnames(void *x, long *count, t_symbol ***names) {
  if (!count || !names) return KERR_NONE;
  t_class *c = classOf(x);
  if (!c) {
    *count = 0;
    *names = nullptr;
    return KERR_NONE;
  }
  if (c->flags & CLASS_FLAG_NOATTRIBUTES) return KERR_NONE;
  if (method hook = object_attr_classhook(static_cast<t_object *>(x), &c->attr_getnames_cache, ps_attr_getnames))
    return zel::invoke<t_zel_err>(hook, x, count, names);
  long nc = 0, no = 0;
  t_symbol **shared = nullptr, **own = nullptr;
  if (c->attributes) hashtab_getkeys(c->attributes, &nc, &shared);
  t_hashtab *ownTable = storedTable(x, ps_attributes);
  if (ownTable) hashtab_getkeys(ownTable, &no, &own);
  if (!own || no == 0) {
    sysmem_freeptr(own);
    *count = shared ? nc : 0;
    *names = shared;
    return KERR_NONE;
  }
  auto *all = static_cast<t_symbol **>(sysmem_newptr((nc + no) * (t_ptr_size)sizeof(t_symbol *)));
  long n = 0;
  if (all) {
    for (long i = 0; i < nc; ++i) all[n++] = shared[i];
    for (long i = 0; i < no; ++i)
      if (!inTable(c->attributes, own[i])) all[n++] = own[i];
  }
  sysmem_freeptr(shared);
  sysmem_freeptr(own);
  *count = all ? n : 0;
  *names = all;
  return KERR_NONE;
}

void object_getattrlist(void *x, long flags, t_linklist **list) {
  if (!x || !list) return;
  if (!*list) {
    if (!(*list = linklist_new_locktype(0))) return;
    // The list holds symbols: freeing it must never free them.
    linklist_flags(*list, ownflag_data);
  }
  long n = 0;
  t_symbol **names = nullptr;
  object_attr_getnames(x, &n, &names);
  t_class *c = classOf(x);
  for (long i = 0; i < n && names; ++i) {
    if (userListed(x, names[i], flags, c ? c->attributes : nullptr)) linklist_append(*list, names[i]);
  }
  sysmem_freeptr(names);
}

long object_attr_usercanget(void *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  return attr ? (long)(t_ptr_int)object_method(attr, ps_usercanget) : 0;
}

long object_attr_usercanset(void *x, t_symbol *name) {
  t_object *attr = object_attr_get(x, name);
  return attr ? (long)(t_ptr_int)object_method(attr, ps_usercanset) : 0;
}

long object_attr_getinvisible(void *x, t_symbol *name) { return markOf(x, name, "invisibleattrs", "invisible"); }

long object_attr_getdisabled(void *x, t_symbol *name) { return markOf(x, name, "disabledattrs", "disabled"); }

t_zel_err object_attr_setinvisible(void *x, t_symbol *name, long flag) {
  return setMark(x, name, flag, "invisibleattrs", "attr_setinvisible");
}

t_zel_err object_attr_setdisabled(void *x, t_symbol *name, long flag) {
  return setMark(x, name, flag, "disabledattrs", "attr_setdisabled");
}

t_zel_err object_attr_freeze(void *x, t_symbol *name, long freeze) {
  t_object *attr = object_attr_get(x, name);
  if (!attr) return KERR_GENERIC;
  long n = 0;
  t_atom *value = nullptr;
  object_attr_getvalueof_imp(x, name, &n, &value, 0);
  t_zel_err err = KERR_NONE;
  if (object_attr_get(attr, ps_frozen)) {
    object_attr_setlong(attr, ps_frozen, freeze);
    if (freeze) object_attr_setvalueof_imp(attr, ps_freezevalue, n, value, 0);
  } else if (!freeze) {
    err = KERR_GENERIC;
  } else {
    freezeNew(x, name, freeze, n, value);
  }
  sysmem_freeptr(value);
  if (err == KERR_NONE) object_notify(x, ps_attr_freeze, attr);
  return err;
}

}  // extern "C"
