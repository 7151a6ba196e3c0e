/*
 * Pins down the tolerant comparison of doubles, then the self-test that ships with it. A table
 * feeds fuzzy_floatcmp pairs whose outcome hinges on the tolerance, on zero, on subnormals, on
 * infinities or on NaN. The self-test reports line by line through a callback, and the collected
 * lines are checked for totals, wording and order.
 */
#include "zel/fuzzy.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "kernel/data/fuzzy_internal.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  double a, b, epsilon;
  long expected;
  const char *why;
};

// Matches the callback the self-test expects; context carries the vector. Each line is copied into
// a std::string.
void collect(const char *line, void *context) {
  static_cast<std::vector<std::string> *>(context)->push_back(line);
}

bool has(const std::vector<std::string> &lines, const std::string &line) {
  for (const auto &l : lines)
    if (l == line) return true;
  return false;
}

}  // namespace

// Normal pairs match when their distance is below the larger magnitude times epsilon: 100 and 101
// at 0.01 differ by 1, under 1.01, while 100 and 101.03 differ by 1.03, over 1.0103. Near zero the
// bound is epsilon times DBL_MIN: 1e-310 and -1e-310 differ by 2e-310, which is under 2.2e-310 at
// 1e-2 but far over it at 1e-6.
TEST(Fuzzy, FloatcmpEdgeCases) {
  const Case cases[] = {
      {1.0, 1.0 + 1e-12, 0, 0, "epsilon 0 compares exactly"},
      {1.0, 1.0 + 1e-12, 1e-9, 1, "within a relative 1e-9"},
      {0.5, 0.5, 0, 1, "exactly equal at epsilon 0"},
      {0, 1e-320, 1, 1, "against zero: below 1 x DBL_MIN"},
      {0, 1e-300, 1, 0, "against zero: above 1 x DBL_MIN"},
      {1e-300, 0, 1, 0, "zero on either side"},
      {-1, 1, 2, 0, "d = 2 is not below max(1, 1) x 2"},
      {-1, 1, 2.0000001, 1, "d = 2 just below the bound"},
      {1000000, 1000001, 1e-5, 1, "large numbers, relative"},
      {10000, 10001, 1e-5, 0, "smaller numbers, same distance"},
      {100, 101, 0.01, 1, "relative to the larger of the two"},
      {101, 100, 0.01, 1, "symmetric"},
      {100, 101.03, 0.01, 0, "just past the bound"},
      {1e-310, -1e-310, 1e-2, 1, "subnormal sum: absolute tolerance"},
      {1e-310, -1e-310, 1e-6, 0, "subnormal sum beyond it"},
      {DBL_MIN, -DBL_MIN, 0.5, 0, "normal sum: relative, opposite signs"},
      {0.0, -0.0, 1e-5, 1, "signed zeros are equal"},
      {kInf, kInf, 1e-5, 1, "same infinities"},
      {-kInf, -kInf, 1e-5, 1, "same negative infinities"},
      {kInf, -kInf, 1e-5, 0, "opposite infinities"},
      {kInf, DBL_MAX, 1e-5, 0, "infinity against the largest double"},
      {kInf, DBL_MAX, 1e300, 0, "infinity, whatever the tolerance"},
      {DBL_MAX, -DBL_MAX, 1e-5, 0, "difference overflows to infinity"},
      {kNaN, kNaN, 1e-5, 0, "NaN is not itself"},
      {kNaN, kNaN, 0, 0, "NaN is not itself, exactly"},
      {kNaN, 0, 1e300, 0, "NaN against zero"},
      {1.0, kNaN, 1e300, 0, "NaN against a number"},
      {1.0, 2.0, kNaN, 0, "NaN tolerance accepts nothing"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(fuzzy_floatcmp(c.a, c.b, c.epsilon), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(Fuzzy, SelfTestPassesAllItsComparisons) {
  std::vector<std::string> lines;
  const zel::fuzzy::SelfTestCounts counts = zel::fuzzy::runSelfTest(collect, &lines);
  EXPECT_EQ(counts.passed, 85);
  EXPECT_EQ(counts.failed, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "\nVALS");
  EXPECT_EQ(lines.back(), "\nPASSED: 85, FAILED: 0");

  const char *telling[] = {
      "float_min: 2.22507e-308",
      "huge_val: inf",
      "PASSED: 1e+06 == 1e+06",
      "PASSED: 10000 != 10001",
      "PASSED: 1e-08 != 0",
      "PASSED: 0 == 4.94066e-312 (e = 0.01)",
      "PASSED: 4.94066e-312 != 0 (e = 1e-06)",
      "PASSED: inf == inf",
      "PASSED: nan != nan",
  };
  for (const char *line : telling) EXPECT_TRUE(has(lines, line)) << line;

  const char *groups[] = {"\nBIG POS",     "\nBIG NEG", "\nMID",        "\nMID NEG",
                          "\nSMALL",       "\nSMALL NEG", "\nSMALL DIFFS", "\nZERO",
                          "\nEXTREME MAX", "\nINFINITIES", "\nNaN",      "\nOPPOSITE",
                          "\nULP",         "\nUSER"};
  // The position is not reset between groups, so a header is found only after the previous one.
  // Once one is missing, the position stays at the end and the later groups fail too.
  size_t at = 0;
  for (const char *g : groups) {
    while (at < lines.size() && lines[at] != g) ++at;
    EXPECT_LT(at, lines.size()) << g << " missing or out of order";
  }
  // Counts the single comparison lines and compares them with the reported total. The closing line
  // also starts with "PASSED: ", so it is left out by its ", FAILED" part.
  int compared = 0;
  for (const auto &l : lines)
    if (l.rfind("PASSED: ", 0) == 0 && l.find(", FAILED") == std::string::npos) ++compared;
  EXPECT_EQ(compared, 85);
}

// Output is captured and discarded to keep the report out of the test log; only the result counts.
TEST(Fuzzy, RuntestsAnswersOne) {
  testing::internal::CaptureStdout();
  const long result = fuzzy_floatcmp_runtests();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(result, 1);
}
