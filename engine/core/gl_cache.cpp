// Vertex caches: growable blocks of vertices that the geometry builder and
// the framework's drawing code fill one vertex at a time. Every size is
// checked for overflow before a block is asked for, and a cache whose new
// block cannot be had stays as it was, so its owner keeps what it had.
#include <cstring>

#include "engine/core/gl_ffp_internal.h"
#include "engine/core/gl_symbols.h"

namespace {

// capacity x planes x element size in bytes, or -1 when it does not fit.
int64_t blockBytes(int64_t capacity, int64_t planes, int64_t elsize) {
  int64_t n = 0, bytes = 0;
  // A capacity of 0 is allowed and yields 0 bytes, so callers must tell 0, an empty cache, from
  // -1, a refusal. For 100 vertices of 12 planes at 4 bytes the answer is 4800.
  if (capacity < 0 || planes < 1) return -1;
  if (__builtin_mul_overflow(capacity, planes, &n) || __builtin_mul_overflow(n, elsize, &bytes)) return -1;
  if (bytes > (int64_t)0x7fffffff) return -1;  // the allocator takes a long of this size
  return bytes;
}

int64_t usedBytes(const t_rvx_gl_cache *c) { return c->count * c->planecount * c->elsize; }

}  // namespace

extern "C" {

long rvx_gl_cache_datasize_from_datatype(long type) {
  switch (type) {
    case GL_UNSIGNED_BYTE: return 1;
    case GL_DOUBLE: return 8;
    default: return 4;
  }
}

long rvx_gl_cache_datatype_from_symbol(t_symbol *type) {
  if (type == vs_char) return GL_UNSIGNED_BYTE;
  if (type == vs_long) return GL_INT;
  if (type == vs_float64) return GL_DOUBLE;
  return GL_FLOAT;
}

t_rvx_gl_cache *rvx_gl_cache_new(long capacity, long planes, long type) {
  const long elsize = rvx_gl_cache_datasize_from_datatype(type);
  const int64_t bytes = blockBytes(capacity, planes, elsize);
  if (bytes < 0) return nullptr;
  auto *c = static_cast<t_rvx_gl_cache *>(sysmem_newptrclear(sizeof(t_rvx_gl_cache)));
  if (!c) return nullptr;
  // With 0 bytes data stays null on a cache that is otherwise valid; the first append then makes
  // the block.
  c->data = bytes ? sysmem_newptrclear((long)bytes) : nullptr;
  if (bytes && !c->data) {
    sysmem_freeptr(c);
    return nullptr;
  }
  c->datatype = (int32_t)type;
  c->elsize = (int32_t)elsize;
  c->vertcount = capacity;
  c->planecount = planes;
  return c;
}

// The new block is obtained before the old one is freed, which is what leaves the cache whole on
// failure. A non-zero keep copies raw bytes, not vertices: old contents hold their meaning only
// when planes and type stay the same.
t_zel_err rvx_gl_cache_resize(t_rvx_gl_cache *c, long capacity, long planes, long type, long keep) {
  if (!c) return kVekInvp;
  const long elsize = rvx_gl_cache_datasize_from_datatype(type);
  const int64_t bytes = blockBytes(capacity, planes, elsize);
  if (bytes < 0) return kVekOmem;
  void *data = bytes ? sysmem_newptrclear((long)bytes) : nullptr;
  if (bytes && !data) return kVekOmem;
  if (keep && c->data && data) {
    // Must be worked out before the fields below take their new values. The copy stops at the
    // smaller of the two blocks, and a larger new one has zeros past it.
    const int64_t old = blockBytes(c->vertcount, c->planecount, c->elsize);
    std::memcpy(data, c->data, (size_t)(old < bytes ? old : bytes));
  }
  if (c->data) sysmem_freeptr(c->data);
  c->data = data;
  c->datatype = (int32_t)type;
  c->elsize = (int32_t)elsize;
  c->vertcount = capacity;
  c->planecount = planes;
  if (c->count > capacity) c->count = capacity;
  return kVekNone;
}

// Type and plane count survive, so a later append can build a new block from them.
void rvx_gl_cache_buffer_destroy(t_rvx_gl_cache *c) {
  if (!c) return;
  if (c->data) sysmem_freeptr(c->data);
  c->data = nullptr;
  c->vertcount = 0;
  c->count = 0;
}

void rvx_gl_cache_free(t_rvx_gl_cache *c) {
  if (!c) return;
  rvx_gl_cache_buffer_destroy(c);
  sysmem_freeptr(c);
}

void rvx_gl_cache_destroy(t_rvx_gl_cache **c) {
  if (!c) return;
  rvx_gl_cache_free(*c);
  *c = nullptr;
}

t_zel_err rvx_gl_cache_grow(t_rvx_gl_cache *c, long capacity) {
  if (!c) return kVekInvp;
  if (capacity <= c->vertcount) return kVekNone;
  // Doubling keeps a run of appends from copying the block each time: from 4 vertices, a request
  // for 9 goes 4, 8, 16. An empty cache starts at 1, since doubling 0 would never end.
  int64_t n = c->vertcount > 0 ? c->vertcount : 1;
  while (n < capacity)
    if (__builtin_mul_overflow(n, (int64_t)2, &n)) return kVekOmem;
  return rvx_gl_cache_resize(c, (long)n, (long)c->planecount, c->datatype, 1);
}

t_zel_err rvx_gl_cache_append(t_rvx_gl_cache *c, const void *values, long n) {
  if (!c || (!values && n > 0)) return kVekInvp;
  if (c->count >= c->vertcount) {
    const t_zel_err err = rvx_gl_cache_grow(c, (long)c->count + 1);
    if (err != kVekNone) return err;
  }
  // Taken after the growth above, which may have moved the block; a pointer into data held across
  // an append can dangle for the same reason.
  char *slot = static_cast<char *>(c->data) + c->count * c->planecount * c->elsize;
  const int64_t take = n < c->planecount ? n : c->planecount;
  if (take > 0) std::memcpy(slot, values, (size_t)(take * c->elsize));
  // Planes the caller left out become 0, and values past planecount are dropped: 3 values in a
  // 4-plane cache give three copied and one zeroed.
  if (take < c->planecount) std::memset(slot + take * c->elsize, 0, (size_t)((c->planecount - take) * c->elsize));
  c->count += 1;
  return kVekNone;
}

void rvx_gl_cache_clear(t_rvx_gl_cache *c) {
  if (!c) return;
  const int64_t bytes = blockBytes(c->vertcount, c->planecount, c->elsize);
  if (c->data && bytes > 0) std::memset(c->data, 0, (size_t)bytes);
  c->count = 0;
}

// Rewinds without touching memory, unlike clear: old bytes stay in the block until append writes
// over every plane of a slot.
void rvx_gl_cache_reset(t_rvx_gl_cache *c) {
  if (c) c->count = 0;
}

// Answers 0 for equal and 1 for different, with no ordering. Capacity plays no part, and vertices
// are compared by their bytes, so 0.0 and -0.0 differ.
long rvx_gl_cache_compare(const t_rvx_gl_cache *a, const t_rvx_gl_cache *b) {
  if (a == b) return 0;
  if (!a || !b) return 1;
  if (a->datatype != b->datatype || a->planecount != b->planecount || a->count != b->count) return 1;
  const int64_t bytes = usedBytes(a);
  if (bytes == 0) return 0;
  return std::memcmp(a->data, b->data, (size_t)bytes) ? 1 : 0;
}

t_zel_err rvx_gl_cache_replace(t_rvx_gl_cache *d, const t_rvx_gl_cache *s) {
  if (!d || !s) return kVekInvp;
  if (d == s) return kVekNone;
  const t_zel_err err = rvx_gl_cache_resize(d, (long)s->vertcount, (long)s->planecount, s->datatype, 0);
  if (err != kVekNone) return err;
  const int64_t bytes = blockBytes(s->vertcount, s->planecount, s->elsize);
  if (bytes > 0 && s->data) std::memcpy(d->data, s->data, (size_t)bytes);
  d->count = s->count;
  return kVekNone;
}

// Drops repeated vertices in place, keeping the first of each in order. With vertices A, B, A, C
// remap becomes 0, 1, 0, 2, C moves to slot 2 and count falls to 3. When given, remap needs room
// for the count on entry.
long rvx_gl_cache_weld(t_rvx_gl_cache *c, long *remap) {
  if (!c || !c->data) return 0;
  const int64_t stride = c->planecount * c->elsize;
  char *base = static_cast<char *>(c->data);
  int64_t kept = 0;
  // Quadratic on purpose: caches welded are the small shapes of the
  // framework's own objects.
  for (int64_t i = 0; i < c->count; ++i) {
    int64_t found = -1;
    for (int64_t k = 0; k < kept && found < 0; ++k)
      if (!std::memcmp(base + k * stride, base + i * stride, (size_t)stride)) found = k;
    if (found < 0) {
      if (kept != i) std::memmove(base + kept * stride, base + i * stride, (size_t)stride);
      found = kept++;
    }
    if (remap) remap[i] = (long)found;
  }
  c->count = kept;
  return (long)kept;
}

}  // extern "C"
