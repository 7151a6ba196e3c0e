// What every font kind shares: the face, the size, the glyph container and
// the string walks of FTFont.
#pragma once

#include "engine/objects/text/FTFace.h"
#include "engine/objects/text/FTFont.h"
#include "engine/objects/text/FTGlyphContainer.h"

namespace vek {

class FTFontImpl {
  friend class FTFont;

 public:
  /** Error() is the face's when the source cannot make it. */
  FTFontImpl(FTFont *owner, const char *family);
  virtual ~FTFontImpl();
  FTFontImpl(const FTFontImpl &) = delete;
  FTFontImpl &operator=(const FTFontImpl &) = delete;

  virtual bool Attach(const char *path);
  virtual bool Attach(const unsigned char *data, size_t size);
  virtual void GlyphLoadFlags(int32_t flags) { loadFlags_ = flags; }
  virtual bool CharMap(int32_t encoding);
  virtual unsigned CharMapCount() const { return face_.CharMapCount(); }
  virtual const int32_t *CharMapList() { return face_.CharMapList(); }
  virtual void UseDisplayList(bool use) { useDisplayLists_ = use; }
  virtual float Ascender() const;
  virtual float Descender() const;
  virtual float LineHeight() const;
  virtual bool FaceSize(unsigned size, unsigned resolution);
  virtual unsigned FaceSize() const { return charSize_.CharSize(); }
  virtual void Depth(float) {}
  virtual void Outset(float) {}
  virtual void Outset(float, float) {}
  virtual FTBBox BBox(const char *s, int len, FTPoint position, FTPoint spacing);
  virtual FTBBox BBox(const wchar_t *s, int len, FTPoint position, FTPoint spacing);
  virtual float Advance(const char *s, int len, FTPoint spacing);
  virtual float Advance(const wchar_t *s, int len, FTPoint spacing);
  virtual FTPoint Render(const char *s, int len, FTPoint position, FTPoint spacing, int renderMode);
  virtual FTPoint Render(const wchar_t *s, int len, FTPoint position, FTPoint spacing, int renderMode);

  FT_Error Error() const { return err_; }
  bool UsesDisplayList() const { return useDisplayLists_; }
  /** The glyphs made so far; null until a size is set. */
  const FTGlyphContainer *Glyphs() const { return glyphList_; }
  FTFace &Face() { return face_; }

 protected:
  /** True when the code's glyph exists or could be made now. */
  bool CheckGlyph(uint32_t code);

  FTFace face_;
  FTSize charSize_;
  bool useDisplayLists_ = true;
  int32_t loadFlags_ = 0;
  FT_Error err_ = 0;
  FTFont *intf_;
  FTGlyphContainer *glyphList_ = nullptr;

 private:
  template <typename T>
  FTBBox BBoxI(const T *s, int len, FTPoint position, FTPoint spacing);
  template <typename T>
  float AdvanceI(const T *s, int len, FTPoint spacing);
  template <typename T>
  FTPoint RenderI(const T *s, int len, FTPoint position, FTPoint spacing, int renderMode);
};

}  // namespace vek
