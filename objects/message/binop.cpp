// The seventeen operator classes: a left operand that triggers the result
// and a right operand set by the right inlet or the creation argument. Each
// operator has an integer class (registered in "box") and, for eleven of
// them, a float class of the same name that only the shared constructor
// reaches. Integer results wrap in 64 bits: the arithmetic is unsigned, so
// nothing overflows in C++ terms, and no division traps.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Builds the operator objects from templates instantiated once per enumerator, so the operator is
// chosen at compile time. The shared constructor picks the integer or the float form from the
// first atom; after that, the right inlet only stores an operand, and the left inlet stores its
// operand, computes and sends. Both operands stay in the object, so a bang repeats the
// calculation. The enumerator order carries meaning: it indexes the tables, and tests such as op
// <= kDiv rely on the four arithmetic operators coming first.
enum Op { kPlus, kMinus, kTimes, kDiv, kGt, kGe, kLt, kLe, kEe, kNe, kLa, kBa, kLo, kBo, kPc, kRs, kLs, kOpCount };

struct OpInfo {
  const char *name;
  const char *file;
  bool hasFloat;
  bool fuzzy;
};

// Indexed by Op, so the rows must stay in the order of the enumerators. The columns are the class
// name, the file name, whether a float class exists and whether that class has a tolerance.
constexpr OpInfo kOps[kOpCount] = {
    {"+", "plus", true, false},          {"-", "minus", true, false},        {"*", "times", true, false},
    {"/", "div", true, false},           {">", "greaterthan", true, false},  {">=", "greaterthaneq", true, true},
    {"<", "lessthan", true, false},      {"<=", "lessthaneq", true, true},   {"==", "equals", true, true},
    {"!=", "notequals", true, true},     {"&&", "logand", false, false},     {"&", "bitand", false, false},
    {"||", "logor", false, false},       {"|", "bitor", false, false},       {"%", "modulo", true, false},
    {">>", "shiftright", false, false},  {"<<", "shiftleft", false, false},
};

struct t_ibinop {
  t_object ob;
  void *outlet;
  t_atom_long left;
  t_atom_long right;
};

struct t_fbinop {
  t_object ob;
  void *outlet;
  double left;
  double right;
  t_atom fuzzy;
  double tolerance;
};

// Class records indexed by Op. An operator without a float form leaves its g_float entry null, and
// binop_new turns float arguments away before that entry could be used.
t_class *g_int[kOpCount];
t_class *g_float[kOpCount];

constexpr t_atom_long kMin = std::numeric_limits<t_atom_long>::min();

inline t_atom_long wrap(uint64_t v) { return (t_atom_long)v; }

template <Op op>
inline t_atom_long icompute(t_atom_long l, t_atom_long r) {
  const uint64_t ul = (uint64_t)l, ur = (uint64_t)r;
  switch (op) {
    case kPlus: return wrap(ul + ur);
    case kMinus: return wrap(ul - ur);
    case kTimes: return wrap(ul * ur);
    // Dividing the smallest 64-bit integer by -1 overflows and traps on common processors, so -1
    // is handled as an unsigned negation, which wraps that value back to itself.
    case kDiv: return r == -1 ? wrap(0 - ul) : l / r;  // the divisor is never 0
    case kGt: return l > r;
    case kGe: return l >= r;
    case kLt: return l < r;
    case kLe: return l <= r;
    case kEe: return l == r;
    case kNe: return l != r;
    case kLa: return l && r;
    case kBa: return l & r;
    case kLo: return l || r;
    case kBo: return l | r;
    // Any remainder by -1 is 0, and answering directly avoids the same overflow as in the
    // division.
    case kPc: return r == -1 ? 0 : l % r;
    case kRs: {
      // The count is taken modulo 64, since shifting by 64 or more is undefined in C++: 65 shifts
      // by 1, and -1 shifts by 63.
      unsigned n = (unsigned)(ur & 63);
      // An arithmetic shift made from unsigned ones: for -8 >> 1, ~ul is 7, shifted it is 3, and
      // ~3 is -4, so the sign is kept.
      return l < 0 ? wrap(~(~ul >> n)) : wrap(ul >> n);
    }
    case kLs: return wrap(ul << (ur & 63));
    default: return 0;
  }
}

template <Op op>
inline double fcompute(double l, double r) {
  switch (op) {
    case kPlus: return l + r;
    case kMinus: return l - r;
    case kTimes: return l * r;
    // 10 / 4 is computed as 10 * 0.25. Whatever writes the right operand of a float division must
    // therefore store 1 / r, as makeFloat and fdiv_ft1 do.
    case kDiv: return l * r;  // r holds the reciprocal
    case kGt: return l > r;
    case kGe: return l >= r;
    case kLt: return l < r;
    case kLe: return l <= r;
    case kEe: return l == r;
    case kNe: return l != r;
    case kPc: return std::fmod(l, r);
    default: return 0;
  }
}

// The comparisons of the "float" message, within the tolerance.
template <Op op>
inline double fuzzyCompute(const t_fbinop *x, double l) {
  double r = x->right, tol = x->tolerance;
  // A tolerance of 0 switches the fuzzy comparison off, and the operators fall back to exact ones.
  bool near = tol != 0 && fuzzy_floatcmp(l, r, tol);
  switch (op) {
    case kGe: return l >= r || near;
    case kLe: return l <= r || near;
    // With a tolerance set, nearness alone decides equality, whereas >= and <= merely widen the
    // exact test by it.
    case kEe: return tol != 0 ? near : l == r;
    case kNe: return !(tol != 0 ? near : l == r);
    default: return fcompute<op>(l, r);
  }
}

// Arithmetic float results (and "%") leave as floats, comparisons as 1 or 0.
template <Op op>
inline void fsend(t_fbinop *x, double v) {
  if (op <= kDiv || op == kPc) zel::outlet::sendFloat(x->outlet, v);
  else zel::outlet::sendInt(x->outlet, (t_atom_long)v);
}

template <Op op>
void ibinopBang(t_ibinop *x) {
  zel::outlet::sendInt(x->outlet, icompute<op>(x->left, x->right));
}
template <Op op>
void ibinopInt(t_ibinop *x, t_atom_long n) {
  // Stored as well as used, so that a later bang repeats the result with this left operand.
  x->left = n;
  zel::outlet::sendInt(x->outlet, icompute<op>(n, x->right));
}
template <Op op>
void ibinopFloat(t_ibinop *x, double f) {
  ibinopInt<op>(x, truncated(f));
}
void ibinop_set(t_ibinop *x, t_atom_long n) { x->left = n; }
void ibinop_in1(t_ibinop *x, t_atom_long n) { x->right = n; }
// Keeps the divisor non-zero after creation, which icompute relies on for both "/" and "%": a 0
// from the right inlet becomes 1.
void div_in1(t_ibinop *x, t_atom_long n) { x->right = n ? n : 1; }

template <Op op>
void fbinopBang(t_fbinop *x) {
  fsend<op>(x, fcompute<op>(x->left, x->right));
}
template <Op op>
void fbinopInt(t_fbinop *x, t_atom_long n) {
  x->left = (double)n;
  // Integers and bangs compare exactly through fcompute; the tolerance applies in fbinopFloat
  // alone.
  fsend<op>(x, fcompute<op>(x->left, x->right));
}
template <Op op>
void fbinopFloat(t_fbinop *x, double f) {
  x->left = f;
  fsend<op>(x, kOps[op].fuzzy ? fuzzyCompute<op>(x, f) : fcompute<op>(f, x->right));
}
void fbinop_set(t_fbinop *x, double f) { x->left = f; }
void fbinop_ft1(t_fbinop *x, double f) { x->right = f; }
void fdiv_ft1(t_fbinop *x, double f) { x->right = 1.0 / f; }

t_zel_err fbinop_fuzzy_set(t_fbinop *x, void *, long argc, t_atom *argv) {
  // Both the attribute's atom and the plain double used in comparisons are handed over, so they
  // are updated together.
  return setFuzzy(&x->fuzzy, &x->tolerance, argc, argv);
}

void binop_assist(t_object *x, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? "Set Left Operand, Trigger the Calculation" : arg == 1 ? "Set Right Operand" : "");
  else
    assistf(dst, "Result = Left %s Right", object_classname(x)->s_name);
}

void binop_opname(t_object *x, char *dst) {
  if (dst) std::snprintf(dst, kAssistSize, "%s", object_classname(x)->s_name);
}

t_object *makeFloat(Op op, double right, long argc, t_atom *argv) {
  auto *x = static_cast<t_fbinop *>(object_alloc(g_float[op]));
  if (!x) return nullptr;
  floatin(x, 1);
  x->outlet = outlet_new(x, op <= kDiv ? "float" : "int");
  x->left = 0.0;
  x->right = right;
  // The operand is kept as a reciprocal from the start: a creation argument of 4.0 is stored as
  // 0.25.
  if (op == kDiv) x->right = 1.0 / right;
  if (op == kPc && right == 0.0) x->right = 1.0;
  if (kOps[op].fuzzy) {
    // The defaults go in before the attribute arguments are processed; the other way round they
    // would overwrite a tolerance given in the box.
    atom_setfloat(&x->fuzzy, 0.0);
    x->tolerance = 0;
    attr_args_process(x, argc, argv);
  }
  return &x->ob;
}

t_object *makeInt(Op op, t_atom_long right) {
  auto *x = static_cast<t_ibinop *>(object_alloc(g_int[op]));
  if (!x) return nullptr;
  intin(x, 1);
  x->outlet = outlet_new(x, "int");
  x->left = 0;
  // A missing argument arrives here as 0, so a bare "/" or "%" starts with the divisor 1, while
  // the other operators start with 0.
  x->right = (right == 0 && (op == kDiv || op == kPc)) ? 1 : right;
  return &x->ob;
}

// The shared constructor: the first atom chooses the form.
void *binop_new(Op op, long argc, t_atom *argv) {
  // Only the type of the atom matters, not its value: "+ 2." makes the float form and "+ 2" the
  // integer form.
  if (argc > 0 && argv[0].a_type == atomtype_float) {
    if (!kOps[op].hasFloat) {
      object_error(ps_pound_B->s_thing, "int only");
      return nullptr;
    }
    return makeFloat(op, argv[0].a_w.w_float, argc, argv);
  }
  return makeInt(op, argc > 0 && argv[0].a_type == atomtype_long ? argv[0].a_w.w_long : 0);
}

template <Op op>
void *opNew(t_symbol *, long argc, t_atom *argv) {
  return binop_new(op, argc, argv);
}

void addCommon(t_class *c, const OpInfo &info) {
  class_addmethod(c, asMethod(binop_assist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_addmethod(c, asMethod(binop_opname), "opname", atomtype_cant, 0);
  c->file_name = gensym(info.file);
}

template <Op op>
void mkfix(method constructor) {
  t_class *c = class_new(kOps[op].name, constructor, nullptr, sizeof(t_ibinop), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(ibinopInt<op>), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(ibinopFloat<op>), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(ibinopBang<op>), "bang", 0);
  class_addmethod(c, asMethod(ibinop_set), "set", atomtype_long, 0);
  // The two operators that divide get the setter that replaces 0. The name "in1" is the message
  // that the inlet made by intin(x, 1) delivers.
  class_addmethod(c, asMethod((op == kDiv || op == kPc) ? div_in1 : ibinop_in1), "in1", atomtype_long, 0);
  addCommon(c, kOps[op]);
  class_register(ps_box, c);
  g_int[op] = c;
}

template <Op op>
void mkflt_setup(method constructor) {
  t_class *c = class_new(kOps[op].name, constructor, nullptr, sizeof(t_fbinop), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(fbinopInt<op>), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(fbinopFloat<op>), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(fbinopBang<op>), "bang", 0);
  class_addmethod(c, asMethod(fbinop_set), "set", atomtype_float, 0);
  // Division needs the setter that inverts its argument, to match the multiplication in fcompute.
  class_addmethod(c, asMethod(op == kDiv ? fdiv_ft1 : fbinop_ft1), "ft1", atomtype_float, 0);
  addCommon(c, kOps[op]);
  if (kOps[op].fuzzy) addFuzzyAttr(c, offsetof(t_fbinop, fuzzy), asMethod(fbinop_fuzzy_set));
  // The name is taken by the integer class: registering is refused and the
  // float class stays reachable through its record alone.
  class_register(ps_box, c);
  g_float[op] = c;
}

template <Op op>
void makeOperator() {
  method constructor = asMethod(opNew<op>);
  // The integer class has to be registered first, since the class that takes the name is the one
  // found when a box is created. Both classes share one constructor, which is how the float form
  // is still reached.
  mkfix<op>(constructor);
  if (kOps[op].hasFloat) mkflt_setup<op>(constructor);
  nametab_add(gensym(kOps[op].name), gensym(kOps[op].file), ps_, nullptr);
}

template <int... I>
void makeAll(std::integer_sequence<int, I...>) {
  (makeOperator<(Op)I>(), ...);
}

}  // namespace

// The sequence runs from 0 to kOpCount - 1, so an operator added before kOpCount is set up here
// without further registration code.
void obj2_init() { makeAll(std::make_integer_sequence<int, kOpCount>{}); }

}  // namespace zel::message
