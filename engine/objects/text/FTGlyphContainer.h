// The glyphs a font has made, by character code, for one size: entry 0 of
// the list is always null, so a code without glyph finds nothing.
#pragma once

#include "engine/objects/text/FTCharmap.h"
#include "engine/objects/text/FTFace.h"
#include "engine/objects/text/FTGlyph.h"
#include "engine/objects/text/FTVector.h"

namespace vek {

class FTGlyphContainer {
 public:
  explicit FTGlyphContainer(FTFace *face);
  /** Deletes every glyph. */
  ~FTGlyphContainer();
  FTGlyphContainer(const FTGlyphContainer &) = delete;
  FTGlyphContainer &operator=(const FTGlyphContainer &) = delete;

  bool CharMap(int32_t encoding);
  unsigned FontIndex(uint32_t code) const;
  /** Takes the glyph. */
  void Add(FTGlyph *glyph, uint32_t code);
  /** Null for a code without glyph. */
  const FTGlyph *Glyph(uint32_t code) const;
  FTBBox BBox(uint32_t code) const;
  /** The glyph's advance times the face's tracking; 0 without a glyph. */
  float Advance(uint32_t code, uint32_t next);
  /** The tracked advance (x, 0, 0); zero when the face has an error. */
  FTPoint Render(uint32_t code, uint32_t next, FTPoint pen, int renderMode);
  FT_Error Error() const { return err_; }
  size_t GlyphCount() const { return glyphs_.size() - 1; }

 private:
  float tracking() const;

  FTFace *face_;
  FTCharmap *charMap_;
  FTVector<FTGlyph *> glyphs_;
  FT_Error err_ = 0;
};

}  // namespace vek
