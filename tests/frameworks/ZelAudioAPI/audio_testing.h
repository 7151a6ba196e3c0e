// The framework's test world: the kernel started once, the stand-in wrapper
// class registered, the stand-in of the toolkit's shut-down task installed
// before the framework's entry ran (as the program orders them), and a
// fixture that leaves audio stopped with the default settings.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/frameworks/ZelAudioAPI/test_wrapper.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test::audio {

// The "dsp" object.
t_object *dsp();
t_atom_long state();
void setState(long on);
void setLong(const char *attr, t_atom_long v);
void setSym(const char *attr, const char *v);
// Runs the main queue for a while, until pred holds (false when it never did).
bool pumpUntil(const std::function<bool()> &pred, int ms = 2000);

// A console that also notes whether each line came from the main thread.
class ThreadConsole : public TestConsole {
 public:
  void object_poststring(t_object *x, long kind, long flags, const char *text) override;
  std::vector<std::pair<std::string, bool>> texts() const;  // text, from the main thread

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, bool>> texts_;
};

class AudioTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace zel::test::audio
