// The JSON reader: a character-class and state-table machine in the manner
// of JSON_checker, with a stack of partial values (the top at index 0 of a
// read-only linklist), one growing token block, and line and column
// tracking for its messages. Keys become symbols, value strings t_string
// objects; objects become read-only dictionaries, pre-sized for large texts.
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

#include "kernel/core/class_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/json_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

struct _jsonreader {
  t_object ob;
  const char *text;
  t_atom_long length;
  t_atom_long position;
  int32_t state;
  t_symbol *key;
  t_linklist *stack;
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
  uint32_t hex;
  uint32_t high;
  t_atom_long highend;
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
};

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

constexpr int kStates = 30;
constexpr int8_t kError = -1;
// Actions, coded as their negative numbers.
constexpr int8_t A2 = -2, A3 = -3, A4 = -4, A5 = -5, A6 = -6, A7 = -7, A8 = -8, A9 = -9;

struct Tables {
  int8_t cls[256];
  int8_t next[kStates][kClasses];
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
}

void stateTable(Tables &t) {
  for (auto &row : t.next)
    for (int8_t &to : row) to = kError;
  const std::initializer_list<int> white = {C_SPACE, C_WHITE};
  const std::initializer_list<int> digits = {C_ZERO, C_DIGIT};
  const std::initializer_list<int> hex = {C_ZERO, C_DIGIT, C_LOW_A, C_LOW_B, C_LOW_C,
                                          C_LOW_D, C_LOW_E, C_LOW_F, C_ABCDF, C_E};
  auto valueStart = [&](int8_t *row, int8_t self) {
    fill(row, white, self);
    row[C_LCURB] = A8;
    row[C_LSQRB] = A6;
    row[C_QUOTE] = 3;
    row[C_MINUS] = 20;
    row[C_ZERO] = 21;
    row[C_DIGIT] = 22;
    row[C_LOW_F] = 13;
    row[C_LOW_N] = 17;
    row[C_LOW_T] = 10;
  };
  auto valueEnd = [&](int8_t *row) {
    fill(row, white, 9);
    row[C_RCURB] = A7;
    row[C_RSQRB] = A5;
    row[C_COMMA] = A3;
  };
  fill(t.next[0], white, 0);
  t.next[0][C_LCURB] = A8;
  t.next[0][C_LSQRB] = A6;
  fill(t.next[1], white, 1);
  t.next[1][C_RCURB] = A9;
  t.next[1][C_QUOTE] = 3;
  valueStart(t.next[2], 2);
  t.next[2][C_RSQRB] = A5;
  for (int c = 0; c < kClasses; ++c) t.next[3][c] = 3;
  t.next[3][C_QUOTE] = A4;
  t.next[3][C_BACKS] = 4;
  t.next[3][C_WHITE] = kError;
  fill(t.next[4], {C_QUOTE, C_BACKS, C_SLASH, C_LOW_B, C_LOW_F, C_LOW_N, C_LOW_R, C_LOW_T}, 3);
  t.next[4][C_LOW_U] = 5;
  fill(t.next[5], hex, 6);
  fill(t.next[6], hex, 7);
  fill(t.next[7], hex, 8);
  fill(t.next[8], hex, 3);
  valueEnd(t.next[9]);
  t.next[10][C_LOW_R] = 11;
  t.next[11][C_LOW_U] = 12;
  t.next[12][C_LOW_E] = 9;
  t.next[13][C_LOW_A] = 14;
  t.next[14][C_LOW_L] = 15;
  t.next[15][C_LOW_S] = 16;
  t.next[16][C_LOW_E] = 9;
  t.next[17][C_LOW_U] = 18;
  t.next[18][C_LOW_L] = 19;
  t.next[19][C_LOW_L] = 9;
  t.next[20][C_ZERO] = 21;
  t.next[20][C_DIGIT] = 22;
  valueEnd(t.next[21]);
  t.next[21][C_POINT] = 23;
  fill(t.next[21], {C_LOW_E, C_E}, 24);
  valueEnd(t.next[22]);
  t.next[22][C_POINT] = 23;
  fill(t.next[22], digits, 22);
  fill(t.next[22], {C_LOW_E, C_E}, 24);
  valueEnd(t.next[23]);
  fill(t.next[23], digits, 23);
  fill(t.next[23], {C_LOW_E, C_E}, 24);
  fill(t.next[24], {C_PLUS, C_MINUS}, 25);
  fill(t.next[24], digits, 26);
  fill(t.next[25], digits, 26);
  valueEnd(t.next[26]);
  fill(t.next[26], digits, 26);
  fill(t.next[27], white, 27);
  t.next[27][C_COLON] = A2;
  valueStart(t.next[28], 28);
  fill(t.next[29], white, 29);
  t.next[29][C_QUOTE] = 3;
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

inline bool isNumberState(int s) { return s >= 20 && s <= 26; }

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

bool append(StackEntry *e, const t_atom &a) {
  if (e->count == e->capacity) {
    t_atom_long room = e->capacity ? e->capacity * 2 : 8;
    auto *grown = static_cast<t_atom *>(sysmem_resizeptr(e->atoms, (t_ptr_uint)room * sizeof(t_atom)));
    if (!grown) return false;
    e->atoms = grown;
    e->capacity = room;
  }
  e->atoms[e->count++] = a;
  return true;
}

void freeAtom(const t_atom &a) {
  if (a.a_type == atomtype_obj && a.a_w.w_obj) freeobject(a.a_w.w_obj);
}

// ---- the parse: one pass, one object for its state

class Parse {
 public:
  Parse(t_jsonreader *x) : x_(x) {}
  ~Parse() {
    while (spareCount_ > 0) freeobject(&spare_[--spareCount_]->ob);
  }
  Parse(const Parse &) = delete;
  Parse &operator=(const Parse &) = delete;
  t_zel_err run(t_atom *result);

 private:
  StackEntry *top() { return static_cast<StackEntry *>(linklist_getindex(x_->stack, 0)); }
  bool push(int32_t mode);
  StackEntry *take(int32_t mode);
  bool handOn(StackEntry *e, StackEntry *parent);
  bool storePair(StackEntry *e, StackEntry *parent);
  bool pop(int32_t mode);
  bool appendTop(const t_atom &a);
  bool openObject();
  bool endString();
  bool endNumber(int from);
  bool action(int8_t code);
  bool room();
  bool putByte(char c);
  bool putCodeUnit(uint32_t u);
  bool buildToken(int current, unsigned char c);
  long slotsFor(t_atom_long from);
  void release(StackEntry *e);
  bool step(const unsigned char *text, t_atom_long pos, int8_t cls);
  t_zel_err finish(t_atom *result);

  t_jsonreader *x_;
  // Entries taken off, kept with their atom blocks for the next push: every
  // key takes one off and puts one on.
  StackEntry *spare_[16];
  int spareCount_ = 0;
};

void Parse::release(StackEntry *e) {
  e->count = 0;
  if (spareCount_ < (int)(sizeof spare_ / sizeof spare_[0]))
    spare_[spareCount_++] = e;
  else
    freeobject(&e->ob);
}

bool Parse::push(int32_t mode) {
  auto *e = spareCount_ > 0 ? spare_[--spareCount_] : static_cast<StackEntry *>(object_alloc(entryClass()));
  if (!e) return false;
  e->reader = x_;
  e->mode = mode;
  if (linklist_insertindex(x_->stack, e, 0) < 0) {
    release(e);
    return false;
  }
  return true;
}

// Takes the top entry off when it has the mode; the caller frees it.
StackEntry *Parse::take(int32_t mode) {
  StackEntry *e = top();
  if (!e || e->mode != mode) return nullptr;
  linklist_chuckindex(x_->stack, 0);
  return e;
}

// The entry's atoms go to the parent; on failure they stay with the entry,
// which frees them.
bool Parse::handOn(StackEntry *e, StackEntry *parent) {
  if (!parent) return false;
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

bool Parse::storePair(StackEntry *e, StackEntry *parent) {
  if (!parent || parent->mode != kDictionary || parent->count < 1 || parent->atoms[0].a_type != atomtype_obj) {
    object_post(nullptr, "jsonreader_pop: MODE_OBJECT: e1 is not an obj!");
    if (e->count > 1) freeAtom(e->atoms[1]);
    e->count = 0;
    return true;
  }
  auto *d = reinterpret_cast<t_dictionary *>(parent->atoms[0].a_w.w_obj);
  t_symbol *key = e->count > 0 ? atom_getsym(&e->atoms[0]) : nullptr;
  t_atom value;
  value.a_type = atomtype_nothing;
  value.a_w.w_obj = nullptr;
  if (e->count > 1) value = e->atoms[1];
  if (dictionary_appendatom(d, key, &value) != KERR_NONE) return false;
  e->count = 0;
  return true;
}

bool Parse::pop(int32_t mode) {
  StackEntry *e = take(mode);
  if (!e) return false;
  StackEntry *parent = top();
  bool ok = true;
  switch (mode) {
    case kDictValue:
      ok = storePair(e, parent);
      break;
    case kDictionary:
      if (e->count != 1) object_post(nullptr, "jsonreader_pop: MODE_DICTIONARY: argc not 1!");
      ok = handOn(e, parent);
      --x_->depth;
      break;
    case kArray: {
      t_atomarray *array = atomarray_new((long)e->count, e->atoms);
      ok = array && atomarray_getsize(array) == e->count;
      if (ok) {
        atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN);
        t_atom a;
        atom_setobj(&a, array);
        ok = parent && append(parent, a);
        if (ok) {
          e->count = 0;
        } else {
          atomarray_flags(array, 0);  // its atoms are still the entry's
          freeobject(reinterpret_cast<t_object *>(array));
        }
      } else if (array) {
        freeobject(reinterpret_cast<t_object *>(array));
      }
      --x_->depth;
      break;
    }
    default:
      break;
  }
  if (!ok) {
    // Kept on the stack, so that the end of the parse frees what it holds.
    if (linklist_insertindex(x_->stack, e, 0) < 0) {
      for (t_atom_long i = 0; i < e->count; ++i) freeAtom(e->atoms[i]);
      release(e);
    }
    return false;
  }
  release(e);
  return true;
}

bool Parse::appendTop(const t_atom &a) {
  StackEntry *e = top();
  if (e && append(e, a)) return true;
  freeAtom(a);
  return false;
}

// Colons at depth 1 of the object starting at or after `from`: the slot
// count of its dictionary, for large texts only.
long Parse::slotsFor(t_atom_long from) {
  if (x_->length < 250000 || x_->nosizing) return 0;
  const char *t = x_->text;
  t_atom_long i = from;
  while (i < x_->length && t[i] && t[i] != '{') ++i;
  long depth = 0, colons = 0;
  for (; i < x_->length && t[i]; ++i) {
    char c = t[i];
    if (c == '{') {
      if (++depth > 10) {
        x_->nosizing = 1;
        return 0;
      }
    } else if (c == '}') {
      if (--depth == 0) break;
    } else if (c == ':' && depth == 1) {
      ++colons;
    }
  }
  if (colons < 500) return 0;
  if (colons < 10000) return 113;
  if (colons < 50000) return 557;
  return 1997;
}

bool Parse::openObject() {
  if (x_->depth >= JSON_MAX_DEPTH) {
    x_->toodeep = 1;
    return false;
  }
  t_dictionary *d = dictionary_new_hashsize(slotsFor(x_->position));
  if (!d) return false;
  dictionary_readonly(d, 1);
  t_atom a;
  atom_setobj(&a, d);
  if (!push(kDictionary)) {
    freeobject(reinterpret_cast<t_object *>(d));
    return false;
  }
  ++x_->depth;
  if (!appendTop(a)) return false;  // the dictionary went with the failure
  return push(kKey);
}

bool Parse::endString() {
  StackEntry *e = top();
  if (!e) return false;
  x_->token[x_->tokenlength] = 0;
  t_atom a;
  if (e->mode == kKey) {
    atom_setsym(&a, gensym(x_->token));
  } else if (x_->escaped || !specialAtom(x_->token, x_->tokenlength, &a)) {
    t_string *s = string_new_fromcstring(x_->token, x_->tokenlength);
    // A string left without its text could not get its block.
    if (s && !string_getptr(s)) {
      freeobject(reinterpret_cast<t_object *>(s));
      s = nullptr;
    }
    if (!s) return false;
    atom_setobj(&a, s);
  }
  if (!appendTop(a)) return false;
  if (e->mode == kKey) {
    x_->state = 27;
  } else if (e->mode == kDictValue || e->mode == kArray) {
    x_->state = 9;
  } else {
    return false;
  }
  return true;
}

bool Parse::endNumber(int from) {
  x_->token[x_->tokenlength] = 0;
  t_atom a;
  if (from == 21 || from == 22)
    atom_setlong(&a, std::strtoll(x_->token, nullptr, 10));
  else
    atom_setfloat(&a, std::strtod(x_->token, nullptr));
  return appendTop(a);
}

bool Parse::action(int8_t code) {
  switch (code) {
    case A8:
      if (!openObject()) return false;
      x_->state = 1;
      return true;
    case A9:
      if (!pop(kKey) || !pop(kDictionary)) return false;
      x_->state = 9;
      return true;
    case A7:
      if (!pop(kDictValue) || !pop(kDictionary)) return false;
      x_->state = 9;
      return true;
    case A6:
      if (x_->depth >= JSON_MAX_DEPTH) {
        x_->toodeep = 1;
        return false;
      }
      if (!push(kArray)) return false;
      ++x_->depth;
      x_->state = 2;
      return true;
    case A5:
      if (!pop(kArray)) return false;
      x_->state = 9;
      return true;
    case A4:
      return endString();
    case A3: {
      StackEntry *e = top();
      if (e && e->mode == kArray) {
        x_->state = 28;
        return true;
      }
      if (!e || e->mode != kDictValue || !pop(kDictValue) || !push(kKey)) return false;
      x_->state = 29;
      return true;
    }
    case A2: {
      StackEntry *e = take(kKey);
      if (!e) return false;
      x_->key = e->count > 0 ? atom_getsym(&e->atoms[0]) : nullptr;
      release(e);
      if (!push(kDictValue)) return false;
      t_atom k;
      atom_setsym(&k, x_->key);
      if (!appendTop(k)) return false;
      x_->state = 28;
      return true;
    }
    default:
      return false;
  }
}

bool Parse::room() {
  if (x_->tokencapacity - x_->tokenlength >= 8) return true;
  t_atom_long grown = x_->tokencapacity * 2;
  auto *block = static_cast<char *>(sysmem_resizeptr(x_->token, (t_ptr_uint)grown));
  if (!block) return false;
  x_->token = block;
  x_->tokencapacity = grown;
  return true;
}

bool Parse::putByte(char c) {
  if (!room()) return false;
  x_->token[x_->tokenlength++] = c;
  return true;
}

// One "\u" code unit as UTF-8; a low surrogate right after a high one
// replaces it with the pair's four-byte sequence.
bool Parse::putCodeUnit(uint32_t u) {
  if (!room()) return false;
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

bool Parse::buildToken(int current, unsigned char c) {
  if (current == 3 || isNumberState(current)) return c == '"' || putByte((char)c);
  switch (current) {
    case 4: {
      const char *from = "bfnrt\"\\/";
      const char *to = "\b\f\n\r\t\"\\/";
      return putByte(to[std::strchr(from, c) - from]);
    }
    case 8:
      return putCodeUnit(x_->hex);
    default:
      x_->tokenlength = 0;
      x_->escaped = 0;
      x_->high = 0;
      return c == '"' || putByte((char)c);
  }
}

// One byte of the text in the current state; false stops the parse.
bool Parse::step(const unsigned char *text, t_atom_long pos, int8_t cls) {
  unsigned char c = text[pos];
  int current = x_->state;
  int8_t next = tables().next[current][cls];
  if (isNumberState(current) && !isNumberState(next)) {
    x_->state = next;
    if (!endNumber(current)) return false;
  }
  if (next == 9 && (current == 12 || current == 16 || current == 19)) {
    t_atom a;
    if (current == 19) {
      a.a_type = atomtype_nothing;
      a.a_w.w_obj = nullptr;
    } else {
      atom_setlong(&a, current == 12 ? 1 : 0);
    }
    if (!appendTop(a)) return false;
  }
  if (next < 0) return next != kError && action(next);
  if (current == 4 && next == 5) x_->hex = 0;
  if (current >= 5 && current <= 8) x_->hex = x_->hex * 16 + (uint32_t)hexValue(c);
  if ((next == 3 || isNumberState(next)) && !buildToken(current, c)) return false;
  x_->state = next;
  return true;
}

// The end of the text: the finished value goes to the caller.
t_zel_err Parse::finish(t_atom *result) {
  StackEntry *e = top();
  bool atRoot = e && e->mode == kDone;
  if (x_->state == 9 && atRoot) {
    if (e->count != 1)
      object_post(nullptr, "jsonreader_parse: done but e->s_argc != 1");
    else
      *result = e->atoms[0];
    e->count = 0;
    linklist_deleteindex(x_->stack, 0);
    return KERR_NONE;
  }
  // Nothing but blanks is no value, and no error either; a text that ends
  // inside its value is.
  return x_->state == 0 && atRoot && e->count == 0 ? KERR_NONE : KERR_GENERIC;
}

t_zel_err Parse::run(t_atom *result) {
  const int8_t *classes = tables().cls;
  auto *text = reinterpret_cast<const unsigned char *>(x_->text);
  for (x_->position = 0;; ++x_->position) {
    t_atom_long pos = x_->position;
    ++x_->column;
    if (pos >= x_->length || !text[pos]) break;
    unsigned char c = text[pos];
    int8_t cls = classes[c];
    if (cls == kSkipped) continue;
    if (cls == kNbsp) cls = nbspClass(text, pos);
    if (c == '\n' || c == '\r') {
      if (c == '\r' || pos == 0 || text[pos - 1] != '\r') ++x_->line;
      x_->linestart = pos;
      x_->column = 1;
    }
    if (!step(text, pos, cls)) return KERR_GENERIC;
  }
  return finish(result);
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
  switch (s) {
    case 0: m = "parsing object, possible missing initial '{' character"; break;
    case 1: m = "parsing object"; break;
    case 2: m = "parsing array"; break;
    case 3:
    case 4:
      m = mode == kKey ? "parsing key, possible missing quote" : "parsing string, possible missing quote";
      break;
    case 5: case 6: case 7: case 8: m = "parsing unicode escape"; break;
    case 9:
      if (mode == kDictValue) {
        std::snprintf(out, size, "',' or '}' character expected after value for key '%s'", key);
        return;
      }
      m = mode == kArray ? "',' or ']' character expected in array" : "',' or ']' or '}' character expected";
      break;
    case 10: case 11: case 12: case 13: case 14: case 15: case 16: m = "parsing boolean"; break;
    case 17: case 18: case 19: m = "parsing null"; break;
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: m = "parsing number"; break;
    case 27:
      m = mode == kDictValue || mode == kKey ? "':' character expected after key" : "':' character expected";
      break;
    case 28:
      if (mode == kDictValue) {
        std::snprintf(out, size, "value expected for key '%s'", key);
        return;
      }
      m = mode == kArray ? "value expected in array, possible extra comma or missing ']'"
                         : "value expected, possible extra comma";
      break;
    case 29: m = "key expected, possible extra comma or missing '}'"; break;
    case A7: m = "'}' character unexpected"; break;
    case A5: m = "']' character unexpected"; break;
    case A3: m = "',' character unexpected"; break;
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
    a->a_w.w_sym = gensym(s + 1);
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
    class_register(gensym("nobox"), readerClass());
    class_register(gensym("nobox"), entryClass());
    tables();
  });
}

t_jsonreader *jsonreader_new(void) {
  jsonreader_initclass();
  return static_cast<t_jsonreader *>(object_alloc(readerClass()));
}

void jsonreader_free(t_jsonreader *x) {
  if (!x) return;
  if (x->stack) freeobject(reinterpret_cast<t_object *>(x->stack));
  x->stack = nullptr;
  sysmem_freeptr(x->token);
  x->token = nullptr;
}

t_zel_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result) {
  if (!x || !text || !result) return KERR_GENERIC;
  return jsonreader_parse_len(x, text, (t_atom_long)std::strlen(text), result);
}

t_zel_err jsonreader_parse_len(t_jsonreader *x, const char *text, t_atom_long length, t_atom *result) {
  if (!x || !text || !result || length < 0) return KERR_GENERIC;
  if (length > 0 && text[length - 1] == 0) --length;
  x->text = text;
  x->length = length;
  x->position = 0;
  x->state = 0;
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
  x->hex = 0;
  x->high = 0;
  x->highend = 0;
  if (x->stack) freeobject(reinterpret_cast<t_object *>(x->stack));
  sysmem_freeptr(x->token);
  x->stack = linklist_new();
  x->tokencapacity = 8192;
  x->token = static_cast<char *>(sysmem_newptr(x->tokencapacity));
  t_zel_err err = KERR_GENERIC;
  if (x->stack && x->token) {
    linklist_readonly(x->stack, 1);
    Parse parse(x);
    // The root entry collects the finished top-level value.
    auto *root = static_cast<StackEntry *>(object_alloc(entryClass()));
    if (root) {
      root->reader = x;
      root->mode = kDone;
      if (linklist_append(x->stack, root) >= 0)
        err = parse.run(result);
      else
        freeobject(&root->ob);
    }
  }
  x->result = err;
  auto *top = x->stack ? static_cast<StackEntry *>(linklist_getindex(x->stack, 0)) : nullptr;
  x->stopmode = top ? top->mode : -1;
  if (x->stack) freeobject(reinterpret_cast<t_object *>(x->stack));
  x->stack = nullptr;
  sysmem_freeptr(x->token);
  x->token = nullptr;
  x->tokenlength = x->tokencapacity = 0;
  return err;
}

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
