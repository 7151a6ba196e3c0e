// Fills from the patcher's fill descriptions as JUCE fills, which the
// graphics library offers the rest of the program but not plug-ins (never
// included by plug-ins or by zel/zel.h). Main thread only.
#pragma once

#include "zel/style.h"

namespace juce {
class FillType;
}  // namespace juce

void jgraphics_filltype_from_fillspec(t_fillspec *fs, double x, double y, double width, double height,
                                      juce::FillType &out);
