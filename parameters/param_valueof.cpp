// The value roads between a parameter-enabled object (the owner) and its
// record: the owner's "valueof" attribute, the entries with which callers
// set or read a parameter, the owner's reports of its own changes, the
// information query and the start of a host gesture. Every road runs in a
// setting state, so a value never goes back to where it came from:
//   owner changed      none or 0, then 2     -> automation value, blob
//   record to owner    3, then 4             -> the owner's "setvalueof"
//   caller sets        the caller's or 0     -> automation value, then 3/4

#include <cmath>

#include "parameters/param_hub_internal.h"
#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/clock.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/parameter.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace zel::parameters {
namespace {

// Carries parameter values between owner and record in both directions and picks the path by the
// code of the record's current setting state. Callers enter through object_parameter_value_set and
// its wrappers, which open a state and pass a linear value to param_object_set_automation_value;
// that hands it to the hub, or stores it and ticks the record. The record's output reaches the
// owner through object_valueof_set, while the owner's own changes go through ownerRoad and move
// only the record. The fields pending, notify_on_set and suppress carry information from one of
// these steps to the next.
double clampd(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }
double lowOf(const t_param_object *x) { return param_object_parameter_do_mmin_get(x); }
double highOf(const t_param_object *x) { return param_object_parameter_do_mmax_get(x); }
// Relies on the numeric types having the lowest type codes, with kEnum the last of them.
bool numeric(const t_param_object *x) { return x->type <= kEnum; }

// The low 16 bits hold the state's code; the notify bit lies outside them and is tested
// separately.
long stateOf(t_eventcontext *c) { return c ? (c->ec_code & 0xffff) : 0; }

double normalised(const t_param_object *x, double linear) {
  double lo = lowOf(x), hi = highOf(x);
  return hi == lo ? 0 : (linear - lo) / (hi - lo);
}

// The owner's "valueof" as one number (0 when it has none).
double ownerReal(t_object *owner) {
  long n = 0;
  t_atom *a = nullptr;
  double v = 0;
  if (object_attr_getvalueof(owner, ps_valueof, &n, &a) == KERR_NONE && n > 0) v = atom_getfloat(a);
  sysmem_freeptr(a);
  return v;
}

void tellClients(t_param_object *x, t_object *attr) {
  if (attr) object_notify(x, ps_attr_modified, attr);
}

// The value of an owner that changed on its own: unbent to the linear
// scale and handed to the hub, never written back to the owner.
void ownerRoad(t_param_object *x, t_eventcontext *state, double v) {
  long notify = state ? (state->ec_code & kNotifyBit) : kNotifyBit;
  // Under kStateDefault, param_object_set_automation_value without a hub stores the value in
  // linear and does not tick, and object_valueof_set ignores numeric writes. That is what keeps
  // the value from returning to the owner.
  SettingState dflt(x, kStateDefault | notify);
  param_object_set_automation_value(x, param_object_real2linear(x, v));
}

t_zel_err commonStep(t_object *owner, t_param_object *x, t_eventcontext *state, t_object *attr, long count,
                     t_atom *atoms) {
  if (!x->loaded) return KERR_NONE;
  // The blob is stored before the silent exit below, so a silent change is saved even though the
  // owner is not called.
  param_object_parameter_setblobval(x, count, atoms);
  if (x->type == kFile) {
    // A file value is a single path symbol. Reading atoms[0] is allowed because
    // object_valueof_set, the caller, has refused an empty list.
    if (atoms[0].a_type != atomtype_sym) return KERR_NONE;
    count = 1;
  }
  if (state && !(state->ec_code & kNotifyBit)) {
    tellClients(x, attr);
    return KERR_NONE;
  }
  // The owner may react by setting the parameter again; with suppress raised, a tick started by
  // that returns without output.
  __atomic_add_fetch(&x->suppress, 1, __ATOMIC_ACQ_REL);
  t_zel_err err = object_setvalueof_ext(owner, count, atoms, (long)(t_ptr_int)x);
  __atomic_sub_fetch(&x->suppress, 1, __ATOMIC_ACQ_REL);
  tellClients(x, attr);
  return err;
}

}  // namespace

void param_object_set_automation_value(t_param_object *x, double linear) {
  // A bracket open or being applied decides the values of the records it
  // has not restored yet.
  t_object *hub = param_object_get_hub(x);
  if (param_hub_restoring(hub) && !x->restored && x->invisible != kHidden) return;
  if (t_param_hub *h = param_hub_cast(hub); h && x->loaded) {
    param_hub_program_value(h, x, linear);
    return;
  }
  double v = param_object_clip_and_step(x, linear);
  // Stepping can leave a fraction: 0 to 10 in 4 steps has a step of 3.33, so 3 becomes 3.33 and is
  // rounded back to 3.
  if (x->type == kInt || x->type == kEnum) v = param_round(v);
  x->automation_value = v;
  // A ramp still running would carry the value away from the one just set at the next tick.
  x->automation_ramp.rate = 0;
  // The owner's own change only moves the record; anything else reaches the
  // owner through the tick.
  if (!x->loaded || param_setting_state_code(x) == kStateDefault) {
    x->linear = v;
  } else {
    double now = 0;
    object_getftime(&x->ob, &now);
    // The tick is forced because no ramp has moved; without that it could return before any
    // output.
    param_object_tick(x, 1, now);
  }
  if (__atomic_load_n(&x->suppress, __ATOMIC_ACQUIRE) <= 0)
    param_hub_update_values_for_param(param_hub_cast(param_object_get_hub(x)), x);
}

void param_current_to_initial(t_param_object *x) {
  t_object *owner = x ? x->owner : nullptr;
  long n = 0;
  t_atom *atoms = nullptr;
  // With no record, no owner, a failed read or an empty value, the initial value stays as it was.
  if (owner && object_attr_getvalueof(owner, ps_valueof, &n, &atoms) == KERR_NONE && n > 0) {
    t_object *valueof = object_attr_get(owner, ps_valueof);
    // Through the valueof attribute when the owner has one of ours.
    if (valueof && object_class(valueof) == attr_param_class())
      object_attr_setvalueof(valueof, ps_parameter_initial, n, atoms);
    else
      object_attr_setvalueof(x, ps_parameter_initial, n, atoms);
    if (object_attr_get(owner, ps__parameter_initial)) object_attr_touch(owner, ps__parameter_initial);
  }
  sysmem_freeptr(atoms);
}

long param_owner_value_changed(t_param_object *x, long count, t_atom *atoms) {
  if (!x || !numeric(x) || count <= 0 || !atoms) return 0;
  t_eventcontext *state = param_get_setting_state(x);
  long code = stateOf(state);
  // In the remaining states the value is already on its way between record and owner, so the
  // owner's report is only an echo and is dropped.
  if (state && code != kStateRestore && code != kStatePresetRestore && code != kStateFileRef) return 0;
  ownerRoad(x, state, atom_getfloat(atoms));
  return 0;
}

t_zel_err object_valueof_get(t_object *owner, t_object *, long *count, t_atom **atoms) {
  if (!count || !atoms) return KERR_NONE;
  t_param_object *x = param_record_of(owner);
  if (!x || !numeric(x)) return object_getvalueof_ext(owner, count, atoms, (long)(t_ptr_int)x);
  t_eventcontext *state = param_get_setting_state(x);
  bool wholes = x->type != kFloat;
  // In a silent state object_valueof_set keeps the new number in pending and does not call the
  // owner, so asking the owner would give the old value. The answer comes from pending instead.
  if (state && !(state->ec_code & kNotifyBit)) {
    char made = 0;
    if (atom_alloc(count, atoms, &made) != 0) return -4;
    atom_setfloat(*atoms, wholes ? std::floor(x->pending) : x->pending);
    *count = 1;
    return KERR_NONE;
  }
  long n = 0;
  t_atom *got = nullptr;
  double v = 0;
  if (object_getvalueof_ext(owner, &n, &got, (long)(t_ptr_int)x) == KERR_NONE && n > 0 && got) v = atom_getfloat(got);
  sysmem_freeptr(got);
  char made = 0;
  if (atom_alloc(count, atoms, &made) != 0) return -4;
  // Ints and enums are floored, not rounded: 2.9 answers 2 and -0.5 answers -1. An owner that
  // gives no value is answered with 0.
  atom_setfloat(*atoms, wholes ? std::floor(v) : v);
  *count = 1;
  return KERR_NONE;
}

t_zel_err object_valueof_set(t_object *owner, t_object *attr, long count, t_atom *atoms) {
  t_param_object *x = param_record_of(owner);
  if (count <= 0 || !atoms || !x) return KERR_NONE;
  t_eventcontext *state = param_get_setting_state(x);
  long code = stateOf(state);
  switch (state ? code : 0) {
    case 0:
    case kStateRestore:
    case kStatePresetRestore:
    case kStateFileRef:
      if (!numeric(x)) return commonStep(owner, x, state, attr, count, atoms);
      // The owner already has this value, so it is not called; the record is moved, the blob
      // stored and the clients told.
      ownerRoad(x, state, atom_getfloat(atoms));
      param_object_parameter_setblobval(x, count, atoms);
      tellClients(x, attr);
      return KERR_NONE;
    case kStateAutomation:
      return commonStep(owner, x, state, attr, count, atoms);
    case kStateDefault:
      // This is the state ownerRoad opens, so a numeric value arriving here came from the owner
      // and needs no further step.
      return numeric(x) ? (t_zel_err)KERR_NONE : commonStep(owner, x, state, attr, count, atoms);
    case kStateOwnerUpdate: {
      if (!numeric(x)) return commonStep(owner, x, state, attr, count, atoms);
      // Stored before the silent exit, because object_valueof_get answers from pending while a
      // silent state is open.
      x->pending = atom_getfloat(atoms);
      if (!(state->ec_code & kNotifyBit)) {
        param_object_parameter_setblobval(x, count, atoms);
        return KERR_NONE;
      }
      t_atom a;
      atom_setfloat(&a, x->pending);
      {
        // If the owner reports a change from inside its setter, param_owner_value_changed sees
        // this code and ignores it, and object_parameter_value_set returns -1 for a numeric
        // parameter. Without the nested state the value could circle.
        SettingState fromRecord(x, kStateFromRecord | kNotifyBit);
        object_setvalueof_ext(owner, 1, &a, (long)(t_ptr_int)x);
      }
      param_object_parameter_setblobval(x, count, atoms);
      return KERR_NONE;
    }
    default:
      return KERR_NONE;
  }
}

void param_object_trelo_gesture_begin(t_param_object *x) {
  t_object *device = x && x->owner ? param_object_get_plugdevice(x) : nullptr;
  if (!device || !param_plugdevice_is_Trelo(device)) return;
  if (!systhread_ismainthread()) {
    // Off the main thread the device is not called directly; the queue element, if there is one,
    // takes over the request.
    if (x->gesture) qelem_set(x->gesture);
    return;
  }
  object_method(device, ps_begingesture);
}

void param_object_trelo_gesture_begin_qfn(t_param_object *x) {
  // Owner and device are looked up afresh, since either may have changed between the request and
  // this call.
  t_object *device = x && x->owner ? param_object_get_plugdevice(x) : nullptr;
  if (device && param_plugdevice_is_Trelo(device)) object_method(device, ps_begingesture);
}

}  // namespace zel::parameters

using namespace zel::parameters;

namespace {

t_zel_err doValueChanged(t_object *owner, bool silent, char notify) {
  t_param_object *x = param_record_of(owner);
  if (!x) return 0;
  // A file parameter in the host is not set here: its clients are told that "valueof" changed, and
  // notify is left in the record for whoever handles that notification.
  if (x->type == kFile && object_parameter_is_in_Trelo(owner)) {
    t_object *attr = object_attr_get(owner, ps_valueof);
    if (!attr) return 0;
    x->notify_on_set = notify;
    object_notify(x, ps_attr_modified, attr);
    return 0;
  }
  long n = 0;
  t_atom *atoms = nullptr;
  if (object_attr_getvalueof(owner, ps_valueof, &n, &atoms) != KERR_NONE || n <= 0) {
    sysmem_freeptr(atoms);
    return 0;
  }
  if (x->loaded && param_object_get_plugdevice(x)) {
    bool presetRestore = false;
    // Searches the whole chain of open contexts, whichever record they belong to. A change caused
    // by a preset restore is not a user's gesture, so none is begun for it.
    for (t_eventcontext *c = eventcontext_get(); c && !presetRestore; c = c->ec_previous)
      presetRestore = c->ec_class == EVENTCONTEXT_CLASS_PARAMETER && (c->ec_code & 0xffff) == kStatePresetRestore;
    if (!presetRestore) param_object_trelo_gesture_begin(x);
  }
  if (silent) {
    object_parameter_value_setvalueof_nonotify(owner, n, atoms, notify);
  } else {
    x->notify_on_set = notify;
    if (numeric(x)) {
      // Mode 1 takes the value from real; norm is only a place for the answer.
      double norm = 0, real = atom_getfloat(atoms);
      object_parameter_value_set(owner, 1, &norm, &real, notify);
    } else {
      object_attr_setvalueof(owner, ps_valueof, n, atoms);
    }
  }
  sysmem_freeptr(atoms);
  return 0;
}

t_zel_err answerFloat(long *count, t_atom **atoms, double v) {
  char made = 0;
  if (atom_alloc(count, atoms, &made) != 0) return -4;
  atom_setfloat(*atoms, v);
  *count = 1;
  return 0;
}

}  // namespace

extern "C" {

// Modes 1 and 4 take real and answer norm, mode 2 only reads, and the others take norm and answer
// real. Modes 3 and 4 are silent: the state opened below lacks the notify bit. For numeric
// parameters both numbers are refreshed after a set, so the caller sees the value that clipping
// and stepping left.
t_zel_err object_parameter_value_set(t_object *owner, long mode, double *norm, double *real, char notify) {
  t_param_object *x = param_record_of(owner);
  if (!x || !object_attr_get(owner, ps_valueof) || !norm || !real) return 0;
  t_eventcontext *state = param_get_setting_state(x);
  long code = stateOf(state);
  // The record is writing to its owner at this moment; a set from inside that write is refused
  // with -1.
  if (state && code == kStateOwnerUpdate) return -1;
  // With no state, or one outside these four, the call counts as a new action by the caller: a
  // gesture begins and the code becomes kStateRestore. The four named states keep their code, so
  // the steps below can still tell where the value came from.
  if (!state || (code != kStateRestore && code != kStateAutomation && code != kStateDefault && code != kStateFromRecord)) {
    param_object_trelo_gesture_begin(x);
    code = kStateRestore;
  }
  long full = code | (mode == 3 || mode == 4 ? 0 : kNotifyBit);
  SettingState open(x, full);
  x->notify_on_set = notify;
  if (numeric(x)) {
    if (mode == 2) {
      *real = ownerReal(owner);
      *norm = param_object_real2distance(x, *real);
      return 0;
    }
    if (mode == 1 || mode == 4) {
      if (code == kStateFromRecord) {
        *norm = param_object_real2distance(x, *real);
        // The value has just come from the record, so it is only converted for the caller and -1
        // says that nothing was set.
        return -1;
      }
    } else {
      *real = param_object_distance2real(x, *norm);
      if (code == kStateFromRecord) return -1;
    }
    // For a range of 0 to 100 with exponent 2, a norm of 0.5 gives real 25, which is unbent to
    // linear 50 and passed on.
    param_object_set_automation_value(x, param_object_real2linear(x, *real));
    *real = ownerReal(owner);
    t_object *valueof = param_object_get_valueof(x);
    double linear = x->linear;
    long n = 0;
    t_atom *a = nullptr;
    if (valueof && object_attr_getvalueof(valueof, ps_parameter_treloval, &n, &a) == KERR_NONE && n > 0)
      linear = atom_getfloat(a);
    sysmem_freeptr(a);
    *norm = normalised(x, linear);
    if (x->invisible != kAutomatedAndStored && x->notify_on_set) object_attr_touch(x, ps_parameter_treloval);
    return 0;
  }
  // A parameter that is not numeric has no range to scale by: real is sent as a single float, and
  // a mode that takes norm returns -1.
  if (mode == 1 || mode == 4) {
    if (code != kStateFromRecord) {
      t_atom a;
      atom_setfloat(&a, *real);
      object_attr_setvalueof(owner, ps_valueof, 1, &a);
    }
  } else if (mode == 2) {
    *real = ownerReal(owner);
  } else {
    return -1;
  }
  *norm = 0;
  return 0;
}

double object_parameter_value_get(t_object *owner, long source, long form, double *result) {
  t_param_object *x = param_record_of(owner);
  double v = 0;
  if (x) {
    // Source 1 reads the automation value, any other the linear value last output. Form 0
    // normalises it, 2 bends it to the owner's scale, any other leaves it linear: linear 50 in 0
    // to 100 with exponent 2 gives 0.5, 25 or 50. Without a record the result is 0.
    v = source == 1 ? (x->type == kInt ? param_round(x->automation_value) : x->automation_value) : x->linear;
    if (form == 0)
      v = normalised(x, v);
    else if (form == 2)
      v = param_object_bend(x, v);
  }
  if (result) *result = v;
  return v;
}

t_zel_err object_parameter_value_getvalueof(t_object *owner, long *count, t_atom **atoms) {
  return object_attr_getvalueof(owner, ps_valueof, count, atoms);
}

t_zel_err object_parameter_value_setvalueof(t_object *owner, long count, t_atom *atoms, char notify) {
  t_param_object *x = param_record_of(owner);
  if (!x) return 0;
  x->notify_on_set = notify;
  if (numeric(x) && count > 0 && atoms) {
    double norm = 0, real = atom_getfloat(atoms);
    return object_parameter_value_set(owner, 1, &norm, &real, notify);
  }
  return object_attr_setvalueof(owner, ps_valueof, count, atoms);
}

t_zel_err object_parameter_value_setvalueof_nonotify(t_object *owner, long count, t_atom *atoms, char notify) {
  t_param_object *x = param_record_of(owner);
  if (!x) return 0;
  long code = param_setting_state_code(x);
  // Depends on the numeric order of the state codes: those from kStateAutomation to
  // kStateFromRecord are kept, any other becomes kStateRestore.
  if (code < kStateAutomation || code > kStateFromRecord) code = kStateRestore;
  SettingState silent(x, code);
  x->notify_on_set = notify;
  if (numeric(x) && count > 0 && atoms) {
    double norm = 0, real = atom_getfloat(atoms);
    // Mode 4 is needed besides the silent state above, because object_parameter_value_set opens a
    // state of its own and would set the notify bit in mode 1.
    return object_parameter_value_set(owner, 4, &norm, &real, notify);
  }
  return object_attr_setvalueof(owner, ps_valueof, count, atoms);
}

t_zel_err object_parameter_value_changed(t_object *owner, char notify) { return doValueChanged(owner, false, notify); }

t_zel_err object_parameter_value_changed_nonotify(t_object *owner, char notify) {
  return doValueChanged(owner, true, notify);
}

t_zel_err object_parameter_current_to_initial(t_object *owner) {
  t_param_object *x = param_record_of(owner);
  if (!x || !x->enablestate) return -1;
  param_current_to_initial(x);
  return 0;
}

t_zel_err object_parameter_string_get(t_object *owner, char **text, double value) {
  t_param_object *x = param_record_of(owner);
  if (!x || !x->enablestate || !text) return -1;
  param_object_parameter_string_get(x, text, value);
  return 0;
}

t_zel_err object_parameter_stringtovalue(t_object *owner, double *value, const char *text) {
  t_param_object *x = param_record_of(owner);
  if (!x || !x->enablestate || !value || !text) return -1;
  param_object_parameter_stringtovalue(x, value, text);
  return 0;
}

t_zel_err object_parameter_getinfo(t_object *owner, long id, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  // The device state comes from the hub, so this id is answered even when the owner has no record.
  if (id == kInfoDeviceState) {
    if (!owner) return -1;
    t_object *hub = object_parameter_get_hub(owner);
    if (!hub) return -1;
    char made = 0;
    if (atom_alloc(count, atoms, &made) != 0) return -4;
    atom_setlong(*atoms, (t_atom_long)(t_ptr_int)object_method(hub, ps_getdevicestate));
    *count = 1;
    return 0;
  }
  t_param_object *x = param_record_of(owner);
  if (!x) return -1;
  double lo = lowOf(x), hi = highOf(x);
  // This id and the next two are computed from x->linear and answered before the enablestate
  // check, so they also work while the parameter is not enabled.
  if (id == 42) return answerFloat(count, atoms, x->linear);
  if (id == 41) return answerFloat(count, atoms, normalised(x, clampd(x->linear, lo, hi)));
  if (id == 40) return answerFloat(count, atoms, param_object_bend(x, x->linear));
  if (!x->enablestate) return -1;
  // Other ids are turned into an attribute name; an id without a name, or a name the record has no
  // attribute for, gives -1.
  t_symbol *name = object_parameter_type2symbol(id);
  if (name == ps_ || !object_attr_get(x, name)) return -1;
  return object_attr_getvalueof(x, name, count, atoms) == KERR_NONE ? 0 : -1;
}

long object_parameter_is_in_endrestorepreset(t_object *x) {
  if (!x) return 0;
  // Follows the chain outwards, so states nested inside the restore still count. Unlike the search
  // in doValueChanged, this one accepts only a context opened for x itself.
  for (t_eventcontext *c = eventcontext_get(); c; c = c->ec_previous)
    if (c->ec_class == EVENTCONTEXT_CLASS_PARAMETER && c->ec_object == x && (c->ec_code & 0xffff) == kStatePresetRestore)
      return 1;
  return 0;
}

}  // extern "C"
