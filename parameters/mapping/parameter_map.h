// The mapping of parameters to MIDI controllers and computer keys, as the
// rest of the program reaches it: the patcher's writer and reader, the
// parameter hub, the canvas, the application's start-up and its key-name
// hook. A patcher argument is any patcher of a tree: every tree has one
// mapping table, kept by its top patcher.
#pragma once

#include "zel/midi.h"
#include "zel/zel_types.h"

struct _dictionary;

extern "C" {

typedef struct _parameter_map t_parameter_map;

// One mapping: a source control drives one parameter through a range, a
// curve and a mode. Owned by its table once filed.
typedef struct _parameter_mapinfo {
  t_object *owner;     // the patcher through which it was made
  t_symbol *srctype;   // "midi", "key" or another registered source
  t_symbol *srcname;   // the control's internal name
  t_symbol *dstname;   // the parameter's long name
  double min;          // what a source value of 0 gives
  double max;          // what 1 gives; below min runs downwards
  double exponent;     // curve of the normalised value
  t_atom_long steps;   // 0 continuous
  int32_t flags;       // 1 button, 2 may send relative values
  char active;
  uint32_t relative;   // 0 off, 1 .. 3 the encoder conventions
  uint32_t trigger;    // 0 toggle, 1 momentary, 2 cycle, 3 retrigger
  uint32_t pickup;     // 0 off, 1 pickup, 2 scale
  double lastvalue;    // takeover: the previous normalised source value
  char pickupreset;    // takeover: 1 until the first event
} t_parameter_mapinfo;

// What the application's key handling tells the key-event notifier with
// "key" and "keyup".
typedef struct _parameter_map_keyevent {
  t_atom_long character;   // the typed character (UTF-16)
  t_atom_long keycode;     // the X keycode of the physical key
  t_atom_long modifiers;   // the program's modifier bits
  t_atom_long programkey;  // the program's key code; negative for special keys
} t_parameter_map_keyevent;

// ---- start-up ----
void parameter_map_init(void);
// The X server's keyboard description (rules, model, layout, variant,
// options; any may be null), handed over before the first key name is
// asked for. Without it the environment's, then "evdev", "pc105", "us".
void parameter_map_keylayout_setnames(const char *rules, const char *model, const char *layout, const char *variant,
                                      const char *options);

// ---- the patcher and the hub ----
void parameter_map_initpatcher(t_object *patcher);
void parameter_map_valueof_set(t_object *patcher, t_symbol *paramname);
t_zel_err parameter_map_appendtodictionary(t_object *patcher, struct _dictionary *d);
t_zel_err parameter_map_fromdictionary_direct(t_object *patcher, struct _dictionary *d, long checkboxes);

// ---- events ----
void parameter_map_global_midievent(t_midi_eventnotification *event);

// ---- mapping mode and the canvas ----
long parameter_map_mappingenabled(t_object *patcher, t_symbol *srctype, long on);
long parameter_map_ismapping(t_object *patcher, t_symbol **srctype);
long parameter_map_ismapped(t_object *patcher, t_symbol *srctype, t_symbol *dstname);
long parameter_map_mapcount_forsource(t_object *patcher, t_symbol *srctype);
long parameter_map_deletemap_forsource(t_object *patcher, t_symbol *srctype, t_symbol *paramname);
void parameter_map_setlearning_forparameter(t_object *patcher, t_symbol *paramname);
// A new Mappings window of the table (of the patcher's tree, made when
// missing), attached to it and filled; null when it cannot be made. The
// window has no view until it is sent "makepatcherview".
t_object *parameter_map_showwindow(t_parameter_map *table);
t_object *parameter_map_showmappings(t_object *patcher);

// ---- the controller's actions (undo and redo apply through these) ----
t_zel_err parameter_map_docreate_direct(t_object *patcher, struct _dictionary *d);
t_zel_err parameter_map_dodelete_direct(t_object *patcher, struct _dictionary *d);
t_zel_err parameter_map_doupdate_direct(t_object *patcher, struct _dictionary *olddict, struct _dictionary *newdict);

// ---- key names, for the key source's readable names ----
// The code of a special key name ("<space>" -2), or 0xFFFF.
long parameter_map_source_keycode_fromreadablesym(t_symbol *name);
// The character of a character name ("<enter>" 10), or 0xFFFF.
long parameter_map_source_key_fromreadablesym(t_symbol *name);
// The X keycode whose unmodified text is the character, or -1 (also when
// no keyboard description can be made).
long parameter_map_keylayout_codefortext(long character);
// The unmodified text of an X keycode (UTF-8), or an empty text.
const char *parameter_map_keylayout_textforcode(long keycode);

}  // extern "C"
