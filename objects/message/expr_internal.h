// The expression language of expr and if: tokens, the compiled form, the
// expr record and the steps that compile and evaluate. A compiled
// expression is an array of tokens in prefix order ended by an end token;
// it never holds unresolved names, groups or commas. Compiling keeps its
// cursor in a local lexer, so compilations may run on several threads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zel/zel.h"

namespace zel::expr {

// Token and value types; values only ever take kInt, kFloat and kSym.
enum : t_atom_long {
  kEnd = 0,
  kInt = 1,
  kFloat = 2,
  kOp = 3,
  kName = 4,
  kTable = 5,
  kFunc = 6,
  kSym = 7,
  kSymRef = 8,
  kParen = 9,
  kBracket = 16,
  kIntVar = 17,
  kFloatVar = 18,
  kSymVar = 19,
  kSignalVar = 20,
};

// Operator codes: the precedence level shifted left by 16, or-ed with an id.
enum : t_atom_long {
  kOpSemi = 0x10001,
  kOpComma = 0x20002,
  kOpLogOr = 0x30003,
  kOpLogAnd = 0x40004,
  kOpBitOr = 0x50005,
  kOpBitXor = 0x60006,
  kOpBitAnd = 0x70007,
  kOpNe = 0x80008,
  kOpEq = 0x80009,
  kOpGe = 0x9000a,
  kOpGt = 0x9000b,
  kOpLe = 0x9000c,
  kOpLt = 0x9000d,
  kOpShr = 0xa000e,
  kOpShl = 0xa000f,
  kOpSub = 0xb0010,
  kOpAdd = 0xb0011,
  kOpMod = 0xc0012,
  kOpDiv = 0xc0013,
  kOpMul = 0xc0014,
  kOpNeg = 0xd0015,
  kOpBitNot = 0xd0016,
  kOpLogNot = 0xd0017,
  kOpRBracket = 0xe0018,
  kOpLBracket = 0xe0019,
  kOpRParen = 0xe001a,
  kOpLParen = 0xe001b,
};

constexpr int opLevel(t_atom_long code) { return (int)(code >> 16); }
constexpr bool isUnary(t_atom_long code) { return code == kOpNeg || code == kOpBitNot || code == kOpLogNot; }

struct ExFunc;
struct ExToken;

union ExWord {
  t_atom_long i;
  double f;
  t_symbol *s;
  const char *name;     // kName: the start of the name in the text being compiled
  const ExFunc *func;   // kFunc
  ExToken *match;       // kParen, kBracket: the closing token
};

// Two words: a value and its type. Also the form of every evaluated value.
struct ExToken {
  ExWord v;
  t_atom_long type;
};
using ExValue = ExToken;

constexpr int kSlots = 9;

struct t_expr {
  t_object ob;
  void *outlet;
  ExToken *tokens;         // compiled, owned; null while empty
  ExValue slots[kSlots];   // slot k belongs to inlet k+1
  ExValue result;
};

struct ExFunc {
  const char *name;
  void (*fn)(long argc, ExValue *argv, ExValue *result, t_expr *x);
  long nargs;
};

// The function rows, ended by a row whose name is null.
extern const ExFunc g_ex_funcs[];
// The row named exactly (case-sensitive) by the first length bytes, or null.
const ExFunc *findFunction(const char *name, size_t length);

// Compiles the text for x: 0 with x->tokens set, 1 after posting (nothing
// is posted for an empty text). Slot types found before an error stay.
int ex_new(t_expr *x, const char *text);
// Posts the tokens from t to the end token, one console line each.
void ex_print(const ExToken *t);
// The bytes of the name that starts at text.
size_t nameLength(const char *text);

// Evaluates the subexpression at t into result: the token after it, or null
// after posting on x.
ExToken *ex_eval(t_expr *x, ExToken *t, ExValue *result);
// Reads entry index of the named table: 0, or 1 after posting.
int zel_ex_tab(t_expr *x, t_symbol *name, const ExValue *index, ExValue *result);
// Posts an error of at most 255 characters on x.
void run_err(t_expr *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// A float truncated toward zero; NaN and floats outside the 64-bit range
// give the smallest 64-bit integer.
t_atom_long exTrunc(double v);
// Integers and symbols (by identity) as integers, floats truncated.
inline t_atom_long asInt(const ExValue &v) {
  if (v.type == kFloat) return exTrunc(v.v.f);
  if (v.type == kSym) return (t_atom_long)(intptr_t)v.v.s;
  return v.v.i;
}
inline double asDouble(const ExValue &v) { return v.type == kFloat ? v.v.f : (double)asInt(v); }
inline void setInt(ExValue *r, t_atom_long i) {
  r->type = kInt;
  r->v.i = i;
}
inline void setFloat(ExValue *r, double f) {
  r->type = kFloat;
  r->v.f = f;
}
// Wrapping 64-bit arithmetic.
inline t_atom_long wrapAdd(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint64_t)a + (uint64_t)b); }
inline t_atom_long wrapSub(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint64_t)a - (uint64_t)b); }
inline t_atom_long wrapMul(t_atom_long a, t_atom_long b) { return (t_atom_long)((uint64_t)a * (uint64_t)b); }

// The table functions (expr_table.cpp), rows of g_ex_funcs.
void ex_size(long argc, ExValue *argv, ExValue *result, t_expr *x);
void ex_sum(long argc, ExValue *argv, ExValue *result, t_expr *x);
void ex_Sum(long argc, ExValue *argv, ExValue *result, t_expr *x);
void ex_avg(long argc, ExValue *argv, ExValue *result, t_expr *x);
void ex_Avg(long argc, ExValue *argv, ExValue *result, t_expr *x);
void ex_store(long argc, ExValue *argv, ExValue *result, t_expr *x);

// The expr class (expr.cpp): the class, made by expr_initclass, or null.
t_class *exprClass();
// An expr object without inlets, outlet or expression; null when the class
// is not registered or memory runs out.
t_expr *expr_alloc();
// The text of the atoms, each followed by a space, in buffer (size bytes);
// cut to size - 1 bytes with "expr: args truncated". The text's length.
long argstostr(long count, const t_atom *atoms, char *buffer, long size);

}  // namespace zel::expr

namespace zel::message {
void expr_initclass();
void ifthen_initclass();
}  // namespace zel::message
