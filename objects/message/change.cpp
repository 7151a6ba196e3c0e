// change: passes a number on only when it differs from the last one, and
// tells transitions between zero and non-zero from its two right outlets.

#include <cmath>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Remembers the last number and stays silent until a different one arrives. Integers and floats
// are both turned into an atom and meet in changeTo, which compares, updates the stored state and
// then sends from the rightmost outlet to the left. The nonzero flag mirrors the stored number, so
// code that replaces one must replace the other. The mode affects just the left outlet: it sends
// either the number itself or a mark for a rise or a fall.
enum Mode : long { kPlain = 0, kFalling = 1, kRising = 2 };

struct t_change {
  t_object ob;
  void *value;
  void *up;
  void *down;
  long mode;
  char nonzero;
  char floatMode;
  t_atom last;
};

t_class *g_class = nullptr;

long modeOf(t_symbol *s) {
  if (s == ps_sign_plus) return kRising;
  if (s == ps_dash) return kFalling;
  return kPlain;
}

bool isNonzero(const t_atom &a) { return floatOf(&a) != 0.0; }

void *changeNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_change *>(object_alloc(g_class));
  if (!x) return nullptr;
  atom_setlong(&x->last, 0);
  long i = 0;
  if (argc > 0 && isNumber(argv)) {
    x->last = argv[0];
    // The type of the creation argument settles how later floats are treated: "change 0." keeps
    // their fractions, "change 0" truncates them.
    x->floatMode = argv->a_type == atomtype_float;
    x->nonzero = isNonzero(x->last);
    i = 1;
  }
  if (i < argc && argv[i].a_type == atomtype_sym) x->mode = modeOf(argv[i].a_w.w_sym);
  // Created from right to left, so the value outlet ends up leftmost.
  x->down = outlet_new(x, "int");
  x->up = outlet_new(x, "int");
  x->value = outlet_new(x, nullptr);
  return x;
}

// -1, 0 or 1 comparing a with b; 0 also when either is NaN.
int compare(const t_atom &a, const t_atom &b) {
  // Two integers are compared as integers, because large neighbours such as 2^53 and 2^53 + 1
  // become equal once converted to double.
  if (a.a_type == atomtype_long && b.a_type == atomtype_long)
    return a.a_w.w_long > b.a_w.w_long ? 1 : (a.a_w.w_long < b.a_w.w_long ? -1 : 0);
  double x = floatOf(&a), y = floatOf(&b);
  if (std::isnan(x) || std::isnan(y) || x == y) return 0;
  return x > y ? 1 : -1;
}

void changeTo(t_change *x, const t_atom &next) {
  int direction = compare(next, x->last);
  // A NaN also ends here, so it is neither sent nor stored.
  if (direction == 0) return;
  bool was = x->nonzero;
  // The state is updated before anything is sent, so a receiver that feeds a number straight back
  // is compared with the new value. The old flag is saved first for the transition tests.
  x->last = next;
  x->nonzero = isNonzero(next);
  if (was && !x->nonzero) zel::outlet::sendInt(x->down, 1);
  if (!was && x->nonzero) zel::outlet::sendInt(x->up, 1);
  // Going from 3 to 5 sends 5 in plain mode, 1 in rising mode and nothing in falling mode; going
  // back sends 3, nothing and -1.
  if (x->mode == kPlain)
    outletAtom(x->value, &next);
  else if (x->mode == kRising && direction > 0)
    zel::outlet::sendInt(x->value, 1);
  else if (x->mode == kFalling && direction < 0)
    zel::outlet::sendInt(x->value, -1);
}

void changeInt(t_change *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  changeTo(x, a);
}

void changeFloat(t_change *x, double f) {
  t_atom a;
  if (x->floatMode)
    atom_setfloat(&a, f);
  else
    atom_setlong(&a, truncated(f));
  // Without float mode, 3.2 followed by 3.9 gives one output, since both are compared as 3.
  changeTo(x, a);
}

void changeSet(t_change *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !isNumber(argv) || compare(argv[0], x->last) == 0) return;
  // Replaces the reference silently: after "set 5" an incoming 5 counts as no change.
  x->last = argv[0];
  x->nonzero = isNonzero(x->last);
}

void changeMode(t_change *x, t_symbol *s) { x->mode = modeOf(s); }

void changeAssist(t_change *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", " Repeated to Output if Number Changes");
  else if (arg == 0)
    assistf(dst, "%s", " Number if it Changes");
  else if (arg == 1)
    assistf(dst, "%s", " 1 for Logical Transition from 0 to Non-Zero");
  else
    assistf(dst, "%s", " 1 for Logical Transition from Non-Zero to 0");
}

}  // namespace

void change_initclass() {
  t_class *c = class_new("change", asMethod(changeNew), nullptr, sizeof(t_change), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(changeInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(changeSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(changeMode), "mode", atomtype_defsym, 0);
  class_addmethod(c, asMethod(changeFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(changeAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
