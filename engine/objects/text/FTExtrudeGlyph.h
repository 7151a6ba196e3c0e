// A solid glyph: front face at z 0, back face at z -depth and side walls
// joining them around every contour, built once as geometries the target
// object keeps and draws, and as a chain of chunks (front, back, one strip
// per contour) the target gathers for bounds and matrix output.
#pragma once

#include <vector>

#include "engine/core/gl_geometry_internal.h"
#include "engine/objects/text/FTGlyph.h"
#include "engine/objects/text/FTVectoriser.h"

namespace vek {

class FTExtrudeGlyphImpl : public FTGlyphImpl {
  friend class FTExtrudeGlyph;

 public:
  FTExtrudeGlyphImpl(FT_GlyphSlot slot, float depth, float frontOutset, float backOutset, bool useDisplayList);
  ~FTExtrudeGlyphImpl() override;

  /** Draws at the pen by the mode's bits; answers the advance. */
  virtual const FTPoint &RenderImpl(const FTPoint &pen, int renderMode);

  /** Null once the glyph is built. */
  const FTVectoriser *Vectoriser() const { return vectoriser_; }
  size_t ContourCount() const { return contourCount_; }
  t_rvx_glchunk *Chunks() const { return chunks_; }
  t_rvx_gl_geometry *FrontGeometry() const { return front_; }
  t_rvx_gl_geometry *BackGeometry() const { return back_; }
  /** One entry a contour; null for a contour without sides. */
  const std::vector<t_rvx_gl_geometry *> &SideGeometries() const { return sides_; }

 private:
  void Append(t_rvx_glchunk *chunk);
  void MakeSideGeometries();
  void MakeSideChunks();

  FTVectoriser *vectoriser_ = nullptr;
  size_t contourCount_ = 0;
  t_rvx_glchunk *chunks_ = nullptr;
  t_rvx_glchunk **tail_ = &chunks_;
  t_object *target_ = nullptr;
  t_rvx_gl_geometry *front_ = nullptr, *back_ = nullptr;
  std::vector<t_rvx_gl_geometry *> sides_;
  float depth_ = 0, frontOutset_ = 0, backOutset_ = 0;
};

class FTExtrudeGlyph : public FTGlyph {
 public:
  FTExtrudeGlyph(FT_GlyphSlot slot, float depth, float frontOutset, float backOutset, bool useDisplayList);
  ~FTExtrudeGlyph() override = default;

  const FTPoint &Render(const FTPoint &pen, int renderMode) override;
  FTExtrudeGlyphImpl *Impl() const { return static_cast<FTExtrudeGlyphImpl *>(impl_); }
};

}  // namespace vek
