// The expr box and the exported expr_new and expr_eval. The box stores
// each inlet's value into its slot (converted to the slot's type) and
// sends the value of the expression when its left inlet is triggered.
// Slot types are fixed at compilation; only expr_eval turns the slots
// past its count into integers.

#include "zel/expr.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "objects/message/expr_internal.h"
#include "objects/message/message_internal.h"
#include "zel/host/method.h"

namespace zel::expr {
namespace {

using message::assistf;

// The text of an expression holds this many bytes with its terminator.
constexpr long kTextSize = 256;

// Null until expr_initclass has registered the class; until then expr_alloc returns null, so
// neither the box nor expr_new can make an object.
t_class *g_expr = nullptr;

// Both kinds keep their value in v.i. A slot that expr_eval has filled with a default has the type
// kInt, not kIntVar, and has to count as an integer too.
bool isIntSlot(const ExValue &s) { return s.type == kIntVar || s.type == kInt; }

void storeInt(ExValue &slot, t_atom_long v) {
  // The slot's own type decides the conversion and is never changed here; a symbol or unused slot
  // is left as it is.
  if (isIntSlot(slot)) slot.v.i = v;
  else if (slot.type == kFloatVar) slot.v.f = (double)v;
}

void storeFloat(ExValue &slot, double v) {
  if (isIntSlot(slot)) slot.v.i = exTrunc(v);
  else if (slot.type == kFloatVar) slot.v.f = v;
}

void expr_lst(t_expr *x, long slot, long argc, const t_atom *argv) {
  if (slot >= kSlots) return object_error(&x->ob, "list: inlet out of range %d", (int)slot + 1);
  ExValue &s = x->slots[slot];
  if (s.type == kSymVar) {
    if (argc < 1) return;
    if (argv[0].a_type != atomtype_sym) return object_error(&x->ob, "list: inlet %d expects a symbol", (int)slot + 1);
    s.v.s = argv[0].a_w.w_sym;
    return;
  }
  // Past the first inlet a list can only deliver a symbol. For a numeric slot it is an error, and
  // for an unused one it is ignored.
  if (slot > 0) {
    if (s.type != kEnd) object_error(&x->ob, "list: bad type for inlet %d", (int)slot + 1);
    return;
  }
  if (s.type == kEnd) return;
  if (argc < 1 || !message::isNumber(argv)) return object_error(&x->ob, "set: bad type for inlet %d", 1);
  if (argv[0].a_type == atomtype_long) storeInt(s, argv[0].a_w.w_long);
  else storeFloat(s, argv[0].a_w.w_float);
}

void evaluateAndSend(t_expr *x) {
  // Nothing leaves the outlet when there is no compiled expression or ex_eval reports failure.
  if (!x->tokens || !ex_eval(x, x->tokens, &x->result)) return;
  if (x->result.type == kFloat) zel::outlet::sendFloat(x->outlet, x->result.v.f);
  else if (x->result.type == kInt) zel::outlet::sendInt(x->outlet, x->result.v.i);
  else object_error(&x->ob, "bang: unrecognized result %ld", (long)x->result.type);
}

void exprInt(t_expr *x, t_atom_long v) {
  // If the first slot holds no number the value is dropped, but the expression is still evaluated
  // with what the slots contain.
  storeInt(x->slots[0], v);
  evaluateAndSend(x);
}

void exprFloat(t_expr *x, double v) {
  storeFloat(x->slots[0], v);
  evaluateAndSend(x);
}

void exprBang(t_expr *x) { evaluateAndSend(x); }

void exprSymbol(t_expr *x, t_symbol *, long argc, t_atom *argv) {
  // A symbol that does not suit the slot is reported, and evaluation then goes ahead with the
  // slot's earlier value.
  expr_lst(x, 0, argc, argv);
  evaluateAndSend(x);
}

// "inN", "ftN" and "smN" serve slot N; N = 9 names no slot.
template <int N>
void exprIn(t_expr *x, t_atom_long v) {
  if (N >= kSlots) return object_error(&x->ob, "expr_integer: inlet out of range %d", N + 1);
  ExValue &s = x->slots[N];
  // An unused slot may still have an inlet, made by makeInlets as a placeholder, so a number
  // arriving there is ignored without an error.
  if (s.type == kEnd) return;
  if (isIntSlot(s) || s.type == kFloatVar) storeInt(s, v);
  else object_error(&x->ob, "expr_integer: bad type for inlet %d", N + 1);
}

template <int N>
void exprFt(t_expr *x, double v) {
  if (N >= kSlots) return object_error(&x->ob, "expr_flt: inlet out of range %d", N + 1);
  ExValue &s = x->slots[N];
  if (s.type == kEnd) return;
  if (isIntSlot(s) || s.type == kFloatVar) storeFloat(s, v);
  else object_error(&x->ob, "expr_flt: bad type for inlet %d", N + 1);
}

template <int N>
void exprSm(t_expr *x, t_symbol *, long argc, t_atom *argv) {
  // The range test comes first so that N = 9 does not read past the slots; it goes on to expr_lst,
  // which reports the error.
  if (N < kSlots && x->slots[N].type == kEnd) return;
  expr_lst(x, N, argc, argv);
}

// Atom k (from 1) of "set" goes into slot k - 1; a mismatch in slot 0 is
// ignored silently.
void setNumber(t_expr *x, long k, const t_atom &a) {
  const bool isFloat = a.a_type == atomtype_float;
  const char *who = isFloat ? "expr_flt" : "expr_integer";
  if (k > kSlots) return object_error(&x->ob, "%s: inlet out of range %d", who, (int)k);
  ExValue &s = x->slots[k - 1];
  if (isIntSlot(s) || s.type == kFloatVar) {
    if (isFloat) storeFloat(s, a.a_w.w_float);
    else storeInt(s, a.a_w.w_long);
  } else if (s.type != kEnd && k != 1) {
    object_error(&x->ob, "%s: bad type for inlet %d", who, (int)k);
  }
}

void exprSet(t_expr *x, t_symbol *, long argc, t_atom *argv) {
  // Works from the last atom to the first and does not evaluate: "set 1 2.5" fills slot 1 with
  // 2.5, then slot 0 with 1, and the next trigger uses both.
  for (long k = argc; k >= 1; --k) {
    const t_atom &a = argv[k - 1];
    if (a.a_type == atomtype_sym) expr_lst(x, k - 1, 1, &argv[k - 1]);
    else if (message::isNumber(&a)) setNumber(x, k, a);
  }
}

void exprAssist(t_expr *, void *, long msg, long arg, char *dst) {
  if (msg == 2) assistf(dst, "%s", " Expression Result");
  else if (arg == 0) assistf(dst, "%s", " Evaluate Expression, int $i1, float $f1, table $s1");
  else assistf(dst, "int $i%ld, float $f%ld, table $s%ld", arg + 1, arg + 1, arg + 1);
}

void exprFree(t_expr *x) {
  sysmem_freeptr(x->tokens);
  x->tokens = nullptr;
}

// Inlets from slot 8 down to 1, each new one the leftmost extra inlet; an
// unused slot gets an "int" inlet only to keep the slots right of it in place.
void makeInlets(t_expr *x) {
  bool right = false;
  for (short k = kSlots - 1; k >= 1; --k) {
    const t_atom_long type = x->slots[k].type;
    // An expression using just $i1 and $f4 gets a float inlet for slot 3 and then placeholder
    // integer inlets for slots 2 and 1. Without them the inlet for $f4 would appear second. Slot 0
    // needs none, as the box's own left inlet serves it.
    if (type == kIntVar || (type == kEnd && right)) {
      intin(x, k);
    } else if (type == kFloatVar) {
      floatin(x, k);
    } else if (type == kSymVar) {
      char mapped[8];
      std::snprintf(mapped, sizeof mapped, "sm%d", (int)k);
      // Symbols from this inlet arrive as "smN", the name under which addSlotMethods registers the
      // handler for the slot.
      inlet4(x, x, "symbol", mapped);
    } else if (type != kEnd) {
      object_error(&x->ob, "bad type (%lx) inlet = %d\n", (long)type, (int)k);
      continue;
    } else {
      continue;
    }
    right = true;
  }
}

void *exprNew(t_symbol *, long argc, t_atom *argv) {
  if (argc <= 0) {
    object_error(ps_pound_B->s_thing, "missing an expression");
    return nullptr;
  }
  char text[kTextSize];
  argstostr(argc, argv, text, kTextSize);
  t_expr *x = expr_alloc();
  if (!x) return nullptr;
  // A non-zero answer means that the text did not compile; the half-built object is released
  // through the class, whose free method disposes of the tokens.
  if (ex_new(x, text)) {
    freeobject(&x->ob);
    return nullptr;
  }
  // Has to follow ex_new, because the inlets are chosen from the slot types that compilation
  // fixed.
  makeInlets(x);
  x->outlet = outlet_new(x, nullptr);
  return x;
}

template <int N>
void addSlotMethods(t_class *c) {
  char name[8];
  std::snprintf(name, sizeof name, "in%d", N);
  class_addmethod(c, asMethod(exprIn<N>), name, atomtype_long, 0);
  std::snprintf(name, sizeof name, "ft%d", N);
  class_addmethod(c, asMethod(exprFt<N>), name, atomtype_float, 0);
  std::snprintf(name, sizeof name, "sm%d", N);
  class_addmethod(c, asMethod(exprSm<N>), name, atomtype_gimme, 0);
  // The recursion ends at N = kSlots, one past the last slot, so that messages such as "in9" get a
  // range error from their handler.
  if constexpr (N < kSlots) addSlotMethods<N + 1>(c);
}

// The slot's value as an atom type: 0 unused, or the kind of its variable.
long slotAtomType(t_atom_long type) {
  switch (type) {
    case kEnd: return 0;
    case kIntVar: return atomtype_long;
    case kFloatVar: return atomtype_float;
    case kSymVar: return atomtype_sym;
    case kSignalVar: return atomtype_obj;
    default: return -1;
  }
}

// An argument atom goes into slot k only when it suits the slot's type.
void setSlotFromAtom(ExValue &slot, const t_atom &a) {
  // Stricter than storeInt and storeFloat, since nothing is converted: an integer atom meant for a
  // float slot leaves that slot's value unchanged.
  if (a.a_type == atomtype_long && isIntSlot(slot)) slot.v.i = a.a_w.w_long;
  else if (a.a_type == atomtype_float && slot.type == kFloatVar) slot.v.f = a.a_w.w_float;
  else if (a.a_type == atomtype_sym && slot.type == kSymVar) slot.v.s = a.a_w.w_sym;
}

void resultToAtom(const ExValue &v, t_atom *a) {
  switch (v.type) {
    case kInt: case kIntVar: atom_setlong(a, v.v.i); break;
    case kFloat: case kFloatVar: atom_setfloat(a, v.v.f); break;
    case kSym: case kSymVar: atom_setsym(a, v.v.s); break;
    // An empty result becomes an atom of type nothing, with its value cleared as well.
    case kEnd:
      a->a_type = atomtype_nothing;
      a->a_w.w_long = 0;
      break;
    default:
      error("extoa: unknown expr type %ld", (long)v.type);
      atom_setlong(a, 0);
      break;
  }
}

}  // namespace

t_class *exprClass() { return g_expr; }

t_expr *expr_alloc() { return g_expr ? static_cast<t_expr *>(object_alloc(g_expr)) : nullptr; }

long argstostr(long count, const t_atom *atoms, char *buffer, long size) {
  if (size <= 0) {
    error("argstostr: bad size");
    return 0;
  }
  std::string text;
  char number[64];
  for (long i = 0; i < count; ++i) {
    const t_atom &a = atoms[i];
    switch (a.a_type) {
      case atomtype_long: case atomtype_deflong:
        // Each piece of text ends in a space, which keeps neighbouring atoms apart: 1, + and 2.5
        // become "1 + 2.500000 ", and the result is 13.
        std::snprintf(number, sizeof number, "%lld ", (long long)a.a_w.w_long);
        text += number;
        break;
      case atomtype_float: case atomtype_deffloat:
        std::snprintf(number, sizeof number, "%f ", a.a_w.w_float);
        text += number;
        break;
      case atomtype_sym:
        text += a.a_w.w_sym ? a.a_w.w_sym->s_name : "";
        text += ' ';
        break;
      case atomtype_semi: text += "; "; break;
      case atomtype_comma: text += ", "; break;
      case atomtype_dollar: text += "$ "; break;
      case atomtype_nothing: case atomtype_defsym: break;
      default: post("argstostr: wrong type %ld", (long)a.a_type); break;
    }
  }
  // One byte is reserved for the terminator, so a buffer of 256 takes 255 characters. Longer text
  // is cut with an error message, and the shortened text is still returned.
  if ((long)text.size() > size - 1) {
    error("expr: args truncated");
    text.resize((size_t)(size - 1));
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return (long)text.size();
}

}  // namespace zel::expr

namespace zel::message {

void expr_initclass() {
  using namespace zel::expr;
  t_class *c = class_new("expr", asMethod(exprNew), asMethod(exprFree), sizeof(t_expr), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(exprInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(exprFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(exprBang), "bang", 0);
  class_addmethod(c, asMethod(exprSymbol), "symbol", atomtype_gimme, 0);
  // Starts at 1 because slot 0 is served by the "int", "float" and "symbol" methods above.
  addSlotMethods<1>(c);
  class_addmethod(c, asMethod(exprSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(exprAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  g_expr = c;
}

}  // namespace zel::message

using namespace zel::expr;

extern "C" {

void *expr_new(long argc, t_atom *argv, t_atom *types) {
  char text[kTextSize];
  argstostr(argc, argv, text, kTextSize);
  // Unlike the box, this object gets no inlets or outlet; values go in and come out through
  // expr_eval.
  t_expr *x = expr_alloc();
  if (!x) return nullptr;
  if (ex_new(x, text)) {
    error("bad expression %s", text);
    freeobject(&x->ob);
    return nullptr;
  }
  long kinds[kSlots];
  for (int k = 0; k < kSlots; ++k) {
    kinds[k] = slotAtomType(x->slots[k].type);
    // All slots are checked before types is written, so a refused expression leaves the caller's
    // array untouched.
    if (kinds[k] < 0) {
      error("expr: bad type (%lx) inlet = %d", (long)x->slots[k].type, k);
      freeobject(&x->ob);
      return nullptr;
    }
  }
  // The caller may pass null; otherwise the array needs kSlots entries, of which just the type
  // field is set, with 0 for an unused slot.
  if (types)
    for (int k = 0; k < kSlots; ++k) types[k].a_type = (short)kinds[k];
  return x;
}

short expr_eval(void *o, long argc, t_atom *argv, t_atom *result) {
  // The class is compared before the cast, so an object of another class is turned away without
  // its memory being read as a t_expr.
  if (!o || !exprClass() || object_class(o) != exprClass()) {
    error("invalid object for expr_eval");
    return 0;
  }
  auto *x = static_cast<t_expr *>(o);
  for (long k = 0; k < kSlots; ++k) {
    // A null argv counts as no atoms, whatever argc says.
    if (k < argc && argv) {
      setSlotFromAtom(x->slots[k], argv[k]);
    } else {
      // With two atoms, slots 2 to 8 become integer 0. The new type stays in the object after the
      // call.
      x->slots[k].type = kInt;
      x->slots[k].v.i = 0;
    }
  }
  // On failure the answer is 0 and the caller's result atom is not written.
  if (!x->tokens || !ex_eval(x, x->tokens, &x->result)) return 0;
  if (result) resultToAtom(x->result, result);
  return 1;
}

}  // extern "C"
