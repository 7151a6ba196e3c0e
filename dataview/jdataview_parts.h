// What the data view's files share: the names of its notifications and
// client messages, the fan-out to components and the look-ups every family
// uses (a column by name, a row's section, a patcher view's component).
#pragma once

#include <functional>

#include "dataview/jdataview.h"

class DataViewComponent;

namespace zel::dataview {

inline t_jdataview *view(t_object *x) { return reinterpret_cast<t_jdataview *>(x); }

// Sends a notification to every component unless notifications are
// suspended.
void notify(t_jdataview *x, t_symbol *name, void *arg = nullptr);
// Sends it to one component, suspended or not.
void notifyOne(t_jdataview *x, DataViewComponent *c, t_symbol *name, void *arg = nullptr);
void eachComponent(t_jdataview *x, const std::function<void(DataViewComponent &)> &f);
DataViewComponent *firstComponent(t_jdataview *x);
// The patcher view's component; the first one for a null view.
DataViewComponent *componentFor(t_jdataview *x, t_object *pv);

t_jcolumn *columnNamed(t_jdataview *x, t_symbol *name);
t_jdv_section *firstSection(t_jdataview *x);
bool holdsSection(t_jdataview *x, t_jdv_section *s);
// The row's index in the first section that holds it, or -1 (section null).
t_atom_long findRow(t_jdataview *x, void *row, t_jdv_section **section);
// The descriptor of a cell; false when the row is held by no section.
bool describe(t_jdataview *x, t_symbol *colname, void *row, t_celldesc *out);
// The columns in the order of the first component's header (model order
// without one), hidden ones included.
void eachColumnInHeaderOrder(t_jdataview *x, const std::function<void(t_jcolumn *)> &f);
// The client's method for the message, absent when it has none or only the
// kernel's false method.
bool clientAnswers(t_object *client, t_symbol *msg);

// Clears every reference the view and the sort record hold to a column
// about to go.
void forgetColumn(t_jdataview *x, t_jcolumn *c);
void freeNavCache(t_jdataview *x);

}  // namespace zel::dataview
