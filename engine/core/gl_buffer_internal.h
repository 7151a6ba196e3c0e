// What the buffer-data and buffer-list files share.
#pragma once

#include <cstdint>

#include "zel/zel.h"

struct t_rvx_gl_buffer;

namespace vek::buffer {
// Data that belongs to someone else is lent for one draw: once uploaded
// (and set as a constant) the reference is dropped, so a source freed or
// resized afterwards is never read. Its producer hands the data again
// before a draw that needs new contents; until then the GL copy is drawn.
void releaseLent(t_rvx_gl_buffer *buffer);
// The bit a view of this name adds to its buffer's type mask (0 for none).
int64_t nameBit(t_symbol *name);
}  // namespace vek::buffer
