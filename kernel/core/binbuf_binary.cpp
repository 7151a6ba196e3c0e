// The binary form of message lists ("zelb"): a version word 2, then one
// record per atom, little-endian. A record's first byte holds its kind in
// the high nibble and a small value or a number's size (1, 2 or 4 bytes) in
// the low nibble. Symbols and dollar symbols share one numbering in order of
// first appearance; the record that introduces a number carries the text.
// The decoder trusts nothing it reads: sizes and symbol numbers are checked
// before use, and a record cut short ends the atoms.

#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

#include "kernel/core/atombuf_internal.h"
#include "kernel/core/binbuf_internal.h"
#include "kernel/sys/toolfile_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/charset.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Record kinds (high nibble).
enum Kind : unsigned char {
  kLong = 1,
  kFloat = 2,
  kSym = 3,
  kShortLong = 5,
  kShortSym = 7,
  kShortDollsym = 9,
  kSemi = 10,
  kComma = 11,
  kDollar = 12,
  kDollsym = 13
};

// Symbol texts keep at most this many bytes; the rest is read and dropped.
constexpr size_t kMaxSymbolText = 4095;
// The decoder's symbol table grows by this many entries.
constexpr t_atom_long kSymbolStep = 1024;
// The fast loaders' atom arrays: first size and growth.
constexpr t_atom_long kFirstAtoms = 1024;
constexpr t_atom_long kMoreAtoms = 2048;
constexpr t_atom_long kInt32Limit = 2147483648LL;

void putByte(std::string &out, unsigned v) { out += (char)(unsigned char)v; }

void putLittle(std::string &out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) putByte(out, (v >> (8 * i)) & 0xFF);
}

// A number in the narrowest form: 0..15 in the short kind's nibble, 16..255
// in one byte, a 16-bit value in two, anything else in four.
void putNumber(std::string &out, Kind shortKind, Kind kind, int32_t v) {
  if (v >= 0 && v <= 15) {
    putByte(out, (unsigned)(shortKind << 4) | (unsigned)v);
  } else if (v >= 16 && v <= 255) {
    putByte(out, (unsigned)(kind << 4) | 1);
    putByte(out, (unsigned)v);
  } else if (v >= INT16_MIN && v <= INT16_MAX) {
    putByte(out, (unsigned)(kind << 4) | 2);
    putLittle(out, (uint32_t)v, 2);
  } else {
    putByte(out, (unsigned)(kind << 4) | 4);
    putLittle(out, (uint32_t)v, 4);
  }
}

int32_t low32(t_atom_long v) { return (int32_t)(uint32_t)(t_atom_ulong)v; }

class Encoder {
 public:
  explicit Encoder(std::string &out) : out_(out) {}

  void put(const t_atom &a) {
    switch (a.a_type) {
      case atomtype_long:
        if (a.a_w.w_long >= kInt32Limit) warn("bf_putatom: atom contains value too big for binbuf!");
        putNumber(out_, kShortLong, kLong, low32(a.a_w.w_long));
        break;
      case atomtype_float: {
        const float f = (float)a.a_w.w_float;
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        putByte(out_, (kFloat << 4) | 4);
        putLittle(out_, bits, 4);
        break;
      }
      case atomtype_sym:
        putSymbol(a.a_w.w_sym, kShortSym, kSym);
        break;
      case atomtype_dollsym:
        putSymbol(a.a_w.w_sym, kShortDollsym, kDollsym);
        break;
      case atomtype_semi:
        putByte(out_, kSemi << 4);
        break;
      case atomtype_comma:
        putByte(out_, kComma << 4);
        break;
      case atomtype_dollar:
        putByte(out_, (kDollar << 4) | (unsigned)(a.a_w.w_long & 0xF));
        break;
      default:
        bug("bf_putatom");
        break;
    }
  }

 private:
  void putSymbol(t_symbol *s, Kind shortKind, Kind kind) {
    auto found = numbers_.find(s);
    if (found != numbers_.end()) {
      putNumber(out_, shortKind, kind, (int32_t)found->second);
      return;
    }
    const t_atom_long n = (t_atom_long)numbers_.size();
    numbers_.emplace(s, n);
    putNumber(out_, shortKind, kind, (int32_t)n);
    out_ += s ? s->s_name : "";
    putByte(out_, 0);
  }

  std::string &out_;
  std::unordered_map<t_symbol *, t_atom_long> numbers_;
};

uint32_t readLittle(const unsigned char *p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= (uint32_t)p[i] << (8 * i);
  return v;
}

}  // namespace

namespace zel::binbuf {

BinaryDecoder::~BinaryDecoder() { sysmem_freeptr(symbols_); }

bool BinaryDecoder::bytes(unsigned char *out, int n) {
  for (int i = 0; i < n; ++i) {
    const long c = toolfile_getc(file_);
    if (c < 0) return false;
    out[i] = (unsigned char)c;
  }
  return true;
}

bool BinaryDecoder::number(int size, t_atom_long &value) {
  if (size != 1 && size != 2 && size != 4) {
    error("bf_getlong: data size error %d", size);
    value = 0;
    return true;
  }
  unsigned char raw[4];
  if (!bytes(raw, size)) return false;
  const uint32_t v = readLittle(raw, size);
  value = size == 1 ? (t_atom_long)v : size == 2 ? (t_atom_long)(int16_t)v : (t_atom_long)(int32_t)v;
  return true;
}

// A number beyond the symbols met so far is taken as 0, so it names the
// first symbol, or introduces it while none has been met.
bool BinaryDecoder::symbol(t_atom_long n, t_symbol *&s) {
  if (n < 0 || n > count_) n = 0;
  if (n < count_) {
    s = symbols_[n];
    return true;
  }
  if (count_ == capacity_) {
    const t_atom_long capacity = capacity_ + kSymbolStep;
    void *grown = symbols_ ? sysmem_resizeptr(symbols_, (t_ptr_uint)capacity * sizeof(t_symbol *))
                           : sysmem_newptr((t_ptr_size)capacity * (t_ptr_size)sizeof(t_symbol *));
    if (!grown) return false;
    symbols_ = static_cast<t_symbol **>(grown);
    capacity_ = capacity;
  }
  char text[kMaxSymbolText + 1];
  size_t kept = 0;
  for (long c; (c = toolfile_getc(file_)) > 0;)
    if (kept < kMaxSymbolText) text[kept++] = (char)c;
  text[kept] = 0;
  s = symbols_[count_++] = gensym(text);
  return true;
}

bool BinaryDecoder::next(t_atom &a) {
  const long c = toolfile_getc(file_);
  if (c < 0) return false;
  const unsigned char byte = (unsigned char)c;
  const int kind = byte >> 4, low = byte & 0xF;
  t_atom_long v = 0;
  t_symbol *s = nullptr;
  switch (kind) {
    case kLong:
      if (!number(low, v)) return false;
      atom_setlong(&a, v);
      return true;
    case kFloat: {
      if (low != 4) error("unknown floating-point size");
      unsigned char raw[4];
      if (!bytes(raw, 4)) return false;
      const uint32_t bits = readLittle(raw, 4);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      atom_setfloat(&a, f);
      return true;
    }
    case kSym:
    case kDollsym:
      if (!number(low, v) || !symbol(v, s)) return false;
      break;
    case kShortSym:
    case kShortDollsym:
      if (!symbol(low, s)) return false;
      break;
    case kShortLong:
      atom_setlong(&a, low);
      return true;
    case kSemi:
    case kComma:
      a.a_type = kind == kSemi ? atomtype_semi : atomtype_comma;
      a.a_w.w_long = 0;
      return true;
    case kDollar:
      a.a_type = atomtype_dollar;
      a.a_w.w_long = low;
      return true;
    default:
      error("bad file byte %d", (int)byte);
      return false;
  }
  a.a_type = kind == kSym || kind == kShortSym ? atomtype_sym : atomtype_dollsym;
  a.a_w.w_sym = s;
  return true;
}

int readHeader(t_toolfile *file, unsigned char head[4]) {
  int n = 0;
  for (long c; n < 4 && (c = toolfile_getc(file)) >= 0;) head[n++] = (unsigned char)c;
  return n;
}

int binaryVersion(t_toolfile *file, const unsigned char head[4]) {
  if (head[3] == 1) return 1;
  const uint32_t version = readLittle(head, 4);
  return toolfile_check(file, version) == 0 && version == kBinaryVersion ? 0 : -1;
}

bool encodeBinary(const t_binbuf *x, std::string &out) {
  try {
    putLittle(out, kBinaryVersion, 4);
    Encoder e(out);
    Reader r(x);
    t_atom a;
    while (r.next(a)) e.put(a);
    return true;
  } catch (const std::bad_alloc &) {
    return false;
  }
}

t_atom *decodeAll(t_toolfile *file, bool macroman, t_atom_long *count) {
  *count = 0;
  BinaryDecoder decoder(file);
  zel::sysmem::Block<t_atom> atoms(static_cast<t_atom *>(sysmem_newptr(kFirstAtoms * (t_ptr_size)sizeof(t_atom))));
  if (!atoms) return nullptr;
  t_atom_long n = 0, capacity = kFirstAtoms;
  t_atom a;
  while (decoder.next(a)) {
    if (n == capacity) {
      void *grown = sysmem_resizeptr(atoms.get(), (t_ptr_uint)(capacity + kMoreAtoms) * sizeof(t_atom));
      if (!grown) return nullptr;
      atoms.release();
      atoms.reset(static_cast<t_atom *>(grown));
      capacity += kMoreAtoms;
    }
    if (macroman && a.a_type == atomtype_sym) a.a_w.w_sym = charset_macromantoutf8_sym(a.a_w.w_sym);
    atoms.get()[n++] = a;
  }
  *count = n;
  return atoms.release();
}

}  // namespace zel::binbuf

extern "C" void *bf_singlefast(t_handle h, t_atom_long size, long argc, t_atom *argv) {
  if (!h || !*h || size < 0) return nullptr;
  zel::binbuf::ToolfilePtr file(toolfile_fromhandle(h, (t_ptr_size)size));
  if (!file) return nullptr;
  unsigned char head[4];
  if (zel::binbuf::readHeader(file.get(), head) != 4 || zel::binbuf::binaryVersion(file.get(), head) != 0) {
    error("bf_singlefast: bad header");
    return nullptr;
  }
  t_atom_long count = 0;
  zel::sysmem::Block<t_atom> atoms(zel::binbuf::decodeAll(file.get(), false, &count));
  file.reset();
  if (!atoms) return nullptr;
  return aeval((long)count, atoms.get(), argc, argv, nullptr);
}
