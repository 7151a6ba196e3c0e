// Writers of the kernel text object. Appends grow the block by the appended
// size plus a fixed step, based on the old capacity, so one-byte appends are
// amortised and a string that is cleared and refilled stops allocating. A
// failed growth keeps the text as it was and appends nothing.

#include <cstring>

#include "kernel/data/string_internal.h"
#include "zel/atom.h"
#include "zel/stringutils.h"
#include "zel/sysmem.h"

namespace {

using zel::string::WriteHold;

// The growth step beyond the appended size: 512 bytes, so that a string of
// short texts (operator inlets refilled on every message) grows a few times
// and then stays put.
constexpr t_atom_long kGrowthStep = 512;

void dropText(t_string *x) {
  zel::string::releaseText(x);
  x->text = nullptr;
  x->length = x->capacity = 0;
}

// Whether p points into the string's own block.
bool insideBlock(const t_string *x, const char *p) {
  return x->text && p >= x->text && p < x->text + x->capacity;
}

}  // namespace

extern "C" {

void string_reserve(t_string *x, t_atom_long size) {
  if (!x) return;
  WriteHold hold(x);
  string_reserve_nolock(x, size);
}

void string_reserve_nolock(t_string *x, t_atom_long size) {
  if (!x || x->capacity >= size) return;
  auto *block = static_cast<char *>(sysmem_newptr(size));
  if (!block) return;
  if (x->text) {
    std::memcpy(block, x->text, (size_t)x->length + 1);
  } else {
    block[0] = '\0';
    x->length = 0;
  }
  zel::string::releaseText(x);
  x->text = block;
  x->capacity = size;
}

void string_append(t_string *x, const char *text) { string_append_len(x, text, -1); }

void string_append_nolock(t_string *x, const char *text) { string_append_len_nolock(x, text, -1); }

void string_append_len(t_string *x, const char *text, t_atom_long n) {
  if (!x) return;
  WriteHold hold(x);
  string_append_len_nolock(x, text, n);
}

void string_append_len_nolock(t_string *x, const char *text, t_atom_long n) {
  if (!x || !text) return;
  // strnlen stops at the text's end, so a count beyond it takes the whole text.
  auto m = (t_atom_long)(n < 0 ? std::strlen(text) : strnlen(text, (size_t)n));
  if (x->length + m >= x->capacity) {
    // Text taken from the string itself moves with its block.
    bool own = insideBlock(x, text);
    ptrdiff_t offset = own ? text - x->text : 0;
    string_reserve_nolock(x, x->capacity + m + kGrowthStep);
    if (x->length + m >= x->capacity) return;
    if (own) text = x->text + offset;
  }
  std::memmove(x->text + x->length, text, (size_t)m);
  x->length += m;
  x->text[x->length] = '\0';
}

void string_clear(t_string *x) {
  if (!x) return;
  WriteHold hold(x);
  string_clear_nolock(x);
}

void string_clear_nolock(t_string *x) {
  if (!x || !x->text) return;
  x->text[0] = '\0';
  x->length = 0;
}

void string_replace(t_string *x, const char *text) {
  if (!x) return;
  WriteHold hold(x);
  string_replace_nolock(x, text);
}

void string_replace_nolock(t_string *x, const char *text) {
  if (!x) return;
  if (text && insideBlock(x, text)) {
    // Clearing first would erase the source: move the tail down instead.
    size_t m = std::strlen(text);
    std::memmove(x->text, text, m + 1);
    x->length = (t_atom_long)m;
    return;
  }
  string_clear_nolock(x);
  string_append_len_nolock(x, text, -1);
}

void string_substitute(t_string *x, const char *find, const char *replace, long ignorecase) {
  if (!x) return;
  WriteHold hold(x);
  char *result = stringutils_substitute(x->text ? x->text : "", find, replace, ignorecase);
  if (!result) return;
  string_replace_nolock(x, result);
  sysmem_freeptr(result);
}

void string_chop(t_string *x, t_atom_long n) {
  if (!x) return;
  WriteHold hold(x);
  // A negative count would move the nul past the text.
  if (!x->text || n < 0) return;
  x->length = x->length - n > 0 ? x->length - n : 0;
  x->text[x->length] = '\0';
}

t_zel_err string_setvaluetext(t_string *x, const char *text) {
  if (!x) return KERR_GENERIC;
  WriteHold hold(x);
  // Copy before freeing: the text may be the string's own.
  size_t n = text ? std::strlen(text) : 0;
  auto *block = text ? static_cast<char *>(sysmem_newptr((t_ptr_size)n + 1)) : nullptr;
  if (block) std::memcpy(block, text, n + 1);
  dropText(x);
  if (!block) return KERR_NONE;
  x->text = block;
  x->length = (t_atom_long)n;
  x->capacity = x->length + 1;
  return KERR_NONE;
}

t_zel_err string_setvalueof(t_string *x, long count, t_atom *atoms) {
  if (!x) return KERR_GENERIC;
  WriteHold hold(x);
  dropText(x);
  long size = 0;
  char *text = nullptr;
  t_zel_err err = atom_gettext(count, atoms, &size, &text, 0);
  if (text) {
    // An empty list reports size 0 for its one-byte block.
    x->text = text;
    x->length = (t_atom_long)std::strlen(text);
    x->capacity = x->length + 1;
  }
  return err;
}

void string_setptr(t_string *x, char *block) {
  if (!x) return;
  WriteHold hold(x);
  // Adopting the block it already holds must not free it.
  if (block != x->text) zel::string::releaseText(x);
  x->text = block;
  x->length = block ? (t_atom_long)std::strlen(block) : 0;
  x->capacity = block ? x->length + 1 : 0;
}

t_zel_err string_deserializeblob(t_string *x, t_atom_long size, const char *data) {
  if (!x) return KERR_GENERIC;
  WriteHold hold(x);
  auto *block = size > 0 && data ? static_cast<char *>(sysmem_newptr(size)) : nullptr;
  size_t n = block ? strnlen(data, (size_t)size - 1) : 0;
  if (block) {
    std::memcpy(block, data, n);
    block[n] = '\0';
  }
  dropText(x);
  if (!block) return KERR_GENERIC;
  x->text = block;
  x->length = (t_atom_long)n;
  x->capacity = size;
  return KERR_NONE;
}

}  // extern "C"
