// The lexer of the expression language: text to tokens. The cursor lives
// in one Lexer per compilation. Names are left as pointers into the text
// (the text outlives the compilation's tokens); inlet variables record
// their kind in the object's slot the first time the inlet is named.

#include <cstdlib>
#include <cstring>
#include <string>

#include "objects/message/expr_internal.h"
#include "objects/message/expr_lex_internal.h"

namespace zel::expr {
namespace {

// The token list grows by this many tokens.
constexpr long kTokenBlock = 200;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexLetter(char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '#'; }
bool isNameChar(char c) { return isNameStart(c) || isDigit(c); }

// The -1 for any other character, the terminator included, is what ends the digit loop in atoif.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Passed by reference throughout, so the nested getoken call in lexQuoted advances the same
// cursor. It owns neither the object nor the text.
struct Lexer {
  t_expr *x;
  const char *cursor;
};

// Returns the failure value so that a caller can post and leave in one statement.
int lexError(Lexer &lx, const char *text) {
  object_error(&lx.x->ob, "%s", text);
  return 1;
}

void setOp(ExToken &t, t_atom_long code) {
  t.type = kOp;
  t.v.i = code;
}

// 1 after an operator, -1 after an error, 0 when the cursor is not at one.
int lexOperator(Lexer &lx, ExToken &t) {
  const char *s = lx.cursor;
  long length = 1;
  t_atom_long code;
  // Sets length as a side effect: "!=" gives kOpNe and length 2, a plain "!" gives kOpLogNot and
  // leaves length at 1.
  auto pair = [&](char next, t_atom_long two, t_atom_long one) {
    if (s[1] == next) length = 2;
    return s[1] == next ? two : one;
  };
  switch (s[0]) {
    case '%': code = kOpMod; break;
    case '*': code = kOpMul; break;
    case '/': code = kOpDiv; break;
    case '+': code = kOpAdd; break;
    // A minus is always read as subtraction here; the lexer never produces kOpNeg, and "-3"
    // becomes two tokens.
    case '-': code = kOpSub; break;
    case ',': code = kOpComma; break;
    case '(': code = kOpLParen; break;
    case ')': code = kOpRParen; break;
    case '[': code = kOpLBracket; break;
    case ']': code = kOpRBracket; break;
    case '^': code = kOpBitXor; break;
    case '~': code = kOpBitNot; break;
    case '!': code = pair('=', kOpNe, kOpLogNot); break;
    case '&': code = pair('&', kOpLogAnd, kOpBitAnd); break;
    case '|': code = pair('|', kOpLogOr, kOpBitOr); break;
    case '<':
      // The doubled character is tested before "<=", and the comma expression records its length
      // on the way.
      code = s[1] == '<' ? (length = 2, kOpShl) : pair('=', kOpLe, kOpLt);
      break;
    case '>':
      code = s[1] == '>' ? (length = 2, kOpShr) : pair('=', kOpGe, kOpGt);
      break;
    case '=':
      // The comma replaces lexError's 1 with -1, because 1 from this function means that an
      // operator was read.
      if (s[1] != '=') return lexError(lx, " ="), -1;
      code = kOpEq;
      length = 2;
      break;
    case ';': return lexError(lx, "expr: ';' not implemented\n"), -1;
    default: return 0;
  }
  setOp(t, code);
  lx.cursor += length;
  return 1;
}

// Declared early because lexQuoted and getoken call each other.
int getoken(Lexer &lx, ExToken &t);

// "$" and a kind letter, then an inlet number from 1 to 9.
int lexInlet(Lexer &lx, ExToken &t) {
  const char *start = lx.cursor;
  t_atom_long type;
  switch (start[1]) {
    case 'i': case 'I': type = kIntVar; break;
    case 'f': case 'F': type = kFloatVar; break;
    case 's': case 'S': type = kSymVar; break;
    case '~': type = kSignalVar; break;
    default: object_error(&lx.x->ob, "syntax error %s", start); return 1;
  }
  // Checked before atoif so that a missing number is reported on the object with the whole
  // variable. A "." gets through, and "$i.5" is then refused below as a float.
  if (!isDigit(start[2]) && start[2] != '.') {
    object_error(&lx.x->ob, "syntax error %s", start);
    return 1;
  }
  ExToken number;
  // The whole number is read, so "$i12" is inlet 12 and out of range, not inlet 1 followed by a 2.
  // On null, atoif has already posted.
  const char *end = atoif(start + 2, number);
  if (!end) return 1;
  if (number.type != kInt) {
    object_error(&lx.x->ob, "syntax error %s", start);
    return 1;
  }
  if (number.v.i < 1 || number.v.i > kSlots) {
    object_error(&lx.x->ob, "inlet out of range: %s", start);
    return 1;
  }
  ExValue &slot = lx.x->slots[number.v.i - 1];
  // kEnd, which is 0, marks an inlet not named so far. The first mention fixes its kind, so "$i1 +
  // $f1" fails at the second variable.
  if (slot.type == kEnd) {
    slot.type = type;
  } else if (slot.type != type) {
    object_error(&lx.x->ob, "inlets can only have one type: %s", start);
    return 1;
  }
  t.type = type;
  // Inlets count from 1 and slots from 0: "$f3" refers to slot 2.
  t.v.i = number.v.i - 1;
  lx.cursor = end;
  return 0;
}

// A name or a symbol-inlet variable between double quotes.
int lexQuoted(Lexer &lx, ExToken &t) {
  const char *start = lx.cursor;
  if (start[1] == '"' || start[1] == 0) {
    object_error(&lx.x->ob, "empty symbol: %s", start);
    return 1;
  }
  lx.cursor = start + 1;
  ExToken inner;
  // The inner token is read by the normal rules, which skip blanks after the opening quote. None
  // are skipped before the closing one, so a blank there fails the check below.
  if (getoken(lx, inner)) return 1;
  if (inner.type == kName) {
    if (ex_getsym(inner.v.name, t)) return lexError(lx, "problems with ex_getsym");
    t.type = kSym;
  } else if (inner.type == kSymVar) {
    // Quoting turns the variable into a reference to the symbol itself; an unquoted "$s1" stays a
    // kSymVar, which names a table.
    t.type = kSymRef;
    t.v.i = inner.v.i;
  } else {
    object_error(&lx.x->ob, "bad symbol name: %s", start + 1);
    return 1;
  }
  if (*lx.cursor != '"') return lexError(lx, "missing '\"'");
  ++lx.cursor;
  return 0;
}

// Returns 0 with t filled, or 1 after an error was posted.
int getoken(Lexer &lx, ExToken &t) {
  while (*lx.cursor == ' ' || *lx.cursor == '\t') ++lx.cursor;
  const char c = *lx.cursor;
  if (!c) {
    t.type = kEnd;
    t.v.i = 0;
    return 0;
  }
  // Operators come first. The comparison maps -1 to failure and 1 to success; 0 falls through to
  // the other kinds of token.
  if (int op = lexOperator(lx, t)) return op < 0;
  if (c == '.' || isDigit(c)) {
    const char *end = atoif(lx.cursor, t);
    if (!end) return 1;
    lx.cursor = end;
    return 0;
  }
  if (c == '$') return lexInlet(lx, t);
  if (c == '"') return lexQuoted(lx, t);
  if (isNameStart(c)) {
    t.type = kName;
    // The name is not terminated in place, so its users have to measure it with nameLength.
    t.v.name = lx.cursor;
    lx.cursor += nameLength(lx.cursor);
    return 0;
  }
  object_error(&lx.x->ob, "syntax error %s", lx.cursor);
  return 1;
}

bool push(TokenList &list, const ExToken &t) {
  if (list.count == list.capacity) {
    const long capacity = list.capacity + kTokenBlock;
    auto *grown = static_cast<ExToken *>(sysmem_newptr(capacity * (long)sizeof(ExToken)));
    // The old block is still in the list at this point, so a failed allocation loses nothing and
    // the destructor can free it.
    if (!grown) return false;
    // Skipped for the first block, when there is nothing to copy.
    if (list.count) std::memcpy(grown, list.data, (size_t)list.count * sizeof(ExToken));
    sysmem_freeptr(list.data);
    list.data = grown;
    list.capacity = capacity;
  }
  list.data[list.count++] = t;
  return true;
}

// Digits of a decimal number, with at most one "."; null after posting.
const char *decimal(const char *start, ExToken &t) {
  const char *s = start;
  uint64_t value = 0;
  bool dot = false;
  for (;; ++s) {
    if (isDigit(*s)) {
      // Digits after the "." are not added here, as strtod converts the whole number later.
      // Integers too large for 64 bits wrap.
      if (!dot) value = value * 10 + (uint64_t)(*s - '0');
    } else if (*s == '.' && !dot) {
      dot = true;
    } else {
      break;
    }
  }
  // Refuses "1.2.3" and "12ab", and also "1e5", since e is a hex letter: there is no exponent
  // form. Other letters simply end the number.
  if (*s == '.' || isHexLetter(*s)) {
    error("expr: syntax error %s", start);
    return nullptr;
  }
  if (dot) {
    // The copy ends exactly where the scan did, so strtod cannot read on into the text. A lone "."
    // gives 0.0.
    const std::string seen(start, s);
    t.type = kFloat;
    t.v.f = std::strtod(seen.c_str(), nullptr);
  } else {
    t.type = kInt;
    t.v.i = (t_atom_long)value;
  }
  return s;
}

}  // namespace

// Frees the tokens on every way out of the list's scope, so the error returns in ex_lex need no
// cleanup.
TokenList::~TokenList() { sysmem_freeptr(data); }

size_t nameLength(const char *text) {
  size_t n = 0;
  while (isNameChar(text[n])) ++n;
  return n;
}

const char *atoif(const char *start, ExToken &t) {
  if (start[0] != '0' || (start[1] != 'x' && start[1] != 'X')) return decimal(start, t);
  const char *s = start + 2;
  uint64_t value = 0;
  // Each digit shifts the value by four bits: 0x1F is 1 * 16 + 15 = 31. Beyond 16 digits only the
  // low 64 bits remain, and "0x" without digits gives 0.
  for (int d; (d = hexValue(*s)) >= 0; ++s) value = value * 16 + (uint64_t)d;
  if (*s == '.') {
    error("expr: syntax error %s", start);
    return nullptr;
  }
  t.type = kInt;
  t.v.i = (t_atom_long)value;
  return s;
}

int ex_getsym(const char *name, ExToken &t) {
  // The copy supplies the terminator that gensym needs, as the name runs on into the rest of the
  // expression.
  const std::string text(name, nameLength(name));
  t.v.s = gensym(text.c_str());
  return t.v.s ? 0 : 1;
}

bool ex_lex(t_expr *x, const char *text, TokenList &list) {
  Lexer lx{x, text};
  for (;;) {
    ExToken t;
    if (getoken(lx, t)) return false;
    if (!push(list, t)) {
      object_error(&x->ob, "out of memory");
      return false;
    }
    // The end token is pushed before this test, so a finished list always carries its own
    // terminator. After false the list may hold only the tokens read so far.
    if (t.type == kEnd) return true;
  }
}

}  // namespace zel::expr
