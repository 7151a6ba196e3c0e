// The JSON reader: a character-class and state-table machine in the manner
// of JSON_checker, with a stack of partial values, line and column tracking
// for its messages, and a token that is a span of the text until an escape
// or a skipped byte makes it a copy. Keys become symbols, value strings
// t_string objects; objects become read-only dictionaries, made and filled
// when they close (their pairs wait in their stack entry), with the slot
// count their opening would have found for large texts.
//
// The table decides every byte; where it would keep the state for a run of
// bytes (the body of a string, the digits of a number, blanks), the parse
// steps over the run at once with the same effect on token, line and
// column, so each byte costs one table look-up or less. A string that
// opens, runs and closes at once, a number and the comma after it, and a
// key with its colon are each taken in one step, as the table would take
// them byte by byte; keys come from a cache of the keys this parse met.
//
// A text that ends inside its value fails rather than succeeding with
// nothing; nesting stops at JSON_MAX_DEPTH, since freeing and writing the
// values recurse; a "\u" surrogate pair becomes one four-byte UTF-8
// sequence.

#include "zel/jsonreader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "kernel/core/class_internal.h"
#include "kernel/core/atomarray_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/json_internal.h"
#include "kernel/data/string_internal.h"
#include "kernel/sys/sysmem_failures.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace zel::json {
class KeyCache;
}

struct _jsonreader {
  t_object ob;
  const char *text;
  t_atom_long length;
  t_atom_long position;
  int32_t state;
  t_symbol *key;
  t_atom_long result;
  t_atom_long line;
  t_atom_long linestart;
  t_atom_long column;
  t_atom_long stopmode;
  char *token;
  t_atom_long tokenlength;
  t_atom_long tokencapacity;
  t_atom_long escaped;
  t_atom_long nosizing;
  // Open objects and arrays, the refusal of deeper ones, the value of
  // the "\u" escape being read, and a high surrogate just written.
  t_atom_long depth;
  t_atom_long toodeep;
  t_atom_long outofmemory;  // the last parse stopped for want of memory
  uint32_t hex;
  uint32_t high;
  t_atom_long highend;
  // The arrays a deferring parse leaves as text, else null; the key cache
  // their elements' parses share.
  zel::json::Deferral *deferral;
  zel::json::KeyCache *elementkeys;
};

namespace zel::json {
namespace {

using zel::asMethod;

struct StackEntry {
  t_object ob;
  t_jsonreader *reader;
  int32_t mode;
  t_atom_long count;
  t_atom *atoms;
  t_atom_long capacity;
  // Beyond the fields above, for a dictionary entry, whose atoms are the
  // pairs of its object (key symbol, value) until it closes: where the
  // object opened, and its slot count, or kLater until it closes.
  t_atom_long opened;
  long slots;
  // For an array a deferring parse leaves as text, its key's place in the
  // deferral plus one; else 0.
  int32_t deferred;
};

// The token block a long text starts with; it doubles as tokens need.
constexpr t_atom_long kTokenRoom = 8192;

// A slot count told when the object closes.
constexpr long kLater = -2;
// From this many colons one level inside, an object gets more slots.
constexpr t_atom_long kSizedColons = 500;

enum Mode : int32_t {
  kUnknown = 0,
  kDone = 1,
  kDictionary = 2,
  kKey = 3,
  kDictValue = 5,
  kArray = 9,
};

const char *const kModeNames[] = {"unknown", "done", "dictionary", "key", "string",
                                  "dictvalue", "value", "number", "string", "array"};

// ---- character classes and the state table

enum Class : int8_t {
  C_SPACE, C_WHITE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA, C_QUOTE, C_BACKS, C_SLASH,
  C_PLUS, C_MINUS, C_POINT, C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C, C_LOW_D, C_LOW_E, C_LOW_F,
  C_LOW_L, C_LOW_N, C_LOW_R, C_LOW_S, C_LOW_T, C_LOW_U, C_ABCDF, C_E, C_ETC,
  kClasses,
  kSkipped = -1,
  kNbsp = -2,  // white or other, by the bytes before it
};

// The states, numbered as the error messages and stop states report them.
enum State : int8_t {
  S_START = 0,        // before the top-level value
  S_OBJECT = 1,       // "{" read: a key or "}"
  S_ARRAY = 2,        // "[" read: a value or "]"
  S_STRING = 3,       // inside a string
  S_ESCAPE = 4,       // after a backslash
  S_HEX1 = 5,         // "\u" and the first to fourth hex digit
  S_HEX2 = 6,
  S_HEX3 = 7,
  S_HEX4 = 8,
  S_VALUE_END = 9,    // after a value: "," or a closing bracket
  S_T = 10,           // "t", "tr", "tru"
  S_TR = 11,
  S_TRU = 12,
  S_F = 13,           // "f" to "fals"
  S_FA = 14,
  S_FAL = 15,
  S_FALS = 16,
  S_N = 17,           // "n", "nu", "nul"
  S_NU = 18,
  S_NUL = 19,
  S_MINUS = 20,       // a number: its sign, a leading zero, integer digits,
  S_ZERO = 21,        // fraction digits, exponent mark, sign and digits
  S_INTEGER = 22,
  S_FRACTION = 23,
  S_EXPONENT_MARK = 24,
  S_EXPONENT_SIGN = 25,
  S_EXPONENT = 26,
  S_COLON = 27,       // a key read: ":" expected
  S_VALUE = 28,       // a value expected (after ":" or ",")
  S_KEY = 29,         // a key expected (after ",")
  kStates
};

// What the table gives instead of a state: an error, or an action, coded as
// the negative numbers the stop state reports after a number.
enum Action : int8_t {
  A_ERROR = -1,
  A_COLON = -2,         // ":": the key becomes the current key
  A_COMMA = -3,         // ",": the next element or key
  A_QUOTE = -4,         // a closing quote: the string's atom
  A_ARRAY_END = -5,     // "]"
  A_ARRAY_BEGIN = -6,   // "["
  A_OBJECT_END = -7,    // "}" after a value
  A_OBJECT_BEGIN = -8,  // "{"
  A_EMPTY_END = -9,     // "}" of an empty object
};

struct Tables {
  int8_t cls[256];
  int8_t next[kStates][kClasses];
  // Bytes a string's body takes as they are: not the quote, the backslash,
  // a control byte, 0x7F, 0xA0 or NUL; and of those, the ones a run takes
  // without a look, which are not the braces and the colon, whose place the
  // census of braces needs to know of.
  bool plain[256];
  bool unmarked[256];
};

void fill(int8_t *row, std::initializer_list<int> classes, int8_t to) {
  for (int c : classes) row[c] = to;
}

void classTable(Tables &t) {
  for (int b = 0; b < 256; ++b) {
    if (b < 0x20 || b == 0x7F) t.cls[b] = kSkipped;
    else if (b >= 0x80) t.cls[b] = C_ETC;
    else if (b >= 'A' && b <= 'D') t.cls[b] = C_ABCDF;
    else t.cls[b] = C_ETC;
  }
  t.cls[0x09] = t.cls[0x0A] = t.cls[0x0D] = C_WHITE;
  t.cls[0xA0] = kNbsp;
  const char *marks = " {}[]:,\"\\/+-.0";
  const int8_t markClasses[] = {C_SPACE, C_LCURB, C_RCURB, C_LSQRB, C_RSQRB, C_COLON, C_COMMA,
                                C_QUOTE, C_BACKS, C_SLASH, C_PLUS, C_MINUS, C_POINT, C_ZERO};
  for (int i = 0; marks[i]; ++i) t.cls[(unsigned char)marks[i]] = markClasses[i];
  for (int d = '1'; d <= '9'; ++d) t.cls[d] = C_DIGIT;
  const char *letters = "abcdeflnrstu";
  for (int i = 0; letters[i]; ++i) t.cls[(unsigned char)letters[i]] = (int8_t)(C_LOW_A + i);
  t.cls[(unsigned char)'F'] = C_ABCDF;
  t.cls[(unsigned char)'E'] = C_E;
  for (int b = 0; b < 256; ++b) {
    t.plain[b] = t.cls[b] >= 0 && b != '"' && b != '\\' && t.cls[b] != C_WHITE;
    t.unmarked[b] = t.plain[b] && b != '{' && b != '}' && b != ':';
  }
}

// The letters of a literal after its first: each state takes its letter to
// the next state, the last to S_VALUE_END. The classes are made first.
void literal(Tables &t, std::initializer_list<int8_t> states, const char *letters) {
  const int8_t *s = states.begin();
  for (size_t i = 0; i < states.size(); ++i)
    t.next[s[i]][t.cls[(unsigned char)letters[i]]] = i + 1 < states.size() ? s[i + 1] : (int8_t)S_VALUE_END;
}

void stateTable(Tables &t) {
  for (auto &row : t.next)
    for (int8_t &to : row) to = A_ERROR;
  const std::initializer_list<int> white = {C_SPACE, C_WHITE};
  const std::initializer_list<int> digits = {C_ZERO, C_DIGIT};
  const std::initializer_list<int> hex = {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C,
                                          C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_E};
  auto valueStart = [&](int8_t *row, int8_t self) {
    fill(row, white, self);
    row[C_LCURB] = A_OBJECT_BEGIN;
    row[C_LSQRB] = A_ARRAY_BEGIN;
    row[C_QUOTE] = S_STRING;
    row[C_MINUS] = S_MINUS;
    row[C_ZERO] = S_ZERO;
    row[C_DIGIT] = S_INTEGER;
    row[C_LOW_F] = S_F;
    row[C_LOW_N] = S_N;
    row[C_LOW_T] = S_T;
  };
  auto valueEnd = [&](int8_t *row) {
    fill(row, white, S_VALUE_END);
    row[C_RCURB] = A_OBJECT_END;
    row[C_RSQRB] = A_ARRAY_END;
    row[C_COMMA] = A_COMMA;
  };
  fill(t.next[S_START], white, S_START);
  t.next[S_START][C_LCURB] = A_OBJECT_BEGIN;
  t.next[S_START][C_LSQRB] = A_ARRAY_BEGIN;
  fill(t.next[S_OBJECT], white, S_OBJECT);
  t.next[S_OBJECT][C_RCURB] = A_EMPTY_END;
  t.next[S_OBJECT][C_QUOTE] = S_STRING;
  valueStart(t.next[S_ARRAY], S_ARRAY);
  t.next[S_ARRAY][C_RSQRB] = A_ARRAY_END;
  for (int c = 0; c < kClasses; ++c) t.next[S_STRING][c] = S_STRING;
  t.next[S_STRING][C_QUOTE] = A_QUOTE;
  t.next[S_STRING][C_BACKS] = S_ESCAPE;
  t.next[S_STRING][C_WHITE] = A_ERROR;
  fill(t.next[S_ESCAPE], {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T}, S_STRING);
  t.next[S_ESCAPE][C_LOW_U] = S_HEX1;
  fill(t.next[S_HEX1], hex, S_HEX2);
  fill(t.next[S_HEX2], hex, S_HEX3);
  fill(t.next[S_HEX3], hex, S_HEX4);
  fill(t.next[S_HEX4], hex, S_STRING);
  valueEnd(t.next[S_VALUE_END]);
  literal(t, {S_T, S_TR, S_TRU}, "rue");
  literal(t, {S_F, S_FA, S_FAL, S_FALS}, "alse");
  literal(t, {S_N, S_NU, S_NUL}, "ull");
  t.next[S_MINUS][C_ZERO] = S_ZERO;
  t.next[S_MINUS][C_DIGIT] = S_INTEGER;
  valueEnd(t.next[S_ZERO]);
  t.next[S_ZERO][C_POINT] = S_FRACTION;
  fill(t.next[S_ZERO], {C_LOW_E, C_E}, S_EXPONENT_MARK);
  valueEnd(t.next[S_INTEGER]);
  t.next[S_INTEGER][C_POINT] = S_FRACTION;
  fill(t.next[S_INTEGER], digits, S_INTEGER);
  fill(t.next[S_INTEGER], {C_LOW_E, C_E}, S_EXPONENT_MARK);
  valueEnd(t.next[S_FRACTION]);
  fill(t.next[S_FRACTION], digits, S_FRACTION);
  fill(t.next[S_FRACTION], {C_LOW_E, C_E}, S_EXPONENT_MARK);
  fill(t.next[S_EXPONENT_MARK], {C_PLUS, C_MINUS}, S_EXPONENT_SIGN);
  fill(t.next[S_EXPONENT_MARK], digits, S_EXPONENT);
  fill(t.next[S_EXPONENT_SIGN], digits, S_EXPONENT);
  valueEnd(t.next[S_EXPONENT]);
  fill(t.next[S_EXPONENT], digits, S_EXPONENT);
  fill(t.next[S_COLON], white, S_COLON);
  t.next[S_COLON][C_COLON] = A_COLON;
  valueStart(t.next[S_VALUE], S_VALUE);
  fill(t.next[S_KEY], white, S_KEY);
  t.next[S_KEY][C_QUOTE] = S_STRING;
}

Tables makeTables() {
  Tables t{};
  classTable(t);
  stateTable(t);
  return t;
}

const Tables &tables() {
  static const Tables t = makeTables();
  return t;
}

// A byte 0xA0 is "other" inside a multi-byte UTF-8 sequence, white space
// when it stands alone.
int8_t nbspClass(const unsigned char *text, t_atom_long pos) {
  auto at = [&](t_atom_long back) -> unsigned { return pos - back >= 0 ? text[pos - back] : 0; };
  unsigned b1 = at(1), b2 = at(2), b3 = at(3);
  bool lead2 = (b1 & 0xE0) == 0xC0 || (b1 & 0xF0) == 0xE0 || (b1 & 0xF8) == 0xF0;
  bool lead3 = (b1 & 0xC0) == 0x80 && ((b2 & 0xF0) == 0xE0 || (b2 & 0xF8) == 0xF0);
  bool lead4 = (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && (b3 & 0xF8) == 0xF0;
  return lead2 || lead3 || lead4 ? C_ETC : C_WHITE;
}

inline bool isNumberState(int s) { return s >= S_MINUS && s <= S_EXPONENT; }
inline bool isBlank(unsigned char c) { return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r'); }
inline bool isHexState(int s) { return s >= S_HEX1 && s <= S_HEX4; }
// The number states a value may end in.
inline bool endsNumber(int s) { return s == S_ZERO || s == S_INTEGER || s == S_FRACTION || s == S_EXPONENT; }

// ---- stack entries

void entryFree(StackEntry *e) {
  if (e->reader && e->reader->result != 0)
    for (t_atom_long i = 0; i < e->count; ++i)
      if (e->atoms[i].a_type == atomtype_obj && e->atoms[i].a_w.w_obj) freeobject(e->atoms[i].a_w.w_obj);
  sysmem_freeptr(e->atoms);
  e->atoms = nullptr;
  e->count = e->capacity = 0;
}

t_class *entryClass() {
  static t_class *const c = class_new("jsonreader_stack_entry", nullptr, asMethod(entryFree),
                                      sizeof(StackEntry), nullptr, atomtype_cant, 0);
  return c;
}

t_class *readerClass() {
  static t_class *const c = class_new("jsonreader", asMethod(jsonreader_new), asMethod(jsonreader_free),
                                      sizeof(t_jsonreader), nullptr, atomtype_cant, 0);
  return c;
}

bool roomFor(StackEntry *e, t_atom_long n);

inline bool append(StackEntry *e, const t_atom &a) {
  if (e->count == e->capacity && !roomFor(e, 1)) return false;
  e->atoms[e->count++] = a;
  return true;
}

void freeAtom(const t_atom &a) {
  if (a.a_type == atomtype_obj && a.a_w.w_obj) freeobject(a.a_w.w_obj);
}

// Room for n atoms more than the entry holds, the atoms doubling; false
// without memory.
bool roomFor(StackEntry *e, t_atom_long n) {
  if (e->capacity - e->count >= n) return true;
  t_atom_long room = e->capacity ? e->capacity * 2 : 8;
  while (room - e->count < n) room *= 2;
  auto *grown = static_cast<t_atom *>(sysmem_resizeptr(e->atoms, (t_ptr_uint)room * sizeof(t_atom)));
  if (!grown) return false;
  e->atoms = grown;
  e->capacity = room;
  return true;
}

// The slot count of a dictionary with `colons` colons one level inside.
long slotsForColons(t_atom_long colons) {
  if (colons < kSizedColons) return 0;
  if (colons < 10000) return 113;
  if (colons < 50000) return 557;
  return 1997;
}

// ---- numbers

// The digits of an integer token (a sign and at most 18 digits, which
// cannot overflow) as "%lld" reads them; false for longer tokens.
bool shortInteger(const char *s, t_atom_long n, t_atom_long *out) {
  bool negative = n > 0 && s[0] == '-';
  t_atom_long i = negative ? 1 : 0;
  if (n - i < 1 || n - i > 18) return false;
  int64_t v = 0;
  for (; i < n; ++i) v = v * 10 + (s[i] - '0');
  *out = negative ? -v : v;
  return true;
}

// A float token whose digits fit 53 bits and whose decimal exponent is at
// most 22 in size: one multiplication or division of two exact doubles,
// rounded once, which is the value "%lf" reads. False for every other form
// (and for a mark without exponent digits), which the library then reads.
const double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

bool shortFloat(const char *s, t_atom_long n, double *out) {
  t_atom_long i = 0;
  bool negative = n > 0 && s[0] == '-';
  if (negative) ++i;
  uint64_t m = 0;
  int digits = 0, fraction = 0;
  // The digits before the point, then those after it.
  for (int part = 0; part < 2; ++part) {
    for (; i < n && (unsigned)(s[i] - '0') < 10u; ++i) {
      if (++digits > 19) return false;
      m = m * 10 + (uint64_t)(s[i] - '0');
      fraction += part;
    }
    if (part == 0 && (i == n || s[i] != '.')) break;
    if (part == 0) ++i;
  }
  if (digits == 0) return false;
  int exponent = 0;
  if (i < n) {
    ++i;  // the mark
    bool down = i < n && s[i] == '-';
    if (i < n && (s[i] == '-' || s[i] == '+')) ++i;
    if (i == n || n - i > 4) return false;
    for (; i < n; ++i) exponent = exponent * 10 + (s[i] - '0');
    if (down) exponent = -exponent;
  }
  int e10 = exponent - fraction;
  double v;
  if (m == 0)
    v = 0.0;
  else if (m >= (1ull << 53) || e10 < -22 || e10 > 22)
    return false;
  else
    v = e10 >= 0 ? (double)m * kPowers[e10] : (double)m / kPowers[-e10];
  *out = negative ? -v : v;
  return true;
}

// A number of the usual form at pos: a sign, an integer part and a
// fraction without exponent, ended by a byte that cannot go on with it.
// Read in the same pass as the scan, to the values shortInteger() and
// shortFloat() give; *state is the number state it ends in. The byte after
// it, or 0 for every other form and for values those two do not read.
inline t_atom_long quickNumber(const unsigned char *text, t_atom_long pos, t_atom_long stop, int *state, t_atom *a) {
  auto digit = [&](t_atom_long at) { return (unsigned)(text[at] - '0') < 10u; };
  t_atom_long i = pos;
  bool negative = text[i] == '-';
  if (negative) ++i;
  const t_atom_long first = i;
  uint64_t m = 0;
  if (i < stop && text[i] == '0') {
    ++i;
  } else {
    for (; i < stop && digit(i); ++i) m = m * 10 + (uint64_t)(text[i] - '0');
  }
  const t_atom_long whole = i - first;
  t_atom_long fraction = -1;
  if (whole > 0 && i < stop && text[i] == '.') {
    const t_atom_long from = ++i;
    for (; i < stop && digit(i); ++i) m = m * 10 + (uint64_t)(text[i] - '0');
    fraction = i - from;
  }
  if (whole == 0 || i >= stop || digit(i) || text[i] == '.' || text[i] == 'e' || text[i] == 'E') return 0;
  if (fraction < 0) {
    if (whole > 18) return 0;
    a->a_type = atomtype_long;
    a->a_w.w_long = negative ? -(t_atom_long)m : (t_atom_long)m;
    *state = whole == 1 && text[first] == '0' ? S_ZERO : S_INTEGER;
    return i;
  }
  if (whole + fraction > 19) return 0;
  double v;
  if (m == 0)
    v = 0.0;
  else if (m >= (1ull << 53) || fraction > 22)
    return 0;
  else
    v = fraction == 0 ? (double)m * kPowers[0] : (double)m / kPowers[fraction];
  a->a_type = atomtype_float;
  a->a_w.w_float = negative ? -v : v;
  *state = S_FRACTION;
  return i;
}

}  // namespace

// ---- keys

// The symbols of the keys met so far, by their bytes: a document repeats a
// few dozen keys, and a hit costs a hash and a comparison where gensym
// takes the symbol table's lock. A slot keeps the length and the two end
// words of its key, which tell keys of up to sixteen bytes apart without
// reading the symbol; longer keys compare their middles too.
class KeyCache {
 public:
  __attribute__((always_inline)) t_symbol *get(const char *s, size_t n) {
    const Words w = words(s, n);
    const uint32_t h = hash(w, n);
    Slot &slot = slots_[h & (kSlots - 1)];
    if (slot.length == n && slot.first == w.first && slot.last == w.last && slot.symbol &&
        (n <= 16 || std::memcmp(slot.symbol->s_name + 8, s + 8, n - 16) == 0))
      return slot.symbol;
    return miss(slot, s, n, w);
  }

 private:
  static constexpr size_t kSlots = 256;
  struct Words {
    uint64_t first, last;
  };
  struct Slot {
    t_symbol *symbol;
    uint64_t first, last;
    size_t length;
  };
  // Kept out of line, so that the hit stays small enough to be inlined.
  __attribute__((noinline)) static t_symbol *miss(Slot &slot, const char *s, size_t n, Words w) {
    t_symbol *symbol = gensym_span(s, n);
    if (symbol) slot = {symbol, w.first, w.last, n};
    return symbol;
  }
  // The first and the last eight bytes (four, or the first, middle and last
  // byte, for shorter keys), which together hold every byte of a key up to
  // sixteen long.
  static Words words(const char *s, size_t n) {
    Words w{0, 0};
    if (n >= 8) {
      std::memcpy(&w.first, s, 8);
      std::memcpy(&w.last, s + n - 8, 8);
    } else if (n >= 4) {
      uint32_t first, last;
      std::memcpy(&first, s, 4);
      std::memcpy(&last, s + n - 4, 4);
      w.first = first;
      w.last = last;
    } else if (n > 0) {
      // The first, middle and last bytes are every byte of a key this short.
      w.first = (uint64_t)(unsigned char)s[0] | (uint64_t)(unsigned char)s[n / 2] << 8 |
                (uint64_t)(unsigned char)s[n - 1] << 16;
    }
    return w;
  }
  static uint32_t hash(Words w, size_t n) {
    uint64_t v = (n ^ w.first ^ (w.last * 0x9E3779B97F4A7C15ull)) * 0x9E3779B97F4A7C15ull;
    return (uint32_t)(v >> 32);
  }
  Slot slots_[kSlots] = {};
};

namespace {

// ---- the parse: one pass, one object for its state

class Parse {
 public:
  explicit Parse(t_jsonreader *x) : x_(x) {}
  ~Parse();
  Parse(const Parse &) = delete;
  Parse &operator=(const Parse &) = delete;
  t_zel_err run(t_atom *result);
  // The mode of the top entry, -1 with none.
  t_atom_long stopMode() const { return height_ > 0 ? stack_[height_ - 1]->mode : -1; }
  bool push(int32_t mode);

 private:
  __attribute__((noinline)) bool makeEntry();
  // The root entry stays at the bottom from the first push to the end of
  // run(): no step takes an entry of its mode off.
  StackEntry *top() const { return stack_[height_ - 1]; }
  StackEntry *take(int32_t mode);
  bool handOn(StackEntry *e, StackEntry *parent);
  bool dropDeferred(StackEntry *e, StackEntry *parent);
  bool skipping() const { return skipAt_ && height_ >= skipAt_; }
  bool textValue(const char *s, t_atom_long n, t_atom *a);
  void markDeferred();
  bool storePair(StackEntry *e, StackEntry *parent);
  bool popArray(StackEntry *e, StackEntry *parent);
  bool pop(int32_t mode);
  bool appendTop(const t_atom &a);
  long slotsFor(t_atom_long pos);
  long slotsAtOpen(t_atom_long pos);
  long slotsAtClose(const StackEntry *e, t_atom_long pairs);
  bool makeCensus();
  bool openObject(t_atom_long pos);
  bool openArray();
  bool closeAfterValue(bool object, t_atom_long pos);
  bool closeObject(StackEntry *e);
  bool endString();
  bool endNumber(int from);
  bool action(int8_t code, t_atom_long pos);
  bool comma();
  bool colon();
  bool room(t_atom_long n);
  bool copyOut();
  bool takeBytes(t_atom_long pos, t_atom_long n);
  bool putByte(char c);
  bool putCodeUnit(uint32_t u);
  const char *tokenText() const { return copied_ ? x_->token : x_->text + spanStart_; }
  t_atom_long tokenLength() const { return copied_ ? x_->tokenlength : spanEnd_ - spanStart_; }
  const char *terminatedToken();
  void beginToken(t_atom_long pos, bool withByte);
  bool buildToken(int current, unsigned char c, t_atom_long pos);
  bool step(const unsigned char *text, t_atom_long pos, int8_t cls);
  t_atom_long blankRun(const unsigned char *text, t_atom_long pos, t_atom_long length);
  bool closeAfter(const unsigned char *text, t_atom_long at, t_atom_long length, t_atom_long *end);
  t_zel_err finish(t_atom *result);

  t_jsonreader *x_;
  const Tables &t_ = tables();
  // The stack, top last. Entries above the top stay allocated for the next
  // push: every key takes one off and puts one on.
  StackEntry **stack_ = nullptr;
  t_atom_long height_ = 0;
  t_atom_long made_ = 0;
  t_atom_long room_ = 0;
  // The token is text[spanStart_, spanEnd_) until copied_, then the token
  // block: a string without escapes or skipped bytes is never copied.
  t_atom_long spanStart_ = 0;
  t_atom_long spanEnd_ = 0;
  bool copied_ = false;
  // The census of the text's braces, made when an object's slot count
  // first needs it; until then the objects opened, in order, and where the
  // last string holding a brace or a colon began.
  BraceCensus census_;
  t_atom_long *opens_ = nullptr;
  t_atom_long openCount_ = 0;
  t_atom_long openRoom_ = 0;
  t_atom_long lastMark_ = -1;
  // The first object opened that nests too deep, which switched sizing off.
  t_atom_long firstDeep_ = -1;
  // Where the object being closed has its "}".
  t_atom_long closeAt_ = 0;
  // While an object element of a deferred array is read, the stack height
  // with its entry on top, else 0: values inside it are checked, not made.
  t_atom_long skipAt_ = 0;
  // The parse's own key cache, or the reader's for the elements of a
  // deferred document, which repeat the same few keys.
  KeyCache ownKeys_;
  KeyCache &keys_ = x_->elementkeys ? *x_->elementkeys : ownKeys_;
};

// Entries left on the stack after a failure free the objects they hold.
Parse::~Parse() {
  for (t_atom_long i = height_; i < made_; ++i) stack_[i]->count = 0;
  for (t_atom_long i = 0; i < made_; ++i) freeobject(&stack_[i]->ob);
  sysmem_freeptr(stack_);
  sysmem_freeptr(opens_);
}

// One more entry above the ones made, for a stack that has never been this
// high.
bool Parse::makeEntry() {
  if (made_ == room_) {
    t_atom_long grown = room_ ? room_ * 2 : 16;
    auto *block = static_cast<StackEntry **>(sysmem_resizeptr(stack_, (t_ptr_uint)grown * sizeof(StackEntry *)));
    if (!block) return false;
    stack_ = block;
    room_ = grown;
  }
  auto *e = static_cast<StackEntry *>(object_alloc(entryClass()));
  if (!e) return false;
  e->reader = x_;
  stack_[made_++] = e;
  return true;
}

inline bool Parse::push(int32_t mode) {
  if (height_ == made_ && !makeEntry()) return false;
  StackEntry *e = stack_[height_++];
  e->mode = mode;
  e->count = 0;
  e->deferred = 0;
  return true;
}

// Takes the top entry off when it has the mode; it stays in its place, so
// that putting it back is one step.
StackEntry *Parse::take(int32_t mode) {
  StackEntry *e = top();
  if (!e || e->mode != mode) return nullptr;
  --height_;
  return e;
}

// The entry's atoms go to the parent; on failure they stay with the entry,
// which frees them.
bool Parse::handOn(StackEntry *e, StackEntry *parent) {
  if (!parent) return false;
  // A closed object's entry holds its dictionary alone.
  if (e->count == 1) {
    if (!append(parent, e->atoms[0])) return false;
    e->count = 0;
    return true;
  }
  for (t_atom_long i = 0; i < e->count; ++i) {
    if (!append(parent, e->atoms[i])) {
      // What moved belongs to the parent now; the rest stays here.
      std::memmove(e->atoms, e->atoms + i, (size_t)(e->count - i) * sizeof(t_atom));
      e->count -= i;
      return false;
    }
  }
  e->count = 0;
  return true;
}

// The pair goes to its dictionary's entry, which stores its pairs when the
// object closes; on failure it stays with the pair's entry.
__attribute__((always_inline)) inline bool Parse::storePair(StackEntry *e, StackEntry *parent) {
  if (!parent || parent->mode != kDictionary) {
    object_post(nullptr, "jsonreader_pop: MODE_OBJECT: e1 is not an obj!");
    if (e->count > 1) freeAtom(e->atoms[1]);
    e->count = 0;
    return true;
  }
  if (parent->capacity - parent->count < 2 && !roomFor(parent, 2)) return false;
  t_atom *pair = parent->atoms + parent->count;
  if (e->count == 2 && e->atoms[0].a_type == atomtype_sym) {
    // The usual pair: its key symbol and its value as they stand.
    std::memcpy(pair, e->atoms, 2 * sizeof(t_atom));
  } else {
    pair[0].a_type = atomtype_sym;
    pair[0].a_w.w_sym = nullptr;
    if (e->count > 0) pair[0].a_w.w_sym = e->atoms[0].a_type == atomtype_sym ? e->atoms[0].a_w.w_sym : atom_getsym(&e->atoms[0]);
    pair[1].a_type = atomtype_nothing;
    pair[1].a_w.w_obj = nullptr;
    if (e->count > 1) pair[1] = e->atoms[1];
  }
  parent->count += 2;
  e->count = 0;
  return true;
}

bool Parse::popArray(StackEntry *e, StackEntry *parent) {
  if (skipping()) {
    // Its atoms are no objects: nothing of an element left as text is made.
    t_atom none;
    none.a_type = atomtype_nothing;
    none.a_w.w_obj = nullptr;
    if (!parent || !append(parent, none)) return false;
    e->count = 0;
    return true;
  }
  t_atomarray *array = zel::atomarray::newWithAtoms(e->count, e->atoms);
  if (!array) return false;
  atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
  if (e->deferred) x_->deferral->arrays[e->deferred - 1] = reinterpret_cast<t_object *>(array);
  t_atom a;
  a.a_type = atomtype_obj;
  a.a_w.w_obj = reinterpret_cast<t_object *>(array);
  if (!parent || !append(parent, a)) {
    atomarray_flags(array, 0);  // its atoms are still the entry's
    freeobject(reinterpret_cast<t_object *>(array));
    return false;
  }
  e->count = 0;
  return true;
}

__attribute__((always_inline)) inline bool Parse::pop(int32_t mode) {
  StackEntry *e = take(mode);
  if (!e) return false;
  StackEntry *parent = top();
  bool ok = true;
  switch (mode) {
    case kDictValue:
      ok = storePair(e, parent);
      break;
    case kDictionary:
      ok = closeObject(e);
      if (ok && e->count != 1) object_post(nullptr, "jsonreader_pop: MODE_DICTIONARY: argc not 1!");
      ok = ok && (parent && parent->deferred ? dropDeferred(e, parent) : handOn(e, parent));
      --x_->depth;
      break;
    case kArray:
      ok = popArray(e, parent);
      --x_->depth;
      break;
    default:
      break;
  }
  // Kept on the stack, so that the end of the parse frees what it holds.
  if (!ok) ++height_;
  e->count = ok ? 0 : e->count;
  return ok;
}

inline bool Parse::appendTop(const t_atom &a) {
  StackEntry *e = top();
  if (e && append(e, a)) return true;
  freeAtom(a);
  return false;
}

// The slot count of the object opening at pos by the census, which is
// made: none once an object nesting too deep switched sizing off.
long Parse::slotsFor(t_atom_long pos) {
  if (x_->nosizing) return 0;
  t_atom_long colons = census_.colonsAt(pos);
  if (colons < 0) {
    x_->nosizing = 1;
    return 0;
  }
  return slotsForColons(colons);
}

// The slot count of the object opening at pos, for large texts only: by
// the census once it is made, else kLater, the opening noted; -1 without
// memory.
long Parse::slotsAtOpen(t_atom_long pos) {
  if (x_->length < kSizedLength) return 0;
  if (census_.ready()) return slotsFor(pos);
  if (openCount_ == openRoom_) {
    t_atom_long more = openRoom_ ? openRoom_ * 2 : 256;
    auto *block = static_cast<t_atom_long *>(sysmem_resizeptr(opens_, (t_ptr_uint)more * sizeof(t_atom_long)));
    if (!block) return -1;
    opens_ = block;
    openRoom_ = more;
  }
  opens_[openCount_++] = pos;
  return kLater;
}

// The census, and whether sizing went off at one of the objects opened
// before it was made (the first whose nesting goes too deep); false without
// memory.
bool Parse::makeCensus() {
  if (!census_.build(x_->text, x_->length)) return false;
  for (t_atom_long i = 0; i < openCount_ && firstDeep_ < 0; ++i)
    if (census_.colonsAt(opens_[i]) < 0) firstDeep_ = opens_[i];
  if (firstDeep_ >= 0) x_->nosizing = 1;
  sysmem_freeptr(opens_);
  opens_ = nullptr;
  openCount_ = openRoom_ = 0;
  return true;
}

// The slot count of a closing object of `pairs` keys that opened before
// the census was made, as its opening would have found it. With no brace or
// colon in its strings, the census follows its own braces and counts its
// keys: fewer than kSizedColons need no census. -1 without memory.
long Parse::slotsAtClose(const StackEntry *e, t_atom_long pairs) {
  if (e->slots != kLater) return e->slots;
  if (pairs < kSizedColons && lastMark_ < e->opened) return 0;
  if (!census_.ready() && !makeCensus()) return -1;
  if (firstDeep_ >= 0 && firstDeep_ <= e->opened) return 0;
  t_atom_long colons = census_.colonsOf(e->opened);
  return colons < 0 ? 0 : slotsForColons(colons);
}

bool Parse::openObject(t_atom_long pos) {
  if (x_->depth >= JSON_MAX_DEPTH) {
    x_->toodeep = 1;
    return false;
  }
  long slots = slotsAtOpen(pos);
  const bool element = height_ > 0 && top()->deferred;
  if (slots == -1 || !push(kDictionary)) return false;
  if (element) skipAt_ = height_;
  top()->opened = pos;
  top()->slots = slots;
  ++x_->depth;
  if (!push(kKey)) return false;
  x_->state = S_OBJECT;
  return true;
}

// The object's dictionary, made with room for its keys and filled with its
// pairs, takes the entry's first place. On failure the pairs not stored stay
// after it, and all goes with the entry.
bool Parse::closeObject(StackEntry *e) {
  const t_atom_long pairs = e->count / 2;
  if (skipAt_ && height_ + 1 >= skipAt_) {
    // Inside an element left as text its pairs hold no objects.
    if (!roomFor(e, 1)) return false;
    e->atoms[0].a_type = atomtype_nothing;
    e->atoms[0].a_w.w_obj = nullptr;
    e->count = 1;
    return true;
  }
  const long slots = slotsAtClose(e, pairs);
  t_atom_long keys = x_->length < kPooledLength ? 0 : pairs < kMostKeysGuessed ? pairs : kMostKeysGuessed;
  // The dictionary's place is made first, so that it is never left unowned.
  if (slots == -1 || !roomFor(e, 1)) return false;
  t_dictionary *d = zel::dictionary::make(slots, true, keys);
  if (!d) return false;
  t_atom_long stored = 0;
  t_zel_err err = KERR_NONE;
  if (pairs > 0) err = zel::dictionary::appendRead(d, e->atoms, pairs, &stored);
  const t_atom_long left = e->count - 2 * stored;
  if (left > 0) std::memmove(e->atoms + 1, e->atoms + 2 * stored, (size_t)left * sizeof(t_atom));
  e->atoms[0].a_type = atomtype_obj;
  e->atoms[0].a_w.w_obj = reinterpret_cast<t_object *>(d);
  e->count = 1 + left;
  return err == KERR_NONE;
}

bool Parse::endString() {
  StackEntry *e = top();
  if (!e) return false;
  const char *s = tokenText();
  t_atom_long n = tokenLength();
  const int32_t mode = e->mode;
  t_atom a;
  if (mode == kKey) {
    // A "\u0000" escape ends the key's text, as it ends any name.
    a.a_type = atomtype_sym;
    a.a_w.w_sym = keys_.get(s, copied_ ? strnlen(s, (size_t)n) : (size_t)n);
  } else if (x_->escaped || (n != 1 && (n < 2 || s[0] != '$')) || !specialAtom(s, n, &a)) {
    // Only one byte or a "$" and more can be a special atom.
    if (!textValue(s, n, &a)) return false;
  }
  if (!append(e, a)) {
    freeAtom(a);
    return false;
  }
  if (mode == kKey) {
    x_->state = S_COLON;
  } else if (mode == kDictValue || mode == kArray) {
    x_->state = S_VALUE_END;
  } else {
    return false;
  }
  return true;
}

// A value string's atom: a t_string, or nothing inside an element left as
// text; false without memory.
bool Parse::textValue(const char *s, t_atom_long n, t_atom *a) {
  if (skipping()) {
    a->a_type = atomtype_nothing;
    a->a_w.w_obj = nullptr;
    return true;
  }
  t_string *str = zel::string::newWithText(s, n);
  if (!str) return false;
  a->a_type = atomtype_obj;
  a->a_w.w_obj = reinterpret_cast<t_object *>(str);
  return true;
}

// The token terminated, for the library's readers; null when it cannot be
// copied.
const char *Parse::terminatedToken() {
  if (!copyOut() || !room(1)) return nullptr;
  x_->token[x_->tokenlength] = 0;
  return x_->token;
}

bool Parse::endNumber(int from) {
  const char *s = tokenText();
  t_atom_long n = tokenLength();
  t_atom a;
  if (from == S_ZERO || from == S_INTEGER) {
    t_atom_long v;
    if (!shortInteger(s, n, &v)) {
      const char *text = terminatedToken();
      if (!text) return false;
      v = std::strtoll(text, nullptr, 10);
    }
    a.a_type = atomtype_long;
    a.a_w.w_long = v;
  } else {
    double v;
    if (!shortFloat(s, n, &v)) {
      const char *text = terminatedToken();
      if (!text) return false;
      v = std::strtod(text, nullptr);
    }
    a.a_type = atomtype_float;
    a.a_w.w_float = v;
  }
  return appendTop(a);
}

// ",": the next element of an array, or the pair stored and its entry on
// as the next key.
__attribute__((always_inline)) inline bool Parse::comma() {
  StackEntry *e = top();
  if (e && e->mode == kArray) {
    x_->state = S_VALUE;
    return true;
  }
  if (!e || e->mode != kDictValue || !storePair(e, stack_[height_ - 2])) return false;
  e->count = 0;
  e->mode = kKey;
  x_->state = S_KEY;
  return true;
}

// ":": the key becomes the current key and its entry the pair.
bool Parse::colon() {
  StackEntry *e = top();
  if (e && e->mode == kKey && e->count == 1 && e->atoms[0].a_type == atomtype_sym) {
    // The entry keeps its key atom and goes on as the pair.
    x_->key = e->atoms[0].a_w.w_sym;
    e->mode = kDictValue;
    x_->state = S_VALUE;
    return true;
  }
  e = take(kKey);
  if (!e) return false;
  x_->key = e->count > 0 ? atom_getsym(&e->atoms[0]) : nullptr;
  e->count = 0;
  if (!push(kDictValue)) return false;
  t_atom k;
  atom_setsym(&k, x_->key);
  if (!appendTop(k)) return false;
  x_->state = S_VALUE;
  return true;
}

// "[": an array entry, unless the nesting is too deep.
bool Parse::openArray() {
  if (x_->depth >= JSON_MAX_DEPTH) {
    x_->toodeep = 1;
    return false;
  }
  if (!push(kArray)) return false;
  if (x_->deferral && x_->deferral->active) markDeferred();
  ++x_->depth;
  x_->state = S_ARRAY;
  return true;
}

// The array just opened is left as text when it is the value of a deferred
// key in the object of the outer key in the top-level object: the stack is
// the root, that object, its pair, the outer object, the key's pair, the
// array. A key met twice breaks the deferral.
void Parse::markDeferred() {
  Deferral *d = x_->deferral;
  if (height_ != 6) return;
  auto keyOf = [&](t_atom_long at) -> t_symbol * {
    const StackEntry *e = stack_[at];
    return e->mode == kDictValue && e->count > 0 && e->atoms[0].a_type == atomtype_sym ? e->atoms[0].a_w.w_sym
                                                                                         : nullptr;
  };
  if (keyOf(2) != d->outer) return;
  t_symbol *key = keyOf(4);
  for (int k = 0; k < d->count; ++k) {
    if (d->keys[k] != key) continue;
    if (d->seen[k]) d->broken = true;
    d->seen[k] = true;
    top()->deferred = k + 1;
  }
}

// An object element of a deferred array: its place kept, its dictionary
// freed; false without memory.
bool Parse::dropDeferred(StackEntry *e, StackEntry *parent) {
  try {
    x_->deferral->spans[parent->deferred - 1].push_back({e->opened, closeAt_ + 1});
  } catch (const std::bad_alloc &) {
    return false;
  }
  freeAtom(e->atoms[0]);
  e->count = 0;
  skipAt_ = 0;
  return true;
}

// "}" or "]" after a value: the pair and the object, or the array, taken off.
bool Parse::closeAfterValue(bool object, t_atom_long pos) {
  closeAt_ = pos;
  if (object ? !pop(kDictValue) || !pop(kDictionary) : !pop(kArray)) return false;
  x_->state = S_VALUE_END;
  return true;
}

bool Parse::action(int8_t code, t_atom_long pos) {
  switch (code) {
    case A_OBJECT_BEGIN:
      return openObject(pos);
    case A_EMPTY_END:
      closeAt_ = pos;
      if (!pop(kKey) || !pop(kDictionary)) return false;
      x_->state = S_VALUE_END;
      return true;
    case A_OBJECT_END:
      return closeAfterValue(true, pos);
    case A_ARRAY_BEGIN:
      return openArray();
    case A_ARRAY_END:
      return closeAfterValue(false, pos);
    case A_QUOTE:
      return endString();
    case A_COMMA:
      return comma();
    case A_COLON:
      return colon();
    default:
      return false;
  }
}

// Room for n more bytes and a terminator in the token block, which doubles
// whenever fewer than 8 bytes would remain.
bool Parse::room(t_atom_long n) {
  t_atom_long capacity = x_->tokencapacity;
  while (capacity - x_->tokenlength < n + 8) capacity *= 2;
  if (capacity == x_->tokencapacity) return true;
  auto *block = static_cast<char *>(sysmem_resizeptr(x_->token, (t_ptr_uint)capacity));
  if (!block) return false;
  x_->token = block;
  x_->tokencapacity = capacity;
  return true;
}

bool Parse::copyOut() {
  if (copied_) return true;
  t_atom_long n = spanEnd_ - spanStart_;
  x_->tokenlength = 0;
  if (!room(n)) return false;
  std::memcpy(x_->token, x_->text + spanStart_, (size_t)n);
  x_->tokenlength = n;
  copied_ = true;
  return true;
}

// n bytes of the text from pos join the token: the span grows while they
// follow it, else they are copied.
bool Parse::takeBytes(t_atom_long pos, t_atom_long n) {
  if (!copied_ && pos == spanEnd_) {
    spanEnd_ += n;
    return true;
  }
  if (!copyOut() || !room(n)) return false;
  std::memcpy(x_->token + x_->tokenlength, x_->text + pos, (size_t)n);
  x_->tokenlength += n;
  return true;
}

bool Parse::putByte(char c) {
  if (!copyOut() || !room(1)) return false;
  x_->token[x_->tokenlength++] = c;
  return true;
}

// One "\u" code unit as UTF-8; a low surrogate right after a high one
// replaces it with the pair's four-byte sequence.
bool Parse::putCodeUnit(uint32_t u) {
  if (!copyOut() || !room(3)) return false;
  char *p = x_->token + x_->tokenlength;
  x_->escaped = 1;
  if (u < 0x80) {
    *p = (char)u;
    x_->tokenlength += 1;
  } else if (u < 0x800) {
    p[0] = (char)(0xC0 | (u >> 6));
    p[1] = (char)(0x80 | (u & 0x3F));
    x_->tokenlength += 2;
  } else if (u >= 0xDC00 && u <= 0xDFFF && x_->high && x_->highend == x_->tokenlength) {
    uint32_t cp = 0x10000 + ((x_->high - 0xD800) << 10) + (u - 0xDC00);
    p -= 3;
    p[0] = (char)(0xF0 | (cp >> 18));
    p[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    p[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    p[3] = (char)(0x80 | (cp & 0x3F));
    x_->tokenlength += 1;
    x_->high = 0;
    return true;
  } else {
    p[0] = (char)(0xE0 | (u >> 12));
    p[1] = (char)(0x80 | ((u >> 6) & 0x3F));
    p[2] = (char)(0x80 | (u & 0x3F));
    x_->tokenlength += 3;
  }
  bool high = u >= 0xD800 && u <= 0xDBFF;
  x_->high = high ? u : 0;
  x_->highend = x_->tokenlength;
  return true;
}

int hexValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (std::tolower(c) - 'a') + 10;
}

// A new token: empty, unescaped, a span starting at the byte (or after the
// opening quote).
void Parse::beginToken(t_atom_long pos, bool withByte) {
  x_->tokenlength = 0;
  x_->escaped = 0;
  x_->high = 0;
  copied_ = false;
  spanStart_ = withByte ? pos : pos + 1;
  spanEnd_ = pos + 1;
}

bool Parse::buildToken(int current, unsigned char c, t_atom_long pos) {
  if (current == S_STRING || isNumberState(current)) return c == '"' || takeBytes(pos, 1);
  switch (current) {
    case S_ESCAPE: {
      const char *from = "bfnrt\"\\/";
      const char *to = "\b\f\n\r\t\"\\/";
      return putByte(to[std::strchr(from, c) - from]);
    }
    case S_HEX4:
      return putCodeUnit(x_->hex);
    default:
      beginToken(pos, c != '"');
      return true;
  }
}

// One byte of the text in the current state; false stops the parse.
bool Parse::step(const unsigned char *text, t_atom_long pos, int8_t cls) {
  unsigned char c = text[pos];
  int current = x_->state;
  int8_t next = t_.next[current][cls];
  if (isNumberState(current) && !isNumberState(next)) {
    x_->state = next;
    if (!endNumber(current)) return false;
  }
  if (next == S_VALUE_END && (current == S_TRU || current == S_FALS || current == S_NUL)) {
    t_atom a;
    if (current == S_NUL) {
      a.a_type = atomtype_nothing;
      a.a_w.w_obj = nullptr;
    } else {
      atom_setlong(&a, current == S_TRU ? 1 : 0);
    }
    if (!appendTop(a)) return false;
  }
  if (next < 0) return next != A_ERROR && action(next, pos);
  if (current == S_ESCAPE && next == S_HEX1) x_->hex = 0;
  if (isHexState(current)) x_->hex = x_->hex * 16 + (uint32_t)hexValue(c);
  if ((next == S_STRING || isNumberState(next)) && !buildToken(current, c, pos)) return false;
  x_->state = next;
  return true;
}

// The end of the text: the finished value goes to the caller.
t_zel_err Parse::finish(t_atom *result) {
  StackEntry *e = top();
  bool atRoot = e && e->mode == kDone && height_ == 1;
  if (x_->state == S_VALUE_END && atRoot) {
    if (e->count != 1)
      object_post(nullptr, "jsonreader_parse: done but e->s_argc != 1");
    else
      *result = e->atoms[0];
    e->count = 0;
    height_ = 0;
    return KERR_NONE;
  }
  // Nothing but blanks is no value, and no error either; a text that ends
  // inside its value is.
  return x_->state == S_START && atRoot && e->count == 0 ? KERR_NONE : KERR_GENERIC;
}

// The number states over the bytes from pos on, as the table takes them:
// the first byte that would leave them (or stop), with *state the state
// reached before it.
inline t_atom_long numberRun(const unsigned char *text, t_atom_long pos, t_atom_long stop, int *state) {
  auto digit = [&](t_atom_long at) { return (unsigned)(text[at] - '0') < 10u; };
  auto digits = [&](t_atom_long at) {
    while (at < stop && digit(at)) ++at;
    return at;
  };
  int s = *state;
  while (pos < stop) {
    unsigned char c = text[pos];
    switch (s) {
      case S_MINUS:
        if (!digit(pos)) return pos;
        s = c == '0' ? S_ZERO : S_INTEGER;
        ++pos;
        break;
      case S_INTEGER:
        pos = digits(pos);
        if (pos == stop) break;
        c = text[pos];
        [[fallthrough]];
      case S_ZERO:
        if (c == '.') s = S_FRACTION;
        else if (c == 'e' || c == 'E') s = S_EXPONENT_MARK;
        else return *state = s, pos;
        ++pos;
        break;
      case S_FRACTION:
        pos = digits(pos);
        if (pos == stop) break;
        if (text[pos] != 'e' && text[pos] != 'E') return *state = s, pos;
        s = S_EXPONENT_MARK;
        ++pos;
        break;
      case S_EXPONENT_MARK:
        if (c == '+' || c == '-') {
          s = S_EXPONENT_SIGN;
          ++pos;
          break;
        }
        [[fallthrough]];
      case S_EXPONENT_SIGN:
        if (!digit(pos)) return *state = s, pos;
        s = S_EXPONENT;
        [[fallthrough]];
      default:  // S_EXPONENT
        pos = digits(pos);
        return *state = s, pos;
    }
  }
  *state = s;
  return pos;
}

// The first byte from pos on that a string's body does not take as it is
// or that is a brace or a colon (see Tables::unmarked); stop when there is
// none. Sixteen bytes at a time where the processor allows.
inline t_atom_long plainRun(const Tables &t, const unsigned char *text, t_atom_long pos, t_atom_long stop) {
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  const __m128i del = _mm_set1_epi8(0x7F), nbsp = _mm_set1_epi8((char)0xA0), control = _mm_set1_epi8(0x1F);
  const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), colon = _mm_set1_epi8(':');
  for (; pos + 16 <= stop; pos += 16) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
    __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, backslash));
    __m128i odd = _mm_or_si128(_mm_cmpeq_epi8(b, del), _mm_cmpeq_epi8(b, nbsp));
    __m128i braces = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, open), _mm_cmpeq_epi8(b, close)), _mm_cmpeq_epi8(b, colon));
    // Bytes below 0x20: the unsigned maximum with 0x1F leaves them 0x1F.
    __m128i low = _mm_cmpeq_epi8(_mm_max_epu8(b, control), control);
    __m128i any = _mm_or_si128(_mm_or_si128(marks, odd), _mm_or_si128(low, braces));
    if (int mask = _mm_movemask_epi8(any)) return pos + __builtin_ctz((unsigned)mask);
  }
#endif
  while (pos < stop && t.unmarked[text[pos]]) ++pos;
  return pos;
}

// The first byte from pos on that is neither a space nor a tab; stop when
// there is none. Sixteen bytes at a time where the processor allows.
t_atom_long skipBlanks(const unsigned char *text, t_atom_long pos, t_atom_long stop) {
#ifdef __SSE2__
  const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
  for (; pos + 16 <= stop; pos += 16) {
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(text + pos));
    unsigned blank = (unsigned)_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, space), _mm_cmpeq_epi8(b, tab)));
    if (blank != 0xFFFFu) return pos + __builtin_ctz(~blank & 0xFFFFu);
  }
#endif
  while (pos < stop && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
  return pos;
}

// Where the table keeps the state for a run of bytes (the body of a string,
// the digits of a number, blanks between tokens), the run is taken at once.
// Every other byte goes through step(). The text ends at its length or its
// first NUL. Each byte counts one column: the column of pos is its distance
// from the last line end, set where the parse stops.
t_zel_err Parse::run(t_atom *result) {
  const Tables &t = t_;
  auto *text = reinterpret_cast<const unsigned char *>(x_->text);
  // A NUL ends the text: no run takes it, so it always reaches the table.
  const t_atom_long length = x_->length;
  auto stopAt = [&](t_atom_long pos) {
    x_->position = pos;
    x_->column = pos - x_->linestart + (x_->line > 1 ? 1 : 2);
  };
  t_atom_long pos = 0;
  for (; pos < length; ++pos) {
    unsigned char c = text[pos];
    int state = x_->state;
    t_atom_long end = pos + 1;
    // The runs each kind of state keeps, then the byte through the table.
    switch (state) {
      case S_STRING:
        if (t.plain[c]) {
          // A run stops at each brace and colon, which are noted here.
          if (!t.unmarked[c]) lastMark_ = pos;
          end = plainRun(t, text, end, length);
          if (!takeBytes(pos, end - pos)) {
            stopAt(pos);
            return KERR_GENERIC;
          }
          pos = end - 1;
          continue;
        }
        break;
      case S_MINUS: case S_ZERO: case S_INTEGER: case S_FRACTION: case S_EXPONENT_MARK: case S_EXPONENT_SIGN:
      case S_EXPONENT:
        end = numberRun(text, pos, length, &state);
        if (end > pos) {
          if (!takeBytes(pos, end - pos)) {
            stopAt(pos);
            return KERR_GENERIC;
          }
          x_->state = state;
          pos = end - 1;
          continue;
        }
        break;
      case S_VALUE:
      case S_ARRAY:
        if (c == '-' || (unsigned)(c - '0') < 10u) {
          // A number at once: its first byte and every byte that keeps it
          // a number. The byte after it ends it as it would byte by byte.
          beginToken(pos, true);
          int reached = c == '-' ? S_MINUS : c == '0' ? S_ZERO : S_INTEGER;
          t_atom number;
          const t_atom_long quick = quickNumber(text, pos, length, &reached, &number);
          end = quick ? quick : numberRun(text, end, length, &reached);
          spanEnd_ = end;
          x_->state = reached;
          // The byte that ends it, when it is one of the usual ones; a
          // comma, as the table leaves the state while the number ends, and
          // a space after it.
          if (end < length && text[end] == ',' && endsNumber(reached)) {
            x_->state = A_COMMA;
            if (!(quick ? appendTop(number) : endNumber(reached)) || !comma()) {
              stopAt(end);
              return KERR_GENERIC;
            }
            if (++end < length && text[end] == ' ') ++end;
            if (end < length && (text[end] == '\n' || text[end] == '\r')) end = blankRun(text, end, length);
          } else if (end < length && (text[end] == ' ' || text[end] == ']' || text[end] == '}')) {
            // As step() ends a number: the state the byte leads to, the
            // number's atom, then the byte's action.
            const int8_t next = t.next[reached][t.cls[text[end]]];
            if (quick) x_->state = next;
            if (!(quick ? appendTop(number) && (next >= 0 || action(next, end)) : step(text, end, t.cls[text[end]]))) {
              stopAt(end);
              return KERR_GENERIC;
            }
            if (!closeAfter(text, ++end, length, &end)) {
              stopAt(end);
              return KERR_GENERIC;
            }
          }
          pos = end - 1;
          continue;
        }
        if (c == '{' || c == '[') {
          // What the table gives these bytes here: the action alone, and
          // the line end and indentation after it.
          if (!(c == '{' ? openObject(pos) : openArray())) {
            stopAt(pos);
            return KERR_GENERIC;
          }
          if (end < length && text[end] == ' ') ++end;
          if (end < length && (text[end] == '\n' || text[end] == '\r')) end = blankRun(text, end, length);
          pos = end - 1;
          continue;
        }
        [[fallthrough]];
      case S_OBJECT:
      case S_KEY:
        if (c == '"') {
          // A key or string value at once: its opening quote, its plain
          // body and, when the body ends there, its closing quote. What
          // follows any other byte in the body goes on byte by byte.
          beginToken(pos, false);
          x_->state = S_STRING;
          end = plainRun(t, text, end, length);
          spanEnd_ = end;
          StackEntry *e = top();
          if (end < length && text[end] == '"' && e && e->mode == kKey && e->count == 0) {
            // A key, as endString() and colon() take it, and its colon.
            t_atom k;
            k.a_type = atomtype_sym;
            k.a_w.w_sym = keys_.get(x_->text + spanStart_, (size_t)(end - spanStart_));
            if (!append(e, k)) {
              stopAt(end);
              return KERR_GENERIC;
            }
            x_->state = S_COLON;
            t_atom_long at = ++end;
            if (at < length && text[at] == ' ') ++at;
            if (at < length && text[at] == ':') {
              x_->key = k.a_w.w_sym;
              e->mode = kDictValue;
              x_->state = S_VALUE;
              end = at + 1;
              if (end < length && text[end] == ' ') ++end;
              if (end < length && (text[end] == '\n' || text[end] == '\r')) end = blankRun(text, end, length);
            }
          } else if (end < length && text[end] == '"') {
            const char *body = x_->text + spanStart_;
            const t_atom_long n = end - spanStart_;
            if (e && (e->mode == kDictValue || e->mode == kArray) && n != 1 && (n < 2 || body[0] != '$')) {
              // A plain text value, as endString() takes it: no special atom.
              t_atom v;
              const bool made = textValue(body, n, &v);
              if (!made || !append(e, v)) {
                if (made) freeAtom(v);
                stopAt(end);
                return KERR_GENERIC;
              }
              x_->state = S_VALUE_END;
            } else if (!endString()) {
              stopAt(end);
              return KERR_GENERIC;
            }
            ++end;
            // A key's colon, or the comma after a value, and a space
            // around it, as the table would take them.
            t_atom_long at = end;
            if (at < length && text[at] == ' ') ++at;
            if (at < length && text[at] == (x_->state == S_COLON ? ':' : ',')) {
              if (!(x_->state == S_COLON ? colon() : comma())) {
                stopAt(at);
                return KERR_GENERIC;
              }
              end = at + 1;
              if (end < length && text[end] == ' ') ++end;
              if (end < length && (text[end] == '\n' || text[end] == '\r')) end = blankRun(text, end, length);
            } else if (!closeAfter(text, at, length, &end)) {
              stopAt(end);
              return KERR_GENERIC;
            }
          }
          pos = end - 1;
          continue;
        }
        [[fallthrough]];
      case S_START:
        if (isBlank(c)) {
          pos = blankRun(text, pos, length) - 1;
          continue;
        }
        break;
      case S_COLON:
      case S_VALUE_END:
        if (isBlank(c)) {
          pos = blankRun(text, pos, length) - 1;
          continue;
        }
        // What the table gives these bytes here: the action alone.
        if (state == S_COLON ? c == ':' : c == ',' || c == '}' || c == ']') {
          if (!(c == ':' ? colon() : c == ',' ? comma() : action(t.next[state][t.cls[c]], pos))) {
            stopAt(pos);
            return KERR_GENERIC;
          }
          if (end < length && (text[end] == '\n' || text[end] == '\r')) pos = blankRun(text, end, length) - 1;
          continue;
        }
        break;
      default:
        break;
    }
    int8_t cls = t.cls[c];
    if (cls == kSkipped) {
      if (c == 0) break;
      continue;
    }
    if (cls == kNbsp) cls = nbspClass(text, pos);
    if (c == '\n' || c == '\r') {
      if (c == '\r' || pos == 0 || text[pos - 1] != '\r') ++x_->line;
      x_->linestart = pos;
    }
    if (!step(text, pos, cls)) {
      stopAt(pos);
      return KERR_GENERIC;
    }
  }
  stopAt(pos);
  return finish(result);
}

// Blanks and line ends from pos on, which leave the states that keep them
// as they are: a run of both (a line end and the next line's indentation)
// is taken at once. The first byte after them.
inline t_atom_long Parse::blankRun(const unsigned char *text, t_atom_long pos, t_atom_long length) {
  t_atom_long line = x_->line, linestart = x_->linestart;
  for (;;) {
    const unsigned char b = text[pos];
    if (b == '\n') {
      if (pos == 0 || text[pos - 1] != '\r') ++line;
      linestart = pos;
    } else if (b == '\r') {
      ++line;
      linestart = pos;
    }
    ++pos;
    if (pos < length && (text[pos] == ' ' || text[pos] == '\t')) pos = skipBlanks(text, pos, length);
    if (pos >= length || (text[pos] != '\n' && text[pos] != '\r')) break;
  }
  x_->line = line;
  x_->linestart = linestart;
  return pos;
}

// After a value (the state S_VALUE_END) and the blank after it, if any, a
// closing bracket at `at` and the line end after it, as the table takes
// them: *end moves past them. With anything else there, nothing is taken.
// False when the bracket's action fails, with *end at it.
inline bool Parse::closeAfter(const unsigned char *text, t_atom_long at, t_atom_long length, t_atom_long *end) {
  if (x_->state != S_VALUE_END || at >= length || (text[at] != ']' && text[at] != '}')) return true;
  if (!closeAfterValue(text[at] == '}', at)) {
    *end = at;
    return false;
  }
  *end = ++at;
  if (at < length && (text[at] == '\n' || text[at] == '\r')) *end = blankRun(text, at, length);
  return true;
}

// ---- messages

const char *modeName(t_atom_long mode) { return mode >= 0 && mode <= 9 ? kModeNames[mode] : "unknown"; }

void stateMessage(const t_jsonreader *x, char *out, size_t size) {
  const char *key = x->key ? x->key->s_name : "<unknown>";
  t_atom_long mode = x->stopmode;
  int s = x->state;
  const char *m = "syntax error";
  if (x->toodeep) {
    std::snprintf(out, size, "nesting deeper than %d levels", (int)JSON_MAX_DEPTH);
    return;
  }
  if (x->outofmemory) {
    std::snprintf(out, size, "out of memory");
    return;
  }
  switch (s) {
    case S_START: m = "parsing object, possible missing initial '{' character"; break;
    case S_OBJECT: m = "parsing object"; break;
    case S_ARRAY: m = "parsing array"; break;
    case S_STRING:
    case S_ESCAPE:
      m = mode == kKey ? "parsing key, possible missing quote" : "parsing string, possible missing quote";
      break;
    case S_HEX1: case S_HEX2: case S_HEX3: case S_HEX4: m = "parsing unicode escape"; break;
    case S_VALUE_END:
      if (mode == kDictValue) {
        std::snprintf(out, size, "',' or '}' character expected after value for key '%s'", key);
        return;
      }
      m = mode == kArray ? "',' or ']' character expected in array" : "',' or ']' or '}' character expected";
      break;
    case S_T: case S_TR: case S_TRU: case S_F: case S_FA: case S_FAL: case S_FALS: m = "parsing boolean"; break;
    case S_N: case S_NU: case S_NUL: m = "parsing null"; break;
    case S_MINUS: case S_ZERO: case S_INTEGER: case S_FRACTION: case S_EXPONENT_MARK: case S_EXPONENT_SIGN:
    case S_EXPONENT: m = "parsing number"; break;
    case S_COLON:
      m = mode == kDictValue || mode == kKey ? "':' character expected after key" : "':' character expected";
      break;
    case S_VALUE:
      if (mode == kDictValue) {
        std::snprintf(out, size, "value expected for key '%s'", key);
        return;
      }
      m = mode == kArray ? "value expected in array, possible extra comma or missing ']'"
                         : "value expected, possible extra comma";
      break;
    case S_KEY: m = "key expected, possible extra comma or missing '}'"; break;
    case A_OBJECT_END: m = "'}' character unexpected"; break;
    case A_ARRAY_END: m = "']' character unexpected"; break;
    case A_COMMA: m = "',' character unexpected"; break;
    default:
      if (mode == kDictValue)
        std::snprintf(out, size, "syntax error in value for key '%s'", key);
      else
        std::snprintf(out, size, "syntax error in %s", modeName(mode));
      return;
  }
  std::snprintf(out, size, "%s", m);
}

// The text from 64 bytes before the stop through the stop, each run of
// blanks and line ends as one space.
void excerpt(const t_jsonreader *x, const char *text, char *out, size_t size) {
  size_t n = 0;
  t_atom_long stop = x->position < x->length ? x->position : x->length - 1;
  bool blank = false;
  for (t_atom_long i = stop >= 64 ? stop - 64 : 0; i <= stop && text[i] && n + 1 < size; ++i) {
    char c = text[i];
    bool white = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (white && blank) continue;
    blank = white;
    out[n++] = white ? ' ' : c;
  }
  out[n] = 0;
}

}  // namespace

bool specialAtom(const char *s, t_atom_long n, t_atom *a) {
  if (n == 1 && (s[0] == ';' || s[0] == ',')) {
    if (a) {
      a->a_type = s[0] == ';' ? atomtype_semi : atomtype_comma;
      a->a_w.w_long = 0;
    }
    return true;
  }
  if (n < 2 || s[0] != '$' || s[1] < '1' || s[1] > '9') return false;
  if (n == 2) {
    if (a) {
      a->a_type = atomtype_dollar;
      a->a_w.w_long = s[1] - '0';
    }
    return true;
  }
  if (s[2] >= '1' && s[2] <= '9') return false;
  if (a) {
    a->a_type = atomtype_dollsym;
    a->a_w.w_sym = gensym_span(s + 1, (size_t)(n - 1));
  }
  return true;
}

}  // namespace zel::json

using namespace zel::json;
using zel::asMethod;

extern "C" {

void jsonreader_initclass(void) {
  static std::once_flag once;
  std::call_once(once, [] {
    zel::classes::addCantMethods(readerClass(), {
        {"parse", asMethod(jsonreader_parse)},
        {"parse_len", asMethod(jsonreader_parse_len)},
        {"errorstring", asMethod(jsonreader_errorstring)},
    });
    class_register(ps_nobox, readerClass());
    class_register(ps_nobox, entryClass());
    tables();
  });
}

t_jsonreader *jsonreader_new(void) {
  jsonreader_initclass();
  return static_cast<t_jsonreader *>(object_alloc(readerClass()));
}

void jsonreader_free(t_jsonreader *x) {
  if (!x) return;
  dropDeferral(x);
  sysmem_freeptr(x->token);
  x->token = nullptr;
}

t_zel_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result) {
  if (!x || !text || !result) return KERR_GENERIC;
  return jsonreader_parse_len(x, text, (t_atom_long)std::strlen(text), result);
}

t_zel_err jsonreader_parse_len(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result) {
  if (!x || !text || !result || length < 0) return KERR_GENERIC;
  dropDeferral(x);
  return parseText(x, text, length, result, true);
}

}  // extern "C"

namespace zel::json {

Deferral *&deferralOf(t_jsonreader *x) { return x->deferral; }

void dropDeferral(t_jsonreader *x) {
  delete x->deferral;
  x->deferral = nullptr;
  delete x->elementkeys;
  x->elementkeys = nullptr;
}

t_zel_err parseElement(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result) {
  if (!x->elementkeys) x->elementkeys = new (std::nothrow) KeyCache;
  Deferral *d = x->deferral;
  x->deferral = nullptr;
  const t_zel_err err = parseText(x, text, length, result, true);
  x->deferral = d;
  return err;
}

t_zel_err parseText(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result, bool regions) {
  if (length > 0 && text[length - 1] == 0) --length;
  x->text = text;
  x->length = length;
  x->position = 0;
  x->state = S_START;
  x->key = nullptr;
  x->result = 0;
  x->line = 1;
  x->linestart = 0;
  x->column = 1;
  x->stopmode = -1;
  x->tokenlength = 0;
  x->escaped = 0;
  x->nosizing = 0;
  x->depth = 0;
  x->toodeep = 0;
  x->outofmemory = 0;
  const unsigned long failedBefore = zel::sysmem::failedAllocations();
  x->hex = 0;
  x->high = 0;
  x->highend = 0;
  sysmem_freeptr(x->token);
  // No token is longer than its text: a short text (a deferred element)
  // gets a block the allocator keeps at hand rather than a large one.
  x->tokencapacity = length + 16 < kTokenRoom ? (length + 16 < 64 ? 64 : length + 16) : kTokenRoom;
  x->token = static_cast<char *>(sysmem_newptr(x->tokencapacity));
  t_zel_err err = KERR_GENERIC;
  {
    // A large document's records are carved from chunks: they are made at
    // once and mostly freed at once, when the tree goes.
    zel::sysmem::Region region(regions && length >= kRegionFrom);
    Parse parse(x);
    // The root entry collects the finished top-level value.
    if (x->token && parse.push(kDone)) err = parse.run(result);
    // Known before the stack goes: entries left after a failure free what they hold.
    x->result = err;
    x->stopmode = parse.stopMode();
    x->outofmemory = err != KERR_NONE && zel::sysmem::failedAllocations() != failedBefore ? 1 : 0;
  }
  sysmem_freeptr(x->token);
  x->token = nullptr;
  x->tokenlength = x->tokencapacity = 0;
  return err;
}

}  // namespace zel::json

extern "C" {

t_zel_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *buffer) {
  if (!x || !buffer) return KERR_GENERIC;
  if (x->result == 0) {
    std::snprintf(buffer, 256, "error: none");
    return KERR_NONE;
  }
  char message[160];
  char quoted[72] = "";
  stateMessage(x, message, sizeof message);
  if (text && x->length > 0) excerpt(x, text, quoted, sizeof quoted);
  std::snprintf(buffer, 256, "%s: line=%ld, char=%ld, text='...%s'", message, (long)x->line, (long)x->column, quoted);
  return KERR_NONE;
}

const char *json_skipobject(const char *text) {
  if (!text || *text != '{') return nullptr;
  long depth = 0;
  bool quoted = false;
  for (const char *p = text; *p; ++p) {
    if (*p == '"') {
      quoted = !quoted;
    } else if (!quoted && *p == '{') {
      ++depth;
    } else if (!quoted && *p == '}' && --depth == 0) {
      return p + 1;
    }
  }
  return nullptr;
}

}  // extern "C"
