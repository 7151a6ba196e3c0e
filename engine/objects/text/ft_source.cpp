// The font source over host fonts. A face owns four records (face,
// charmap, slot, size) and five host objects (font, layout, image, its
// context, and the slot's path elements); FT_New_Face makes all or
// nothing, FT_Done_Face frees all. The slot's bitmap buffer is the image's
// read lock, held from one render to the next render or to the face's end.
#include <GL/gl.h>

#include <atomic>
#include <cmath>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"
#include "engine/objects/text/ft_source.h"

namespace vek {

namespace {

// The GL's maximum texture size before one is known (as the texture font
// assumes), and the gap the texture font keeps around each glyph cell.
constexpr int kDefaultMaxTexture = 1024;
constexpr int kAtlasGap = 3;

// Process-wide and shared between threads, hence atomic. FT_New_Face does not read it: the target
// reaches a face as a parameter.
std::atomic<t_object *> g_target{nullptr};
// Limits the oversize message in makeHostObjects to one for the whole process, however many faces
// are clamped.
std::atomic<bool> g_toldTooLarge{false};

struct Attributes {
  t_symbol *mode, *slant, *weight, *precision, *tracking, *fontsize, *twoD;
};

const Attributes &attributes() {
  static const Attributes a = {vs_mode, vs_slant, vs_weight, vs_precision, vs_tracking, vs_fontsize, vs_2d};
  return a;
}

// What a face reads of its target object; the text object's defaults
// without one.
struct TargetValues {
  bool bitmap = true;
  long slant = 0, weight = 0;
  float precision = 1.0f, tracking = 1.0f;
  double fontsize = 9;
};

// A snapshot taken while the face is made: later changes to the object's attributes do not reach
// an existing face. Any mode other than the 2d symbol counts as outline.
TargetValues readTarget(t_object *t) {
  TargetValues v;
  if (!t) return v;
  const Attributes &a = attributes();
  v.bitmap = object_attr_getsym(t, a.mode) == a.twoD;
  v.slant = (long)object_attr_getlong(t, a.slant);
  v.weight = (long)object_attr_getlong(t, a.weight);
  v.precision = (float)object_attr_getfloat(t, a.precision);
  v.tracking = (float)object_attr_getfloat(t, a.tracking);
  v.fontsize = (double)object_attr_getlong(t, a.fontsize);
  return v;
}

// The GL is asked only with a current context. A size left at 0, by no context or a failed query,
// falls back to the default.
int maxTextureSize() {
  GLint size = 0;
  if (rvx_gl_get_context()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
  return size > 0 ? (int)size : kDefaultMaxTexture;
}

// Takes the records one by one because FT_New_Face may have to give up before they are linked into
// the face.
void freeRecords(FT_FaceRec_ *face, FT_CharMapRec_ *charmap, FT_CharMap *list, _FT_GlyphSlot_ *slot,
                 FT_SizeRec_ *size) {
  sysmem_freeptr(face);
  sysmem_freeptr(charmap);
  sysmem_freeptr(list);
  sysmem_freeptr(slot);
  sysmem_freeptr(size);
}

// Unlocking needs the very pointer the lock returned, which is why slot->buffer is kept unchanged.
// Nulling it makes a second call do nothing.
void releaseLock(FT_Face face) {
  _FT_GlyphSlot_ *slot = face->glyph;
  if (!slot->buffer) return;
  jgraphics_image_surface_unlockpixels_readonly(face->image, slot->buffer);
  slot->buffer = nullptr;
}

// Order matters: the read lock ends before its image is destroyed, and the context goes before the
// surface it draws on. The path elements are reached through face->glyph, so this has to run
// before freeRecords.
void freeHostObjects(FT_Face face) {
  if (face->image) releaseLock(face);
  jgraphics_destroy(face->context);
  jgraphics_surface_destroy(face->image);
  jtextlayout_destroy(face->layout);
  jfont_destroy(face->font);
  sysmem_freeptr(face->glyph->elems);
}

// Steps 2 to 5 of making a face: the host objects, the size record's unit
// metrics and the glyph image. False when a host object cannot be made.
bool makeHostObjects(FT_Face face, const char *family, const TargetValues &v) {
  // Made at size 1, so the extents read below are unit metrics that can be scaled by the font
  // size. FT_Set_Char_Size later resizes this same font but leaves unit_ascent and unit_descent
  // alone.
  face->font = jfont_create(family, v.slant, v.weight, 1.0);
  face->layout = jtextlayout_create();
  if (!face->font || !face->layout) return false;
  t_jgraphics_font_extents e = {};
  jfont_extents(face->font, &e);
  face->size->unit_ascent = e.ascent;
  face->size->unit_descent = e.descent;
  face->size->height = e.height;
  jfont_get_em_dimensions(face->font, &face->size->em_width, &face->size->em_height);
  // Leaves room for the gap on both sides of a cell: a maximum of 1024 gives 1018, and the largest
  // image side within that is 512.
  const int limit = maxTextureSize() - 2 * kAtlasGap;
  const int n = glyphImageSize(v.fontsize, e.height, rvx_gl_get_current_scalefactor(), limit);
  // The second call, with a practically unbounded limit, tells what size was wanted; a smaller n
  // means the texture limit cut it. The exchange stands last so that the flag is used up only by a
  // face that really was cut.
  if (n < glyphImageSize(v.fontsize, e.height, rvx_gl_get_current_scalefactor(), 1 << 30) &&
      !g_toldTooLarge.exchange(true))
    object_error(face->target, "font size %g gives glyphs larger than the largest texture: drawn %d pixels high",
                 v.fontsize, n);
  // The field is 16 bits wide. With a texture maximum of 32768 the limit is 32762 and n stops at
  // 16384, which fits.
  face->image_size = (int16_t)n;
  face->image = jgraphics_image_surface_create(JGRAPHICS_FORMAT_A8, n, n);
  if (!face->image) return false;
  face->context = jgraphics_create(face->image);
  return face->context != nullptr;
}

// The laid-out character's box, with the ascent and descent adjustment; a
// character the layout has no glyph for gets a zero box of the line's
// height.
void fillBox(FT_Face face, double height) {
  _FT_GlyphSlot_ *slot = face->glyph;
  t_rect r = {0, 0, 0, 0};
  // Character 0 is the whole text, as FT_Load_Glyph lays out one character at a time. A return of
  // 0 from jtextlayout_getcharbox is success.
  const bool laidOut = jtextlayout_getnumchars(face->layout) > 0 && jtextlayout_getcharbox(face->layout, 0, &r) == 0;
  if (laidOut) {
    slot->box_x = r.x;
    slot->box_y = r.y + face->size->unit_ascent - face->size->unit_descent;
    slot->box_width = r.width;
  } else {
    slot->box_x = slot->box_y = slot->box_width = 0;
  }
  slot->box_height = height;
}

// Replaces the previous glyph's elements, so pointers into the old array end here. The count is
// forced to 0 when there is no array, which keeps the two in step. Contours are counted as moves
// (type 0), the same mark FTVectoriser splits at. face->path is left for the caller to destroy.
void takePath(FT_Face face, double width) {
  _FT_GlyphSlot_ *slot = face->glyph;
  face->path = jtextlayout_createpath(face->layout);
  sysmem_freeptr(slot->elems);
  slot->elems = nullptr;
  const long count = face->path ? jgraphics_path_getpathelems(face->path, &slot->elems) : 0;
  slot->n_elems = slot->elems ? count : 0;
  slot->advance_x = width;
  slot->advance_y = 0;
  int16_t contours = 0;
  for (int64_t i = 0; i < slot->n_elems; ++i)
    if (slot->elems[i].type == 0) ++contours;
  slot->n_contours = contours;
}

}  // namespace

void setFontTarget(t_object *target) { g_target.store(target); }
t_object *fontTarget() { return g_target.load(); }

// For fontsize 9, height 1.2 and scale 2, k is 26.6 and want 26, so n doubles from 2 to 32. With a
// limit of 20 it is then halved to 16. A zero or negative product still gives 2.
int glyphImageSize(double fontsize, double height, double scale, int limit) {
  const double k = fontsize * height * scale + 5.0;
  long want = k > 2.0 ? (long)k : 2;
  long n = 2;
  while (n < want && n < (1L << 30)) n <<= 1;
  // With the limit at 2 or more, the halving below can't take n under 2.
  if (limit < 2) limit = 2;
  while (n > limit) n >>= 1;
  return (int)n;
}

FT_Error FT_Init_FreeType(FT_Library *library) {
  if (library) *library = nullptr;
  return 0;
}

FT_Error FT_Done_FreeType(FT_Library) { return 0; }

FT_Error FT_New_Face(FT_Library, const char *family, long, FT_Face *out, t_object *target) {
  if (out) *out = nullptr;
  // Cleared memory matters: host objects not yet made, the path elements and the pixel buffer all
  // start as null, which the clean-up after a partial failure relies on.
  auto *face = static_cast<FT_FaceRec_ *>(sysmem_newptrclear(sizeof(FT_FaceRec_)));
  auto *charmap = static_cast<FT_CharMapRec_ *>(sysmem_newptrclear(sizeof(FT_CharMapRec_)));
  auto *list = static_cast<FT_CharMap *>(sysmem_newptrclear(sizeof(FT_CharMap)));
  auto *slot = static_cast<_FT_GlyphSlot_ *>(sysmem_newptrclear(sizeof(_FT_GlyphSlot_)));
  auto *size = static_cast<FT_SizeRec_ *>(sysmem_newptrclear(sizeof(FT_SizeRec_)));
  if (!face || !charmap || !list || !slot || !size) {
    freeRecords(face, charmap, list, slot, size);
    return 1;
  }
  const TargetValues v = readTarget(target);
  charmap->encoding = FT_ENCODING_UNICODE;
  list[0] = charmap;
  face->num_charmaps = 1;
  face->charmaps = list;
  face->charmap = charmap;
  face->num_glyphs = 2194;
  face->glyph = slot;
  face->size = size;
  face->target = target;
  face->tracking = v.tracking;
  size->face = face;
  slot->face = face;
  slot->flags = FT_OUTLINE_REVERSE_FILL;
  // Fixed for the life of the face; FT_Load_Glyph chooses its way of laying out text by it.
  slot->format = v.bitmap ? FT_GLYPH_FORMAT_BITMAP : FT_GLYPH_FORMAT_OUTLINE;
  slot->precision = v.precision;
  if (!makeHostObjects(face, family, v)) {
    freeHostObjects(face);
    freeRecords(face, charmap, list, slot, size);
    return 1;
  }
  // Without a place to return it nobody could free the face, so it is destroyed at once and the
  // call still reports 0.
  if (out) *out = face;
  else FT_Done_Face(face);
  return 0;
}

FT_Error FT_New_Memory_Face(FT_Library, const unsigned char *, long, long, FT_Face *) { return 0; }

FT_Error FT_Done_Face(FT_Face face) {
  if (!face) return 0;
  freeHostObjects(face);
  // The record pointers are read from the face as arguments, before freeRecords frees the face
  // itself.
  freeRecords(face, face->charmap, face->charmaps, face->glyph, face->size);
  return 0;
}

// The height is used directly as the host font size; width and resolutions are ignored. The glyph
// image keeps the side chosen when the face was made.
FT_Error FT_Set_Char_Size(FT_Face face, long, long height, unsigned, unsigned) {
  if (!face) return 0;
  jfont_set_font_size(face->font, (double)height);
  t_jgraphics_font_extents e = {};
  jfont_extents(face->font, &e);
  face->size->height = e.height;
  return 0;
}

FT_Error FT_Set_Charmap(FT_Face, FT_CharMap) { return 0; }
FT_Error FT_Select_Charmap(FT_Face, int32_t) { return 0; }
FT_Error FT_Attach_File(FT_Face, const char *) { return 0; }
FT_Error FT_Attach_Stream(FT_Face, FT_Stream) { return 0; }

// Character codes double as glyph indices, which is what lets FT_Load_Glyph turn an index back
// into text.
unsigned long FT_Get_Char_Index(FT_Face, unsigned long code) { return code; }

// Writes nothing to the vector, so a caller that reads it has to set it first.
FT_Error FT_Get_Kerning(FT_Face, unsigned, unsigned, unsigned, FT_Vector *) { return 0; }

// Puts one character into the face's layout, then fills the slot's metrics, path and box from it.
// The layout keeps the text, and FT_Render_Glyph draws from there, so loading comes before
// rendering.
FT_Error FT_Load_Glyph(FT_Face face, unsigned long index, int32_t) {
  if (!face) return 0;
  const uint16_t unit = (uint16_t)(index & 0xFFFF);
  // A lone surrogate converts to no text: the glyph is then empty.
  char *text = charset_unicodetoutf8(&unit, 1, nullptr);
  const char *laid = text ? text : "";
  const int n = face->image_size;
  if (face->glyph->format == FT_GLYPH_FORMAT_BITMAP)
    jtextlayout_set(face->layout, laid, face->font, 0, 0, n, n, 1, 1);
  else
    jtextlayout_settext(face->layout, laid, face->font);
  double width = 0, height = 0;
  jfont_text_measure(face->font, laid, &width, &height);
  // laid may point into text, so this waits until the measuring is done.
  sysmem_freeptr(text);
  // Line height less the scaled descent, cut to a whole number: height 12, size 10 and unit
  // descent 0.25 give 9.5, stored as 9.
  face->glyph->top = (int32_t)(height - jfont_get_font_size(face->font) * face->size->unit_descent);
  takePath(face, width);
  fillBox(face, height);
  const t_jrgba white = {1, 1, 1, 1};
  jtextlayout_settextcolor(face->layout, &white);
  jgraphics_path_destroy(face->path);
  face->path = nullptr;
  return 0;
}

FT_Error FT_Render_Glyph(FT_GlyphSlot slot, int) {
  if (!slot || !slot->face) return 0;
  FT_Face face = slot->face;
  const int n = face->image_size;
  // The old lock must end before the image is cleared and redrawn, and before slot->buffer is
  // overwritten with the new one.
  releaseLock(face);
  jgraphics_image_surface_clear(face->image, 0, 0, n, n);
  jgraphics_set_source_rgba(face->context, 1, 1, 1, 1);
  jtextlayout_draw(face->layout, face->context);
  int stride = 0, pixel = 0;
  slot->buffer = jgraphics_image_surface_lockpixels_readonly(face->image, 0, 0, n, n, &stride, &pixel);
  // The bitmap is the whole square image, not a tight box round the glyph. Its rows lie pitch
  // bytes apart, which need not equal width.
  slot->rows = slot->width = n;
  slot->pitch = stride;
  slot->left = 0;
  return 0;
}

void FT_Outline_Get_CBox(const FT_Outline *outline, FT_BBox *box) {
  if (!outline || !box) return;
  *box = {outline->box_x, outline->box_y, outline->box_x + outline->box_width, outline->box_y + outline->box_height};
}

}  // namespace vek
