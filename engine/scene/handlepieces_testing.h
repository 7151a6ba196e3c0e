// The handle's test seam: a listener for the pieces it draws. Included by
// tests and gl_handle_draw.cpp only.
#pragma once

#include "zel/zel.h"

namespace vek::handle {

// Heard for each piece drawn, with the colour it drew in.
using PieceHook = void (*)(t_object *handle, int piece, const float *rgba);
void setPieceHook(PieceHook hook);

}  // namespace vek::handle
