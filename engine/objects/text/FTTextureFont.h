// The font of the text object's "2d" mode: each glyph is rendered once into
// a cell of a shared atlas texture (one coverage channel) and drawn as a
// textured quad handed to the target object ("addglyphpoints"). Cells are
// N x N texels (N the face's glyph image side) 3 texels apart; a texture
// that has no room for another row is followed by a new one.
#pragma once

#include <GL/gl.h>

#include "engine/objects/text/FTFontImpl.h"
#include "engine/objects/text/FTVector.h"

namespace vek {

class FTTextureGlyphImpl : public FTGlyphImpl {
  friend class FTTextureGlyph;

 public:
  FTTextureGlyphImpl(FT_GlyphSlot slot, int id, int xOffset, int yOffset, int width, int height);
  ~FTTextureGlyphImpl() override = default;

  /** Hands the quad at the pen to the active target; answers the advance. */
  virtual const FTPoint &RenderImpl(const FTPoint &pen, int renderMode);

  int Width() const { return destWidth_; }
  int Height() const { return destHeight_; }
  const FTPoint &Corner() const { return corner_; }
  const FTPoint &UV0() const { return uv_[0]; }
  const FTPoint &UV1() const { return uv_[1]; }
  int TextureName() const { return glTextureID_; }

  /** Shared by every texture glyph; set by the texture font before it renders. */
  static void SetActive(int textureName, t_object *target);
  static int ActiveTexture();
  static t_object *ActiveTarget();

 private:
  int destWidth_ = 0, destHeight_ = 0;
  FTPoint corner_;
  FTPoint uv_[2];
  int glTextureID_ = 0;
};

class FTTextureGlyph : public FTGlyph {
 public:
  FTTextureGlyph(FT_GlyphSlot slot, int id, int xOffset, int yOffset, int width, int height);
  ~FTTextureGlyph() override = default;
  const FTPoint &Render(const FTPoint &pen, int renderMode) override;
  FTTextureGlyphImpl *Impl() const { return static_cast<FTTextureGlyphImpl *>(impl_); }
};

class FTTextureFontImpl : public FTFontImpl {
  friend class FTTextureFont;
  friend struct TextureFontTesting;

 public:
  FTTextureFontImpl(FTFont *owner, const char *family);
  /** Deletes every atlas texture. */
  ~FTTextureFontImpl() override;

  /** Drops the atlases too: the next glyph starts a new one at (3, 3). */
  bool FaceSize(unsigned size, unsigned resolution) override;
  FTPoint Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode) override;
  FTPoint Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode) override;

  /** A glyph in the next free cell; null (Error() set) when no cell fits a texture. */
  FTGlyph *MakeGlyphImpl(FT_GlyphSlot slot);

  int TextureWidth() const { return textureWidth_; }
  int TextureHeight() const { return textureHeight_; }
  int MaximumTextureSize() const { return maximumGLTextureSize_; }
  size_t TextureCount() const { return textureIDList_.size(); }
  int XOffset() const { return xOffset_; }
  int YOffset() const { return yOffset_; }
  int RemainingGlyphs() const { return remGlyphs_; }

 private:
  GLuint CreateTexture();
  void DeleteTextures();
  t_object *Target();

  int maximumGLTextureSize_ = 0;
  int textureWidth_ = 0, textureHeight_ = 0;
  FTVector<GLuint> textureIDList_;
  int glyphHeight_ = 0, glyphWidth_ = 0;
  int padding_ = 3;
  int numGlyphs_ = 0, remGlyphs_ = 0;
  int xOffset_ = 0, yOffset_ = 0;
};

class FTTextureFont : public FTFont {
 public:
  explicit FTTextureFont(const char *family);
  FTGlyph *MakeGlyph(FT_GlyphSlot slot) override;
  FTTextureFontImpl *Impl() const { return dynamic_cast<FTTextureFontImpl *>(impl_); }
};

}  // namespace vek
