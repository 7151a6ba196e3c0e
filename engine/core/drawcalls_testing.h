// The draw calls' test seam: a record of every draw call as issued, and a
// switch that leaves the calls themselves out, so a test of the call pattern
// needs no program. Included by tests and benchmarks and by
// gl_geometry_draw.cpp, which issues the calls, never by other program code.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace vek::geometry {

// One draw call as issued.
struct DrawCall {
  GLenum mode;
  GLint first;
  GLsizei count;
  GLsizei instances;
  bool indexed;
  long cull_face;  // of the state being drawn, -1 without one
};
// When set, every draw call is appended here; with skip_gl the call itself
// is left out.
inline std::vector<DrawCall> *draw_calls = nullptr;
inline bool skip_gl = false;

}  // namespace vek::geometry
