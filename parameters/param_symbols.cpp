// The pre-made parameter symbols. The names the record's code does not
// compare itself (those of the later parts: dummy attributes, hub messages,
// override keys) are interned here all the same, once at start-up.

#include "parameters/param_symbols.h"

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
  s.empty = gensym("");
  s.nobox = gensym("nobox");
  s.box = gensym("box");
  s.valueof = gensym("valueof");
  s.setvalueof = gensym("setvalueof");
  s.modified = gensym("modified");
  s.free = gensym("free");
  s.attr_modified = gensym("attr_modified");
  s.getname = gensym("getname");
  s.loadbang_parameter = gensym("loadbang_parameter");
  s.varname = gensym("varname");
  s.annotation = gensym("annotation");
  s.annotation_name = gensym("annotation_name");
  s.parameter_ = gensym("_parameter");
  s.sched = gensym("#S");
  s.patcher = gensym("#P");
  s.boxkey = gensym("#B");
  s.old_longname = gensym("old_longname");
  s.getplugdevice = gensym("getplugdevice");
  s.param_automate = gensym("param_automate");
  s.param_clipmodulate = gensym("param_clipmodulate");
  s.param_parammodulate = gensym("param_parammodulate");
  s.sprintf_ = gensym("sprintf");
  s.getargs = gensym("getargs");
  s.eval = gensym("eval");
  s.zelpcre = gensym("zelpcre");
  s.execute = gensym("execute");
  s.valuetostring = gensym("valuetostring");
  s.valuetoeditstring = gensym("valuetoeditstring");
  s.stringtovalue = gensym("stringtovalue");
  s.editstringtovalue = gensym("editstringtovalue");
  s.parameter_longname = gensym("parameter_longname");
  s.parameter_type = gensym("parameter_type");
  s.parameter_enum = gensym("parameter_enum");
  s.parameter_range = gensym("parameter_range");
  s.parameter_mmin = gensym("parameter_mmin");
  s.parameter_mmax = gensym("parameter_mmax");
  s.parameter_lmin = gensym("parameter_lmin");
  s.parameter_lmax = gensym("parameter_lmax");
  s.parameter_unitstyle = gensym("parameter_unitstyle");
  s.parameter_invisible = gensym("parameter_invisible");
  s.parameter_modmode = gensym("parameter_modmode");
  s.parameter_modrange = gensym("parameter_modrange");
  s.parameter_units = gensym("parameter_units");
  s.parameter_info = gensym("parameter_info");
  s.parameter_exponent = gensym("parameter_exponent");
  s.parameter_steps = gensym("parameter_steps");
  s.parameter_speedlim = gensym("parameter_speedlim");
  s.parameter_defer = gensym("parameter_defer");
  s.parameter_enum_icons = gensym("parameter_enum_icons");
  s.parameter_annotation_name = gensym("parameter_annotation_name");
  s.parameter_mappable = gensym("parameter_mappable");
  s.parameter_scriptname = gensym("parameter_scriptname");
  s.parameter_type_enable = gensym("parameter_type_enable");
  s.parameter_initial_editable = gensym("parameter_initial_editable");
  s.parameter_treloval = gensym("parameter_treloval");
  s.parameter_zelval = gensym("parameter_zelval");
  s.enumenabled = gensym("enumenabled");
  s.param_object = gensym("param_object");
  s.param_global = gensym("param_global");
  s.param_global_instance = gensym("param_global_instance");
  s.trelo_current_colors = gensym("trelo_current_colors");
  s.apply_modulation = gensym("apply_modulation");
  s.thememanager = gensym("thememanager");
  s.trelothemeupdatebegin = gensym("trelothemeupdatebegin");
  s.trelothemeupdateend = gensym("trelothemeupdateend");
  s.js = gensym("js");
  s.treloowner = gensym("treloowner");
  s.zft_device = gensym("zft_device");
  s.defaults = gensym("defaults");
  s.gettransactionname = gensym("gettransactionname");
  s.transactions = gensym("transactions");
  s.dynamiccolor_default = gensym("dynamiccolor_default");
  s.symbol = gensym("symbol");
  s.label = gensym("label");
  s.automappingindexexists = gensym("automappingindexexists");
  s.gethub = gensym("gethub");
  s.jpatcher = gensym("jpatcher");
  s.string = gensym("string");
  s.atomarray = gensym("atomarray");
  s.dictionary = gensym("dictionary");
  for (const char *name : kOtherNames) gensym(name);
  for (const char *name : kMenuNames) gensym_tr(name);
}

}  // namespace zel::parameters
