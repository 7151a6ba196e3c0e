// What the drawing code needs of parts of the system that are not built
// yet, in their least form (graphics_neighbours.cpp). The patcher's theme
// colours and legacy tables are reached through weak references: when
// the patcher library defines them, its bodies are taken; until then
//
//   theme colour binding   a symbol is never taken as a theme colour
//   legacy font number     names no font
//   legacy box colour      opaque black
#pragma once

#include "zel/geometry.h"
#include "zel/dictionary.h"
#include "zel/style.h"
#include "zel/zel_types.h"

namespace zel::graphics::neighbours {

// The theme colour of that name: false when there is none; off is left
// as it was for a colour without an off variant.
bool jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off);
// True when the value names a theme colour and the attribute now follows it.
bool object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv);

}  // namespace zel::graphics::neighbours
