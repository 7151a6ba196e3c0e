// Small readings the data view component's classes share: a section's row
// count, a column's caption, a colour for JUCE, a number as a message
// argument.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "dataview/jdataview_internal.h"
#include "dataview/indexmap.h"
#include "zel/geometry.h"

namespace zel::dataview::parts {

inline t_atom_long rowsOf(t_jdv_section *s) { return s && s->rows ? indexmap_getsize(s->rows) : 0; }

inline const char *captionOf(t_jcolumn *c) {
  return c->label && c->label->s_name[0] ? c->label->s_name : c->name ? c->name->s_name : "";
}

// Each channel clamped to 0..1 and rounded to 8 bits.
inline juce::Colour colourOf(const t_jrgba &c) {
  auto k = [](double v) { return (juce::uint8)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
  return juce::Colour(k(c.red), k(c.green), k(c.blue), k(c.alpha));
}

inline void *asArg(long v) { return reinterpret_cast<void *>(static_cast<intptr_t>(v)); }

}  // namespace zel::dataview::parts
