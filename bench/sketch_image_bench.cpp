// The pixel image's rectangle copy and blend on 1024 x 1024 against a plain
// memcpy of the same bytes (and pixman's OVER where it is installed), and
// one scriptable drawing message against the drawing call it makes.
// Goals: "copypixels" within 0.22 ms, "blendpixels" within 0.53 ms, a
// message within 150 ns of the direct call.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_support.h"
#include "graphics/jgraphics_internal.h"
#include "graphics/mgraphics_internal.h"
#include "graphics/sketch_image_internal.h"

#ifdef ZEL_BENCH_PIXMAN
#include <pixman.h>
#endif

namespace {

// Times the image's copy and blend messages beside a memcpy and an optional pixman composite of
// equal size, then one "move_to" as a direct call and as a message. At four bytes a pixel, a
// square of this side holds 1024 * 1024 * 4 = 4,194,304 bytes, or 4 MiB. Both image benchmarks go
// through runCopy, which fills a source image once and then times only the method call. Benchmarks
// that use kernel or graphics objects call start first; the memcpy and pixman ones work on their
// own vectors.
constexpr int kSide = 1024;

void start() {
  zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-sketch-bench-XXXXXX", [] {
    jgraphics_init();
    bitwrap_init();
    sketch_image_init();
    mgraphics_initclass();
  });
}

t_sketch_image *newImage() {
  t_atom a[2];
  atom_setlong(a, kSide);
  atom_setlong(a + 1, kSide);
  return static_cast<t_sketch_image *>(object_new_typed(gensym("nobox"), gensym("sketch_image"), 2, a));
}

using Message = t_atom_long (*)(void *, t_symbol *, long, t_atom *);

void runCopy(benchmark::State &state, const char *selector, bool halfAlpha) {
  start();
  t_sketch_image *dst = newImage(), *src = newImage();
  t_atom clear[4];
  // With halfAlpha all four components are 0.5; otherwise they are 0, 0.25, 0.5 and 0.75.
  for (int i = 0; i < 4; ++i) atom_setfloat(clear + i, halfAlpha ? 0.5 : 0.25 * i);
  object_method_typed(src, gensym("clear"), 4, clear, nullptr);
  t_atom args[2];
  atom_setobj(args, src);
  atom_setfloat(args + 1, 0.7);
  t_symbol *s = gensym(selector);
  // The method is fetched once and called directly, which keeps lookup and dispatch out of the
  // timing. The cast fixes the signature, so Message must match how the image's methods are
  // declared.
  auto m = reinterpret_cast<Message>(object_getmethod(dst, s));
  // Only "blendpixels" is given the second argument, 0.7; a copy sees the source image alone.
  const long argc = std::strcmp(selector, "blendpixels") == 0 ? 2 : 1;
  for (auto _ : state) benchmark::DoNotOptimize(m(dst, s, argc, args));
  state.SetBytesProcessed(state.iterations() * (int64_t)kSide * kSide * 4);
  freeobject(&src->ob);
  freeobject(&dst->ob);
}

void BM_Memcpy4MiB(benchmark::State &state) {
  // Both vectors are written here, so the loop does not pay for the first touch of their memory.
  std::vector<unsigned char> a((size_t)kSide * kSide * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    // Makes the compiler assume the copied bytes are read, so it cannot drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * (int64_t)a.size());
}
BENCHMARK(BM_Memcpy4MiB)->Unit(benchmark::kMillisecond);

void BM_Copypixels(benchmark::State &state) { runCopy(state, "copypixels", false); }
BENCHMARK(BM_Copypixels)->Unit(benchmark::kMillisecond);

void BM_Blendpixels(benchmark::State &state) { runCopy(state, "blendpixels", true); }
BENCHMARK(BM_Blendpixels)->Unit(benchmark::kMillisecond);

#ifdef ZEL_BENCH_PIXMAN
void BM_PixmanOver(benchmark::State &state) {
  std::vector<uint32_t> a((size_t)kSide * kSide, 0x80402010u), b((size_t)kSide * kSide, 0xff000000u);
  // The pixman images use the vectors' memory without owning it, so the vectors must outlive them.
  // The stride is in bytes, with no padding between rows.
  pixman_image_t *src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, a.data(), kSide * 4);
  pixman_image_t *dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSide, kSide, b.data(), kSide * 4);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kSide, kSide);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanOver)->Unit(benchmark::kMillisecond);
#endif

// ---- one message against its drawing call

void BM_DirectMoveTo(benchmark::State &state) {
  start();
  t_jsurface *s = jgraphics_image_surface_create(0, 64, 64);
  t_jgraphics *g = jgraphics_create(s);
  double x = 0;
  for (auto _ : state) {
    // x runs 0, 1, up to 61 and then returns to 0, since 60 still steps to 61; it stays inside the
    // 64-pixel surface.
    jgraphics_move_to(g, x, 3);
    x = x > 60 ? 0 : x + 1;
  }
  // The context is released before the surface it was created on.
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
}
BENCHMARK(BM_DirectMoveTo);

void BM_MessageMoveTo(benchmark::State &state) {
  start();
  t_atom size;
  atom_setlong(&size, 64);
  auto *mg = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("mgraphics"), 1, &size));
  t_symbol *s = gensym("move_to");
  t_atom args[2];
  // y is set once, while x is rewritten on each pass, so the timed message includes storing one
  // atom.
  atom_setfloat(args + 1, 3);
  double x = 0;
  for (auto _ : state) {
    atom_setfloat(args, x);
    object_method_typed(mg, s, 2, args, nullptr);
    x = x > 60 ? 0 : x + 1;
  }
  freeobject(mg);
}
BENCHMARK(BM_MessageMoveTo);

}  // namespace
