/*
 * Turns glyph slots into outline glyphs that carry the font's outset and display list setting as
 * they were when the glyph was made. A string goes through Prepare(), which sets the GL line
 * state, and then to the base renderer, which does the layout.
 */
#include "engine/objects/text/FTOutlineFont.h"

#include <GL/gl.h>

#include "engine/core/gl_internal.h"

namespace vek {

namespace {
constexpr FT_Error kNotAnOutline = 20;
}

// Owns the vectoriser it keeps; on the paths that don't keep it, it is deleted before returning,
// so vectoriser_ stays null.
FTOutlineGlyphImpl::FTOutlineGlyphImpl(FT_GlyphSlot slot, float outset, bool useDisplayList) : FTGlyphImpl(slot) {
  if (!slot) return;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) {
    err_ = kNotAnOutline;
    return;
  }
  auto *v = new FTVectoriser(slot);
  // Two points or fewer enclose no area, so such a glyph keeps outset 0 and no contours.
  if (v->PointCount() > 2) {
    outset_ = outset;
    if (!useDisplayList) {
      vectoriser_ = v;
      return;
    }
  }
  delete v;
}

FTOutlineGlyphImpl::~FTOutlineGlyphImpl() { delete vectoriser_; }

const FTPoint &FTOutlineGlyphImpl::RenderImpl(const FTPoint &, int) { return advance_; }

FTOutlineGlyph::FTOutlineGlyph(FT_GlyphSlot slot, float outset, bool useDisplayList)
    : FTGlyph(new FTOutlineGlyphImpl(slot, outset, useDisplayList)) {}

const FTPoint &FTOutlineGlyph::Render(const FTPoint &pen, int renderMode) { return Impl()->RenderImpl(pen, renderMode); }

FTOutlineFontImpl::FTOutlineFontImpl(FTFont *owner, const char *family) : FTFontImpl(owner, family) {
  loadFlags_ = 2;
}

// Smooth blended lines. Texturing is a shader's matter in the engine's
// core-profile contexts, which have no texturing switch to turn off.
void FTOutlineFontImpl::Prepare() {
  // Without a context only the GL setup is skipped; the caller still goes on to lay out the
  // string.
  if (!rvx_gl_get_context()) return;
  glEnable(GL_LINE_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_DONT_CARE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

FTPoint FTOutlineFontImpl::Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  Prepare();
  return FTFontImpl::Render(s, len, position, spacing, renderMode);
}

FTPoint FTOutlineFontImpl::Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  Prepare();
  return FTFontImpl::Render(s, len, position, spacing, renderMode);
}

FTOutlineFont::FTOutlineFont(const char *family) : FTFont(new FTOutlineFontImpl(this, family)) {}

FTGlyph *FTOutlineFont::MakeGlyph(FT_GlyphSlot slot) {
  auto *impl = dynamic_cast<FTOutlineFontImpl *>(impl_);
  if (!impl) return nullptr;
  // The outset is copied into the glyph, so a later Outset() call doesn't reach glyphs already
  // made.
  return new FTOutlineGlyph(slot, impl->outset_, impl->UsesDisplayList());
}

}  // namespace vek
