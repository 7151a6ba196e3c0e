// The resampler enlarging 1024 x 1024 to 2048 x 2048 with the Mitchell and
// Lanczos-3 filters (and pixman's separable convolution where it is
// installed). Goals: Mitchell within 250 ms, Lanczos-3 within 400 ms.

#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/sketch_image_internal.h"
#include "zel/bitwrap.h"

#ifdef ZEL_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

// Twice the size per side, so four times the pixels.
constexpr int kFrom = 1024, kTo = 2048;

// Owns the pixels that a and b point into. A copy's a and b would still point at the first
// object's vectors, and resizing a vector could leave them dangling.
struct Images {
  std::vector<unsigned char> src, dst;
  t_bitwrap_image a, b;
  Images() : src((size_t)kFrom * kFrom * 4), dst((size_t)kTo * kTo * 4) {
    // A repeatable, uneven pattern: bytes 0, 1 and 2 become 0, 138 and 25, and the sequence
    // repeats every 251 bytes.
    for (size_t i = 0; i < src.size(); ++i) src[i] = (unsigned char)(i * 7919 % 251);
    a = {src.data(), kFrom, kFrom, kFrom * 4, 4, 8, 0, 0};
    b = {dst.data(), kTo, kTo, kTo * 4, 4, 8, 0, 0};
  }
};

void run(benchmark::State &state, t_bitwrap_filter filter) {
  // The comma expression lets a static initializer run bitwrap_init once, before the first timed
  // call, for both filters.
  static const bool started = (bitwrap_init(), true);
  (void)started;
  Images im;
  for (auto _ : state) benchmark::DoNotOptimize(bitwrap_interp(&im.a, &im.b, filter, 0));
}

void BM_Mitchell(benchmark::State &state) { run(state, bitwrap_mitchell_filter); }
BENCHMARK(BM_Mitchell)->Unit(benchmark::kMillisecond);

void BM_Lanczos3(benchmark::State &state) { run(state, bitwrap_lanczos3_filter); }
BENCHMARK(BM_Lanczos3)->Unit(benchmark::kMillisecond);

#ifdef ZEL_BENCH_PIXMAN
void pixmanRun(benchmark::State &state, pixman_kernel_t kernel) {
  // pixman uses these buffers without owning them, so they must outlive both images.
  Images im;
  pixman_image_t *src =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kFrom, kFrom, reinterpret_cast<uint32_t *>(im.src.data()), kFrom * 4);
  pixman_image_t *dst =
      pixman_image_create_bits(PIXMAN_a8r8g8b8, kTo, kTo, reinterpret_cast<uint32_t *>(im.dst.data()), kTo * 4);
  pixman_transform_t t;
  // pixman's transform maps destination to source coordinates, so enlarging twofold takes a scale
  // of 1024 / 2048 = 0.5.
  pixman_transform_init_scale(&t, pixman_double_to_fixed((double)kFrom / kTo), pixman_double_to_fixed((double)kFrom / kTo));
  pixman_image_set_transform(src, &t);
  int n = 0;
  // Sets n to the number of values in the returned array, which the caller releases with free.
  pixman_fixed_t *params = pixman_filter_create_separable_convolution(
      &n, pixman_double_to_fixed((double)kFrom / kTo), pixman_double_to_fixed((double)kFrom / kTo), kernel, kernel,
      PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 4, 4);
  pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kTo, kTo);
    // The composite returns nothing to hold on to; this makes the compiler treat its writes to
    // memory as observed.
    benchmark::ClobberMemory();
  }
  free(params);
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
// pixman's cubic kernel is the Mitchell-Netravali one, which makes this the counterpart of
// BM_Mitchell.
void BM_PixmanMitchell(benchmark::State &state) { pixmanRun(state, PIXMAN_KERNEL_CUBIC); }
BENCHMARK(BM_PixmanMitchell)->Unit(benchmark::kMillisecond);
void BM_PixmanLanczos3(benchmark::State &state) { pixmanRun(state, PIXMAN_KERNEL_LANCZOS3); }
BENCHMARK(BM_PixmanLanczos3)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
