// Message lists as text: parsing text into a list (UTF-8, or Mac Roman for
// anything that is not) and rendering atoms as message-list text, which box
// text buffers share. Rendered text reads back as the same atoms: symbols
// that would read as numbers, placeholders or separators are escaped or
// quoted.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "kernel/core/atom_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/typedmess_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom_text.h"
#include "zel/charset.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Atoms parsed before they are inserted in one step.
constexpr int kParseBatch = 4096;
// "%f" of the largest double has 309 digits before the point.
constexpr size_t kFloatText = 400;

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// UTF-8 as message-list text accepts it: lead bytes C2-DF, E0-EF and F0-F4
// with their continuation bytes; a 0 byte ends a terminated text and may be
// only the last byte of a counted one.
bool acceptedUtf8(const unsigned char *p, size_t length) {
  for (size_t i = 0; i < length;) {
    unsigned char c = p[i];
    size_t extra;
    if (c == 0) {
      if (i + 1 != length) return false;
      break;
    }
    if (c < 0x80)
      extra = 0;
    else if (c >= 0xC2 && c <= 0xDF)
      extra = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      extra = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      extra = 3;
    else
      return false;
    if (length - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k)
      if (!continuation(p[i + k])) return false;
    i += extra + 1;
  }
  return true;
}

// Mac Roman to UTF-8 with curly single quotes made plain double quotes (the
// old editors typed them for quotes). A new block, or null.
char *fromMacRoman(const char *text, size_t length, size_t *outlength) {
  static std::mutex lock;
  static t_charset_converter *converter = nullptr;
  std::lock_guard<std::mutex> guard(lock);
  if (!converter) converter = charset_converter_new(ps_macroman, ps_utf_8);
  char *out = nullptr;
  t_ptr_size n = 0;
  if (!converter || charset_converter_convert(converter, text, (t_ptr_size)length, &out, &n) != 0) return nullptr;
  size_t w = 0;
  for (t_ptr_size r = 0; r < n;) {
    unsigned char *u = reinterpret_cast<unsigned char *>(out);
    if (r + 2 < n && u[r] == 0xE2 && u[r + 1] == 0x80 && (u[r + 2] == 0x98 || u[r + 2] == 0x99)) {
      out[w++] = '"';
      r += 3;
    } else {
      out[w++] = out[r++];
    }
  }
  *outlength = w;
  return out;
}

long insertBatch(t_binbuf *x, int n, const t_atom *atoms) {
  return n ? binbuf_insq(x, (short)n, atoms, 1, 1) : 0;
}

long parseInto(t_binbuf *x, char *text, t_atom_long length, long mode) {
  char token[ZEL_READATOM_BUFSIZE];
  t_atom atoms[kParseBatch];
  int n = 0;
  t_atom_long pos = 0;
  while (readatom(token, &text, &pos, length, &atoms[n])) {
    t_atom &a = atoms[n];
    if (mode == 0 && (a.a_type == atomtype_semi || a.a_type == atomtype_comma))
      atom_setsym(&a, a.a_type == atomtype_semi ? ps_semicolon : ps_comma);
    if (++n == kParseBatch) {
      if (insertBatch(x, n, atoms) != 0) return 1;
      n = 0;
    }
  }
  return insertBatch(x, n, atoms) != 0 ? 1 : 0;
}

const char *symbolText(const t_symbol *s) { return s ? s->s_name : ""; }

// A symbol's text escaped for message-list text, into buf.
void escapedInto(char *buf, const char *text, long flags) {
  if (!slash_flags(buf, text, flags)) strncpy_zero(buf, text, kAtomTextBytes);
}

}  // namespace

namespace zel::binbuf {

void TextWriter::add(const t_atom &a) {
  const bool separator = a.a_type == atomtype_semi || a.a_type == atomtype_comma;
  if (!first_ && !separator && !afterSemi_) text_ += ' ';
  first_ = false;
  afterSemi_ = a.a_type == atomtype_semi;
  char small[kFloatText];
  switch (a.a_type) {
    case atomtype_long:
      std::snprintf(small, sizeof small, "%lld", (long long)a.a_w.w_long);
      text_ += small;
      return;
    case atomtype_dollar:
      std::snprintf(small, sizeof small, "$%lld", (long long)a.a_w.w_long);
      text_ += small;
      return;
    case atomtype_float:
      std::snprintf(small, sizeof small, "%f", a.a_w.w_float);
      eatzeros(small, zel::dispatch::truncatedLong(a.a_w.w_float));
      text_ += small;
      return;
    case atomtype_sym: {
      char buf[kAtomTextBytes];
      escapedInto(buf, symbolText(a.a_w.w_sym), flags_);
      requote(buf);
      text_ += buf;
      return;
    }
    case atomtype_dollsym: {
      char buf[kAtomTextBytes];
      escapedInto(buf, symbolText(a.a_w.w_sym), flags_);
      text_ += '$';
      text_ += buf;
      return;
    }
    case atomtype_obj:
      text_ += '(';
      text_ += atom_classnametext(a.a_w.w_obj);
      text_ += ')';
      return;
    case atomtype_semi:
      text_ += ";\r";
      return;
    case atomtype_comma:
      text_ += ',';
      return;
    default:
      text_ += "???";
      return;
  }
}

long textFailed(t_handle h, t_ptr_size *size) {
  if (h) sysmem_resizehandle(h, 1);
  if (size) *size = 0;
  return 1;
}

long textToHandle(const std::string &text, t_handle h, t_ptr_size *size) {
  if (!h) return 1;
  if (sysmem_resizehandle(h, (t_ptr_size)text.size()) != KERR_NONE) return textFailed(h, size);
  if (!text.empty()) std::memcpy(*h, text.data(), text.size());
  if (size) *size = (t_ptr_size)text.size();
  return 0;
}

}  // namespace zel::binbuf

long binbuf_dotext(t_binbuf *x, char **text, t_atom_long length, long mode) {
  if (!x) return 1;
  if (mode == 1) {
    binbuf_clear(x);
    zel::binbuf::clearGrowthFailed();
  }
  if (!text || !*text) return 0;
  char *src = *text;
  if (length < 0) length = (t_atom_long)std::strlen(src);
  zel::sysmem::Block<char> converted;
  if (!acceptedUtf8(reinterpret_cast<const unsigned char *>(src), (size_t)length)) {
    size_t n = 0;
    converted.reset(fromMacRoman(src, (size_t)length, &n));
    if (converted) {
      src = converted.get();
      length = (t_atom_long)n;
    }
  }
  if (parseInto(x, src, length, mode) != 0) {
    binbuf_clear(x);
    return 1;
  }
  return 0;
}

extern "C" {

long binbuf_text(t_binbuf *x, char **text, t_atom_long length) { return binbuf_dotext(x, text, length, 1); }

long binbuf_addtext(t_binbuf *x, char **text, t_atom_long length) { return binbuf_dotext(x, text, length, 0); }

long binbuf_totext(t_binbuf *x, t_handle h, t_ptr_size *size) {
  if (!x || !x->b_block) return 1;
  if (x->b_count == 0) {
    if (size) *size = 0;
    return 0;
  }
  try {
    zel::binbuf::TextWriter w(0);
    zel::binbuf::Reader r(x);
    t_atom a;
    while (r.next(a)) w.add(a);
    return zel::binbuf::textToHandle(w.text(), h, size);
  } catch (const std::bad_alloc &) {
    return zel::binbuf::textFailed(h, size);
  }
}

}  // extern "C"
