// The table of the Parameters window: the box class "param_hub_windata",
// a data view's client whose rows are the parameter records of one hub and
// whose columns are parameter attributes.
#pragma once

#include <string>

#include "zel/zel.h"

extern "C" {
// Registers "param_hub_windata" in "box" (once).
void param_hub_windata_initclass(void);
}

namespace zel::tools::parameters {

// The table's data view, or null.
t_object *param_hub_windata_dataview(t_object *table);
// Adds the records as rows; each row is enabled unless the table is
// disabled or its record deleted, and so are its cells.
void param_hub_windata_addrows(t_object *table, long count, t_object **records);
// Enables the cells of every row again.
void param_hub_windata_enable_rows(t_object *table);
// While set, the data view's "visibilitychanged" is not passed on.
void param_hub_windata_set_initialising(t_object *table, bool on);
// The cell's text as the table shows it ("" for no table).
std::string param_hub_windata_celltext(t_object *table, t_symbol *column, t_object *record);

}  // namespace zel::tools::parameters
