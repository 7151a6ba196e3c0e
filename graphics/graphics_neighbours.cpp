// Least forms of the patcher's theme colours and legacy tables, taken only
// while the patcher library does not define the real ones.

#include "graphics/graphics_neighbours_internal.h"

#include <cstring>

#include "zel/dictionary_access.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

extern "C" {
t_zel_err jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off) __attribute__((weak));
long object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv)
    __attribute__((weak));
}

namespace zel::graphics::neighbours {

bool jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off) {
  return ::jcolor_getcolor && ::jcolor_getcolor(name, on, off) == KERR_NONE;
}

bool object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv) {
  if (::object_attr_dynamiccolor_setsym_setup) return ::object_attr_dynamiccolor_setsym_setup(o, attr, argc, argv);
  return false;
}

}  // namespace zel::graphics::neighbours
