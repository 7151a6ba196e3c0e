// The transforms against a plain O(n^2) DFT, their round trips, the
// half-complex layout, the twiddle tables, the windows and the complex
// operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "plugins/specta/fft.h"

static long g_trigCalls = 0;
// Stands outside the unnamed namespace, which would give it internal linkage and hide it from
// other code. The count means something only because the window code takes its cosines from here,
// as the last check of the trigonometry test confirms.
extern "C" double specta_counted_cos(double x) {
  ++g_trigCalls;
  return std::cos(x);
}

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Spectrum {
  std::vector<double> re, im;
};

// cos and sin of 2 pi m / n, for m = j k mod n.
struct Angles {
  std::vector<long double> c, s;
  // One turn in n steps, kept in long double so that rounding in the reference stays well below
  // the limits tested.
  explicit Angles(size_t n) : c(n), s(n) {
    for (size_t m = 0; m < n; ++m) {
      const long double a = 2 * kPi * static_cast<long double>(m) / n;
      c[m] = cosl(a);
      s[m] = sinl(a);
    }
  }
};

// Unscaled, with sign -1 for the forward transform. Both inputs need the same length, because im
// is read up to the size of re.
Spectrum dft(const std::vector<double> &re, const std::vector<double> &im, int sign) {
  const size_t n = re.size();
  const Angles t(n);
  Spectrum out{std::vector<double>(n), std::vector<double>(n)};
  for (size_t k = 0; k < n; ++k) {
    long double sr = 0, si = 0;
    for (size_t j = 0; j < n; ++j) {
      // Angles repeat after n steps, so the product is reduced to a table index: for n = 8, j = 3
      // and k = 5 give 15, which is entry 7.
      const size_t m = (j * k) % n;
      const long double c = t.c[m], s = sign * t.s[m];
      sr += re[j] * c - im[j] * s;
      si += re[j] * s + im[j] * c;
    }
    out.re[k] = static_cast<double>(sr);
    out.im[k] = static_cast<double>(si);
  }
  return out;
}

// The Hartley transform as a plain sum: each sample times cos + sin of the angle, unscaled and
// real throughout.
std::vector<double> dht(const std::vector<double> &x) {
  const size_t n = x.size();
  const Angles t(n);
  std::vector<double> out(n);
  for (size_t k = 0; k < n; ++k) {
    long double s = 0;
    for (size_t j = 0; j < n; ++j) {
      const size_t m = (j * k) % n;
      s += x[j] * (t.c[m] + t.s[m]);
    }
    out[k] = static_cast<double>(s);
  }
  return out;
}

// A fixed seed gives the same values on each run of a build, so a failure can be repeated.
std::vector<double> noise(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1, 1);
  std::vector<double> v(n);
  for (double &x : v) x = d(gen);
  return v;
}

// The second vector is optional, so a spectrum can be measured over both of its parts at once.
double largest(const std::vector<double> &a, const std::vector<double> &b = {}) {
  double m = 0;
  for (double x : a) m = std::max(m, std::fabs(x));
  for (double x : b) m = std::max(m, std::fabs(x));
  return m;
}

template <typename T>
std::vector<T> as(const std::vector<double> &v) {
  return std::vector<T>(v.begin(), v.end());
}

// Largest difference relative to the largest reference value.
template <typename T>
double error(const std::vector<T> &got, const std::vector<double> &want, double scale) {
  double e = 0;
  for (size_t i = 0; i < want.size(); ++i) e = std::max(e, std::fabs(double(got[i]) - want[i]));
  return e / scale;
}

class Lengths : public testing::TestWithParam<int> {};

// Both precisions in one case; the reference is computed once.
TEST_P(Lengths, TransformsMatchTheReference) {
  const int n = GetParam();
  // Seeds differ for the two parts and for each length, so swapped parts could not go unnoticed.
  const auto re = noise(n, 1 + n), im = noise(n, 2 + n);
  const Spectrum want = dft(re, im, -1);
  const double scale = largest(want.re, want.im);
  const Spectrum realWant = dft(re, std::vector<double>(n), -1);
  const double realScale = largest(realWant.re, realWant.im);
  const auto hartleyWant = dht(re);
  const double hartleyScale = largest(hartleyWant);

  // Half-complex: [0] and [1..N/2] real parts, [N - k] the negated imaginary part of bin k.
  auto halfComplex = [&](auto &x) {
    // For n = 8, places 0 to 4 hold the real parts of bins 0 to 4, and 5, 6, 7 the negated
    // imaginary parts of bins 3, 2, 1. Bins 0 and n/2 have no imaginary part when the input is
    // real, so nothing is lost.
    std::vector<double> got(n), wantHc(n);
    for (int k = 0; k <= n / 2; ++k) wantHc[k] = realWant.re[k];
    for (int k = 1; k < n / 2; ++k) wantHc[n - k] = -realWant.im[k];
    for (int i = 0; i < n; ++i) got[i] = x[i];
    return error(got, wantHc, realScale);
  };

  {
    SCOPED_TRACE("double");
    // Copies, since the transforms overwrite their input and the same noise is needed again below.
    auto r = re, i = im;
    fft64(n, r.data(), i.data());
    EXPECT_LT(error(r, want.re, scale), 1e-9);
    EXPECT_LT(error(i, want.im, scale), 1e-9);
    auto h = re;
    fht64(h.data(), n);
    EXPECT_LT(error(h, hartleyWant, hartleyScale), 1e-9);
    auto x = re;
    realfft64(n, x.data());
    EXPECT_LT(halfComplex(x), 1e-9);
  }
  {
    SCOPED_TRACE("single");
    auto r = as<float>(re), i = as<float>(im);
    fft(n, r.data(), i.data());
    // Single precision gets a wider limit against the same double reference.
    EXPECT_LT(error(r, want.re, scale), 1e-3);
    EXPECT_LT(error(i, want.im, scale), 1e-3);
    auto h = as<float>(re);
    fht(h.data(), n);
    EXPECT_LT(error(h, hartleyWant, hartleyScale), 1e-3);
    auto x = as<float>(re);
    realfft(n, x.data());
    EXPECT_LT(halfComplex(x), 1e-3);
  }
}

TEST_P(Lengths, RoundTripsGiveNTimesTheInput) {
  const int n = GetParam();
  const auto re = noise(n, 3 + n), im = noise(n, 4 + n);
  // Neither direction divides by n, so forward and back multiply the input by n. The scale grows
  // by n as well, which keeps the limits relative.
  std::vector<double> nRe(n), nIm(n);
  for (int i = 0; i < n; ++i) {
    nRe[i] = n * re[i];
    nIm[i] = n * im[i];
  }
  const double scale = n * std::max(largest(re), largest(im));
  auto r = re, i = im;
  fft64(n, r.data(), i.data());
  ifft64(n, r.data(), i.data());
  EXPECT_LT(error(r, nRe, scale), 1e-9);
  EXPECT_LT(error(i, nIm, scale), 1e-9);
  auto x = re;
  realfft64(n, x.data());
  realifft64(n, x.data());
  EXPECT_LT(error(x, nRe, scale), 1e-9);

  auto fr = as<float>(re), fi = as<float>(im);
  fft(n, fr.data(), fi.data());
  ifft(n, fr.data(), fi.data());
  EXPECT_LT(error(fr, nRe, scale), 1e-3);
  EXPECT_LT(error(fi, nIm, scale), 1e-3);
  auto fx = as<float>(re);
  realfft(n, fx.data());
  realifft(n, fx.data());
  EXPECT_LT(error(fx, nRe, scale), 1e-3);
}

TEST_P(Lengths, AnImpulseGivesOneInEveryHartleyBin) {
  const int n = GetParam();
  std::vector<double> x(n, 0.0);
  // Only sample 0 counts, and cos 0 + sin 0 is 1 in every bin.
  x[0] = 1;
  fht64(x.data(), n);
  for (int k = 0; k < n; ++k) ASSERT_NEAR(x[k], 1.0, 1e-12) << "bin " << k;
}

TEST_P(Lengths, NoTrigonometricFunctionRunsWhileTransforming) {
  const int n = GetParam();
  auto r = noise(n, 5), i = noise(n, 6);
  auto fr = as<float>(r), fi = as<float>(i);
  // Taken as a difference, because other tests in the same process may have raised the counter
  // already. The calls below feed on each other's output; only the count matters.
  const long before = g_trigCalls;
  fht64(r.data(), n);
  fft64(n, r.data(), i.data());
  ifft64(n, r.data(), i.data());
  realfft64(n, r.data());
  realifft64(n, r.data());
  fft(n, fr.data(), fi.data());
  realfft(n, fr.data());
  EXPECT_EQ(g_trigCalls, before);
  // The counter does count: a cosine window calls it once per point.
  std::vector<double> w(n);
  window_hanning(w.data(), n);
  EXPECT_EQ(g_trigCalls, before + n);
}

INSTANTIATE_TEST_SUITE_P(PowersOfTwo, Lengths, testing::Values(4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096));

TEST(Twiddles, TablesFollowTheirRules) {
  EXPECT_EQ(specta_costab[0], 0.0);
  EXPECT_EQ(specta_sintab[0], 1.0);
  EXPECT_EQ(specta_halsec[0], 0.0);
  EXPECT_EQ(specta_halsec[1], 0.0);
  for (int k = 1; k < 16; ++k) {
    // Entry k belongs to the angle pi / 2^(k+1): pi/4 for k = 1, pi/8 for k = 2. Entry 0, checked
    // above, is pi/2 with its exact values 0 and 1.
    const double a = kPi / std::ldexp(1.0, k + 1);
    EXPECT_NEAR(specta_costab[k], std::cos(a), 1e-15) << k;
    EXPECT_NEAR(specta_sintab[k], std::sin(a), 1e-15) << k;
    // Entry 1 is skipped because the table holds 0 there, while the formula would give about
    // 0.707.
    if (k >= 2) {
      EXPECT_NEAR(specta_halsec[k], 1 / (2 * std::cos(a)), 1e-15) << k;
    }
  }
  // Entries from 16 to the end of the tables are plain zeros.
  for (int k = 16; k < SPECTA_TRIG_ENTRIES; ++k) {
    EXPECT_EQ(specta_costab[k], 0.0);
    EXPECT_EQ(specta_sintab[k], 0.0);
    EXPECT_EQ(specta_halsec[k], 0.0);
  }
}

// Lies outside the range of the windows tested, so a point left alone shows up.
constexpr double kUnwritten = -7;

TEST(Windows, KnownShapes) {
  struct Case {
    const char *name;
    void (*fill)(double *, int64_t);
    std::vector<double> want;  // kUnwritten: the point stays as it was
  };
  const Case cases[] = {
      {"triangle 4", window_triangle, {0, 0.5, 0.5, 0}},
      {"triangle 2", window_triangle, {0, 0}},
      {"triangle 5", window_triangle, {0, 0.5, kUnwritten, 0.5, 0}},
      {"triangle 1", window_triangle, {kUnwritten}},
      {"hanning 4", window_hanning, {0, 0.5, 1, 0.5}},
      {"square 3", window_square, {1, 1, 1}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Filled beforehand, because the triangle leaves the middle point of an odd length unwritten:
    // the third of five, or the only one of one.
    std::vector<double> w(c.want.size(), kUnwritten);
    c.fill(w.data(), static_cast<int64_t>(w.size()));
    for (size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.want[i], 1e-15) << i;
  }
}

TEST(Windows, BlackmanIsNeverNegative) {
  for (int n : {1, 2, 7, 64, 1000}) {
    std::vector<double> w(n);
    window_blackman(w.data(), n);
    for (double x : w) EXPECT_GE(x, 0.0);
    // The terms cancel at the first point, where rounding could leave a tiny value on either side
    // of zero. The two checks together allow only the positive side.
    EXPECT_LT(w[0], 1e-15);
  }
  std::vector<double> w(8);
  window_blackman(w.data(), 8);
  // The peak of 8 points is at index 4, not between 3 and 4: the window is periodic and does not
  // return to its first value at the end.
  EXPECT_NEAR(w[4], 1.0, 1e-12);
}

TEST(Windows, SumsAndScales) {
  double none[1] = {5};
  // With no points both sums are 0, and 0 / 0 gives NaN.
  EXPECT_TRUE(std::isnan(window_getsqrtscale(none, 0)));
  EXPECT_EQ(window_getsum(none, 0), 0.0);
  std::vector<double> w = {1, 2, 3};
  // A sum of squares, 1 + 4 + 9, despite its name. The next line divides it by the plain sum 6,
  // and the one after divides 7 by it.
  EXPECT_DOUBLE_EQ(window_getsum(w.data(), 3), 14.0);
  EXPECT_DOUBLE_EQ(window_getsqrtscale(w.data(), 3), 14.0 / 6.0);
  EXPECT_DOUBLE_EQ(window_getscale(w.data(), 3, 7), 0.5);
  window_scale(w.data(), 3, 2);
  EXPECT_EQ(w, (std::vector<double>{2, 4, 6}));
  std::vector<double> q = {4, 9};
  window_sqrt(q.data(), 2);
  EXPECT_EQ(q, (std::vector<double>{2, 3}));
  std::vector<double> m = {4, 9, 1, 0};
  window_sqrtmult(m.data(), 4, 2);  // each times 1 / (0.5 * 2)
  EXPECT_EQ(m, (std::vector<double>{2, 3, 1, 0}));
  std::vector<double> a = {4, 16};
  // The roots are 2 and 4: their squares add up to 20 and they themselves to 6.
  window_adjsqrt(a.data(), 2);  // s = 20 / 6
  EXPECT_NEAR(a[0], 2 * 20.0 / 6, 1e-12);
  EXPECT_NEAR(a[1], 4 * 20.0 / 6, 1e-12);
  std::vector<double> h(4);
  window_ghamming(h.data(), 4, 0.5);
  // With 0.5 the midpoint is 0.5 + 0.5.
  EXPECT_NEAR(h[2], 1.0, 1e-15);
  window_hamming(h.data(), 4);
  EXPECT_NEAR(h[0], 0.54347826087 - 0.45652173913, 1e-12);
}

TEST(Complex, Operations) {
  t_complex v;
  realToComplex(&v, 1.5, -2);
  EXPECT_EQ(v.re, 1.5);
  EXPECT_EQ(v.im, -2);
  double re = 0, im = 0;
  complexToReal(&re, &im, v);
  EXPECT_EQ(re, 1.5);
  EXPECT_EQ(im, -2);
  struct Case {
    t_complex a, b, sum, product, quotient;
  };
  // First row: (1 + 2i)(3 - 4i) = 11 + 2i, divided by 9 + 16 = 25, gives the quotient 0.44 +
  // 0.08i.
  const Case cases[] = {
      {{1, 2}, {3, 4}, {4, 6}, {-5, 10}, {0.44, 0.08}},
      {{0, 1}, {0, 1}, {0, 2}, {-1, 0}, {1, 0}},
      {{2, 0}, {-1, 0}, {1, 0}, {-2, 0}, {-2, 0}},
  };
  for (const Case &c : cases) {
    t_complex r;
    complexAdd(&r, c.a, c.b);
    EXPECT_NEAR(r.re, c.sum.re, 1e-15);
    EXPECT_NEAR(r.im, c.sum.im, 1e-15);
    complexMultiply(&r, c.a, c.b);
    EXPECT_NEAR(r.re, c.product.re, 1e-15);
    EXPECT_NEAR(r.im, c.product.im, 1e-15);
    complexDivide(&r, c.a, c.b);
    EXPECT_NEAR(r.re, c.quotient.re, 1e-15);
    EXPECT_NEAR(r.im, c.quotient.im, 1e-15);
  }
  t_complex r;
  complexDivide(&r, {1, 0}, {0, 0});
  // Dividing by zero follows floating-point rules and gives infinity or NaN in the real part.
  EXPECT_FALSE(std::isfinite(r.re));
}

}  // namespace
