// Catches the lines that the kernel writes to the program log while a scope
// is alive, so tests can assert on diagnostics.
#pragma once

#include <string>

namespace zel::test {

class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  // Everything logged since construction (or the last take()).
  std::string take();

 private:
  bool active_ = false;
  std::string taken_;
};

}  // namespace zel::test
