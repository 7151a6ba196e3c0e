// Parameter banks of a hub: up to eight parameters of the top patcher in
// eight numbered slots per bank, kept in a list sorted by index with no
// gaps (gaps hold placeholder banks). Main thread. Changes are announced to
// the host device and the banks window from the low-priority queue.
#pragma once

#include "zel/dictionary.h"
#include "zel/host/param_banks.h"
#include "zel/linklist.h"
#include "zel/class.h"
#include "zel/zel_types.h"

namespace zel::parameters {

// Bank indexes at and above this are refused: every index below the
// highest is filled, so an outside index must not allocate without bound.
constexpr t_atom_long kMaxParameterBanks = 4096;

void param_banks_init();
void param_banks_free(t_object *hub);
void param_banks_fromdictionary(t_object *hub, t_dictionary *d);
void param_banks_fromautomapping_index(t_object *hub);
// A new dictionary (the caller frees it).
t_dictionary *param_banks_todictionary(t_object *hub);
t_zel_err param_banks_state_set(t_object *hub, t_object *attr, long count, t_atom *atoms);
t_zel_err param_banks_state_get(t_object *hub, t_object *attr, long *count, t_atom **atoms);

long param_banks_editbank(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name, long count,
                          t_atom *atoms);
long param_banks_editbank_direct(t_object *hub, t_object *sender, const t_param_bank *bank);

void param_banks_getbankparameters(t_object *hub, t_atom_long index, long count, int32_t *out);
void param_banks_do_bankschanged(t_object *hub);

// The hub's bank messages and its "parameterbanks_state" attribute.
void param_banks_methods(t_class *c);

}  // namespace zel::parameters
