// Byte and text appends on relocatable blocks. A handle that holds text keeps
// exactly one terminating zero after it.

#include <cstring>

#include "zel/hashtab.h"
#include "zel/sysmem.h"

namespace {

int g_pagealign = 0;
// Made on first switching page alignment on; no allocation consults it.
t_hashtab *g_pagealign_table = nullptr;
constexpr long kPageAlignSlots = 1023;

// Grows h by count bytes; the old contents stay at the front.
t_zel_err grow(t_handle h, t_ptr_size count) {
  return sysmem_resizehandle(h, sysmem_handlesize(h) + count);
}

}  // namespace

extern "C" {

t_zel_err sysmem_ptrandhand(const void *src, t_handle h, t_ptr_size count) {
  if (!src || !h || count <= 0) return -1;
  t_ptr_size old = sysmem_handlesize(h);
  if (t_zel_err err = grow(h, count)) return err;
  long was = sysmem_lockhandle(h, 1);
  std::memcpy(*h + old, src, (size_t)count);
  sysmem_lockhandle(h, was);
  return 0;
}

t_zel_err sysmem_ptrbeforehand(const void *src, t_handle h, t_ptr_size count) {
  if (!src || !h || count <= 0) return -1;
  t_ptr_size old = sysmem_handlesize(h);
  if (t_zel_err err = grow(h, count)) return err;
  long was = sysmem_lockhandle(h, 1);
  std::memmove(*h + count, *h, (size_t)old);
  std::memcpy(*h, src, (size_t)count);
  sysmem_lockhandle(h, was);
  return 0;
}

t_zel_err sysmem_appendtextptrtohand(const char *text, t_handle h) {
  if (!text || !h) return -1;
  t_ptr_size len = (t_ptr_size)std::strlen(text);
  t_ptr_size old = sysmem_handlesize(h);
  bool terminated = old > 0 && (*h)[old - 1] == 0;
  // Write over an existing terminator so the text stays one string.
  t_ptr_size at = terminated ? old - 1 : old;
  if (t_zel_err err = grow(h, terminated ? len : len + 1)) return err;
  std::memcpy(*h + at, text, (size_t)len + 1);
  return 0;
}

t_zel_err sysmem_nullterminatehandle(t_handle h) {
  if (!h) return -1;
  t_ptr_size size = sysmem_handlesize(h);
  if (size > 0 && (*h)[size - 1] == 0) return 0;
  if (t_zel_err err = grow(h, 1)) return err;
  (*h)[size] = 0;
  return 0;
}

void sysmem_setmempagealign(int flag) {
  if (flag && !g_pagealign && !g_pagealign_table) g_pagealign_table = hashtab_new(kPageAlignSlots);
  g_pagealign = flag;
}

}  // extern "C"
