// The font source: the small set of FT_* functions and records the font
// engine asks for faces, sizes, outlines and bitmaps through, served from
// the host's own fonts (a face is a host font, a glyph one character of a
// host text layout). No font file is read. The names live in namespace
// vek with C++ linkage, so no link (the bundle, a test program, the
// program with JUCE's FreeType) can bind them to the library of the same
// names, nor that library's to them.
#pragma once

#include <cstdint>

#include "zel/zel.h"

namespace vek {

typedef int FT_Error;
typedef struct FT_LibraryRec_ *FT_Library;  // never made: the source has no library state
typedef struct FT_StreamRec_ *FT_Stream;
struct FT_FaceRec_;
struct _FT_GlyphSlot_;

// Four-character codes as the source stores them ("unic" = 'u' << 24 ...).
constexpr int32_t ftTag(const char (&s)[5]) {
  return (int32_t)(((uint32_t)(unsigned char)s[0] << 24) | ((uint32_t)(unsigned char)s[1] << 16) |
                   ((uint32_t)(unsigned char)s[2] << 8) | (uint32_t)(unsigned char)s[3]);
}
constexpr int32_t FT_ENCODING_UNICODE = ftTag("unic");
constexpr int32_t FT_GLYPH_FORMAT_BITMAP = ftTag("bits");
constexpr int32_t FT_GLYPH_FORMAT_OUTLINE = ftTag("outl");
constexpr int32_t FT_OUTLINE_REVERSE_FILL = 4;
constexpr int64_t FT_FACE_FLAG_KERNING = 1 << 6;

struct FT_CharMapRec_ {
  int32_t encoding;
};
typedef FT_CharMapRec_ *FT_CharMap;

struct FT_SizeRec_ {
  FT_FaceRec_ *face;
  double em_width, em_height;        // the letter M at size 1
  double unit_ascent, unit_descent;  // at size 1
  double height;                     // line height at the current size
};
typedef FT_SizeRec_ *FT_Size;

struct FT_FaceRec_ {
  int64_t face_flags;
  int32_t num_charmaps;
  FT_CharMap *charmaps;
  FT_CharMap charmap;
  int32_t num_glyphs;
  _FT_GlyphSlot_ *glyph;
  FT_Size size;
  int16_t image_size;  // N: side of the square glyph image, a power of two
  t_jfont *font;
  t_jgraphics *context;
  t_jsurface *image;
  t_jtextlayout *layout;
  t_jpath *path;  // only while a glyph loads
  t_object *target;
  float tracking;
};
typedef FT_FaceRec_ *FT_Face;

struct _FT_GlyphSlot_ {
  int16_t n_contours;
  int32_t flags;
  t_jgraphics_path_elem *elems;  // owned by the slot
  double box_x, box_y, box_width, box_height;
  int64_t n_elems;
  float precision;
  int32_t format;
  int32_t rows, width;
  int32_t pitch;
  unsigned char *buffer;  // read-locked pixels of the face's image until the next render
  int32_t left;
  int32_t top;
  FT_FaceRec_ *face;
  double advance_x, advance_y;
};
typedef _FT_GlyphSlot_ *FT_GlyphSlot;
// The slot's outline fields are the outline the vectoriser copies.
typedef _FT_GlyphSlot_ FT_Outline;

struct FT_Vector {
  double x, y;
};
struct FT_BBox {
  double xMin, yMin, xMax, yMax;
};

FT_Error FT_Init_FreeType(FT_Library *library);
FT_Error FT_Done_FreeType(FT_Library library);
// 1 when a record cannot be allocated or a host object cannot be made;
// nothing is left allocated then and *face is null.
FT_Error FT_New_Face(FT_Library library, const char *family, long index, FT_Face *face, t_object *target);
// Makes no face: fonts are never made from memory.
FT_Error FT_New_Memory_Face(FT_Library library, const unsigned char *data, long size, long index, FT_Face *face);
FT_Error FT_Done_Face(FT_Face face);
FT_Error FT_Set_Char_Size(FT_Face face, long width, long height, unsigned hres, unsigned vres);
FT_Error FT_Set_Charmap(FT_Face face, FT_CharMap charmap);
FT_Error FT_Select_Charmap(FT_Face face, int32_t encoding);
FT_Error FT_Attach_File(FT_Face face, const char *path);
FT_Error FT_Attach_Stream(FT_Face face, FT_Stream stream);
unsigned long FT_Get_Char_Index(FT_Face face, unsigned long code);
FT_Error FT_Get_Kerning(FT_Face face, unsigned left, unsigned right, unsigned mode, FT_Vector *kerning);
FT_Error FT_Load_Glyph(FT_Face face, unsigned long index, int32_t flags);
FT_Error FT_Render_Glyph(FT_GlyphSlot slot, int mode);
void FT_Outline_Get_CBox(const FT_Outline *outline, FT_BBox *box);

// The side N of the glyph image for a "fontsize", a line height at size 1
// and a backing scale factor: the smallest power of two not below the
// integer part of fontsize x height x scale + 5 (2 at least), and at most
// `limit` (then the largest power of two within it).
int glyphImageSize(double fontsize, double height, double scale, int limit);

// The object every face made from now on is made for (null: the text
// object's defaults).
void setFontTarget(t_object *target);
t_object *fontTarget();

}  // namespace vek
