// The legacy float-value object (class "float"), made only through the
// creators "f" and "float" of "#N". Its class is built the old way, on the
// first object, and is then reached as a box class through those creators.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/oldstyle.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Keeps one double and sends it from a single outlet. Bang sends the stored value, float and int
// store and then send through real_bang, and in1 and set store in silence. The send message
// bypasses the outlet and delivers to the object bound to a symbol. real_new hands c_real to
// box_obj_new along with g_handle, so the handlers are bound there and not in an initclass
// function.
struct t_real {
  t_object ob;
  void *outlet;
  double value;
};

t_messlist *g_handle = nullptr;

void real_bang(t_real *x) { zel::outlet::sendFloat(x->outlet, x->value); }

void real_float(t_real *x, double f) {
  x->value = f;
  real_bang(x);
}

void real_int(t_real *x, t_atom_long n) { real_float(x, (double)n); }

void real_in1(t_real *x, double f) { x->value = f; }

void real_send(t_real *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv->a_type != atomtype_sym) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return;
  }
  t_object *target = argv->a_w.w_sym->s_thing;
  // A name with no live object behind it is passed over without an error, and the stored value
  // stays as it was.
  if (!target || object_isnogood(target)) return;
  // An int goes through single precision, so 16777217 is stored as 16777216. Without a number in
  // second place the value already stored is sent.
  if (argc >= 2 && argv[1].a_type == atomtype_long) x->value = (double)(float)argv[1].a_w.w_long;
  else if (argc >= 2 && argv[1].a_type == atomtype_float) x->value = argv[1].a_w.w_float;
  t_atom a;
  atom_setfloat(&a, x->value);
  typedmess(target, ps_float, 1, &a);
}

void real_assist(t_real *, void *, long msg, long arg, char *dst) {
  if (msg == 2) assistf(dst, " Value");
  else assistf(dst, "%s", arg == 0 ? " bang Outputs Value, int Sets and Outputs Value" : " Set Value Without Output");
}

void c_real() {
  c_new(ps_float, nullptr, sizeof(t_real), 0, 0);
  c_addmess(asMethod(real_bang), ps_bang, 0);
  c_addmess(asMethod(real_int), ps_int, atomtype_long, 0);
  c_addmess(asMethod(real_float), ps_float, atomtype_float, 0);
  c_addmess(asMethod(real_in1), ps_in1, atomtype_float, 0);
  c_addmess(asMethod(real_send), ps_send, atomtype_gimme, 0);
  c_addmess(asMethod(real_in1), ps_set, atomtype_float, 0);
  c_addmess(asMethod(real_assist), ps_assist, atomtype_cant, 0);
  c_addmess(asMethod(stdinletinfo), ps_inletinfo, atomtype_cant, 0);
}

}  // namespace

void *real_new(double value) {
  auto *x = static_cast<t_real *>(box_obj_new(&g_handle, asMethod(c_real)));
  if (!x) return nullptr;
  x->outlet = outlet_new(x, "float");
  // The right inlet turns float into in1, which reaches real_in1 and so stores without output.
  inlet4(x, x, "float", "in1");
  x->value = value;
  return x;
}

}  // namespace zel::message
