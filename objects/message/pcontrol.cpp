// pcontrol: controls the subpatchers corded to its outlet (enabling their
// objects, opening and closing their windows) and loads patcher files by
// name. Every action runs on the main thread. The editing layer adds
// "help" through a class-registration hook, so this file needs no editor.

#include "objects/message/internals.h"
#include "objects/message/message_internal.h"
#include "zel/class_registration.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/loader.h"

namespace {

struct Pcontrol {
  t_object ob;
  void *outlet;
  t_object *patcher;  // being built when the box was made
};

t_class *s_class = nullptr;

// Only patchers of the owner's own class: subpatcher boxes, never objects
// corded directly.
void toSubpatchers(Pcontrol *x, t_symbol *message, void *a, void *b) {
  t_symbol *cls = x->patcher ? object_classname(x->patcher) : ps_jpatcher;
  outlet_msg(x->outlet, cls, message, a, b);
}

void doEnable(Pcontrol *x, t_symbol *, short argc, t_atom *argv) {
  const t_atom_long flag = argc > 0 ? atom_getlong(argv) : 0;
  const t_atom_long deep = argc > 1 ? atom_getlong(argv + 1) : 0;
  toSubpatchers(x, ps_setrock, (void *)(t_ptr_int)flag, (void *)(t_ptr_int)deep);
}
void doOpen(Pcontrol *x, t_symbol *, short, t_atom *) { toSubpatchers(x, ps_dblclick, nullptr, nullptr); }
void doClose(Pcontrol *x, t_symbol *, short, t_atom *) { toSubpatchers(x, ps_wclose, nullptr, nullptr); }

void doLoad(Pcontrol *, t_symbol *s, short argc, t_atom *argv) {
  if (argc < 1 || argv[0].a_type != atomtype_sym || !argv[0].a_w.w_sym) return;
  const bool visible = s != ps_shroud;
  const bool unique = s == ps_loadunique;
  nameload_unique(argv[0].a_w.w_sym->s_name, (short)(argc - 1), argv + 1, visible ? 1 : 0, unique ? 1 : 0);
}

template <void (*Action)(Pcontrol *, t_symbol *, short, t_atom *)>
void queued(Pcontrol *x, t_symbol *s, long argc, t_atom *argv) {
  defer(x, zel::asMethod(Action), s, (short)argc, argv);
}

void pcontrolAssist(Pcontrol *, void *, long msg, long, char *dst) {
  if (msg == 1)
    zel::message::assistf(dst, "%s", " Control Message to Send to Patcher Window");
  else
    zel::message::assistf(dst, "%s", " Connect to Inlet of Patcher to be Controlled");
}

void *pcontrolNew() {
  auto *x = static_cast<Pcontrol *>(object_alloc(s_class));
  if (!x) return nullptr;
  t_object *building = ps_pound_P->s_thing;
  x->patcher = building && object_classname(building) == ps_jpatcher ? building : nullptr;
  x->outlet = outlet_new(x, nullptr);
  return x;
}

}  // namespace

extern "C" void pcontrol_initclass(void) {
  if (class_findbyname(ps_box, ps_pcontrol)) return;
  using zel::asMethod;
  s_class = class_new("pcontrol", asMethod(pcontrolNew), nullptr, sizeof(Pcontrol), nullptr, 0);
  if (!s_class) return;
  class_addmethod(s_class, asMethod(queued<doEnable>), "enable", atomtype_gimme, 0);
  class_addmethod(s_class, asMethod(queued<doOpen>), "open", atomtype_gimme, 0);
  class_addmethod(s_class, asMethod(queued<doClose>), "close", atomtype_gimme, 0);
  class_addmethod(s_class, asMethod(queued<doLoad>), "load", atomtype_gimme, 0);
  class_addmethod(s_class, asMethod(queued<doLoad>), "shroud", atomtype_gimme, 0);
  class_addmethod(s_class, asMethod(queued<doLoad>), "loadunique", atomtype_gimme, 0);
  class_addmethod(s_class, asMethod(pcontrolAssist), "assist", atomtype_cant, 0);
  // The editing layer adds "help".
  run_class_registration(s_class);
  class_register(ps_box, s_class);
}
