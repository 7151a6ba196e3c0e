// What the files of the parameter record (zel/host/param_object.h) share:
// life and notifications (param_object.cpp), setting states
// (param_object_state.cpp), runtime attributes (param_object_attr.cpp), the
// value path (param_object_value.cpp), ticks (param_object_tick.cpp) and
// value texts (param_object_text.cpp).
// Invariant: every value change runs inside a setting state, a kind-9 event
// context of the calling thread whose object is the record.
#pragma once

#include <cstdint>

#include "zel/atomarray.h"
#include "zel/host/param_object.h"
#include "zel/critical.h"
#include "zel/dictionary.h"
#include "zel/eventcontext.h"
#include "zel/parameter.h"
#include "zel/qelem.h"
#include "zel/systhread.h"
#include "zel/zel_types.h"

namespace zel::parameters {

// Setting-state codes (2304 + state); bit 28 means "notify".
constexpr long kStateRestore = 2304, kStateAutomation = 2305, kStateDefault = 2306,
               kStateOwnerUpdate = 2307, kStateFromRecord = 2308, kStatePresetRestore = 2309,
               kStateFileRef = 2310;
constexpr long kNotifyBit = 1L << 28;

// True when the object's class has a method for the selector.
bool param_answers(t_object *x, t_symbol *selector);

void param_object_initclass();
void param_object_attr_init(t_class *c);

// ---- life (param_object.cpp) ----
t_param_object *param_object_new(t_object *owner);
void param_object_free(t_param_object *x);
t_object *param_object_get_hub(t_param_object *x);
t_object *param_object_get_plugdevice(t_param_object *x);
t_object *param_object_get_valueof(t_param_object *x);
bool param_object_is_visible(const t_param_object *x);
bool param_object_is_automated(const t_param_object *x);
// Reads a cache published by another thread; fills it once with look().
t_object *cached_lookup(Cached &c, t_object *(*look)(t_param_object *), t_param_object *x);
void cached_forget(Cached &c);

// ---- setting states (param_object_state.cpp) ----
long param_begin_setting_state(t_param_object *x, long state, long notify);
void param_end_setting_state();
// The innermost kind-9 context of the calling thread whose object is x.
t_eventcontext *param_get_setting_state(t_param_object *x);
// The low 16 bits of that context's code, 0 when there is none.
long param_setting_state_code(t_param_object *x);
long param_get_notify_state(t_param_object *x);
// Opens a setting state with an explicit code; closes it when it goes.
class SettingState {
 public:
  SettingState(t_param_object *x, long code) { eventcontext_begin(EVENTCONTEXT_CLASS_PARAMETER, code, 0, &x->ob); }
  ~SettingState() { eventcontext_end(); }
  SettingState(const SettingState &) = delete;
  SettingState &operator=(const SettingState &) = delete;
};

// ---- runtime attributes (param_object_attr.cpp) ----
double param_object_parameter_do_mmin_get(const t_param_object *x);
double param_object_parameter_do_mmax_get(const t_param_object *x);
// Runs the linear-value setter with the stored value and tells the hub.
void param_object_reapply(t_param_object *x);

// ---- value path (param_object_value.cpp) ----
inline double param_round(double v) { return (double)(t_atom_long)(v + (v < 0 ? -0.5 : 0.5)); }
double param_object_clip_and_step(const t_param_object *x, double v);
bool param_object_parameter_needs_update(t_param_object *x, double v, double *rounded);
long param_object_parameter_treloval_setter(t_param_object *x, double v);
void param_object_parameter_settreloval(t_param_object *x, double v);
double param_object_bend(const t_param_object *x, double v);
double param_object_unbend(const t_param_object *x, double v);
double param_object_real2linear(const t_param_object *x, double v);
double param_object_distance2real(const t_param_object *x, double d);
double param_object_real2distance(const t_param_object *x, double v);
void param_object_parameter_setblobval(t_param_object *x, long count, t_atom *atoms);
long param_object_atomlist_fix_objects(t_param_object *x, long count, t_atom *src, t_atom *dst, long freestrings);
void param_utils_atom_fix_objects(t_atom *src, t_atom *dst);
void param_utils_atom_fix_objects_legacy(t_atom *src, t_atom *dst, long freestrings);
// The owner class's fix-up of one atom.
void param_object_fix_atom(const t_param_object *x, t_atom *src, t_atom *dst, long freestrings);

// ---- ticks (param_object_tick.cpp) ----
void param_utils_set_rampstate(RampState *s, double from, double to, double now, double duration);
void param_utils_update_value_from_rampstate(double *value, RampState *s, double now);
long param_object_tick(t_param_object *x, long force, double now);
void param_object_defer_set(t_param_object *x, const char flags[2]);
long param_object_tick_finish_apply_modulation(t_param_object *x, double now);
long param_object_tick_finish_do_not_apply_modulation(t_param_object *x, double now);
void param_data_initclasses();
// A new update-limit clock on the record's scheduler, the old one freed.
void param_object_make_speedlim_clock(t_param_object *x);
void param_data_free(t_object *data);

// ---- value texts (param_object_text.cpp) ----
const char *param_object_parameter_string_get(t_param_object *x, char **result, double linear);
const char *param_object_parameter_editstring_get(t_param_object *x, char **result, double linear);
double param_object_parameter_value_get(t_param_object *x, const char *text);
double param_object_parameter_value_get_editstring(t_param_object *x, const char *text);
void param_object_parameter_stringtovalue(t_param_object *x, double *out, const char *text);
void param_utils_parameter_cnote2str(long note, char *buffer, long size, long shift);
void param_utils_parameter_num2note(long note, char *buffer, long size);
long param_utils_parameter_note2num(const char *text);
// Capitalises a copy of the text; the caller's text stays as it is.
void param_utils_get_value_and_unit(const char *text, double *out, char unit[4]);

// ---- host colours and global settings (param_global.cpp) ----
void param_global_init();
t_object *param_global_getinstance();
void param_global_free_tables();
char param_global_apply_modulation();
// Forgets the name table so that a test can build it from its own list.
void param_global_forget_nametable();

}  // namespace zel::parameters

namespace zel::parameters {
long param_plugdevice_is_Trelo(t_object *device);
}  // namespace zel::parameters
