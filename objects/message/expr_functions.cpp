// The function table of the expression language and its numeric
// functions; the table functions live in expr_table.cpp. Rows are matched
// by exact, case-sensitive name. Every function fills its result.

#include <cmath>
#include <cstring>

#include "objects/message/expr_internal.h"
#include "zel/host/symbols.h"
#include "zel/host/method.h"

namespace zel::expr {
namespace {

using Arg = ExValue *;

// From 66 on, a product 1 * 2 * ... * n holds 64 factors of two: 0 wrapped.
constexpr t_atom_long kFactZeroFrom = 66;

bool isFloat(const ExValue &v) { return v.type == kFloat; }

// min and max compare as doubles when either is a float.
bool less(const ExValue &a, const ExValue &b) {
  // Integer pairs skip this path, as large 64-bit values can lose their low bits in a double.
  if (isFloat(a) || isFloat(b)) return asDouble(a) < asDouble(b);
  return asInt(a) < asInt(b);
}

// The chosen argument keeps its own type: min(2, 2.5) gives the integer 2. On a tie the second is
// returned, so min(2, 2.0) gives 2.0.
void ex_min(long, Arg a, Arg r, t_expr *) { *r = less(a[0], a[1]) ? a[0] : a[1]; }
// Swapping the arguments of less, rather than negating it, makes a tie return the second argument
// here too.
void ex_max(long, Arg a, Arg r, t_expr *) { *r = less(a[1], a[0]) ? a[0] : a[1]; }
void ex_toint(long, Arg a, Arg r, t_expr *) { setInt(r, asInt(a[0])); }
void ex_tofloat(long, Arg a, Arg r, t_expr *) { setFloat(r, asDouble(a[0])); }

void ex_pow(long, Arg a, Arg r, t_expr *) {
  const double p = std::pow(asDouble(a[0]), asDouble(a[1]));
  // Integer arguments give a truncated integer: pow(2, -1) is 0.5 and becomes 0, and pow(2, 63) is
  // out of range and becomes the smallest integer.
  if (isFloat(a[0]) || isFloat(a[1])) setFloat(r, p);
  else setInt(r, exTrunc(p));
}

// Taking F as a template argument gives each table row its own plain function with the signature
// ExFunc needs. The result is a float even for round, ceil and floor.
template <double (*F)(double)>
void unaryFloat(long, Arg a, Arg r, t_expr *) {
  setFloat(r, F(asDouble(a[0])));
}

// The std functions are overloaded; these wrappers give the template one unambiguous double
// version of each.
double fsqrt(double v) { return std::sqrt(v); }
double fexp(double v) { return std::exp(v); }
double flog10(double v) { return std::log10(v); }
double fln(double v) { return std::log(v); }
double fsin(double v) { return std::sin(v); }
double fcos(double v) { return std::cos(v); }
double ftan(double v) { return std::tan(v); }
double fasin(double v) { return std::asin(v); }
double facos(double v) { return std::acos(v); }
double fatan(double v) { return std::atan(v); }
double fsinh(double v) { return std::sinh(v); }
double fcosh(double v) { return std::cosh(v); }
double ftanh(double v) { return std::tanh(v); }
// Halves go away from zero: 2.5 gives 3.0 and -2.5 gives -3.0.
double fround(double v) { return std::round(v); }
double fceil(double v) { return std::ceil(v); }
double ffloor(double v) { return std::floor(v); }

void ex_atan2(long, Arg a, Arg r, t_expr *) { setFloat(r, std::atan2(asDouble(a[0]), asDouble(a[1]))); }

void ex_fmod(long, Arg a, Arg r, t_expr *) {
  double d = asDouble(a[1]);
  // A zero divisor silently becomes 1, so fmod(5.25, 0) gives 0.25. Unlike %, fractions are kept:
  // fmod(7.5, 2) is 1.5.
  if (d == 0.0) d = 1.0;
  setFloat(r, std::fmod(asDouble(a[0]), d));
}

void ex_fact(long, Arg a, Arg r, t_expr *) {
  const t_atom_long n = asInt(a[0]);
  // The upper limit also keeps a huge argument from running the loop for long. Results are exact
  // up to 20; from 21 on the product wraps.
  if (n < 0 || n >= kFactZeroFrom) return setInt(r, 0);
  uint64_t product = 1;
  for (t_atom_long k = 2; k <= n; ++k) product *= (uint64_t)k;
  setInt(r, (t_atom_long)product);
}

// A bound of random: floats truncated (outside 32 bits: the smallest
// 32-bit integer), integers cut to their low 32 bits.
int32_t bound32(const ExValue &v) {
  // For example, 4294967297 becomes 1.
  if (!isFloat(v)) return (int32_t)(uint32_t)(uint64_t)asInt(v);
  // The bounds are exclusive so that -2147483648.5, which truncates into range, still passes. NaN
  // fails the test.
  if (!(v.v.f > -2147483649.0 && v.v.f < 2147483648.0)) return INT32_MIN;
  return (int32_t)v.v.f;
}

void ex_random(long, Arg a, Arg r, t_expr *) {
  const int32_t lo = bound32(a[0]), hi = bound32(a[1]);
  const int32_t d = (int32_t)((uint32_t)hi - (uint32_t)lo);
  const int64_t n = (int64_t)(rerand() & 0x7fffffff);
  // The 31-bit random number scales the span, and the 64-bit product cannot overflow. For
  // random(0, 10) the shifted product runs from 0 to 9, so the upper bound is not reached.
  setInt(r, (int64_t)lo + (((int64_t)d * n) >> 31));
}

void ex_abs(long, Arg a, Arg r, t_expr *) {
  if (isFloat(a[0])) return setFloat(r, std::fabs(a[0].v.f));
  // A symbol passes through as a symbol instead of turning into its address as an integer.
  if (a[0].type == kSym) return (void)(*r = a[0]);
  const t_atom_long v = asInt(a[0]);
  // The smallest integer has no positive counterpart and comes back unchanged.
  setInt(r, v < 0 ? wrapSub(0, v) : v);
}

// Only the lowest bit of the truncated argument counts: 3 gives 127 and 4 gives 0.
void ex_bitfill(long, Arg a, Arg r, t_expr *) { setInt(r, (asInt(a[0]) & 1) ? 127 : 0); }

// The outside formatter answers only through a method taking the private
// argument list; any other "checksum" is not called.

void ex_checksum(long, Arg a, Arg r, t_expr *x) {
  t_object *o = ps___sxformat__->s_thing;
  t_messlist *m = o ? object_mess(o, ps_checksum) : nullptr;
  // Having no bound object, no such method or another argument list all end the same way: an error
  // and 0, with evaluation continuing.
  if (!m || m->argtypes[0] != atomtype_cant) {
    object_error(&x->ob, "checksum: no current object");
    return setInt(r, 0);
  }
  // Starts at 0 so that the result is defined even if the method writes nothing.
  unsigned char byte = 0;
  zel::invoke<void>(m->function, o, asInt(a[0]), asInt(a[1]), asInt(a[2]), &byte);
  setInt(r, byte);
}

}  // namespace

// Compiled tokens point at these rows. A new row goes before the null one, and its count must
// match the arguments its function reads and stay within the evaluator's limit of 10. Case
// matters: sum takes one argument, Sum three.
const ExFunc g_ex_funcs[] = {
    {"min", ex_min, 2},
    {"max", ex_max, 2},
    {"int", ex_toint, 1},
    {"float", ex_tofloat, 1},
    {"pow", ex_pow, 2},
    {"sqrt", unaryFloat<fsqrt>, 1},
    {"exp", unaryFloat<fexp>, 1},
    {"log10", unaryFloat<flog10>, 1},
    {"ln", unaryFloat<fln>, 1},
    {"log", unaryFloat<fln>, 1},
    {"sin", unaryFloat<fsin>, 1},
    {"cos", unaryFloat<fcos>, 1},
    {"tan", unaryFloat<ftan>, 1},
    {"asin", unaryFloat<fasin>, 1},
    {"acos", unaryFloat<facos>, 1},
    {"atan", unaryFloat<fatan>, 1},
    {"atan2", ex_atan2, 2},
    {"sinh", unaryFloat<fsinh>, 1},
    {"cosh", unaryFloat<fcosh>, 1},
    {"tanh", unaryFloat<ftanh>, 1},
    {"fact", ex_fact, 1},
    {"random", ex_random, 2},
    {"abs", ex_abs, 1},
    {"size", ex_size, 1},
    {"sum", ex_sum, 1},
    {"Sum", ex_Sum, 3},
    {"avg", ex_avg, 1},
    {"Avg", ex_Avg, 3},
    {"store", ex_store, 3},
    {"checksum", ex_checksum, 3},
    {"bitfill", ex_bitfill, 1},
    {"round", unaryFloat<fround>, 1},
    {"ceil", unaryFloat<fceil>, 1},
    {"floor", unaryFloat<ffloor>, 1},
    {"fmod", ex_fmod, 2},
    {nullptr, nullptr, 0},
};

// The name need not be terminated, as it may point into the expression text. Comparing lengths
// first keeps memcmp within the row's name and stops "sin" from matching "sinh".
const ExFunc *findFunction(const char *name, size_t length) {
  for (const ExFunc *f = g_ex_funcs; f->name; ++f)
    if (std::strlen(f->name) == length && std::memcmp(f->name, name, length) == 0) return f;
  return nullptr;
}

}  // namespace zel::expr
