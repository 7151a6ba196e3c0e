// stripnote: passes note-on messages (velocity and pitch) and drops
// note-offs.

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

struct t_stripnote {
  t_object ob;
  void *pitch;
  void *velocityOut;
  t_atom_long velocity;
};

t_class *g_class = nullptr;

void stripnoteInt(t_stripnote *x, t_atom_long pitch) {
  if (x->velocity == 0) return;
  zel::outlet::sendInt(x->velocityOut, x->velocity);
  zel::outlet::sendInt(x->pitch, pitch);
}
void stripnoteFloat(t_stripnote *x, double f) { stripnoteInt(x, truncated(f)); }
void stripnoteIn1(t_stripnote *x, t_atom_long v) { x->velocity = v; }
void stripnoteFt1(t_stripnote *x, double v) { x->velocity = truncated(v); }

void stripnoteAssist(t_stripnote *, void *, long msg, long arg, char *dst) {
  if (msg == 1)
    assistf(dst, "%s", arg == 0 ? " Pitch (from notein Left Outlet)" : " Velocity (from notein Velocity Outlet)");
  else
    assistf(dst, "%s", arg == 0 ? " Pitch" : " Velocity if Note-on Message");
}

}  // namespace

void *stripnote_new() {
  auto *x = static_cast<t_stripnote *>(object_alloc(g_class));
  if (!x) return nullptr;
  inlet4(x, x, "int", "in1");
  x->velocityOut = outlet_new(x, "int");
  x->pitch = outlet_new(x, "int");
  return x;
}

void stripnote_initclass() {
  t_class *c = class_new("stripnote", asMethod(stripnote_new), nullptr, sizeof(t_stripnote), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(stripnoteInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(stripnoteFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(stripnoteIn1), "in1", atomtype_long, 0);
  class_addmethod(c, asMethod(stripnoteFt1), "ft1", atomtype_float, 0);
  class_addmethod(c, asMethod(stripnoteAssist), "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(stdinletinfo), "inletinfo", atomtype_cant, 0);
  class_register(ps_box, c);
  g_class = c;
}

}  // namespace zel::message
