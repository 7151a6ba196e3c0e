// The binding object behind a global symbol binding, for kernel start-up
// and tests.
#pragma once

#include "zel/globalsymbol.h"

struct t_globalsymbol {
  t_object ob;
  t_symbol *name;
  t_symbol *classname;  // of the objects that may bind under the name
  t_atom_long refcount;  // outstanding client references
  t_object *bound;
};

// Makes the class, the binding table and lock and the notification symbols;
// the binding calls make them on first use when start-up has not.
void globalsymbol_initclass();
// The binding under (name, class name), or null; takes no lock.
t_globalsymbol *globalsymbol_lookup(const char *name, const char *classname);
t_symbol *globalsymbol_getname(t_globalsymbol *x);
