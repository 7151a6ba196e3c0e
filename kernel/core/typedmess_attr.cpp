// Attribute names used as messages. A selector names an attribute of the
// class (or one the object carries itself), or "get" followed by such a
// name; the attribute object answers "getmethod" with its setter or getter.
// Typed dispatch sends such selectors to the attribute family through two
// fixed records; direct calls call the accessor themselves.

#include <cstring>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace {

using zel::asMethod;
using zel::classes::fromObject;
using zel::dispatch::isLive;

constexpr char kGetPrefix[] = "get";
constexpr size_t kGetPrefixLength = sizeof kGetPrefix - 1;

void *notConnected(void *, t_symbol *, long, t_atom *) { return nullptr; }

struct AttributeRecords {
  t_messlist getdump;
  t_messlist set;
};

AttributeRecords &records() {
  static AttributeRecords r = [] {
    AttributeRecords made{};
    made.getdump = {ps_g_mess_attr_getdump, asMethod(notConnected), {atomtype_gimme}};
    made.set = {ps_g_mess_attr_setvalueof, asMethod(notConnected), {atomtype_gimme}};
    return made;
  }();
  return r;
}

// The attribute name a selector looks for and the accessor it asks for:
// "get" and a name asks for that name's getter, anything else for the
// setter of the selector itself.
struct Wanted {
  t_symbol *name;
  t_symbol *accessor;
  t_atom_long get;
};

Wanted wanted(t_symbol *s) {
  if (std::strncmp(s->s_name, kGetPrefix, kGetPrefixLength) == 0)
    return {gensym(s->s_name + kGetPrefixLength), ps_get, 1};
  return {s, ps_set, 0};
}

method accessorIn(t_hashtab *table, const Wanted &w, t_object **attr) {
  t_object *found = nullptr;
  if (!table || hashtab_lookup(table, w.name, &found) != 0 || !found) return nullptr;
  *attr = found;
  return reinterpret_cast<method>(object_method(found, ps_getmethod, w.accessor));
}

t_hashtab *ownAttributes(t_object *x) {
  t_object *table = nullptr;
  object_obex_lookup(x, ps_attributes, &table);
  return reinterpret_cast<t_hashtab *>(table);
}

}  // namespace

namespace zel::dispatch {

t_messlist *attributeRecord(t_object *x, t_symbol *s, bool &consulted) {
  consulted = false;
  t_object *attr = nullptr;
  t_atom_long get = 0;
  if (!object_attr_method(x, s, &attr, &get) || !attr) return nullptr;
  consulted = true;
  if (!object_method(attr, get ? ps_usercanget : ps_usercanset)) return nullptr;
  return get ? &records().getdump : &records().set;
}

void setAttributeMessageFunctions(method getdump, method setvalueof) {
  records().getdump.function = getdump ? getdump : asMethod(notConnected);
  records().set.function = setvalueof ? setvalueof : asMethod(notConnected);
}

}  // namespace zel::dispatch

extern "C" {

method object_attr_method(t_object *x, t_symbol *s, t_object **attr, t_atom_long *get) {
  t_object *attrSlot = nullptr;
  t_atom_long getSlot = 0;
  if (!attr) attr = &attrSlot;
  if (!get) get = &getSlot;
  *get = 0;
  if (!s || !isLive(x)) return nullptr;
  t_class *c = fromObject(x);
  if (c->flags & CLASS_FLAG_NOATTRIBUTES) return nullptr;
  *attr = nullptr;
  Wanted w = wanted(s);
  *get = w.get;
  if (method m = accessorIn(c->attributes, w, attr)) return m;
  return accessorIn(ownAttributes(x), w, attr);
}

method class_attr_method(t_class *c, t_symbol *s, t_object **attr, t_atom_long *get) {
  t_object *attrSlot = nullptr;
  t_atom_long getSlot = 0;
  if (!attr) attr = &attrSlot;
  if (!get) get = &getSlot;
  *get = 0;
  if (!c || !s) return nullptr;
  *attr = nullptr;
  Wanted w = wanted(s);
  *get = w.get;
  return accessorIn(c->attributes, w, attr);
}

}  // extern "C"
