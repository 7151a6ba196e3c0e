// Time-valued attributes: class_time_addattr declares the attribute (up to
// 10 atoms read and written through the time grammar) and the companions
// its flags ask for. Every accessor runs on the owner and finds its time
// value by name in the owner's interface; the companions read the name
// from their own "timeobj" attribute.

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/sys/timevalue_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"

namespace {

using zel::asMethod;

constexpr long kMaxValueAtoms = 10;

t_symbol *attrName(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : nullptr; }

// The time value a companion attribute serves.
t_timeobject *companionValue(t_object *owner, t_object *attr) {
  // The companion's "timeobj" names the main attribute: a lookahead declared for `interval` finds
  // the value stored under `interval`. The result is null when the owner has no such value, and
  // the getters then answer with a default.
  return time_getnamed(owner, object_attr_getsym(attr, ps_timeobj));
}

// The getters return its error at once, so past this call `*atoms` has room for the one atom they
// write. Their bare `if` on the result relies on KERR_NONE being 0.
t_zel_err oneAtom(long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_BADPTR;
  return atom_alloc(count, atoms, nullptr) == KERR_NONE ? KERR_NONE : KERR_OUTOFMEM;
}

t_zel_err lookaheadGet(t_object *owner, t_object *attr, long *count, t_atom **atoms) {
  if (t_zel_err err = oneAtom(count, atoms)) return err;
  t_timeobject *x = companionValue(owner, attr);
  atom_setfloat(*atoms, x ? x->lookahead : 0);
  return KERR_NONE;
}
t_zel_err lookaheadSet(t_object *owner, t_object *attr, long count, t_atom *atoms) {
  t_timeobject *x = companionValue(owner, attr);
  // A missing value or an empty list is ignored without an error, as in deferSet and eventlistSet.
  if (x && count > 0 && atoms) x->lookahead = atom_getfloat(atoms);
  return KERR_NONE;
}

t_zel_err deferGet(t_object *owner, t_object *attr, long *count, t_atom **atoms) {
  if (t_zel_err err = oneAtom(count, atoms)) return err;
  t_timeobject *x = companionValue(owner, attr);
  atom_setlong(*atoms, x ? x->defer : 0);
  return KERR_NONE;
}
t_zel_err deferSet(t_object *owner, t_object *attr, long count, t_atom *atoms) {
  t_timeobject *x = companionValue(owner, attr);
  // callBack hands this on as the callback's second argument.
  if (x && count > 0 && atoms) x->defer = (char)atom_getlong(atoms);
  return KERR_NONE;
}

t_zel_err eventlistGet(t_object *owner, t_object *attr, long *count, t_atom **atoms) {
  if (t_zel_err err = oneAtom(count, atoms)) return err;
  t_timeobject *x = companionValue(owner, attr);
  atom_setsym(*atoms, x && x->eventlist ? x->eventlist : ps_);
  return KERR_NONE;
}
t_zel_err eventlistSet(t_object *owner, t_object *attr, long count, t_atom *atoms) {
  t_timeobject *x = companionValue(owner, attr);
  if (x && count > 0 && atoms) x->eventlist = atom_getsym(atoms);
  return KERR_NONE;
}

t_zel_err transportGet(t_object *owner, t_object *, long *count, t_atom **atoms) {
  if (t_zel_err err = oneAtom(count, atoms)) return err;
  t_itm_interface *iface = zel::timevalue::interfaceOf(owner);
  t_symbol *name = iface && iface->itm ? itm_getname(iface->itm) : ps_;
  // The master clock is shown as ps_bracket_default in place of its own name.
  atom_setsym(*atoms, name == ps___masterclock__ ? ps_bracket_default : name);
  return KERR_NONE;
}

// The owner follows another transport: each of its values leaves the old
// one and the owner is asked to reschedule it.
void moveValues(t_object *owner, t_itm_interface *iface, t_itm *to) {
  t_itm *from = iface->itm;
  // The order matters: the new transport is referenced first, and the interface is switched before
  // the loop so that an owner answering ps_reschedule gets the new one from time_getitm. The old
  // one is released last because the detaches still use it.
  itm_reference(to);
  iface->itm = to;
  struct Move {
    t_object *owner;
    t_itm *from, *to;
  } move{owner, from, to};
  hashtab_funall(iface->values, asMethod(+[](t_hashtab_entry *e, Move *m) {
                   auto *x = reinterpret_cast<t_timeobject *>(e->value);
                   // The event has to leave the old transport before the owner installs it on the
                   // new one.
                   if (x->event) itmclock_unset(x->event);
                   // The global transport is skipped both ways: time_new_custom attaches each
                   // value to it until timeFree, and a detach here would cut off its
                   // notifications.
                   if (m->from && m->from != itm_getglobal()) object_detach_byptr(x, m->from);
                   if (m->to != itm_getglobal()) object_attach_byptr(x, m->to);
                   object_method(m->owner, ps_reschedule, x);
                   return (void *)nullptr;
                 }),
                 &move);
  if (from) itm_dereference(from);
}

t_zel_err transportSet(t_object *owner, t_object *, long count, t_atom *atoms) {
  t_symbol *name = count > 0 && atoms ? atom_getsym(atoms) : ps_;
  // The transport is resolved before anything changes, so a name that yields none leaves the owner
  // where it was.
  t_itm *to = itm_getfromarg(owner, name);
  if (!to) return KERR_GENERIC;
  t_itm_interface *iface = zel::timevalue::interfaceOf(owner);
  // Without an interface there are no values to move, and itm_interface_new resolves the name
  // itself.
  if (!iface) {
    iface = itm_interface_new(owner, name);
    if (iface) object_obex_store(owner, ps_time, &iface->ob);
    return KERR_NONE;
  }
  if (to != iface->itm) moveValues(owner, iface, to);
  return KERR_NONE;
}

void addCompanion(t_class *c, const char *name, const char *type, const char *label, const char *timeobj,
                  method get, method set, bool timing) {
  class_addattr(c, attr_offset_new(name, gensym(type), 0, get, set, 0));
  class_attr_addattr_format(c, name, "label", ps_symbol, 0, "s", symbol_tr(gensym(label)));
  class_attr_addattr_format(c, name, "timeobj", ps_symbol, 0, "s", gensym(timeobj));
  if (timing) class_attr_addattr_format(c, name, "category", ps_symbol, 0, "s", symbol_tr(ps_Timing));
}

}  // namespace

extern "C" {

t_zel_err time_attr_getvalue(t_object *owner, t_object *attr, long *count, t_atom **atoms) {
  t_timeobject *x = time_getnamed(owner, attrName(attr));
  if (!x) return KERR_GENERIC;
  // Passes time_getticks and not x->ticks, which may be 0 for a bars.beats.units value whose ticks
  // come from its record.
  itm_format(time_getitm(x), x->flags, x->unit, count, atoms, x->ms, time_getticks(x));
  return KERR_NONE;
}

t_zel_err time_attr_setvalue(t_object *owner, t_object *attr, long count, t_atom *atoms) {
  t_timeobject *x = time_getnamed(owner, attrName(attr));
  if (!x || count <= 0 || !atoms) return KERR_NONE;
  t_atom samples[2];
  // A bare number counts as samples where "sampledefault" is set: 441 becomes the two atoms 441
  // and samples. Lists that carry a unit, such as 10 ms, go through unchanged.
  if (count == 1 && (atom_gettype(atoms) == atomtype_long || atom_gettype(atoms) == atomtype_float) &&
      object_attr_getlong(attr, ps_sampledefault)) {
    samples[0] = atoms[0];
    atom_setsym(&samples[1], ps_samples);
    atoms = samples;
    count = 2;
  }
  // A refused set also reports KERR_NONE; the value keeps its old time and nothing is rescheduled.
  if (!zel::timevalue::parseInto(x, count, atoms)) return KERR_NONE;
  zel::timevalue::afterSet(x);
  return KERR_NONE;
}

void class_time_addattr(t_class *c, const char *attrname, const char *label, long flags) {
  if (!c || !attrname) return;
  itm_initclass();
  // The offset is 0 because the time lives in the time value, not in the owner's own record; both
  // accessors look it up by name.
  class_addattr(c, attr_offset_array_new(attrname, ps_atom, kMaxValueAtoms, 0, asMethod(time_attr_getvalue),
                                         asMethod(time_attr_setvalue), 0, 0));
  class_attr_addattr_format(c, attrname, "style", ps_symbol, 0, "s", ps_time);
  if (label) class_attr_addattr_format(c, attrname, "label", ps_symbol, 0, "s", symbol_tr(gensym(label)));
  // If both flags are given, time_flag_ticksonly wins.
  const char *units = (flags & time_flag_ticksonly)   ? "ticks bars.beats.units notevalues"
                      : (flags & time_flag_fixedonly) ? "ms hh:mm:ss hz samples"
                                                      : "ms hh:mm:ss ticks bars.beats.units notevalues hz samples";
  class_attr_addattr_parse(c, attrname, "units", ps_atom, 0, units);
  class_attr_addattr_format(c, attrname, "category", ps_symbol, 0, "s", symbol_tr(ps_Timing));
  if (flags & time_flag_lookahead) {
    addCompanion(c, "lookahead", "float64", "Lookahead", attrname, asMethod(lookaheadGet),
                 asMethod(lookaheadSet), false);
    class_attr_addattr_format(c, "lookahead", "invisible", ps_long, 0, "l", (t_atom_long)1);
  }
  // Tied to time_flag_owntick because the clock and event reach callBack, which hands over the
  // defer setting, only through time_tick.
  if (flags & time_flag_owntick) {
    addCompanion(c, "defer", "float64", "Defer", attrname, asMethod(deferGet), asMethod(deferSet), true);
    class_attr_addattr_format(c, "defer", "style", ps_symbol, 0, "s", ps_onoff);
  }
  if (flags & time_flag_transportattr)
    addCompanion(c, "transport", "symbol", "Transport", attrname, asMethod(transportGet), asMethod(transportSet),
                 true);
  if (flags & time_flag_eventlistattr)
    addCompanion(c, "eventlist", "symbol", "Event List", attrname, asMethod(eventlistGet),
                 asMethod(eventlistSet), true);
  // Read back by time_attr_setvalue when a lone number arrives.
  if (flags & time_flag_sampledefault)
    class_attr_addattr_format(c, attrname, "sampledefault", ps_long, 0, "l", (t_atom_long)1);
}

}  // extern "C"
