// The pixel image: one ARGB surface and messages that read and write its
// bytes directly, resample it, and exchange it with surfaces and named
// matrices of the matrix framework.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/sketch_image_internal.h"
#include "zel/atomarray.h"
#include "zel/attribute.h"
#include "zel/bitwrap.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jgraphics_surface.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::graphics {

// Holds one four-byte-per-pixel surface per image object and changes it in place or swaps in a
// newly built one. Pixel access goes through a scoped lock that unlocks when it leaves scope; a
// lock that fails, or whose pixels are not four bytes wide, ends with null data. Messages that
// change the size build a temporary record with sketch_image_rebuild, fill it, then hand its
// surface to replaceSurface, which destroys the old one. Colour bytes lie in memory as blue,
// green, red, alpha. sketch_image_init must run before any object is made, since it registers the
// class and the message table.
PixelLock::PixelLock(t_jsurface *s, bool readOnly) : surface(s), readonly(readOnly) {
  if (!s) return;
  width = jgraphics_image_surface_get_width(s);
  height = jgraphics_image_surface_get_height(s);
  int pixelStride = 0;
  data = readOnly ? jgraphics_image_surface_lockpixels_readonly(s, 0, 0, width, height, &stride, &pixelStride)
                  : jgraphics_image_surface_lockpixels(s, 0, 0, width, height, &stride, &pixelStride);
  if (data && pixelStride != 4) {
    // Unlock first, while data still holds the pointer that the unlock call needs. The null set
    // afterwards makes the destructor's release() do nothing, so the surface is not unlocked
    // twice.
    release();
    data = nullptr;
  }
}

void PixelLock::release() {
  if (!data) return;
  if (readonly)
    jgraphics_image_surface_unlockpixels_readonly(surface, data);
  else
    jgraphics_image_surface_unlockpixels(surface, data);
}

PixelLock::~PixelLock() { release(); }

t_atom_long clampedLong(double v, double lo, double hi) {
  // NaN and infinities give 0 even when 0 lies outside lo..hi. The clamp comes before the cast
  // because converting a double that does not fit the integer type is undefined in C++.
  if (!std::isfinite(v)) return 0;
  return (t_atom_long)std::clamp(v, lo, hi);
}

unsigned char componentByte(double v) {
  if (!std::isfinite(v)) v = 0;
  // Truncates instead of rounding: 0.5 gives 127.5 and so 127, and only 1.0 or more reaches 255.
  // An infinity has already become 0, not full scale.
  return (unsigned char)(int)(std::clamp(v, 0.0, 1.0) * 255);
}

}  // namespace zel::graphics

using namespace zel::graphics;

namespace {

// Set at the end of sketch_image_init; it is both the class that new objects are allocated from
// and the mark that registration is done.
t_class *g_class = nullptr;
t_symbol *s_sketch_image, *s_sketch, *s_fsaa, *s_blendpixels, *s_blendchannel, *s_red, *s_green, *s_blue, *s_alpha,
    *s_mgraphics, *s_mgraphics_pattern, *s_get_surface_private, *s_getsurface, *s_get_image_surface, *s_char,
    *s_lock, *s_getinfo, *s_setinfo, *s_getdata;

// The largest width or height accepted. It fits an int, so the casts in sketch_image_rebuild keep
// the value.
constexpr t_atom_long kHugeDimension = 1 << 30;

// The constructor's rule, also for "size": a value below 2 becomes 1.
t_atom_long dimension(t_atom_long v) { return v < 2 ? 1 : std::min(v, kHugeDimension); }

// The one place where an image gives up its surface. The image takes ownership of s, and null just
// drops the current surface. The comparison keeps a surface from being destroyed while it is being
// installed again.
void replaceSurface(t_sketch_image *x, t_jsurface *s) {
  if (x->surface && x->surface != s) jgraphics_surface_destroy(x->surface);
  x->surface = s;
}

long argLong(long index, long argc, t_atom *argv, t_atom_long dflt) {
  t_atom_long v = dflt;
  if (index < argc) atom_arg_getlong(&v, index, argc, argv);
  // Holding script numbers within plus or minus 2^30 lets callers add and compare them without
  // overflow.
  return (long)std::clamp<t_atom_long>(v, -kHugeDimension, kHugeDimension);
}

double argFloat(long index, long argc, t_atom *argv, double dflt) {
  double v = dflt;
  if (index < argc) atom_arg_getdouble(&v, index, argc, argv);
  // A NaN or infinite argument becomes 0, not the default; the default stands in for a missing
  // one.
  return std::isfinite(v) ? v : 0;
}

t_symbol *argSym(long index, long argc, t_atom *argv, t_symbol *dflt) {
  t_symbol *v = dflt;
  if (index < argc) atom_arg_getsym(&v, index, argc, argv);
  return v ? v : dflt;
}

uint32_t wordOf(double r, double g, double b, double a) {
  // Alpha takes the top byte, so on a little-endian machine the bytes land as blue, green, red,
  // alpha, the order setpixel writes. Opaque red is 0xffff0000.
  return (uint32_t)componentByte(a) << 24 | (uint32_t)componentByte(r) << 16 | (uint32_t)componentByte(g) << 8 |
         componentByte(b);
}

t_atom_long clearfloat(t_sketch_image *x, double r, double g, double b, double a) {
  PixelLock p(x->surface, false);
  if (!p.ok()) return -1;
  const uint32_t word = wordOf(r, g, b, a);
  for (int y = 0; y < p.height; ++y) {
    auto *row = reinterpret_cast<uint32_t *>(p.row(y));
    // Fills width pixels and not the whole stride, so padding at the end of a row stays untouched.
    std::fill(row, row + p.width, word);
  }
  return 0;
}

void premultiplyRow(unsigned char *p, int n) {
  for (int i = 0; i < n; ++i, p += 4) {
    const unsigned a = p[3];
    // Opaque pixels must be skipped, because the shift divides by 256 and would darken them: 255 *
    // 255 + 127 = 65152, which gives 254.
    if (a == 255) continue;
    // With alpha 128 a component of 200 becomes (25600 + 127) >> 8 = 100. Alpha 0 clears the
    // colour completely.
    for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : (unsigned char)((p[c] * a + 127) >> 8);
  }
}

// Writes the three colour bytes and never alpha, so the matrix export can pass a three-byte
// buffer. Alpha 0 is handled apart because it would divide by zero, and alpha 255 because the
// colour is already at full scale.
void unpremultiplyPixel(const unsigned char *in, unsigned char *out) {
  const unsigned a = in[3];
  if (a == 0 || a == 255) {
    std::memcpy(out, in, 3);
    return;
  }
  const unsigned f = 65536 / a;
  // Alpha 128 gives f = 512, so 100 becomes 51200 >> 8 = 200. The cap is needed because a
  // component may be larger than its alpha and the quotient would then wrap in the byte.
  for (int c = 0; c < 3; ++c) out[c] = (unsigned char)std::min(255u, (in[c] * f) >> 8);
}

// Nothing records whether an image is already multiplied, so a second call darkens it again: at
// alpha 128, 200 becomes 100 and then 50.
t_atom_long premultiplyAll(t_sketch_image *x) {
  PixelLock p(x->surface, false);
  if (!p.ok()) return -1;
  for (int y = 0; y < p.height; ++y) premultiplyRow(p.row(y), p.width);
  return 0;
}

void copyFromSurface(t_sketch_image *x, t_jsurface *s) {
  // The image's own surface must be turned away here, since the rebuild below destroys x->surface
  // and would take the source with it.
  if (!s || s == x->surface) return;
  PixelLock src(s, true);
  if (!src.ok()) return;
  x->width = src.width;
  x->height = src.height;
  // The size was taken from the locked source first, so the new surface matches it and each row
  // copy fits. Rows are copied one at a time because the two strides may differ.
  sketch_image_rebuild(x);
  PixelLock dst(x->surface, false);
  if (!dst.ok()) return;
  for (int y = 0; y < src.height; ++y) std::memcpy(dst.row(y), src.row(y), (size_t)src.width * 4);
}

// The surface is only borrowed from the answering object; the callers here copy from it and do not
// destroy it.
t_jsurface *surfaceAnswer(t_object *o, t_symbol *selector) {
  return static_cast<t_jsurface *>(object_method(o, selector));
}

t_atom_long fromobject(t_sketch_image *x, t_object *source) {
  if (!source) return -1;
  t_symbol *cls = object_classname(source);
  t_atom_long result = 0;
  if (cls == s_sketch_image) {
    copyFromSurface(x, surfaceAnswer(source, s_getsurface));
  } else if (cls == s_mgraphics || cls == s_mgraphics_pattern) {
    copyFromSurface(x, surfaceAnswer(source, s_get_surface_private));
  } else if (cls == s_sketch) {
    t_jsurface *s = surfaceAnswer(source, s_getsurface);
    const bool fsaa = object_attr_getlong(source, s_fsaa) != 0;
    if (s) {
      // A record on the stack that lends the sketch's surface to the copy routine. It must not go
      // through replaceSurface or a rebuild, which would destroy a surface the image does not own.
      t_sketch_image src{};
      src.surface = s;
      src.width = jgraphics_image_surface_get_width(s);
      src.height = jgraphics_image_surface_get_height(s);
      // With fsaa on, the surface is treated as double size: 640 by 480 gives an image of 320 by
      // 240, and the half-resolution copy averages each block of four pixels.
      x->width = dimension(fsaa ? src.width / 2 : src.width);
      x->height = dimension(fsaa ? src.height / 2 : src.height);
      sketch_image_rebuild(x);
      // Zero width and height stand for the whole source. The opaque flag is not set, so the
      // sketch's own alpha is copied.
      result = sketch_image_docopypixels(x, &src, fsaa ? SKETCH_COPY_HALFRES : 0, 0, 0, 0, 0, 0, 0, 1);
    } else {
      result = -1;
    }
  }
  // Reached without a surface when the class is not one of those above or the source could not be
  // read. The object then gets a blank image of the requested size, and the result still reports
  // failure.
  if (!x->surface) {
    sketch_image_rebuild(x);
    result = -1;
  }
  return result;
}

t_atom_long fromfile(t_sketch_image *x, t_symbol *name) {
  if (!name) return -1;
  char buf[2048];
  // The search gets a writable buffer, so the symbol's shared text is copied and not handed over.
  std::snprintf(buf, sizeof buf, "%s", name->s_name);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(buf, &path, &type, nullptr, 0) != 0) {
    object_error(nullptr, "sketch_image: can't find file %s", name->s_name);
    return -1;
  }
  // Loaded before the old surface is given up, so a file that cannot be read leaves the current
  // image and its size as they were.
  t_jsurface *s = jgraphics_image_surface_create_from_file(buf, path);
  if (!s) return -1;
  replaceSurface(x, s);
  x->width = jgraphics_image_surface_get_width(s);
  x->height = jgraphics_image_surface_get_height(s);
  return 0;
}

// Accepts an optional source object or file name first, then an optional width and height. With no
// arguments the image is 32 by 32.
void *sketch_image_new(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_sketch_image *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->width = x->height = 32;
  // Must be null before any rebuild, because replaceSurface destroys whatever it finds there.
  x->surface = nullptr;
  if (argc <= 0 || !argv) {
    sketch_image_rebuild(x);
    return x;
  }
  t_object *source = nullptr;
  t_symbol *file = nullptr;
  if (atom_gettype(argv) == atomtype_obj) {
    source = static_cast<t_object *>(atom_getobj(argv));
    ++argv, --argc;
  } else if (atom_gettype(argv) == atomtype_sym) {
    file = atom_getsym(argv);
    ++argv, --argc;
  }
  if (argc > 0) {
    x->width = dimension(argLong(0, argc, argv, 32));
    // A single number gives a square: 64 alone makes 64 by 64.
    x->height = dimension(argLong(1, argc, argv, x->width));
  }
  if (source)
    fromobject(x, source);
  else if (file) {
    // The leading name has been taken off argc, so argc > 0 here means a size followed it. A
    // failed read then leaves a blank image of that size; without a size the object is returned
    // with no surface.
    if (fromfile(x, file) != 0 && !x->surface && argc > 0) sketch_image_rebuild(x);
  } else
    sketch_image_rebuild(x);
  return x;
}

void sketch_image_free(t_sketch_image *x) { replaceSurface(x, nullptr); }

// Discards the pixels: the rebuild makes a new opaque black surface even if the size is unchanged.
// It is also the setter of the "size" attribute, and one number sets both sides.
t_zel_err sketch_image_size(t_sketch_image *x, void *, long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return KERR_NONE;
  x->width = dimension(argLong(0, argc, argv, 1));
  x->height = dimension(argLong(1, argc, argv, x->width));
  sketch_image_rebuild(x);
  return KERR_NONE;
}

t_atom_long sketch_image_read(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0 || atom_gettype(argv) != atomtype_sym) return -1;
  return fromfile(x, atom_getsym(argv));
}

t_atom_long sketch_image_setpixel(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  const long px = argLong(0, argc, argv, 0), py = argLong(1, argc, argv, 0);
  // The position is tested against the recorded size here and again against the locked surface,
  // since the pointer is computed in the latter.
  if (px < 0 || py < 0 || px >= x->width || py >= x->height) return -1;
  PixelLock p(x->surface, false);
  if (!p.ok() || px >= p.width || py >= p.height) return -1;
  unsigned char *q = p.row((int)py) + 4 * px;
  q[2] = componentByte(argFloat(2, argc, argv, 0));
  q[1] = componentByte(argFloat(3, argc, argv, 0));
  q[0] = componentByte(argFloat(4, argc, argv, 0));
  // Colour components default to 0 but alpha to 1, so a call with only a position paints opaque
  // black.
  q[3] = componentByte(argFloat(5, argc, argv, 1));
  return 0;
}

// A position outside the image, or a failed lock, answers opaque black and no error. Values come
// back in steps of 1/255, so 0.5 written by setpixel is stored as 127 and read as about 0.498.
t_zel_err sketch_image_getpixel(t_sketch_image *x, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  const long px = argLong(0, argc, argv, 0), py = argLong(1, argc, argv, 0);
  double c[4] = {0, 0, 0, 1};
  if (px >= 0 && py >= 0 && px < x->width && py < x->height) {
    PixelLock p(x->surface, true);
    if (p.ok() && px < p.width && py < p.height) {
      const unsigned char *q = p.row((int)py) + 4 * px;
      c[0] = q[2] / 255.0, c[1] = q[1] / 255.0, c[2] = q[0] / 255.0, c[3] = q[3] / 255.0;
    }
  }
  t_atom out[4];
  for (int i = 0; i < 4; ++i) atom_setfloat(out + i, c[i]);
  if (rv) atom_setobj(rv, atomarray_new(4, out));
  return KERR_NONE;
}

t_atom_long sketch_image_clear(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  return clearfloat(x, argFloat(0, argc, argv, 0), argFloat(1, argc, argv, 0), argFloat(2, argc, argv, 0),
                    argFloat(3, argc, argv, 1));
}

t_atom_long sketch_image_clearchannel(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  const long ch = sketch_image_channel_sym2int(argSym(0, argc, argv, s_red));
  if (ch < 0) return -1;
  const unsigned char v = componentByte(argFloat(1, argc, argv, 1));
  PixelLock p(x->surface, false);
  if (!p.ok()) return -1;
  for (int y = 0; y < p.height; ++y) {
    // The pointer starts on the channel's own byte and moves four bytes a step, so it stays on
    // that channel.
    unsigned char *q = p.row(y) + ch;
    for (int i = 0; i < p.width; ++i, q += 4) *q = v;
  }
  return 0;
}

t_atom_long sketch_image_flip(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  // Both directions default to on, so a bare "flip" turns the image by 180 degrees.
  const long h = argLong(0, argc, argv, 1), v = argLong(1, argc, argv, 1);
  PixelLock p(x->surface, false);
  if (!p.ok()) return -1;
  if (h && p.width > 1)
    for (int y = 0; y < p.height; ++y) {
      auto *row = reinterpret_cast<uint32_t *>(p.row(y));
      std::reverse(row, row + p.width);
    }
  // Stopping at half the height matters, as going on would swap the rows back. With 5 rows, 0
  // trades with 4 and 1 with 3, and row 2 stays.
  if (v && p.height > 1)
    for (int y = 0; y < p.height / 2; ++y)
      std::swap_ranges(p.row(y), p.row(y) + (size_t)p.width * 4, p.row(p.height - 1 - y));
  return 0;
}

t_atom_long sketch_image_swapxy(t_sketch_image *x, t_symbol *, long, t_atom *) {
  if (!x->surface) return -1;
  t_sketch_image tmp{};
  tmp.width = x->height;
  tmp.height = x->width;
  sketch_image_rebuild(&tmp);
  if (!tmp.surface) return -1;
  {
    // The inner block ends both locks before replaceSurface destroys the surface that src has
    // locked.
    PixelLock src(x->surface, true);
    PixelLock dst(tmp.surface, false);
    if (!src.ok() || !dst.ok()) {
      jgraphics_surface_destroy(tmp.surface);
      return -1;
    }
    for (int y = 0; y < dst.height; ++y) {
      auto *out = reinterpret_cast<uint32_t *>(dst.row(y));
      // Row i, column y of the source goes to row y, column i, a mirror about the main diagonal
      // and not a rotation. The swapped sizes keep both indices in range.
      for (int i = 0; i < dst.width; ++i) std::memcpy(out + i, src.row(i) + 4 * (size_t)y, 4);
    }
  }
  replaceSurface(x, tmp.surface);
  x->width = tmp.width;
  x->height = tmp.height;
  return 0;
}

t_atom_long sketch_image_scale(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0 || !x->surface) return 0;
  t_sketch_image tmp{};
  // Neither side goes below 4 pixels. Unlike "size", a missing height keeps the present height
  // instead of following the width.
  tmp.width = std::max<t_atom_long>(4, argLong(0, argc, argv, x->width));
  tmp.height = std::max<t_atom_long>(4, argLong(1, argc, argv, x->height));
  if (tmp.width < 5) tmp.width = 4;
  if (tmp.height < 5) tmp.height = 4;
  sketch_image_rebuild(&tmp);
  // No room for the new size: the image stays as it was.
  if (!tmp.surface) return -1;
  {
    PixelLock src(x->surface, true);
    PixelLock dst(tmp.surface, false);
    if (src.ok() && dst.ok()) {
      t_bitwrap_image a{src.data, src.width, src.height, src.stride, 4, 8, 0, 0};
      t_bitwrap_image b{dst.data, dst.width, dst.height, dst.stride, 4, 8, 0, 0};
      bitwrap_interp(&a, &b, bitwrap_filter_default(&a, &b), 0.0);
    }
  }
  replaceSurface(x, tmp.surface);
  x->width = tmp.width;
  x->height = tmp.height;
  return 0;
}

t_atom_long sketch_image_premultiply(t_sketch_image *x, t_symbol *, long, t_atom *) { return premultiplyAll(x); }

t_atom_long sketch_image_unpremultiply(t_sketch_image *x, t_symbol *, long, t_atom *) {
  PixelLock p(x->surface, false);
  if (!p.ok()) return -1;
  for (int y = 0; y < p.height; ++y) {
    unsigned char *q = p.row(y);
    // Alpha is left as it is. Low alpha loses colour for good: 200 at alpha 2 premultiplies to 2
    // and comes back as 255.
    for (int i = 0; i < p.width; ++i, q += 4) unpremultiplyPixel(q, q);
  }
  return 0;
}

// The matrix of that name through the framework's registered-object lookup.
t_object *namedMatrix(t_symbol *name) {
  // The framework must be initialised before its symbol's s_thing is read, and that pointer may
  // still be null. Each missing piece ends in a null matrix, which callers answer with -1.
  if (!name || !obex_rvx_init()) return nullptr;
  t_object *framework = ps_ruvex->s_thing;
  method find = framework ? object_getmethod(framework, ps_exp_rvx_object_findregistered) : nullptr;
  if (!find) return nullptr;
  return static_cast<t_object *>(zel::invoke(find, name));
}

// Fills the unused argument places with nulls. The pointer-sized answer matters for the lock call,
// whose result is kept and handed back later.
void *matrixCall(t_object *m, t_symbol *s, void *a = nullptr) {
  return object_method_imp(m, s, a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// A matrix whose cells the image can take: 4-plane "char", positive size,
// rows of at least four bytes per column.
bool usableMatrix(const t_matrix_info &info, const unsigned char *data) {
  // The size limits are tested before the stride so that 4 * dim[0] stays small. The stride test
  // also rejects negative strides and rows shorter than the copy loops walk.
  return data && info.type == s_char && info.planecount == 4 && info.dim[0] > 0 && info.dim[1] > 0 &&
         info.dim[0] <= kHugeDimension && info.dim[1] <= kHugeDimension && info.dimstride[1] >= 4 * info.dim[0];
}

t_atom_long sketch_image_fromnamedmatrix(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0 || atom_gettype(argv) != atomtype_sym) return -1;
  t_object *m = namedMatrix(atom_getsym(argv));
  if (!m) return -1;
  // Lock before asking for the data pointer. The answer is kept so that the call at the end
  // restores the earlier lock state instead of simply unlocking.
  void *saved = matrixCall(m, s_lock, (void *)1);
  t_matrix_info info{};
  matrixCall(m, s_getinfo, &info);
  unsigned char *data = nullptr;
  matrixCall(m, s_getdata, &data);
  t_atom_long result = -1;
  if (usableMatrix(info, data)) {
    // The new pixels are built apart, so a matrix that cannot be used leaves the present image
    // alone.
    t_sketch_image tmp{};
    tmp.width = info.dim[0];
    tmp.height = info.dim[1];
    sketch_image_rebuild(&tmp);
    if (tmp.surface) {
      {
        PixelLock p(tmp.surface, false);
        for (int y = 0; p.ok() && y < p.height; ++y) {
          const unsigned char *in = data + (size_t)y * (size_t)info.dimstride[1];
          unsigned char *out = p.row(y);
          for (int i = 0; i < p.width; ++i, in += 4, out += 4) {
            // Matrix cells run alpha, red, green, blue; the surface holds the same four bytes in
            // reverse.
            out[0] = in[3], out[1] = in[2], out[2] = in[1], out[3] = in[0];
          }
        }
      }
      replaceSurface(x, tmp.surface);
      x->width = tmp.width;
      x->height = tmp.height;
      result = 0;
    }
  }
  matrixCall(m, s_lock, saved);
  // Matrix colour is taken as not multiplied by alpha, so it is multiplied here. This must depend
  // on success, since otherwise the old image would be multiplied a second time.
  if (result == 0) premultiplyAll(x);
  return result;
}

t_atom_long sketch_image_tonamedmatrix(t_sketch_image *x, t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0 || atom_gettype(argv) != atomtype_sym) return -1;
  t_object *m = namedMatrix(atom_getsym(argv));
  if (!m) return -1;
  t_matrix_info info{};
  // Read first so that the fields not set below, such as planecount, go back to the matrix
  // unchanged.
  matrixCall(m, s_getinfo, &info);
  info.dim[0] = x->width;
  info.dim[1] = x->height;
  info.dimcount = 2;
  info.type = s_char;
  matrixCall(m, s_setinfo, &info);
  void *saved = matrixCall(m, s_lock, (void *)1);
  // The matrix need not have taken the requested layout, so it is asked again. Starting from a
  // zeroed record means a call that fills nothing in is rejected by usableMatrix.
  info = t_matrix_info{};
  matrixCall(m, s_getinfo, &info);
  unsigned char *data = nullptr;
  matrixCall(m, s_getdata, &data);
  t_atom_long result = -1;
  if (usableMatrix(info, data)) {
    PixelLock p(x->surface, true);
    if (p.ok()) {
      // Copies only the overlap, in case the matrix kept a size of its own.
      const int w = (int)std::min<t_atom_long>(p.width, info.dim[0]);
      const int h = (int)std::min<t_atom_long>(p.height, info.dim[1]);
      for (int y = 0; y < h; ++y) {
        const unsigned char *in = p.row(y);
        unsigned char *out = data + (size_t)y * (size_t)info.dimstride[1];
        for (int i = 0; i < w; ++i, in += 4, out += 4) {
          unsigned char c[3];
          // The division goes to a local buffer because the image is locked for reading only and
          // must keep its multiplied colour.
          unpremultiplyPixel(in, c);
          out[0] = in[3], out[1] = c[2], out[2] = c[1], out[3] = c[0];
        }
      }
      result = 0;
    }
  }
  matrixCall(m, s_lock, saved);
  return result;
}

// The image keeps ownership, and size, read, scale, swapxy and fromnamedmatrix replace the
// surface, so callers should not hold on to this pointer across those messages.
t_jsurface *sketch_image_getsurface(t_sketch_image *x) { return x->surface; }

}  // namespace

extern "C" {

// The result is the channel's byte offset within a pixel, which callers add straight to a row
// pointer. Any other name gives -1.
long sketch_image_channel_sym2int(t_symbol *name) {
  if (name == ps_red) return 2;
  if (name == ps_green) return 1;
  if (name == ps_blue) return 0;
  if (name == ps_alpha) return 3;
  return -1;
}

// The caller sets width and height first. The old surface goes before the new one is made, so on
// failure x->surface is null, and callers must test it. It also works on zeroed stack records,
// whose surface the caller must then hand on or destroy.
void sketch_image_rebuild(t_sketch_image *x) {
  replaceSurface(x, nullptr);
  const bool fits = x->width > 0 && x->height > 0 && x->width <= kHugeDimension && x->height <= kHugeDimension;
  t_jsurface *s = fits ? jgraphics_image_surface_create(0, (int)x->width, (int)x->height) : nullptr;
  if (!s) {
    object_error(nullptr, "sketch_image: could not create image");
    return;
  }
  x->surface = s;
  clearfloat(x, 0, 0, 0, 1);
}

void sketch_image_init(void) {
  if (g_class) return;
  s_sketch_image = ps_sketch_image;
  s_sketch = ps_sketch;
  s_fsaa = ps_fsaa;
  s_blendpixels = ps_blendpixels;
  s_blendchannel = ps_blendchannel;
  s_red = ps_red;
  s_green = ps_green;
  s_blue = ps_blue;
  s_alpha = ps_alpha;
  s_mgraphics = ps_mgraphics;
  s_mgraphics_pattern = ps_mgraphics_pattern;
  s_get_surface_private = ps_get_surface_private;
  s_getsurface = ps_getsurface;
  s_get_image_surface = ps_get_image_surface;
  s_char = ps_char;
  s_lock = ps_lock;
  s_getinfo = ps_getinfo;
  s_setinfo = ps_setinfo;
  s_getdata = ps_getdata;
  t_class *c = class_new("sketch_image", (method)sketch_image_new, (method)sketch_image_free,
                         sizeof(t_sketch_image), nullptr, atomtype_gimme, 0);
  class_obexoffset_set(c, offsetof(t_sketch_image, obex));
  // The attribute reads two longs starting at width, so height must follow width directly in the
  // struct. The custom setter makes a change of size rebuild the surface.
  class_addattr(c, attr_offset_array_new("size", ps_long, 2, 0, nullptr, (method)sketch_image_size, 0,
                                         offsetof(t_sketch_image, width)));
  // The blend and copy names share one function, which tells them apart by the selector symbol it
  // is called with.
  struct {
    const char *name;
    method fn;
  } const gimme[] = {
      {"read", (method)sketch_image_read},
      {"setpixel", (method)sketch_image_setpixel},
      {"clear", (method)sketch_image_clear},
      {"clearchannel", (method)sketch_image_clearchannel},
      {"alphachroma", (method)sketch_image_alphachroma},
      {"blendpixels", (method)sketch_image_copypixels},
      {"copypixels", (method)sketch_image_copypixels},
      {"blendchannel", (method)sketch_image_copychannel},
      {"copychannel", (method)sketch_image_copychannel},
      {"flip", (method)sketch_image_flip},
      {"adjustchannel", (method)sketch_image_adjustchannel},
      {"swapxy", (method)sketch_image_swapxy},
      {"scale", (method)sketch_image_scale},
      {"fromnamedmatrix", (method)sketch_image_fromnamedmatrix},
      {"tonamedmatrix", (method)sketch_image_tonamedmatrix},
      {"premultiply", (method)sketch_image_premultiply},
      {"unpremultiply", (method)sketch_image_unpremultiply},
  };
  for (const auto &m : gimme) class_addmethod(c, m.fn, m.name, atomtype_gimme, 0);
  // Registered apart from the table because it answers through an extra atom argument.
  class_addmethod(c, (method)sketch_image_getpixel, "getpixel", atomtype_gimmeback, 0);
  // These return a raw pointer, so they are for calls from C code such as fromobject and not for
  // ordinary messages.
  class_addmethod(c, (method)sketch_image_getsurface, "getsurface", atomtype_cant, 0);
  class_addmethod(c, (method)sketch_image_getsurface, "get_image_surface", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // extern "C"
