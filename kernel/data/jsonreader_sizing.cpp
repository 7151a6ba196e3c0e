// The census of a large text's braces, for the slot counts of the JSON
// reader's dictionaries and the room made for their keys. Invariant: the open braces form a stack of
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

// The marks ("{", "}", ":" and NUL) among the kBlock bytes from pos, one
// bit each; the caller goes through them in order.
inline uint32_t marksAt(const char *text, t_atom_long pos) {
#ifdef __SSE2__
  const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), colon = _mm_set1_epi8(':');
  const __m128i nul = _mm_setzero_si128();
  auto half = [&](t_atom_long at) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + at));
    __m128i braces = _mm_or_si128(_mm_cmpeq_epi8(b, open), _mm_cmpeq_epi8(b, close));
    __m128i others = _mm_or_si128(_mm_cmpeq_epi8(b, colon), _mm_cmpeq_epi8(b, nul));
    return (uint32_t)_mm_movemask_epi8(_mm_or_si128(braces, others));
  };
  return half(pos) | half(pos + 16) << 16;
#else
  uint32_t mask = 0;
  for (int i = 0; i < kBlock; ++i) {
    char c = text[pos + i];
    if (c == '{' || c == '}' || c == ':' || c == 0) mask |= 1u << i;
  }
  return mask;
#endif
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
  // The open braces, as indices into braces_.
  t_atom_long *open = nullptr;
  t_atom_long height = 0, openRoom = 0;
  bool ok = true;
  auto close = [&] {
    t_atom_long i = open[--height];
    if (braces_[i].deep && height > 0) braces_[open[height - 1]].deep = true;
  };
  // The marks of each block in turn, then the last bytes one by one.
  t_atom_long base = 0, next = 0;
  uint32_t marks = 0;
  for (;;) {
    t_atom_long pos;
    if (marks) {
      pos = base + __builtin_ctz(marks);
      marks &= marks - 1;
    } else if (next + kBlock <= length) {
      base = next;
      marks = marksAt(text, next);
      next += kBlock;
      continue;
    } else if (next < length) {
      pos = next++;
    } else {
      break;
    }
    char c = text[pos];
    if (c == ':') {
      if (height > 0) ++braces_[open[height - 1]].colons;
    } else if (c == '{') {
      if (count_ == room_ && !grow()) {
        ok = false;
        break;
      }
      if (height == openRoom) {
        t_atom_long more = openRoom ? openRoom * 2 : 64;
        auto *block = static_cast<t_atom_long *>(sysmem_resizeptr(open, (t_ptr_uint)more * sizeof(t_atom_long)));
        if (!block) {
          ok = false;
          break;
        }
        open = block;
        openRoom = more;
      }
      braces_[count_] = {pos, 0, false};
      open[height++] = count_++;
      if (height > kMaxSizedDepth) braces_[open[height - 1 - kMaxSizedDepth]].deep = true;
    } else if (c == '}') {
      if (height > 0) close();
    } else if (c == 0) {
      break;
    }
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

}  // namespace zel::json
