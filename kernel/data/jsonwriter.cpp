// The JSON writer. Text is appended to one handle that doubles when full;
// strings are escaped straight into it, a run of plain bytes at a time. The layout is that of every
// JSON file the program saves: Line("{") indents, so a nested object opens
// after " : " behind the enclosing level's tabs, and a closing line ends
// with a line end, so the comma before the next entry stands alone.
//
// Control bytes other than the six named escapes and the form feed are
// written as "\u00xx" (the reader skips them raw), and nesting stops at
// JSON_MAX_DEPTH, which also ends a dictionary that holds itself. The form
// feed keeps its named escape: a "\u" escape marks a text as no special
// atom, so "$1" and a form feed read back as a string instead.

#include "zel/jsonwriter.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "kernel/core/atom_internal.h"
#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/json_internal.h"
#include "kernel/data/string_internal.h"
#include "kernel/core/atomarray_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/host/dictionary.h"
#include "zel/host/linklist.h"
#include "zel/jsonreader.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::json::writer {
// A symbol's name as the writer puts it: its length, and whether it goes
// out as it stands (nothing to escape, not read back as a special atom).
struct SymbolText {
  t_symbol *symbol;
  uint32_t length;
  bool plain;    // no byte to escape
  bool special;  // one "$", "," or ";", written escaped as a value
};
constexpr size_t kSymbolSlots = 256;

// What a look-ahead (below) has in hand.
// No byte-sized fields: a store through one may change anything, and the
// look-ahead's cursor would be read again after each.
enum class Step : uint32_t { Value, DictionaryLock, DictionaryOrder, Element, Entry, Atoms };

struct Ahead {
  void *record;
  uint32_t root;
  Step step;
};

// What one look-ahead, which takes at most 32 values, may do: the records
// asked for in one step and for one value (a larger tree is looked ahead
// again from below as it is written, and what was asked for of it is asked
// again, so a value's share is about what a box of a patcher holds), the
// steps taken and the locks held.
enum AheadLimits : int { kAheadRecords = 256, kAheadShare = 64, kAheadSteps = 40, kAheadLocks = 96 };

struct AheadLock {
  void *lock;
  bool shared;  // a read/write lock held for reading, else a mutex
};

struct LookAhead {
  Ahead records[2][kAheadRecords];
  AheadLock locks[kAheadLocks];
};

// The kernel's own classes, which the writer reads by their records.
struct KernelClasses {
  t_class *dictionary = zel::dictionary::dictionaryClass();
  t_class *array = zel::atomarray::arrayClass();
  t_class *string = zel::string::stringClass();
};
}  // namespace zel::json::writer

struct _jsonwriter {
  t_object ob;
  t_atom_long indent;
  t_handle output;
  t_atom_long length;
  t_atom_long separate;
  t_atom_long detached;
  t_atom_long format;
  // Containers open now, whether the text could not grow, and the size of
  // the output handle (only the writer resizes it).
  t_atom_long depth;
  t_atom_long failed;
  t_atom_long capacity;
  // Calls into other classes' methods so far: a dictionary walk finds its
  // place again after a value during which this grew.
  t_atom_long outside;
  // Where the next byte goes and the end of the room before the place
  // kept for the terminator (equal once the writer failed); during a write
  // the text's length is theirs, length is settled when it returns.
  char *at;
  char *end;
  // What was learnt of the symbols met (names never change and symbols are
  // never freed), found by address: keys repeat all through a document.
  zel::json::writer::SymbolText symbols[zel::json::writer::kSymbolSlots];
  // Those classes, at hand for every value.
  zel::json::writer::KernelClasses kernel;
  // The look-ahead's room, made on first need, and whether the value being
  // written is one a look-ahead went through to the end.
  zel::json::writer::LookAhead *ahead;
  t_atom_long ahead_done;
};

namespace zel::json {
namespace {

using namespace zel::json::writer;
using zel::asMethod;
using zel::dictionary::holdsClass;
using zel::dictionary::symAtomarray;
using zel::dictionary::symDictionary;
using zel::dictionary::symString;

constexpr t_atom_long kMaxTabs = 511;

t_class *writerClass() {
  static t_class *const c = class_new("jsonwriter", asMethod(jsonwriter_new), asMethod(jsonwriter_free),
                                      sizeof(t_jsonwriter), nullptr, atomtype_cant, 0);
  return c;
}

const KernelClasses &kernelClasses() {
  static const KernelClasses classes;
  return classes;
}

t_symbol *symCopyatoms() {
  return ps_copyatoms;
}
t_symbol *symGetptr() {
  return ps_getptr;
}

// Room for n more bytes and the terminator: the place to write them, or
// null when the text cannot grow (the writer is then failed and has no
// room left, so nothing more is written).
char *grow(t_jsonwriter *x, size_t n) {
  if (x->failed || !x->output) {
    x->failed = 1;
    x->end = x->at;
    return nullptr;
  }
  t_ptr_size length = (t_ptr_size)(x->at - *x->output);
  t_ptr_size need = length + (t_ptr_size)n + 1;
  if (sysmem_handlesize(x->output) < need && sysmem_resizehandle(x->output, need * 2) != KERR_NONE) {
    x->failed = 1;
    x->end = x->at;
    return nullptr;
  }
  x->capacity = (t_atom_long)sysmem_handlesize(x->output);
  x->at = *x->output + length;
  x->end = *x->output + x->capacity - 1;
  return x->at;
}

inline char *reserve(t_jsonwriter *x, size_t n) {
  if ((size_t)(x->end - x->at) >= n) return x->at;
  return grow(x, n);
}

// The bytes written at the place reserve gave, up to out.
inline void commit(t_jsonwriter *x, char *out) { x->at = out; }

// The cursor is placed from the length kept (when a writer is made, a write
// begins and after the handle was resized), and a write settles it into the
// length: the text is terminated only there.
void begin(t_jsonwriter *x) {
  if (!x->output) {
    x->at = x->end = nullptr;
    return;
  }
  // Whoever holds the handle may have resized it since.
  x->capacity = (t_atom_long)sysmem_handlesize(x->output);
  x->at = *x->output + x->length;
  x->end = x->failed || x->capacity <= x->length ? x->at : *x->output + x->capacity - 1;
}

void settle(t_jsonwriter *x) {
  if (!x->output) return;
  x->length = (t_atom_long)(x->at - *x->output);
  if (x->length < x->capacity) (*x->output)[x->length] = 0;
}

inline void put(t_jsonwriter *x, const char *s, size_t n) {
  if (char *to = reserve(x, n)) {
    std::memcpy(to, s, n);
    commit(x, to + n);
  }
}

// A literal, its length known where it is written.
template <size_t N>
inline void put(t_jsonwriter *x, const char (&s)[N]) {
  put(x, s, N - 1);
}

// The tabs of the current level at out, which has room for them and for
// sixteen bytes.
inline char *tabsAt(t_jsonwriter *x, char *out) {
  static const struct Tabs {
    char text[kMaxTabs];
    Tabs() { std::memset(text, '\t', sizeof text); }
  } tabs;
  if (!x->format || x->indent <= 0) return out;
  auto n = (size_t)(x->indent < kMaxTabs ? x->indent : kMaxTabs);
  if (n <= 16) {
    std::memcpy(out, tabs.text, 16);
  } else {
    std::memcpy(out, tabs.text, n);
  }
  return out + n;
}

void indentation(t_jsonwriter *x) {
  if (char *out = reserve(x, kMaxTabs + 16)) commit(x, tabsAt(x, out));
}

// The escape of each byte: 0 for none, the letter after the backslash for
// the six named ones and the form feed, 'u' for the other control bytes
// ("\u00xx").
struct Escapes {
  char of[256];
  Escapes() {
    for (int c = 0; c < 256; ++c) of[c] = c < 0x20 || c == 0x7F ? 'u' : 0;
    of[(unsigned char)'\b'] = 'b';
    of[(unsigned char)'\t'] = 't';
    of[(unsigned char)'\n'] = 'n';
    of[(unsigned char)'\r'] = 'r';
    of[(unsigned char)'\f'] = 'f';
    of[(unsigned char)'"'] = '"';
    of[(unsigned char)'\\'] = '\\';
  }
};
const Escapes kEscapes;

// Whether none of the bytes of a word (eight or four) at p needs an
// escape: no control byte, quote, backslash or 0x7F (exact tests for a byte
// below 0x20 and for equal bytes).
template <typename Word>
inline bool plainBytes(const unsigned char *p) {
  constexpr Word kOnes = (Word)0x0101010101010101ull, kHighs = (Word)0x8080808080808080ull;
  Word w;
  std::memcpy(&w, p, sizeof w);
  auto zeroByte = [](Word v) { return (Word)((v - kOnes) & ~v & kHighs); };
  Word below = (Word)((w - kOnes * 0x20) & ~w & kHighs);
  return !(below | zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\')) | zeroByte(w ^ (kOnes * 0x7F)));
}

inline bool plainWord(const unsigned char *p) { return plainBytes<uint64_t>(p); }

char *putUnicodeEscape(char *out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  std::memcpy(out, "\\u00", 4);
  out[4] = kHex[c >> 4];
  out[5] = kHex[c & 15];
  return out + 6;
}

// The bytes from p to stop escaped at out, which has room for six bytes
// for each and eight more; a NUL ends them early. Plain runs go eight
// bytes at a time, and the last eight bytes of a text, when plain, at once
// (those of them already written were plain, so they land where they
// were); a rest of four to seven bytes of a shorter text as two words that
// overlap, and what is left byte by byte.
char *escapeRun(char *out, const unsigned char *&p, const unsigned char *stop) {
  const unsigned char *const start = p;
  for (;;) {
    while (stop - p >= 8 && plainWord(p)) {
      std::memcpy(out, p, 8);
      out += 8;
      p += 8;
    }
    if (stop - p < 8) {
      ptrdiff_t rest = stop - p;
      if (!rest) return out;
      if (stop - start >= 8) {
        if (plainWord(stop - 8)) {
          std::memcpy(out - (8 - rest), stop - 8, 8);
          p = stop;
          return out + rest;
        }
      } else if (rest >= 4 && plainBytes<uint32_t>(p) && plainBytes<uint32_t>(stop - 4)) {
        std::memcpy(out, p, 4);
        std::memcpy(out + rest - 4, stop - 4, 4);
        p = stop;
        return out + rest;
      }
      for (; p < stop && !kEscapes.of[*p]; ++p) *out++ = (char)*p;
      if (p == stop) return out;
    }
    unsigned char c = *p;
    char e = kEscapes.of[c];
    if (!e) {
      *out++ = (char)c;
    } else if (!c) {
      return out;
    } else if (e == 'u') {
      out = putUnicodeEscape(out, c);
    } else {
      out[0] = '\\';
      out[1] = e;
      out += 2;
    }
    ++p;
  }
}

// Texts are escaped this many bytes at a time, with room taken first for
// the longest escape of each (six bytes), so a long text never needs six
// times its size at once.
constexpr size_t kEscapeChunk = 4096;

// The prefix (a byte or none) and the first n bytes of the text (a NUL
// ends it earlier) as a JSON string, written straight into the output;
// with escapeFirst the first byte as "\u00xx". Room is taken for the
// separator and the indentation before and the " : " after, which the
// caller writes around it when writing a key.
void putStringN(t_jsonwriter *x, const char *text, size_t n, char prefix = 0, bool escapeFirst = false) {
  const auto *p = reinterpret_cast<const unsigned char *>(text ? text : "");
  if (!text) n = 0;
  const unsigned char *const stop = p + n;
  bool first = true;
  for (;;) {
    size_t chunk = (size_t)(stop - p) < kEscapeChunk ? (size_t)(stop - p) : kEscapeChunk;
    char *out = reserve(x, chunk * 6 + 16);
    if (!out) return;
    if (first) {
      *out++ = '"';
      if (prefix) *out++ = prefix;
      if (escapeFirst && p < stop && *p) {
        out = putUnicodeEscape(out, *p++);
        --chunk;
      }
      first = false;
    }
    const unsigned char *const chunkStop = p + chunk;
    out = escapeRun(out, p, chunkStop);
    bool done = p == stop || *p == 0;
    if (done) *out++ = '"';
    commit(x, out);
    if (done) return;
  }
}

void putString(t_jsonwriter *x, const char *text, char prefix = 0, bool escapeFirst = false) {
  putStringN(x, text, text ? std::strlen(text) : 0, prefix, escapeFirst);
}

void putLong(t_jsonwriter *x, t_atom_long v) {
  constexpr size_t kRoom = 24;
  if (char *out = reserve(x, kRoom)) commit(x, std::to_chars(out, out + kRoom, (long long)v).ptr);
}

// "%0.15f" (to_chars with a precision is printf's conversion), then the
// trailing zeros but one after the point.
// The digits "%0.15f" gives, trailing zeros but one cut, for a value that
// is a whole number or has at most 15 binary places and fits 53 bits: its
// decimal expansion has at most as many places, so the digits are exact.
bool putShortFloat(t_jsonwriter *x, double f) {
  uint64_t m = 0;
  int places = 0;
  double a = std::fabs(f);
  for (; places <= 15; ++places, a *= 2) {
    if (a >= 9007199254740992.0) return false;  // 2^53
    m = (uint64_t)a;
    if ((double)m == a) break;
  }
  if (places > 15) return false;
  char *const text = reserve(x, 48);
  if (!text) return true;
  char *p = text;
  if (std::signbit(f)) *p++ = '-';
  auto r = std::to_chars(p, text + 24, (unsigned long long)(m >> places));
  p = r.ptr;
  *p++ = '.';
  uint64_t fraction = m & ((1ull << places) - 1);
  if (places == 0) *p++ = '0';
  for (int i = 0; i < places; ++i) {
    fraction *= 10;
    *p++ = (char)('0' + (fraction >> places));
    fraction &= (1ull << places) - 1;
  }
  commit(x, p);
  return true;
}

void putFloat(t_jsonwriter *x, double f) {
  if (putShortFloat(x, f)) return;
  // DBL_MAX takes 309 digits before the point and 15 after.
  char text[400];
  auto r = std::to_chars(text, text + sizeof text, f, std::chars_format::fixed, 15);
  if (r.ec != std::errc()) {
    put(x, "0.0");
    return;
  }
  char *end = r.ptr;
  if (char *point = static_cast<char *>(std::memchr(text, '.', (size_t)(end - text))))
    while (end > point + 2 && end[-1] == '0') --end;
  put(x, text, (size_t)(end - text));
}

t_zel_err writeValue(t_jsonwriter *x, const t_atom *a);

bool enter(t_jsonwriter *x) {
  if (x->depth >= JSON_MAX_DEPTH) {
    object_warn(nullptr, "jsonwriter: nesting deeper than %d levels, writing null", (int)JSON_MAX_DEPTH);
    put(x, "null");
    return false;
  }
  ++x->depth;
  return true;
}

// Symbols of one "$", "," or ";" are written escaped; "$" alone would read
// back as text anyway, escaping it keeps the files as they always were.
bool readsAsSpecial(const char *s) { return (s[0] == '$' || s[0] == ',' || s[0] == ';') && !s[1]; }

// The symbol's name as the writer puts it, learnt on first sight.
const SymbolText &symbolText(t_jsonwriter *x, t_symbol *s) {
  auto slot = (size_t)((((uintptr_t)s >> 3) * 0x9E3779B97F4A7C15ull) >> 56) % kSymbolSlots;
  SymbolText &t = x->symbols[slot];
  if (t.symbol == s) return t;
  const char *name = s->s_name ? s->s_name : "";
  size_t n = std::strlen(name);
  const auto *p = reinterpret_cast<const unsigned char *>(name);
  bool plain = n <= kEscapeChunk;
  for (size_t i = 0; plain && i < n; ++i) plain = !kEscapes.of[p[i]];
  t.symbol = s;
  t.length = (uint32_t)(plain ? n : 0);
  t.plain = plain;
  t.special = readsAsSpecial(name);
  return t;
}

// n bytes that need no escape, copied to out in words for a short text.
inline char *copyPlain(char *out, const char *text, size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(out, text, 8);
    std::memcpy(out + n - 8, text + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(out, text, 4);
    std::memcpy(out + n - 4, text + n - 4, 4);
  } else if (n < 4) {
    for (size_t i = 0; i < n; ++i) out[i] = text[i];
  } else {
    std::memcpy(out, text, n);
  }
  return out + n;
}

// The separator before an entry, its indentation and the key's opening
// quote, at out.
char *keyOpening(t_jsonwriter *x, char *out) {
  if (x->separate) {
    out[0] = ',';
    out[1] = x->format ? '\n' : ' ';
    out += 2;
  }
  x->separate = 1;
  out = tabsAt(x, out);
  *out++ = '"';
  return out;
}

// The separator before an entry, then its indentation, key and " : ",
// at once for a key that needs no escape or is of up to a chunk.
void entryHead(t_jsonwriter *x, t_symbol *key) {
  const char *name = key && key->s_name ? key->s_name : "";
  const SymbolText *known = key && key->s_name ? &symbolText(x, key) : nullptr;
  size_t n = known && known->plain ? known->length : std::strlen(name);
  char *out = nullptr;
  if (known && known->plain) {
    if (!(out = reserve(x, n + kMaxTabs + 32))) return;
    out = copyPlain(keyOpening(x, out), name, n);
  } else if (n <= kEscapeChunk && (out = reserve(x, n * 6 + kMaxTabs + 32))) {
    const auto *p = reinterpret_cast<const unsigned char *>(name);
    out = escapeRun(keyOpening(x, out), p, p + n);
  } else {
    if (x->separate) put(x, x->format ? ",\n" : ", ", 2);
    x->separate = 1;
    indentation(x);
    putStringN(x, name, n);
    put(x, " : ");
    return;
  }
  std::memcpy(out, "\" : ", 4);
  commit(x, out + 4);
}

void *writeEntry(t_dictionary_entry *e, t_jsonwriter *x) {
  entryHead(x, dictionary_entry_getkey(e));
  t_atom value;
  dictionary_entry_getvalue(e, &value);
  // A substitute value (a special atom, an object without text) still
  // leaves a complete document: its result is not the document's.
  writeValue(x, &value);
  return nullptr;
}

// The element of the order list holding the entry, found by address alone
// (the entry itself may be gone); null when none does.
t_llelem *elementOf(t_linklist *order, t_dictionary_entry *entry) {
  for (t_llelem *e = order ? order->first : nullptr; e; e = e->next)
    if (e->value == entry) return e;
  return nullptr;
}

// The records of a tree are spread over the heap, and waiting for them one
// after another, each found from the last, is most of a write. Before a
// batch of values is written, a look-ahead goes through their trees a step
// at a time in all of them at once: each step reads what the step before
// asked the memory for and asks for the next, so the waits overlap. It
// reads only what writing reads, under the same locks: a dictionary's
// records with its lock taken by trylock (never waiting while any is held,
// so it cannot deadlock), an array's atoms with its read lock so taken, a
// string's text only when the string has no lock; and it lets all go
// before writing begins. A value whose tree it went through to the end is
// written without another look-ahead below it.
inline void ask(const void *p) { __builtin_prefetch(p); }

// An object's record may cross into a second line.
inline void askObject(const void *o) {
  ask(o);
  ask(static_cast<const char *>(o) + 64);
}

class Walk {
 public:
  Walk(t_jsonwriter *x, LookAhead &room)
      : x_(x), room_(room), next_(room.records[0]), end_(room.records[0] + kAheadRecords) {}

  // The values whose trees were gone through to the end, as bits.
  uint32_t run(const t_atom *values, int n) {
    for (int i = 0; i < n; ++i) value(values[i], i);
    int side = 0;
    for (int step = 0; step < kAheadSteps && next_ != room_.records[side]; ++step) {
      const Ahead *now = room_.records[side], *stop = next_;
      side ^= 1;
      next_ = room_.records[side];
      end_ = next_ + kAheadRecords;
      for (; now < stop; ++now) take(*now);
    }
    for (const Ahead *left = room_.records[side]; left < next_; ++left) cut(left->root);
    release();
    uint32_t all = n >= 32 ? ~0u : (1u << n) - 1;
    return all & ~cut_;
  }

 private:
  void cut(int root) { cut_ |= 1u << root; }

  // False (and the value's tree cut) when no more records may be asked for.
  bool add(void *record, int root, Step step) {
    if (next_ == end_ || shares_[root] == kAheadShare) {
      cut(root);
      return false;
    }
    ++shares_[root];
    *next_++ = {record, (uint32_t)root, step};
    return true;
  }

  bool value(const t_atom &a, int root) {
    if (a.a_type != atomtype_obj || !a.a_w.w_obj) return true;
    askObject(a.a_w.w_obj);
    return add(a.a_w.w_obj, root, Step::Value);
  }

  bool hold(void *lock, bool shared) {
    if (held_ == kAheadLocks) return false;
    long err = shared ? systhread_rwlock_tryrdlock(static_cast<t_systhread_rwlock>(lock))
                      : systhread_mutex_trylock(static_cast<t_systhread_mutex>(lock));
    if (err) return false;
    room_.locks[held_++] = {lock, shared};
    return true;
  }

  void release() {
    while (held_) {
      const AheadLock &l = room_.locks[--held_];
      if (l.shared)
        systhread_rwlock_rdunlock(static_cast<t_systhread_rwlock>(l.lock));
      else
        systhread_mutex_unlock(static_cast<t_systhread_mutex>(l.lock));
    }
  }

  // The order list of a dictionary whose records may be read now.
  void order(t_dictionary *d, int root) {
    if (!d->order) return;
    ask(&d->order->first);
    add(d, root, Step::DictionaryOrder);
  }

  void take(const Ahead &a) {
    switch (a.step) {
      case Step::Value:
        object(static_cast<t_object *>(a.record), a.root);
        return;
      case Step::DictionaryLock: {
        auto *d = static_cast<t_dictionary *>(a.record);
        if (!hold(__atomic_load_n(&d->mutex, __ATOMIC_ACQUIRE), false)) return cut(a.root);
        order(d, a.root);
        return;
      }
      case Step::DictionaryOrder: {
        t_llelem *e = static_cast<t_dictionary *>(a.record)->order->first;
        if (e) {
          ask(e);
          add(e, a.root, Step::Element);
        }
        return;
      }
      case Step::Element: {
        auto *e = static_cast<t_llelem *>(a.record);
        if (e->next) {
          ask(e->next);
          add(e->next, a.root, Step::Element);
        }
        if (e->value) {
          ask(e->value);
          add(e->value, a.root, Step::Entry);
        }
        return;
      }
      case Step::Entry:
        value(static_cast<t_dictionary_entry *>(a.record)->value, a.root);
        return;
      case Step::Atoms: {
        auto *array = static_cast<t_atomarray *>(a.record);
        for (t_atom_long i = 0; i < array->count && value(array->atoms[i], a.root); ++i) {
        }
        return;
      }
    }
  }

  void object(t_object *o, int root) {
    if (!atom_objectisliving(o) || !o->o_messlist) return;
    t_class *c = zel::classes::fromObject(o);
    const KernelClasses &kernel = x_->kernel;
    if (c == kernel.dictionary) {
      auto *d = reinterpret_cast<t_dictionary *>(o);
      if (!d->locked) return order(d, root);
      t_systhread_mutex m = __atomic_load_n(&d->mutex, __ATOMIC_ACQUIRE);
      if (!m) return cut(root);
      ask(m);
      add(d, root, Step::DictionaryLock);
    } else if (c == kernel.array) {
      auto *array = reinterpret_cast<t_atomarray *>(o);
      if (t_systhread_rwlock lock = zel::atomarray::lockOf(array))
        if (!hold(lock, true)) return cut(root);
      if (!array->atoms || array->count <= 0) return;
      // Its first lines: the short lists of a patcher fit in them.
      const char *atoms = reinterpret_cast<const char *>(array->atoms);
      size_t bytes = (size_t)array->count * sizeof(t_atom);
      for (size_t at = 0; at < bytes && at < 512; at += 64) ask(atoms + at);
      ask(atoms + bytes - 1);
      add(array, root, Step::Atoms);
    } else if (c == kernel.string) {
      auto *s = reinterpret_cast<t_string *>(o);
      if (!zel::string::lockingOn(s) && s->text) ask(s->text);
    }
  }

  t_jsonwriter *x_;
  LookAhead &room_;
  Ahead *next_;
  Ahead *end_;
  int held_ = 0;
  int shares_[32] = {};
  uint32_t cut_ = 0;
};

// The values' trees asked of the memory (unless a look-ahead above went
// through them already): the values gone through to the end, as bits, all
// of them when none was needed.
uint32_t lookAhead(t_jsonwriter *x, const t_atom *values, int n) {
  if (x->ahead_done || n <= 0) return ~0u;
  if (!x->ahead) {
    x->ahead = static_cast<LookAhead *>(sysmem_newptr(sizeof(LookAhead)));
    if (!x->ahead) return 0;
  }
  return Walk(x, *x->ahead).run(values, n);
}

// Writes a value of a batch the look-ahead went through (bit set) with no
// look-ahead below it.
t_zel_err writeAhead(t_jsonwriter *x, const t_atom *a, bool done) {
  t_atom_long saved = x->ahead_done;
  if (done) x->ahead_done = 1;
  t_zel_err err = writeValue(x, a);
  x->ahead_done = saved;
  return err;
}

// Entries are taken from the order list this many at a time.
constexpr int kEntryBatch = 16;

// A kernel dictionary's entries in key order, read from its order list's
// records under the dictionary's lock, which every change of that list
// takes: no call and no list lock per entry. Outside code the writer calls
// (a method of another class) may change the dictionary while a value is
// written; the walk then finds its place again by address, going on after
// the entry written, else at the first of the entries found after it that
// is still there, else stopping.
void writeEntries(t_jsonwriter *x, t_dictionary *d) {
  zel::dictionary::Lock hold(d);
  t_llelem *e = d->order ? d->order->first : nullptr;
  while (e) {
    // One entry more than is written, to know where the next batch starts.
    t_dictionary_entry *entries[kEntryBatch + 1];
    t_llelem *elements[kEntryBatch + 1];
    int found = 0;
    for (; e && found <= kEntryBatch; e = e->next) {
      if (!e->value) continue;
      elements[found] = e;
      entries[found] = static_cast<t_dictionary_entry *>(e->value);
      ask(entries[found]);
      ++found;
    }
    int count = found > kEntryBatch ? kEntryBatch : found;
    e = found > kEntryBatch ? elements[kEntryBatch] : nullptr;
    t_atom values[kEntryBatch];
    for (int i = 0; i < count; ++i) values[i] = entries[i]->value;
    uint32_t done = lookAhead(x, values, count);
    for (int i = 0; i < count; ++i) {
      t_dictionary_entry *entry = entries[i];
      entryHead(x, entry->key);
      t_atom_long calls = x->outside;
      writeAhead(x, &values[i], done >> i & 1);
      if (x->outside == calls) continue;
      if (t_llelem *at = elementOf(d->order, entry)) {
        e = at->next;
      } else {
        e = nullptr;
        for (int j = i + 1; j < found && !e; ++j) e = elementOf(d->order, entries[j]);
      }
      break;
    }
  }
}

t_zel_err writeObject(t_jsonwriter *x, t_dictionary *d, bool kernel = true) {
  if (!enter(x)) return KERR_GENERIC;
  if (char *out = reserve(x, kMaxTabs + 24)) {
    out = tabsAt(x, out);
    out[0] = '{';
    out[1] = x->format ? '\n' : ' ';
    commit(x, out + 2);
  }
  ++x->indent;
  t_atom_long saved = x->separate;
  x->separate = 0;
  if (kernel)
    writeEntries(x, d);
  else
    dictionary_funall(d, asMethod(writeEntry), x);
  x->separate = saved;
  --x->indent;
  if (char *out = reserve(x, kMaxTabs + 24)) {
    const char end = x->format ? '\n' : ' ';
    *out++ = end;
    out = tabsAt(x, out);
    out[0] = '}';
    out[1] = end;
    commit(x, out + 2);
  }
  --x->depth;
  return KERR_NONE;
}

// An array's values, looked ahead at this many at a time.
constexpr long kAtomBatch = 32;

void writeAtoms(t_jsonwriter *x, long count, const t_atom *atoms) {
  if (!atoms || count <= 0) return;
  ++x->indent;
  for (long i = 0; i < count; i += kAtomBatch) {
    int n = (int)(count - i < kAtomBatch ? count - i : kAtomBatch);
    uint32_t done = lookAhead(x, atoms + i, n);
    for (int j = 0; j < n; ++j) {
      if (i + j) put(x, ", ");
      writeAhead(x, atoms + i + j, done >> j & 1);
    }
  }
  --x->indent;
}

t_zel_err writeArray(t_jsonwriter *x, t_object *array) {
  if (!enter(x)) return KERR_GENERIC;
  put(x, "[ ");
  if (atom_objectisliving(array) && object_class(array) == x->kernel.array) {
    // Its own atoms, read under its lock: the copy "copyatoms" gives, without copying.
    auto *a = reinterpret_cast<t_atomarray *>(array);
    zel::sys::RwHold reading(zel::atomarray::lockOf(a), zel::sys::RwHold::Read);
    writeAtoms(x, (long)a->count, a->atoms);
  } else {
    long count = 0;
    t_atom *atoms = nullptr;
    ++x->outside;
    object_method(array, symCopyatoms(), &count, &atoms);
    writeAtoms(x, count, atoms);
    sysmem_freeptr(atoms);
  }
  put(x, " ]");
  --x->depth;
  return KERR_NONE;
}

// A text that reads as a special atom was written escaped; it goes back so.
// Only a text beginning with one of ";,$" can.
void putText(t_jsonwriter *x, const char *text, size_t n) {
  bool special = text && (text[0] == ';' || text[0] == ',' || text[0] == '$') &&
                 specialAtom(text, (t_atom_long)strnlen(text, n), nullptr);
  putStringN(x, text, text ? n : 0, 0, special);
}

void putText(t_jsonwriter *x, const char *text) { putText(x, text, text ? std::strlen(text) : 0); }

// A kernel string's text, read under its lock.
void putKernelString(t_jsonwriter *x, t_string *s) {
  zel::sys::RwHold reading(zel::string::lockOf(s), zel::sys::RwHold::Read);
  putText(x, s->text, s->text ? (size_t)s->length : 0);
}

t_zel_err writeObjectValue(t_jsonwriter *x, const t_atom *a) {
  t_object *o = a->a_w.w_obj;
  if (!atom_objectisliving(o) || !o->o_messlist) {
    putString(x, "");
    return KERR_GENERIC;
  }
  // The kernel's own classes by their records first; other classes by name.
  t_class *c = zel::classes::fromObject(o);
  const KernelClasses &kernel = x->kernel;
  if (c == kernel.dictionary) return writeObject(x, reinterpret_cast<t_dictionary *>(o));
  if (c == kernel.array) return writeArray(x, o);
  if (c == kernel.string) {
    putKernelString(x, reinterpret_cast<t_string *>(o));
    return KERR_NONE;
  }
  if (holdsClass(*a, symDictionary())) return writeObject(x, reinterpret_cast<t_dictionary *>(o), false);
  if (holdsClass(*a, symAtomarray())) return writeArray(x, o);
  t_symbol *name = object_classname(o);
  if (name == symString()) {
    ++x->outside;
    putText(x, static_cast<const char *>(object_method(o, symGetptr())));
    return KERR_NONE;
  }
  putString(x, name ? name->s_name : "");
  return KERR_GENERIC;
}

t_zel_err writeValue(t_jsonwriter *x, const t_atom *a) {
  char text[64];
  switch (a->a_type) {
    case atomtype_nothing:
      put(x, "null");
      return KERR_NONE;
    case atomtype_long:
      putLong(x, a->a_w.w_long);
      return KERR_NONE;
    case atomtype_float:
      if (!std::isfinite(a->a_w.w_float)) {
        object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        put(x, "0.0");
      } else {
        putFloat(x, a->a_w.w_float);
      }
      return KERR_NONE;
    case atomtype_sym: {
      t_symbol *sym = a->a_w.w_sym;
      if (!sym || !sym->s_name) {
        putString(x, "");
        return KERR_NONE;
      }
      const SymbolText &t = symbolText(x, sym);
      if (!t.plain || t.special) {
        putString(x, sym->s_name, 0, t.special);
      } else if (char *out = reserve(x, t.length + 2)) {
        *out++ = '"';
        out = copyPlain(out, sym->s_name, t.length);
        *out++ = '"';
        commit(x, out);
      }
      return KERR_NONE;
    }
    case atomtype_obj:
      return writeObjectValue(x, a);
    case atomtype_semi:
      putString(x, ";");
      return KERR_GENERIC;
    case atomtype_comma:
      putString(x, ",");
      return KERR_GENERIC;
    case atomtype_dollar:
      std::snprintf(text, sizeof text, "$%lld", (long long)a->a_w.w_long);
      putString(x, text);
      return KERR_GENERIC;
    case atomtype_dollsym:
      if (a->a_w.w_sym)
        putString(x, a->a_w.w_sym->s_name, '$');
      else
        putString(x, "");
      return KERR_GENERIC;
    default:
      object_post(nullptr, "jsonwriter_writeatom: unsupported atom type: %d", (int)a->a_type);
      put(x, "null");
      return KERR_GENERIC;
  }
}

t_zel_err finish(t_jsonwriter *x, t_zel_err err) {
  settle(x);
  return x->failed ? (t_zel_err)KERR_GENERIC : err;
}

}  // namespace
}  // namespace zel::json

using namespace zel::json;
using zel::asMethod;

extern "C" {

void jsonwriter_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    t_class *c = writerClass();
    zel::classes::addCantMethods(c, {
        {"writedictionary", asMethod(jsonwriter_writedictionary)},
        {"writeatomarray", asMethod(jsonwriter_writeatomarray)},
        {"writeatom", asMethod(jsonwriter_writeatom)},
        {"getoutput", asMethod(jsonwriter_getoutput)},
        {"detachoutput", asMethod(jsonwriter_detachoutput)},
    });
    if (t_object *attr = attr_offset_new("format", ps_long, 0, nullptr, nullptr,
                                         (long)offsetof(t_jsonwriter, format)))
      class_addattr(c, attr);
    class_register(ps_nobox, c);
  });
}

t_jsonwriter *jsonwriter_new(void) {
  jsonwriter_initclass();
  auto *x = static_cast<t_jsonwriter *>(object_alloc(writerClass()));
  if (!x) return nullptr;
  x->output = sysmem_newhandleclear(1);
  if (!x->output) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->format = 1;
  x->kernel = kernelClasses();
  begin(x);
  return x;
}

void jsonwriter_free(t_jsonwriter *x) {
  if (!x) return;
  sysmem_freeptr(x->ahead);
  x->ahead = nullptr;
  if (!x->detached) sysmem_freehandle(x->output);
  x->output = nullptr;
}

t_zel_err jsonwriter_writedictionary(t_jsonwriter *x, t_dictionary *d) {
  if (!x || !d) return KERR_GENERIC;
  begin(x);
  return finish(x, writeObject(x, d));
}

t_zel_err jsonwriter_writeatomarray(t_jsonwriter *x, t_object *array) {
  if (!x || !array) return KERR_GENERIC;
  begin(x);
  return finish(x, writeArray(x, array));
}

t_zel_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a) {
  if (!x || !a) return KERR_GENERIC;
  begin(x);
  return finish(x, writeValue(x, a));
}

t_zel_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *out) {
  if (!x || !out || !x->output) return KERR_GENERIC;
  // Asked for in the middle of a write too (by a method the writer
  // called), the text so far is what is given, and the cursor follows the
  // handle wherever the resize moved it.
  settle(x);
  sysmem_resizehandle(x->output, x->length + 1);
  begin(x);
  *out = x->output;
  return KERR_NONE;
}

t_zel_err jsonwriter_detachoutput(t_jsonwriter *x, long flag) {
  if (!x) return KERR_GENERIC;
  x->detached = flag;
  return KERR_NONE;
}

long illegalfloat(double x) { return std::isfinite(x) ? 0 : 1; }

}  // extern "C"
