// A font: a face of the font source at a size, measuring, bounding and
// rendering strings glyph by glyph. Each character's glyph is made the
// first time the character is used (by the font kind's MakeGlyph) and kept
// until the size changes. Characters from U+10000 up are not supported.
#pragma once

#include <cstddef>

#include "engine/objects/text/FTBBox.h"
#include "engine/objects/text/FTGlyph.h"
#include "engine/objects/text/FTPoint.h"
#include "engine/objects/text/ft_source.h"

namespace vek {

class FTFontImpl;

class FTFont {
 public:
  virtual ~FTFont();
  FTFont(const FTFont &) = delete;
  FTFont &operator=(const FTFont &) = delete;

  virtual bool Attach(const char *path);
  virtual bool Attach(const unsigned char *data, size_t size);
  virtual void GlyphLoadFlags(int32_t flags);
  virtual bool CharMap(int32_t encoding);
  virtual unsigned CharMapCount() const;
  virtual const int32_t *CharMapList();
  /** Drops every glyph; false (Error() says why) when the size cannot be set. */
  virtual bool FaceSize(unsigned size, unsigned resolution = 72);
  virtual unsigned FaceSize() const;
  virtual void Depth(float depth);
  virtual void Outset(float outset);
  virtual void Outset(float front, float back);
  virtual void UseDisplayList(bool use);
  virtual float Ascender() const;
  virtual float Descender() const;
  virtual float LineHeight() const;
  virtual FTBBox BBox(const char *s, int len = -1, FTPoint position = FTPoint(), FTPoint spacing = FTPoint());
  virtual FTBBox BBox(const wchar_t *s, int len = -1, FTPoint position = FTPoint(), FTPoint spacing = FTPoint());
  virtual float Advance(const char *s, int len = -1, FTPoint spacing = FTPoint());
  virtual float Advance(const wchar_t *s, int len = -1, FTPoint spacing = FTPoint());
  /** Answers the pen after the last character rendered. */
  virtual FTPoint Render(const char *s, int len = -1, FTPoint position = FTPoint(), FTPoint spacing = FTPoint(),
                         int renderMode = RENDER_ALL);
  virtual FTPoint Render(const wchar_t *s, int len = -1, FTPoint position = FTPoint(),
                         FTPoint spacing = FTPoint(), int renderMode = RENDER_ALL);
  virtual FT_Error Error() const;
  /** The factor every advance is multiplied by (the face's tracking). */
  virtual void Tracking(float t);
  /** The glyph of this font's kind, or null when none can be made. */
  virtual FTGlyph *MakeGlyph(FT_GlyphSlot slot) = 0;

 protected:
  /** A font of the base implementation over the family. */
  explicit FTFont(const char *family);
  /** Takes a kind's implementation. */
  explicit FTFont(FTFontImpl *impl) : impl_(impl) {}

  FTFontImpl *impl_;
};

}  // namespace vek
