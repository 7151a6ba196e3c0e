// Least forms of what projects and dependency lists need from neighbours
// that are not built yet: a patcher's own list of declared dependencies.
// Main thread only.
#pragma once

#include "zel/zel.h"

namespace zel::projects::neighbours {

// A patcher's declared dependencies (name and four-character type, 0 when
// none was given), kept with the patcher and freed with it. Adding the same
// name with the same type (or with type 0) again keeps one entry.
long adddependency(t_object *patcher, t_symbol *name, t_fourcc type);
void cleardependencies(t_object *patcher);
long getnumdependencies(t_object *patcher);
// 0, or -1 (null and 0) for a bad index.
long getdependencyat(t_object *patcher, long index, t_symbol **name, t_fourcc *type);

// Evaluates a file-usage list with "#CX" bound to the collector; the
// previous binding comes back afterwards, so collections may nest.
void evalFileUsage(t_binbuf *list, t_object *collector);

}  // namespace zel::projects::neighbours
