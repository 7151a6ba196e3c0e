// The font of the text object's "outline" mode: its glyphs keep their
// contours (while display lists are off) but draw nothing, so only their
// advances and the layout take effect.
#pragma once

#include "engine/objects/text/FTFontImpl.h"
#include "engine/objects/text/FTVectoriser.h"

namespace vek {

class FTOutlineGlyphImpl : public FTGlyphImpl {
  friend class FTOutlineGlyph;

 public:
  FTOutlineGlyphImpl(FT_GlyphSlot slot, float outset, bool useDisplayList);
  ~FTOutlineGlyphImpl() override;
  virtual const FTPoint &RenderImpl(const FTPoint &pen, int renderMode);
  /** Null unless display lists are off and the outline has more than 2 points. */
  const FTVectoriser *Vectoriser() const { return vectoriser_; }
  float Outset() const { return outset_; }

 private:
  FTVectoriser *vectoriser_ = nullptr;
  float outset_ = 0;
};

class FTOutlineGlyph : public FTGlyph {
 public:
  FTOutlineGlyph(FT_GlyphSlot slot, float outset, bool useDisplayList);
  const FTPoint &Render(const FTPoint &pen, int renderMode) override;
  FTOutlineGlyphImpl *Impl() const { return static_cast<FTOutlineGlyphImpl *>(impl_); }
};

class FTOutlineFontImpl : public FTFontImpl {
  friend class FTOutlineFont;

 public:
  FTOutlineFontImpl(FTFont *owner, const char *family);
  ~FTOutlineFontImpl() override = default;
  void Outset(float outset) override { outset_ = outset; }
  FTPoint Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode) override;
  FTPoint Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode) override;

 private:
  void Prepare();
  float outset_ = 0;
};

class FTOutlineFont : public FTFont {
 public:
  explicit FTOutlineFont(const char *family);
  FTGlyph *MakeGlyph(FT_GlyphSlot slot) override;
};

}  // namespace vek
