/*
 * Keeps the glyphs made for a face and finds them by character code: the charmap turns a code into
 * a position in glyphs_. Advances are scaled by the face's tracking as they are read.
 */
#include "engine/objects/text/FTGlyphContainer.h"

namespace vek {

FTGlyphContainer::FTGlyphContainer(FTFace *face) : face_(face), charMap_(new FTCharmap(face)) {
  err_ = charMap_->Error();
  // Position 0 stays null, so the first real glyph gets 1 and an index of 0 reads as no glyph.
  glyphs_.push_back(nullptr);
}

FTGlyphContainer::~FTGlyphContainer() {
  for (FTGlyph *g : glyphs_) delete g;
  delete charMap_;
}

bool FTGlyphContainer::CharMap(int32_t encoding) {
  const bool ok = charMap_->CharMap(encoding);
  err_ = charMap_->Error();
  return ok;
}

unsigned FTGlyphContainer::FontIndex(uint32_t code) const { return charMap_->FontIndex(code); }

void FTGlyphContainer::Add(FTGlyph *glyph, uint32_t code) {
  // The size before the push is the position the glyph is about to take, so the index goes in
  // first.
  charMap_->InsertIndex(code, glyphs_.size());
  glyphs_.push_back(glyph);
}

const FTGlyph *FTGlyphContainer::Glyph(uint32_t code) const { return glyphs_[charMap_->GlyphListIndex(code)]; }

FTBBox FTGlyphContainer::BBox(uint32_t code) const {
  const FTGlyph *g = Glyph(code);
  return g ? g->BBox() : FTBBox();
}

float FTGlyphContainer::tracking() const {
  FT_Face *f = face_ ? face_->Face() : nullptr;
  return f && *f ? (*f)->tracking : 1.0f;
}

float FTGlyphContainer::Advance(uint32_t code, uint32_t) {
  const FTGlyph *g = Glyph(code);
  return g ? g->Advance() * tracking() : 0.0f;
}

FTPoint FTGlyphContainer::Render(uint32_t code, uint32_t, FTPoint pen, int renderMode) {
  if (face_->Error()) return FTPoint();
  FTGlyph *g = glyphs_[charMap_->GlyphListIndex(code)];
  if (!g) return FTPoint();
  const FTPoint advance = g->Render(pen, renderMode);
  // An advance of (10, 3) with tracking 1.5 gives (15, 0, 0).
  return FTPoint(advance.X() * tracking(), 0, 0);
}

}  // namespace vek
