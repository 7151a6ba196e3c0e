/*
 * Opens the font library handle, keeps the result code, and closes the handle on destruction.
 */
#include "engine/objects/text/FTLibrary.h"

namespace vek {

const FTLibrary &FTLibrary::Instance() {
  static const FTLibrary library;
  return library;
}

FTLibrary::FTLibrary() { err_ = FT_Init_FreeType(&library_); }

FTLibrary::~FTLibrary() { FT_Done_FreeType(library_); }

}  // namespace vek
