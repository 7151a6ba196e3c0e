// The GL version's test seam. Included by tests and by gl_geometry_draw.cpp
// only.
#pragma once

namespace vek::geometry {

// Makes the version tests answer as if the context were major.minor (0, 0:
// the real version), and forgets the process-wide answers and notices.
void setVersionForTests(long major, long minor);

}  // namespace vek::geometry
