// Pixel-format records (26 slots shared with the matrix framework), the
// attribute list built from one, and the native format chosen from a list.
#include <cstring>

#include "engine/core/gl_internal.h"

namespace {

namespace gp = vek::glplatform;

// Indices into the record's slot array. With kSamples and kSampleBuffers, these are the only slots
// buildList reads; the others never reach the attribute list.
constexpr int kColorSize = 2;
constexpr int kDepthSize = 9;
constexpr int kSamples = 16;
constexpr int kSampleBuffers = 17;
// The longest list: nine entries that are always written, five more for multisampling, and the
// closing 0. A new attribute in buildList must raise this, or the caller's stack array overflows.
constexpr long kLongList = 15;

// Writes slots 1 to 25 and leaves slot 0 alone: it is zero in a new record, whose memory comes
// cleared, but keeps its value across a reset.
void setDefaults(t_rvx_gl_pixelformat *f) {
  f->slot[1] = 4;
  f->slot[2] = 32;
  f->slot[3] = 0;
  f->slot[4] = 8;
  for (int i = 5; i <= 8; ++i) f->slot[i] = 0;
  // This range includes kDepthSize, so a default record puts -1 in the list as its depth size
  // unless the caller sets slot 9 first.
  for (int i = 9; i <= 15; ++i) f->slot[i] = -1;
  for (int i = 16; i <= 20; ++i) f->slot[i] = 0;
  for (int i = 21; i <= 23; ++i) f->slot[i] = 1;
  f->slot[24] = f->slot[25] = 0;
}

// The list of the record into out (room for kLongList); its length.
long buildList(const t_rvx_gl_pixelformat *f, int32_t *out) {
  long n = 0;
  out[n++] = gp::kPfaAccelerated;
  out[n++] = gp::kPfaClosestPolicy;
  out[n++] = gp::kPfaProfile;
  out[n++] = gp::kProfileVersion3_2Core;
  out[n++] = gp::kPfaDoubleBuffer;
  out[n++] = gp::kPfaDepthSize;
  out[n++] = (int32_t)f->slot[kDepthSize];
  out[n++] = gp::kPfaColorSize;
  out[n++] = (int32_t)f->slot[kColorSize];
  // The sample count alone has no effect: with slot 16 at 4 and slot 17 at 0, the list stays at 10
  // entries instead of 15.
  if (f->slot[kSampleBuffers] > 0) {
    out[n++] = gp::kPfaMultisample;
    out[n++] = gp::kPfaSampleBuffers;
    out[n++] = (int32_t)f->slot[kSampleBuffers];
    out[n++] = gp::kPfaSamples;
    out[n++] = (int32_t)f->slot[kSamples];
  }
  // The terminator is counted in the returned length, so copying n entries keeps the list closed.
  out[n++] = 0;
  return n;
}

void *failNative() {
  rvx_gl_report_error("rvx.gl: error creating pixel format");
  rvx_gl_object_error(nullptr, "rvx.gl: unable to get a valid pixel format!");
  return nullptr;
}

}  // namespace

extern "C" {

t_rvx_gl_pixelformat *rvx_gl_pixelformat_new(void) {
  auto *f = static_cast<t_rvx_gl_pixelformat *>(sysmem_newptrclear(sizeof(t_rvx_gl_pixelformat)));
  if (f) setDefaults(f);
  return f;
}

t_zel_err rvx_gl_pixelformat_reset(t_rvx_gl_pixelformat *format) {
  if (!format) return kVekEror;
  setDefaults(format);
  return KERR_NONE;
}

void rvx_gl_pixelformat_free(t_rvx_gl_pixelformat *format) {
  if (format) sysmem_freeptr(format);
}

// On success the caller owns the array and releases it with sysmem_freeptr; on failure neither
// output is written.
t_zel_err rvx_gl_pixelformat_create_attributes(t_rvx_gl_pixelformat *format, int32_t **attributes, long *count) {
  if (!format) return kVekEror;
  if (!attributes || !count) return kVekInvp;
  int32_t list[kLongList];
  const long n = buildList(format, list);
  auto *copy = static_cast<int32_t *>(sysmem_newptr(n * (long)sizeof(int32_t)));
  if (!copy) {
    rvx_gl_object_error(nullptr, "rvx.gl: error creating pixel format attributes: out of memory!");
    return kVekInvp;
  }
  std::memcpy(copy, list, n * sizeof(int32_t));
  *attributes = copy;
  *count = n;
  return KERR_NONE;
}

gp::PixelFormat *rvx_gl_pixelformat_create_native(t_rvx_gl_pixelformat *format, void *share) {
  if (!format) return static_cast<gp::PixelFormat *>(failNative());
  int32_t *list = nullptr;
  long count = 0;
  if (rvx_gl_pixelformat_create_attributes(format, &list, &count) != KERR_NONE)
    return static_cast<gp::PixelFormat *>(failNative());
  // A null from here is passed on without a report, unlike the failures above, which go through
  // failNative.
  gp::PixelFormat *native = rvx_gl_pixelformat_create_native_from_attributes(list, share);
  sysmem_freeptr(list);
  return native;
}

gp::PixelFormat *rvx_gl_pixelformat_create_native_from_attributes(const int32_t *attributes, void *share) {
  // GLX shares between contexts, not formats: share is taken and unused.
  (void)share;
  return attributes ? gp::choosePixelFormat(attributes) : nullptr;
}

t_zel_err rvx_gl_pixelformat_destroy_native(gp::PixelFormat *native) {
  if (!native) return kVekInvp;
  gp::destroyPixelFormat(native);
  return KERR_NONE;
}

}  // extern "C"
