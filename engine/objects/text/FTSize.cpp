/*
 * Applies a size to a face and stores it only after it was accepted.
 */
#include "engine/objects/text/FTSize.h"

namespace vek {

bool FTSize::CharSize(FT_Face *face, unsigned points, unsigned xres, unsigned yres) {
  // Requiring a record keeps a first request of all zeros from matching the initial fields.
  if (size_ == points && xres_ == xres && yres_ == yres && record_) return err_ == 0;
  err_ = FT_Set_Char_Size(*face, 0, (long)points, xres, yres);
  if (err_) return false;
  face_ = face;
  size_ = points;
  xres_ = xres;
  yres_ = yres;
  record_ = (*face)->size;
  return true;
}

}  // namespace vek
