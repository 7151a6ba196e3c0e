// Least forms of the patcher's fill descriptions and theme colours, taken
// only while the patcher library does not define the real ones.

#include "graphics/graphics_neighbours_internal.h"

#include <cstring>

#include "zel/jgraphics_color.h"

extern "C" {
void object_attr_getfillspec(t_object *o, t_symbol *attr, t_fillspec *out) __attribute__((weak));
void *jcolor_lookup(t_symbol *name) __attribute__((weak));
long object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv)
    __attribute__((weak));
}

namespace zel::graphics::neighbours {

void object_attr_getfillspec(t_object *o, t_symbol *attr, t_fillspec *out) {
  if (::object_attr_getfillspec) return ::object_attr_getfillspec(o, attr, out);
  std::memset(out, 0, sizeof *out);
  out->proportion = 0.5;
  out->angle = 270;
  t_jrgba c = {0, 0, 0, 1};
  object_attr_getjrgba(o, attr, &c);
  out->color = out->color1 = out->color2 = c;
}

const t_jcolor_record *jcolor_lookup(t_symbol *name) {
  if (::jcolor_lookup) return static_cast<const t_jcolor_record *>(::jcolor_lookup(name));
  return nullptr;
}

bool object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv) {
  if (::object_attr_dynamiccolor_setsym_setup) return ::object_attr_dynamiccolor_setsym_setup(o, attr, argc, argv);
  return false;
}

}  // namespace zel::graphics::neighbours
