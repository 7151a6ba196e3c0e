// The process's one font library handle, made on first use and kept to the
// end of the process.
#pragma once

#include "engine/objects/text/ft_source.h"

namespace vek {

class FTLibrary {
 public:
  /** Made once, thread-safely, on the first call. */
  static const FTLibrary &Instance();
  const FT_Library *GetLibrary() const { return &library_; }
  FT_Error Error() const { return err_; }
  ~FTLibrary();

 private:
  FTLibrary();
  FT_Library library_ = nullptr;
  FT_Error err_ = 0;
};

}  // namespace vek
