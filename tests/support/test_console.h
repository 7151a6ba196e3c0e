// A console for tests: while it lives it is the main service table, and it
// records every console line with its kind, flags and source object, so that
// tests anywhere can assert on what reached the console; each line is then
// relayed to error listeners as the least console relays it (not written).
// Message bubbles are recorded too: each new one is a distinct token, and
// the texts shown and the bubbles freed are kept. Every other operation
// answers as the least-form table does. Lines may come from any thread.
// Consoles nest: each puts back the table it replaced.
#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <utility>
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

  // The texts handed to popup_show, in order, with the bubble they went to.
  std::vector<std::pair<void *, std::string>> popupTexts() const;
  // Bubbles made and not yet freed.
  long livePopups() const;

  void object_poststring(t_object *x, long kind, long flags, const char *text) override;
  void *popup_new() override;
  void popup_free(void *popup) override;
  void popup_show(void *popup, t_object *x, const char *text) override;

 private:
  zelcore_interface *previous_;
  mutable std::mutex mutex_;
  std::vector<ConsoleLine> lines_;
  std::vector<std::pair<void *, std::string>> popupTexts_;
  long livePopups_ = 0;
  long popupTokens_ = 0;
};

}  // namespace zel::test
