// The simple layout: text broken into lines no longer than the line
// length, each placed by the alignment relative to x 0 (left lines start
// there, centred ones are centred on it, right ones end there), lines going
// down from y 0 by the font's line height times the line spacing. The font
// is not owned and must outlive the layout.
#pragma once

#include <vector>

#include "engine/objects/text/FTFont.h"
#include "engine/objects/text/FTLayout.h"

namespace vek {

namespace FTGL {
enum TextAlignment { ALIGN_LEFT = 0, ALIGN_CENTER = 1, ALIGN_RIGHT = 2, ALIGN_JUSTIFY = 3 };
}

class FTSimpleLayoutImpl : public FTLayoutImpl {
  friend class FTSimpleLayout;

 public:
  ~FTSimpleLayoutImpl() override = default;

 protected:
  virtual FTBBox BBox(const char *s, int len, FTPoint position);
  virtual FTBBox BBox(const wchar_t *s, int len, FTPoint position);
  virtual void Render(const char *s, int len, FTPoint position, int renderMode);
  virtual void Render(const wchar_t *s, int len, FTPoint position, int renderMode);
  /** Renders the characters 0 to count of the line (count -1: all), the
      extra width spread over the ends of its white-space runs. */
  virtual void RenderSpace(const char *s, int count, FTPoint position, int renderMode, float extra);
  virtual void RenderSpace(const wchar_t *s, int count, FTPoint position, int renderMode, float extra);
  /** Breaks and places the lines: rendered without a box, measured into it with one. */
  virtual void WrapText(const char *s, int len, FTPoint position, int renderMode, FTBBox *bounds);
  virtual void WrapText(const wchar_t *s, int len, FTPoint position, int renderMode, FTBBox *bounds);

 private:
  // The text as code points, 0-terminated, decoded as the font decodes it.
  typedef std::vector<wchar_t> Codes;
  void WrapCodes(const Codes &s, FTPoint position, int renderMode, FTBBox *bounds);
  void OutputWrapped(const wchar_t *line, int count, FTPoint position, int renderMode, float remaining,
                     FTBBox *bounds);
  void RenderCodes(const wchar_t *line, int count, int renderMode, float extra);
  float Width(wchar_t c);
  float AdvanceOf(wchar_t c);

  FTFont *currentFont_ = nullptr;
  float lineLength_ = 100.0f;
  FTGL::TextAlignment alignment_ = FTGL::ALIGN_LEFT;
  float lineSpacing_ = 1.0f;
};

class FTSimpleLayout : public FTLayout {
 public:
  FTSimpleLayout();

  FTBBox BBox(const char *s, int len = -1, FTPoint position = FTPoint()) override;
  FTBBox BBox(const wchar_t *s, int len = -1, FTPoint position = FTPoint()) override;
  void Render(const char *s, int len = -1, FTPoint position = FTPoint(), int renderMode = RENDER_ALL) override;
  void Render(const wchar_t *s, int len = -1, FTPoint position = FTPoint(), int renderMode = RENDER_ALL) override;

  void SetFont(FTFont *font) { impl()->currentFont_ = font; }
  FTFont *GetFont() { return impl()->currentFont_; }
  void SetLineLength(float length) { impl()->lineLength_ = length; }
  float GetLineLength() const { return impl()->lineLength_; }
  void SetAlignment(FTGL::TextAlignment alignment) { impl()->alignment_ = alignment; }
  FTGL::TextAlignment GetAlignment() const { return impl()->alignment_; }
  void SetLineSpacing(float spacing) { impl()->lineSpacing_ = spacing; }
  float GetLineSpacing() const { return impl()->lineSpacing_; }
  /** Sets the current font's tracking. */
  void SetTracking(float tracking);
  /** 0: the tracking belongs to the font. */
  float GetTracking() const { return 0; }

 private:
  FTSimpleLayoutImpl *impl() const { return static_cast<FTSimpleLayoutImpl *>(impl_); }
};

}  // namespace vek
