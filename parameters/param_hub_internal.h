// What the files of the parameter hub (zel/host/param_hub.h) share: the
// registry, life and gathering (param_hub.cpp), the load function
// (param_hub_load.cpp), the saved forms and the restore bracket
// (param_hub_saved.cpp) and the services to the host device and the editor
// (param_hub_host.cpp).
// Invariant: the current set is published with release order and replaced
// only under the hub mutex; the host's threads read it, and the change
// tables, only under that mutex, so an old set is freed after they are done.
#pragma once

#include <unordered_map>

#include "parameters/param_object_internal.h"
#include "zel/host/param_hub.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"

namespace zel::parameters {

struct ChangeSlot {
  t_param_object *param;
  long notify;
};

// One slot per record of the gather that made the table; `owner` is the
// record the slot belongs to, so a record filed after it finds no slot.
struct ChangeTable {
  t_atom_long count;
  t_atom_long capacity;
  ChangeSlot *slots;
  t_param_object **owner;
};

// What the hub's "api_getinfo" fills in for a parameter by name.
struct ParamApiInfo {
  t_object *owner;
  t_symbol *longname;
  t_symbol *shortname;
  int64_t type;
  double min;
  double max;
};

// The listed records by long name, so filing a record costs no walk of the
// list. Kept by every change of the list; a wholesale new list drops it and
// the next query builds it again in one pass. `byRecord` remembers the name
// each record went in under, since a record can be renamed while listed.
struct ParamNameIndex {
  std::unordered_map<t_symbol *, t_param_object *> byName;
  std::unordered_map<t_param_object *, t_symbol *> byRecord;
};

void param_hub_init();
t_class *param_hub_class();

// ---- registry (param_hub.cpp) ----
t_symbol *param_object_patcher_to_hashtab_name(t_object *patcher);
t_hashtab *param_hub_registry(t_object *patcher);
t_hashtab *param_hub_reverse(t_object *patcher);
// Files the record under the name in the registry (which holds it once)
// and in the reverse table; unfiling lets it go, ending a deleted record.
void param_hub_file(t_object *patcher, t_symbol *name, t_param_object *r);
void param_hub_unfile(t_object *patcher, t_symbol *name);
void param_object_bogusify(t_param_object *x);
long param_hub_param_sort_byorder(void *a, void *b);
bool param_hub_automatable(const t_param_object *x);
bool param_hub_bloblike(const t_param_object *x);
void param_hub_gather(t_param_hub *x, long pupdate);
void param_hub_swap_data(t_param_hub *x);
// Gathers and swaps when the hub has never gathered.
void param_hub_ensure(t_param_hub *x);
void param_hub_sort_current(t_param_hub *x);
void param_hub_clear_focus(t_param_hub *x);
t_param_object *param_hub_indexed(t_param_hub *x, long index);
// The listed record of the set going by the long name, or null.
t_param_object *param_hub_named(ParamSet *s, t_symbol *name);

// ---- load function (param_hub_load.cpp) ----
void param_object_loadfn(t_param_object *x);

// ---- saved forms and restore bracket (param_hub_saved.cpp) ----
void param_hub_saved_methods(t_class *c);
bool param_hub_in_bracket(const t_param_hub *x);
bool param_hub_applying(const t_param_hub *x);
// Whether the object, a hub or null, has a bracket open or being applied.
bool param_hub_restoring(t_object *hub);
// Stores a copy of the atoms under the name in the open bracket.
void param_hub_restore_store(t_param_hub *x, t_symbol *name, long count, t_atom *atoms);
void param_hub_free_saved(t_param_hub *x);

// ---- host services (param_hub_host.cpp) ----
void param_hub_host_methods(t_class *c);
void param_hub_set_automation_value_imp(t_param_hub *x, long index, double value, double time, double duration,
                                        double extra, long set);
void param_hub_update_values_for_param(t_param_hub *x, t_param_object *r);
// A program-side change of the record's value: through the automation
// road when indexed, else straight to the owner; then told to the host.
void param_hub_program_value(t_param_hub *x, t_param_object *r, double linear);
long param_hub_write_param_automation(t_param_hub *x, t_atom_long index, double value);
long param_hub_is_in_trelo(t_param_hub *x);
// The host device that the hub's patcher answers ("getplugdevice"), or null.
t_object *param_hub_patcher_device(t_param_hub *x);
void param_hub_blob_qfn(t_param_hub *x);
void param_hub_value_qfn(t_param_hub *x);
void param_hub_gather_automation_state(t_param_hub *x);
void param_hub_free_host(t_param_hub *x);

}  // namespace zel::parameters
