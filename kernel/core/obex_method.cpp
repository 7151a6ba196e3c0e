// Per-object methods and sticky values, both kept in the object's extension
// store: "methods" maps a selector to a method object that dispatch finds
// before the class's own (the class is marked so that look-ups consult the
// object), and each sticky kind is a table of values applied to what the
// object declares later.

#include <cstdarg>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/obex_internal.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace {

// Tables the store makes on first need.
constexpr long kTableSlots = 7;
constexpr int kMaxTypes = 7;

// The store's table under `kind`, made (and stored with flags 0) when
// `make`; null when there is none or it cannot be made.
t_hashtab *storeTable(void *x, t_symbol *kind, bool make) {
  t_object *found = nullptr;
  if (object_obex_lookup(x, kind, &found) == KERR_NONE && found) return reinterpret_cast<t_hashtab *>(found);
  if (!make || !zel::obex::ensure(x)) return nullptr;
  t_hashtab *table = hashtab_new(kTableSlots);
  if (!table) return nullptr;
  if (object_obex_storeflags(x, kind, &table->ob, 0) != KERR_NONE) {
    freeobject(&table->ob);
    return nullptr;
  }
  return table;
}

}  // namespace

extern "C" {

t_zel_err object_addmethod(void *x, method m, const char *name, ...) {
  if (!x) return KERR_BADPTR;
  auto *ob = static_cast<t_object *>(x);
  if (!ob->o_messlist || ob->o_magic != OBJECT_MAGIC || !name) return KERR_GENERIC;
  t_class *c = zel::classes::fromObject(ob);
  if (!(__atomic_fetch_or(&c->flags, (t_atom_ulong)CLASS_FLAG_OBJECT_METHOD, __ATOMIC_ACQ_REL) &
        CLASS_FLAG_OBJECT_METHOD))
    zel::classes::methodsChanged(c);  // what links remembered of the class is looked up again
  t_messlist record{};
  record.selector = gensym(name);
  record.function = m;
  va_list ap;
  va_start(ap, name);
  for (int i = 0; i < kMaxTypes; ++i) {
    int type = va_arg(ap, int);
    if (type == 0) break;
    record.argtypes[i] = (char)type;
  }
  va_end(ap);
  t_object *mo = method_object_new_messlist(&record);
  if (!mo) return KERR_GENERIC;
  if (t_hashtab *sticky = storeTable(x, ps_sticky_method, false); sticky)
    object_attrhash_apply(mo, sticky);
  t_hashtab *methods = storeTable(x, ps_methods, true);
  if (!methods || hashtab_storeflags(methods, record.selector, mo, 0) != 0) {
    freeobject(mo);
    return KERR_GENERIC;
  }
  return KERR_NONE;
}

t_zel_err object_sticky(void *x, t_symbol *kind, t_symbol *name, t_object *value) {
  if (!x || !kind || !name || !value) return KERR_BADPTR;
  t_hashtab *table = storeTable(x, kind, true);
  if (!table) return KERR_GENERIC;
  return hashtab_storeflags(table, name, value, 0) == 0 ? KERR_NONE : KERR_GENERIC;
}

t_zel_err object_sticky_clear(void *x, t_symbol *kind, t_symbol *name) {
  t_hashtab *table = kind ? storeTable(x, kind, false) : nullptr;
  if (!table) return KERR_GENERIC;
  if (name && name != ps_all) return hashtab_delete(table, name);
  return zel::obex::deleteKey(x, kind);
}

}  // extern "C"
