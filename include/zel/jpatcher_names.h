/* Finding boxes, cords and patchers by name: scripting names (unique in a
   patcher), box ids, paths that join names with "::" (or ":") to reach
   into subpatchers, and monikers, read-only dictionaries that name a box
   ("type" "jbox", "id"), a cord ("type" "jpatchline", "box1", "outletnum",
   "box2", "inletnum") or a patcher ("type" "jpatcher", "id"). Every failed
   look-up is null; nothing is posted. Main thread only. */
#ifndef ZEL_JPATCHER_NAMES_H
#define ZEL_JPATCHER_NAMES_H

#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* The box of that scripting name, also in the form name.N (N above 0):
   then *subpatcher is the N-th subpatcher of a "poly~" the box holds. */
ZEL_API t_object *jpatcher_getnamedbox_ex(t_object *patcher, t_symbol *name, t_object **subpatcher);
/* Splits a path into a new null-terminated array of segments (freed with
   sysmem_freeptr); a leading separator adds "global". The count. */
ZEL_API long jpatcher_namepath_symarray_new(const char *name, t_symbol ***segments);
ZEL_API t_object *jpatcher_resolvebox_symarray_ex(t_object *patcher, t_symbol **segments, t_symbol **attrname,
                                                  t_object **patcherout);
/* The box (or the object it holds) for a scripting name or a path; a path
   ending in an attribute of the box sets *attrname to it. */
ZEL_API t_object *jpatcher_resolvebox(t_object *patcher, t_symbol *name, t_symbol **attrname);
ZEL_API t_object *jpatcher_resolveobj(t_object *patcher, t_symbol *name, t_symbol **attrname);
ZEL_API t_object *jpatcher_resolvebox_ex(t_object *patcher, t_symbol *name, t_symbol **attrname,
                                         t_object **patcherout);
ZEL_API t_object *jpatcher_resolvepatcher(t_object *patcher, t_symbol *name);
/* The same by box ids. */
ZEL_API t_object *jpatcher_getboxfromid_ex(t_object *patcher, t_symbol *id, t_object **subpatcher);
ZEL_API t_object *jpatcher_resolvebox_boxpath(t_object *patcher, t_symbol *path);
ZEL_API t_object *jpatcher_resolvebox_boxpath_symarray(t_object *patcher, t_symbol **segments);
ZEL_API t_object *jpatcher_resolveobj_boxpath(t_object *patcher, t_symbol *path);

/* ---- monikers ---- */
/* The box, held object, cord or patcher named; a non-dictionary object is
   returned as it is. */
ZEL_API t_object *jpatcher_objectformoniker(t_object *patcher, t_object *moniker);
/* A new moniker (the caller frees it), or null. */
ZEL_API t_object *jpatcher_monikerforobject(t_object *patcher, t_object *object);
ZEL_API long jpatcher_comparemonikers(t_object *patcher, t_object *a, t_object *b);
ZEL_API long jpatcher_compareboxatoms(t_object *patcher, t_atom *a, t_atom *b);
ZEL_API t_object *jpatcher_frompatcherid(t_symbol *id);
/* The box an atom names: a moniker (object atom) or a box id (symbol). */
ZEL_API t_object *jpatcher_boxfromatom(t_object *patcher, t_atom *atom);

/* ---- names ---- */
/* The name, or the first free "name[N]"; long names are cut to fit. */
ZEL_API t_symbol *jpatcher_uniqueboxname(t_object *patcher, t_symbol *name);
/* Tell the patcher's clients and the process-wide name notifier. */
ZEL_API void jpatcher_varname_set(t_object *patcher, t_symbol *name);
ZEL_API void jpatcher_varname_unset(t_object *patcher, t_symbol *name);

ZEL_END_DECLS

#endif
