// The hub's services to the host device and the editor: queries by host
// index and by name, automation and modulation from the host's threads with
// the change tables and the tick, automation written back to the host,
// gestures, device state, focus, file parameters and the parameter API.
// The host's threads take the hub mutex for the whole of each call, so the
// current set and the tables they read stay alive until they return.

#include <cstring>

#include "parameters/param_hub_internal.h"
#include "parameters/mapping/parameter_map.h"
#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/host/jpatcher.h"
#include "zel/atom.h"
#include "zel/clock.h"
#include "zel/jpatcher_names.h"
#include "zel/object_register.h"
#include "zel/atomarray.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/sched.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"

namespace zel::parameters {
namespace {

// Turns a host index, a parameter name or a box path into a record of the hub's current set, then
// reads that record or drives it. A change from automation or modulation updates the record's
// value and ramp and marks its slot in the write table; a later tick swaps the two tables, ticks
// the marked records and marks again those still ramping. In the other direction, values leave as
// fixed-size records written to the pluginterface's automation output. Inside a restore bracket
// automation is stored and modulation is dropped instead of being applied. The class setup at the
// end binds the functions to message names.
void *ret(long v) { return reinterpret_cast<void *>((t_ptr_int)v); }

// Holds the mutex for a scope, so the early returns in the functions that use it release it too.
// Copying is deleted because a copy's destructor would unlock a second time. The hub must outlive
// the object, which keeps a bare pointer to it.
class Hold {
 public:
  explicit Hold(t_param_hub *x) : x_(x) { systhread_mutex_lock(x_->mutex); }
  ~Hold() { systhread_mutex_unlock(x_->mutex); }
  Hold(const Hold &) = delete;
  Hold &operator=(const Hold &) = delete;

 private:
  t_param_hub *x_;
};

// The 40 bytes the host reads for one change.
struct AutomationRecord {
  double time;
  int64_t index;
  float value;
  // Fills the four bytes after the float so that reserved starts at offset 24: 8 + 8 + 4 + 4 + 16
  // makes the 40 bytes asserted below.
  char pad[4];
  char reserved[16];
};
static_assert(sizeof(AutomationRecord) == 40, "the host reads 40 bytes");

// Ensures the set before the lookup, which the modulation and automation paths do not do. The
// result may be null, so callers test it before they read the record.
t_param_object *at(t_param_hub *x, long index) {
  param_hub_ensure(x);
  return param_hub_indexed(x, index);
}

// An enum's range is its item positions, whatever lmin and lmax hold: four items give 0 to 3, and
// an enum without items gives 0 to 0.
double effMin(t_param_object *r) { return r->type == kEnum ? 0 : r->lmin; }
double effMax(t_param_object *r) {
  return r->type == kEnum ? (r->enum_count > 0 ? (double)(r->enum_count - 1) : 0) : r->lmax;
}

// The time as the record's own object reports it. Change times are compared with it to choose
// between an immediate tick and a marked slot.
double now(t_param_object *r) {
  double t = 0;
  object_getftime(&r->ob, &t);
  return t;
}

// A record's change slot is good only in the tables of the gather that
// listed it there.
bool slotOf(t_param_hub *x, t_param_object *r, t_atom_long *slot) {
  // The range tests come first because they guard the read of owner. A record with changeslot 5 is
  // refused by a table of capacity 4, and also by a larger one whose owner[5] is another record.
  ChangeTable *t = x->write;
  if (!t || r->changeslot < 0 || r->changeslot >= t->capacity || t->owner[r->changeslot] != r) return false;
  *slot = r->changeslot;
  return true;
}

// Under the hub mutex. False when the record has no slot in the tables.
// The caller's notify bit as a state bit (the state's answer is 0 or 1;
// or-ed in as it is, it turned a restore into an automation state).
long notifyBit(t_param_object *r) { return param_get_notify_state(r) ? kNotifyBit : 0; }

// Marks the record for the next tick. The slot carries no value, so several changes before one
// tick share a slot and the record's latest state is what gets ticked. A second marking leaves
// count and the first notify bit as they were, which keeps count equal to the number of filled
// slots. On false the caller has to tick the record itself.
bool enter(t_param_hub *x, t_param_object *r) {
  t_atom_long slot = 0;
  if (!slotOf(x, r, &slot)) return false;
  ChangeSlot &s = x->write->slots[slot];
  if (!s.param) {
    s.param = r;
    s.notify = notifyBit(r);
    ++x->write->count;
  }
  return true;
}

// A change of one step (duration 0) is the value itself, put out at the
// record's next tick; a longer one ramps there over the ticks.
void startRamp(RampState *ramp, double *value, double to, double time, double duration, t_param_object *r) {
  if (duration <= 0) {
    // Ends a ramp that may still be running. With the rate at 0 the hub's tick also stops marking
    // the record again on this ramp's account.
    ramp->rate = 0;
    ramp->remaining = 0;
    ramp->last = time;
    *value = to;
    r->ramp_moved = 1;
    return;
  }
  param_utils_set_rampstate(ramp, *value, to, time, duration);
}

void tickNow(t_param_object *r, long state) {
  if (state) {
    // Has to be a named local: it lives to the end of the branch and so covers the tick, where a
    // temporary would be gone before the tick began.
    SettingState ss(r, state | notifyBit(r));
    param_object_tick(r, 0, now(r));
  } else {
    param_object_tick(r, 0, now(r));
  }
}

// Shared by clip modulation (which is 0) and parameter modulation (which is 1); each has its own
// value and ramp, so neither overwrites the other or the automation value. The value goes in as
// given, without the clip and step that automation gets.
void modulate(t_param_hub *x, long index, double value, double time, double duration, double extra, int which) {
  Hold hold(x);
  if (param_hub_in_bracket(x)) return;
  t_param_object *r = param_hub_indexed(x, index);
  if (!r || object_isnogood(r)) return;
  RampState *ramp = which ? &r->parammod_ramp : &r->clipmod_ramp;
  double *v = which ? &r->parammod_value : &r->clipmod_value;
  startRamp(ramp, v, value, time, duration, r);
  // Only a jump can be immediate, and only when its time is not behind the record's. With the
  // record at 100, a jump stamped 100 is ticked here, while one stamped 90, or a ramp with steps
  // remaining, is left to the marked slot.
  bool immediate = ramp->remaining == 0 && time >= now(r);
  if (immediate) param_object_tick(r, 0, time);
  double rec[5] = {time, 0, value, duration, extra};
  int64_t idx = index;
  // The second field carries the index as raw 64-bit integer bits inside an array of doubles.
  // Assigning it would convert it, and a receiver reading an integer there would find the bit
  // pattern of 3.0 instead of 3.
  std::memcpy(&rec[1], &idx, sizeof idx);
  object_method(r, gensym(which ? "param_parammodulate" : "param_clipmodulate"), rec);
  // enter comes first so that the slot is marked even after an immediate tick, which lets the
  // hub's tick send its notification. A record without a slot has no later tick coming, so it is
  // ticked here unless that was done above.
  if (!enter(x, r) && !immediate) param_object_tick(r, 0, time);
}

// Passes set as 1, so an immediate tick runs in the automation state; param_hub_program_value
// passes 0 for the restore state. The lock is taken in the called function.
void *setAutomation(t_param_hub *x, long index, double value, double time, double duration, double extra) {
  param_hub_set_automation_value_imp(x, index, value, time, duration, extra, 1);
  return ret(0);
}

void *setClipModulation(t_param_hub *x, long index, double value, double time, double duration, double extra) {
  modulate(x, index, value, time, duration, extra, 0);
  return ret(0);
}

void *setParamModulation(t_param_hub *x, long index, double value, double time, double duration, double extra) {
  modulate(x, index, value, time, duration, extra, 1);
  return ret(0);
}

// Drains one change table under the mutex. With nothing marked it returns before the swap, so the
// write table stays the same.
void *tick(t_param_hub *x) {
  Hold hold(x);
  ParamSet *s = param_hub_current(x);
  if (!s || s->indexedcount <= 0) return ret(0);
  ChangeTable *taken = x->write;
  if (!taken || taken->count == 0) return ret(0);
  // Swapped before the loop so that enter, called below for records still ramping, marks them in
  // the other table. They are then met on the next tick rather than in this pass, and resetting
  // taken's count at the end loses none of them.
  x->write = taken == x->tables[0] ? x->tables[1] : x->tables[0];
  bool timed = false;
  double t = 0;
  t_symbol *modified = ps_parameter_valuemodified;
  for (t_atom_long i = 0; i < taken->capacity; ++i) {
    ChangeSlot &slot = taken->slots[i];
    t_param_object *r = slot.param;
    if (!r) continue;
    // Emptied before the record is examined, so a slot whose record is no longer good is freed as
    // well and the table ends the pass empty.
    slot.param = nullptr;
    if (object_isnogood(r)) continue;
    // The time is read once, from the first good record, so the records of one pass are ticked at
    // the same moment.
    if (!timed) {
      t = now(r);
      timed = true;
    }
    {
      // Uses the notify bit saved when the slot was marked, not the one in force now.
      SettingState ss(r, kStateAutomation | slot.notify);
      param_object_tick(r, 0, t);
    }
    // One nonzero rate among the three ramps keeps the record in play. Once all are 0 it drops out
    // until a new change marks it.
    if (r->automation_ramp.rate != 0 || r->clipmod_ramp.rate != 0 || r->parammod_ramp.rate != 0) enter(x, r);
    object_notify(x, modified, r->longname);
  }
  taken->count = 0;
  return ret(0);
}

// A missing set or a negative indexedcount is reported as 0.
void *getParamCount(t_param_hub *x, long *count) {
  if (!count) return ret(0);
  param_hub_ensure(x);
  ParamSet *s = param_hub_current(x);
  *count = s && s->indexedcount > 0 ? (long)s->indexedcount : 0;
  return ret(0);
}

// The symbol's text lives as long as the symbol: the host copies it.
void *getParamName(t_param_hub *x, long index, const char **out) {
  t_param_object *r = at(x, index);
  if (out) *out = r ? r->longname->s_name : nullptr;
  return ret(r ? 0 : -1);
}

void *getParamShortName(t_param_hub *x, long index, const char **out) {
  t_param_object *r = at(x, index);
  if (out) *out = r ? r->shortname->s_name : nullptr;
  return ret(r ? 0 : -1);
}

// The result tells success: 0 for a record, -1 for none. out may be null; when given it is written
// in both cases, with -1 standing for no type.
void *getParamType(t_param_hub *x, long index, long *out) {
  t_param_object *r = at(x, index);
  if (out) *out = r ? r->type : -1;
  return ret(r ? 0 : -1);
}

void *getParamValueRange(t_param_hub *x, long index, float *lo, float *hi) {
  t_param_object *r = at(x, index);
  if (lo) *lo = r ? (float)effMin(r) : 0;
  if (hi) *hi = r ? (float)effMax(r) : 0;
  return ret(r ? 0 : -1);
}

// A float's mode is passed through. An int reports only kModAbsolute, with its other modes given
// as 0, and the remaining types report 0.
void *getParamModMode(t_param_hub *x, long index, long *out) {
  t_param_object *r = at(x, index);
  long m = 0;
  if (r && r->type == kFloat) m = r->modmode;
  if (r && r->type == kInt) m = r->modmode == kModAbsolute ? kModAbsolute : 0;
  if (out) *out = m;
  return ret(r ? 0 : -1);
}

void *getParamModRange(t_param_hub *x, long index, float *lo, float *hi) {
  t_param_object *r = at(x, index);
  if (lo) *lo = r ? (float)r->modmin : 0;
  if (hi) *hi = r ? (float)r->modmax : 0;
  return ret(r ? 0 : -1);
}

// Gives either the stored initial value or, when that is not in use, the current linear value with
// enabled set to 1. With no record the outputs are left untouched.
void *getParamDefault(t_param_hub *x, long index, float *value, long *enabled) {
  t_param_object *r = at(x, index);
  if (!r) return ret(-1);
  if ((zel_target_flags_get() & 8) && r->initial_enable) {
    long n = 0;
    t_atom *a = nullptr;
    if (r->initial) atomarray_getatoms(r->initial, &n, &a);
    if (enabled) *enabled = r->initial_enable;
    // The stored value is converted to linear so that both branches answer on the same scale. Only
    // the first atom counts: a list of 5 and 7 gives 5, and an empty or absent one gives 0.
    if (value) *value = (float)param_object_real2linear(r, n > 0 ? atom_getfloat(a) : 0);
  } else {
    if (enabled) *enabled = 1;
    if (value) *value = (float)r->linear;
  }
  return ret(0);
}

void *getParamCurrentValue(t_param_hub *x, long index, double *out) {
  t_param_object *r = at(x, index);
  if (out) *out = r ? r->linear : 0;
  return ret(r ? 0 : -1);
}

void *getParamValueString(t_param_hub *x, long index, char **out, double value) {
  t_param_object *r = at(x, index);
  if (!out) return ret(-1);
  // On failure the text in the caller's buffer is cut to nothing, so an earlier string is not
  // taken for the answer. A null buffer pointer is left alone.
  if (!r) {
    if (*out) **out = 0;
    return ret(-1);
  }
  param_object_parameter_string_get(r, out, value);
  return ret(0);
}

void *getParamValueEditString(t_param_hub *x, long index, char **out, double value) {
  t_param_object *r = at(x, index);
  if (!out) return ret(-1);
  if (!r) {
    if (*out) **out = 0;
    return ret(-1);
  }
  param_object_parameter_editstring_get(r, out, value);
  return ret(0);
}

// Turns text into a value by the record's own parsing. A missing record or null text gives -1 and
// leaves out as it was.
void *getStringParamValue(t_param_hub *x, long index, float *out, const char *text) {
  t_param_object *r = at(x, index);
  if (!r || !text) return ret(-1);
  if (out) *out = (float)param_object_parameter_value_get(r, text);
  return ret(0);
}

void *getEditStringParamValue(t_param_hub *x, long index, float *out, const char *text) {
  t_param_object *r = at(x, index);
  if (!r || !text) return ret(-1);
  if (out) *out = (float)param_object_parameter_value_get_editstring(r, text);
  return ret(0);
}

// Fills an array of text pointers that the hub owns, one array for names and one for icons. A
// caller may read it until the next call of the same kind or until param_hub_free_host, and must
// not free it.
void *enumTexts(t_param_hub *x, long index, const char ***out, long *count, bool icons) {
  // A reference, so that freeing, clearing and allocating below act on the hub's own field.
  const char **&buffer = icons ? x->enumicons : x->enumnames;
  // The old array goes before the arguments are checked, so even a call that fails ends the life
  // of the pointers given out earlier.
  sysmem_freeptr(buffer);
  buffer = nullptr;
  if (out) *out = nullptr;
  if (count) *count = 0;
  t_param_object *r = at(x, index);
  if (!r || r->type != kEnum || !out || !count) return ret(-1);
  t_atom_long n = icons ? r->icon_count : r->enum_count;
  t_atom *items = icons ? r->enum_icons : r->enum_items;
  // An enum without items is a success with a null array and a count of 0; only a missing record,
  // another type, a null output or failed memory gives -1.
  if (n <= 0) return ret(0);
  buffer = static_cast<const char **>(sysmem_newptrclear(n * (t_ptr_size)sizeof(char *)));
  if (!buffer) return ret(-1);
  // An item that is not a symbol gets an empty text instead of being skipped, so position i in the
  // array still matches enum value i.
  for (t_atom_long i = 0; i < n; ++i)
    buffer[i] = items[i].a_type == atomtype_sym ? items[i].a_w.w_sym->s_name : "";
  *out = buffer;
  *count = (long)n;
  return ret(0);
}

void *getEnumNames(t_param_hub *x, long index, const char ***out, long *count) {
  return enumTexts(x, index, out, count, false);
}
void *getEnumIcons(t_param_hub *x, long index, const char ***out, long *count) {
  return enumTexts(x, index, out, count, true);
}

// Reads the automation value, where getParamCurrentValue reads linear. A record without an owner
// gives 0 but still counts as found.
void *getParamValue(t_param_hub *x, long index, float *out) {
  t_param_object *r = at(x, index);
  if (out) *out = r && r->owner ? (float)r->automation_value : 0;
  return ret(r ? 0 : -1);
}

// Adds or removes only the given bits: state 1 with bits 4 set becomes 5, and clearing 4 again
// gives 1. The result goes through the attribute setter instead of straight into the field, so
// whatever the setter does takes place too.
void *paramAutomationState(t_param_hub *x, long index, long bits, long set) {
  if (t_param_object *r = at(x, index)) {
    t_atom a;
    atom_setlong(&a, set ? (r->automation_state | bits) : (r->automation_state & ~bits));
    object_attr_setvalueof(r, ps_parameter_automation_state, 1, &a);
  }
  return ret(0);
}

void *assignmentChanged(t_param_hub *x, long index, long kind, const char *text) {
  t_param_object *r = at(x, index);
  static const char *const kNames[] = {"parameter_assignment_text_midi", "parameter_assignment_text_key",
                                       "parameter_assignment_text_macro"};
  // Kinds 1 to 3 select kNames[0] to kNames[2]. Other kinds are ignored and still answer 0.
  if (r && kind >= 1 && kind <= 3) {
    t_atom a;
    atom_setsym(&a, text ? gensym(text) : ps_);
    object_attr_setvalueof(r, gensym(kNames[kind - 1]), 1, &a);
  }
  return ret(0);
}

void *deviceState(t_param_hub *x, long bits, long set) {
  uint32_t next = set ? (x->devicestate | (uint32_t)bits) : (x->devicestate & ~(uint32_t)bits);
  ParamSet *s = param_hub_current(x);
  // Returns before storing when the bits change nothing, so repeated calls do not notify again.
  // Without a list the stored state also stays as it was.
  if (next == x->devicestate || !s || !s->list) return ret(0);
  x->devicestate = next;
  for (t_object *r : param_hub_items<t_object>(s->list)) object_notify(r, ps_devicestatechanged, ret((long)next));
  return ret(0);
}

// Refreshes the stored state from the plugdevice when there is one, without notifying; otherwise
// it answers with the last state stored.
void *getDeviceState(t_param_hub *x) {
  if (x->plugdevice) x->devicestate = (uint32_t)(t_ptr_int)object_method(x->plugdevice, ps_getdevicestate);
  return ret((long)x->devicestate);
}

bool inHost(t_param_hub *x) { return param_plugdevice_is_Trelo(param_hub_patcher_device(x)) != 0; }

void gesture(t_param_hub *x, float v) {
  // The pluginterface test is needed here because param_hub_write_param_automation uses the
  // pointer unchecked. Begin and end go out on one fixed index and differ only in the value, 1 or
  // 0.
  if (!x->pluginterface || !inHost(x)) return;
  param_hub_write_param_automation(x, 999999, v);
}

void *beginGesture(t_param_hub *x) {
  gesture(x, 1);
  return ret(0);
}
void *endGesture(t_param_hub *x) {
  gesture(x, 0);
  return ret(0);
}

// Compares symbol pointers, which works because equal names share one symbol. Only indexed records
// are searched, and with duplicate names the lowest index wins.
t_param_object *byName(t_param_hub *x, t_symbol *name) {
  param_hub_ensure(x);
  ParamSet *s = param_hub_current(x);
  for (t_atom_long i = 0; s && s->indexed && i < s->indexedcount; ++i)
    if (s->indexed[i] && s->indexed[i]->longname == name) return s->indexed[i];
  return nullptr;
}

// Hands the value to the owner's setter instead of the automation route, so no ramp or change slot
// is set up here. A record without an owner is refused.
void *setParamValueByName(t_param_hub *x, t_symbol *name, double value) {
  t_param_object *r = byName(x, name);
  if (!r || !r->owner) return ret(-1);
  return ret((long)object_parameter_value_set(r->owner, 0, nullptr, &value, 1));
}

void *getParamValueByName(t_param_hub *x, t_symbol *name, double *out) {
  t_param_object *r = byName(x, name);
  if (!r || !r->owner || !out) return ret(-1);
  object_parameter_value_get(r->owner, 1, 1, out);
  return ret(0);
}

void *getParamInfoByName(t_param_hub *x, t_symbol *name, long *count, t_atom **atoms) {
  t_param_object *r = byName(x, name);
  // An unknown name also answers 0 and leaves count and atoms untouched, so a caller tells the
  // cases apart by setting atoms to null beforehand.
  if (!r || !count || !atoms) return ret(0);
  char made = 0;
  *count = 6;
  *atoms = nullptr;
  // Room for three pairs, each a name followed by its value: min, max and units. The hub keeps no
  // pointer to the array, so releasing it falls to the caller.
  if (atom_alloc_array(6, count, atoms, &made) != 0) return ret(-1);
  atom_setsym(&(*atoms)[0], ps_min);
  atom_setfloat(&(*atoms)[1], param_object_parameter_do_mmin_get(r));
  atom_setsym(&(*atoms)[2], ps_max);
  atom_setfloat(&(*atoms)[3], param_object_parameter_do_mmax_get(r));
  atom_setsym(&(*atoms)[4], ps_units);
  atom_setsym(&(*atoms)[5], r->units);
  return ret(0);
}

void *remotelikeCount(t_param_hub *x, long *out, int kind) {
  param_hub_ensure(x);
  ParamSet *s = param_hub_current(x);
  t_atom_long n = s ? (kind ? s->modulatorcount : s->remotecount) : 0;
  if (out) *out = n > 0 ? (long)n : 0;
  return ret(0);
}
void *getRemoteCount(t_param_hub *x, long *out) { return remotelikeCount(x, out, 0); }
void *getModulateCount(t_param_hub *x, long *out) { return remotelikeCount(x, out, 1); }

// Resolves the path from the hub's patcher to an object and finds its position in the table of
// remotes or modulators. The position holds for the current set only. out is preset to -1, which
// remains when nothing matches.
void *remotelikeIndex(t_param_hub *x, t_symbol *path, long *out, int kind) {
  if (out) *out = -1;
  ParamSet *s = param_hub_current(x);
  t_object *o = x->patcher && path ? jpatcher_resolveobj_boxpath(x->patcher, path) : nullptr;
  if (!s || !o || !out) return ret(-1);
  t_object **table = kind ? s->modulators : s->remotes;
  t_atom_long n = kind ? s->modulatorcount : s->remotecount;
  for (t_atom_long i = 0; i < n; ++i)
    if (table[i] == o) *out = (long)i;
  return ret(*out >= 0 ? 0 : -1);
}
void *getRemoteIndex(t_param_hub *x, t_symbol *p, long *out) { return remotelikeIndex(x, p, out, 0); }
void *getModulateIndex(t_param_hub *x, t_symbol *p, long *out) { return remotelikeIndex(x, p, out, 1); }

void *resendRemotes(t_param_hub *x) {
  ParamSet *s = param_hub_current(x);
  for (t_atom_long i = 0; s && i < s->remotecount; ++i)
    if (s->remotes[i]) object_method(s->remotes[i], ps_relink);
  return ret(0);
}

t_param_object *fileRecord(t_param_hub *x, t_symbol *name) {
  ParamSet *s = param_hub_current(x);
  t_object *r = nullptr;
  if (!s || !s->filerefs || !name || hashtab_lookup(s->filerefs, name, &r) != 0 || !r) return nullptr;
  auto *p = reinterpret_cast<t_param_object *>(r);
  // The table's key may lag behind the record, so the name is checked on the record itself. The
  // owner check lets the callers use r->owner without a test of their own.
  return p->longname == name && p->owner ? p : nullptr;
}

void *getFilerefCount(t_param_hub *x, long *out) {
  ParamSet *s = param_hub_current(x);
  // A negative filecount means not yet gathered and starts a gather; 0 is a valid count and does
  // not.
  if (!s || s->filecount < 0) {
    param_hub_gather(x, 0);
    param_hub_swap_data(x);
    // Read again because the swap may have made another set current, and the earlier pointer would
    // still name the old one.
    s = param_hub_current(x);
  }
  if (out) *out = s && s->filecount > 0 ? (long)s->filecount : 0;
  return ret(0);
}

// A position with no record gives an empty text and 0, unlike getParamName, which gives null and
// -1.
void *getFilerefName(t_param_hub *x, long n, const char **out) {
  ParamSet *s = param_hub_current(x);
  auto *r = s && s->filereflist && n >= 0 ? static_cast<t_param_object *>(linklist_getindex(s->filereflist, n)) : nullptr;
  if (out) *out = r ? r->longname->s_name : "";
  return ret(0);
}

// Writes the path and display attributes before the value, so the record already describes the new
// file when the owner receives it.
void setFile(t_param_hub *x, t_param_object *r, t_symbol *path, t_symbol *name, t_symbol *display) {
  t_atom a;
  atom_setsym(&a, path);
  object_attr_setvalueof(r, ps_parameter_fileref_path, 1, &a);
  atom_setsym(&a, name);
  object_attr_setvalueof(r, ps_parameter_fileref_displayname, 1, &a);
  atom_setsym(&a, display);
  object_attr_setvalueof(r, ps_parameter_fileref_displaypath, 1, &a);
  // The same atom last held the display path, so the file path is put back before it is stored or
  // sent as the value.
  atom_setsym(&a, path);
  // Within a bracket the value is only stored under the long name. Otherwise the owner gets it at
  // once, with the file state and notify bit in force for that call.
  if (param_hub_in_bracket(x)) {
    param_hub_restore_store(x, r->longname, 1, &a);
  } else {
    SettingState state(r, kStateFileRef | kNotifyBit);
    object_attr_setvalueof(r->owner, ps_valueof, 1, &a);
  }
}

void *openFileref(t_param_hub *x, t_symbol *name, const char *display, const char *displaypath, const char *path) {
  if (t_param_object *r = fileRecord(x, name))
    setFile(x, r, gensym(path ? path : ""), gensym(display ? display : ""), gensym(displaypath ? displaypath : ""));
  return ret(0);
}

// Takes the same route as opening a file, so clearing inside a bracket is stored for the restore
// as well.
void *clearFileref(t_param_hub *x, t_symbol *name) {
  if (t_param_object *r = fileRecord(x, name)) setFile(x, r, ps_, ps_, ps_);
  return ret(0);
}

void *filerefProgress(t_param_hub *x, t_symbol *name, long progress) {
  if (t_param_object *r = fileRecord(x, name)) object_attr_setlong(r->owner, ps_filerefprogress, progress);
  return ret(0);
}

void *filerefDecodeMode(t_param_hub *x, t_symbol *name, long *out) {
  if (t_param_object *r = fileRecord(x, name))
    if (out) *out = (long)object_attr_getlong(r->owner, ps_decodemode);
  return ret(0);
}

// The decoding mark is kept on the record itself, while progress and decode mode go to its owner.
void *decodeBegin(t_param_hub *x, t_symbol *name) {
  if (t_param_object *r = fileRecord(x, name)) object_obex_storelong(r, ps_fileref_indecode, 1);
  return ret(0);
}
void *decodeEnd(t_param_hub *x, t_symbol *name) {
  if (t_param_object *r = fileRecord(x, name)) object_obex_storelong(r, ps_fileref_indecode, 0);
  return ret(0);
}

// Clears the old focus first, so at most the new record holds it afterwards. A null record
// therefore just removes the focus.
void *wantsFocus(t_param_hub *x, t_param_object *r) {
  param_hub_clear_focus(x);
  if (!r) return ret(0);
  r->focus = 1;
  // The field was written directly, so the attribute is touched to tell its listeners.
  object_attr_touch(r, ps_parameter_focus);
  x->focused = r;
  if (x->plugdevice) {
    // A record outside the index has no number the device could be given, so the device is told
    // only that it was selected.
    if (r->index >= 0)
      object_method(x->plugdevice, ps_focus, ret((long)r->index));
    else
      object_method(x->plugdevice, ps_deviceselected);
  }
  return ret(0);
}

void *unselectDevice(t_param_hub *x) {
  param_hub_clear_focus(x);
  return ret(0);
}

void *boxClicked(t_param_hub *x, t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  bool focusable = o && param_answers(o, ps_focusgained);
  // A clicked parameter that can take focus itself leaves the hub's focus alone, hence the return
  // before the clear. Other clicks, a null box included, fall through and select the device.
  if (o && class_is_ui(object_class(o)) && focusable && object_parameter_is_parameter(o)) return ret(0);
  param_hub_clear_focus(x);
  t_object *p = nullptr;
  if (o && !focusable && object_obex_lookup(o, ps_pound_P, &p) == 0 && p)
    if (t_object *view = jpatcher_get_firstview(p)) object_method(view, ps_select);
  if (x->plugdevice) object_method(x->plugdevice, ps_deviceselected);
  return ret(0);
}

long setLearning(t_object *patcher, void *arg) {
  long on = (long)(t_ptr_int)arg;
  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
    t_object *o = jbox_get_object(box);
    // Only objects that have the learning attribute are set; the others in the patcher are passed
    // over.
    if (o && object_attr_get(o, ps_learning)) object_attr_setlong(o, ps_learning, on ? 1 : 0);
  }
  return 0;
}

void *enableMapping(t_param_hub *x, long flag) {
  t_object *stopped = nullptr;
  if (x->patcher) jpatcher_traverse_flags(x->patcher, setLearning, ret(flag ? 1 : 0), &stopped, 0);
  return ret(0);
}

// Defines which records the API functions see: type up to kEnum and bogus equal to 0. It walks the
// whole list, so records without a host index are included, which byName would not find.
template <typename F>
void eachApi(t_param_hub *x, F f) {
  ParamSet *s = param_hub_current(x);
  for (t_param_object *r : param_hub_items<t_param_object>(s && s->list ? s->list : nullptr)) {
    if (r && r->type <= kEnum && r->bogus == 0) f(r);
  }
}

void *apiCount(t_param_hub *x) {
  long n = 0;
  eachApi(x, [&](t_param_object *) { ++n; });
  return ret(n);
}

// No list gives null, whereas a list without eligible records gives an empty array. The array is
// new on each call and the hub keeps no pointer to it.
void *apiNames(t_param_hub *x) {
  ParamSet *s = param_hub_current(x);
  if (!s || !s->list) return nullptr;
  t_atomarray *a = atomarray_new(0, nullptr);
  eachApi(x, [&](t_param_object *r) {
    t_atom n;
    atom_setsym(&n, r->longname);
    atomarray_appendatom(a, &n);
  });
  return a;
}

t_param_object *apiFind(t_param_hub *x, t_symbol *name) {
  t_param_object *found = nullptr;
  eachApi(x, [&](t_param_object *r) {
    // The walk cannot be stopped from inside the callback, so the test on found keeps the first
    // match when names repeat.
    if (!found && r->longname == name) found = r;
  });
  return found;
}

void *apiVerify(t_param_hub *x, t_symbol *name) { return ret(apiFind(x, name) ? 1 : 0); }

void *apiBox(t_param_hub *x, t_symbol *name) {
  t_param_object *r = apiFind(x, name);
  if (!r || !r->owner) return nullptr;
  t_object *box = nullptr;
  object_obex_lookup(r->owner, ps_pound_B, &box);
  // An owner with no box stored in its obex is returned itself.
  return box ? box : r->owner;
}

// Fills the caller's struct only when the name is found. The limits come from the same getters as
// getParamInfoByName, not from the index range given to the host.
void *apiInfo(t_param_hub *x, t_symbol *name, ParamApiInfo *info) {
  t_param_object *r = apiFind(x, name);
  if (!r || !info) return ret(-1);
  info->owner = r->owner;
  info->longname = r->longname;
  info->shortname = r->shortname;
  info->type = r->type;
  info->min = param_object_parameter_do_mmin_get(r);
  info->max = param_object_parameter_do_mmax_get(r);
  return ret(0);
}

// Decides whether a value may be written back to the host. It is refused while the hub is applying
// values, so these are not echoed, and without a pluginterface, which the write needs.
bool writable(t_param_hub *x, t_param_object *r) {
  ParamSet *s = param_hub_current(x);
  return r->index >= 0 && s && r->index < s->indexedcount && !param_hub_applying(x) && r->invisible != kHidden &&
         x->pluginterface;
}

}  // namespace

// The caller must have checked that pluginterface is set. A missing automation output gives -1,
// and without an audio buffer object the record is stamped with time 0.
long param_hub_write_param_automation(t_param_hub *x, t_atom_long index, double value) {
  auto *out = static_cast<t_object *>(object_method(x->pluginterface, ps_automationoutput));
  if (!out) return -1;
  double t = 0;
  if (auto *audio = static_cast<t_object *>(object_method(x->pluginterface, ps_audiobuffer)))
    object_method(audio, ps_server_getschedtime, &t);
  // Zeroed first so that pad and reserved go out as zeros and not as leftover stack bytes.
  AutomationRecord rec{};
  rec.time = t;
  rec.index = index;
  rec.value = (float)value;
  // A nonzero answer means the record was taken. When it is refused the change is reported and
  // dropped; nothing here tries again.
  if (object_method(out, ps_write, ret(1), ret(1), &rec)) return 0;
  cpost("create_param_automation: parambuffer is full!\n");
  return -1;
}

void param_hub_set_automation_value_imp(t_param_hub *x, long index, double value, double time, double duration,
                                        double extra, long set) {
  Hold hold(x);
  t_param_object *r = param_hub_indexed(x, index);
  if (!r || object_isnogood(r)) return;
  // Done ahead of the bracket test so that a stored value is clipped and stepped just like an
  // applied one.
  double v = param_object_clip_and_step(r, value);
  // A stored value keeps neither time nor duration: a ramp asked for during a bracket is reduced
  // to its target.
  if (param_hub_in_bracket(x)) {
    t_atom a;
    atom_setfloat(&a, v);
    param_hub_restore_store(x, r->longname, 1, &a);
    return;
  }
  startRamp(&r->automation_ramp, &r->automation_value, v, time, duration, r);
  bool immediate = r->automation_ramp.remaining == 0 && time >= now(r);
  if (immediate) {
    // set chooses the state for the immediate tick: nonzero for automation, 0 for a restored or
    // programmed value.
    SettingState ss(r, (set ? kStateAutomation : kStateRestore) | notifyBit(r));
    param_object_tick(r, 0, time);
  }
  // The record is told the value as it came in, while the ramp above works towards the clipped v.
  double rec[5] = {time, 0, value, duration, extra};
  int64_t idx = index;
  std::memcpy(&rec[1], &idx, sizeof idx);
  object_method(r, ps_param_automate, rec);
  if (!enter(x, r) && !immediate) tickNow(r, kStateAutomation);
}

void param_hub_update_values_for_param(t_param_hub *x, t_param_object *r) {
  if (!x || !r) return;
  // suppress holds back only the write to the host; the notification and queued work below still
  // go ahead.
  if (__atomic_load_n(&r->suppress, __ATOMIC_ACQUIRE) == 0 && writable(x, r))
    param_hub_write_param_automation(x, r->index, r->automation_value);
  // The blob notice is queued only for changes made outside a bracket or an apply, so loading
  // stored values does not report them as new edits.
  if (param_hub_bloblike(r) && !param_hub_in_bracket(x) && !param_hub_applying(x) && r->notify_on_set &&
      x->plugdevice && !x->blobapply)
    qelem_set(x->blobqelem);
  object_notify(x, ps_parameter_valuemodified, r->longname);
  if (r->invisible != kHidden) __atomic_store_n(&x->visiblechanged, 1, __ATOMIC_RELEASE);
  // Queued after the flag is stored, so the deferred function finds it set. Setting a qelem that
  // is already pending adds no second run, so a burst of changes ends in one notification.
  qelem_set(x->valueqelem);
  ::parameter_map_valueof_set(x->patcher, r->longname);
}

void param_hub_program_value(t_param_hub *x, t_param_object *r, double linear) {
  double v = param_object_clip_and_step(r, linear);
  // Int and enum values are made whole before they are stored, so 2.6 becomes 3.
  if (r->type == kInt || r->type == kEnum) v = param_round(v);
  double t = now(r);
  ParamSet *s = param_hub_current(x);
  // The index is trusted only if the current set holds this very record there. A stale index would
  // otherwise send the value to whichever record has taken that place.
  bool indexed = s && r->index >= 0 && r->index < s->indexedcount && s->indexed && s->indexed[r->index] == r;
  if (!indexed) {
    // With no usable index the automation route cannot find the record, so the value is set
    // directly and a running ramp is ended before the tick.
    r->automation_value = v;
    r->automation_ramp.rate = 0;
    r->automation_ramp.remaining = 0;
    param_object_tick(r, 1, t);
  } else {
    // Duration 0 at the record's own time makes this a jump, and the final 0 asks for the restore
    // state.
    param_hub_set_automation_value_imp(x, (long)r->index, v, t, 0, 0, 0);
    param_object_tick(r, 0, t);
  }
  if (writable(x, r)) param_hub_write_param_automation(x, r->index, r->automation_value);
}

long param_hub_is_in_trelo(t_param_hub *x) { return inHost(x); }

t_object *param_hub_patcher_device(t_param_hub *x) {
  t_object *d = nullptr;
  if (!x->patcher) return nullptr;
  // A patcher without the message of its own answers with its hub holder's.
  if (param_answers(x->patcher, ps_getplugdevice))
    object_method(x->patcher, ps_getplugdevice, &d);
  else
    jpatcher_get_plugdevice(x->patcher, &d);
  return d;
}

void param_hub_blob_qfn(t_param_hub *x) {
  if (x->plugdevice) object_method(x->plugdevice, ps_blob_changed);
}

void param_hub_value_qfn(t_param_hub *x) {
  // Reads and clears the flag in one step. A change landing just after it sets the flag again and
  // queues another run, so it is not lost.
  char changed = __atomic_exchange_n(&x->visiblechanged, 0, __ATOMIC_ACQ_REL);
  object_notify(x, ps_param_valuechanged, ret(changed ? 1 : 0));
}

void param_hub_gather_automation_state(t_param_hub *x) {
  if (object_isnogood(x)) return;
  ParamSet *s = param_hub_current(x);
  // The first record stands in for the whole set: without a device there, no record is asked.
  if (!s || s->indexedcount <= 0 || !s->indexed || !s->indexed[0] || !param_object_get_plugdevice(s->indexed[0])) return;
  // The device may free the hub, a record or the whole patcher while it
  // answers: a watcher tells of the hub, where its freed memory cannot; a
  // freed record leaves every set's indexed array of a living hub.
  t_object *hubWatcher = objectdeletionwatcher_new(&x->ob);
  if (!hubWatcher) return;
  for (t_atom_long i = 0; i < s->indexedcount; ++i) {
    t_param_object *r = s->indexed[i];
    if (!r || object_isnogood(r)) continue;
    t_object *device = param_object_get_plugdevice(r);
    if (!device) continue;
    t_atom arg, rv;
    atom_setlong(&arg, i);
    // Preset so that a device which writes no answer is read as state 0.
    rv.a_type = atomtype_nothing;
    object_method_typed(device, ps_getparameterstate, 1, &arg, &rv);
    // The watcher is asked first, because x may not be read once the hub is gone. A changed
    // current set also ends the loop, since s may no longer be valid. Both leave by break, so the
    // watcher is still freed below.
    if (objectdeletionwatcher_wasobjectdeleted(hubWatcher) || param_hub_current(x) != s) break;
    // The device may have freed r during the call, so the slot is compared by pointer before r is
    // written to.
    if (s->indexed[i] == r) r->automation_state = rv.a_type == atomtype_long ? (int32_t)rv.a_w.w_long : 0;
  }
  object_free(hubWatcher);
}

void param_hub_free_host(t_param_hub *x) {
  sysmem_freeptr(x->enumnames);
  sysmem_freeptr(x->enumicons);
  // Cleared so that a later enum query does not free the same arrays again.
  x->enumnames = x->enumicons = nullptr;
}

void param_hub_host_methods(t_class *c) {
  struct M {
    method m;
    const char *name;
  };
  const M table[] = {
      {asMethod(getParamCount), "getparamcount"},
      {asMethod(getParamName), "getparamname"},
      {asMethod(getParamShortName), "getparamshortname"},
      {asMethod(getParamType), "getparamtype"},
      {asMethod(getParamValueRange), "getparamvaluerange"},
      {asMethod(getParamModMode), "getparammodmode"},
      {asMethod(getParamModRange), "getparammodrange"},
      {asMethod(getParamDefault), "getparamdefault"},
      {asMethod(getParamCurrentValue), "getparamcurrentvalue"},
      {asMethod(getParamValueString), "getparamvaluestring"},
      {asMethod(getParamValueEditString), "getparamvalueeditstring"},
      {asMethod(getEnumNames), "getparamenumnames"},
      {asMethod(getEnumIcons), "getparamenumicons"},
      {asMethod(getStringParamValue), "getstringparamvalue"},
      {asMethod(getEditStringParamValue), "geteditstringparamvalue"},
      {asMethod(getParamValue), "getparamvalue"},
      {asMethod(paramAutomationState), "paramautomationstate"},
      {asMethod(assignmentChanged), "assignment_changed"},
      {asMethod(deviceState), "devicestate"},
      {asMethod(getDeviceState), "getdevicestate"},
      {asMethod(setAutomation), "setautomationvalue"},
      {asMethod(setClipModulation), "setclipmodulationvalue"},
      {asMethod(setParamModulation), "setparammodulationvalue"},
      {asMethod(tick), "tick"},
      {asMethod(setParamValueByName), "setparamvaluebyname"},
      {asMethod(getParamValueByName), "getparamvaluebyname"},
      {asMethod(getParamInfoByName), "getparaminfobyname"},
      {asMethod(getRemoteCount), "getremotecount"},
      {asMethod(getRemoteIndex), "getremoteindex"},
      {asMethod(resendRemotes), "resendremotes"},
      {asMethod(getModulateCount), "getmodulatecount"},
      {asMethod(getModulateIndex), "getmodulateindex"},
      {asMethod(getFilerefCount), "getfilerefcount"},
      {asMethod(getFilerefName), "getfilerefname"},
      {asMethod(openFileref), "openfileref"},
      {asMethod(clearFileref), "clearfileref"},
      {asMethod(filerefProgress), "filerefprogress"},
      {asMethod(filerefDecodeMode), "filerefdecodemode"},
      {asMethod(decodeBegin), "filerefdecode_begin"},
      {asMethod(decodeEnd), "filerefdecode_end"},
      {asMethod(unselectDevice), "unselectdevice"},
      {asMethod(wantsFocus), "wantsfocus"},
      {asMethod(boxClicked), "boxclicked"},
      {asMethod(beginGesture), "begingesture"},
      {asMethod(endGesture), "endgesture"},
      {asMethod(enableMapping), "enablemapping"},
      {asMethod(apiCount), "api_getparamcount"},
      {asMethod(apiNames), "api_getparamnames"},
      {asMethod(apiVerify), "api_verify_paramname"},
      {asMethod(apiBox), "api_box_fromparamname"},
      {asMethod(apiInfo), "api_getinfo"},
  };
  // Registered as atomtype_cant, so arguments arrive as raw C values with no type check. Changing
  // a function's parameters in this file therefore means changing everything that sends its
  // message.
  for (const M &m : table) class_addmethod(c, m.m, m.name, atomtype_cant, 0);
}

}  // namespace zel::parameters
