// The parameter record of a parameter-enabled object (its owner), shared by
// the record's files: life and notifications (param_object.cpp), setting
// states (param_object_state.cpp), runtime attributes
// (param_object_attr.cpp), the value path (param_object_value.cpp), ticks
// (param_object_tick.cpp) and value texts (param_object_text.cpp).
// Invariant: every value change runs inside a setting state, a kind-9 event
// context of the calling thread whose object is the record.
#pragma once

#include <cstdint>

#include "zel/atomarray.h"
#include "zel/critical.h"
#include "zel/dictionary.h"
#include "zel/eventcontext.h"
#include "zel/parameter.h"
#include "zel/qelem.h"
#include "zel/systhread.h"
#include "zel/zel_types.h"

namespace zel::parameters {

enum ParamType : int32_t { kFloat = 0, kInt = 1, kEnum = 2, kBlob = 3, kFile = 4 };
enum UnitStyle : int32_t {
  kUnitInt = 0, kUnitFloat = 1, kUnitTime = 2, kUnitHz = 3, kUnitDb = 4, kUnitPercent = 5,
  kUnitPan = 6, kUnitSemitone = 7, kUnitMidiNote = 8, kUnitCustom = 9, kUnitNative = 10
};
enum ModMode : int32_t { kModNone = 0, kModUnipolar = 1, kModBipolar = 2, kModAdditive = 3, kModAbsolute = 4 };
enum Visibility : char { kAutomatedAndStored = 0, kStoredOnly = 1, kHidden = 2 };

// Setting-state codes (2304 + state); bit 28 means "notify".
constexpr long kStateRestore = 2304, kStateAutomation = 2305, kStateDefault = 2306,
               kStateOwnerUpdate = 2307, kStateFromRecord = 2308, kStatePresetRestore = 2309,
               kStateFileRef = 2310;
constexpr long kNotifyBit = 1L << 28;

// Rate in value units per ms, time of the last update, remaining time (ms).
struct RampState {
  double rate;
  double last;
  double remaining;
};

// A look-up done once and published to any thread: the value is stored
// before the flag, both with release order, so a reader that sees the flag
// sees the value.
struct Cached {
  t_object *value;
  char done;
};

struct t_param_object;
typedef long (*TickFinisher)(t_param_object *x, double now);

struct t_param_object {
  t_object ob;
  t_object *owner;
  char enablestate;
  int32_t type;
  char type_enable;
  t_atom_long order;
  t_atom_long index;
  char linknames;
  t_symbol *longname;
  t_symbol *shortname;
  double mmin;
  double mmax;
  t_atom_long enum_count;
  t_atom *enum_items;
  t_atom_long icon_count;
  t_atom *enum_icons;
  t_atom zelval;
  double lmin;
  double lmax;
  double linear;
  t_atomarray *blob;
  t_systhread_mutex mutex;
  int32_t modmode;
  double modmin;
  double modmax;
  char initial_enable;
  t_atomarray *initial;
  int32_t unitstyle;
  double exponent;
  t_atom_long steps;
  double speedlim;
  char defer;
  t_symbol *units;
  t_symbol *info;
  t_object *hubpatcher;
  t_symbol *registryname;
  int32_t bogus;
  char text[256];
  char loaded;
  char focus;
  t_symbol *annotation_name;
  char invisible;
  double pending;
  int32_t suppress;  // atomic
  char renaming;
  double automation_value;
  RampState automation_ramp;
  double clipmod_value;
  RampState clipmod_ramp;
  double parammod_value;
  RampState parammod_ramp;
  int32_t automation_state;
  char ramp_moved;
  char dirty;
  t_symbol *assign_midi;
  t_symbol *assign_key;
  t_symbol *assign_macro;
  t_atom_long mapping_index;
  int32_t learning_mode;
  t_symbol *fileref_path;
  t_symbol *fileref_displaypath;
  t_symbol *fileref_displayname;
  t_symbol *saved_boxpath;
  t_atom_long last_count;
  t_atom *last_value;
  char in_abstraction;
  char notify_on_set;
  double last_output;
  t_object *speedlim_clock;  // "dataclock"
  t_object *defer_elem;      // "dataqelem"
  t_atom_long autoclients;
  char restored;
  t_critical critical;
  char noblobcache;
  Cached hub;
  Cached device;
  Cached valueof;
  t_atom_long changeslot;
  t_qelem *gesture;
  t_dictionary *overrides;
  TickFinisher finisher;
};

// True when the object's class has a method for the selector.
bool param_answers(t_object *x, t_symbol *selector);

// The record class, registered by parameter_init.
t_class *param_object_class();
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
long object_is_in_device(t_object *x);
long object_is_in_Trelo(t_object *x);
long param_plugdevice_is_Trelo(t_object *device);
}  // namespace zel::parameters
