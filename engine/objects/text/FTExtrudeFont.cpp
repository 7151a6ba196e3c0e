/*
 * Builds the extruded glyphs of a font, giving each new one the depth, outsets and display list
 * choice the implementation holds at that moment.
 */
#include "engine/objects/text/FTExtrudeFont.h"

namespace vek {

FTExtrudeFontImpl::FTExtrudeFontImpl(FTFont *owner, const char *family) : FTFontImpl(owner, family) {
  loadFlags_ = 2;
}

FTExtrudeFont::FTExtrudeFont(const char *family) : FTFont(new FTExtrudeFontImpl(this, family)) {}

FTGlyph *FTExtrudeFont::MakeGlyph(FT_GlyphSlot slot) {
  auto *impl = dynamic_cast<FTExtrudeFontImpl *>(impl_);
  if (!impl) return nullptr;
  return new FTExtrudeGlyph(slot, impl->depth_, impl->front_, impl->back_, impl->useDisplayLists_);
}

}  // namespace vek
