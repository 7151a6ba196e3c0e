/*
 * Releases the owned implementation with the layout and reports its error.
 */
#include "engine/objects/text/FTLayout.h"

namespace vek {

FTLayout::~FTLayout() { delete impl_; }

FT_Error FTLayout::Error() const { return impl_->err_; }

}  // namespace vek
