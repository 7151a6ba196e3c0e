// The transforms work in place with twiddles from a bisection recurrence
// over three constant tables, so no trigonometric function runs while
// transforming. The float forms share the code; twiddles stay double.

#include "fft.h"

#include <cmath>
#include <limits>
#include <utility>

// A test build counts the trigonometric calls this file makes.
#ifdef SPECTA_COUNT_TRIG
extern "C" double specta_counted_cos(double);
// Only the window functions call this macro, so a test can confirm that the count stays unchanged
// across a transform.
#define SPECTA_COS specta_counted_cos
#else
#define SPECTA_COS std::cos
#endif

extern "C" {
// Entry i is cos(pi / 2^(i+1)): entry 0 is cos(pi/2) = 0, entry 1 cos(pi/4), entry 2 cos(pi/8).
// Entries 0 to 15 are filled and the rest are zero. The last pass of a transform of length 2^(k+2)
// reads up to entry k, so the tables serve lengths up to 2^17 = 131072.
const double specta_costab[SPECTA_TRIG_ENTRIES] = {
    0.0, 0.7071067811865476, 0.9238795325112867, 0.9807852804032304, 0.9951847266721969, 0.9987954562051724,
    0.9996988186962042, 0.9999247018391445, 0.9999811752826011, 0.9999952938095762, 0.9999988234517019,
    0.9999997058628822, 0.9999999264657179, 0.9999999816164293, 0.9999999954041073, 0.9999999988510269,
    0.0, 0.0, 0.0, 0.0};
// Sines of the same angles, entry for entry.
const double specta_sintab[SPECTA_TRIG_ENTRIES] = {
    1.0, 0.7071067811865475, 0.3826834323650898, 0.19509032201612825, 0.0980171403295606, 0.049067674327418015,
    0.024541228522912288, 0.012271538285719925, 0.006135884649154475, 0.003067956762965976, 0.0015339801862847655,
    0.0007669903187427045, 0.00038349518757139556, 0.0001917475973107033, 9.587379909597734e-05,
    4.793689960306688e-05, 0.0, 0.0, 0.0, 0.0};
// Entry i is 1 / (2 * specta_costab[i]), for example 0.5 / 0.92388 = 0.5412 at i = 2. Entries 0
// and 1 are left zero because Twiddles::next renews only entries above 1.
const double specta_halsec[SPECTA_TRIG_ENTRIES] = {
    0.0, 0.0, 0.541196100146197, 0.5097955791041592, 0.5024192861881557, 0.5006029982351963,
    0.500150636020651, 0.5000376519155477, 0.5000094125358878, 0.500002353106286, 0.5000005882748412,
    0.5000001470686022, 0.5000000367671438, 0.5000000091917856, 0.5000000022979464, 0.5000000005744866,
    0.0, 0.0, 0.0, 0.0};
}

namespace {

constexpr double kSqrt2 = 1.4142135623730951;

// Cosine and sine of pi * i / 2^(k+1) for i = 1, 2, ... in turn: each
// entry of the work copies is used once, then renewed by bisecting two
// known angles.
struct Twiddles {
  // Copies, because next overwrites entries as it goes; the shared tables stay constant.
  double cw[SPECTA_TRIG_ENTRIES];
  double sw[SPECTA_TRIG_ENTRIES];
  int k;
  // Number of the angle last returned. Its count of trailing zero bits picks the entry to use.
  unsigned step = 0;

  explicit Twiddles(int k_) : k(k_) {
    for (int i = 0; i <= k; ++i) {
      cw[i] = specta_costab[i];
      sw[i] = specta_sintab[i];
    }
  }
  // Renewal uses sin(m) = (sin(m-d) + sin(m+d)) / (2 cos d), and the same for cosine. With k = 3
  // and u = pi/16, entries 3, 2, 1, 0 start at 1u, 2u, 4u, 8u. Step 1 returns 1u and renews entry
  // 3 from 2u and 4u to 3u; step 2 returns 2u and renews entry 2 from 4u and 8u to 6u; step 3
  // returns 3u.
  void next(double &c, double &s) {
    ++step;
    int i = 0;
    while (!((1u << i) & step)) ++i;
    i = k - i;
    s = sw[i];
    c = cw[i];
    if (i > 1) {
      // Finds the entry holding the other neighbour: the first clear bit of step above the one
      // just used.
      int j = k - i + 2;
      while ((1u << j) & step) ++j;
      j = k - j;
      sw[i] = specta_halsec[i] * (sw[i - 1] + sw[j]);
      cw[i] = specta_halsec[i] * (cw[i - 1] + cw[j]);
    }
  }
};

// In-place Hartley transform without scaling, so applying it twice multiplies the data by n. n
// must be a power of two; null data or n below 4 leaves everything untouched.
template <typename T>
void hartley(T *fz, int32_t n) {
  if (!fz || n < 4) return;
  // Puts the data in bit-reversed order. k2 counts along with k1 but carries from the top bit
  // down: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping only when k1 > k2 handles each pair
  // once, here 1 with 4 and 3 with 6.
  for (int32_t k1 = 1, k2 = 0; k1 < n; ++k1) {
    int32_t k = n >> 1;
    while (!((k2 ^= k) & k)) k >>= 1;
    if (k1 > k2) std::swap(fz[k1], fz[k2]);
  }
  int k = 0;
  while ((1 << k) < n) ++k;
  // Later passes multiply the block length by four, so the parity of log2(n) picks the first
  // block: 4 for n = 16 or 64, 8 for n = 32 or 128.
  k &= 1;
  if (k == 0) {
    for (T *fi = fz, *fn = fz + n; fi < fn; fi += 4) {
      // Sums are formed in double for float data too, and narrowed only when stored.
      double s0 = double(fi[0]) + fi[1], d0 = double(fi[0]) - fi[1];
      double s1 = double(fi[2]) + fi[3], d1 = double(fi[2]) - fi[3];
      fi[0] = T(s0 + s1);
      fi[1] = T(d0 + d1);
      fi[2] = T(s0 - s1);
      fi[3] = T(d0 - d1);
    }
  } else {
    for (T *fi = fz, *fn = fz + n; fi < fn; fi += 8) {
      double s1 = double(fi[0]) + fi[1], d1 = double(fi[0]) - fi[1];
      double s2 = double(fi[2]) + fi[3], d2 = double(fi[2]) - fi[3];
      double s3 = double(fi[4]) + fi[5], d3 = double(fi[4]) - fi[5];
      double s4 = double(fi[6]) + fi[7], d4 = double(fi[6]) - fi[7];
      double f0 = s1 + s2, f1 = s1 - s2, g0 = s3 + s4, g1 = s3 - s4;
      fi[0] = T(f0 + g0);
      fi[4] = T(f0 - g0);
      fi[2] = T(f1 + g1);
      fi[6] = T(f1 - g1);
      d3 *= kSqrt2;
      d4 *= kSqrt2;
      double e0 = d1 + d2, e1 = d1 - d2;
      fi[1] = T(e0 + d3);
      fi[5] = T(e0 - d3);
      fi[3] = T(e1 + d4);
      fi[7] = T(e1 - d4);
    }
  }
  // Lengths 4 and 8 are complete after the first pass.
  if (n < 16) return;
  int32_t k4;
  do {
    k += 2;
    // Offsets of the four sub-blocks merged into one block of k4. For n = 16 these are 4, 8 and
    // 12, with kx = 2 and k4 = 16.
    const int32_t k1 = 1 << k, k2 = k1 << 1, k3 = k2 + k1, kx = k1 >> 1;
    k4 = k2 << 1;
    T *fn = fz + n;
    // Positions 0 and kx of each sub-block need no factor but the square root of 2, so they are
    // done apart from the loop below.
    for (T *fi = fz, *gi = fz + kx; fi < fn; fi += k4, gi += k4) {
      double f1 = double(fi[0]) - fi[k1], f0 = double(fi[0]) + fi[k1];
      double f3 = double(fi[k2]) - fi[k3], f2 = double(fi[k2]) + fi[k3];
      fi[k2] = T(f0 - f2);
      fi[0] = T(f0 + f2);
      fi[k3] = T(f1 - f3);
      fi[k1] = T(f1 + f3);
      double g1 = double(gi[0]) - gi[k1], g0 = double(gi[0]) + gi[k1];
      double g3 = kSqrt2 * gi[k3], g2 = kSqrt2 * gi[k2];
      gi[k2] = T(g0 - g2);
      gi[0] = T(g0 + g2);
      gi[k3] = T(g1 - g3);
      gi[k1] = T(g1 + g3);
    }
    // Made anew for each pass, since the angle step shrinks with k and the work copies have been
    // used up.
    Twiddles tw(k);
    // fi climbs from the start of a sub-block while gi descends from its end: with k1 = 8, the
    // pairs are 1 and 7, 2 and 6, 3 and 5.
    for (int32_t i = 1; i < kx; ++i) {
      double c1, s1;
      tw.next(c1, s1);
      // The double-angle formulas give the second rotation without another step of the recurrence.
      const double c2 = c1 * c1 - s1 * s1, s2 = 2 * (c1 * s1);
      for (T *fi = fz + i, *gi = fz + k1 - i; fi < fn; fi += k4, gi += k4) {
        double b = s2 * fi[k1] - c2 * gi[k1];
        double a = c2 * fi[k1] + s2 * gi[k1];
        double f1 = fi[0] - a, f0 = fi[0] + a;
        double g1 = gi[0] - b, g0 = gi[0] + b;
        b = s2 * fi[k3] - c2 * gi[k3];
        a = c2 * fi[k3] + s2 * gi[k3];
        double f3 = fi[k2] - a, f2 = fi[k2] + a;
        double g3 = gi[k2] - b, g2 = gi[k2] + b;
        b = s1 * f2 - c1 * g3;
        a = c1 * f2 + s1 * g3;
        fi[k2] = T(f0 - a);
        fi[0] = T(f0 + a);
        gi[k3] = T(g1 - b);
        gi[k1] = T(g1 + b);
        b = c1 * g2 - s1 * f3;
        a = s1 * g2 + c1 * f3;
        gi[k2] = T(g0 - a);
        gi[0] = T(g0 + a);
        fi[k3] = T(f1 - b);
        fi[k1] = T(f1 + b);
      }
    }
  } while (k4 < n);
}

// Mixes the mirrored entries j and n - j first, so that two separate Hartley transforms yield the
// complex result. Entries 0 and n/2 mirror themselves and stay as they are. The exponent is
// negative: a lone 1 at re[1] gives cosines in re and negated sines in im.
template <typename T>
void forward(int32_t n, T *re, T *im) {
  for (int32_t j = 1; j < n / 2; ++j) {
    const int32_t i = n - j;
    const double a = re[j], b = re[i], c = im[j], d = im[i];
    re[j] = T((a + b + c - d) / 2);
    re[i] = T((a + b - c + d) / 2);
    im[j] = T((c + d - a + b) / 2);
    im[i] = T((c + d + a - b) / 2);
  }
  hartley(re, n);
  hartley(im, n);
}

// Runs the steps of forward backwards. Nothing divides by n, so forward followed by inverse
// returns the input times n.
template <typename T>
void inverse(int32_t n, T *re, T *im) {
  hartley(re, n);
  hartley(im, n);
  for (int32_t j = 1; j < n / 2; ++j) {
    const int32_t i = n - j;
    const double a = re[j], b = re[i], c = im[j], d = im[i];
    im[j] = T((a - b + c + d) / 2);
    im[i] = T((c + d - a + b) / 2);
    re[j] = T((a + b - c + d) / 2);
    re[i] = T((a + b + c - d) / 2);
  }
}

// Leaves the cosine sums in x[0] to x[n/2] and the sine sum of bin j in x[n - j], which is the
// negative of the imaginary part that forward gives. For n = 4, the input 0 1 0 0 becomes 1 0 -1
// 1.
template <typename T>
void realForward(int32_t n, T *x) {
  hartley(x, n);
  for (int32_t j = 1; j < n / 2; ++j) {
    const double a = x[j], b = x[n - j];
    x[n - j] = T((a - b) / 2);
    x[j] = T((a + b) / 2);
  }
}

// Sum and difference without halving restore the Hartley values exactly as realForward had them,
// so the round trip again gives n times the input.
template <typename T>
void realInverse(int32_t n, T *x) {
  for (int32_t j = 1; j < n / 2; ++j) {
    const double a = x[j], b = x[n - j];
    x[n - j] = T(a - b);
    x[j] = T(a + b);
  }
  hartley(x, n);
}

constexpr double kPi = 3.14159265358979323846;

// The added pi puts the low point at i = 0. Dividing by n, not n - 1, makes the window periodic: a
// = b = 0.5 with n = 4 gives 0, 0.5, 1, 0.5.
void cosineWindow(double *w, int64_t n, double a, double b) {
  for (int64_t i = 0; i < n; ++i) w[i] = a + b * SPECTA_COS(2 * kPi * double(i) / double(n) + kPi);
}

}  // namespace

extern "C" {

void fht64(double *data, int32_t n) { hartley(data, n); }
void fft64(int32_t n, double *re, double *im) { forward(n, re, im); }
void ifft64(int32_t n, double *re, double *im) { inverse(n, re, im); }
void realfft64(int32_t n, double *data) { realForward(n, data); }
void realifft64(int32_t n, double *data) { realInverse(n, data); }

void fht(float *data, int32_t n) { hartley(data, n); }
void fft(int32_t n, float *re, float *im) { forward(n, re, im); }
void ifft(int32_t n, float *re, float *im) { inverse(n, re, im); }
void realfft(int32_t n, float *data) { realForward(n, data); }
void realifft(int32_t n, float *data) { realInverse(n, data); }

void realToComplex(t_complex *out, double re, double im) {
  out->re = re;
  out->im = im;
}

void complexToReal(double *re, double *im, t_complex value) {
  *re = value.re;
  *im = value.im;
}

void complexAdd(t_complex *out, t_complex a, t_complex b) {
  out->re = a.re + b.re;
  out->im = a.im + b.im;
}

void complexMultiply(t_complex *out, t_complex a, t_complex b) {
  const t_complex r = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
  *out = r;
}

// Multiplies by the conjugate of b, so 1 / i gives -i. With b zero and a finite, both parts are
// 0/0 and become NaN.
void complexDivide(t_complex *out, t_complex a, t_complex b) {
  const double d = b.re * b.re + b.im * b.im;
  const t_complex r = {(a.re * b.re + a.im * b.im) / d, (a.im * b.re - a.re * b.im) / d};
  *out = r;
}

void window_square(double *w, int64_t n) {
  for (int64_t i = 0; i < n; ++i) w[i] = 1;
}

// Fills from both ends towards the middle: n = 8 gives 0, 0.25, 0.5, 0.75, 0.75, 0.5, 0.25, 0.
void window_triangle(double *w, int64_t n) {
  if (n < 2) return;
  const int64_t h = n / 2;
  for (int64_t i = 0; i < h; ++i) w[i] = w[n - 1 - i] = double(i) / double(h);
}

void window_hanning(double *w, int64_t n) { cosineWindow(w, n, 0.5, 0.5); }
void window_hamming(double *w, int64_t n) { cosineWindow(w, n, 0.54347826087, 0.45652173913); }
void window_ghamming(double *w, int64_t n, double a) { cosineWindow(w, n, a, 1 - a); }

void window_blackman(double *w, int64_t n) {
  for (int64_t i = 0; i < n; ++i) {
    const double t = 2 * kPi * double(i) / double(n);
    // At i = 0 the terms cancel to zero but for rounding; fabs keeps a tiny negative result from
    // turning into NaN in a later square root.
    w[i] = std::fabs(0.42 - 0.5 * SPECTA_COS(t) + 0.08 * SPECTA_COS(2 * t));
  }
}

// Divides by half the hop before taking the root: n = 1024 and overlap 4 give a hop of 256 and f =
// 1/128. The hop is an integer division, so overlap must not exceed n.
void window_sqrtmult(double *w, int64_t n, long overlap) {
  if (n <= 0) return;
  if (overlap < 1) overlap = 1;
  const double f = 1 / (0.5 * double(n / overlap));
  for (int64_t i = 0; i < n; ++i) w[i] = std::sqrt(w[i] * f);
}

void window_sqrt(double *w, int64_t n) {
  for (int64_t i = 0; i < n; ++i) w[i] = std::sqrt(w[i]);
}

// Takes roots, then rescales so that the window's sum is what it was: 0.25 and 1 have sum 1.25 and
// root sum 1.5, so the roots 0.5 and 1 become about 0.417 and 0.833.
void window_adjsqrt(double *w, int64_t n) {
  if (n <= 0) return;
  double sum = 0, rootSum = 0;
  for (int64_t i = 0; i < n; ++i) {
    sum += w[i];
    rootSum += std::sqrt(w[i]);
  }
  const double s = sum / rootSum;
  for (int64_t i = 0; i < n; ++i) w[i] = std::sqrt(w[i]) * s;
}

double window_getscale(double *w, int64_t n, long count) { return double(count) / window_getsum(w, n); }

// Ratio of the sum of squares to the plain sum; an empty window has none, hence NaN.
double window_getsqrtscale(double *w, int64_t n) {
  if (n < 1) return std::numeric_limits<double>::quiet_NaN();
  double squares = 0, sum = 0;
  for (int64_t i = 0; i < n; ++i) {
    squares += w[i] * w[i];
    sum += w[i];
  }
  return squares / sum;
}

void window_scale(double *w, int64_t n, double x) {
  for (int64_t i = 0; i < n; ++i) w[i] *= x;
}

// Adds up the squares of the entries, not the entries themselves; window_getscale divides by this.
double window_getsum(double *w, int64_t n) {
  double squares = 0;
  for (int64_t i = 0; i < n; ++i) squares += w[i] * w[i];
  return squares;
}

}  // extern "C"
