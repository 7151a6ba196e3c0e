/* Object defaults: user-settable default values for class attributes that
   carry "defaultname". Each is an attribute "<class>_<attr>" of a defaults
   object; objects holding the old default follow a change. Also per-patcher
   values by key for plug-ins. Main thread only. */
#ifndef ZEL_DEFAULTS_H
#define ZEL_DEFAULTS_H

#include "zel/class.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The data of "defaultvaluechanged" and of a transaction entry. */
typedef struct _defaults_change {
  t_object *defaults;
  t_atom_long oldcount;
  t_atom *oldvalue;
  t_symbol *attrname;
  t_symbol *classname;
  t_atom_long newcount;
  t_atom *newvalue;
  t_symbol *defaultname;
} t_defaults_change;

ZEL_API t_object *defaults_getinstance(void);
/* A further defaults object (overrides the global one where it is stored). */
ZEL_API t_object *defaults_new(void);
ZEL_API void defaults_startup(void);
ZEL_API void defaults_shutdown(void);
ZEL_API void defaults_register(t_class *c, t_object *classattr);
ZEL_API void defaults_class_addattr(t_object *defaults, t_symbol *classname, t_object *attr);
ZEL_API t_object *defaults_class_attr_get(t_object *defaults, t_symbol *classname, t_symbol *attrname);
/* 0, or -1 when there is no default or it is empty; *allocated 1 when the
   caller frees the atoms with sysmem_freeptr. */
ZEL_API t_zel_err defaults_attr_getvalueof(t_object *x, t_symbol *attrname, long *count, t_atom **atoms,
                                           char *allocated);
ZEL_API long defaults_comparevalue(t_object *x, t_symbol *attrname);
ZEL_API t_zel_err defaults_setdefaultvalue(t_object *x, t_defaults_change *change);
ZEL_API t_zel_err defaults_update_transaction_begin(t_object *defaults);
ZEL_API t_zel_err defaults_update_transaction_end(t_object *defaults);
ZEL_API t_zel_err defaults_update_transaction_object_apply(t_object *defaults, t_object *x);
ZEL_API t_zel_err defaults_attr_get(t_object *defaults, t_object *attr, long *count, t_atom **atoms);
ZEL_API t_zel_err defaults_attr_set(t_object *defaults, t_object *attr, long count, t_atom *atoms);

/* The patcher's side: it listens to the global defaults object and its own
   (stored under "defaults"); the notify hook answers 1 when it handled the
   message. The change goes to every box (or box's object) of its class whose
   attribute has "defaultname". */
ZEL_API void jpatcher_defaults_attach(t_object *patcher);
ZEL_API void jpatcher_defaults_detach(t_object *patcher);
ZEL_API long jpatcher_defaults_notify(t_object *patcher, t_symbol *msg, t_object *sender, void *data);
ZEL_API void jpatcher_box_updatedefaultvalue(t_object *patcher, t_defaults_change *change);

/* Per-patcher values by key; the patcher (t_object *)-1 stands for all. */
ZEL_API t_zel_err patcher_setdefault(t_object *patcher, t_symbol *key, long count, t_atom *atoms);
/* Copies the count and the atoms into the buffer, which must hold as many
   atoms as were stored: ask with a null buffer first, which answers only
   the count. */
ZEL_API t_zel_err patcher_getdefault(t_object *patcher, t_symbol *key, long *count, t_atom *atoms);
ZEL_API t_zel_err patcher_removedefault(t_object *patcher, t_symbol *key);

ZEL_END_DECLS

#endif
