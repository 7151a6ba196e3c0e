#include "tests/support/test_console.h"

namespace zel::test {

std::ostream &operator<<(std::ostream &out, const ConsoleLine &line) {
  return out << "{kind " << line.kind << ", flags " << line.flags << ", source "
             << static_cast<const void *>(line.source) << ", \"" << line.text << "\"}";
}

TestConsole::TestConsole() : previous_(zel::zelcore_get_interface()) {
  zelcore_set_interface(this);
}

TestConsole::~TestConsole() { zelcore_set_interface(previous_); }

std::vector<ConsoleLine> TestConsole::lines() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

std::vector<ConsoleLine> TestConsole::take() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<ConsoleLine> out;
  out.swap(lines_);
  return out;
}

void TestConsole::object_poststring(t_object *x, long kind, long flags, const char *text) {
  ConsoleLine line{kind, flags, x, text ? text : ""};
  std::lock_guard<std::mutex> lock(mutex_);
  lines_.push_back(std::move(line));
}

}  // namespace zel::test
