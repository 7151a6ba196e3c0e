// Menu commands of a class: a method of the command's name (reached by
// normal dispatch with a result atom) and two read-only tables in the
// class's extra table, "commandtab" (name to command) and "enablertab"
// (name to enabler), which the menu code asks through the object.

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "zel/class.h"
#include "zel/hashtab.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace {

t_symbol *commandKey() {
  return ps_commandtab;
}

t_symbol *enablerKey() {
  return ps_enablertab;
}

// The class's table under key, made (read-only) when missing and make.
t_hashtab *commandTable(t_class *c, t_symbol *key, bool make) {
  if (auto *table = static_cast<t_hashtab *>(class_extra_lookup(c, key))) return table;
  if (!make) return nullptr;
  t_hashtab *table = hashtab_new(0);
  if (!table) return nullptr;
  hashtab_readonly(table, 1);
  if (class_extra_storeflags(c, key, reinterpret_cast<t_object *>(table), 0) != KERR_NONE) {
    freeobject(reinterpret_cast<t_object *>(table));
    return nullptr;
  }
  return table;
}

t_zel_err lookupFunction(void *x, t_symbol *key, t_symbol *name, method *fn) {
  t_class *c = x ? object_class(x) : nullptr;
  t_hashtab *table = c ? commandTable(c, key, false) : nullptr;
  if (!table) return KERR_GENERIC;
  if (fn) *fn = nullptr;
  t_object *found = nullptr;
  if (hashtab_lookup(table, name, &found) != 0 || !found) return KERR_GENERIC;
  if (fn) *fn = reinterpret_cast<method>(found);
  return KERR_NONE;
}

}  // namespace

extern "C" {

t_zel_err class_addcommand(t_class *c, method command, method enabler, method handler, const char *name) {
  if (!c || !name) return KERR_BADPTR;
  t_hashtab *commands = commandTable(c, commandKey(), true);
  t_hashtab *enablers = commandTable(c, enablerKey(), true);
  if (!commands || !enablers) return KERR_GENERIC;
  class_addmethod(c, handler ? handler : command, name, atomtype_gimmeback, 0);
  t_symbol *s = gensym(name);
  hashtab_storeflags(commands, s, reinterpret_cast<t_object *>(command), ownflag_data);
  if (enabler) hashtab_storeflags(enablers, s, reinterpret_cast<t_object *>(enabler), ownflag_data);
  return KERR_NONE;
}

t_zel_err object_getcommand(void *x, t_symbol *name, method *fn) { return lookupFunction(x, commandKey(), name, fn); }

t_zel_err object_getenabler(void *x, t_symbol *name, method *fn) { return lookupFunction(x, enablerKey(), name, fn); }

t_zel_err object_handlecommand(void *x, t_symbol *name, long count, t_atom *atoms, t_atom *result) {
  method command = nullptr;
  if (object_getcommand(x, name, &command) != KERR_NONE || !command) return KERR_NONE;
  return zel::invoke<t_zel_err>(command, x, name, count, atoms, result);
}

long object_commandenabled(void *x, t_symbol *name) {
  method enabler = nullptr;
  if (object_getenabler(x, name, &enabler) != KERR_NONE || !enabler) return 0;
  return zel::invoke<long>(enabler, x, name);
}

}  // extern "C"
