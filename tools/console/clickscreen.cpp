// The click area: draws nothing, holds itself as its object and hands every
// press and release to its listener's click methods.
#include "tools/console/clickscreen.h"

#include <cstddef>

#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"

namespace zel::console {

namespace {

// Grows both ways and draws no frame: nothing of it is ever seen.
constexpr long kBoxFlags = 66;

t_class *g_class = nullptr;

void *clickscreenNew(t_symbol *, long argc, t_atom *argv) {
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_clickscreen *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->listener = nullptr;
  if (jbox_new(&x->box.ob, kBoxFlags, argc, argv) != KERR_NONE) {
    freeobject(&x->box.ob);
    return nullptr;
  }
  x->box.object = &x->box.ob;
  attr_dictionary_process(x, d);
  jbox_ready(&x->box.ob);
  return x;
}

void clickscreenFree(t_clickscreen *x) { jbox_free(&x->box.ob); }

void tell(t_clickscreen *x, t_symbol *message, t_object *view, long modifiers, double px, double py) {
  t_object *listener = x->listener;
  if (!listener || object_isnogood(listener)) return;
  // Listeners declare only what they read, so the call goes through invoke.
  if (method f = zgetfn(listener, message)) zel::invoke<void>(f, listener, &x->box.ob, view, t_pt{px, py}, modifiers);
}

t_atom_long clickscreenMousedown(t_clickscreen *x, t_object *view, long modifiers, double px, double py) {
  tell(x, ps_clickscreen_mousedown, view, modifiers, px, py);
  return 1;
}

t_atom_long clickscreenMouseup(t_clickscreen *x, t_object *view, long modifiers, double px, double py) {
  tell(x, ps_clickscreen_mouseup, view, modifiers, px, py);
  return 1;
}

}  // namespace

void clickscreen_initclass() {
  if (g_class || class_findbyname(ps_box, ps_clickscreen)) return;
  t_class *c = class_new("clickscreen", zel::asMethod(clickscreenNew), zel::asMethod(clickscreenFree),
                         sizeof(t_clickscreen), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0);
  class_addmethod(c, zel::asMethod(clickscreenMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(clickscreenMouseup), "mouseup", atomtype_cant, 0);
  class_addattr(c, attr_offset_new("listener", ps_object, 0, nullptr, nullptr,
                                   static_cast<long>(offsetof(t_clickscreen, listener))));
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::console
