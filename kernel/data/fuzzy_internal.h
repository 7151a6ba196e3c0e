// The self-test of fuzzy_floatcmp, with its lines handed to a sink so tests
// can read them. Not part of the host API.
#pragma once

namespace zel::fuzzy {

struct SelfTestCounts {
  int passed;
  int failed;
};

using LineSink = void (*)(const char *line, void *context);

// Runs every comparison of the self-test, giving each line to sink.
SelfTestCounts runSelfTest(LineSink sink, void *context);

}  // namespace zel::fuzzy
