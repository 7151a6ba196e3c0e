/*
 * Translates between the table's list rows and the client's row references, and turns clicks into
 * selection changes and client messages. No selection is stored here: each question goes to the
 * table, so there is no second copy to keep in step. Clicks the table has handled itself arrive
 * after the row was selected and are only reported, while clicks on a cell's own component must
 * first change the selection here.
 */
#include "dataview/DataViewSelection.h"

#include <algorithm>
#include <vector>

#include "dataview/DataViewComponent.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"
#include "zel/sysmem.h"

namespace {

using Answers = DataViewClientAnswers;

}  // namespace

void **DataViewSelection::rows() const {
  juce::TableListBox *table = owner_.getTable();
  if (!table || !owner_.getDataView()) return nullptr;
  std::vector<void *> refs;
  const auto sel = table->getSelectedRows();
  for (int i = 0; i < sel.size(); ++i) {
    t_jdv_section *s = nullptr;
    t_atom_long row = -1;
    // Selected section headers and rows without a reference are skipped, so the result can be
    // shorter than count().
    if (owner_.rowToSectionAndRow(sel[i], &s, &row) && row >= 0)
      if (void *r = owner_.rowRefOf(s, row)) refs.push_back(r);
  }
  if (refs.empty()) return nullptr;
  // One slot more than the references, and cleared memory, provide the terminating null. Three
  // rows take four pointers.
  auto **out = static_cast<void **>(sysmem_newptrclear((t_ptr_size)(refs.size() + 1) * sizeof(void *)));
  if (out) std::copy(refs.begin(), refs.end(), out);
  return out;
}

int DataViewSelection::count() const {
  juce::TableListBox *table = owner_.getTable();
  return table ? table->getNumSelectedRows() : 0;
}

// A row that is not in the list maps to a negative number and counts as unselected.
bool DataViewSelection::isSelected(t_jdv_section *s, t_atom_long row) const {
  juce::TableListBox *table = owner_.getTable();
  const int listRow = owner_.sectionAndRowToRow(s, row);
  return table && listRow >= 0 && table->isRowSelected(listRow);
}

void DataViewSelection::selectListRow(int row, bool deselectOthers) {
  juce::TableListBox *table = owner_.getTable();
  if (!table) return;
  // A row out of range, such as -1, is the way to ask for an empty selection; without
  // deselectOthers it changes nothing.
  if (row < 0 || row >= owner_.getNumListRows()) {
    if (deselectOthers) table->deselectAllRows();
    return;
  }
  // The second argument keeps the table from scrolling, unlike selectInSection, which brings the
  // row into view.
  table->selectRow(row, true, deselectOthers);
}

void DataViewSelection::selectInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers) {
  juce::TableListBox *table = owner_.getTable();
  const int listRow = owner_.sectionAndRowToRow(s, row);
  // Leaves the present selection alone, even with deselectOthers, when the row is not listed.
  if (listRow < 0 || !table) return;
  table->selectRow(listRow, false, deselectOthers);
}

void DataViewSelection::deselectAll() {
  if (juce::TableListBox *table = owner_.getTable()) table->deselectAllRows();
}

void DataViewSelection::cellClicked(int listRow, int columnId, const juce::MouseEvent &e) {
  juce::TableListBox *table = owner_.getTable();
  if (!owner_.getDataView() || !table) return;
  table->grabKeyboardFocus();
  // The highlight's strength depends on the keyboard focus just taken, so the whole component is
  // redrawn.
  owner_.repaint();
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = owner_.getColumn(columnId);
  t_object *cl = owner_.getClient();
  // A click that ended by deselecting its row is not reported to the client.
  if (!c || !cl || !owner_.rowToSectionAndRow(listRow, &s, &row) || !table->isRowSelected(listRow)) return;
  void *ref = owner_.rowRefOf(s, row);
  if (!ref) return;
  // The general message goes out before the column's own click message, which also carries the
  // mouse position.
  if (owner_.clientAnswers(Answers::selected)) object_method(cl, ps_selected, c->name, ref);
  if (c->cellclickmsg) {
    if (method m = object_method_direct_getmethod(cl, c->cellclickmsg)) {
      auto *target = static_cast<t_object *>(object_method_direct_getobject(cl, c->cellclickmsg));
      zel::invoke<void>(m, target ? target : cl, c->name, ref, (double)e.x, (double)e.y);
    }
  }
}

void DataViewSelection::cellDoubleClicked(int listRow, int columnId) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  t_jcolumn *c = owner_.getColumn(columnId);
  t_object *cl = owner_.getClient();
  if (!c || !cl || !owner_.rowToSectionAndRow(listRow, &s, &row)) return;
  if (void *ref = owner_.rowRefOf(s, row); ref && owner_.clientAnswers(Answers::doubleClick))
    object_method(cl, ps_doubleclick, c->name, ref);
}

// Sends one of two messages: the row's reference if the last selected row is a real one, or
// "unselected" for a negative row or a section header.
void DataViewSelection::changed(int last) {
  t_object *cl = owner_.getClient();
  if (!cl) return;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  if (last >= 0 && owner_.rowToSectionAndRow(last, &s, &row) && row >= 0) {
    if (void *ref = owner_.rowRefOf(s, row); ref && owner_.clientAnswers(Answers::selectedRow))
      object_method(cl, ps_selectedrow, ref);
  } else if (owner_.clientAnswers(Answers::unselected)) {
    object_method(cl, ps_unselected);
  }
}

void DataViewSelection::sectionCellClicked(t_jdv_section *s, t_atom_long row, int columnId) {
  juce::TableListBox *table = owner_.getTable();
  const int listRow = owner_.sectionAndRowToRow(s, row);
  if (!owner_.getDataView() || !table || listRow < 0) return;
  const auto mods = juce::ModifierKeys::getCurrentModifiers();
  const bool multiple = reinterpret_cast<t_jdataview *>(owner_.getDataView())->canselectmultiple != 0;
  if (multiple && mods.isCommandDown()) {
    table->flipRowSelection(listRow);
    // A command-click toggles, and the client hears only of the click that selects.
    if (!table->isRowSelected(listRow)) return;
  } else {
    // Shift adds this one row to the selection, not the range up to it. When multiple selection is
    // off, both modifiers are ignored and the row replaces the others.
    table->selectRow(listRow, false, !(multiple && mods.isShiftDown()));
  }
  t_jcolumn *c = owner_.getColumn(columnId);
  void *ref = owner_.rowRefOf(s, row);
  if (t_object *cl = owner_.getClient(); cl && c && ref && owner_.clientAnswers(Answers::selected))
    object_method(cl, ps_selected, c->name, ref);
}

void DataViewSelection::sectionCellContextualClicked(t_jdv_section *s, t_atom_long row, int columnId) {
  juce::TableListBox *table = owner_.getTable();
  const int listRow = owner_.sectionAndRowToRow(s, row);
  if (!owner_.getDataView() || !table || listRow < 0) return;
  // The row becomes the sole selection first, so the client's menu acts on what is highlighted.
  table->selectRow(listRow, false, true);
  t_jcolumn *c = owner_.getColumn(columnId);
  void *ref = owner_.rowRefOf(s, row);
  if (t_object *cl = owner_.getClient(); cl && c && ref) object_method(cl, ps_contextualclick, c->name, ref);
}
