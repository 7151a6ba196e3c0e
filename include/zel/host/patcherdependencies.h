// The files a patcher depends on: its explicit list (name and file type,
// saved under "dependencies") and the computed list of everything a
// top-level patcher needs (the dependency-list service's, written under
// "dependency_cache"). The editing layer keeps both; the document model
// reaches the savers through the jpatcher service table, and the
// dependency-list service reads the explicit list from here. Main thread.
#pragma once

#include "zel/zel.h"

// Explicit entries. 0 without a list or a patcher.
long jpatcher_getnumdependencies(t_object *patcher);
// 0, or -1 (name null, type 0) when there is no list or no such entry.
long jpatcher_getdependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type);
// 0 added; -1 for a null patcher, an entry of the same name and type (or
// any type when type is 0), or no memory.
long jpatcher_adddependency(t_object *patcher, t_symbol *name, t_fourcc type);
void jpatcher_cleardependencies(t_object *patcher);
// "dependencies": nothing for a patcher of a project or an empty list.
t_zel_err jpatcher_savedependencies(t_object *patcher, t_object *d);
// Without "dependencies" the list goes; a patcher of a project hands the
// entries to the project ("addfolder", "add", then "update").
t_zel_err jpatcher_restoredependencies(t_object *patcher, t_object *d);

// The patcher's dependency list, made on first use and refreshed when the
// patcher or a subpatcher changed since its save; the patcher owns it.
t_object *jpatcher_getdependencylist(t_object *patcher);
void jpatcher_cleardependencylist(t_object *patcher);
// "dependency_cache" of a top-level patcher, sorted by name (an empty
// array when there is nothing); with filter, implicit entries of no type
// or of the plug-in type are left out.
t_zel_err jpatcher_doappenddependencycachetodictionary(t_object *patcher, t_object *d, long filter);
// Tells the patcher's open dependency editor to read the list again.
void jpatcher_updatedependencies(t_object *patcher);

// Adds "dependency", "updatedependencies" and "getdependencylist" to the
// patcher class (its class-registration hook).
void jpatcher_register_dependencies(t_class *c);
