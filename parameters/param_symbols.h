// The pre-made symbols of the parameter code, filled once by parameter_init
// so that parameter code compares symbols by pointer.
#pragma once

#include "zel/symbol.h"

namespace zel::parameters {

struct ParamSymbols {
  t_symbol *empty, *nobox, *box, *valueof, *setvalueof, *modified, *free, *attr_modified, *getname;
  t_symbol *loadbang_parameter, *varname, *annotation, *annotation_name, *parameter_, *sched, *patcher,
      *boxkey, *old_longname, *getplugdevice, *param_automate, *param_clipmodulate, *param_parammodulate;
  t_symbol *sprintf_, *getargs, *eval, *zelpcre, *execute, *valuetostring, *valuetoeditstring,
      *stringtovalue, *editstringtovalue;
  t_symbol *parameter_longname, *parameter_type, *parameter_enum, *parameter_range, *parameter_mmin,
      *parameter_mmax, *parameter_lmin, *parameter_lmax, *parameter_unitstyle, *parameter_invisible,
      *parameter_modmode, *parameter_modrange, *parameter_units, *parameter_info, *parameter_exponent,
      *parameter_steps, *parameter_speedlim, *parameter_defer, *parameter_enum_icons,
      *parameter_annotation_name, *parameter_mappable, *parameter_scriptname, *parameter_type_enable,
      *parameter_initial_editable, *parameter_treloval, *parameter_zelval, *enumenabled;
  t_symbol *param_object, *param_global, *param_global_instance, *trelo_current_colors, *apply_modulation,
      *thememanager, *trelothemeupdatebegin, *trelothemeupdateend, *js, *treloowner, *zft_device, *defaults,
      *gettransactionname, *transactions, *dynamiccolor_default, *symbol, *label, *automappingindexexists,
      *gethub, *jpatcher, *string, *atomarray, *dictionary;
};

const ParamSymbols &psyms();
// Fills the table and interns the rest of the parameter names; once.
void param_symbols_init();

}  // namespace zel::parameters
