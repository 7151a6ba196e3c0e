/*
 * Copies the slot's box and advance when a glyph is made, so the base queries read stored values
 * and not the slot again.
 */
#include "engine/objects/text/FTGlyph.h"

namespace vek {

FTGlyphImpl::FTGlyphImpl(FT_GlyphSlot slot) {
  if (!slot) return;
  bbox_ = FTBBox(slot);
  advance_ = FTPoint(slot->advance_x, slot->advance_y, 0);
}

FTGlyph::~FTGlyph() { delete impl_; }

float FTGlyph::Advance() const { return impl_->Advance().Xf(); }

const FTBBox &FTGlyph::BBox() const { return impl_->BBox(); }

FT_Error FTGlyph::Error() const { return impl_->Error(); }

}  // namespace vek
