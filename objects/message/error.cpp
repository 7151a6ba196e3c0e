// error: while it listens, every error line that reaches the console leaves
// its outlet as the message "error" with the line's atoms (the console
// relay calls it on the posting thread). Invariant: the object is in the
// relay's listener list exactly while listening is 1.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct t_error {
  t_object ob;
  void *outlet;
  char listening;
};

t_class *g_class = nullptr;

void setListening(t_error *x, bool on) {
  if (on == (x->listening != 0)) return;
  x->listening = on;
  if (on)
    error_subscribe(&x->ob);
  else
    error_unsubscribe(&x->ob);
}

void *errorNew(t_atom_long on) {
  auto *x = static_cast<t_error *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->outlet = outlet_new(x, nullptr);
  setListening(x, on != 0);
  return x;
}

void errorFree(t_error *x) { setListening(x, false); }

void errorInt(t_error *x, t_atom_long n) { setListening(x, n != 0); }

void errorFloat(t_error *x, double f) { setListening(x, truncated(f) != 0); }

void errorError(t_error *x, t_symbol *, long argc, t_atom *argv) {
  outlet_anything(x->outlet, ps_error, (short)argc, argv);
}

void errorAssist(t_error *, void *, long msg, long, char *dst) {
  assistf(dst, "%s", msg == 1 ? " 1 Turns Error Listening On, 0 Turns It Off" : " Error Message Output");
}

}  // namespace

void error_initclass() {
  t_class *c =
      class_new("error", asMethod(errorNew), asMethod(errorFree), sizeof(t_error), nullptr, atomtype_deflong, 0);
  if (!c) return;
  class_addmethod(c, asMethod(errorInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(errorFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(errorError), "error", atomtype_gimme, 0);
  class_addmethod(c, asMethod(errorAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
