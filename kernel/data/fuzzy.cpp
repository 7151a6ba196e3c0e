// Equality of doubles within a relative tolerance, and its self-test.
//
// The tolerance scales with the larger magnitude, except where that means
// nothing: against zero, or between two numbers so small that their sum is
// subnormal, the tolerance is epsilon times the smallest normal double.

#include "zel/fuzzy.h"

#include <cfloat>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <limits>

#include "kernel/data/fuzzy_internal.h"
#include "zel/post.h"

namespace {

// The self-test's tolerance: 1000000 and 1000001 are equal at it, 10000 and
// 10001 are not.
constexpr double kDefaultEpsilon = 1e-5;
// Marks a row that uses the default tolerance.
constexpr double kUseDefault = -1.0;
// Room for one formatted line with its terminator; emitf cuts a longer one at 255 characters.
constexpr size_t kLineBytes = 256;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTrueMin = std::numeric_limits<double>::denorm_min();
// A subnormal far above the smallest: 10^12 times it.
constexpr double kSmall = kTrueMin * 1e12;

// One comparison and its expected result; an epsilon of 0 asks for exact equality.
struct Row {
  double a, b;
  bool equal;
  double epsilon;
};

struct Group {
  const char *title;
  const Row *rows;
  int count;
};

// Pairs appear in both orders because swapping the arguments must not change the result. 1000000
// and 1000001 differ by 1, under 1000001 * 1e-5 = 10.00001; for 10001 the tolerance is only
// 0.10001.
const Row kBigPos[] = {
    {1000000, 1000001, true, kUseDefault},   {1000001, 1000000, true, kUseDefault},
    {10000, 10001, false, kUseDefault},      {10001, 10000, false, kUseDefault},
};
const Row kBigNeg[] = {
    {-1000000, -1000001, true, kUseDefault}, {-1000001, -1000000, true, kUseDefault},
    {-10000, -10001, false, kUseDefault},    {-10001, -10000, false, kUseDefault},
};
const Row kMid[] = {
    {1.0000001, 1.0000002, true, kUseDefault}, {1.0000002, 1.0000001, true, kUseDefault},
    {1.0002, 1.0001, false, kUseDefault},      {1.0001, 1.0002, false, kUseDefault},
    {1.0, 1.000005, true, kUseDefault},        {1.0, 1.00002, false, kUseDefault},
};
const Row kMidNeg[] = {
    {-1.0000001, -1.0000002, true, kUseDefault}, {-1.0000002, -1.0000001, true, kUseDefault},
    {-1.0002, -1.0001, false, kUseDefault},      {-1.0001, -1.0002, false, kUseDefault},
};
// Small values still get a relative test: near 1e-9 a gap of 1e-15 is under the tolerance of
// 1e-14, while near 1e-12 a gap of 2e-15 is far over 1e-17.
const Row kSmallRows[] = {
    {0.000000001000001, 0.000000001000002, true, kUseDefault},
    {0.000000001000002, 0.000000001000001, true, kUseDefault},
    {0.000000000001002, 0.000000000001, false, kUseDefault},
    {0.000000000001, 0.000000000001002, false, kUseDefault},
    {0.3, 0.1 + 0.2, true, kUseDefault},
    {0.3, 0.30001, false, kUseDefault},
};
const Row kSmallNeg[] = {
    {-0.000000001000001, -0.000000001000002, true, kUseDefault},
    {-0.000000001000002, -0.000000001000001, true, kUseDefault},
    {-0.000000000001002, -0.000000000001, false, kUseDefault},
    {-0.000000000001, -0.000000000001002, false, kUseDefault},
};
const Row kSmallDiffs[] = {
    {0.3, 0.30000003, true, kUseDefault},    {-0.3, -0.30000003, true, kUseDefault},
    {100, 100.0001, true, kUseDefault},      {100, 100.01, false, kUseDefault},
    {1e-100, 1.000001e-100, true, kUseDefault}, {1e300, 1.0001e300, false, kUseDefault},
};
// kSmall is about 4.9e-312. Against zero the tolerance is epsilon * DBL_MIN: 0.01 gives about
// 2.2e-310, which covers it, and 1e-6 gives about 2.2e-314, which does not.
const Row kZero[] = {
    {0.0, 0.0, true, kUseDefault},      {0.0, -0.0, true, kUseDefault},
    {-0.0, 0.0, true, kUseDefault},     {1e-08, 0.0, false, kUseDefault},
    {0.0, 1e-08, false, kUseDefault},   {-1e-08, 0.0, false, kUseDefault},
    {0.0, kSmall, true, 0.01},          {kSmall, 0.0, false, 1e-06},
    {-kSmall, 0.0, true, 0.01},         {0.0, -kSmall, false, 1e-06},
};
// DBL_MAX minus -DBL_MAX overflows to infinity, which is not below the finite tolerance, so such
// pairs come out unequal.
const Row kExtremeMax[] = {
    {DBL_MAX, DBL_MAX, true, kUseDefault},      {DBL_MAX, -DBL_MAX, false, kUseDefault},
    {-DBL_MAX, DBL_MAX, false, kUseDefault},    {DBL_MAX, DBL_MAX / 2, false, kUseDefault},
    {DBL_MAX, -DBL_MAX / 2, false, kUseDefault},
};
// Equal infinities pass on the a == b test. Against a finite number both the difference and the
// tolerance are infinite, and the strict < makes them unequal.
const Row kInfinities[] = {
    {kInf, kInf, true, kUseDefault},      {-kInf, -kInf, true, kUseDefault},
    {kInf, -kInf, false, kUseDefault},    {kInf, DBL_MAX, false, kUseDefault},
    {-kInf, -DBL_MAX, false, kUseDefault}, {kInf, 1.0, false, kUseDefault},
};
// A NaN argument fails both the == and the < test, so it is unequal even to itself.
const Row kNaNRows[] = {
    {kNaN, kNaN, false, kUseDefault},     {kNaN, 0.0, false, kUseDefault},
    {-0.0, kNaN, false, kUseDefault},     {kNaN, -0.0, false, kUseDefault},
    {0.0, kNaN, false, kUseDefault},      {kNaN, kInf, false, kUseDefault},
    {-kInf, kNaN, false, kUseDefault},    {kNaN, DBL_MAX, false, kUseDefault},
    {DBL_MIN, kNaN, false, kUseDefault},  {kNaN, kTrueMin, false, kUseDefault},
};
// Ten times kTrueMin and its negative lie about 1e-322 apart, within 1e-5 * DBL_MIN, about
// 2.2e-313, so opposite signs count as equal here. kSmall and its negative are about 9.9e-312
// apart and do not.
const Row kOpposite[] = {
    {1.000000001, -1.0, false, kUseDefault},         {-1.0, 1.000000001, false, kUseDefault},
    {kTrueMin * 10, -kTrueMin * 10, true, kUseDefault},
    {-kTrueMin * 10, kTrueMin * 10, true, kUseDefault},
    {kSmall, -kSmall, false, kUseDefault},           {-kSmall, kSmall, false, kUseDefault},
};
const Row kUlp[] = {
    {kTrueMin, -kTrueMin, true, kUseDefault},
    {kTrueMin, 0.0, true, kUseDefault},
    {0.0, -kTrueMin, true, kUseDefault},
    {1.0, std::nextafter(1.0, 2.0), true, kUseDefault},
    {DBL_MIN, std::nextafter(DBL_MIN, 0.0), true, kUseDefault},
    {DBL_MAX, std::nextafter(DBL_MAX, 0.0), true, kUseDefault},
};
// -1 and 1 at epsilon 2 differ by exactly the tolerance and stay unequal because the bound is
// strict. 100 and 101 at 0.01 pass since 1 < 1.01.
const Row kUser[] = {
    {1.0, 1.0 + 1e-12, false, 0.0},   {1.0, 1.0 + 1e-12, true, 1e-9},
    {-1.0, 1.0, false, 2.0},          {0.0, 1e-320, true, 1.0},
    {0.0, 1e-300, false, 1.0},        {100, 101, true, 0.01},
    {100, 102, false, 0.01},          {0.5, 0.5, true, 0.0},
};

template <int N>
constexpr Group group(const char *title, const Row (&rows)[N]) {
  return Group{title, rows, N};
}

// Groups run in this order, and a row array takes part only when listed here.
const Group kGroups[] = {
    group("\nBIG POS", kBigPos),         group("\nBIG NEG", kBigNeg),
    group("\nMID", kMid),                group("\nMID NEG", kMidNeg),
    group("\nSMALL", kSmallRows),        group("\nSMALL NEG", kSmallNeg),
    group("\nSMALL DIFFS", kSmallDiffs), group("\nZERO", kZero),
    group("\nEXTREME MAX", kExtremeMax), group("\nINFINITIES", kInfinities),
    group("\nNaN", kNaNRows),            group("\nOPPOSITE", kOpposite),
    group("\nULP", kUlp),                group("\nUSER", kUser),
};

void emitf(zel::fuzzy::LineSink sink, void *context, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// The line lives on this function's stack, so a sink that keeps the text must copy it before
// returning.
void emitf(zel::fuzzy::LineSink sink, void *context, const char *fmt, ...) {
  char line[kLineBytes];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(line, sizeof line, fmt, ap);
  va_end(ap);
  sink(line, context);
}

bool runRow(const Row &row, zel::fuzzy::LineSink sink, void *context) {
  const bool own = row.epsilon != kUseDefault;
  const double epsilon = own ? row.epsilon : kDefaultEpsilon;
  const bool passed = (fuzzy_floatcmp(row.a, row.b, epsilon) != 0) == row.equal;
  char note[64] = "";
  if (own) std::snprintf(note, sizeof note, " (e = %g)", row.epsilon);
  // The operator shows the expected relation, not the result. %g keeps six significant digits, so
  // 1000000 and 1000001 both print as 1e+06.
  emitf(sink, context, "%s: %g %s %g%s", passed ? "PASSED" : "FAILED", row.a,
        row.equal ? "==" : "!=", row.b, note);
  return passed;
}

void postLine(const char *line, void *) { post("%s", line); }

}  // namespace

namespace zel::fuzzy {

// Emits the limits first, then each group's title and rows, then the totals; a failed row is
// counted and the run goes on.
SelfTestCounts runSelfTest(LineSink sink, void *context) {
  emitf(sink, context, "\nVALS");
  emitf(sink, context, "float_min_value: %g", kTrueMin);
  emitf(sink, context, "float_min: %g", DBL_MIN);
  emitf(sink, context, "float_max: %g", DBL_MAX);
  emitf(sink, context, "float_small: %g", kSmall);
  emitf(sink, context, "huge_val: %g", HUGE_VAL);
  SelfTestCounts counts{0, 0};
  for (const Group &g : kGroups) {
    emitf(sink, context, "%s", g.title);
    for (int i = 0; i < g.count; ++i) {
      if (runRow(g.rows[i], sink, context))
        ++counts.passed;
      else
        ++counts.failed;
    }
  }
  emitf(sink, context, "\nPASSED: %d, FAILED: %d", counts.passed, counts.failed);
  return counts;
}

}  // namespace zel::fuzzy

extern "C" {

long fuzzy_floatcmp(double a, double b, double epsilon) {
  if (epsilon == 0) return a == b;
  // Must come before the subtraction: inf - inf is NaN, which would make equal infinities compare
  // unequal.
  if (a == b) return 1;
  const double d = std::fabs(a - b);
  const double absA = std::fabs(a), absB = std::fabs(b);
  // Without this branch no nonzero x would equal zero at an epsilon of 1 or less, since d would be
  // |x| and the tolerance |x| * epsilon.
  if (a == 0 || b == 0 || absA + absB < DBL_MIN) return d < epsilon * DBL_MIN;
  // Taking the larger magnitude keeps the result the same when a and b are swapped.
  return d < std::fmax(absA, absB) * epsilon;
}

long fuzzy_floatcmp_runtests(void) {
  zel::fuzzy::runSelfTest(postLine, nullptr);
  return 1;
}

}  // extern "C"
