// The if box: a condition compiled with expr_new, a then-message and an
// optional else-message. Each trigger evaluates the condition over the
// inlet values and sends the chosen message with those values as $1..$9,
// from its outlet or, after "send", to the receiver it names. The inlet
// types never change after creation; a value of the wrong kind is refused.

#include <cstring>
#include <vector>

#include "objects/message/expr_internal.h"
#include "objects/message/message_internal.h"
#include "zel/expr.h"
#include "zel/host/atom.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Creation runs from ifNew through build, which splits the arguments at "then" and "else",
// compiles the condition, stores the messages as binbufs and makes outlets and inlets. Afterwards
// the values array is the state the input methods share: int, float and symbol input write it and
// run test, bang only runs test, and "set" and the right inlets only write. test evaluates the
// condition over that array and hands the same array to the chosen message. The types array,
// settled during build, decides what each slot accepts.
constexpr int kValues = 9;

// Inlet types, the same numbers as the atom types they hold.
enum : char { kUnset = 0, kIntInlet = 1, kFloatInlet = 2, kSymInlet = 3, kSignalInlet = 4 };

// Where a message part goes.
enum class Route { receiver, first, second };

struct t_ifthen {
  t_object ob;
  t_object *condition;
  t_binbuf *thenMessage;
  // Null when the then-message goes to a receiver; both messages may share one outlet.
  void *thenOutlet;
  t_binbuf *elseMessage;
  void *elseOutlet;
  t_atom result;
  // Highest inlet number in use, from 1 to 9; the condition sees this many values.
  long count;
  char types[kValues];
  t_atom values[kValues];
};

t_class *g_ifthen = nullptr;

// An untyped slot takes an atom of any type. Integers and floats convert to the slot's type; any
// other mismatch posts an error and leaves the old value standing.
void storeValue(t_ifthen *x, long k, const t_atom &a) {
  const char type = x->types[k];
  if (type == kUnset || type == a.a_type) x->values[k] = a;
  else if (type == kIntInlet && a.a_type == atomtype_float) atom_setlong(&x->values[k], expr::exTrunc(a.a_w.w_float));
  else if (type == kFloatInlet && a.a_type == atomtype_long) atom_setfloat(&x->values[k], (double)a.a_w.w_long);
  else object_error(&x->ob, "type conflict, %d, if %d, in %d", (int)k, (int)type, (int)a.a_type);
}

// Stores atoms from slot first onwards and drops those past the ninth slot: with first 7 and three
// atoms, slots 7 and 8 are filled and the third atom is ignored.
void ifthen_lst(t_ifthen *x, long first, long argc, const t_atom *argv) {
  for (long i = 0; i < argc && first + i < kValues; ++i) storeValue(x, first + i, argv[i]);
}

void test(t_ifthen *x) {
  // A failed evaluation sends nothing, not even the else-message.
  if (!expr_eval(x->condition, x->count, x->values, &x->result)) return;
  uint64_t word;
  // Tests the raw bits of the result, so one check serves integer and float results: 0.5 chooses
  // the then-message, although converting it to an integer would give 0.
  std::memcpy(&word, &x->result.a_w, sizeof word);
  t_binbuf *message = word ? x->thenMessage : x->elseMessage;
  void *outlet = word ? x->thenOutlet : x->elseOutlet;
  // Without an else part a false condition ends here. All nine values are passed, whatever count
  // is.
  if (message) binbuf_eval_dynamic(message, kValues, x->values, static_cast<t_object *>(outlet), 0);
}

// If the left inlet is typed as a symbol, the number is dropped without an error and the test
// still runs on the old value.
void ifInt(t_ifthen *x, t_atom_long v) {
  if (x->types[0] == kUnset || x->types[0] == kIntInlet) atom_setlong(&x->values[0], v);
  else if (x->types[0] == kFloatInlet) atom_setfloat(&x->values[0], (double)v);
  test(x);
}

void ifFloat(t_ifthen *x, double v) {
  if (x->types[0] == kUnset || x->types[0] == kFloatInlet) atom_setfloat(&x->values[0], v);
  else if (x->types[0] == kIntInlet) atom_setlong(&x->values[0], expr::exTrunc(v));
  test(x);
}

void ifBang(t_ifthen *x) { test(x); }

void ifList(t_ifthen *x, t_symbol *, long argc, t_atom *argv) {
  ifthen_lst(x, 0, argc, argv);
  test(x);
}

void ifSet(t_ifthen *x, t_symbol *, long argc, t_atom *argv) { ifthen_lst(x, 0, argc, argv); }

// N is a slot index, not a $ number: slot 0 belongs to the left inlet, so "in1" fills the value of
// $i2. For N = 9 ifthen_lst stores nothing.
template <int N>
void ifIn(t_ifthen *x, t_atom_long v) {
  t_atom a;
  atom_setlong(&a, v);
  ifthen_lst(x, N, 1, &a);
}

template <int N>
void ifFt(t_ifthen *x, double v) {
  t_atom a;
  atom_setfloat(&a, v);
  ifthen_lst(x, N, 1, &a);
}

// An empty message stores nothing; otherwise only the first atom counts.
template <int N>
void ifSm(t_ifthen *x, t_symbol *, long argc, t_atom *argv) {
  ifthen_lst(x, N, argc > 0 ? 1 : 0, argv);
}

void ifAssist(t_ifthen *, void *, long msg, long arg, char *dst) {
  if (msg == 1) assistf(dst, "int = $i%ld, float = $f%ld", arg + 1, arg + 1);
  else if (arg == 0) assistf(dst, "%s", " Message Following \"then\" or \"else\"");
  else assistf(dst, "%s", " Message if \"out2\" Follows then or else");
}

// Also runs for a box that build gave up on part way, so each pointer is tested before it is
// freed.
void ifFree(t_ifthen *x) {
  if (x->thenMessage) freeobject(reinterpret_cast<t_object *>(x->thenMessage));
  if (x->elseMessage) freeobject(reinterpret_cast<t_object *>(x->elseMessage));
  if (x->condition) freeobject(x->condition);
}

// "$i", "$f" or "$s" and a digit from 1 to 9 begin an inlet reference.
int inletReference(t_symbol *s, char *kind) {
  const char *t = s->s_name;
  // The tests stop at the first mismatch, so a name shorter than three characters is never read
  // past its terminating zero.
  if (t[0] != '$' || (t[1] != 'i' && t[1] != 'f' && t[1] != 's') || t[2] < '1' || t[2] > '9') return 0;
  *kind = t[1] == 'i' ? kIntInlet : t[1] == 'f' ? kFloatInlet : kSymInlet;
  return t[2] - '0';
}

// Builds one message part: "send" first makes it go to a receiver, "out2"
// first to the second outlet; inlet references become dollar atoms.
t_binbuf *initMessage(t_ifthen *x, long argc, const t_atom *argv, Route &route) {
  std::vector<t_atom> atoms(argv, argv + argc);
  route = Route::first;
  if (!atoms.empty() && atoms[0].a_type == atomtype_sym) {
    if (atoms[0].a_w.w_sym == ps_send) {
      // The leading "send" becomes a semicolon atom, which makes the next atom the receiver's name
      // when the binbuf is evaluated.
      atoms[0].a_type = atomtype_semi;
      atoms[0].a_w.w_long = 0;
      route = Route::receiver;
    } else if (atoms[0].a_w.w_sym == ps_out2) {
      atoms.erase(atoms.begin());
      route = Route::second;
    }
  }
  for (t_atom &a : atoms) {
    char kind;
    const int n = a.a_type == atomtype_sym && a.a_w.w_sym ? inletReference(a.a_w.w_sym, &kind) : 0;
    if (!n) continue;
    a.a_type = atomtype_dollar;
    a.a_w.w_long = n;
    // The first typed use of an inlet wins: a type from the condition stands over one from the
    // messages, and the then-message over the else-message.
    if (x->types[n - 1] == kUnset) x->types[n - 1] = kind;
    // A message can add inlets the condition doesn't use: "$f3" here raises a count of 1 to 3.
    if (x->count < n) x->count = n;
  }
  t_binbuf *b = binbuf_new();
  if (b) binbuf_set(b, nullptr, (long)atoms.size(), atoms.data());
  return b;
}

// count starts at 1 because the left inlet always exists, and then rises to the highest typed
// slot, so gaps are counted too: types in slots 0 and 2 give 3.
void initValues(t_ifthen *x, const t_atom *types) {
  x->count = 1;
  for (int k = 0; k < kValues; ++k) {
    const short t = types[k].a_type;
    x->types[k] = t == atomtype_long || t == atomtype_float || t == atomtype_sym || t == atomtype_obj ? (char)t : kUnset;
    if (x->types[k] != kUnset && x->count < k + 1) x->count = k + 1;
  }
}

// Must follow both initMessage calls, since they can still give a slot its type.
void startValues(t_ifthen *x) {
  for (int k = 0; k < kValues; ++k) {
    if (x->types[k] == kUnset || x->types[k] == kIntInlet) atom_setlong(&x->values[k], 0);
    else if (x->types[k] == kFloatInlet) atom_setfloat(&x->values[k], 0.0);
    else x->values[k] = t_atom{};
  }
}

void makeInlets(t_ifthen *x) {
  // Goes from right to left and stops before slot 0, the box's own left inlet. An untyped gap gets
  // an integer inlet.
  for (long k = x->count - 1; k >= 1; --k) {
    const char type = x->types[k];
    if (type == kUnset || type == kIntInlet) {
      intin(x, (short)k);
    } else if (type == kFloatInlet) {
      floatin(x, (short)k);
    } else if (type == kSymInlet) {
      char mapped[8];
      std::snprintf(mapped, sizeof mapped, "sm%d", (int)k);
      inlet4(x, x, "symbol", mapped);
    }
  }
}

long findSymbol(long from, long argc, const t_atom *argv, t_symbol *s) {
  for (long i = from; i < argc; ++i)
    if (argv[i].a_type == atomtype_sym && argv[i].a_w.w_sym == s) return i;
  return -1;
}

// Example: for "$i1 > 5 then 1 else 0", then is 3 and otherwise is 5, so the condition has three
// atoms and each message one. On false the caller frees the box with whatever was made so far.
bool build(t_ifthen *x, long argc, t_atom *argv, long then) {
  t_atom types[kValues] = {};
  x->condition = static_cast<t_object *>(expr_new(then, argv, types));
  if (!x->condition) return false;
  initValues(x, types);
  const long otherwise = findSymbol(then + 1, argc, argv, ps_else);
  const long thenEnd = otherwise < 0 ? argc : otherwise;
  // Starting as receiver, a missing else part asks for no outlet.
  Route thenRoute, elseRoute = Route::receiver;
  x->thenMessage = initMessage(x, thenEnd - then - 1, argv + then + 1, thenRoute);
  if (otherwise >= 0) x->elseMessage = initMessage(x, argc - otherwise - 1, argv + otherwise + 1, elseRoute);
  if (!x->thenMessage || (otherwise >= 0 && !x->elseMessage)) return false;
  startValues(x);
  // The second outlet is made before the first, which puts it to the right.
  void *second = thenRoute == Route::second || elseRoute == Route::second ? outlet_new(x, nullptr) : nullptr;
  const bool anyOutlet = thenRoute != Route::receiver || elseRoute != Route::receiver;
  // Made even if only "out2" is used, so that the "out2" outlet stays the second one.
  void *first = anyOutlet ? outlet_new(x, nullptr) : nullptr;
  x->thenOutlet = thenRoute == Route::second ? second : thenRoute == Route::first ? first : nullptr;
  x->elseOutlet = elseRoute == Route::second ? second : elseRoute == Route::first ? first : nullptr;
  makeInlets(x);
  return true;
}

void *ifNew(t_symbol *, long argc, t_atom *argv) {
  const long then = findSymbol(0, argc, argv, ps_then);
  if (then < 0) {
    // No box exists yet, so the error is reported on the object bound to ps_pound_B.
    object_error(ps_pound_B->s_thing, "if: missing then");
    return nullptr;
  }
  auto *x = static_cast<t_ifthen *>(object_alloc(g_ifthen));
  if (!x) return nullptr;
  if (!build(x, argc, argv, then)) {
    freeobject(&x->ob);
    return nullptr;
  }
  return x;
}

// Adds the methods for N and then calls itself for N + 1, ending after 9.
template <int N>
void addValueMethods(t_class *c) {
  char name[8];
  std::snprintf(name, sizeof name, "in%d", N);
  class_addmethod(c, asMethod(ifIn<N>), name, atomtype_long, 0);
  std::snprintf(name, sizeof name, "ft%d", N);
  class_addmethod(c, asMethod(ifFt<N>), name, atomtype_float, 0);
  std::snprintf(name, sizeof name, "sm%d", N);
  class_addmethod(c, asMethod(ifSm<N>), name, atomtype_gimme, 0);
  if constexpr (N < kValues) addValueMethods<N + 1>(c);
}

}  // namespace

void ifthen_initclass() {
  t_class *c = class_new("if", asMethod(ifNew), asMethod(ifFree), sizeof(t_ifthen), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(ifInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(ifFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(ifBang), "bang", 0);
  class_addmethod(c, asMethod(ifList), "symbol", atomtype_gimme, 0);
  addValueMethods<1>(c);
  class_addmethod(c, asMethod(ifSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(ifAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  g_ifthen = c;
}

}  // namespace zel::message
