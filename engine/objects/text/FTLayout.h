// A layout of text over a font: measured as a box or rendered glyph by
// glyph from its pen. FTSimpleLayout is the one kind.
#pragma once

#include "engine/objects/text/FTBBox.h"
#include "engine/objects/text/FTGlyph.h"
#include "engine/objects/text/FTPoint.h"

namespace vek {

class FTLayoutImpl {
 public:
  virtual ~FTLayoutImpl() = default;

 protected:
  FTPoint pen_;
  FT_Error err_ = 0;
  friend class FTLayout;
};

class FTLayout {
 public:
  virtual ~FTLayout();
  FTLayout(const FTLayout &) = delete;
  FTLayout &operator=(const FTLayout &) = delete;

  virtual FTBBox BBox(const char *s, int len = -1, FTPoint position = FTPoint()) = 0;
  virtual FTBBox BBox(const wchar_t *s, int len = -1, FTPoint position = FTPoint()) = 0;
  virtual void Render(const char *s, int len = -1, FTPoint position = FTPoint(), int renderMode = RENDER_ALL) = 0;
  virtual void Render(const wchar_t *s, int len = -1, FTPoint position = FTPoint(),
                      int renderMode = RENDER_ALL) = 0;
  virtual FT_Error Error() const;

 protected:
  /** Takes the implementation. */
  explicit FTLayout(FTLayoutImpl *impl) : impl_(impl) {}
  FTLayoutImpl *impl_;
};

}  // namespace vek
