// Matching, parsing and the diagnostic echo. Matching links each bracket
// to its closer, resolves names into functions and tables and tells unary
// minus from subtraction; parsing then writes a token range in prefix
// order, splitting at its last operator of the lowest level. After an
// error the tokens from the offending one to the end are echoed.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "objects/message/expr_internal.h"
#include "objects/message/expr_lex_internal.h"

namespace zel::expr {
namespace {

// State shared by one run of ex_new: fail records the offending token in errorAt, and the parse
// functions append to the output through out, which moves on by one token per write. errorAt stays
// null when a failure has no position to echo from.
struct Compiler {
  t_expr *x;
  ExToken *out;
  const ExToken *errorAt;
};

bool fail(Compiler &c, const ExToken *at, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Returns false in every case, so a caller can post, mark the token and leave in one return
// statement. A message longer than 255 characters is cut. The finished text is passed on through
// "%s", so a percent sign in a user's name is not read as a format.
bool fail(Compiler &c, const ExToken *at, const char *fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  object_error(&c.x->ob, "%s", text);
  c.errorAt = at;
  return false;
}

bool isOp(const ExToken *t, t_atom_long code) { return t->type == kOp && t->v.i == code; }

std::string nameOf(const ExToken *t) { return std::string(t->v.name, nameLength(t->v.name)); }

// A name followed by "(" or "[", or alone.
bool resolveName(Compiler &c, ExToken *t) {
  // Copied before the token is changed, because the branches below overwrite the value it is read
  // from and the messages still need the name.
  const std::string name = nameOf(t);
  // Looking at t + 1 stays inside the list, since a name is never the end token. The bracket there
  // is still a plain operator: ex_match walks left to right and has not reached it yet.
  if (isOp(t + 1, kOpLParen)) {
    const ExFunc *f = findFunction(name.c_str(), name.size());
    if (!f) return fail(c, t, "function %s not found", name.c_str());
    t->type = kFunc;
    t->v.func = f;
    return true;
  }
  if (isOp(t + 1, kOpLBracket)) {
    if (ex_getsym(t->v.name, *t)) return fail(c, t, "problems with ex_getsym");
    t->type = kTable;
    return true;
  }
  return fail(c, t, "bad string \"%s\"", name.c_str());
}

// Walks one group from first to its closer (0: the end of the text);
// opener is the group's bracket, null at the top. The closer, or null.
ExToken *ex_match(Compiler &c, ExToken *first, const ExToken *opener, t_atom_long closer) {
  for (ExToken *t = first;; ++t) {
    switch (t->type) {
      case kEnd:
        if (!closer) return t;
        // A nonzero closer is passed only by the recursive call below, so opener is not null here.
        fail(c, opener, "open %s not matched", closer == kOpRParen ? "parenthesis" : "bracket");
        return nullptr;
      case kOp: {
        const t_atom_long code = t->v.i;
        if (closer && code == closer) return t;
        // A closer that is not the awaited one: in "(1]" the error is marked at "]", and at the
        // top level any closer ends up here.
        if (code == kOpRParen || code == kOpRBracket) {
          fail(c, t, "parenthesis or brackets not matched");
          return nullptr;
        }
        if (code == kOpLParen || code == kOpLBracket) {
          const bool paren = code == kOpLParen;
          ExToken *end = ex_match(c, t + 1, t, paren ? kOpRParen : kOpRBracket);
          if (!end) return nullptr;
          // Only the opener changes type and gets the link. The closer stays an operator token,
          // which the minus test below and ex_print both rely on.
          t->type = paren ? kParen : kBracket;
          t->v.match = end;
          // A minus is unary at the start of a group or after an operator: in "3 - -2" only the
          // second one becomes kOpNeg. Closers are excepted because they are operator tokens too,
          // so "(1)-2" subtracts. Testing t == first before t[-1] keeps the read from going before
          // the list.
          t = end;
        } else if (code == kOpSub && (t == first || (t[-1].type == kOp && t[-1].v.i != kOpRParen &&
                                                     t[-1].v.i != kOpRBracket))) {
          t->v.i = kOpNeg;
        }
        break;
      }
      case kName:
        if (!resolveName(c, t)) return nullptr;
        break;
      case kInt: case kFloat: case kSym: case kSymRef: case kIntVar: case kFloatVar: case kSymVar: case kSignalVar:
        break;
      // This pass itself produces these types, so a list that was already matched cannot be
      // matched again.
      case kTable: case kFunc: case kParen: case kBracket:
        fail(c, t, "ex_match: unexpected type, %ld", (long)t->type);
        return nullptr;
      default:
        fail(c, t, "ex_match: bad type\n");
        return nullptr;
    }
  }
}

bool parse(Compiler &c, ExToken *b, ExToken *e, long *commas);

bool parseIndex(Compiler &c, ExToken *open) {
  ExToken *close = open->v.match;
  // Tested here because parse fails on an empty range without posting anything.
  if (close == open + 1) return fail(c, open, "empty \"[]\"");
  // The null commas makes scan refuse commas and symbols directly inside an index.
  return parse(c, open + 1, close, nullptr);
}

bool parseCall(Compiler &c, ExToken *f, ExToken *open) {
  ExToken *close = open->v.match;
  // This also means that a function cannot be called with empty parentheses, whatever its nargs.
  if (close == open + 1) return fail(c, f, "missing argument");
  *c.out++ = *f;
  long commas = 0;
  if (!parse(c, open + 1, close, &commas)) return false;
  // Arguments are one more than the commas between them: "f(1, 2)" counts one comma and fits nargs
  // 2. Each call has its own counter, so commas of a nested call do not add to the outer one.
  if (commas + 1 != f->v.func->nargs)
    return fail(c, f, "function \"%s\" needs %ld arguments", f->v.func->name, f->v.func->nargs);
  return true;
}

// The operator chosen to split a range, and the range's top-level size.
struct Scan {
  ExToken *lowest = nullptr;
  long count = 0;
};

// Writes the range when it is one operand, one call, one reference or one
// group (done set); otherwise finds its split. False after an error.
bool scan(Compiler &c, ExToken *b, ExToken *e, long *commas, Scan &s, bool &done) {
  for (ExToken *t = b, *next; t < e; t = next, ++s.count) {
    next = t + 1;
    // True for the first item of the range. Together with a test that the item also ends at e, it
    // means that the item is the whole range.
    const bool alone = t == b;
    switch (t->type) {
      case kOp:
        if (t->v.i == kOpComma && (!commas || t == b || next == e)) return fail(c, t, "illegal comma");
        if (next == e) return fail(c, t, "missing operand");
        // With <=, the last of several equal operators wins, which makes them group to the left:
        // "8-3-2" splits at the second minus, giving (8-3)-2.
        if (!s.lowest || opLevel(t->v.i) <= opLevel(s.lowest->v.i)) s.lowest = t;
        break;
      case kTable: case kSymVar:
        if (next == e || next->type != kBracket) return fail(c, t, "tables need left bracket");
        if (alone && next->v.match + 1 == e) {
          *c.out++ = *t;
          // done is set before the result is known, so parse must look at the return value first
          // and at done second.
          return done = true, parseIndex(c, next);
        }
        // Skips the index, so a whole reference such as t[1+2] counts as one item and its inner
        // operators cannot become the split.
        next = next->v.match + 1;
        break;
      case kFunc:
        if (next == e || next->type != kParen) return fail(c, t, "ex_parse: no parenthesis\n");
        if (alone && next->v.match + 1 == e) return done = true, parseCall(c, t, next);
        next = next->v.match + 1;
        break;
      case kSym: case kSymRef:
        // commas is null outside a call and also inside a plain group, so a symbol wrapped in its
        // own parentheses is refused even as an argument.
        if (!commas) return fail(c, t, "symbols allowed for functions only");
        [[fallthrough]];
      case kInt: case kFloat: case kIntVar: case kFloatVar: case kSignalVar:
        if (alone && next == e) {
          *c.out++ = *t;
          return done = true;
        }
        break;
      case kParen: case kBracket:
        if (alone && t->v.match + 1 == e) {
          done = true;
          if (t->v.match == t + 1) return fail(c, t, t->type == kParen ? "empty \"()\"" : "empty \"[]\"");
          // The group's brackets write nothing, as prefix order already expresses the grouping.
          return parse(c, t + 1, t->v.match, nullptr);
        }
        next = t->v.match + 1;
        break;
      default:
        return fail(c, t, "ex_parse: type = 0x%lx\n", (long)t->type);
    }
  }
  return true;
}

// Writes the range [b, e) in prefix order; commas counts the arguments'
// separators while a call's arguments are parsed (null elsewhere).
bool parse(Compiler &c, ExToken *b, ExToken *e, long *commas) {
  // Reached only for a text without tokens: empty brackets are reported by the callers, and scan
  // and the checks below refuse an operator that lacks a side. It fails with no message and no
  // errorAt.
  if (b == e) return false;
  Scan s;
  bool done = false;
  if (!scan(c, b, e, commas, s, done)) return false;
  if (done) return true;
  // Two or more operands in a row, such as "1 2"; a single complete operand has already been
  // written by scan.
  if (!s.lowest) return fail(c, b, "missing operation");
  if (s.count == 2) {
    if (s.lowest != b) return fail(c, b, "ex_parse: unary operator should be first");
    if (!isUnary(s.lowest->v.i)) return fail(c, b, "not a unary operator");
    *c.out++ = *s.lowest;
    return parse(c, b + 1, e, commas);
  }
  if (s.count < 3 || s.lowest == b) return fail(c, b, "missing operand");
  // A comma is counted but not written, so arguments simply follow each other. The pointer is not
  // null here, because scan rejects a comma when it is.
  if (s.lowest->v.i == kOpComma) ++*commas;
  else *c.out++ = *s.lowest;
  // Both halves append through c.out, so the left one must be finished first. "8-3-2" comes out as
  // - - 8 3 2.
  return parse(c, b, s.lowest, commas) && parse(c, s.lowest + 1, e, commas);
}

const char *spelling(t_atom_long code) {
  switch (code) {
    case kOpSemi: return ";";
    case kOpComma: return ",";
    case kOpLogOr: return "||";
    case kOpLogAnd: return "&&";
    case kOpBitOr: return "|";
    case kOpBitXor: return "^";
    case kOpBitAnd: return "&";
    case kOpNe: return "!=";
    case kOpEq: return "==";
    case kOpGe: return ">=";
    case kOpGt: return ">";
    case kOpLe: return "<=";
    case kOpLt: return "<";
    case kOpShr: return ">>";
    case kOpShl: return "<<";
    case kOpSub: case kOpNeg: return "-";
    case kOpAdd: return "+";
    case kOpMod: return "%";
    case kOpDiv: return "/";
    case kOpMul: return "*";
    case kOpBitNot: return "~";
    case kOpLogNot: return "!";
    case kOpRBracket: return "]";
    case kOpLBracket: return "[";
    case kOpRParen: return ")";
    case kOpLParen: return "(";
    default: return nullptr;
  }
}

void printOp(t_atom_long code) {
  const char *s = spelling(code);
  // The null test has to come first, as the next branch reads s[1] to tell two-character operators
  // from single ones.
  if (!s) error("ex_print: bad op 0x%lx", (long)code);
  else if (s[1]) post("%s", s);
  else if (code == kOpRParen || code == kOpRBracket) post("%c ", s[0]);
  else post("%c", s[0]);
}

}  // namespace

// Works on a half-matched list: names past the error are still raw, and a matched group prints its
// opener here and its closer as an ordinary operator. The list must finish with a kEnd token, the
// loop's only stop.
void ex_print(const ExToken *t) {
  for (; t->type != kEnd; ++t) {
    switch (t->type) {
      case kInt: post("%ld ", (long)t->v.i); break;
      case kFloat: post("%f ", t->v.f); break;
      case kOp: printOp(t->v.i); break;
      case kName: post("%.*s ", (int)nameLength(t->v.name), t->v.name); break;
      case kFunc: post("%s ", t->v.func->name); break;
      case kTable: post("%s ", t->v.s->s_name); break;
      case kSym: post("\"%s\" ", t->v.s->s_name); break;
      case kSymRef: post("\"$s%ld\" ", (long)t->v.i); break;
      case kParen: post("("); break;
      case kBracket: post("["); break;
      case kIntVar: post("$i%ld ", (long)t->v.i); break;
      case kFloatVar: post("$f%ld ", (long)t->v.i); break;
      case kSymVar: post("$s%ld ", (long)t->v.i); break;
      case kSignalVar: post("$~%ld ", (long)t->v.i); break;
      default: error("ex_print: bad type 0x%lx", (long)t->type); break;
    }
  }
}

int ex_new(t_expr *x, const char *text) {
  // The old expression goes first, so after any failure x holds no tokens rather than the previous
  // ones.
  sysmem_freeptr(x->tokens);
  x->tokens = nullptr;
  if (!text) return 1;
  // Owns the lexed tokens until the function returns, which keeps errorAt and the match links
  // valid through the echo below.
  TokenList list;
  if (!ex_lex(x, text, list)) return 1;
  Compiler c{x, nullptr, nullptr};
  ExToken *end = ex_match(c, list.data, nullptr, 0);
  // parse writes each input token at most once and drops commas and brackets, so list.count
  // entries suffice, with the end token's place left for the kEnd written below.
  ExToken *out = end ? static_cast<ExToken *>(sysmem_newptr(list.count * (long)sizeof(ExToken))) : nullptr;
  if (end && !out) object_error(&x->ob, "out of memory");
  c.out = out;
  if (!out || !parse(c, list.data, end, nullptr)) {
    // Null after an empty text or a failed allocation, when there is nothing to echo.
    if (c.errorAt) ex_print(c.errorAt);
    sysmem_freeptr(out);
    return 1;
  }
  c.out->type = kEnd;
  c.out->v.i = 0;
  x->tokens = out;
  return 0;
}

}  // namespace zel::expr
