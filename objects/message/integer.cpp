// int (alias "i"): a stored integer; the left inlet stores and sends, the
// right one only stores.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Keeps one integer per box, which every input method writes or reads. Left-inlet numbers end in
// integerInt, which stores before integerBang sends, so the output is the new value. The right
// inlet and "set" share integerIn1 and stay silent. The "send" message skips the outlet and
// delivers the value straight to a named object.
struct t_integer {
  t_object ob;
  void *outlet;
  t_atom_long value;
};

// Set only after registration; integerNew allocates from it.
t_class *g_class = nullptr;

void *integerNew(t_atom_long n) {
  auto *x = static_cast<t_integer *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->value = n;
  // Integers arriving at the right inlet come in as "in1", which is bound to integerIn1.
  inlet4(x, x, "int", "in1");
  x->outlet = outlet_new(x, "int");
  return x;
}

void integerBang(t_integer *x) { zel::outlet::sendInt(x->outlet, x->value); }
void integerInt(t_integer *x, t_atom_long n) {
  x->value = n;
  integerBang(x);
}
void integerFloat(t_integer *x, double f) { integerInt(x, truncated(f)); }
void integerIn1(t_integer *x, t_atom_long n) { x->value = n; }

// "send foo 7" stores 7 and passes it to the object bound to foo. Without an integer after the
// name, the value already stored is sent.
void integerSend(t_integer *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv->a_type != atomtype_sym) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return;
  }
  if (argc > 1 && argv[1].a_type == atomtype_long) x->value = argv[1].a_w.w_long;
  // If nothing is bound to the name, a new value is still kept, but nothing is sent.
  if (t_object *target = argv->a_w.w_sym->s_thing) intTo(target, x->value);
}

void integerAssist(t_integer *, void *, long msg, long arg, char *dst) {
  if (msg != 1)
    assistf(dst, "%s", " Value");
  else
    assistf(dst, "%s", arg == 0 ? " bang Outputs Value, int Sets and Outputs Value" : " Set Value Without Output");
}

}  // namespace

void integer_initclass() {
  t_class *c = class_new("int", asMethod(integerNew), nullptr, sizeof(t_integer), nullptr, atomtype_deflong, 0);
  if (!c) return;
  class_addmethod(c, asMethod(integerBang), "bang", 0);
  class_addmethod(c, asMethod(integerInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(integerFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(integerIn1), "in1", atomtype_long, 0);
  class_addmethod(c, asMethod(integerIn1), "set", atomtype_long, 0);
  class_addmethod(c, asMethod(integerSend), "send", atomtype_gimme, 0);
  class_addmethod(c, asMethod(integerAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  class_alias(c, ps_i);
  g_class = c;
}

}  // namespace zel::message
