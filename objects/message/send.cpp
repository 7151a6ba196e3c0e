// send (alias "s"): every message it receives goes over the bus of its
// name. Invariant: the send holds one reference to its bus while it lives.

#include <cstddef>
#include <vector>

#include "objects/message/message_internal.h"
#include "objects/message/through.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// Forwards whatever arrives to the bus of its name. The typed handlers pack their value into an
// atom and go through sendMessage, which passes the bus, scheduler and device looked up once in
// sendNew. preset takes its own path: it redirects the capture buffer during the send, then
// rewrites what was collected so that the entries name this object. The bus is fixed for the life
// of the object and is released in sendFree.
struct t_send {
  t_object ob;
  t_through *bus;
  t_scheduler *scheduler;
  t_object *device;
};

// Moving bus, or adding a field before it, stops the build; new fields belong after it.
static_assert(offsetof(t_send, bus) == offsetof(t_bususer, bus), "the bus where the editor reads it");

t_class *g_class = nullptr;

t_object *deviceOf(t_send *x) {
  t_object *patcher = nullptr, *device = nullptr;
  // Two lookups in a row: the patcher that holds this box, then the device stored on that patcher.
  // If either fails the result is null.
  if (object_obex_lookup(x, ps_pound_P, &patcher) != KERR_NONE || !patcher) return nullptr;
  if (object_obex_lookup(patcher, ps_hashplugdevice, &device) != KERR_NONE) return nullptr;
  return device;
}

void *sendNew(t_symbol *name) {
  // Takes the reference before the object exists, so a failed allocation has to give it back by
  // hand; after that sendFree does so.
  t_through *bus = through_new(name);
  if (!bus) return nullptr;
  auto *x = static_cast<t_send *>(object_alloc(g_class));
  if (!x) {
    through_detach(bus);
    return nullptr;
  }
  x->bus = bus;
  x->scheduler = scheduler_fromobject(&x->ob);
  x->device = deviceOf(x);
  return x;
}

void sendFree(t_send *x) { through_detach(x->bus); }

void sendMessage(t_send *x, t_symbol *s, long argc, t_atom *argv) {
  through_scheduler_sendit_extended(x->bus, x->scheduler, x->device, 0, s, argc, argv, nullptr, nullptr);
}
void sendBang(t_send *x) { sendMessage(x, ps_bang, 0, nullptr); }
void sendInt(t_send *x, t_atom_long n) {
  t_atom a;
  atom_setlong(&a, n);
  sendMessage(x, ps_int, 1, &a);
}
void sendFloat(t_send *x, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  sendMessage(x, ps_float, 1, &a);
}
void sendList(t_send *x, t_symbol *, long argc, t_atom *argv) { sendMessage(x, ps_list, argc, argv); }

// Copies the entries of one preset list into another, each entry naming the
// send and the class "send" in place of the object downstream.
void sendSubstitute(t_send *x, t_binbuf *from, t_binbuf *to) {
  t_atom_long type = 0, value = 0;
  t_atom a;
  std::vector<t_atom> entry;
  // Slot 0 becomes this object and slot 1 the class name, while the remaining atoms stay: an entry
  // of object, class, 5 becomes x, send, 5. An empty entry is skipped, so semicolons in a row do
  // no harm.
  auto flush = [&]() {
    if (entry.empty()) return;
    atom_setobj(&entry[0], x);
    if (entry.size() > 1) atom_setsym(&entry[1], ps_send);
    // binbuf_insert ends what it appends with a semicolon, which is why the one read from the
    // source is not copied.
    binbuf_insert(to, nullptr, (long)entry.size(), entry.data());
    entry.clear();
  };
  while (binbuf_getatom(from, &type, &value, &a) == 0) {
    if (a.a_type == atomtype_semi)
      flush();
    else
      entry.push_back(a);
  }
  // Writes a last entry that had no closing semicolon.
  flush();
}

void sendPreset(t_send *x) {
  t_binbuf *collect = binbuf_new();
  if (!collect) return;
  t_binbuf *remembered = presetCaptureBuffer();
  // While the message travels, captured entries go into collect and not into the outer buffer, so
  // they can be rewritten first.
  setPresetCaptureBuffer(collect);
  through_scheduler_sendit_extended(x->bus, x->scheduler, x->device, 1, ps_preset, 0, nullptr, nullptr, nullptr);
  // With no outer capture in progress the collected entries are dropped.
  if (remembered) sendSubstitute(x, collect, remembered);
  // The outer buffer is put back before collect is freed, so the shared capture pointer never
  // refers to a freed buffer.
  setPresetCaptureBuffer(remembered);
  freeobject(reinterpret_cast<t_object *>(collect));
}

long sendCheckin(t_send *) { return 0; }

void sendAssist(t_send *x, void *, long, long, char *dst) {
  // The bus can be read without a check, since sendNew makes no object without one.
  assistf(dst, "Message to Send to receive %s", x->bus->name->s_name);
}

}  // namespace

void send_initclass() {
  t_class *c = class_new("send", asMethod(sendNew), asMethod(sendFree), sizeof(t_send), nullptr, atomtype_sym, 0);
  if (!c) return;
  class_addmethod(c, asMethod(sendBang), "bang", 0);
  class_addmethod(c, asMethod(sendInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(sendFloat), "float", atomtype_float, 0);
  class_addmethod(c, asMethod(sendList), "list", atomtype_gimme, 0);
  // Registered directly, since it already takes a name and arguments; the handlers above exist to
  // supply the name.
  class_addmethod(c, asMethod(sendMessage), "anything", atomtype_gimme, 0);
  class_addmethod(c, asMethod(sendPreset), "preset", 0);
  class_addmethod(c, asMethod(sendCheckin), "checkin", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "dblclick", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "objectspecific_enumerate", atomtype_cant, 0);
  class_addmethod(c, asMethod(nothing), "objectspecific_itemchosen", atomtype_cant, 0);
  class_addmethod(c, asMethod(sendAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  class_alias(c, ps_s);
  g_class = c;
}

}  // namespace zel::message
