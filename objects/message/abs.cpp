// abs: the absolute value, in float mode when created with a float.

#include <cmath>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Sends out the absolute value of each number received. The type of the first creation argument
// fixes the mode for the object's life, and with it the outlet's type and which send both input
// methods use.
struct t_absval {
  t_object ob;
  void *outlet;
  char floatMode;
};

t_class *g_class = nullptr;

void *absNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_absval *>(object_alloc(g_class));
  if (!x) return nullptr;
  // No argument or an integer one gives integer mode; argc is tested before argv is read.
  x->floatMode = argc > 0 && argv->a_type == atomtype_float;
  x->outlet = outlet_new(x, x->floatMode ? "float" : "int");
  return x;
}

void absInt(t_absval *x, t_atom_long n) {
  // Negating INT64_MIN would overflow, so it becomes INT64_MAX; -5 simply becomes 5.
  t_atom_long m = n < 0 ? (n == INT64_MIN ? INT64_MAX : -n) : n;
  // Integers pass through single precision here, so 16777217 leaves as 16777216, while absFloat
  // sends its double unrounded.
  if (x->floatMode)
    zel::outlet::sendFloat(x->outlet, (double)(float)m);
  else
    zel::outlet::sendInt(x->outlet, m);
}

void absFloat(t_absval *x, double f) {
  if (x->floatMode) {
    zel::outlet::sendFloat(x->outlet, std::fabs(f));
    return;
  }
  // Converted to an integer before the sign is removed, so the result needs the same INT64_MIN
  // guard.
  t_atom_long n = truncated(f);
  zel::outlet::sendInt(x->outlet, n < 0 ? (n == INT64_MIN ? INT64_MAX : -n) : n);
}

void absAssist(t_absval *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? " Input for Absolute Value" : " Absolute Value of Input");
}

}  // namespace

void absval_initclass() {
  t_class *c = class_new("abs", asMethod(absNew), nullptr, sizeof(t_absval), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(absInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(absFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(absAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
