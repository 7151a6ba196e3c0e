// The census of a large text's braces, for the slot counts of the JSON
// reader's dictionaries. Invariant: the open braces form a stack of
// indices into the census; a colon counts for the top one, a "{" pushed
// ten levels above a brace marks that brace too deep, and a brace closed
// too deep marks its parent, which was open the whole time.

#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kernel/data/json_internal.h"
#include "zel/sysmem.h"

namespace zel::json {

namespace {

// How deep the nesting below a brace may go before sizing stops.
constexpr t_atom_long kMaxSizedDepth = 10;

// The bytes the census reads a block at a time.
constexpr t_atom_long kBlock = 32;

// The braces and NUL bytes among the kBlock bytes from pos, one bit each
// in *marks, and the colons in *colons.
inline void marksAt(const char *text, t_atom_long pos, uint32_t *marks, uint32_t *colons) {
#ifdef __SSE2__
  const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), colon = _mm_set1_epi8(':');
  const __m128i nul = _mm_setzero_si128();
  const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
  const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos + 16));
  auto braces = [&](__m128i b) {
    return (uint32_t)_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, open), _mm_cmpeq_epi8(b, close)), _mm_cmpeq_epi8(b, nul)));
  };
  *marks = braces(lo) | braces(hi) << 16;
  *colons = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(lo, colon)) |
            (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(hi, colon)) << 16;
#else
  uint32_t m = 0, c = 0;
  for (int i = 0; i < kBlock; ++i) {
    char ch = text[pos + i];
    if (ch == '{' || ch == '}' || ch == 0) m |= 1u << i;
    if (ch == ':') c |= 1u << i;
  }
  *marks = m;
  *colons = c;
#endif
}

// The bits set: colons are few to a block, so one step each.
inline t_atom_long bitCount(uint32_t m) {
  t_atom_long n = 0;
  for (; m; m &= m - 1) ++n;
  return n;
}

}  // namespace

BraceCensus::~BraceCensus() { sysmem_freeptr(braces_); }

bool BraceCensus::grow() {
  t_atom_long room = room_ ? room_ * 2 : 1024;
  auto *block = static_cast<Brace *>(sysmem_resizeptr(braces_, (t_ptr_uint)room * sizeof(Brace)));
  if (!block) return false;
  braces_ = block;
  room_ = room;
  return true;
}

bool BraceCensus::build(const char *text, t_atom_long length) {
  // The open braces, as indices into braces_, and where the colons met go:
  // the top brace's count, or nowhere outside every brace.
  t_atom_long *open = nullptr;
  t_atom_long height = 0, openRoom = 0;
  t_atom_long outside = 0;
  t_atom_long *colons = &outside;
  auto topChanged = [&] { colons = height > 0 ? &braces_[open[height - 1]].colons : &outside; };
  auto close = [&] {
    t_atom_long i = open[--height];
    if (braces_[i].deep && height > 0) braces_[open[height - 1]].deep = true;
    topChanged();
  };
  // A "{" at pos; false when memory runs out.
  auto push = [&](t_atom_long pos) {
    if (count_ == room_ && !grow()) return false;
    if (height == openRoom) {
      t_atom_long more = openRoom ? openRoom * 2 : 64;
      auto *block = static_cast<t_atom_long *>(sysmem_resizeptr(open, (t_ptr_uint)more * sizeof(t_atom_long)));
      if (!block) return false;
      open = block;
      openRoom = more;
    }
    braces_[count_] = {pos, 0, false};
    open[height++] = count_++;
    if (height > kMaxSizedDepth) braces_[open[height - 1 - kMaxSizedDepth]].deep = true;
    topChanged();
    return true;
  };
  // The brace or NUL at pos: false to stop, with ok false when memory ran out.
  bool ok = true;
  auto mark = [&](t_atom_long pos) {
    char c = text[pos];
    if (c == '{') return ok = push(pos);
    if (c == '}') {
      if (height > 0) close();
      return true;
    }
    return false;  // the NUL ends the text
  };
  // Each block's colons count for the brace on top between its marks.
  t_atom_long pos = 0;
  bool going = true;
  for (; pos + kBlock <= length; pos += kBlock) {
    uint32_t marks, colonBits;
    marksAt(text, pos, &marks, &colonBits);
    for (; marks; marks &= marks - 1) {
      const int at = __builtin_ctz(marks);
      const uint32_t before = colonBits & ((1u << at) - 1);
      if (before) *colons += bitCount(before);
      colonBits ^= before;
      if (!mark(pos + at)) {
        going = false;
        break;
      }
    }
    if (!going) break;
    if (colonBits) *colons += bitCount(colonBits);
  }
  // The last bytes one by one.
  for (; going && pos < length; ++pos) {
    if (text[pos] == ':')
      ++*colons;
    else if (text[pos] == '{' || text[pos] == '}' || text[pos] == 0)
      going = mark(pos);
  }
  // Braces the text never closes were followed to its end.
  while (ok && height > 0) close();
  sysmem_freeptr(open);
  ready_ = ok;
  return ok;
}

t_atom_long BraceCensus::colonsAt(t_atom_long pos, t_atom_long *all) {
  while (cursor_ < count_ && braces_[cursor_].position < pos) ++cursor_;
  bool found = cursor_ < count_ && braces_[cursor_].position == pos;
  t_atom_long colons = found ? braces_[cursor_].colons : 0;
  if (all) *all = colons;
  return found && braces_[cursor_].deep ? -1 : colons;
}

t_atom_long BraceCensus::colonsOf(t_atom_long pos) const {
  t_atom_long lo = 0, hi = count_;
  while (lo < hi) {
    t_atom_long mid = lo + (hi - lo) / 2;
    if (braces_[mid].position < pos)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == count_ || braces_[lo].position != pos) return 0;
  return braces_[lo].deep ? -1 : braces_[lo].colons;
}

}  // namespace zel::json
