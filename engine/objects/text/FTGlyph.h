// One glyph of a font: its advance and box, made from the source's glyph
// slot once, the first time its character is used. Each glyph kind adds
// how it renders.
#pragma once

#include "engine/objects/text/FTBBox.h"
#include "engine/objects/text/FTPoint.h"
#include "engine/objects/text/ft_source.h"

namespace vek {

/** Render mode bits. */
enum FTRenderMode { RENDER_FRONT = 0x0001, RENDER_BACK = 0x0002, RENDER_SIDE = 0x0004, RENDER_ALL = 0xffff };

class FTGlyphImpl {
 public:
  /** From a slot: the slot's box and (advance x, advance y, 0); without one, zero. */
  explicit FTGlyphImpl(FT_GlyphSlot slot);
  virtual ~FTGlyphImpl() = default;

  const FTPoint &Advance() const { return advance_; }
  const FTBBox &BBox() const { return bbox_; }
  FT_Error Error() const { return err_; }

 protected:
  FTPoint advance_;
  FTBBox bbox_;
  FT_Error err_ = 0;
};

class FTGlyph {
 public:
  virtual ~FTGlyph();
  FTGlyph(const FTGlyph &) = delete;
  FTGlyph &operator=(const FTGlyph &) = delete;

  /** Renders at the pen; answers the advance. */
  virtual const FTPoint &Render(const FTPoint &pen, int renderMode) = 0;
  virtual float Advance() const;
  virtual const FTBBox &BBox() const;
  virtual FT_Error Error() const;

 protected:
  /** Takes the implementation. */
  explicit FTGlyph(FTGlyphImpl *impl) : impl_(impl) {}
  FTGlyphImpl *impl_;
};

}  // namespace vek
