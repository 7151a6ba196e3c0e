// A console for tests: while it lives it is the main service table, and it
// records every console line with its kind, flags and source object, so that
// tests anywhere can assert on what reached the console. Every other
// operation answers as the least-form table does. Lines may come from any
// thread. Consoles nest: each puts back the table it replaced.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"

namespace zel::test {

struct ConsoleLine {
  long kind;
  long flags;
  t_object *source;
  std::string text;

  bool operator==(const ConsoleLine &other) const {
    return kind == other.kind && flags == other.flags && source == other.source &&
           text == other.text;
  }
};

std::ostream &operator<<(std::ostream &out, const ConsoleLine &line);

class TestConsole : public zel::DefaultZelcoreInterface {
 public:
  TestConsole();
  ~TestConsole();
  TestConsole(const TestConsole &) = delete;
  TestConsole &operator=(const TestConsole &) = delete;

  // Every line so far, in the order they arrived.
  std::vector<ConsoleLine> lines() const;
  // As lines(), and forgets them.
  std::vector<ConsoleLine> take();

  void object_poststring(t_object *x, long kind, long flags, const char *text) override;

 private:
  zelcore_interface *previous_;
  mutable std::mutex mutex_;
  std::vector<ConsoleLine> lines_;
};

}  // namespace zel::test
