// gate and switch: one data path open at a time. The open path is a kernel
// inlet whose target is the outlet itself, so data never reaches a method
// of these objects: an open path leaves the outlet directly, a closed one
// (an inlet without target) is dropped. Invariant: exactly the open path's
// inlet has a target; "open" is 0 or 1 .. count.

#include <cstdlib>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"

namespace zel::message {
namespace {

// The first connection of a connections dictionary.
struct Connection {
  bool present;
  t_atom_long in, out;
  double gain;
};

// The result keeps present false at every early return, and the setdictionary methods take that as
// a request to close the path. Further connections in the list are ignored, since one path at most
// can be open.
Connection readConnection(t_dictionary *d) {
  Connection c{false, 0, 0, 1.0};
  long count = 0;
  t_atom *atoms = nullptr;
  if (!d || dictionary_getatoms(d, ps_connections, &count, &atoms) != KERR_NONE || count < 1) return c;
  // The type is checked before the pointer, because the atom's value is an object only for this
  // type.
  if (atoms[0].a_type != atomtype_obj || !atoms[0].a_w.w_obj) return c;
  auto *first = reinterpret_cast<t_dictionary *>(atoms[0].a_w.w_obj);
  c.present = true;
  dictionary_getlong(first, ps_in, &c.in);
  dictionary_getlong(first, ps_out, &c.out);
  dictionary_getfloat(first, ps_gain, &c.gain);
  return c;
}

void writeConnections(t_dictionary *d, long ins, long outs, long open, bool gate) {
  if (!d) return;
  dictionary_appendlong(d, ps_numins, ins);
  dictionary_appendlong(d, ps_numouts, outs);
  dictionary_appendlong(d, ps_exclusive, 3);
  dictionary_appendlong(d, ps_offset, 1);
  dictionary_appendlong(d, ps_enablegain, 0);
  // A closed object writes no connections entry at all. readConnection then reports none present,
  // so a saved closed state comes back as closed.
  if (!open) return;
  t_dictionary *c = dictionary_new();
  if (!c) return;
  // The dictionary counts from 0 and open from 1. With open 3, a gate writes in 0 and out 2, a
  // switch in 2 and out 0.
  dictionary_appendlong(c, ps_in, gate ? 0 : open - 1);
  dictionary_appendlong(c, ps_out, gate ? open - 1 : 0);
  dictionary_appendfloat(c, ps_gain, 1.0);
  t_atom a;
  atom_setobj(&a, c);
  dictionary_appendatoms(d, ps_connections, 1, &a);
}

// Moves the target from the old path's inlet to the new one's.
void retarget(void *oldInlet, void *newInlet, void *outlet) {
  // Detaching before attaching means that two inlets never lead to the outlet at once. Either
  // inlet may be null, for a path that starts or ends closed.
  if (oldInlet) inlet_to(oldInlet, nullptr);
  if (newInlet) inlet_to(newInlet, outlet);
}

void notifyChanged(t_object *x) { object_notify(x, ps_connectionschanged, nullptr); }

void coldControl(t_object *, void *, long index, char *cold) {
  // Marks the leftmost inlet, the control, as cold and the data inlets as hot.
  if (cold) *cold = index == 0;
}

// Compares in the wide type and narrows only a value already within range, so a huge input cannot
// wrap around. low must not exceed high.
long clampLong(t_atom_long v, long low, long high) { return v < low ? low : v > high ? high : (long)v; }

// ---- gate

struct t_gate {
  t_object ob;
  void **outlets;  // outlet k (from 1) is element k-1
  void *inlet;
  long count;
  long open;
};

t_class *g_gate = nullptr;

// n must already be 0 to count, as it indexes outlets unchecked; the callers do the limiting.
// There is a single data inlet, so giving it a new target also ends the old path.
void gateOpen(t_gate *x, long n) {
  if (n == x->open) return;
  inlet_to(x->inlet, n ? x->outlets[n - 1] : nullptr);
  x->open = n;
}

void *gateNew(t_symbol *, long argc, t_atom *argv) {
  t_atom_long count = argc > 0 ? atom_getlong(argv) : 0;
  t_atom_long initial = argc > 1 ? atom_getlong(argv + 1) : 0;
  auto *x = static_cast<t_gate *>(object_alloc(g_gate));
  if (!x) return nullptr;
  // Keeps the count within 1 to 100; a missing, zero or negative argument gives one outlet.
  x->count = count < 2 ? 1 : clampLong(count, 1, 100);
  x->outlets = static_cast<void **>(sysmem_newptrclear(x->count * (long)sizeof(void *)));
  if (!x->outlets) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->inlet = inlet_new(x, nullptr);
  // With no target the inlet matches open 0. This has to be set up here because gateOpen does
  // nothing when asked for the state it already has.
  inlet_to(x->inlet, nullptr);
  // Created from the last to the first, as the kernel puts each new outlet to the left of the
  // earlier ones; element 0 is then the leftmost.
  for (long k = x->count; k >= 1; --k) x->outlets[k - 1] = outlet_new(x, nullptr);
  // Must come after the loop, since opening reads the outlet array. A negative initial value
  // closes the gate, whereas a negative int message opens outlet 1.
  gateOpen(x, initial < 0 ? 0 : clampLong(initial, 0, x->count));
  notifyChanged(&x->ob);
  return x;
}

void gateFree(t_gate *x) { sysmem_freeptr(x->outlets); }

void gateInt(t_gate *x, t_atom_long n) {
  // With 4 outlets, 0 closes, -3 opens outlet 1 and 9 opens outlet 4. The notification follows
  // even when the state stays the same.
  gateOpen(x, n == 0 ? 0 : n < 0 ? 1 : clampLong(n, 1, x->count));
  notifyChanged(&x->ob);
}

void gateFloat(t_gate *x, double f) { gateInt(x, truncated(f)); }

void gateNext(t_gate *x) {
  // Cycles through the outlets and never closes: with 3 outlets a closed gate goes to 1, then 2, 3
  // and 1 again.
  gateOpen(x, x->open == 0 || x->open >= x->count ? 1 : x->open + 1);
  notifyChanged(&x->ob);
}

// The number leaves by the first outlet whichever one is open, so it shares that outlet with gated
// data. 0 reports a closed gate.
void gateBang(t_gate *x) { zel::outlet::sendInt(x->outlets[0], x->open); }

// An editor connection: only from input 0 to an existing output.
void gateConnect(t_gate *x, t_atom_long in, t_atom_long out, double gain) {
  if (in != 0 || out >= x->count) return;
  // Past the check above, out is below the count, so out + 1 cannot overflow. An out of 2 opens
  // outlet 3, -1 closes, and anything lower opens outlet 1. An out at or above the count has
  // already been ignored, leaving the path as it was.
  if (gain == 0 || out == -1) gateOpen(x, 0);
  else gateOpen(x, out + 1 < 1 ? 1 : clampLong(out + 1, 1, x->count));
}

void gateSet(t_gate *x, t_symbol *, long argc, t_atom *argv) {
  // A short list is ignored without a message. Unlike an int, a change made by this method sends
  // no notification.
  if (argc < 3) return;
  gateConnect(x, atom_getlong(argv), atom_getlong(argv + 1), atom_getfloat(argv + 2));
}

void gateGetconnections(t_gate *x, t_dictionary *d) { writeConnections(d, 1, x->count, x->open, true); }

void gateSetdictionary(t_gate *x, t_dictionary *d) {
  Connection c = readConnection(d);
  // A null dictionary also ends here and closes the gate.
  if (!c.present) gateOpen(x, 0);
  else gateConnect(x, c.in, c.out, c.gain);
}

void gateAssist(t_gate *x, void *, long msg, long arg, char *dst) {
  // arg counts outlets from 0 and open counts from 1, hence the arg + 1 in the comparison and the
  // text.
  if (msg == 1) assistf(dst, "%s", arg == 0 ? " 0 Closes gate, Non-zero Opens Gate Outlet" : " Incoming Gated Messages");
  else assistf(dst, "Gate Output %d (Currently %s)", (int)(arg + 1), x->open == arg + 1 ? "Open" : "Closed");
}

// ---- switch

struct t_switch {
  t_object ob;
  void **inlets;  // data inlet k (from 1) is element k-1
  long open;
  long count;
  void *outlet;
};

t_class *g_switch = nullptr;

// True when the open inlet changed.
bool switchOpen(t_switch *x, long n) {
  if (n == x->open) return false;
  // Reads the old number from open, so it has to run before open is updated. n must be 0 to count.
  retarget(x->open ? x->inlets[x->open - 1] : nullptr, n ? x->inlets[n - 1] : nullptr, x->outlet);
  x->open = n;
  return true;
}

// |n| capped at the count, without overflow for the smallest integer.
long capped(t_switch *x, t_atom_long n) {
  uint64_t magnitude = n < 0 ? 0 - (uint64_t)n : (uint64_t)n;
  // Narrowed only once it is known to fit. With 4 inputs, -2 gives 2 and -9 gives 4.
  return magnitude > (uint64_t)x->count ? x->count : (long)magnitude;
}

void *switchNew(t_symbol *, long argc, t_atom *argv) {
  t_atom_long count = argc > 0 ? atom_getlong(argv) : 0;
  t_atom_long initial = argc > 1 ? atom_getlong(argv + 1) : 0;
  auto *x = static_cast<t_switch *>(object_alloc(g_switch));
  if (!x) return nullptr;
  // Keeps the count within 2 to 100, so there are always at least two inputs to choose from.
  x->count = count < 3 ? 2 : clampLong(count, 2, 100);
  x->inlets = static_cast<void **>(sysmem_newptrclear(x->count * (long)sizeof(void *)));
  if (!x->inlets) {
    freeobject(&x->ob);
    return nullptr;
  }
  x->outlet = outlet_new(x, nullptr);
  for (long k = x->count; k >= 1; --k) {
    x->inlets[k - 1] = inlet_new(x, nullptr);
    // Every data inlet starts detached, and switchOpen below attaches at most one. The outlet is
    // made before that call because it becomes the target.
    inlet_to(x->inlets[k - 1], nullptr);
  }
  // Here a negative value is clamped to 0 and leaves the switch off, while a negative int message
  // selects by its magnitude.
  if (switchOpen(x, clampLong(initial, 0, x->count))) notifyChanged(&x->ob);
  return x;
}

void switchFree(t_switch *x) { sysmem_freeptr(x->inlets); }

void switchInt(t_switch *x, t_atom_long n) {
  // Notifies only on a real change, unlike gateInt, which notifies each time.
  if (switchOpen(x, capped(x, n))) notifyChanged(&x->ob);
}

void switchFloat(t_switch *x, double f) { switchInt(x, truncated(f)); }

void switchNext(t_switch *x) {
  // Goes from the last input back to 1 and never to 0. With at least two inputs this is always a
  // change, so the result need not be tested before notifying.
  switchOpen(x, x->open >= x->count ? 1 : x->open + 1);
  notifyChanged(&x->ob);
}

void switchBang(t_switch *x) { zel::outlet::sendInt(x->outlet, x->open); }

void switchConnect(t_switch *x, t_atom_long in, t_atom_long out, double gain) {
  if (out != 0 || in >= x->count) return;
  // An in of 1 selects input 2, and -1 becomes 0 and turns the switch off. Lower values go by
  // magnitude: -3 becomes -2 and selects input 2.
  if (gain == 0) switchOpen(x, 0);
  else switchOpen(x, capped(x, in + 1));
}

void switchSet(t_switch *x, t_symbol *, long argc, t_atom *argv) {
  if (argc < 3) return;
  switchConnect(x, atom_getlong(argv), atom_getlong(argv + 1), atom_getfloat(argv + 2));
}

void switchGetconnections(t_switch *x, t_dictionary *d) { writeConnections(d, x->count, 1, x->open, false); }

void switchSetdictionary(t_switch *x, t_dictionary *d) {
  Connection c = readConnection(d);
  if (!c.present) switchOpen(x, 0);
  else switchConnect(x, c.in, c.out, c.gain);
}

void switchAssist(t_switch *x, void *, long msg, long arg, char *dst) {
  if (msg == 2) assistf(dst, "Output if Open Input Receives Anything");
  else if (arg == 0) assistf(dst, "0 Turns switch Off, Non-zero Selects Input");
  else assistf(dst, "Switch Input %d (Currently %s)", (int)arg, x->open == arg ? "Open" : "Closed");
}

// The methods both classes share, by name.
struct Methods {
  // Both classes fill this by position and all members have one type, so a changed order would
  // compile and bind messages to the wrong methods.
  method intFn, floatFn, set, bang, next, assist, getconnections, setdictionary;
};

t_class *makeClass(const char *name, method constructor, method destructor, long size, const Methods &m) {
  t_class *c = class_new(name, constructor, destructor, size, nullptr, atomtype_gimme, 0);
  if (!c) return nullptr;
  class_addmethod(c, m.intFn, "int", atomtype_long, 0);
  class_addmethod(c, m.floatFn, "float", atomtype_float, 0);
  class_addmethod(c, m.set, "set", atomtype_gimme, 0);
  class_addmethod(c, m.bang, "bang", 0);
  class_addmethod(c, m.next, "next", 0);
  class_addmethod(c, m.assist, "assist", atomtype_cant, 0);
  class_addmethod(c, asMethod(coldControl), "inletinfo", atomtype_cant, 0);
  class_addmethod(c, m.getconnections, "getconnections", atomtype_cant, 0);
  class_addmethod(c, m.setdictionary, "setdictionary", atomtype_cant, 0);
  c->flags |= CLASS_FLAG_VALUEREFERENCE;
  class_register(ps_box, c);
  return c;
}

}  // namespace

void gate_initclass() {
  // The stored class is what gateNew allocates from, and the size given here must be that of the
  // struct its constructor casts to.
  g_gate = makeClass("gate", asMethod(gateNew), asMethod(gateFree), sizeof(t_gate),
                     {asMethod(gateInt), asMethod(gateFloat), asMethod(gateSet), asMethod(gateBang), asMethod(gateNext),
                      asMethod(gateAssist), asMethod(gateGetconnections), asMethod(gateSetdictionary)});
}

void switch_initclass() {
  g_switch = makeClass(
      "switch", asMethod(switchNew), asMethod(switchFree), sizeof(t_switch),
      {asMethod(switchInt), asMethod(switchFloat), asMethod(switchSet), asMethod(switchBang), asMethod(switchNext),
       asMethod(switchAssist), asMethod(switchGetconnections), asMethod(switchSetdictionary)});
}

}  // namespace zel::message
