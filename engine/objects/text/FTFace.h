// A face of the font source for the current font target, with its size,
// charmap encodings and (never built) kerning. Glyph indices are character
// codes throughout.
#pragma once

#include "engine/objects/text/FTPoint.h"
#include "engine/objects/text/FTSize.h"
#include "engine/objects/text/ft_source.h"

namespace vek {

class FTFace {
 public:
  /** Error() is set and Face() null when the source cannot make the face. */
  explicit FTFace(const char *family, bool precomputeKerning = true);
  virtual ~FTFace();
  FTFace(const FTFace &) = delete;
  FTFace &operator=(const FTFace &) = delete;

  bool Attach(const char *path);
  bool Attach(const unsigned char *data, size_t size);
  /** The source's face record holder; null after a failed construction. */
  FT_Face *Face() const { return face_; }
  /** The size as set; the current size's error when nothing changes. */
  const FTSize &Size(unsigned size, unsigned resolution);
  unsigned CharMapCount() const;
  /** The encodings of the face's charmaps, made once. */
  const int32_t *CharMapList();
  /** The zero vector: faces have no kerning table. */
  FTPoint KernAdvance(unsigned left, unsigned right);
  /** The loaded slot, or null with Error() set. */
  FT_GlyphSlot Glyph(unsigned index, int32_t flags);
  unsigned GlyphCount() const { return numGlyphs_; }
  FT_Error Error() const { return err_; }

 private:
  FT_Face *face_ = nullptr;
  FTSize size_;
  int numGlyphs_ = 0;
  int32_t *encodings_ = nullptr;
  bool hasKerningTable_ = false;
  FT_Error err_ = 0;
};

}  // namespace vek
