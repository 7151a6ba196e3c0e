/*
 * Turns a character code into either of two numbers: the place in the glyph list that InsertIndex
 * recorded for it, or the face's own glyph index, cached at construction for codes below 128.
 * Selecting another encoding drops the recorded places, so they must be inserted again.
 */
#include "engine/objects/text/FTCharmap.h"

#include <new>

namespace vek {

namespace {
constexpr FT_Error kNoCharmap = 150;
}

void FTCharToGlyphIndexMap::clear() {
  for (auto &block : blocks_) {
    delete[] block;
    block = nullptr;
  }
}

int64_t FTCharToGlyphIndexMap::find(uint32_t c) const {
  if (c >= 65536) return kNone;
  // Code 8364 is entry 172 of block 32.
  const int64_t *block = blocks_[c / 256];
  return block ? block[c % 256] : kNone;
}

void FTCharToGlyphIndexMap::insert(uint32_t c, int64_t index) {
  if (c >= 65536) return;
  int64_t *&block = blocks_[c / 256];
  if (!block) {
    block = new (std::nothrow) int64_t[256];
    if (!block) return;
    for (int i = 0; i < 256; ++i) block[i] = kNone;
  }
  block[c % 256] = index;
}

FTCharmap::FTCharmap(FTFace *face) : ftFace_(face && face->Face() ? *face->Face() : nullptr) {
  if (!ftFace_ || (!ftFace_->charmap && ftFace_->num_charmaps <= 0)) {
    err_ = kNoCharmap;
    ftFace_ = nullptr;
    return;
  }
  // The first map is assigned before the call, so the encoding can be read from it next.
  if (!ftFace_->charmap) err_ = FT_Set_Charmap(ftFace_, ftFace_->charmap = ftFace_->charmaps[0]);
  encoding_ = ftFace_->charmap->encoding;
  for (uint32_t i = 0; i < (uint32_t)kCacheSize; ++i) cache_[i] = (unsigned)FT_Get_Char_Index(ftFace_, i);
}

bool FTCharmap::CharMap(int32_t encoding) {
  if (encoding_ == encoding) {
    err_ = 0;
    return true;
  }
  // A face without charmaps can select none.
  if (!ftFace_) return false;
  err_ = FT_Select_Charmap(ftFace_, encoding);
  if (err_) return false;
  encoding_ = encoding;
  charMap_.clear();
  return true;
}

unsigned FTCharmap::GlyphListIndex(uint32_t code) const {
  // A missing code and a recorded index of 0 both answer 0, so callers cannot tell them apart.
  const int64_t i = charMap_.find(code);
  return i < 0 ? 0 : (unsigned)i;
}

unsigned FTCharmap::FontIndex(uint32_t code) const {
  if (!ftFace_) return code;
  if (code < (uint32_t)kCacheSize) return cache_[code];
  return (unsigned)FT_Get_Char_Index(ftFace_, code);
}

void FTCharmap::InsertIndex(uint32_t code, size_t index) { charMap_.insert(code, (int64_t)index); }

}  // namespace vek
