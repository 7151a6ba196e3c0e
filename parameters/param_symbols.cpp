// The names the parameter record's code does not compare itself (those of
// the later parts: dummy attributes, hub messages, override keys), interned
// here all the same, once at start-up.

#include "parameters/param_symbols.h"
#include "zel/symbol.h"

namespace zel::parameters {
namespace {

// Enters two fixed lists of names into the symbol table at start-up, the first through gensym as
// written, the second through gensym_tr for translation. param_symbols_init walks both lists, and
// this flag makes later calls return at once. The returned symbols are not kept here, so the only
// lasting effect is in the tables behind those two calls.
bool g_interned = false;

// Nothing indexes this list, so order is free and a new name can go anywhere. The spelling is what
// counts: a name that differs by one character or by case is another symbol.
const char *const kOtherNames[] = {
    "_parameter_type", "_parameter_initial", "_parameter_range", "_parameter_modmode", "_parameter_modrange",
    "_parameter_unitstyle", "_parameter_exponent", "_parameter_steps", "_parameter_speedlim",
    "_parameter_defer", "_parameter_units", "_parameter_info", "_parameter_invisible",
    "_parameter_mapping_index", "_parameter_enum_icons", "parameter_path", "parameter_enable",
    "parameter_disable", "showonlyinTrelo9", "showforblob", "showforfile", "real_method", "pre_method",
    "post_method", "param_hub", "getparameterstate", "getparamvalue_typemanual", "deviceselected",
    "devicestatechanged", "getdevicestate", "blob_changed", "relink", "serializeblob", "deserializeblob",
    "param_modify", "param_add", "param_remove", "param_valuechanged", "bankschanged",
    "parameter_valuemodified", "_parameter_hub", "_parameter_hash", "_parameter_initinfo", "zft_kernel",
    "trelo.remote~", "_remote_hash", "trelo.modulate~", "_modulate_hash", "parameters", "parameterbanks",
    "blob", "fileref", "focus", "learning", "midi", "key", "parameter_overrides", "inherited_shortname",
    "##parameter_minmax_setting##", "##parameter_prototype##", "##parameter_hasminmax##",
    "##parameter_minmax##", "override_minimum", "override_maximum", "override_size", "override_watch",
    "getter", "setter", "enumgetter", "enumsetter", "parameter_order", "parameter_index",
    "parameter_linknames", "parameter_shortname", "parameter_modmin", "parameter_modmax",
    "parameter_initial_enable", "parameter_initial", "parameter_bogus", "parameter_focus",
    "parameter_automation_value", "parameter_clipmodulation_value", "parameter_parammodulation_value",
    "parameter_automation_state", "parameter_dirty", "parameter_assignment_text_midi",
    "parameter_assignment_text_key", "parameter_assignment_text_macro", "parameter_mapping_index",
    "parameter_learning_mode", "parameter_fileref_path", "parameter_fileref_displaypath",
    "parameter_fileref_displayname", "parameter_noblobcache"};

// The menu names of types, unit styles, modulation modes and visibilities,
// interned through the translation table once.
const char *const kMenuNames[] = {"Float", "Int", "Enum", "Blob", "File", "Int", "Float", "Time (ms)",
                                  "Frequency (Hz)", "Loudness (dB)", "Percent (%)", "Pan", "Semitone",
                                  "Midi Note", "Custom", "Native (Type)", "None", "Unipolar", "Bipolar",
                                  "Additive", "Absolute", "Automated and Stored", "Stored Only", "Hidden"};

}  // namespace

void param_symbols_init() {
  if (g_interned) return;
  // Set before the loops, so a call that came back in while they run would return at once instead
  // of starting over.
  g_interned = true;
  for (const char *name : kOtherNames) gensym(name);
  // "Int" and "Float" stand twice in the list, as types and as unit styles; interning the same
  // text again adds nothing new. The loops take their length from the arrays, so no count needs to
  // be kept in step.
  for (const char *name : kMenuNames) gensym_tr(name);
}

}  // namespace zel::parameters
