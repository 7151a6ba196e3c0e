// The Parameters window's state file, "parameter_window.json" in the
// preferences folder: the rectangle windows open at ("rect"), read once per
// run, and the table's layout ("state": the visible columns in order with
// their widths, and the sort). What comes from disk is made usable before
// it is used: the rectangle is moved onto a display, widths are kept within
// their column's range and names of no column are skipped.
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <vector>

#include "dataview/DataViewComponent.h"
#include "dataview/jdataview.h"
#include "tools/parameters/param_hub_window.h"
#include "tools/parameters/param_hub_windata.h"
#include "zel/host/symbols.h"

namespace zel::tools::parameters {
namespace {

constexpr const char *kStateFile = "parameter_window.json";

bool g_rectRead = false;

// The state file's dictionary, or null; the caller frees it.
t_dictionary *readState() {
  short folder = 0;
  if (preferences_path(nullptr, 0, &folder) != 0) return nullptr;
  t_dictionary *d = nullptr;
  if (dictionary_read(kStateFile, folder, &d) != KERR_NONE) {
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    return nullptr;
  }
  return d;
}

// The column at the model position, and the position of a column.
long modelIndex(t_object *dv, t_jcolumn *c) {
  for (t_atom_long i = 0, n = jdataview_getnumcolumns(dv); i < n; ++i)
    if (jdataview_getnthcolumn(dv, i) == c) return (long)i;
  return -1;
}

t_atom_long clampedWidth(t_jcolumn *c, t_atom_long width) {
  const t_atom_long lo = c->minwidth > 0 ? c->minwidth : 1;
  const t_atom_long hi = c->maxwidth >= lo ? c->maxwidth : lo;
  return std::clamp(width, lo, hi);
}

// Shows the column at the width, right after the column placed before it.
void place(t_object *dv, t_jcolumn *c, t_atom_long width, t_jcolumn *previous) {
  jcolumn_setwidth(c, clampedWidth(c, width));
  jcolumn_setvisible(c, 1);
  const long at = previous ? modelIndex(dv, previous) + 1 : 0;
  if (at >= 0 && modelIndex(dv, c) != at) jdataview_movecolumn(dv, c, at);
}

void restoreColumns(t_object *dv, t_dictionary *state) {
  long count = 0;
  t_atom *columns = nullptr;
  if (dictionary_getatoms(state, ps_columns, &count, &columns) != KERR_NONE) return;
  std::vector<std::pair<t_jcolumn *, t_atom_long>> wanted;
  for (long i = 0; i < count; ++i) {
    auto *entry = atom_gettype(&columns[i]) == atomtype_obj ? static_cast<t_object *>(atom_getobj(&columns[i])) : nullptr;
    if (!entry || object_classname(entry) != ps_dictionary) continue;
    auto *d = reinterpret_cast<t_dictionary *>(entry);
    t_symbol *name = nullptr;
    t_atom_long width = 0;
    if (dictionary_getsym(d, ps_name, &name) != KERR_NONE || dictionary_getlong(d, ps_width, &width) != KERR_NONE)
      continue;
    if (t_jcolumn *c = name ? jdataview_getnamedcolumn(dv, name) : nullptr) wanted.emplace_back(c, width);
  }
  if (wanted.empty()) return;
  for (t_atom_long i = 0, n = jdataview_getnumcolumns(dv); i < n; ++i) jcolumn_setvisible(jdataview_getnthcolumn(dv, i), 0);
  t_jcolumn *previous = nullptr;
  for (auto [c, width] : wanted) {
    place(dv, c, width, previous);
    previous = c;
  }
  t_symbol *sortcolumn = nullptr;
  t_atom_long direction = 0;
  if (dictionary_getsym(state, ps_sortcolumn, &sortcolumn) == KERR_NONE && sortcolumn &&
      dictionary_getlong(state, ps_sortdirection, &direction) == KERR_NONE && jdataview_getnamedcolumn(dv, sortcolumn))
    jdataview_sort(dv, sortcolumn, direction ? 1 : 0);
}

// Gives the header's column the width as its own choice: the header
// stretches from the widths last chosen, which a width it already shows
// would not replace.
void chooseWidth(juce::TableHeaderComponent &header, int id, int width) {
  header.setColumnWidth(id, width > 1 ? width - 1 : width + 1);
  header.setColumnWidth(id, width);
}

// The header of a shown table stretches every column to fit its width; so
// that the saved widths come back as they were, the visible columns keep
// theirs and the right-most one takes what remains.
void fitRightColumn(t_object *dv) {
  t_linklist *components = reinterpret_cast<t_jdataview *>(dv)->components;
  for (t_atom_long k = 0, n = components ? linklist_getsize(components) : 0; k < n; ++k) {
    auto *view = static_cast<DataViewComponent *>(linklist_getindex(components, (long)k));
    juce::TableListBox *table = view ? view->getTable() : nullptr;
    if (!table) continue;
    juce::TableHeaderComponent &header = table->getHeader();
    const int visible = header.getNumColumns(true);
    const int target = table->getVisibleContentWidth();
    if (visible < 1 || target <= 0) continue;
    const bool stretching = header.isStretchToFitActive();
    header.setStretchToFitActive(false);
    int used = 0;
    for (int i = 0; i < visible; ++i) {
      const int id = header.getColumnIdOfIndex(i, true);
      t_jcolumn *c = view->getColumn(id);
      if (!c) continue;
      const bool last = i + 1 == visible;
      chooseWidth(header, id, (int)clampedWidth(c, last ? target - used : c->width));
      used += header.getColumnWidth(id);
    }
    header.setStretchToFitActive(stretching);
    view->tableColumnsResized(&header);
  }
}

t_dictionary *layoutOf(t_object *dv) {
  t_dictionary *state = dictionary_new();
  if (!state) return nullptr;
  std::vector<t_atom> columns;
  for (t_atom_long i = 0, n = jdataview_getnumcolumns(dv); i < n; ++i) {
    t_jcolumn *c = jdataview_getnthcolumn(dv, i);
    if (!c || !jcolumn_getvisible(c)) continue;
    t_dictionary *d = dictionary_new();
    if (!d) continue;
    dictionary_appendsym(d, ps_name, jcolumn_getname(c));
    dictionary_appendlong(d, ps_width, jcolumn_getwidth(c));
    t_atom a;
    atom_setobj(&a, d);
    columns.push_back(a);
  }
  dictionary_appendatoms(state, ps_columns, (long)columns.size(), columns.data());
  const t_atom_long sort = jdataview_getsortcolumn(dv);
  if (t_jcolumn *c = sort ? jdataview_id2column(dv, (int)sort) : nullptr) {
    dictionary_appendsym(state, ps_sortcolumn, jcolumn_getname(c));
    dictionary_appendlong(state, ps_sortdirection, jcolumn_getsortdirection(c));
  }
  return state;
}

}  // namespace

t_rect param_hub_window_onscreen(const t_rect &r) {
  const auto &displays = juce::Desktop::getInstance().getDisplays();
  const juce::Rectangle<int> want((int)r.x, (int)r.y, std::max(1, (int)r.width), std::max(1, (int)r.height));
  for (const juce::Displays::Display &d : displays.displays)
    if (d.userArea.intersects(want)) return r;
  const juce::Displays::Display *main = displays.getPrimaryDisplay();
  if (!main) return r;
  const juce::Rectangle<int> area = main->userArea;
  const juce::Rectangle<int> moved =
      want.withSize(std::min(want.getWidth(), area.getWidth()), std::min(want.getHeight(), area.getHeight()))
          .constrainedWithin(area);
  return t_rect{(double)moved.getX(), (double)moved.getY(), (double)moved.getWidth(), (double)moved.getHeight()};
}

void param_hub_window_readrect() {
  if (g_rectRead) return;
  g_rectRead = true;
  t_dictionary *d = readState();
  if (!d) return;
  t_rect r{};
  if (dictionary_gettrect(d, ps_rect, &r) == KERR_NONE && r.width > 0 && r.height > 0)
    param_hub_window_set_saved_rect(param_hub_window_onscreen(r));
  freeobject(reinterpret_cast<t_object *>(d));
}

void param_hub_window_reread() { g_rectRead = false; }

void param_hub_window_restorecolumns(t_object *table) {
  t_object *dv = param_hub_windata_dataview(table);
  t_dictionary *d = dv ? readState() : nullptr;
  if (!d) return;
  t_dictionary *state = nullptr;
  if (dictionary_getdictionary(d, ps_state, reinterpret_cast<t_object **>(&state)) == KERR_NONE && state) {
    param_hub_windata_set_initialising(table, true);
    restoreColumns(dv, state);
    fitRightColumn(dv);
    param_hub_windata_set_initialising(table, false);
    param_hub_windata_enable_rows(table);
  }
  freeobject(reinterpret_cast<t_object *>(d));
}

void param_hub_window_savestate(t_object *table) {
  t_object *dv = param_hub_windata_dataview(table);
  short folder = 0;
  if (!dv || preferences_path(nullptr, 1, &folder) != 0) return;
  t_dictionary *d = dictionary_new();
  t_dictionary *state = layoutOf(dv);
  if (!d || !state) {
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    if (state) freeobject(reinterpret_cast<t_object *>(state));
    return;
  }
  const t_rect r = param_hub_window_saved_rect();
  dictionary_appendtrect(d, ps_rect, &r);
  dictionary_appenddictionary(d, ps_state, reinterpret_cast<t_object *>(state));
  dictionary_write(d, kStateFile, folder);
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace zel::tools::parameters
