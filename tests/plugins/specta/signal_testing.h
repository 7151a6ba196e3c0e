// The signal tests' world: the kernel with the toolkit's audio wrapper and
// the audio framework, the specta~ bundle loaded when the program names it
// (SPECTA_BUNDLE; other signal plug-ins' tests share this), and two test signal
// classes: "tsrc" (a source of a constant, a sine or a shared test signal)
// and "tsink" (records what reaches its one inlet).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_console.h"
#include "zel/zel.h"
#include "zelaudio.h"

namespace zel::test::specta {

// The shared signal "tsrc table" plays from its start, once.
extern std::vector<double> g_table;
// "name id: counts" for every "dsp64" of a test object, in call order.
extern std::vector<std::string> g_dspLog;

// What a "tsink" recorded.
const std::vector<double> &recorded(t_object *sink);

class SignalTest : public testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // A box made from its text in the test's patcher, and its object.
  t_object *make(const std::string &text, t_object **box = nullptr);
  void connect(t_object *a, long outlet, t_object *b, long inlet);
  void disconnect(t_object *a, long outlet, t_object *b, long inlet);
  // Runs the chain for frames samples as a driver would.
  void run(long frames) { zelaudio_runchain(frames); }

  t_object *patcher_ = nullptr;
};

}  // namespace zel::test::specta
