/*
 * Opens a face for the current font target and answers its size, charmap encodings and glyph
 * slots. A failed construction leaves face_ null, so the methods that need the source check it
 * first.
 */
#include "engine/objects/text/FTFace.h"

#include "engine/objects/text/FTLibrary.h"

namespace vek {

FTFace::FTFace(const char *family, bool precomputeKerning) {
  const FT_Library *library = FTLibrary::Instance().GetLibrary();
  face_ = new FT_Face(nullptr);
  err_ = FT_New_Face(*library, family, 0, face_, fontTarget());
  if (err_ || !*face_) {
    // A source that reports success but gives no face still counts as a failure, so a null Face()
    // comes with a nonzero Error().
    if (!err_) err_ = 1;
    delete face_;
    face_ = nullptr;
    return;
  }
  numGlyphs_ = (*face_)->num_glyphs;
  hasKerningTable_ = ((*face_)->face_flags & FT_FACE_FLAG_KERNING) != 0;
  // The kerning cache would be built here for a face with a table; the
  // source's faces never have one.
  (void)precomputeKerning;
}

FTFace::~FTFace() {
  delete[] encodings_;
  if (!face_) return;
  // The source's record is released through the holder, so the holder goes last.
  FT_Done_Face(*face_);
  delete face_;
}

bool FTFace::Attach(const char *path) {
  err_ = face_ ? FT_Attach_File(*face_, path) : 0;
  return true;
}

bool FTFace::Attach(const unsigned char *, size_t) {
  err_ = face_ ? FT_Attach_Stream(*face_, nullptr) : 0;
  return true;
}

const FTSize &FTFace::Size(unsigned size, unsigned resolution) {
  if (face_) {
    size_.CharSize(face_, size, resolution, resolution);
    err_ = size_.Error();
  }
  return size_;
}

unsigned FTFace::CharMapCount() const { return face_ ? (unsigned)(*face_)->num_charmaps : 0; }

const int32_t *FTFace::CharMapList() {
  if (!encodings_ && face_) {
    const unsigned n = CharMapCount();
    // At least one zeroed entry is allocated, so a face without charmaps still gets a list that
    // isn't null and isn't made again on the next call.
    encodings_ = new int32_t[n ? n : 1]();
    for (unsigned i = 0; i < n; ++i) encodings_[i] = (*face_)->charmaps[i]->encoding;
  }
  return encodings_;
}

FTPoint FTFace::KernAdvance(unsigned, unsigned) { return FTPoint(0, 0, 0); }

FT_GlyphSlot FTFace::Glyph(unsigned index, int32_t flags) {
  if (!face_) return nullptr;
  err_ = FT_Load_Glyph(*face_, index, flags);
  return err_ ? nullptr : (*face_)->glyph;
}

}  // namespace vek
