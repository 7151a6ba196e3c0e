// What the styles need of parts that are not built yet, in their least form
// (styles_neighbours.cpp):
//
//   packages          no package has a "styles" folder
//   patcher writer    texts sorted as the writer sorts them (byte order,
//                     shorter first on a common prefix)
//   theme colours     a symbol never binds a colour attribute; the
//                     theme-colour records of "styledefaults" are not made
#pragma once

#include "zel/geometry.h"
#include "zel/linklist.h"
#include "zel/zel_types.h"

namespace zel::styles::neighbours {

// The "styles" folders of the started packages: none.
t_linklist *packages_createsubpathlist(const char *subfolder, short leading);

// least form until i33
// Nonzero when a's text goes before b's.
long jpatcher_string_cmpfn(void *a, void *b);

// True when the value bound the attribute to a theme colour.
long object_attr_dynamiccolor_setsym_setup(t_object *x, t_symbol *attr, long count, t_atom *atoms);
// Creates or replaces a theme colour.
void jcolor_newnotify(t_symbol *id, const t_jrgba *on, const t_jrgba *off, long flags, t_symbol *label,
                      t_symbol *category, t_symbol *visibility);
// True when the attribute follows its default theme colour.
long object_attr_dynamiccolor_equalsdefault(t_object *x, t_symbol *attr);

}  // namespace zel::styles::neighbours
