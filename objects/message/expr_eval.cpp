// Evaluation of a compiled expression: a recursive walk over the prefix
// array, operands left to right. Integer arithmetic wraps in 64 bits and
// is done on unsigned values; no division or shift can trap. Evaluation
// keeps no state of its own: it reads the object's slots and writes the
// result it is given.

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "objects/message/expr_internal.h"

namespace zel::expr {
namespace {

// The most arguments a function row may ask for.
constexpr long kMaxArgs = 10;

// Evaluation never yields a type outside these three on purpose, yet both operand checks go
// through this test: badTypes for binary operators, evalOperator itself for unary ones.
bool isValue(const ExValue &v) { return v.type == kInt || v.type == kFloat || v.type == kSym; }
// A symbol counts as an integer here, by its address. A float on either side moves the whole
// operation to doubles, so 1 + 2.5 gives 3.5.
bool bothInts(const ExValue &l, const ExValue &r) { return l.type != kFloat && r.type != kFloat; }

// Only posts. The callers then put 1 in place of the divisor and evaluation goes on, so 7 / 0
// posts and yields 7.
void divideByZero(t_expr *x) { object_error(&x->ob, "divide by zero detected"); }

// The quotient and remainder of the smallest integer by -1 wrap and give 0.
t_atom_long quotient(t_atom_long a, t_atom_long b) { return b == -1 ? wrapSub(0, a) : a / b; }
// The caller must rule out b == 0. Answering 0 for -1 without dividing is exact for every a, and
// avoids the one other pair whose % is undefined in C++: the smallest integer by -1.
t_atom_long remainder(t_atom_long a, t_atom_long b) { return b == -1 ? 0 : a % b; }

// The numbers the type errors carry, by operator.
int errorNumber(t_atom_long code) {
  switch (code) {
    case kOpLogOr: return 804;
    case kOpLogAnd: return 802;
    case kOpBitOr: return 800;
    case kOpBitXor: return 798;
    case kOpBitAnd: return 796;
    case kOpNe: return 794;
    case kOpEq: return 792;
    case kOpGe: return 790;
    case kOpGt: return 788;
    case kOpLe: return 786;
    case kOpLt: return 784;
    case kOpShr: return 782;
    case kOpShl: return 780;
    case kOpSub: return 778;
    case kOpAdd: return 776;
    case kOpMul: return 662;
    default: return 0;
  }
}

// Posts the type error of a binary operator; false when both are values.
bool badTypes(t_expr *x, t_atom_long code, const ExValue &l, const ExValue &r) {
  int left = errorNumber(code), right = left;
  // Division and modulo are not in errorNumber, as their number for a bad right operand depends on
  // the left type: a float on the left of / reports 707, an integer or symbol 684.
  if (code == kOpDiv) left = 713, right = l.type == kFloat ? 707 : 684;
  if (code == kOpMod) left = 769, right = l.type == kFloat ? 763 : 739;
  // The left side is tested first, so one error is posted even when both operands are bad.
  if (!isValue(l)) {
    object_error(&x->ob, "ex_eval(%d): bad left type %ld", left, (long)l.type);
    return true;
  }
  if (!isValue(r)) {
    object_error(&x->ob, "ex_eval(%d): bad right type %ld", right, (long)r.type);
    return true;
  }
  return false;
}

void divide(t_expr *x, const ExValue &l, const ExValue &r, ExValue *result) {
  if (bothInts(l, r)) {
    t_atom_long b = asInt(r);
    if (b == 0) divideByZero(x), b = 1;
    return setInt(result, quotient(asInt(l), b));
  }
  double b = asDouble(r);
  if (b == 0.0) {
    // An integer or symbol dividend is reported, a float one is not: 5 / 0.0 posts and gives 5.0,
    // while 5.0 / 0 gives 5.0 silently.
    if (l.type != kFloat) divideByZero(x);
    b = 1.0;
  }
  setFloat(result, asDouble(l) / b);
}

// Operands are truncated first and the result is an integer: 7.9 % 3 is 7 % 3 = 1. A divisor such
// as 0.5 truncates to 0, so it posts and the result is 0.
void modulo(t_expr *x, const ExValue &l, const ExValue &r, ExValue *result) {
  t_atom_long b = asInt(r);
  if (b == 0) divideByZero(x), b = 1;
  setInt(result, remainder(asInt(l), b));
}

// Two integers compare exactly in 64 bits. With a float present both sides become doubles and the
// answer is itself a float, so 2 < 2.5 gives 1.0, not the integer 1.
template <typename IntCmp, typename FloatCmp>
void compare(const ExValue &l, const ExValue &r, ExValue *result, IntCmp ints, FloatCmp floats) {
  if (bothInts(l, r)) setInt(result, ints(asInt(l), asInt(r)) ? 1 : 0);
  else setFloat(result, floats(asDouble(l), asDouble(r)) ? 1.0 : 0.0);
}

// The caller has already computed f, which is used only when a float is involved. The integer
// callable has to wrap, since signed overflow is undefined in C++.
template <typename IntOp>
void arithmetic(const ExValue &l, const ExValue &r, ExValue *result, IntOp ints, double f) {
  if (bothInts(l, r)) setInt(result, ints(asInt(l), asInt(r)));
  else setFloat(result, f);
}

// Whether code names a binary operator the evaluator knows.
bool isBinary(t_atom_long code) { return code >= kOpLogOr && code <= kOpMul; }

// Expects operands that passed badTypes. They must not share storage with result; evalOperator
// keeps them in its own locals.
void binary(t_expr *x, t_atom_long code, const ExValue &l, const ExValue &r, ExValue *result) {
  // Both views of each operand are prepared up front. This is harmless for any value, because
  // exTrunc accepts every double, NaN included.
  const double fl = asDouble(l), fr = asDouble(r);
  const t_atom_long il = asInt(l), ir = asInt(r);
  switch (code) {
    case kOpAdd: return arithmetic(l, r, result, wrapAdd, fl + fr);
    case kOpSub: return arithmetic(l, r, result, wrapSub, fl - fr);
    case kOpMul: return arithmetic(l, r, result, wrapMul, fl * fr);
    case kOpDiv: return divide(x, l, r, result);
    case kOpMod: return modulo(x, l, r, result);
    case kOpEq: return compare(l, r, result, [](auto a, auto b) { return a == b; }, [](auto a, auto b) { return a == b; });
    case kOpNe: return compare(l, r, result, [](auto a, auto b) { return a != b; }, [](auto a, auto b) { return a != b; });
    case kOpLt: return compare(l, r, result, [](auto a, auto b) { return a < b; }, [](auto a, auto b) { return a < b; });
    case kOpLe: return compare(l, r, result, [](auto a, auto b) { return a <= b; }, [](auto a, auto b) { return a <= b; });
    case kOpGt: return compare(l, r, result, [](auto a, auto b) { return a > b; }, [](auto a, auto b) { return a > b; });
    case kOpGe: return compare(l, r, result, [](auto a, auto b) { return a >= b; }, [](auto a, auto b) { return a >= b; });
    // The bitwise, shift and logical operators work on truncated operands and give integers even
    // for floats: 6.9 & 3 is 6 & 3 = 2.
    case kOpBitAnd: return setInt(result, il & ir);
    case kOpBitOr: return setInt(result, il | ir);
    case kOpBitXor: return setInt(result, il ^ ir);
    // Masking keeps the count within 0 to 63, where the shift is defined: a count of 64 shifts by
    // 0, and -1 shifts by 63.
    case kOpShl: return setInt(result, (t_atom_long)((uint64_t)il << (ir & 63)));
    // The left operand stays signed here, so the sign is carried down: -8 >> 1 gives -4.
    case kOpShr: return setInt(result, il >> (ir & 63));
    // There is no short circuit: both operands were evaluated before this point, so a store call
    // on the right runs even when the left is 0. Truncation comes first, so 0.5 && 1 gives 0.
    case kOpLogAnd: return setInt(result, il != 0 && ir != 0);
    case kOpLogOr: return setInt(result, il != 0 || ir != 0);
    default: return;
  }
}

void unary(t_atom_long code, const ExValue &a, ExValue *result) {
  switch (code) {
    case kOpNeg:
      if (a.type == kFloat) return setFloat(result, -a.v.f);
      // The smallest integer negates to itself.
      return setInt(result, wrapSub(0, asInt(a)));
    case kOpBitNot: return setInt(result, ~asInt(a));
    // Only kOpLogNot is left, as evalOperator calls this for unary codes alone. A float is tested
    // untruncated.
    default: return setInt(result, a.type == kFloat ? a.v.f == 0.0 : asInt(a) == 0);
  }
}

// Operands follow their operator directly, and each ex_eval returns the token where the next one
// starts. For example, 2 + 3 * 4 is laid out as + 2 * 3 4, so the right operand of + begins at *.
ExToken *evalOperator(t_expr *x, ExToken *t, ExValue *result) {
  const t_atom_long code = t->v.i;
  if (!isUnary(code) && !isBinary(code)) {
    object_error(&x->ob, "ex_print: bad op 0x%p", (void *)(intptr_t)code);
    return nullptr;
  }
  ExToken *p = t + 1;
  if (p->type == kEnd) {
    object_error(&x->ob, "ex_eval: not enough nodes 1\n");
    return nullptr;
  }
  ExValue l, r;
  if (!(p = ex_eval(x, p, &l))) return nullptr;
  if (isUnary(code)) {
    if (!isValue(l)) {
      object_error(&x->ob, "ex_eval: unexpected type %d", (int)l.type);
      return nullptr;
    }
    unary(code, l, result);
    return p;
  }
  if (p->type == kEnd) {
    object_error(&x->ob, "ex_eval: not enough nodes 2\n");
    return nullptr;
  }
  if (!(p = ex_eval(x, p, &r))) return nullptr;
  // Types are checked after both sides have been evaluated, so an error inside the right operand
  // is posted before a bad left type is noticed.
  if (badTypes(x, code, l, r)) return nullptr;
  binary(x, code, l, r, result);
  return p;
}

ExToken *evalCall(t_expr *x, ExToken *t, ExValue *result) {
  const ExFunc *f = t->v.func;
  // Guards the fixed array below, which the loop fills up to nargs.
  if (f->nargs > kMaxArgs) {
    object_error(&x->ob, "eval_func: asking too many arguments");
    return nullptr;
  }
  ExValue args[kMaxArgs];
  ExToken *p = t + 1;
  // The arguments lie one after another with no count or separator, so the row's nargs alone
  // decides how many subexpressions are consumed.
  for (long i = 0; i < f->nargs; ++i)
    if (!(p = ex_eval(x, p, &args[i]))) return nullptr;
  // The function returns nothing: it may post through x, but it cannot stop the evaluation.
  f->fn(f->nargs, args, result, x);
  return p;
}

// The symbol of slot k naming a table, or null after posting.
t_symbol *slotSymbol(t_expr *x, t_atom_long k) {
  t_symbol *s = x->slots[k].v.s;
  if (!s) object_error(&x->ob, "no string for inlet %ld", (long)k);
  return s;
}

ExToken *evalTable(t_expr *x, t_symbol *name, ExToken *indexTokens, ExValue *result) {
  ExValue index;
  ExToken *p = ex_eval(x, indexTokens, &index);
  // A nonzero return means the table read has already posted, so null is passed up without a
  // second message.
  if (!p || zel_ex_tab(x, name, &index, result)) return nullptr;
  return p;
}

// Must hold before a token's number indexes the slots; on failure ex_eval falls through to its
// unexpected type error.
bool isSlot(const ExToken *t) { return t->v.i >= 0 && t->v.i < kSlots; }

}  // namespace

// Casting a double that does not fit is undefined in C++, so the range is tested first. The
// negated test also catches NaN, for which both comparisons are false. In range, -2.9 gives -2.
t_atom_long exTrunc(double v) {
  // Both bounds are exact doubles: -2^63 and 2^63.
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) return INT64_MIN;
  return (t_atom_long)v;
}

ExToken *ex_eval(t_expr *x, ExToken *t, ExValue *result) {
  switch (t->type) {
    case kInt: case kFloat: case kSym:
      *result = *t;
      return t + 1;
    case kIntVar: case kFloatVar:
      if (!isSlot(t)) break;
      // The word is copied without conversion. The lexer leaves the variable's kind in the slot's
      // type, which is no value type, so the result's type comes from the token.
      result->v = x->slots[t->v.i].v;
      result->type = t->type == kIntVar ? kInt : kFloat;
      return t + 1;
    // Yields the inlet's symbol as a value, whereas kSymVar uses that symbol as the name of a
    // table to index.
    case kSymRef: {
      if (!isSlot(t)) break;
      t_symbol *s = slotSymbol(x, t->v.i);
      if (!s) return nullptr;
      result->type = kSym;
      result->v.s = s;
      return t + 1;
    }
    case kTable: return evalTable(x, t->v.s, t + 1, result);
    case kSymVar: {
      if (!isSlot(t)) break;
      t_symbol *s = slotSymbol(x, t->v.i);
      return s ? evalTable(x, s, t + 1, result) : nullptr;
    }
    case kFunc: return evalCall(x, t, result);
    case kOp: return evalOperator(x, t, result);
    default: break;
  }
  object_error(&x->ob, "ex_eval: unexpected type %d", (int)t->type);
  return nullptr;
}

void run_err(t_expr *x, const char *fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // The formatted text goes through "%s" so that a percent sign in it is not read as a format
  // again. A null x posts without an object.
  object_error(x ? &x->ob : nullptr, "%s", text);
}

}  // namespace zel::expr
