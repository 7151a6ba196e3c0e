// The buffers' test seam: a count of the attribute pointers set. Included
// by tests, benchmarks and gl_buffer_data.cpp only.
#pragma once

namespace vek::buffer {

// glVertexAttribPointer calls made so far, for tests of when attributes are
// specified again.
inline long attrib_pointer_calls = 0;

}  // namespace vek::buffer
