// Where duplicated boxes go: geometry only, no components.
#pragma once

#include "zel/geometry.h"

// The distance by which the user moved the previous copies away from the
// boxes they were copied from: span (the boxes now to duplicate) minus
// last (the boxes duplicated last). False when no last span is remembered
// (zero size), or when constrain is on and the copies' corner would leave
// the visible canvas rectangle; the caller then keeps the default offset.
bool duplicateOffsetFor(const t_rect &span, const t_rect &last, bool constrain, const t_rect *visible, double &dx,
                        double &dy);
