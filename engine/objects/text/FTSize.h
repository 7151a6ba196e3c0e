// A face's current size: points and resolutions, with the source's size
// record once set.
#pragma once

#include "engine/objects/text/ft_source.h"

namespace vek {

class FTSize {
 public:
  virtual ~FTSize() = default;

  /** Sets the face's size; false (Error() says why) when the source refuses. */
  bool CharSize(FT_Face *face, unsigned points, unsigned xres, unsigned yres);
  unsigned CharSize() const { return size_; }
  unsigned XResolution() const { return xres_; }
  unsigned YResolution() const { return yres_; }
  /** Null until a size was set. */
  FT_Size Record() const { return record_; }
  FT_Error Error() const { return err_; }

 private:
  FT_Face *face_ = nullptr;
  FT_Size record_ = nullptr;
  unsigned size_ = 0, xres_ = 0, yres_ = 0;
  FT_Error err_ = 0;
};

}  // namespace vek
