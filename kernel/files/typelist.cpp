// Four-character type lists: the kinds' fixed types (a kind is one bit) and
// the membership test. No state.

#include <cstdint>

#include "zel/class.h"
#include "zel/stringutils.h"

namespace {

constexpr t_fourcc code(const char *t) {
  // The unsigned char casts keep a byte above 0x7F from sign-extending over its neighbours; "JSON"
  // packs to 0x4A534F4E.
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}

struct Kind {
  long bit;
  const char *types[8];
};

const Kind kKinds[] = {
    {0x2, {"iLaX"}},
    {0x1, {"JSON", "zelb", "TEXT", "KelX", "mPrj", "mZip", "mLsn", "mPak"}},
    {0x4, {"zl@c"}},
    {0x8, {"tzdv"}},
    {0x10, {"zl@s"}},
    {0x20, {"kDSP", "gRVX"}},
    {0x40, {"mSnp"}},
};

}  // namespace

extern "C" {

// Null types only counts; otherwise the array must have room for every match. Output follows table
// order: kinds 0x3 gives "iLaX", then the eight types of 0x1, nine in all.
long typelist_make(t_fourcc *types, long kinds, short *count) {
  short n = 0;
  for (const Kind &k : kKinds) {
    if (!(kinds & k.bit)) continue;
    for (const char *t : k.types) {
      // Kinds with fewer than eight types leave null slots.
      if (!t) continue;
      if (types) types[n] = code(t);
      ++n;
    }
  }
  if (count) *count = n;
  return n;
}

long typelist_included(t_fourcc type, const t_fourcc *types, long count) {
  int16_t n = (int16_t)count;
  // An empty list accepts every type, so this test precedes the null check.
  if (n <= 0) return 1;
  if (!types) return 0;
  for (int16_t i = 0; i < n; ++i)
    if (types[i] == type) return 1;
  return 0;
}

}  // extern "C"
