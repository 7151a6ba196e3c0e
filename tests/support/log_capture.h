// Catches the lines that the kernel writes to the program log while a scope
// is alive, so tests can assert on diagnostics. While it lives, a capture is
// the default logger (the one cpost writes to); the previous default comes
// back when it ends. Captures nest.
#pragma once

#include <memory>
#include <string>

namespace zel::test {

class LogCapture {
 public:
  // The pattern is spdlog's ("%v": the message alone; "%l %v" with its level).
  explicit LogCapture(const char *pattern = "%v");
  ~LogCapture();
  LogCapture(const LogCapture &) = delete;
  LogCapture &operator=(const LogCapture &) = delete;

  // Everything logged since construction (or the last take()), one line per
  // message, each ended by "\n".
  std::string take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zel::test
