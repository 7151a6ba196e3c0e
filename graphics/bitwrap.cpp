// Separable resampling of four-byte pixels: weights once per destination
// column and row, a horizontal pass into floats, a vertical pass into bytes.

#include "zel/bitwrap.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <stdexcept>
#include <vector>

#include "graphics/sketch_image_internal.h"
#include "zel/post.h"

namespace {

// At zero the quotient would be 0 / 0, so its limit, 1, is returned.
double sinc(double u) {
  if (u == 0) return 1;
  const double p = M_PI * u;
  return std::sin(p) / p;
}

struct Builtin {
  t_bitwrap_filter filter;
  double support;
};

// The position here is also the index into g_tables, and bitwrap_init adjusts entry 0 as the box
// filter, so that one must stay first. Support is the half-width beyond which the filter is zero.
const Builtin kBuiltins[] = {
    {bitwrap_box_filter, 0.5},     {bitwrap_triangle_filter, 1}, {bitwrap_filter_filter, 1},
    {bitwrap_bell_filter, 1.5},    {bitwrap_bspline_filter, 2},  {bitwrap_mitchell_filter, 2},
    {bitwrap_lanczos3_filter, 3},
};
constexpr int kBuiltinCount = sizeof kBuiltins / sizeof kBuiltins[0];
constexpr int kSamplesPerUnit = 16384;

// Filled by start-up and only read afterwards.
std::vector<double> g_tables[kBuiltinCount];
// Stored with release after the tables are filled and loaded with acquire, so a thread that sees
// true also sees the filled tables.
std::atomic<bool> g_ready{false};

// Returns -1 for a caller's own filter, for which bitwrap_interp then uses the support it was
// passed.
int builtinIndex(t_bitwrap_filter f) {
  for (int i = 0; i < kBuiltinCount; ++i)
    if (kBuiltins[i].filter == f) return i;
  return -1;
}

// One list of (source index, weight) per destination index, flattened.
struct Taps {
  std::vector<int> start;  // destination i uses entries [start[i], start[i + 1])
  std::vector<int> index;
  std::vector<double> weight;
};

// Reflects an index outside the row back into it: with n = 5, -1 gives 1, 5 gives 4 and 6 gives 3.
// With n = 2, -5 becomes 5, then -2, and the clamp makes it 0.
int mirror(long long j, int n) {
  if (j < 0) j = -j;
  if (j >= n) j = 2LL * n - j - 1;
  // Sources narrower than the support mirror past the other edge.
  return (int)std::clamp<long long>(j, 0, n - 1);
}

void buildTaps(Taps &t, int srcSize, int dstSize, t_bitwrap_filter filter, double support) {
  t.start.assign((size_t)dstSize + 1, 0);
  t.index.clear();
  t.weight.clear();
  if (srcSize == 1 || dstSize == 1) {
    // A scale of 0 / 0 or n / 0: every destination pixel is the nearest source pixel, the first.
    for (int i = 0; i < dstSize; ++i) {
      t.start[(size_t)i] = i;
      t.index.push_back(0);
      t.weight.push_back(1);
    }
    t.start[(size_t)dstSize] = dstSize;
    return;
  }
  // Maps first pixel to first and last to last, hence the sizes less one. When shrinking, the
  // filter is widened by 1 / s and its weights multiplied by s, which keeps their sum near 1. From
  // 9 to 5 pixels, s = 0.5; the triangle filter then reaches 2 source pixels, and destination 1
  // (centre 2) weighs sources 0 to 4 as 0, 0.25, 0.5, 0.25, 0.
  const double s = (double)(dstSize - 1) / (double)(srcSize - 1);
  const double w = s < 1 ? support / s : support;
  // A window 2 * w wide covers at most floor(2 * w) + 1 whole indices, so this reserves for the
  // largest case. A huge request throws, and bitwrap_interp catches it.
  t.index.reserve((size_t)dstSize * (size_t)(2 * w + 1));
  t.weight.reserve(t.index.capacity());
  for (int i = 0; i < dstSize; ++i) {
    t.start[(size_t)i] = (int)t.index.size();
    const double c = i / s;
    const long long lo = (long long)std::ceil(c - w), hi = (long long)std::floor(c + w);
    for (long long j = lo; j <= hi; ++j) {
      const double weight = s < 1 ? filter((c - (double)j) * s) * s : filter(c - (double)j);
      t.index.push_back(mirror(j, srcSize));
      t.weight.push_back(weight);
    }
  }
  // The extra entry closes the last destination's range, so readers can use start[i + 1] without a
  // special case.
  t.start[(size_t)dstSize] = (int)t.index.size();
}

bool usable(const t_bitwrap_image *im) {
  return im->pixels && im->width > 0 && im->height > 0 && im->rowbytes >= 4 * im->width;
}

}  // namespace

extern "C" {

// Open at one end and closed at the other, so a centre midway between two samples counts one of
// them, not both or neither.
double bitwrap_box_filter(double x) { return x > -0.5 && x <= 0.5 ? 1 : 0; }

double bitwrap_triangle_filter(double x) {
  x = std::fabs(x);
  return x < 1 ? 1 - x : 0;
}

double bitwrap_filter_filter(double x) {
  x = std::fabs(x);
  return x < 1 ? (2 * x - 3) * x * x + 1 : 0;
}

// The two pieces meet at 0.5, where both give 0.5.
double bitwrap_bell_filter(double x) {
  x = std::fabs(x);
  if (x < 0.5) return 0.75 - x * x;
  if (x < 1.5) return 0.5 * (x - 1.5) * (x - 1.5);
  return 0;
}

// The weight is 2/3 at 0 and 1/6 at 1, so neighbours blend in even when the size does not change.
double bitwrap_bspline_filter(double x) {
  x = std::fabs(x);
  if (x < 1) return 0.5 * x * x * x - x * x + 2.0 / 3.0;
  if (x < 2) return (2 - x) * (2 - x) * (2 - x) / 6;
  return 0;
}

// The weight is 8/9 at 0 and 1/18 at 1, summing to 1 over three whole-pixel neighbours. It dips
// below zero between 1 and 2, so results can overshoot the byte range.
double bitwrap_mitchell_filter(double x) {
  x = std::fabs(x);
  const double x2 = x * x, x3 = x2 * x;
  if (x < 1) return (7 * x3 - 12 * x2 + 16.0 / 3.0) / 6;
  if (x < 2) return (-(7.0 / 3.0) * x3 + 12 * x2 - 20 * x + 32.0 / 3.0) / 6;
  return 0;
}

double bitwrap_lanczos3_filter(double x) {
  x = std::fabs(x);
  return x < 3 ? sinc(x) * sinc(x / 3) : 0;
}

t_bitwrap_filter bitwrap_filter_default(const t_bitwrap_image *, const t_bitwrap_image *) {
  return bitwrap_mitchell_filter;
}

long bitwrap_wrap_gworld(void *, void *, void *) {
  bug("bitwrap_wrap_gworld: no longer supported");
  return 1;
}

// Returns 0 on success and -1 on failure. The destination is written only in the second pass,
// after the last allocation, so a failed call leaves it untouched. By then the source has been
// read completely.
t_atom_long bitwrap_interp(const t_bitwrap_image *src, t_bitwrap_image *dst, t_bitwrap_filter filter,
                           double support) {
  if (!src || !dst || !filter || src->planecount != 4 || dst->planecount != 4 || src->format != dst->format)
    return -1;
  if (!usable(src) || !usable(dst)) return -1;
  const int b = builtinIndex(filter);
  if (b >= 0) {
    // The built-in filters need bitwrap_init first; a caller's own filter works without it.
    if (!g_ready.load(std::memory_order_acquire) || g_tables[b].empty()) return -1;
    support = kBuiltins[b].support;
  }
  // Also rejects NaN and infinity, which would make the window bounds in buildTaps meaningless.
  if (!std::isfinite(support) || support <= 0 || support > 1e6) return -1;
  const int sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
  try {
    Taps cols, rows;
    buildTaps(cols, sw, dw, filter, support);
    // Holds the source's rows at the destination's width. Values stay unclamped floats, so
    // overshoot from this pass can still cancel in the next.
    std::vector<float> mid((size_t)dw * (size_t)sh * 4);
    for (int y = 0; y < sh; ++y) {
      const unsigned char *in = src->pixels + (size_t)y * (size_t)src->rowbytes;
      float *out = mid.data() + (size_t)y * (size_t)dw * 4;
      for (int i = 0; i < dw; ++i) {
        double a0 = 0, a1 = 0, a2 = 0, a3 = 0;
        for (int k = cols.start[(size_t)i], e = cols.start[(size_t)i + 1]; k < e; ++k) {
          const unsigned char *p = in + (size_t)cols.index[(size_t)k] * 4;
          const double w = cols.weight[(size_t)k];
          a0 += p[0] * w;
          a1 += p[1] * w;
          a2 += p[2] * w;
          a3 += p[3] * w;
        }
        out[4 * i] = (float)a0;
        out[4 * i + 1] = (float)a1;
        out[4 * i + 2] = (float)a2;
        out[4 * i + 3] = (float)a3;
      }
    }
    // Releases the column weights before the row weights are built, lowering peak memory.
    cols = Taps();
    buildTaps(rows, sh, dh, filter, support);
    std::vector<double> acc((size_t)dw * 4);
    const size_t n = acc.size();
    for (int y = 0; y < dh; ++y) {
      std::fill(acc.begin(), acc.end(), 0.0);
      for (int k = rows.start[(size_t)y], e = rows.start[(size_t)y + 1]; k < e; ++k) {
        const float *in = mid.data() + (size_t)rows.index[(size_t)k] * (size_t)dw * 4;
        const double w = rows.weight[(size_t)k];
        // Adds whole weighted rows, so the intermediate image is read in memory order rather than
        // column by column.
        for (size_t q = 0; q < n; ++q) acc[q] += in[q] * w;
      }
      unsigned char *out = dst->pixels + (size_t)y * (size_t)dst->rowbytes;
      for (size_t q = 0; q < n; ++q) {
        // Adding a half before truncation rounds to nearest: 127.6 becomes 128. The clamp must
        // precede the cast, since negative filter lobes can give values such as -12 or 270.
        const double v = std::clamp(acc[q] + 0.5, 0.0, 255.0);
        out[q] = (unsigned char)(int)v;
      }
    }
  } catch (const std::bad_alloc &) {
    return -1;
  } catch (const std::length_error &) {
    return -1;
  }
  return 0;
}

void bitwrap_init(void) {
  if (g_ready.load(std::memory_order_acquire)) return;
  for (int b = 0; b < kBuiltinCount; ++b) {
    // Samples run from 0 to the support inclusive, hence the extra one: a support of 0.5 gives
    // 8193.
    const size_t count = (size_t)(kBuiltins[b].support * kSamplesPerUnit) + 1;
    g_tables[b].resize(count);
    for (size_t k = 0; k < count; ++k) g_tables[b][k] = kBuiltins[b].filter((double)k / kSamplesPerUnit);
  }
  // The edges as the filters are defined at their supports' ends.
  g_tables[0].back() = 1;
  g_ready.store(true, std::memory_order_release);
}

void bitwrap_quit(void) {
  // The flag drops before the tables go, so later calls with built-in filters are refused.
  // Swapping with an empty vector releases the storage, which clear() would keep.
  g_ready.store(false, std::memory_order_release);
  for (auto &t : g_tables) std::vector<double>().swap(t);
}

}  // extern "C"
