// The pixel image's compositing: alpha keyed by colour distance, clipped
// rectangle copies and blends, channel copies and blends, channel scale and
// offset. Integer arithmetic on locked bytes, row by row.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "graphics/sketch_image_internal.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_surface.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"

using namespace zel::graphics;

namespace {

// The pixels a copy reads: the source's own lock, or, when source and
// destination share a surface, a snapshot taken before anything is written.
struct SourceBytes {
  // Points into the source lock, the destination lock or the copy vector below. A duplicated
  // struct would still point at the first one's vector, so it is passed by reference.
  const unsigned char *data = nullptr;
  int stride = 0, width = 0, height = 0;
  std::vector<unsigned char> copy;
};

// The caller owns srcLock and must keep it alive as long as out.data is read, since destroying it
// unlocks the source.
bool sourceBytes(SourceBytes &out, PixelLock &dst, t_jsurface *src, std::unique_ptr<PixelLock> &srcLock,
                 bool snapshot) {
  // A shared surface is already locked for writing, so its bytes are reached through that lock and
  // no second one is taken.
  if (src == dst.surface) {
    out.width = dst.width, out.height = dst.height;
    if (!snapshot) {
      out.data = dst.data, out.stride = dst.stride;
      return true;
    }
    // The snapshot packs its rows without padding, so it has its own stride and readers must use
    // out.stride, not the surface's.
    out.stride = dst.width * 4;
    out.copy.resize((size_t)out.stride * (size_t)dst.height);
    for (int y = 0; y < dst.height; ++y) std::memcpy(&out.copy[(size_t)y * out.stride], dst.row(y), out.stride);
    out.data = out.copy.data();
    return true;
  }
  srcLock = std::make_unique<PixelLock>(src, true);
  if (!srcLock->ok()) return false;
  out.data = srcLock->data, out.stride = srcLock->stride;
  out.width = srcLock->width, out.height = srcLock->height;
  return true;
}

// A source argument: a pixel image as it is, or a "sketch" drawing object
// through a record over the surface it lends. Null for anything else.
t_sketch_image *sourceOf(const t_atom *a, t_sketch_image &temp, long &mode) {
  if (!a || atom_gettype(a) != atomtype_obj) return nullptr;
  auto *o = static_cast<t_object *>(atom_getobj(a));
  if (!o) return nullptr;
  t_symbol *cls = object_classname(o);
  // The object itself is the record, so a caller may get back its own destination; sourceBytes
  // deals with that case.
  if (cls == ps_sketch_image) return reinterpret_cast<t_sketch_image *>(o);
  if (cls != ps_sketch) return nullptr;
  // Lives in the caller's frame and only borrows the sketch's surface, so nothing may free it
  // through this record.
  temp = t_sketch_image{};
  temp.surface = static_cast<t_jsurface *>(object_method(o, ps_getsurface));
  temp.width = jgraphics_image_surface_get_width(temp.surface);
  temp.height = jgraphics_image_surface_get_height(temp.surface);
  // A sketch's own alpha is ignored in pixel copies. With fsaa its surface is also read at half
  // resolution.
  mode |= SKETCH_COPY_OPAQUE;
  if (object_attr_getlong(o, ps_fsaa)) mode |= SKETCH_COPY_HALFRES;
  return &temp;
}

long argLong(long index, long argc, t_atom *argv, long dflt) {
  if (index >= argc) return dflt;
  t_atom_long v = dflt;
  atom_arg_getlong(&v, index, argc, argv);
  // The bound keeps the sums of offsets and sizes in the clipping code far from overflow.
  return (long)std::clamp<t_atom_long>(v, -(1 << 30), 1 << 30);
}

double argFloat(long index, long argc, t_atom *argv, double dflt) {
  double v = dflt;
  if (index < argc) atom_arg_getdouble(&v, index, argc, argv);
  return std::isfinite(v) ? v : 0;
}

t_symbol *argSym(long index, long argc, t_atom *argv, t_symbol *dflt) {
  t_symbol *v = dflt;
  if (index < argc) atom_arg_getsym(&v, index, argc, argv);
  return v ? v : dflt;
}

// The weight runs 0 to 256, and 256 yields s exactly. mix(200, 100, 128) = (25600 + 12800) >> 8 =
// 150.
inline unsigned mix(unsigned s, unsigned d, unsigned a) { return (s * a + d * (256 - a)) >> 8; }

// One row of a blend weighted by the source alpha, as mix() on each colour
// byte, alpha kept. Several pixels at a time in 16-bit lanes, using
// s*a + d*(256 - a) = d*256 + (s - d)*a: the true value lies in 0..65280,
// so the sum taken modulo 65536 is exact. The alpha lanes get weight 0 and
// so keep the destination's byte.
void blendTail(uint32_t *__restrict out, const uint32_t *__restrict in, long i, long w, unsigned N) {
  for (; i < w; ++i) {
    const uint32_t s = in[i], d = out[i];
    uint32_t a = (N * (s >> 24)) >> 8;
    // Full alpha at full amount gives (256 * 255) >> 8 = 255, which would leave a trace of the
    // destination. Raising it to 256 makes the source replace it completely.
    a += a == 255;
    // Red and blue are blended in one multiplication. Each weighted sum is at most 255 * 256 =
    // 65280, which fits the 16 bits between them, so neither carries into the other.
    const uint32_t rb = (((s & 0xff00ffu) * a + (d & 0xff00ffu) * (256 - a)) >> 8) & 0xff00ffu;
    const uint32_t g = ((((s >> 8) & 0xffu) * a + ((d >> 8) & 0xffu) * (256 - a)) >> 8) & 0xffu;
    out[i] = (d & 0xff000000u) | rb | g << 8;
  }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) inline __m256i half(__m256i s, __m256i d, __m256i a) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_slli_epi16(d, 8), _mm256_mullo_epi16(_mm256_sub_epi16(s, d), a)), 8);
}

// May be called only after blendRow has found AVX2 on the processor; the attribute lets it be
// built into a program compiled for older ones.
__attribute__((target("avx2"))) void blendRowAvx2(uint32_t *__restrict out, const uint32_t *__restrict in, long w,
                                                  unsigned N) {
  const __m256i zero = _mm256_setzero_si256(), n = _mm256_set1_epi32((int)N), top = _mm256_set1_epi32(255),
                colour = _mm256_set1_epi64x(0x0000ffffffffffffLL);
  long i = 0;
  for (; i + 8 <= w; i += 8) {
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + i));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(out + i));
    // A 16-bit multiply is enough: the product is at most 255 * 256 = 65280, and the upper half of
    // each 32-bit lane is zero.
    __m256i a = _mm256_srli_epi32(_mm256_mullo_epi16(_mm256_srli_epi32(s, 24), n), 8);
    a = _mm256_sub_epi32(a, _mm256_cmpeq_epi32(a, top));  // 255 counts as 256
    // Copies the weight into the upper half of its lane; the unpack below doubles it again, giving
    // all four components of a pixel a 16-bit weight. The mask then zeroes the one for alpha.
    a = _mm256_or_si256(a, _mm256_slli_epi32(a, 16));
    const __m256i lo = half(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero),
                            _mm256_and_si256(_mm256_unpacklo_epi32(a, a), colour));
    const __m256i hi = half(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero),
                            _mm256_and_si256(_mm256_unpackhi_epi32(a, a), colour));
    // Unpacking and packing both work within 128-bit halves, so the pixels return to their
    // original order.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + i), _mm256_packus_epi16(lo, hi));
  }
  // Finishes the last 0 to 7 pixels with the same arithmetic, so a pixel's result does not depend
  // on its place in the row.
  blendTail(out, in, i, w, N);
}
#endif

void blendRow(uint32_t *__restrict out, const uint32_t *__restrict in, long w, unsigned N) {
#if defined(__x86_64__)
  // The processor is asked once, on the first call, and the answer is kept for later rows.
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return blendRowAvx2(out, in, w, N);
#endif
  long i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128(), n = _mm_set1_epi32((int)N), top = _mm_set1_epi32(255),
                colour = _mm_set1_epi64x(0x0000ffffffffffffLL);
  auto half = [&](__m128i s, __m128i d, __m128i a) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(s, d), a)), 8);
  };
  // The same steps as the AVX2 version on four pixels at a time. The tail takes what is left, or
  // the whole row when SSE2 is not available.
  for (; i + 4 <= w; i += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(out + i));
    __m128i a = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(s, 24), n), 8);
    a = _mm_sub_epi32(a, _mm_cmpeq_epi32(a, top));  // 255 counts as 256
    a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
    const __m128i lo = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero),
                            _mm_and_si128(_mm_unpacklo_epi32(a, a), colour));
    const __m128i hi = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero),
                            _mm_and_si128(_mm_unpackhi_epi32(a, a), colour));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + i), _mm_packus_epi16(lo, hi));
  }
#endif
  blendTail(out, in, i, w, N);
}

}  // namespace

// Clips the rectangle to both surfaces, then copies or blends row by row. Returns -1 when a record
// is null, a surface cannot be locked or the rectangle is rejected by the range tests. Blending
// leaves the destination's alpha alone; a plain copy replaces it.
extern "C" t_atom_long sketch_image_docopypixels(t_sketch_image *dst, t_sketch_image *src, long mode, long dx,
                                                 long dy, long sx, long sy, long w, long h, double amount) {
  if (!dst || !src) return -1;
  PixelLock d(dst->surface, false);
  if (!d.ok()) return -1;
  std::unique_ptr<PixelLock> srcLock;
  SourceBytes s;
  // A copy within one surface reads from a snapshot when the rectangles can meet.
  if (!sourceBytes(s, d, src->surface, srcLock, true)) return -1;
  const bool half = mode & SKETCH_COPY_HALFRES, blend = mode & SKETCH_COPY_BLEND,
             opaque = mode & SKETCH_COPY_OPAQUE;
  // At half resolution, sx, sy, w and h count averaged pixels, not surface pixels. Rounding down
  // keeps the 2 by 2 blocks inside: a width of 101 gives 50 columns, reading up to column 99.
  const long SW = half ? s.width / 2 : s.width, SH = half ? s.height / 2 : s.height;
  const long DW = d.width, DH = d.height;
  if (w < 1) w = SW;
  if (h < 1) h = SH;
  // A negative source offset is just set to 0 and does not shorten the rectangle, unlike a
  // negative destination offset.
  if (sx < 0) sx = 0;
  if (sy < 0) sy = 0;
  if (dx > DW || dy > DH || sx > SW || sy > SH || dx + w <= 0 || dy + h <= 0) return -1;
  // Cuts off the part left of the destination and moves the source along with it: dx -10 and w 50
  // become w 40 and sx 10. dx must be cleared last because the other two steps use it.
  if (dx < 0) w += dx, sx -= dx, dx = 0;
  if (dy < 0) h += dy, sy -= dy, dy = 0;
  // With DW 100 and dx 80, at most 20 columns remain, however wide the source is.
  w = std::min({w, DW - dx, SW - sx});
  h = std::min({h, DH - dy, SH - sy});
  if (sx > SW || sy > SH || dx + w <= 0 || dy + h <= 0 || sx + w <= 0 || sy + h <= 0) return -1;
  if (w < 1 || h < 1) return 0;

  const double t = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;
  // Opaque mode scales to 255 because N is also stored as the alpha byte, where 256 would wrap to
  // 0. Otherwise N is a weight with 256 as full.
  const unsigned N = opaque ? (unsigned)(t * 255) : (unsigned)(t * 256);
  // The blend weight for opaque mode, where 255 must count as 256 for a full amount to replace the
  // destination.
  const unsigned O = N == 255 ? 256 : N;
  unsigned char block[4];
  for (long y = 0; y < h; ++y) {
    unsigned char *out = d.row((int)(dy + y)) + 4 * dx;
    // Whole rows can be handled at once here. blendRow and memcpy both need separate memory, which
    // the snapshot provides when source and destination share a surface.
    if (!half && !opaque) {
      const unsigned char *in = s.data + (size_t)(sy + y) * s.stride + 4 * sx;
      if (blend)
        blendRow(reinterpret_cast<uint32_t *>(out), reinterpret_cast<const uint32_t *>(in), w, N);
      else
        std::memcpy(out, in, (size_t)w * 4);
      continue;
    }
    for (long i = 0; i < w; ++i, out += 4) {
      const unsigned char *in;
      if (half) {
        // Each output pixel covers two source columns, hence 8 bytes a step, and two rows, hence b
        // one stride below a.
        const unsigned char *a = s.data + (size_t)(2 * (sy + y)) * s.stride + 8 * (sx + i), *b = a + s.stride;
        // Averages four bytes and rounds down: 10, 20, 30 and 41 sum to 101 and give 25. Alpha is
        // averaged too.
        for (int c = 0; c < 4; ++c) block[c] = (unsigned char)((a[c] + a[c + 4] + b[c] + b[c + 4]) >> 2);
        in = block;
      } else {
        in = s.data + (size_t)(sy + y) * s.stride + 4 * (sx + i);
      }
      if (!blend) {
        out[0] = in[0], out[1] = in[1], out[2] = in[2];
        // In opaque mode the amount becomes the pixel's alpha, so an amount of 1 stores 255.
        out[3] = opaque ? (unsigned char)N : in[3];
      } else {
        unsigned a = O;
        if (!opaque) {
          // The source alpha scales the amount: N 128 with alpha 128 gives a weight of 64, a
          // quarter of the source.
          a = (N * in[3]) >> 8;
          if (a == 255) a = 256;
        }
        out[0] = (unsigned char)mix(in[0], out[0], a);
        out[1] = (unsigned char)mix(in[1], out[1], a);
        out[2] = (unsigned char)mix(in[2], out[2], a);
      }
    }
  }
  return 0;
}

// Works on the overlap of the two images from their top left corners, with no offsets or scaling.
// Channels are byte offsets 0 to 3, so the -1 for an unknown name is rejected here.
extern "C" t_atom_long sketch_image_docopychannel(t_sketch_image *dst, t_sketch_image *src, long mode,
                                                  long dstchannel, long srcchannel, double amount) {
  if (!dst || !src || dstchannel < 0 || dstchannel > 3 || srcchannel < 0 || srcchannel > 3) return -1;
  PixelLock d(dst->surface, false);
  if (!d.ok()) return -1;
  std::unique_ptr<PixelLock> srcLock;
  SourceBytes s;
  // Each pixel reads and writes only itself: one surface needs no snapshot.
  if (!sourceBytes(s, d, src->surface, srcLock, false)) return -1;
  const int w = std::min(s.width, d.width), h = std::min(s.height, d.height);
  const bool blend = mode & SKETCH_CHANNEL_BLEND, invert = mode & SKETCH_CHANNEL_INVERT;
  const double t = std::isfinite(amount) ? std::clamp(amount, 0.0, 1.0) : 0.0;
  // An amount of 1 gives k = 256, which takes the new value exactly; 0 keeps the old one.
  const unsigned k = (unsigned)(t * 256);
  for (int y = 0; y < h; ++y) {
    const unsigned char *in = s.data + (size_t)y * s.stride + srcchannel;
    unsigned char *out = d.row(y) + dstchannel;
    for (int i = 0; i < w; ++i, in += 4, out += 4) {
      // Inversion comes before the blend, so 55 is mixed in as 200.
      const unsigned v = invert ? 255u - *in : *in;
      *out = blend ? (unsigned char)((k * v + (256 - k) * *out) >> 8) : (unsigned char)v;
    }
  }
  return 0;
}

namespace zel::graphics {

// Sets each pixel's alpha from its colour's distance to a key. Arguments are the key's red, green
// and blue, the tolerance, the fade width, then the alpha for near and for far pixels, which
// default to 0 and 1.
t_atom_long sketch_image_alphachroma(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  auto unit = [&](long i, double dflt) { return std::clamp(argFloat(i, argc, argv, dflt), 0.0, 1.0); };
  const long kr = (long)(unit(0, 0) * 255), kg = (long)(unit(1, 0) * 255), kb = (long)(unit(2, 0) * 255);
  const long T = clampedLong(std::fabs(argFloat(3, argc, argv, 0)) * 256, 0, 1e6);
  const long F = clampedLong(std::fabs(argFloat(4, argc, argv, 0)) * 256, 0, 1e6);
  const long amin = (long)(unit(5, 0) * 255), amax = (long)(unit(6, 1) * 255);
  PixelLock p(x->surface, false);
  if (!p.ok()) return 0;
  for (int y = 0; y < p.height; ++y) {
    unsigned char *q = p.row(y);
    for (int i = 0; i < p.width; ++i, q += 4) {
      // The sum of three channel differences, from 0 to 765. A tolerance of 1 therefore spans 256
      // of these steps, about one full channel.
      const long dist = std::labs(q[2] - kr) + std::labs(q[1] - kg) + std::labs(q[0] - kb);
      long a;
      if (dist <= T)
        a = amin;
      else if (dist >= T + F)
        a = amax;
      else {
        // F cannot be 0 here, because the two tests above then cover every distance. With T 128, F
        // 64 and dist 160, f is 128, and alphas from 0 to 255 give 127.
        const long f = 256 * (dist - T) / F;
        const long num = f * (amax - amin);
        // Division is made to round down for a falling ramp too, where C++ would round toward
        // zero: from 255 to 0 at f 128, num is -32640, the step is -128 and the alpha 127.
        a = amin + (num >= 0 ? num / 256 : -((-num + 255) / 256));
      }
      q[3] = (unsigned char)std::clamp(a, 0L, 255L);
    }
  }
  return 0;
}

t_atom_long sketch_image_copypixels(t_sketch_image *x, t_symbol *s, long argc, t_atom *argv) {
  const bool blend = s == ps_blendpixels;
  long mode = blend ? SKETCH_COPY_BLEND : 0;
  t_sketch_image temp;
  t_sketch_image *src = argc > 0 ? sourceOf(argv, temp, mode) : nullptr;
  if (!src) return 0;
  long i = 1;
  // Only the blend form has an amount after the source, and taking it moves the later arguments by
  // one: "blendpixels" reads dx from argument 2, "copypixels" from argument 1.
  const double amount = blend ? argFloat(i++, argc, argv, 1) : 1;
  const long dx = argLong(i, argc, argv, 0), dy = argLong(i + 1, argc, argv, 0);
  const long sx = argLong(i + 2, argc, argv, 0), sy = argLong(i + 3, argc, argv, 0);
  const long w = argLong(i + 4, argc, argv, 0), h = argLong(i + 5, argc, argv, 0);
  return sketch_image_docopypixels(x, src, mode, dx, dy, sx, sy, w, h, amount);
}

t_atom_long sketch_image_copychannel(t_sketch_image *x, t_symbol *s, long argc, t_atom *argv) {
  const bool blend = s == ps_blendchannel;
  // Receives the mode bits sourceOf sets for a sketch. They have no meaning for channel copies, so
  // a sketch's channel is read at the surface's full resolution.
  long unused = 0;
  t_sketch_image temp;
  t_sketch_image *src = argc > 0 ? sourceOf(argv, temp, unused) : nullptr;
  if (!src) return -1;
  long i = 1;
  const double amount = blend ? argFloat(i++, argc, argv, 1) : 1;
  // The message names the source channel first and the destination second, while
  // sketch_image_docopychannel takes the destination first.
  const long from = sketch_image_channel_sym2int(argSym(i, argc, argv, ps_red));
  const long to = sketch_image_channel_sym2int(argSym(i + 1, argc, argv, ps_red));
  const long invert = argLong(i + 2, argc, argv, 0);
  const long mode = (blend ? SKETCH_CHANNEL_BLEND : 0) | (invert ? SKETCH_CHANNEL_INVERT : 0);
  return sketch_image_docopychannel(x, src, mode, to, from, amount);
}

// Each byte becomes its value times a factor plus an offset, held to 0..255. A factor of 1.5 and
// an offset of 0.1 turn 100 into 150 + 25 = 175; a factor of -1 with offset 1 inverts the channel.
t_atom_long sketch_image_adjustchannel(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  const long ch = sketch_image_channel_sym2int(argSym(0, argc, argv, ps_red));
  if (ch < 0) return -1;
  // Scripts' numbers: held to a range whose products still fit before converting.
  const int64_t m = clampedLong(argFloat(1, argc, argv, 1) * 256, -1e9, 1e9);
  const int64_t l = clampedLong(argFloat(2, argc, argv, 0) * 255, -1e9, 1e9);
  PixelLock p(x->surface, false);
  if (!p.ok()) return -1;
  for (int y = 0; y < p.height; ++y) {
    unsigned char *q = p.row(y) + ch;
    for (int i = 0; i < p.width; ++i, q += 4) {
      const int64_t prod = m * *q;
      // Rounds down for negative products as well, without shifting a negative number: -100
      // becomes -1, not 0.
      const int64_t shifted = prod >= 0 ? prod >> 8 : -((-prod + 255) >> 8);
      *q = (unsigned char)std::clamp<int64_t>(l + shifted, 0, 255);
    }
  }
  return 0;
}

}  // namespace zel::graphics
