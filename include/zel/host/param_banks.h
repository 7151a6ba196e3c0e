// The parameter banks of a hub as the rest of the program reads and edits
// them: up to eight parameters of the top patcher in eight numbered slots
// per bank, in a list sorted by index. Never included by plug-ins. Main
// thread only.
#pragma once

#include "zel/linklist.h"
#include "zel/zel_types.h"

namespace zel::parameters {

struct t_param_bank {
  t_atom_long index;
  t_symbol *name;      // the empty symbol: no name
  t_symbol *slots[8];  // long names; "-" marks an empty slot
  char placeholder;    // made only to fill a gap
};

t_linklist *param_banks_getbanks(t_object *hub);
long param_banks_newbank(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name, long count,
                         t_atom *atoms);
// -1 when no bank was deleted.
long param_banks_deletebank(t_object *hub, t_object *sender, t_atom_long index);
// The edits as the editing controller carries them out.
long param_banks_newbank_fromcontroller(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name,
                                        long count, t_atom *atoms);
long param_banks_editbank_fromcontroller(t_object *hub, t_object *sender, t_atom_long index, t_symbol *name,
                                         long count, t_atom *atoms);
long param_banks_deletebank_fromcontroller(t_object *hub, t_object *sender, t_atom_long index);

t_atom_long param_banks_getbankcount(t_object *hub);
t_symbol *param_banks_getbankname(t_object *hub, t_atom_long index);
void param_banks_getbankparamnames(t_object *hub, t_atom_long index, long count, t_atom *out);

}  // namespace zel::parameters
