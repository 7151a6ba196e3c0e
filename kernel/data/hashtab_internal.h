// The table record, for the kernel files that build on tables (the object
// extension store is a table whose last word points at its status block).
#pragma once

#include "zel/class.h"
#include "zel/hashtab.h"

struct _hashtab {
  t_object ob;
  t_atom_long slotcount;
  t_linklist **slots;  // null until a slot's first store; published atomically
  t_atom_long readonly;
  t_atom_long flags;
  void *status;  // null, or the status block when the table is an extension store
};

namespace zel::hashtab {

// The class records, made on first use so that tables can exist before the
// classes register; initclass adds the methods.
t_class *tableClass();
t_class *entryClass();
void initclass();

// Appends an entry for a key the caller knows is absent, without looking
// for it, and notifies as a store does; the new entry, or null when it
// cannot be made (the value is then not freed).
t_hashtab_entry *storeNew(t_hashtab *x, t_symbol *key, t_object *value, t_atom_long flags);

}  // namespace zel::hashtab
