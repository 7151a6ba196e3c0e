// grab: sends a message to other objects and takes their output in its
// place: while they handle it, their outlets send to the destinations of
// the grab's result outlets, pair by pair from the left (the kernel swaps
// at most 60 pairs; outlets past that keep their own links). The objects
// are those on the grab outlet, or the object or bus bound to its name.

#include "objects/message/message_internal.h"
#include "objects/message/through.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct t_grab {
  t_object ob;
  t_symbol *name;
  void *grabOutlet;
  void *firstResult;
  long count;
  t_scheduler *scheduler;
};

t_class *g_class = nullptr;

void *grabNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_grab *>(object_alloc(g_class));
  if (!x) return nullptr;
  long i = 0;
  bool counted = argc > 0 && argv->a_type == atomtype_long;
  t_atom_long n = counted ? argv[i++].a_w.w_long : 1;
  if (i < argc && argv[i].a_type == atomtype_sym) x->name = argv[i].a_w.w_sym;
  if (x->name)
    x->count = n < 0 ? 0 : (n == 0 ? 1 : (long)n);
  else
    x->count = n <= 0 ? 0 : (long)n;
  if (!x->name) x->grabOutlet = outlet_new(x, nullptr);
  for (long k = 0; k < x->count; ++k) x->firstResult = outlet_new(x, nullptr);
  x->scheduler = scheduler_fromobject(&x->ob);
  return x;
}

struct Message {
  t_grab *x;
  t_symbol *s;
  long count;
  t_atom *atoms;
};

void fanOut(void *outlet, void *arg) {
  auto *m = static_cast<Message *>(arg);
  outlet_fanmess(outlet, m->x->firstResult, m->s, (short)m->count, m->atoms);
}

void grabSend(t_grab *x, t_symbol *s, long argc, t_atom *argv) {
  if (!x->name) {
    outlet_substmess(x->grabOutlet, x->firstResult, s, (short)argc, argv);
    return;
  }
  t_object *thing = x->name->s_thing;
  if (!thing) return;
  if (t_through *bus = through_find(x->name)) {
    Message m{x, s, argc, argv};
    through_withoutlet(bus, x->scheduler, fanOut, &m);
    return;
  }
  substmess(thing, nullptr, x->firstResult, s, (short)argc, argv);
}

void grabBang(t_grab *x) { grabSend(x, ps_bang, 0, nullptr); }
void grabInt(t_grab *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  grabSend(x, ps_int, 1, &a);
}
void grabFloat(t_grab *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  grabSend(x, ps_float, 1, &a);
}
void grabList(t_grab *x, t_symbol *, long argc, t_atom *argv) { grabSend(x, ps_list, argc, argv); }
void grabSet(t_grab *x, t_symbol *name) { x->name = name == ps_ ? nullptr : name; }

void grabAssist(t_grab *x, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", "Message to Send to Object");
  else if (arg < x->count)
    assistf(dst, "%s", "Result of Remote Message");
  else
    assistf(dst, "%s", "Connect to Object That Will Receive Message");
}

}  // namespace

void grab_initclass() {
  t_class *c = class_new("grab", asMethod(grabNew), nullptr, sizeof(t_grab), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(grabBang), "bang", 0);
  class_addmethod(c, asMethod(grabInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(grabFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(grabSet), "set", atomtype_sym, 0);
  class_addmethod(c, asMethod(grabList), "list", atomtype_gimme, 0);
  class_addmethod(c, asMethod(grabSend), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(grabAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
