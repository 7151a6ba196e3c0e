// The flat interface over the font engine, and the custom font and glyph
// it lets callers make.
#include "engine/objects/text/ftgl.h"

#include <cstdio>
#include <cstdlib>

#include "engine/objects/text/FTCustomFont.h"
#include "engine/objects/text/FTExtrudeFont.h"
#include "engine/objects/text/FTExtrudeGlyph.h"
#include "engine/objects/text/FTOutlineFont.h"
#include "engine/objects/text/FTSimpleLayout.h"
#include "engine/objects/text/FTTextureFont.h"

namespace vek {
namespace FTGL {

// Keeps the glyph inside the callback's handle and drops the handle itself. It is released with
// std::free, so the callback has to return one from malloc, as the ftglCreate...Glyph functions
// do, and must not use it afterwards. A handle with a null ptr yields a null glyph.
FTGlyph *FTCustomFont::MakeGlyph(FT_GlyphSlot slot) {
  if (!makeGlyph_) return nullptr;
  FTGLglyph *handle = makeGlyph_(slot, data_);
  if (!handle) return nullptr;
  FTGlyph *glyph = handle->ptr;
  std::free(handle);
  return glyph;
}

// The base is not deleted here: the callback gets it together with the data, and releasing both is
// up to the callback. Without a callback they stay with whoever made them.
FTCustomGlyph::~FTCustomGlyph() {
  if (destroy_) destroy_(base_, data_);
}

// The callback reports the advance through ax and ay; without one the advance is zero. The
// returned reference is to a member that the next Render overwrites.
const FTPoint &FTCustomGlyph::Render(const FTPoint &pen, int renderMode) {
  float ax = 0, ay = 0;
  if (render_) render_(base_, data_, pen.Xf(), pen.Yf(), renderMode, &ax, &ay);
  advance_ = FTPoint(ax, ay, 0);
  return advance_;
}

// Answered by the base, not by the advance the last Render stored, so the two can differ. base_
// and its ptr are used unchecked; ftglCreateCustomGlyph refuses a base that lacks either.
float FTCustomGlyph::Advance() const { return base_->ptr->Advance(); }
const FTBBox &FTCustomGlyph::BBox() const { return base_->ptr->BBox(); }
FT_Error FTCustomGlyph::Error() const { return base_->ptr->Error(); }

}  // namespace FTGL
}  // namespace vek

using namespace vek;

namespace {

void nullWarning(const char *name) { std::fprintf(stderr, "FTGL warning: NULL pointer in %s\n", name); }

// Guards the calls on fonts, layouts and glyphs alike: a null handle and a handle with a null ptr
// count the same, and both are reported on stderr. A true result means the caller must return its
// fallback without touching the handle.
template <typename H>
bool missing(H *h, const char *name) {
  if (h && h->ptr) return false;
  nullWarning(name);
  return true;
}

// A layout handle that can be used: not null and of the simple kind.
FTSimpleLayout *simple(FTGLlayout *l, const char *name) {
  if (missing(l, name)) return nullptr;
  if (l->type != FTGL_SIMPLE_LAYOUT) {
    std::fprintf(stderr, "FTGL warning: %s not implemented for %d\n", name, l->type);
    return nullptr;
  }
  // The cast is unchecked at run time and rests on the type tag tested above, which
  // ftglCreateSimpleLayout sets.
  return static_cast<FTSimpleLayout *>(l->ptr);
}

// Takes over the object whatever happens: it ends up in a handle, or it is deleted and null comes
// back. Callers can therefore pass a fresh new expression without keeping the pointer.
template <typename H, typename T>
H *handleFor(T *object, int type) {
  if (!object) return nullptr;
  // An object that failed while being built is turned into null here, so creators report failure
  // by null and not by a handle carrying an error.
  if (object->Error()) {
    delete object;
    return nullptr;
  }
  // Allocated with malloc to match the std::free in the destroy functions and in MakeGlyph. Raw
  // memory holds garbage, so the whole handle is reset before its fields are set.
  auto *h = static_cast<H *>(std::malloc(sizeof(H)));
  if (!h) {
    delete object;
    return nullptr;
  }
  *h = H{};
  h->ptr = object;
  h->type = type;
  return h;
}

// The array order is lower x, y, z and then upper x, y, z. A null array is skipped.
void writeBox(const FTBBox &b, float bounds[6]) {
  if (!bounds) return;
  bounds[0] = b.Lower().Xf(), bounds[1] = b.Lower().Yf(), bounds[2] = b.Lower().Zf();
  bounds[3] = b.Upper().Xf(), bounds[4] = b.Upper().Yf(), bounds[5] = b.Upper().Zf();
}

// Used for unusable handles, so that the caller's array has defined values even when no box could
// be asked for.
void zeroBox(float bounds[6]) {
  if (bounds)
    for (int i = 0; i < 6; ++i) bounds[i] = 0;
}

}  // namespace

extern "C" {

// ---- fonts

FTGLfont *ftglCreateExtrudeFont(const char *fontname) {
  return handleFor<FTGLfont>(new FTExtrudeFont(fontname), FTGL_EXTRUDE);
}
FTGLfont *ftglCreateOutlineFont(const char *fontname) {
  return handleFor<FTGLfont>(new FTOutlineFont(fontname), FTGL_OUTLINE);
}
FTGLfont *ftglCreateTextureFont(const char *fontname) {
  return handleFor<FTGLfont>(new FTTextureFont(fontname), FTGL_TEXTURE);
}
FTGLfont *ftglCreateCustomFont(const char *fontname, void *data, FTGLMakeGlyphCallback makeglyph) {
  return handleFor<FTGLfont>(new FTGL::FTCustomFont(fontname, data, makeglyph), FTGL_CUSTOM);
}

// Two releases for two allocations: the font object came from new, its handle from malloc.
// Swapping or merging them would be undefined behaviour.
void ftglDestroyFont(FTGLfont *font) {
  if (missing(font, "ftglDestroyFont")) return;
  delete font->ptr;
  std::free(font);
}

// An unusable handle gives 0 here, as in ftglSetFontCharMap and ftglSetFontFaceSize.
int ftglAttachFile(FTGLfont *font, const char *path) {
  if (missing(font, "ftglAttachFile")) return 0;
  return font->ptr->Attach(path);
}
int ftglAttachData(FTGLfont *font, const unsigned char *data, size_t size) {
  if (missing(font, "ftglAttachData")) return 0;
  return font->ptr->Attach(data, size);
}
void ftglSetFontGlyphLoadFlags(FTGLfont *font, int32_t flags) {
  if (!missing(font, "ftglSetFontGlyphLoadFlags")) font->ptr->GlyphLoadFlags(flags);
}
int ftglSetFontCharMap(FTGLfont *font, int32_t encoding) {
  if (missing(font, "ftglSetFontCharMap")) return 0;
  return font->ptr->CharMap(encoding);
}
// For an unusable handle the count is 0 and ftglGetFontCharMapList gives null, so a loop over the
// pair does nothing.
unsigned ftglGetFontCharMapCount(FTGLfont *font) {
  if (missing(font, "ftglGetFontCharMapCount")) return 0;
  return font->ptr->CharMapCount();
}
const int32_t *ftglGetFontCharMapList(FTGLfont *font) {
  if (missing(font, "ftglGetFontCharMapList")) return nullptr;
  return font->ptr->CharMapList();
}
int ftglSetFontFaceSize(FTGLfont *font, unsigned size, unsigned res) {
  if (missing(font, "ftglSetFontFaceSize")) return 0;
  return font->ptr->FaceSize(size, res);
}
unsigned ftglGetFontFaceSize(FTGLfont *font) {
  if (missing(font, "ftglGetFontFaceSize")) return 0;
  return font->ptr->FaceSize();
}
void ftglSetFontDepth(FTGLfont *font, float depth) {
  if (!missing(font, "ftglSetFontDepth")) font->ptr->Depth(depth);
}
void ftglSetFontOutset(FTGLfont *font, float front, float back) {
  if (!missing(font, "ftglSetFontOutset")) font->ptr->Outset(front, back);
}
void ftglSetFontDisplayList(FTGLfont *font, int useList) {
  if (!missing(font, "ftglSetFontDisplayList")) font->ptr->UseDisplayList(useList != 0);
}
float ftglGetFontAscender(FTGLfont *font) {
  if (missing(font, "ftglGetFontAscender")) return 0;
  return font->ptr->Ascender();
}
float ftglGetFontDescender(FTGLfont *font) {
  if (missing(font, "ftglGetFontDescender")) return 0;
  return font->ptr->Descender();
}
float ftglGetFontLineHeight(FTGLfont *font) {
  if (missing(font, "ftglGetFontLineHeight")) return 0;
  return font->ptr->LineHeight();
}
// The caller chooses the length here, whereas ftglGetFontAdvance and ftglRenderFont pass -1.
void ftglGetFontBBox(FTGLfont *font, const char *string, int len, float bounds[6]) {
  if (missing(font, "_ftglGetFontBBox")) {
    zeroBox(bounds);
    return;
  }
  writeBox(font->ptr->BBox(string, len, FTPoint(), FTPoint()), bounds);
}
float ftglGetFontAdvance(FTGLfont *font, const char *string) {
  if (missing(font, "ftglGetFontAdvance")) return 0;
  return font->ptr->Advance(string, -1, FTPoint());
}
void ftglRenderFont(FTGLfont *font, const char *string, int mode) {
  if (!missing(font, "_ftglRenderFont")) font->ptr->Render(string, -1, FTPoint(), FTPoint(), mode);
}
// An unusable handle gives -1 rather than 0, so it can't be mistaken for a font without error.
FT_Error ftglGetFontError(FTGLfont *font) {
  if (missing(font, "ftglGetFontError")) return -1;
  return font->ptr->Error();
}

// One setting for the whole process, not for one font: it has to be called before the fonts meant
// for this object are made, and it holds until the next call.
void ftglSetRvxob(t_object *object) { setFontTarget(object); }

// ---- layouts

FTGLlayout *ftglCreateSimpleLayout(void) {
  FTGLlayout *l = handleFor<FTGLlayout>(new FTSimpleLayout(), FTGL_SIMPLE_LAYOUT);
  if (l) l->font = nullptr;
  return l;
}

// Frees the layout and its handle; the font handle stored in layout->font is not freed and stays
// the caller's to destroy.
void ftglDestroyLayout(FTGLlayout *layout) {
  if (missing(layout, "ftglDestroyLayout")) return;
  delete layout->ptr;
  std::free(layout);
}

void ftglGetLayoutBBox(FTGLlayout *layout, const char *string, float bounds[6]) {
  FTSimpleLayout *l = simple(layout, "_ftglGetLayoutBBox");
  if (!l) {
    zeroBox(bounds);
    return;
  }
  writeBox(l->BBox(string, -1, FTPoint()), bounds);
}
void ftglRenderLayout(FTGLlayout *layout, const char *string, int mode) {
  if (FTSimpleLayout *l = simple(layout, "ftglRenderLayout")) l->Render(string, -1, FTPoint(), mode);
}
FT_Error ftglGetLayoutError(FTGLlayout *layout) {
  FTSimpleLayout *l = simple(layout, "ftglGetLayoutError");
  return l ? l->Error() : -1;
}
// The font is recorded twice: the layout object gets the inner font, and the handle is remembered
// so that ftglGetLayoutFont can return it. Null detaches the font. Destroying a font handle does
// not update the layout, so set another font, or null, first.
void ftglSetLayoutFont(FTGLlayout *layout, FTGLfont *font) {
  FTSimpleLayout *l = simple(layout, "ftglSetLayoutFont");
  if (!l) return;
  layout->font = font;
  l->SetFont(font ? font->ptr : nullptr);
}
// Gives back the very handle passed to ftglSetLayoutFont, or null before the first one is set.
FTGLfont *ftglGetLayoutFont(FTGLlayout *layout) {
  return simple(layout, "ftglGetLayoutFont") ? layout->font : nullptr;
}
void ftglSetLayoutLineLength(FTGLlayout *layout, float length) {
  if (FTSimpleLayout *l = simple(layout, "ftglSetLayoutLineLength")) l->SetLineLength(length);
}
float ftglGetLayoutLineLength(FTGLlayout *layout) {
  FTSimpleLayout *l = simple(layout, "ftglGetLayoutLineLength");
  return l ? l->GetLineLength() : 0;
}
void ftglSetLayoutAlignment(FTGLlayout *layout, int align) {
  if (FTSimpleLayout *l = simple(layout, "ftglSetLayoutAlignment")) l->SetAlignment((FTGL::TextAlignment)align);
}
int ftglGetLayoutAlignement(FTGLlayout *layout) {
  FTSimpleLayout *l = simple(layout, "ftglGetLayoutAlignement");
  return l ? (int)l->GetAlignment() : 0;
}
void ftglSetLayoutLineSpacing(FTGLlayout *layout, float spacing) {
  if (FTSimpleLayout *l = simple(layout, "ftglSetLayoutLineSpacing")) l->SetLineSpacing(spacing);
}
void ftglSetLayoutTracking(FTGLlayout *layout, float tracking) {
  if (FTSimpleLayout *l = simple(layout, "ftglSetLayoutTracking")) l->SetTracking(tracking);
}

// ---- glyphs

FTGLglyph *ftglCreateExtrudeGlyph(FT_GlyphSlot slot, float depth, float frontOutset, float backOutset,
                                  int useDisplayList) {
  return handleFor<FTGLglyph>(new FTExtrudeGlyph(slot, depth, frontOutset, backOutset, useDisplayList != 0),
                              FTGL_EXTRUDE);
}
FTGLglyph *ftglCreateOutlineGlyph(FT_GlyphSlot slot, float outset, int useDisplayList) {
  return handleFor<FTGLglyph>(new FTOutlineGlyph(slot, outset, useDisplayList != 0), FTGL_OUTLINE);
}
FTGLglyph *ftglCreateTextureGlyph(FT_GlyphSlot slot, int id, int xOffset, int yOffset, int width, int height) {
  return handleFor<FTGLglyph>(new FTTextureGlyph(slot, id, xOffset, yOffset, width, height), FTGL_TEXTURE);
}
FTGLglyph *ftglCreateCustomGlyph(FTGLglyph *base, void *data, FTGLRenderGlyphCallback render,
                                 FTGLDestroyGlyphCallback destroy) {
  // A custom glyph answers its base's advance, box and error: without a
  // base there is nothing to answer them from.
  if (!base || !base->ptr) return nullptr;
  // With a base that carries an error, destroy runs at once, since no custom glyph will exist to
  // run it later. If handleFor fails instead, deleting the new glyph runs it through the
  // destructor. A missing base returns earlier without calling it, so data then stays with the
  // caller.
  if (base->ptr->Error()) {
    if (destroy) destroy(base, data);
    return nullptr;
  }
  return handleFor<FTGLglyph>(new FTGL::FTCustomGlyph(base, data, render, destroy), FTGL_CUSTOM);
}
// For a custom glyph the delete also runs its destroy callback, which receives the base, so the
// base must still be alive at this point.
void ftglDestroyGlyph(FTGLglyph *glyph) {
  if (missing(glyph, "ftglDestroyGlyph")) return;
  delete glyph->ptr;
  std::free(glyph);
}
// Both advance pointers may be null. With an unusable glyph they are set to 0, so a caller adding
// them to its pen stays where it was.
void ftglRenderGlyph(FTGLglyph *glyph, float penx, float peny, int renderMode, float *advancex, float *advancey) {
  if (missing(glyph, "_ftglRenderGlyph")) {
    if (advancex) *advancex = 0;
    if (advancey) *advancey = 0;
    return;
  }
  // Copied, because Render may return a reference to a member of the glyph, as FTCustomGlyph does.
  const FTPoint a = glyph->ptr->Render(FTPoint(penx, peny, 0), renderMode);
  if (advancex) *advancex = a.Xf();
  if (advancey) *advancey = a.Yf();
}
float ftglGetGlyphAdvance(FTGLglyph *glyph) {
  if (missing(glyph, "ftglGetGlyphAdvance")) return 0;
  return glyph->ptr->Advance();
}
void ftglGetGlyphBBox(FTGLglyph *glyph, float bounds[6]) {
  if (missing(glyph, "_ftglGetGlyphBBox")) {
    zeroBox(bounds);
    return;
  }
  writeBox(glyph->ptr->BBox(), bounds);
}
// For a custom glyph this is the base's error; -1 stands for an unusable handle.
FT_Error ftglGetGlyphError(FTGLglyph *glyph) {
  if (missing(glyph, "ftglGetGlyphError")) return -1;
  return glyph->ptr->Error();
}

}  // extern "C"
