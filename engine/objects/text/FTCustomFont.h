// A font and glyph whose glyphs and drawing come from a caller of the flat
// interface through callbacks.
#pragma once

#include "engine/objects/text/FTFontImpl.h"
#include "engine/objects/text/ftgl.h"

namespace vek {
namespace FTGL {

class FTCustomFont : public FTFont {
 public:
  FTCustomFont(const char *family, void *data, FTGLMakeGlyphCallback makeGlyph)
      : FTFont(family), data_(data), makeGlyph_(makeGlyph) {}
  /** The callback's glyph, taken out of its handle (which is freed). */
  FTGlyph *MakeGlyph(FT_GlyphSlot slot) override;

 private:
  void *data_;
  FTGLMakeGlyphCallback makeGlyph_;
};

class FTCustomGlyph : public FTGlyph {
 public:
  /** The base handle stays the caller's; the destroy callback is told at the end. */
  FTCustomGlyph(FTGLglyph *base, void *data, FTGLRenderGlyphCallback render, FTGLDestroyGlyphCallback destroy)
      : FTGlyph(new FTGlyphImpl(nullptr)), base_(base), data_(data), render_(render), destroy_(destroy) {}
  ~FTCustomGlyph() override;
  const FTPoint &Render(const FTPoint &pen, int renderMode) override;
  float Advance() const override;
  const FTBBox &BBox() const override;
  FT_Error Error() const override;

 private:
  FTPoint advance_;
  FTGLglyph *base_;
  void *data_;
  FTGLRenderGlyphCallback render_;
  FTGLDestroyGlyphCallback destroy_;
};

}  // namespace FTGL
}  // namespace vek
