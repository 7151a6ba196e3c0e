// The pre-made parameter symbols. The names the record's code does not
// compare itself (those of the later parts: dummy attributes, hub messages,
// override keys) are interned here all the same, once at start-up.

#include "parameters/param_symbols.h"
#include "zel/host/symbols.h"

namespace zel::parameters {
namespace {

ParamSymbols g_syms;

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

const ParamSymbols &psyms() { return g_syms; }

void param_symbols_init() {
  if (g_syms.valueof) return;
  ParamSymbols &s = g_syms;
  s.empty = ps_;
  s.nobox = ps_nobox;
  s.box = ps_box;
  s.valueof = ps_valueof;
  s.setvalueof = ps_setvalueof;
  s.modified = ps_modified;
  s.free = ps_free;
  s.attr_modified = ps_attr_modified;
  s.getname = ps_getname;
  s.loadbang_parameter = ps_loadbang_parameter;
  s.varname = ps_varname;
  s.annotation = ps_annotation;
  s.annotation_name = ps_annotation_name;
  s.parameter_ = ps__parameter;
  s.sched = ps_pound_S;
  s.patcher = ps_pound_P;
  s.boxkey = ps_pound_B;
  s.old_longname = ps_old_longname;
  s.getplugdevice = ps_getplugdevice;
  s.param_automate = ps_param_automate;
  s.param_clipmodulate = ps_param_clipmodulate;
  s.param_parammodulate = ps_param_parammodulate;
  s.sprintf_ = ps_sprintf;
  s.getargs = ps_getargs;
  s.eval = ps_eval;
  s.zelpcre = ps_zelpcre;
  s.execute = ps_execute;
  s.valuetostring = ps_valuetostring;
  s.valuetoeditstring = ps_valuetoeditstring;
  s.stringtovalue = ps_stringtovalue;
  s.editstringtovalue = ps_editstringtovalue;
  s.parameter_longname = ps_parameter_longname;
  s.parameter_type = ps_parameter_type;
  s.parameter_enum = ps_parameter_enum;
  s.parameter_range = ps_parameter_range;
  s.parameter_mmin = ps_parameter_mmin;
  s.parameter_mmax = ps_parameter_mmax;
  s.parameter_lmin = ps_parameter_lmin;
  s.parameter_lmax = ps_parameter_lmax;
  s.parameter_unitstyle = ps_parameter_unitstyle;
  s.parameter_invisible = ps_parameter_invisible;
  s.parameter_modmode = ps_parameter_modmode;
  s.parameter_modrange = ps_parameter_modrange;
  s.parameter_units = ps_parameter_units;
  s.parameter_info = ps_parameter_info;
  s.parameter_exponent = ps_parameter_exponent;
  s.parameter_steps = ps_parameter_steps;
  s.parameter_speedlim = ps_parameter_speedlim;
  s.parameter_defer = ps_parameter_defer;
  s.parameter_enum_icons = ps_parameter_enum_icons;
  s.parameter_annotation_name = ps_parameter_annotation_name;
  s.parameter_mappable = ps_parameter_mappable;
  s.parameter_scriptname = ps_parameter_scriptname;
  s.parameter_type_enable = ps_parameter_type_enable;
  s.parameter_initial_editable = ps_parameter_initial_editable;
  s.parameter_treloval = ps_parameter_treloval;
  s.parameter_zelval = ps_parameter_zelval;
  s.enumenabled = ps_enumenabled;
  s.param_object = ps_param_object;
  s.param_global = ps_param_global;
  s.param_global_instance = ps_param_global_instance;
  s.trelo_current_colors = ps_trelo_current_colors;
  s.apply_modulation = ps_apply_modulation;
  s.thememanager = ps_thememanager;
  s.trelothemeupdatebegin = ps_trelothemeupdatebegin;
  s.trelothemeupdateend = ps_trelothemeupdateend;
  s.js = ps_js;
  s.treloowner = ps_treloowner;
  s.zft_device = ps_zft_device;
  s.defaults = ps_defaults;
  s.gettransactionname = ps_gettransactionname;
  s.transactions = ps_transactions;
  s.dynamiccolor_default = ps_dynamiccolor_default;
  s.symbol = ps_symbol;
  s.label = ps_label;
  s.automappingindexexists = ps_automappingindexexists;
  s.gethub = ps_gethub;
  s.jpatcher = ps_jpatcher;
  s.string = ps_string;
  s.atomarray = ps_atomarray;
  s.dictionary = ps_dictionary;
  for (const char *name : kOtherNames) gensym(name);
  for (const char *name : kMenuNames) gensym_tr(name);
}

}  // namespace zel::parameters
