// The texture font's test seam: the atlas size a test assumes instead of
// the GL's. Included by tests only.
#pragma once

#include "engine/objects/text/FTTextureFont.h"

namespace vek {

struct TextureFontTesting {
  static void setMaximumTextureSize(FTTextureFontImpl *font, int size) { font->maximumGLTextureSize_ = size; }
};

}  // namespace vek
