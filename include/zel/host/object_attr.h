// The object attribute calls that the patcher, the editors and the
// application make and plug-ins do not (never included by plug-ins or by
// zel/zel.h).
#pragma once

#include "zel/object_attr.h"
#include "zel/sysmem.h"

// With the external flag the attribute's "get_ext"/"set_ext" accessor is
// used when it has one, and an external write sends no notification.
t_zel_err object_attr_getvalueof_imp(void *x, t_symbol *name, long *count, t_atom **atoms, long external);
t_zel_err object_attr_setvalueof_imp(void *x, t_symbol *name, long count, t_atom *atoms, long external);
// The object the attribute's value is stored on (the class's
// "attr_gettarget" answer, or the object itself); null for null.
void *object_attr_gettarget(void *x, t_symbol *name);
// The enabled items of an enumeration attribute, kept per object in the
// dictionary "enumenabled" of its store; no notification.
t_zel_err object_attr_getenumenabled(void *x, t_symbol *name, long *count, t_atom **atoms);
t_zel_err object_attr_setenumenabled(void *x, t_symbol *name, long count, t_atom *atoms);
// A value of the attribute's own attribute: 0, or null when there is none
// or it holds no value.
t_atom_long object_attr_attr_getlong(void *x, t_symbol *attrname, t_symbol *name);
t_symbol *object_attr_attr_getsym(void *x, t_symbol *attrname, t_symbol *name);
// With the external flag allowed (a colour's theme-colour form).
t_zel_err object_attr_getvalueof_ext(void *x, t_symbol *name, long *count, t_atom **atoms);
// The frozen value while the attribute is frozen; otherwise KERR_GENERIC
// when frozenonly, else the ordinary value.
t_zel_err object_attr_getvalueof_frozen(void *x, t_symbol *name, long frozenonly, long *count, t_atom **atoms);
// 1 when the attribute has an attribute "default" or "defaultname".
long object_attr_hasdefault(void *x, t_symbol *name);
// Predicates; each 0 when the object has no such attribute. numeric: 1
// integer, 2 float.
long object_attr_numeric(void *x, t_symbol *name);
long object_attr_instanceattr(void *x, t_symbol *name);
long object_attr_jboxattr(void *x, t_symbol *name);
long object_attr_disabled(void *x, t_symbol *name);
long object_attr_frozen(void *x, t_symbol *name);

namespace zel::attr {

// An attribute's value read without a block of its own when it is short:
// atoms points at the reading's room while the value fits, else at a block
// that goes with the reading. A longer value is never cut short.
class ValueRead {
 public:
  static constexpr long kRoom = 8;
  ValueRead() = default;
  ~ValueRead() { release(); }
  ValueRead(const ValueRead &) = delete;
  ValueRead &operator=(const ValueRead &) = delete;

  long count = 0;
  t_atom *atoms = room;

  // Back to an empty reading in the room; a block goes.
  void release() {
    if (atoms != room) sysmem_freeptr(atoms);
    atoms = room;
    count = 0;
  }
  t_atom room[kRoom];
};

// object_attr_getvalueof(x, name) into v. attr: what x answers for name
// from its own table or its class's (the caller found it), or null to look
// it up here. An error leaves v empty.
t_zel_err readValue(t_object *x, t_symbol *name, t_object *attr, ValueRead &v);

}  // namespace zel::attr
