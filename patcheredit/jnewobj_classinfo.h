// What the object box tells its completion list about a class: the
// description, the one-line digest and icon, the arguments and the
// attributes, all read from the class-information dictionary of the
// reference system. Main thread only.
#pragma once

#include "zel/zel.h"

extern "C" {

// One argument of a class, in argument order. The texts point into the
// class information (null when absent); the caller frees only the array.
typedef struct _newobj_arginfo {
  t_symbol *name;
  const char *fullname;
  const char *type;
  const char *digest;
  const char *description;
  t_atom_long optional;  // 1 for an argument without a dictionary
} t_newobj_arginfo;

// One listed attribute of a class, in order; texts as for arguments.
typedef struct _newobj_attrinfo {
  t_symbol *name;
  const char *type;
  const char *description;
  const char *digest;
  char unused;  // always 0
  t_atom_long size;
  const char *defaultvalue;
} t_newobj_attrinfo;

}  // extern "C"

namespace zel::patcheredit {

// The box's class name space: its patcher's "classnamespace", "box" when
// that is missing or empty.
t_symbol *objectBoxNamespace(t_object *box);
// The class-information dictionary of a class in a name space (the
// provider keeps it), or null.
t_dictionary *classInformation(t_symbol *space, t_symbol *name);
// Adds "getdescription", "getnametextandicon", "getargumentinfo" and
// "getattributeinfo" to the class "newobj".
void addObjectBoxClassInformation(t_class *c);

}  // namespace zel::patcheredit
