// A recording "xdg-open" first on PATH while the object lives: each call
// writes its arguments, one per line, to a file of its own in the folder,
// so tests see exactly what a launcher handed on.
#pragma once

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace zel::test {

class XdgOpenRecorder {
 public:
  XdgOpenRecorder();
  ~XdgOpenRecorder();
  // The arguments of every call so far, waiting up to two seconds for the
  // count given (the children run on their own).
  std::vector<std::vector<std::string>> calls(size_t expected = 1);
  const TempFolder &folder() const { return folder_; }

 private:
  TempFolder folder_;
  std::string oldPath_;
};

}  // namespace zel::test
