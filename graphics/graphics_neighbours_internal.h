// What the drawing code needs of parts of the system that are not built
// yet, in their least form (graphics_neighbours.cpp). The patcher's fill
// descriptions and theme colours are reached through weak references: when
// the patcher library defines them, its bodies are taken; until then
//
//   fill description       a solid fill of the attribute's rgba value
//   theme colour binding   a symbol is never taken as a theme colour
//   box font attributes    "fontname", "fontsize" read by attribute name
//   legacy font number     names no font
//   legacy box colour      opaque black
//   fill from dictionary   a solid fill of its "color"
#pragma once

#include "zel/geometry.h"
#include "zel/dictionary.h"
#include "zel/style.h"
#include "zel/zel_types.h"

namespace zel::graphics::neighbours {

// The object's fill description of the attribute.
void object_attr_getfillspec(t_object *o, t_symbol *attr, t_fillspec *out);
// The theme colour of that name: false when there is none; off is left
// as it was for a colour without an off variant.
bool jcolor_getcolor(t_symbol *name, t_jrgba *on, t_jrgba *off);
// True when the value names a theme colour and the attribute now follows it.
bool object_attr_dynamiccolor_setsym_setup(t_object *o, t_symbol *attr, long argc, t_atom *argv);
// The box's "fontname" (null when it has none) and "fontsize".
t_symbol *jbox_get_fontname(t_object *box);
double jbox_get_fontsize(t_object *box);
// The family of a legacy font number; the empty symbol when none is known.
t_symbol *fontinfo_getname(short number);
// Entries 1 to 16 of the legacy box palette, any other index the first.
void set_jrgba_from_boxcolor_index(long index, t_jrgba *out);
// The fill description a dictionary gives.
void fillspec_fromdictionary(t_dictionary *d, t_fillspec *out);

}  // namespace zel::graphics::neighbours
