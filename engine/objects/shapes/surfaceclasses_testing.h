// The textured surfaces' test seam: the classes they make their texture
// and bounding box from. Included by tests and by surfaces.cpp and
// volume.cpp only.
#pragma once

#include "zel/zel.h"

namespace vek::surfaces {

// The class the video plane and the corner pin make their texture from;
// a test names a class that does not exist to see them do without one.
t_symbol *&textureClass();

// The class the volume makes its bounding box from (a test names one that
// does not exist to see it fail).
t_symbol *&geometryClass();

}  // namespace vek::surfaces
