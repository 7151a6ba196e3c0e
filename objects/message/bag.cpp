// bag: a list of integers that inlet 1's mode adds to (non-zero) or removes
// from (0); "bang" dumps it newest first. Duplicates are kept only when the
// bag was made with a symbol.

#include <algorithm>
#include <new>
#include <vector>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Keeps a vector of integers, newest at the front, and applies each incoming number to it
// according to the stored mode. The right inlet sets that mode without touching the list, so it
// must arrive before the number it governs. Floats join the integer path after truncation. Items
// leave through the outlet, or go straight to a named object with "send"; both full dumps walk a
// copy. The vector is a separate heap object behind a pointer, because object_alloc runs no C++
// constructor, and the free method has to delete it.
struct t_bag {
  t_object ob;
  void *outlet;
  t_atom_long mode;
  std::vector<t_atom_long> *items;  // front (index 0) is the newest
  char duplicates;
};

t_class *g_class = nullptr;

void *bagNew(t_symbol *, long argc, t_atom *argv) {
  // Allocated before the object, so either failure returns null with nothing left behind: there is
  // no object yet if this fails, and the list is deleted if object_alloc fails.
  auto *items = new (std::nothrow) std::vector<t_atom_long>;
  if (!items) return nullptr;
  auto *x = static_cast<t_bag *>(object_alloc(g_class));
  if (!x) {
    delete items;
    return nullptr;
  }
  x->items = items;
  x->duplicates = argc > 0 && argv->a_type == atomtype_sym;
  inlet4(x, x, "int", "in1");
  x->outlet = outlet_new(x, "int");
  return x;
}

void bagFree(t_bag *x) { delete x->items; }

void bagInt(t_bag *x, t_atom_long n) {
  auto &items = *x->items;
  // The search stops at the newest match, so mode 0 removes one copy at a time: with 5 3 5 in the
  // bag, a 5 leaves 3 5.
  auto found = std::find(items.begin(), items.end(), n);
  if (x->mode == 0) {
    if (found != items.end()) items.erase(found);
  } else if (x->duplicates || found == items.end()) {
    items.insert(items.begin(), n);
  }
}

void bagFloat(t_bag *x, double f) { bagInt(x, truncated(f)); }
void bagIn1(t_bag *x, t_atom_long n) { x->mode = n; }
void bagClear(t_bag *x) { x->items->clear(); }

// A copy is walked, so a receiver that changes the bag changes no walk.
void bagBang(t_bag *x) {
  std::vector<t_atom_long> items(*x->items);
  for (t_atom_long n : items) zel::outlet::sendInt(x->outlet, n);
}

void bagLength(t_bag *x) { zel::outlet::sendInt(x->outlet, (t_atom_long)x->items->size()); }

void bagCut(t_bag *x) {
  if (x->items->empty()) return;
  t_atom_long n = x->items->back();
  // Removed before it is sent, so a receiver that messages the bag in turn already finds it
  // without n.
  x->items->pop_back();
  zel::outlet::sendInt(x->outlet, n);
}

void bagSend(t_bag *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || argv->a_type != atomtype_sym) {
    object_error(&x->ob, "missing or incorrect arguments to send");
    return;
  }
  // The target is whatever object is bound to the symbol at this moment; an unbound name ends the
  // message silently.
  t_object *target = argv->a_w.w_sym->s_thing;
  if (!target) return;
  if (argc > 1 && argv[1].a_type == atomtype_sym && argv[1].a_w.w_sym == ps_length) {
    intTo(target, (t_atom_long)x->items->size());
    return;
  }
  std::vector<t_atom_long> items(*x->items);
  for (t_atom_long n : items) intTo(target, n);
}

void bagAssist(t_bag *, void *, long msg, long arg, char *dst) {
  if (msg != 1)
    assistf(dst, "%s", " Output for Items When bang is Received");
  else
    assistf(dst, "%s", arg == 0 ? " list Adds Items, bang Dumps Items" : " Item Value in List");
}

}  // namespace

void bag_initclass() {
  t_class *c = class_new("bag", asMethod(bagNew), asMethod(bagFree), sizeof(t_bag), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(bagInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(bagFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(bagClear), "clear", 0);
  class_addmethod(c, asMethod(bagBang), "bang", 0);
  class_addmethod(c, asMethod(bagCut), "cut", 0);
  class_addmethod(c, asMethod(bagIn1), "in1", atomtype_long, 0);
  class_addmethod(c, asMethod(bagLength), "length", 0);
  class_addmethod(c, asMethod(bagSend), "send", atomtype_gimme, 0);
  class_addmethod(c, asMethod(bagAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
