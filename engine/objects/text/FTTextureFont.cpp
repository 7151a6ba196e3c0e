// Atlas textures are made and filled directly in GL with the texture
// binding and unpack settings put back afterwards, so the engine's own
// view of the GL state stays true.
#include "engine/objects/text/FTTextureFont.h"

#include <cmath>
#include <vector>

#include "engine/core/gl_internal.h"
#include "engine/core/gl_symbols.h"

namespace vek {

namespace {

constexpr int kDefaultMaximumTextureSize = 1024;
// Rows of zeros uploaded at a time while an atlas is cleared.
constexpr int kClearRows = 64;
// A glyph that fits no texture.
constexpr FT_Error kNoRoom = 0x40;

// The atlas texture of the glyph rendered last; a texture font resets it to 0 before each string.
int textureName_ = 0;
// Borrowed, not owned. While it is null, glyphs still answer their advance but send no quad.
t_object *target_ = nullptr;

// The smallest power of two not below the input: 100 gives 128, 128 stays 128, and zero or less
// gives 1. The input is 64-bit because callers pass products that could overflow an int; stopping
// at 2^30 keeps the result within one.
int nextPowerOf2(long long in) {
  long long n = 1;
  while (n < in && n < (1LL << 30)) n <<= 1;
  return (int)n;
}

// Restores the binding when the scope ends, so early returns are covered too.
struct SavedBinding {
  GLint texture = 0;
  SavedBinding() { glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture); }
  ~SavedBinding() { glBindTexture(GL_TEXTURE_2D, (GLuint)texture); }
};

struct SavedUnpack {
  GLint alignment = 4, rowLength = 0, lsbFirst = 0;
  SavedUnpack() {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(GL_UNPACK_LSB_FIRST, &lsbFirst);
  }
  ~SavedUnpack() {
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength);
    glPixelStorei(GL_UNPACK_LSB_FIRST, lsbFirst);
  }
};

}  // namespace

// ---- texture glyphs

void FTTextureGlyphImpl::SetActive(int textureName, t_object *target) {
  textureName_ = textureName;
  target_ = target;
}
int FTTextureGlyphImpl::ActiveTexture() { return textureName_; }
t_object *FTTextureGlyphImpl::ActiveTarget() { return target_; }

// Renders the slot to a bitmap, uploads it at the given offset of the atlas, then records where it
// lies in the texture and relative to the pen. On a render error or a slot that isn't a bitmap,
// size, texture coordinates and corner all stay zero.
FTTextureGlyphImpl::FTTextureGlyphImpl(FT_GlyphSlot slot, int id, int xOffset, int yOffset, int width, int height)
    : FTGlyphImpl(slot), glTextureID_(id) {
  if (!slot) return;
  err_ = FT_Render_Glyph(slot, 0);
  if (err_ || slot->format != FT_GLYPH_FORMAT_BITMAP) return;
  destWidth_ = slot->width > 0 ? slot->width : 0;
  destHeight_ = slot->rows > 0 ? slot->rows : 0;
  // A blank glyph has nothing to upload, but its coordinates and corner are still set below.
  if (destWidth_ && destHeight_ && slot->buffer && rvx_gl_get_context()) {
    SavedUnpack unpack;
    SavedBinding binding;
    // Texels are one byte, so rows may have any length. With an alignment of 4, a 5-byte row would
    // be read as 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // The host's image rows may be padded: read them by their pitch.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, slot->pitch > destWidth_ ? slot->pitch : 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glBindTexture(GL_TEXTURE_2D, (GLuint)glTextureID_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, xOffset, yOffset, destWidth_, destHeight_, GL_RED, GL_UNSIGNED_BYTE,
                    slot->buffer);
  }
  // Keeps the divisions below from dividing by zero.
  const float w = width > 0 ? (float)width : 1.0f, h = height > 0 ? (float)height : 1.0f;
  // Texture coordinates are fractions of the atlas size: a 10 x 12 glyph at (3, 3) in a 256 x 128
  // atlas spans u 3/256 to 13/256 and v 3/128 to 15/128.
  uv_[0] = FTPoint((float)xOffset / w, (float)yOffset / h);
  uv_[1] = FTPoint((float)(xOffset + destWidth_) / w, (float)(yOffset + destHeight_) / h);
  corner_ = FTPoint(slot->left, slot->top, 0);
}

// The corner is the quad's top left and y grows upwards, so the bitmap's first row (v0) goes with
// dy and its last edge (v1) with dy - h. With the pen at (10.6, 20), corner (1, 9) and height 12,
// the quad starts at x 11 and runs from y 29 down to 17.
const FTPoint &FTTextureGlyphImpl::RenderImpl(const FTPoint &pen, int) {
  textureName_ = glTextureID_;
  // Rounding down puts the quad on whole units, so its texels aren't shifted by a fraction of the
  // pen position.
  const float dx = std::floor((float)(pen.X() + corner_.X()));
  const float dy = std::floor((float)(pen.Y() + corner_.Y()));
  const float u0 = uv_[0].Xf(), v0 = uv_[0].Yf(), u1 = uv_[1].Xf(), v1 = uv_[1].Yf();
  const float w = (float)destWidth_, h = (float)destHeight_;
  const float points[16] = {u0, v0, dx,     dy,      //
                            u0, v1, dx,     dy - h,  //
                            u1, v1, dx + w, dy - h,  //
                            u1, v0, dx + w, dy};
  // The points live on this stack frame, so the target has to use or copy them before the call
  // returns.
  if (target_) object_method(target_, vs_addglyphpoints, (void *)(t_ptr_int)glTextureID_, (void *)points);
  return advance_;
}

FTTextureGlyph::FTTextureGlyph(FT_GlyphSlot slot, int id, int xOffset, int yOffset, int width, int height)
    : FTGlyph(new FTTextureGlyphImpl(slot, id, xOffset, yOffset, width, height)) {}

const FTPoint &FTTextureGlyph::Render(const FTPoint &pen, int renderMode) {
  return Impl()->RenderImpl(pen, renderMode);
}

// ---- texture fonts

FTTextureFontImpl::FTTextureFontImpl(FTFont *owner, const char *family) : FTFontImpl(owner, family) {
  loadFlags_ = 10;
  // numGlyphs_ stays the face's total and sizes the atlas height; remGlyphs_ counts down with each
  // glyph made and sizes the width.
  numGlyphs_ = remGlyphs_ = (int)face_.GlyphCount();
}

FTTextureFontImpl::~FTTextureFontImpl() { DeleteTextures(); }

void FTTextureFontImpl::DeleteTextures() {
  if (!textureIDList_.empty() && rvx_gl_get_context())
    glDeleteTextures((GLsizei)textureIDList_.size(), textureIDList_.begin());
  // Cleared with or without a context, because MakeGlyphImpl() takes an empty list as the sign to
  // start a first atlas.
  textureIDList_.clear();
}

t_object *FTTextureFontImpl::Target() {
  FT_Face *f = face_.Face();
  return f && *f ? (*f)->target : nullptr;
}

// Picks the atlas size, creates and clears the texture, and announces it to the target. Returns 0
// when a cell can't fit or no texture can be made. The size fields are set before the texture
// exists, and MakeGlyphImpl() places cells by them.
GLuint FTTextureFontImpl::CreateTexture() {
  // The limit is looked up on the first call and kept from then on.
  if (!maximumGLTextureSize_) {
    maximumGLTextureSize_ = kDefaultMaximumTextureSize;
    GLint size = 0;
    if (rvx_gl_get_context()) glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    if (size > 0) maximumGLTextureSize_ = (int)size;
  }
  // The count can run down to 0, and the width must still hold one cell.
  const int glyphs = remGlyphs_ > 0 ? remGlyphs_ : 1;
  // Room for the remaining glyphs in one row: 100 glyphs of 20 texels need 2000 + 6, which gives
  // 2048, unless the limit is lower.
  textureWidth_ = nextPowerOf2((long long)glyphWidth_ * glyphs + 2 * padding_);
  if (textureWidth_ > maximumGLTextureSize_) textureWidth_ = maximumGLTextureSize_;
  // A cell wider than the texture leaves no glyph a row.
  const int perRow = textureWidth_ > 2 * padding_ ? (textureWidth_ - 2 * padding_) / glyphWidth_ : 0;
  if (perRow < 1 || glyphHeight_ + 2 * padding_ > maximumGLTextureSize_) return 0;
  textureHeight_ = nextPowerOf2((long long)(numGlyphs_ / perRow + 1) * glyphHeight_);
  if (textureHeight_ > maximumGLTextureSize_) textureHeight_ = maximumGLTextureSize_;
  if (!rvx_gl_get_context()) return 0;

  SavedUnpack unpack;
  SavedBinding binding;
  GLuint id = 0;
  glGenTextures(1, &id);
  if (!id) return 0;
  glBindTexture(GL_TEXTURE_2D, id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // A null pointer allocates storage with undefined contents. The loop below zeroes it, as linear
  // filtering can blend in texels next to a glyph.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, textureWidth_, textureHeight_, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // Clearing in bands bounds the zero buffer: a height of 256 takes four uploads of 64 rows, a
  // height of 32 just one.
  const int band = textureHeight_ < kClearRows ? textureHeight_ : kClearRows;
  std::vector<unsigned char> zeros((size_t)textureWidth_ * (size_t)band, 0);
  for (int y = 0; y < textureHeight_; y += band) {
    const int rows = textureHeight_ - y < band ? textureHeight_ - y : band;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, textureWidth_, rows, GL_RED, GL_UNSIGNED_BYTE, zeros.data());
  }
  if (t_object *target = Target())
    object_method(target, vs_addtexid, (void *)(t_ptr_int)id, (void *)(t_ptr_int)textureWidth_,
                  (void *)(t_ptr_int)textureHeight_);
  return id;
}

// Fills cells left to right, then row by row, then in a new texture. With 20-texel cells in a
// 128-wide atlas, cells start at x 3, 26, 49, 72 and 95; the next, 118, is beyond 128 - 20 = 108,
// so it begins a new row.
FTGlyph *FTTextureFontImpl::MakeGlyphImpl(FT_GlyphSlot slot) {
  FT_Face *f = face_.Face();
  // At least 1, because CreateTexture() divides by the cell width.
  const int n = f && *f && (*f)->image_size > 1 ? (*f)->image_size : 1;
  glyphHeight_ = glyphWidth_ = n;
  if (textureIDList_.empty()) {
    const GLuint id = CreateTexture();
    if (!id) {
      err_ = kNoRoom;
      return nullptr;
    }
    textureIDList_.push_back(id);
    xOffset_ = yOffset_ = padding_;
  }
  if (xOffset_ > textureWidth_ - glyphWidth_) {
    xOffset_ = padding_;
    yOffset_ += glyphHeight_;
    if (yOffset_ > textureHeight_ - glyphHeight_) {
      const GLuint id = CreateTexture();
      if (!id) {
        err_ = kNoRoom;
        return nullptr;
      }
      // Earlier textures stay in the list, since the glyphs in them still draw by their ids.
      textureIDList_.push_back(id);
      yOffset_ = padding_;
    }
  }
  // New cells go to the newest texture, the last in the list.
  FTGlyph *glyph = new FTTextureGlyph(slot, (int)textureIDList_[textureIDList_.size() - 1], xOffset_, yOffset_,
                                      textureWidth_, textureHeight_);
  xOffset_ += glyphWidth_ + padding_;
  --remGlyphs_;
  return glyph;
}

bool FTTextureFontImpl::FaceSize(unsigned size, unsigned resolution) {
  if (!textureIDList_.empty()) {
    DeleteTextures();
    // The next atlas has to hold the whole face again, so both counts start over. With no atlas
    // yet, no glyph has used them up.
    numGlyphs_ = remGlyphs_ = (int)face_.GlyphCount();
  }
  return FTFontImpl::FaceSize(size, resolution);
}

FTPoint FTTextureFontImpl::Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  // The target is shared by all texture fonts, so each string sets it anew; otherwise quads would
  // go to the font rendered before.
  FTTextureGlyphImpl::SetActive(0, Target());
  return FTFontImpl::Render(s, len, position, spacing, renderMode);
}

FTPoint FTTextureFontImpl::Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode) {
  FTTextureGlyphImpl::SetActive(0, Target());
  return FTFontImpl::Render(s, len, position, spacing, renderMode);
}

FTTextureFont::FTTextureFont(const char *family) : FTFont(new FTTextureFontImpl(this, family)) {}

FTGlyph *FTTextureFont::MakeGlyph(FT_GlyphSlot slot) {
  FTTextureFontImpl *impl = Impl();
  // Null when the font's implementation isn't a texture one.
  return impl ? impl->MakeGlyphImpl(slot) : nullptr;
}

}  // namespace vek
