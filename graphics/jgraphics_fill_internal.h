// Fills from the patcher's fill descriptions that the library keeps to itself;
// what the rest of the program calls is in zel/host/jgraphics_fill.h.
#pragma once

#include "graphics/jgraphics_internal.h"
#include "zel/dictionary.h"
#include "zel/host/jgraphics_fill.h"
#include "zel/geometry.h"
#include "zel/style.h"
#include "zel/zel_types.h"

void jgraphics_gradient_with_points(t_jgraphics *g, const t_jrgba *c1, const t_jrgba *c2, const t_rect *rect,
                                    t_jpattern **out, double x1, double y1, double x2, double y2, double proportion);
t_jpattern *jgraphics_setfill_fromfillspec(t_jgraphics *g, t_fillspec *fs, const t_rect *rect);

namespace zel::graphics {

// The fill description the patcher library keeps for the object's attribute
// (through its service table), or a solid fill of the attribute's colour
// when it keeps none.
void attrFillspec(t_object *o, t_symbol *attr, t_fillspec &out);
// The fill description a dictionary gives, or a solid fill of its "color".
void dictionaryFillspec(t_dictionary *d, t_fillspec &out);

}  // namespace zel::graphics
