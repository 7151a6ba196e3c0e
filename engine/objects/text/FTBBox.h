// A box of two corners. Valid while lower <= upper on every axis; a glyph
// slot's box is its outline box in float precision at z 0.
#pragma once

#include <algorithm>

#include "engine/objects/text/FTPoint.h"
#include "engine/objects/text/ft_source.h"

namespace vek {

class FTBBox {
 public:
  FTBBox() = default;
  FTBBox(const FTPoint &lower, const FTPoint &upper) : lower_(lower), upper_(upper) {}
  explicit FTBBox(FT_GlyphSlot slot) {
    if (!slot) return;
    FT_BBox b = {};
    FT_Outline_Get_CBox(slot, &b);
    lower_ = FTPoint((float)b.xMin, (float)b.yMin, 0);
    upper_ = FTPoint((float)b.xMax, (float)b.yMax, 0);
  }

  bool IsValid() const {
    return lower_.X() <= upper_.X() && lower_.Y() <= upper_.Y() && lower_.Z() <= upper_.Z();
  }

  /** Moves both corners. */
  FTBBox &operator+=(const FTPoint &p) {
    lower_ += p;
    upper_ += p;
    return *this;
  }
  FTBBox operator+(const FTPoint &p) const { return FTBBox(*this) += p; }

  /** The union: the least of the lowers, the greatest of the uppers. */
  FTBBox &operator|=(const FTBBox &b) {
    lower_ = FTPoint(std::min(lower_.X(), b.lower_.X()), std::min(lower_.Y(), b.lower_.Y()),
                     std::min(lower_.Z(), b.lower_.Z()));
    upper_ = FTPoint(std::max(upper_.X(), b.upper_.X()), std::max(upper_.Y(), b.upper_.Y()),
                     std::max(upper_.Z(), b.upper_.Z()));
    return *this;
  }

  bool operator==(const FTBBox &b) const { return lower_ == b.lower_ && upper_ == b.upper_; }

  FTPoint const &Lower() const { return lower_; }
  FTPoint const &Upper() const { return upper_; }
  void SetLower(const FTPoint &p) { lower_ = p; }
  void SetUpper(const FTPoint &p) { upper_ = p; }

 private:
  FTPoint lower_, upper_;
};

}  // namespace vek
