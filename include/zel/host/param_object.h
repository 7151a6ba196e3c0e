// The parameter record as the rest of the program reads it: the record of
// a parameter-enabled object (its owner), its types, styles and modes, the
// record class, and whether an object lies in a host device. Never
// included by plug-ins. Main thread, except where the record says.
#pragma once

#include <cstdint>

#include "zel/atomarray.h"
#include "zel/critical.h"
#include "zel/dictionary.h"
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

// The record class, registered by parameter_init.
t_class *param_object_class();

// Whether the object lies in a host device, and in one of the host "Trelo".
long object_is_in_device(t_object *x);
long object_is_in_Trelo(t_object *x);

}  // namespace zel::parameters
