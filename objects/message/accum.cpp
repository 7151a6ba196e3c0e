// accum: a value that inputs replace, add to or multiply; integer mode
// rounds half away from zero on output.

#include <cmath>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Keeps a running double that the left inlet replaces and outputs, and that the other two inlets
// add to or multiply silently. The mode chosen at creation decides the outlet's type and whether
// accumBang, which does all the output, rounds. The stored value itself is not rounded on output.
struct t_accum {
  t_object ob;
  void *outlet;
  double value;
  char floatMode;
};

t_class *g_class = nullptr;

void *accumNew(t_symbol *, long argc, t_atom *argv) {
  // A first argument that is not a number is refused before anything is allocated, so there is
  // nothing to free.
  if (argc > 0 && !isNumber(argv)) {
    error("accum: bad input arg");
    return nullptr;
  }
  auto *x = static_cast<t_accum *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->floatMode = argc > 0 && argv->a_type == atomtype_float;
  x->value = argc > 0 ? floatOf(argv) : 0.0;
  // The multiplying inlet is made before the adding one; accumAssist describes them as inlets 2
  // and 1.
  inlet4(x, x, "float", "in2");
  if (x->floatMode)
    inlet4(x, x, "float", "ft1");
  else
    inlet4(x, x, "int", "in1");
  x->outlet = outlet_new(x, x->floatMode ? "float" : "int");
  return x;
}

// Moves half a unit away from zero before truncating: 2.5 becomes 3.0 and gives 3, -2.5 becomes
// -3.0 and gives -3.
t_atom_long rounded(double v) { return truncated(v >= 0 ? v + 0.5 : v - 0.5); }

void accumBang(t_accum *x) {
  // In integer mode 5 multiplied by 0.5 is sent as 3 but stays 2.5, so multiplying by 2 next gives
  // 5 again, not 6.
  if (x->floatMode)
    zel::outlet::sendFloat(x->outlet, x->value);
  else
    zel::outlet::sendInt(x->outlet, rounded(x->value));
}

void accumInt(t_accum *x, t_atom_long n) {
  x->value = (double)n;
  accumBang(x);
}
// Keeps the fraction even in integer mode, unlike accumSet, which reads its atom as an integer
// there.
void accumFloat(t_accum *x, double f) {
  x->value = f;
  accumBang(x);
}
void accumSet(t_accum *x, t_symbol *, long argc, t_atom *argv) {
  // A bare "set" leaves the value alone; with an argument it stores without output.
  if (argc < 1) return;
  x->value = x->floatMode ? atom_getfloat(argv) : (double)atom_getlong(argv);
}
// Adds without sending; the new total goes out at the next bang.
void accumIn1(t_accum *x, t_atom_long n) { x->value += (double)n; }
void accumFt1(t_accum *x, double f) { x->value += f; }
void accumIn2(t_accum *x, double f) { x->value *= f; }

void accumAssist(t_accum *, void *, long msg, long arg, char *dst) {
  if (msg != 1)
    assistf(dst, "%s", " Accumulator Output");
  else if (arg == 0)
    assistf(dst, "%s", " int Sets and Outputs Value, bang Outputs Value");
  else if (arg == 1)
    assistf(dst, "%s", " Add Input to Current Value");
  else
    assistf(dst, "%s", " Multiplies Current Value by Input");
}

}  // namespace

void accum_initclass() {
  t_class *c = class_new("accum", asMethod(accumNew), nullptr, sizeof(t_accum), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(accumBang), "bang", 0);
  class_addmethod(c, asMethod(accumSet), "set", atomtype_gimme, 0);
  class_addmethod(c, asMethod(accumFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(accumIn1), "in1", atomtype_long, 0);
  class_addmethod(c, asMethod(accumFt1), "ft1", atomtype_float, 0);
  class_addmethod(c, asMethod(accumIn2), "in2", atomtype_float, 0);
  class_addmethod(c, asMethod(accumInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(accumAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
