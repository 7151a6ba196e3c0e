// The legacy swap object (class "swap"), made only through the creators
// "swap" (integer left value) and "fswap" (float left value) of "#N": what
// came in at the left leaves the right outlet first, then what came in at
// the right leaves the left outlet.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/oldstyle.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct t_swap {
  t_object ob;
  void *leftValueOut;  // the box's right outlet
  void *rightValueOut;
  t_atom left;
  t_atom right;
  char floatLeft;
  char rightIsFloat;
};

t_messlist *g_handle = nullptr;

void swap_bang(t_swap *x) {
  outletAtom(x->leftValueOut, &x->left);
  outletAtom(x->rightValueOut, &x->right);
}

void swap_int(t_swap *x, t_atom_long n) {
  if (x->floatLeft) atom_setfloat(&x->left, (double)n);
  else atom_setlong(&x->left, n);
  swap_bang(x);
}

void swap_float(t_swap *x, double f) {
  if (x->floatLeft) atom_setfloat(&x->left, f);
  else atom_setlong(&x->left, truncated(f));
  swap_bang(x);
}

void storeRight(t_swap *x, const t_atom &a) {
  if (x->rightIsFloat) atom_setfloat(&x->right, floatOf(&a));
  else atom_setlong(&x->right, longOf(&a));
}

void swap_in1(t_swap *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  storeRight(x, a);
}

void swap_ft1(t_swap *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  storeRight(x, a);
}

void swap_assist(t_swap *, void *, long msg, long arg, char *dst) {
  if (msg == 1) assistf(dst, "%s", arg == 0 ? " Sets Value for Right Outlet, Causes Output" : " Sets Value for Left Outlet");
  else assistf(dst, "%s", arg == 0 ? " Value From Right Inlet" : " Value From Left Inlet");
}

void c_swap() {
  c_new(ps_swap, nullptr, sizeof(t_swap), 0, 0);
  c_addmess(asMethod(swap_bang), ps_bang, 0);
  c_addmess(asMethod(swap_int), ps_int, atomtype_long, 0);
  c_addmess(asMethod(swap_float), ps_float, atomtype_float, 0);
  c_addmess(asMethod(swap_in1), ps_in1, atomtype_long, 0);
  c_addmess(asMethod(swap_ft1), ps_ft1, atomtype_float, 0);
  c_addmess(asMethod(swap_assist), ps_assist, atomtype_cant, 0);
  c_addmess(asMethod(stdinletinfo), ps_inletinfo, atomtype_cant, 0);
}

void *xswap_new(long argc, t_atom *argv, char floatLeft) {
  auto *x = static_cast<t_swap *>(box_obj_new(&g_handle, asMethod(c_swap)));
  if (!x) return nullptr;
  if (argc > 1) object_warn(&x->ob, "swap: too many arguments");
  x->floatLeft = floatLeft;
  x->rightIsFloat = argc > 0 && argv[0].a_type == atomtype_float;
  if (x->rightIsFloat) atom_setfloat(&x->right, argv[0].a_w.w_float);
  else atom_setlong(&x->right, argc > 0 && argv[0].a_type == atomtype_long ? argv[0].a_w.w_long : 0);
  if (floatLeft) atom_setfloat(&x->left, 0.0);
  else atom_setlong(&x->left, 0);
  const char *type = x->rightIsFloat ? "float" : "int";
  x->leftValueOut = outlet_new(x, type);
  inlet4(x, x, type, x->rightIsFloat ? "ft1" : "in1");
  x->rightValueOut = outlet_new(x, type);
  return x;
}

}  // namespace

void *swap_new(t_symbol *, long argc, t_atom *argv) { return xswap_new(argc, argv, 0); }

void *fswap_new(t_symbol *, long argc, t_atom *argv) { return xswap_new(argc, argv, 1); }

}  // namespace zel::message
