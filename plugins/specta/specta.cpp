// "specta~" and "ispecta~": one frame of size points every interval samples
// is collected, transformed in place in the output frames and played out
// sample by sample while the next one is collected; the third outlet gives
// each sample's bin index. No window is applied.

#include <atomic>
#include <cassert>
#include <cstring>

#include "fft.h"
#include "zel/zel.h"
#include "zelaudio.h"

namespace {

// Every accepted size ends up as a power of two between the two limits below, which keeps it
// inside the lengths the transforms take and makes its cast to int32_t lossless.
constexpr long kDefaultSize = 512;
constexpr long kMinSize = 16;
constexpr long kMaxSize = 4096;

// The four frame arrays are slices of the single allocation in buffer, in the order inReal,
// inImag, outReal, outImag. transform and specta_dsp64 copy and clear across slice borders, so the
// slices must stay adjacent and in this order.
struct Specta {
  t_zsigobject z;
  long inverse;
  long size;
  long interval;
  std::atomic<long> phase;  // written where "phase" arrives, read at DSP start
  // Counts chunks still to be skipped before the next frame starts, not samples.
  long wait;
  double scale;
  double *buffer;
  double *inReal, *inImag, *outReal, *outImag;
  // The positions advance together by one chunk and always hold the same offset into their slices;
  // in Real mode the two imaginary ones stay unused.
  double *inRealPos, *inImagPos, *outRealPos, *outImagPos;
  t_symbol *name;
};

// The cast erases the signature, so the argument types given at registration have to agree with
// the function by hand.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// v & (v - 1) clears the lowest set bit: 512 & 511 is 0, while 384 & 383 leaves 256.
bool powerOfTwo(long v) { return v > 0 && (v & (v - 1)) == 0; }

// Comparing with v / 2 instead of doubling p first keeps p from overflowing. For 1000, p reaches
// 256, which is <= 500, becomes 512 and stops.
long largestPowerOfTwoNotAbove(long v) {
  long p = 1;
  while (p <= v / 2) p *= 2;
  return p;
}

// An integer atom that is not 0, or 0 for absent.
long intArg(long argc, t_atom *argv, long i) {
  // A float atom counts as absent too, so 512. gives the default.
  if (i >= argc || atom_gettype(argv + i) != atomtype_long) return 0;
  return static_cast<long>(atom_getlong(argv + i));
}

// The corrections build on each other: rounding comes before the limits, and the interval is
// compared with the final size. Arguments 1000 300 round to 512 and 256, then the interval is
// raised to 512.
void *specta_new(t_symbol *name, long argc, t_atom *argv) {
  const bool inverse = name == gensym("ispecta~");
  const char *cname = name->s_name;
  long size = intArg(argc, argv, 0);
  long interval = intArg(argc, argv, 1);
  const long phase = intArg(argc, argv, 2);
  // A negative value cannot be rounded down to a power of two: it counts as
  // absent, with the message of a bad value.
  const bool negative = size < 0 || interval < 0;
  if (size <= 0) size = kDefaultSize;
  if (interval <= 0) interval = size;
  if (negative || !powerOfTwo(size) || !powerOfTwo(interval)) {
    object_error(nullptr, "%s: power of two required for size and interval", cname);
    size = largestPowerOfTwoNotAbove(size);
    interval = largestPowerOfTwoNotAbove(interval);
  }
  if (size < kMinSize) {
    object_error(nullptr, "%s: minimum size %ld", cname, kMinSize);
    size = kMinSize;
  } else if (size > kMaxSize) {
    object_error(nullptr, "%s: maximum size %ld", cname, kMaxSize);
    size = kMaxSize;
  }
  // perform divides interval - size to get its wait, so the interval must never be smaller than
  // the size.
  if (interval < size) {
    object_error(nullptr, "%s: interval must be at least one frame, setting to %ld", cname, size);
    interval = size;
  }

  auto *x = static_cast<Specta *>(object_alloc(class_findbyname(gensym("box"), name)));
  if (!x) return nullptr;
  x->size = size;
  x->interval = interval;
  x->phase.store(phase);
  x->inverse = inverse ? 1 : 0;
  x->name = name;
  // This precedes the allocation that can fail, because specta_free calls z_dsp_free
  // unconditionally.
  z_dsp_setup(&x->z, 2);
  for (int i = 0; i < 3; ++i) outlet_new(x, "signal");
  x->buffer = static_cast<double *>(sysmem_newptr(static_cast<long>(sizeof(double)) * 4 * size));
  if (!x->buffer) {
    object_error(nullptr, "%s: out of memory for a frame of %ld points", cname, size);
    object_free(x);
    return nullptr;
  }
  x->inReal = x->buffer;
  x->inImag = x->buffer + size;
  x->outReal = x->buffer + 2 * size;
  x->outImag = x->buffer + 3 * size;
  x->inRealPos = x->inReal;
  x->inImagPos = x->inImag;
  x->outRealPos = x->outReal;
  x->outImagPos = x->outImag;
  x->wait = 0;
  x->scale = 1.0 / static_cast<double>(size);
  return x;
}

void specta_free(Specta *x) {
  // Leaves the signal chain before the buffer goes, since perform reads and writes it.
  z_dsp_free(&x->z);
  if (x->buffer) sysmem_freeptr(x->buffer);
  x->buffer = nullptr;
}

// The new phase is only stored; it takes effect when specta_dsp64 next runs.
void specta_setphase(Specta *x, t_atom_long phase) { x->phase.store(static_cast<long>(phase)); }

void specta_assist(Specta *, void *, long io, long index, char *text) {
  static const char *const inlets[] = {"(signal) Real Input", "(signal) Imaginary Input"};
  static const char *const outlets[] = {"(signal) Real Output", "(signal) Imaginary Output",
                                        "(signal) Ramp from 0 to Number of Points - 1"};
  if (!text) return;
  const char *s = nullptr;
  if (io == 1 && index >= 0 && index < 2) s = inlets[index];
  if (io == 2 && index >= 0 && index < 3) s = outlets[index];
  if (s) std::strcpy(text, s);
}

void specta_helpname(Specta *x, char *text) {
  if (text) std::strcpy(text, x->name->s_name);
}

// Real neither reads nor writes imaginary signals, RealImag is chosen when only the imaginary
// outlet is connected, and Complex when the imaginary inlet is.
enum class Mode { Real, RealImag, Complex };

void transform(Specta *x, Mode mode) {
  const long n = x->size;
  const size_t frames = mode == Mode::Real ? 1 : 2;
  // With two frames this one copy runs on from inReal into inImag and fills outReal and outImag.
  std::memcpy(x->outReal, x->inReal, frames * static_cast<size_t>(n) * sizeof(double));
  double *re = x->outReal, *im = x->outImag;
  // Only the inverse results are multiplied by 1 / size. In Real mode the input frame is taken as
  // the half-complex layout.
  if (x->inverse) {
    if (mode == Mode::Real) {
      realifft64(static_cast<int32_t>(n), re);
      for (long i = 0; i < n; ++i) re[i] *= x->scale;
    } else {
      ifft64(static_cast<int32_t>(n), re, im);
      for (long i = 0; i < n; ++i) {
        re[i] *= x->scale;
        im[i] *= x->scale;
      }
    }
    return;
  }
  if (mode == Mode::Complex) {
    fft64(static_cast<int32_t>(n), re, im);
    return;
  }
  realfft64(static_cast<int32_t>(n), re);
  if (mode == Mode::Real) return;
  // The half-complex result as a full, conjugate-symmetric spectrum.
  im[0] = 0;
  // Bins 0 and n / 2 of a real signal have no imaginary part, and their real parts are already in
  // place.
  im[n / 2] = 0;
  // re[n - k] must be read twice before its mirror value overwrites it. For n = 16 and k = 3,
  // re[13] holds the negated imaginary part of bin 3: im[3] gets its negative, im[13] gets it as
  // it is, and then re[13] becomes re[3].
  for (long k = 1; k < n / 2; ++k) {
    im[k] = -re[n - k];
    im[n - k] = re[n - k];
    re[n - k] = re[k];
  }
}

template <Mode M>
void perform(Specta *x, t_zsigchain *, double **ins, long, double **outs, long, long n, long, void *) {
  constexpr bool kImag = M != Mode::Real;
  // The chain delivers power-of-two vectors: a whole number of chunks.
  assert(n > 0 && (n & (n - 1)) == 0);
  // As both lengths are powers of two, the chunk divides the frame and the positions hit its end
  // exactly: 64-sample vectors fill 512 points in 8 calls, and a 1024-sample vector holds two
  // chunks.
  const long chunk = x->size < n ? x->size : n;
  const size_t bytes = static_cast<size_t>(chunk) * sizeof(double);
  const double *inRe = ins[0], *inIm = ins[1];
  double *outRe = outs[0], *outIm = outs[1], *index = outs[2];
  for (long done = 0; done < n; done += chunk) {
    // Input that arrives during the gap between frames is dropped, and the outputs are silent.
    if (x->wait > 0) {
      --x->wait;
      std::memset(outRe + done, 0, bytes);
      std::memset(index + done, 0, bytes);
      if (kImag) std::memset(outIm + done, 0, bytes);
      continue;
    }
    // Both inputs are stored before an output is written, so a vector serving as input and output
    // at once still works.
    std::memcpy(x->inRealPos, inRe + done, bytes);
    x->inRealPos += chunk;
    if (kImag) {
      std::memcpy(x->inImagPos, inIm + done, bytes);
      x->inImagPos += chunk;
    }
    std::memcpy(outRe + done, x->outRealPos, bytes);
    if (kImag) std::memcpy(outIm + done, x->outImagPos, bytes);
    // Taken before the position advances: with chunks of 64, the third piece of a frame gives 128
    // to 191.
    const long k = static_cast<long>(x->outRealPos - x->outReal);
    for (long i = 0; i < chunk; ++i) index[done + i] = static_cast<double>(k + i);
    x->outRealPos += chunk;
    if (kImag) x->outImagPos += chunk;
    // The finished frame starts to play with the next collected chunk, after the gap, so its
    // output trails its input by one interval.
    if (x->inRealPos >= x->inReal + x->size) {
      transform(x, M);
      x->inRealPos = x->inReal;
      x->outRealPos = x->outReal;
      if (kImag) {
        x->inImagPos = x->inImag;
        x->outImagPos = x->outImag;
      }
      // Interval 2048, size 512 and chunk 64 give 1536 / 64 = 24 chunks to skip.
      x->wait = (x->interval - x->size) / chunk;
    }
  }
}

void specta_dsp64(Specta *x, t_zsigchain *chain, short *count, double, long v, long) {
  x->wait = 0;
  long t = x->phase.load() % x->interval;
  // A phase off the vector grid is rounded down, but never to 0: with v = 64, 100 becomes 64 and
  // so does 30. The second modulo brings a result equal to the interval back to 0.
  if (v > 0 && t % v != 0) {
    t = t > v ? t - t % v : v;
    t %= x->interval;
    object_error(&x->z.z_ob, "%s: phase must be multiple of %ld, setting to %ld", x->name->s_name, v, t);
  }
  // The first frame completes interval - t samples after the start. With size and interval 512 and
  // t = 128, collection begins at point 128 and ends after 384 samples; if there is more room than
  // one frame needs, the surplus becomes waiting time.
  long offset = 0;
  if (t + x->size < x->interval)
    x->wait = v > 0 ? (x->interval - t - x->size) / v : 0;
  else
    offset = t + x->size - x->interval;
  x->inRealPos = x->inReal + offset;
  x->inImagPos = x->inImag + offset;
  x->outRealPos = x->outReal + offset;
  x->outImagPos = x->outImag + offset;
  // The first pass plays the output slices before any transform has filled them, and an offset
  // start skips the head of the input slices; both must read as zeros.
  std::memset(x->buffer, 0, sizeof(double) * 4 * static_cast<size_t>(x->size));
  t_zsig_perform64 routine;
  // The counts list the inlets first: 0 and 1 are the inputs, 2 to 4 the outputs.
  if (count[1])
    routine = reinterpret_cast<t_zsig_perform64>(reinterpret_cast<void (*)()>(perform<Mode::Complex>));
  else if (count[3])
    routine = reinterpret_cast<t_zsig_perform64>(reinterpret_cast<void (*)()>(perform<Mode::RealImag>));
  else
    routine = reinterpret_cast<t_zsig_perform64>(reinterpret_cast<void (*)()>(perform<Mode::Real>));
  dsp_add64(chain, &x->z.z_ob, routine, 0, nullptr);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void ext_main(void *) {
  t_symbol *names[] = {gensym("specta~"), gensym("ispecta~")};
  if (class_getifloaded(gensym("box"), names[0])) return;
  // Both classes share all functions; specta_new tells them apart by the name it is created under.
  for (t_symbol *name : names) {
    t_class *c = class_new(name->s_name, fn(specta_new), fn(specta_free), static_cast<long>(sizeof(Specta)), nullptr,
                           atomtype_gimme, 0);
    if (!c) return;
    class_addmethod(c, fn(specta_setphase), "phase", atomtype_long, 0);
    class_addmethod(c, fn(specta_dsp64), "dsp64", atomtype_cant, 0);
    class_addmethod(c, fn(specta_assist), "assist", atomtype_cant, 0);
    class_dspinit(c);
    class_register(gensym("box"), c);
    class_addmethod(c, fn(specta_helpname), "helpname", atomtype_cant, 0);
  }
}
