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
};

namespace zel::json {
namespace {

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

// The kernel's own classes, which the writer reads by their records.
struct KernelClasses {
  t_class *dictionary = zel::dictionary::dictionaryClass();
  t_class *array = zel::atomarray::arrayClass();
  t_class *string = zel::string::stringClass();
};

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

// Whether none of eight bytes needs an escape: no control byte, quote,
// backslash or 0x7F (exact tests for a byte below 0x20 and for equal bytes).
inline bool plainWord(const unsigned char *p) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  uint64_t w;
  std::memcpy(&w, p, 8);
  auto zeroByte = [](uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  uint64_t below = (w - kOnes * 0x20) & ~w & kHighs;
  return !(below | zeroByte(w ^ (kOnes * '"')) | zeroByte(w ^ (kOnes * '\\')) | zeroByte(w ^ (kOnes * 0x7F)));
}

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
// were); a shorter rest byte by byte.
char *escapeRun(char *out, const unsigned char *&p, const unsigned char *stop) {
  const unsigned char *const start = p;
  for (;;) {
    while (stop - p >= 8 && plainWord(p)) {
      std::memcpy(out, p, 8);
      out += 8;
      p += 8;
    }
    if (stop - p < 8) {
      if (p == stop) return out;
      if (stop - start >= 8 && plainWord(stop - 8)) {
        std::memcpy(out - (8 - (stop - p)), stop - 8, 8);
        out += stop - p;
        p = stop;
        return out;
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

// The separator before an entry, then its indentation, key and " : ",
// at once for a key of up to a chunk.
void entryHead(t_jsonwriter *x, t_symbol *key) {
  const char *name = key && key->s_name ? key->s_name : "";
  size_t n = std::strlen(name);
  char *out = n <= kEscapeChunk ? reserve(x, n * 6 + kMaxTabs + 32) : nullptr;
  if (!out) {
    if (x->separate) put(x, x->format ? ",\n" : ", ", 2);
    x->separate = 1;
    indentation(x);
    putStringN(x, name, n);
    put(x, " : ");
    return;
  }
  if (x->separate) {
    out[0] = ',';
    out[1] = x->format ? '\n' : ' ';
    out += 2;
  }
  x->separate = 1;
  out = tabsAt(x, out);
  *out++ = '"';
  const auto *p = reinterpret_cast<const unsigned char *>(name);
  out = escapeRun(out, p, p + n);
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

// What writing an object reads first, asked of the memory early: the
// records of a tree are spread over the heap, and waiting for them one
// after another is most of a write.
inline void prefetchValue(const t_atom &a) {
  if (a.a_type == atomtype_obj && a.a_w.w_obj) __builtin_prefetch(a.a_w.w_obj);
}

// Then, once a dictionary is at hand, its lock, which its writing takes
// first. Only what is read atomically is followed: the other records of a
// value may be changing under its own lock, which is not held yet.
inline void prefetchInside(const t_atom &a) {
  t_object *o = a.a_type == atomtype_obj ? a.a_w.w_obj : nullptr;
  if (!atom_objectisliving(o) || !o->o_messlist || zel::classes::fromObject(o) != kernelClasses().dictionary) return;
  __builtin_prefetch(__atomic_load_n(&reinterpret_cast<t_dictionary *>(o)->mutex, __ATOMIC_RELAXED));
}

// Entries are taken from the order list this many at a time, each asked
// of the memory as it is found.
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
      __builtin_prefetch(entries[found]);
      ++found;
    }
    int count = found > kEntryBatch ? kEntryBatch : found;
    e = found > kEntryBatch ? elements[kEntryBatch] : nullptr;
    for (int i = 0; i < count && i < 2; ++i) prefetchValue(entries[i]->value);
    if (count) prefetchInside(entries[0]->value);
    for (int i = 0; i < count; ++i) {
      t_dictionary_entry *entry = entries[i];
      if (i + 2 < count) prefetchValue(entries[i + 2]->value);
      if (i + 1 < count) prefetchInside(entries[i + 1]->value);
      entryHead(x, entry->key);
      t_atom value = entry->value;
      t_atom_long calls = x->outside;
      writeValue(x, &value);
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

void writeAtoms(t_jsonwriter *x, long count, const t_atom *atoms) {
  if (!atoms || count <= 0) return;
  ++x->indent;
  for (long i = 0; i < count; ++i) {
    if (i) put(x, ", ");
    if (i + 2 < count) prefetchValue(atoms[i + 2]);
    if (i + 1 < count) prefetchInside(atoms[i + 1]);
    writeValue(x, atoms + i);
  }
  --x->indent;
}

t_zel_err writeArray(t_jsonwriter *x, t_object *array) {
  if (!enter(x)) return KERR_GENERIC;
  put(x, "[ ");
  if (atom_objectisliving(array) && object_class(array) == kernelClasses().array) {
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

// Symbols of one "$", "," or ";" are written escaped; "$" alone would read
// back as text anyway, escaping it keeps the files as they always were.
bool readsAsSpecial(const char *s) { return (s[0] == '$' || s[0] == ',' || s[0] == ';') && !s[1]; }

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
  const KernelClasses &kernel = kernelClasses();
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
      if (illegalfloat(a->a_w.w_float)) {
        object_warn(nullptr, "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0");
        put(x, "0.0");
      } else {
        putFloat(x, a->a_w.w_float);
      }
      return KERR_NONE;
    case atomtype_sym: {
      const char *s = a->a_w.w_sym ? a->a_w.w_sym->s_name : "";
      putString(x, s, 0, readsAsSpecial(s));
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
  begin(x);
  return x;
}

void jsonwriter_free(t_jsonwriter *x) {
  if (!x) return;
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
