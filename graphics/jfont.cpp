// Fonts: creation from names, legacy numbers and box attributes, the
// reference count, accessors and measurement. The JUCE font is held by
// value; its family stays the name asked for.

#include <cstring>

#include "zel/fontinfo.h"
#include "graphics/jfont_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_color.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

using namespace zel::graphics;

namespace {

// A face is bold for 1 and 3, italic for 2 and 3.
bool faceIsBold(long face) { return (face & ~2L) == 1; }
// Only the lowest bit is masked off, so a higher bit makes the test fail: 3 becomes 2 and is
// italic, 6 stays 6 and is not. faceIsBold works the same way with the second bit.
bool faceIsItalic(long face) { return (face & ~1L) == 2; }

// The cast keeps a negative char from being sign-extended, so the face lies between 0 and 255. A
// null box has the plain face, 0.
long boxFace(t_object *box) { return box ? (long)(unsigned char)object_attr_getchar(box, ps_fontface) : 0; }

}  // namespace

namespace zel::graphics {

// The result is a changed copy; the font passed in keeps its size. With a font scale of 2, size 12
// is stored as 24 points, and fontSize divides it back to 12.
juce::Font fontWithSize(const juce::Font &font, double size) {
  return font.withPointHeight((float)(size * jgraphics_getfontscale()));
}

double fontSize(const juce::Font &font) { return font.getHeightInPoints() / jgraphics_getfontscale(); }

// The height is the font's own and is written even without text. The width is left untouched when
// text is null, so a caller must set it beforehand.
void measureFont(const juce::Font &font, const char *text, double *width, double *height) {
  if (height) *height = font.getHeight();
  if (text && width) *width = font.getStringWidthFloat(juce::String::fromUTF8(text));
}

void fontExtents(const juce::Font &font, t_jgraphics_font_extents *extents) {
  if (!extents) return;
  *extents = {font.getAscent(), font.getDescent(), font.getHeight(), 0, 0};
}

}  // namespace zel::graphics

// The resolver goes in before the font is set up, so that its typeface is looked up through it. A
// null or empty family keeps JUCE's default name. The caller owns the one reference and gives it
// back with jfont_destroy.
t_jfont *jfont_create(const char *family, long slant, long weight, double size) {
  installTypefaceResolver();
  auto *f = new _jfont;
  if (family && *family) f->font.setTypefaceName(juce::String::fromUTF8(family));
  f->font.setItalic(slant != 0);
  f->font.setBold(weight != 0);
  f->font = fontWithSize(f->font, size);
  return f;
}

// The size is taken as it stands, without the font scale that jfont_create applies.
t_jfont *jfont_create_from_juce_font(const juce::Font &font) {
  auto *f = new _jfont;
  f->font = font;
  return f;
}

// A null font yields a shared default font, so the reference is valid either way. For a real font
// it lasts only as long as the record does.
const juce::Font &jfont_get_juce_font(t_jfont *font) {
  static const juce::Font none;
  return font ? font->font : none;
}

t_jfont *jfont_reference(t_jfont *font) {
  if (font) ++font->refcount;
  return font;
}

// Each jfont_reference needs one call here; the record is deleted when the count reaches zero.
void jfont_destroy(t_jfont *font) {
  if (font && --font->refcount <= 0) delete font;
}

// Only the low 16 bits of the size count, read as signed: 65548 gives 12 and 65535 gives -1.
// "Courier" is used only for a null or empty name, since an unlisted number already comes back as
// "Arial".
t_jfont *jfont_create_from_zelfont(short number, long size) {
  t_symbol *name = ::fontinfo_getname(number);
  const char *family = name && *name->s_name ? name->s_name : "Courier";
  return jfont_create(family, 0, 0, (int16_t)(uint16_t)(size & 0xffff));
}

t_jfont *jbox_createfont(t_object *box) {
  if (!box) return nullptr;
  // A box's font is its "fontname" and "fontsize" attributes.
  t_symbol *family = object_attr_getsym(box, ps_fontname);
  const long face = boxFace(box);
  return jfont_create(family ? family->s_name : nullptr, faceIsItalic(face), faceIsBold(face),
                      object_attr_getfloat(box, ps_fontsize));
}

long jbox_get_font_slant(t_object *box) { return faceIsItalic(boxFace(box)); }
long jbox_get_font_weight(t_object *box) { return faceIsBold(boxFace(box)); }

void jbox_fontface_to_weight_slant(t_object *box, t_atom_long *weight, t_atom_long *slant) {
  const long face = boxFace(box);
  if (weight) *weight = faceIsBold(face);
  if (slant) *slant = faceIsItalic(face);
}

void jfont_set_family(t_jfont *font, t_symbol *family) {
  if (font && family) font->font.setTypefaceName(juce::String::fromUTF8(family->s_name));
}

t_symbol *jfont_get_family(t_jfont *font) {
  return gensym(font ? font->font.getTypefaceName().toRawUTF8() : "");
}

// Only exactly 1 turns italic on; 2 turns it off, whereas jfont_create takes any non-zero slant.
// jfont_set_weight follows the same rule.
void jfont_set_slant(t_jfont *font, long slant) {
  if (font) font->font.setItalic(slant == 1);
}

long jfont_get_slant(t_jfont *font) { return font && font->font.isItalic(); }

void jfont_set_weight(t_jfont *font, long weight) {
  if (font) font->font.setBold(weight == 1);
}

long jfont_get_weight(t_jfont *font) { return font && font->font.isBold(); }

void jfont_set_font_size(t_jfont *font, double size) {
  if (font) font->font = fontWithSize(font->font, size);
}

double jfont_get_font_size(t_jfont *font) { return font ? fontSize(font->font) : 0; }

// Only the low byte is looked at, so 256 clears the underline.
void jfont_set_underline(t_jfont *font, long underline) {
  if (font) font->font.setUnderline((underline & 0xff) != 0);
}

long jfont_get_underline(t_jfont *font) { return font && font->font.isUnderlined(); }

// Compares the JUCE fonts, not the records. A null on either side is unequal, even to another
// null.
long jfont_isequalto(t_jfont *a, t_jfont *b) { return a && b && a->font == b->font; }

double jfont_get_heighttocharheightratio(t_jfont *font) {
  if (!font) return 1.0;
  const juce::Typeface::Ptr face = font->font.getTypefacePtr();
  return face && face->getHeightToPointsFactor() > 0 ? 1.0 / face->getHeightToPointsFactor() : 1.0;
}

void jfont_text_measure(t_jfont *font, const char *text, double *width, double *height) {
  if (font) measureFont(font->font, text, width, height);
}

void jfont_extents(t_jfont *font, t_jgraphics_font_extents *extents) {
  if (font) fontExtents(font->font, extents);
}

// The typeface measures "M" at a height of 1, so the width is scaled by the font's height. Without
// a typeface neither output is written.
void jfont_get_em_dimensions(t_jfont *font, double *width, double *height) {
  if (!font) return;
  const juce::Typeface::Ptr face = font->font.getTypefacePtr();
  if (!face) return;
  const double h = font->font.getHeight();
  if (height) *height = h;
  if (width) *width = face->getStringWidth("M") * h;
}

// Text is kept only when it is narrower than width; an exact fit is shortened too.
void jfont_ellipsifytext(t_jfont *font, char *text, long size, double width) {
  if (!font || !text || size <= 0) return;
  const juce::Font &f = font->font;
  const juce::String whole = juce::String::fromUTF8(text);
  if (width > f.getStringWidthFloat(whole)) return;
  const juce::String ellipsis = juce::String::charToString((juce::juce_wchar)0x2026);
  const float ellipsisWidth = f.getStringWidthFloat(ellipsis);
  // Tries the longest prefix first, counted in characters so that no UTF-8 sequence is split. With
  // a width of 80 and an ellipsis of 10, the first prefix no wider than 70 wins. If not even the
  // ellipsis alone fits, the text stays as it was.
  for (int n = whole.length() - 1; n >= 0; --n) {
    const juce::String candidate = whole.substring(0, n);
    if (width >= f.getStringWidthFloat(candidate) + ellipsisWidth) {
      (candidate + ellipsis).copyToUTF8(text, (size_t)size);
      return;
    }
  }
}
