// The font engine's flat interface, exported by the engine plug-in: fonts,
// glyphs and layouts behind small handles. Every function taking a handle
// checks it and the object in it; a null one is said on the standard error
// stream and the function does nothing (answering 0, null, a zero box or
// -1). Boxes are six floats: lower x, y, z, upper x, y, z.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/objects/text/ft_source.h"
#include "zel/zel.h"

namespace vek {
class FTFont;
class FTGlyph;
class FTLayout;
}  // namespace vek

#define FTGL_EXPORT __attribute__((visibility("default")))

extern "C" {

// Font and glyph kinds; the layout's only kind is 0, simple.
enum { FTGL_CUSTOM = 0, FTGL_OUTLINE = 4, FTGL_EXTRUDE = 6, FTGL_TEXTURE = 7 };
enum { FTGL_SIMPLE_LAYOUT = 0 };

struct FTGLfont {
  vek::FTFont *ptr;
  int type;
};
struct FTGLglyph {
  vek::FTGlyph *ptr;
  int type;
};
struct FTGLlayout {
  vek::FTLayout *ptr;
  FTGLfont *font;
  int type;
};

typedef FTGLglyph *(*FTGLMakeGlyphCallback)(vek::FT_GlyphSlot slot, void *data);
typedef void (*FTGLRenderGlyphCallback)(FTGLglyph *base, void *data, float penx, float peny, int renderMode,
                                        float *advancex, float *advancey);
typedef void (*FTGLDestroyGlyphCallback)(FTGLglyph *base, void *data);

FTGL_EXPORT FTGLfont *ftglCreateExtrudeFont(const char *fontname);
FTGL_EXPORT FTGLfont *ftglCreateOutlineFont(const char *fontname);
FTGL_EXPORT FTGLfont *ftglCreateTextureFont(const char *fontname);
FTGL_EXPORT FTGLfont *ftglCreateCustomFont(const char *fontname, void *data, FTGLMakeGlyphCallback makeglyph);
FTGL_EXPORT void ftglDestroyFont(FTGLfont *font);
FTGL_EXPORT int ftglAttachFile(FTGLfont *font, const char *path);
FTGL_EXPORT int ftglAttachData(FTGLfont *font, const unsigned char *data, size_t size);
FTGL_EXPORT void ftglSetFontGlyphLoadFlags(FTGLfont *font, int32_t flags);
FTGL_EXPORT int ftglSetFontCharMap(FTGLfont *font, int32_t encoding);
FTGL_EXPORT unsigned ftglGetFontCharMapCount(FTGLfont *font);
FTGL_EXPORT const int32_t *ftglGetFontCharMapList(FTGLfont *font);
FTGL_EXPORT int ftglSetFontFaceSize(FTGLfont *font, unsigned size, unsigned res);
FTGL_EXPORT unsigned ftglGetFontFaceSize(FTGLfont *font);
FTGL_EXPORT void ftglSetFontDepth(FTGLfont *font, float depth);
FTGL_EXPORT void ftglSetFontOutset(FTGLfont *font, float front, float back);
FTGL_EXPORT void ftglSetFontDisplayList(FTGLfont *font, int useList);
FTGL_EXPORT float ftglGetFontAscender(FTGLfont *font);
FTGL_EXPORT float ftglGetFontDescender(FTGLfont *font);
FTGL_EXPORT float ftglGetFontLineHeight(FTGLfont *font);
FTGL_EXPORT void ftglGetFontBBox(FTGLfont *font, const char *string, int len, float bounds[6]);
FTGL_EXPORT float ftglGetFontAdvance(FTGLfont *font, const char *string);
FTGL_EXPORT void ftglRenderFont(FTGLfont *font, const char *string, int mode);
FTGL_EXPORT vek::FT_Error ftglGetFontError(FTGLfont *font);
// The object every face made from now on reports to.
FTGL_EXPORT void ftglSetRvxob(t_object *object);

FTGL_EXPORT FTGLlayout *ftglCreateSimpleLayout(void);
FTGL_EXPORT void ftglDestroyLayout(FTGLlayout *layout);
FTGL_EXPORT void ftglGetLayoutBBox(FTGLlayout *layout, const char *string, float bounds[6]);
FTGL_EXPORT void ftglRenderLayout(FTGLlayout *layout, const char *string, int mode);
FTGL_EXPORT vek::FT_Error ftglGetLayoutError(FTGLlayout *layout);
FTGL_EXPORT void ftglSetLayoutFont(FTGLlayout *layout, FTGLfont *font);
FTGL_EXPORT FTGLfont *ftglGetLayoutFont(FTGLlayout *layout);
FTGL_EXPORT void ftglSetLayoutLineLength(FTGLlayout *layout, float length);
FTGL_EXPORT float ftglGetLayoutLineLength(FTGLlayout *layout);
FTGL_EXPORT void ftglSetLayoutAlignment(FTGLlayout *layout, int align);
FTGL_EXPORT int ftglGetLayoutAlignement(FTGLlayout *layout);
FTGL_EXPORT void ftglSetLayoutLineSpacing(FTGLlayout *layout, float spacing);
FTGL_EXPORT void ftglSetLayoutTracking(FTGLlayout *layout, float tracking);

FTGL_EXPORT FTGLglyph *ftglCreateExtrudeGlyph(vek::FT_GlyphSlot slot, float depth, float frontOutset,
                                              float backOutset, int useDisplayList);
FTGL_EXPORT FTGLglyph *ftglCreateOutlineGlyph(vek::FT_GlyphSlot slot, float outset, int useDisplayList);
FTGL_EXPORT FTGLglyph *ftglCreateTextureGlyph(vek::FT_GlyphSlot slot, int id, int xOffset, int yOffset, int width,
                                              int height);
// Null, with the destroy callback called, when the base glyph has an error.
FTGL_EXPORT FTGLglyph *ftglCreateCustomGlyph(FTGLglyph *base, void *data, FTGLRenderGlyphCallback render,
                                             FTGLDestroyGlyphCallback destroy);
FTGL_EXPORT void ftglDestroyGlyph(FTGLglyph *glyph);
FTGL_EXPORT void ftglRenderGlyph(FTGLglyph *glyph, float penx, float peny, int renderMode, float *advancex,
                                 float *advancey);
FTGL_EXPORT float ftglGetGlyphAdvance(FTGLglyph *glyph);
FTGL_EXPORT void ftglGetGlyphBBox(FTGLglyph *glyph, float bounds[6]);
FTGL_EXPORT vek::FT_Error ftglGetGlyphError(FTGLglyph *glyph);

}  // extern "C"
