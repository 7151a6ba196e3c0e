// Atom setters and getters with their conversions, optional-argument getters,
// kind tests of object atoms and equality. Conversions never fail: a symbol
// that reads as no number gives 0 and one console warning; a float outside
// the integer range saturates (NaN gives 0).

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "kernel/core/atom_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

// Plug-ins read atoms by layout.
static_assert(sizeof(t_atom) == 16, "an atom is 16 bytes");

// An integer matches a float whose fraction is below this: floats that come
// from arithmetic seldom land exactly on a whole number.
constexpr double kIntegerMatch = 0.001;
// This power of two is exact as a double, while INT64_MAX is not: it would round up to this same
// value. Range checks therefore compare against it with >= or <, before any cast to an integer.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Empty until atom_setobjecthooks runs. Until then no object atom passes a class test, and
// atom_getsym gives the empty symbol for object atoms.
t_atom_objecthooks g_hooks{};

t_symbol *classOf(t_object *x) {
  auto name = g_hooks.classname;
  return name ? name(x) : nullptr;
}

// gensym interns names, so comparing the two symbols by pointer is enough.
bool objectAtomOfClass(const t_atom *a, const char *name) {
  if (!a || a->a_type != atomtype_obj) return false;
  t_symbol *cls = classOf(a->a_w.w_obj);
  return cls && cls == gensym(name);
}

// Casting NaN or an out-of-range double to an integer is undefined, so those cases are answered
// before the cast. -2^63 itself fits, hence the strict < on the low side. Other values are cut
// toward zero: -2.9 gives -2 and 1e19 gives INT64_MAX.
t_atom_long saturate(double v) {
  if (std::isnan(v)) return 0;
  if (v >= kTwoTo63) return INT64_MAX;
  if (v < -kTwoTo63) return INT64_MIN;
  return (t_atom_long)v;
}

t_atom_long symbolToLong(const t_symbol *s) {
  if (!s || !s->s_name) return 0;
  char *end = nullptr;
  long long v = std::strtoll(s->s_name, &end, 10);
  // An unmoved end pointer means no digits were read. Text after a leading number is accepted
  // silently: "12abc" gives 12 and "3.7" gives 3, both without a warning.
  if (end == s->s_name) {
    warn("%s: bad number", s->s_name);
    return 0;
  }
  return v;
}

// Symbols read as a 32-bit float, then widened.
t_atom_float symbolToFloat(const t_symbol *s) {
  if (!s || !s->s_name) return 0;
  char *end = nullptr;
  // The 32-bit step is visible in the result: "0.1" comes back as about 0.100000001, not as the
  // double nearest to 0.1.
  float v = std::strtof(s->s_name, &end);
  if (end == s->s_name) {
    warn("%s: bad number", s->s_name);
    return 0;
  }
  return v;
}

bool longMatchesFloat(t_atom_long l, double f) {
  // Written as a negated < so that NaN fails too. It also keeps infinities and huge values away
  // from the cast below.
  if (!(std::fabs(f) < kTwoTo63)) return false;
  // With the fraction cut off, 3.0005 matches 3, while 3.002 matches no integer.
  double whole = std::trunc(f);
  return (t_atom_long)whole == l && std::fabs(f - whole) < kIntegerMatch;
}

// The atom_arg getters return before writing when this fails, so a caller can preset a default and
// ignore the error.
bool validArg(const void *value, long index, long count, const t_atom *atoms) {
  return value && atoms && index >= 0 && index < count;
}

// Callback for the string_withtext hook; ctx must be the address of a t_symbol pointer.
void copyText(const char *text, void *ctx) { *static_cast<t_symbol **>(ctx) = gensym(text); }

}  // namespace

// The table is copied, so the caller's need not outlive the call; null removes all hooks.
void atom_setobjecthooks(const t_atom_objecthooks *hooks) { g_hooks = hooks ? *hooks : t_atom_objecthooks{}; }

const t_atom_objecthooks &atom_objecthooks() { return g_hooks; }

t_symbol *atom_emptysym() {
  return ps_;
}

const char *atom_classnametext(t_object *x) {
  t_symbol *cls = atom_objectisliving(x) ? classOf(x) : nullptr;
  return cls && cls->s_name ? cls->s_name : "?";
}

// Unlike atom_getlong, this needs a non-null atom and gives 0 for a symbol without parsing it or
// warning.
t_atom_long atom_toint(const t_atom *a) {
  switch (a->a_type) {
    case atomtype_long: return a->a_w.w_long;
    case atomtype_float: return saturate(a->a_w.w_float);
    default: return 0;
  }
}

t_atom_float atom_tofloat(const t_atom *a) {
  switch (a->a_type) {
    case atomtype_long: return (t_atom_float)a->a_w.w_long;
    case atomtype_float: return a->a_w.w_float;
    default: return 0;
  }
}

void atom_copy(long count, const t_atom *src, t_atom *dst) {
  if (count > 0) sysmem_copyptr(src, dst, (t_ptr_size)count * (t_ptr_size)sizeof(t_atom));
}

t_object *atom_getobjclass(const t_atom *a, t_symbol *classname) {
  // The living test comes before classOf, so the class name hook is not handed a freed object from
  // here.
  if (!a || a->a_type != atomtype_obj || !atom_objectisliving(a->a_w.w_obj)) return nullptr;
  t_symbol *cls = classOf(a->a_w.w_obj);
  return cls && cls == classname ? a->a_w.w_obj : nullptr;
}

t_object *atom_stringobject(const t_atom *a) {
  return atom_getobjclass(a, ps_string);
}

extern "C" {

t_zel_err atom_setlong(t_atom *a, t_atom_long value) {
  if (!a) return KERR_BADPTR;
  a->a_type = atomtype_long;
  a->a_w.w_long = value;
  return KERR_NONE;
}

t_zel_err atom_setfloat(t_atom *a, double value) {
  if (!a) return KERR_BADPTR;
  a->a_type = atomtype_float;
  a->a_w.w_float = value;
  return KERR_NONE;
}

t_zel_err atom_setsym(t_atom *a, t_symbol *value) {
  if (!a) return KERR_BADPTR;
  a->a_type = atomtype_sym;
  a->a_w.w_sym = value;
  return KERR_NONE;
}

t_zel_err atom_setobj(t_atom *a, void *value) {
  if (!a) return KERR_BADPTR;
  a->a_type = atomtype_obj;
  a->a_w.w_obj = static_cast<t_object *>(value);
  return KERR_NONE;
}

long atom_gettype(const t_atom *a) { return a ? (long)a->a_type : (long)atomtype_nothing; }

t_atom_long atom_getlong(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == atomtype_sym) return symbolToLong(a->a_w.w_sym);
  return atom_toint(a);
}

t_atom_float atom_getfloat(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == atomtype_sym) return symbolToFloat(a->a_w.w_sym);
  return atom_tofloat(a);
}

t_symbol *atom_getsym(const t_atom *a) {
  if (!a) return atom_emptysym();
  if (a->a_type == atomtype_sym) return a->a_w.w_sym;
  t_object *s = atom_stringobject(a);
  auto read = g_hooks.string_withtext;
  if (!s || !read) return atom_emptysym();
  // Stays null if the hook does not call back, and the empty symbol is returned instead.
  t_symbol *sym = nullptr;
  read(s, copyText, &sym);
  return sym ? sym : atom_emptysym();
}

void *atom_getobj(const t_atom *a) {
  return a && a->a_type == atomtype_obj ? a->a_w.w_obj : nullptr;
}

// Integers are taken as 0 to 255 and floats as 0 to 1, both clamped: the integer 300 gives 255,
// and 0.5 becomes 127.5 and then 127.
long atom_getcharfix(const t_atom *a) {
  if (!a) return 0;
  if (a->a_type == atomtype_long) {
    t_atom_long v = a->a_w.w_long;
    return v < 0 ? 0 : v > 255 ? 255 : (long)v;
  }
  if (a->a_type == atomtype_float) {
    double v = a->a_w.w_float * 255.0;
    // The negated test sends NaN to 0 along with zero and negative values.
    if (!(v > 0)) return 0;
    return v >= 255.0 ? 255 : (long)v;
  }
  return 0;
}

t_zel_err atom_arg_getlong(t_atom_long *value, long index, long count, const t_atom *atoms) {
  if (!validArg(value, index, count, atoms)) return KERR_GENERIC;
  *value = atom_getlong(atoms + index);
  return KERR_NONE;
}

t_zel_err atom_arg_getfloat(float *value, long index, long count, const t_atom *atoms) {
  if (!validArg(value, index, count, atoms)) return KERR_GENERIC;
  *value = (float)atom_getfloat(atoms + index);
  return KERR_NONE;
}

t_zel_err atom_arg_getdouble(double *value, long index, long count, const t_atom *atoms) {
  if (!validArg(value, index, count, atoms)) return KERR_GENERIC;
  *value = atom_getfloat(atoms + index);
  return KERR_NONE;
}

// An atom that is present but holds no text still succeeds and overwrites the caller's value with
// the empty symbol.
t_zel_err atom_arg_getsym(t_symbol **value, long index, long count, const t_atom *atoms) {
  if (!validArg(value, index, count, atoms)) return KERR_GENERIC;
  *value = atom_getsym(atoms + index);
  return KERR_NONE;
}

long atomisstring(const t_atom *a) { return atom_stringobject(a) != nullptr; }

long atomisdictionary(const t_atom *a) { return objectAtomOfClass(a, "dictionary"); }

long atomisatomarray(const t_atom *a) { return objectAtomOfClass(a, "atomarray"); }

// Two floats must be exactly equal; the tolerance applies only between an integer and a float. So
// 3.0 and 3.0005 differ although each equals the integer 3. Object atoms are never equal here,
// even when both hold the same object.
long atom_equal(const t_atom *a, const t_atom *b) {
  if (!a || !b) return 0;
  switch (a->a_type) {
    case atomtype_long:
      if (b->a_type == atomtype_long) return a->a_w.w_long == b->a_w.w_long;
      return b->a_type == atomtype_float && longMatchesFloat(a->a_w.w_long, b->a_w.w_float);
    case atomtype_float:
      if (b->a_type == atomtype_float) return a->a_w.w_float == b->a_w.w_float;
      return b->a_type == atomtype_long && longMatchesFloat(b->a_w.w_long, a->a_w.w_float);
    case atomtype_sym:
      return b->a_type == atomtype_sym && a->a_w.w_sym == b->a_w.w_sym;
    default:
      return 0;
  }
}

}  // extern "C"
