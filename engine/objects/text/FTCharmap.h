// A face's character map: character code to the index of its glyph in the
// glyph container's list, in a two-level table of 256 blocks of 256
// entries (a block made on first insertion, filled with -1); codes from
// 65536 up have no entry. Font indices are the codes themselves.
#pragma once

#include <cstdint>

#include "engine/objects/text/FTFace.h"

namespace vek {

class FTCharToGlyphIndexMap {
 public:
  static constexpr int64_t kNone = -1;
  FTCharToGlyphIndexMap() = default;
  ~FTCharToGlyphIndexMap() { clear(); }
  FTCharToGlyphIndexMap(const FTCharToGlyphIndexMap &) = delete;
  FTCharToGlyphIndexMap &operator=(const FTCharToGlyphIndexMap &) = delete;

  /** Frees every block. */
  void clear();
  /** The entry of c, kNone when it has none. */
  int64_t find(uint32_t c) const;
  /** Nothing for codes from 65536 up, or when no block can be made. */
  void insert(uint32_t c, int64_t index);

 private:
  int64_t *blocks_[256] = {};
};

class FTCharmap {
 public:
  /** Error() is 150 when the face has no character map. */
  explicit FTCharmap(FTFace *face);
  virtual ~FTCharmap() = default;

  int32_t Encoding() const { return encoding_; }
  /** True when the encoding is (now) the current one. */
  bool CharMap(int32_t encoding);
  /** The glyph-list index of the code, 0 for none. */
  unsigned GlyphListIndex(uint32_t code) const;
  unsigned FontIndex(uint32_t code) const;
  void InsertIndex(uint32_t code, size_t index);
  FT_Error Error() const { return err_; }

 private:
  static constexpr int kCacheSize = 128;
  int32_t encoding_ = 0;
  FT_Face ftFace_ = nullptr;
  FTCharToGlyphIndexMap charMap_;
  unsigned cache_[kCacheSize] = {};
  FT_Error err_ = 0;
};

}  // namespace vek
