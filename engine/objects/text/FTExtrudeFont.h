// The font of the text object's "3d" mode: its glyphs are extruded.
#pragma once

#include "engine/objects/text/FTExtrudeGlyph.h"
#include "engine/objects/text/FTFontImpl.h"

namespace vek {

// Depth and outsets are read only when a glyph is made. Changing them leaves glyphs already in the
// container as they are, until FaceSize drops the container and the characters are made again.
class FTExtrudeFontImpl : public FTFontImpl {
  friend class FTExtrudeFont;

 public:
  FTExtrudeFontImpl(FTFont *owner, const char *family);
  ~FTExtrudeFontImpl() override = default;

  void Depth(float depth) override { depth_ = depth; }
  void Outset(float outset) override { front_ = back_ = outset; }
  void Outset(float front, float back) override {
    front_ = front;
    back_ = back;
  }

 private:
  float depth_ = 0, front_ = 0, back_ = 0;
};

class FTExtrudeFont : public FTFont {
 public:
  explicit FTExtrudeFont(const char *family);
  FTGlyph *MakeGlyph(FT_GlyphSlot slot) override;
};

}  // namespace vek
