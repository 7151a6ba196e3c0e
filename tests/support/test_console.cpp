/*
 * Installs itself as the kernel's main service table and keeps what is posted to it. Lines, bubble
 * texts and the bubble count share one mutex, and the getters return copies, so a test can read
 * them while other threads post.
 */
#include "tests/support/test_console.h"

#include <cstdint>

#include "kernel/core/console_internal.h"

namespace zel::test {

// Lets gtest print a readable line when a comparison fails; the source appears as an address and
// is not read.
std::ostream &operator<<(std::ostream &out, const ConsoleLine &line) {
  return out << "{kind " << line.kind << ", flags " << line.flags << ", source "
             << static_cast<const void *>(line.source) << ", \"" << line.text << "\"}";
}

TestConsole::TestConsole() : previous_(zel::zelcore_get_interface()) {
  zelcore_set_interface(this);
}

// Nested consoles must end in reverse order, or this puts back a table that has already gone.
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored as a copy, because the relay below still needs the line's text.
    lines_.push_back(line);
  }
  // Outside the lock: a listener that hears the line may post again.
  zel::console_relay(x, kind, line.text.c_str());
}

std::vector<std::pair<void *, std::string>> TestConsole::popupTexts() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return popupTexts_;
}

long TestConsole::livePopups() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return livePopups_;
}

// A token that is never dereferenced: a distinct odd address per bubble.
void *TestConsole::popup_new() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++livePopups_;
  // The first bubble gets 3, the second 5; the counter never goes down, so a freed token is not
  // handed out again.
  return reinterpret_cast<void *>(static_cast<uintptr_t>(++popupTokens_ * 2 + 1));
}

void TestConsole::popup_free(void *popup) {
  // Null is no bubble, so it must not lower the count.
  if (!popup) return;
  std::lock_guard<std::mutex> lock(mutex_);
  --livePopups_;
}

void TestConsole::popup_show(void *popup, t_object *, const char *text) {
  std::lock_guard<std::mutex> lock(mutex_);
  popupTexts_.emplace_back(popup, text ? text : "");
}

}  // namespace zel::test
