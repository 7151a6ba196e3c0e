// The selected rows of a data view's table and the clicks that change them,
// told to the client ("selected", "selectedrow", "unselected",
// "doubleclick", "contextualclick" and a column's click message). The
// table's own selection is the record; this reads and sets it in list rows
// or in section rows. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dataview/jdataview_internal.h"

class DataViewComponent;

class DataViewSelection {
 public:
  explicit DataViewSelection(DataViewComponent &owner) : owner_(owner) {}

  // The selected rows' references, null-terminated, for the caller to free; null for none.
  void **rows() const;
  int count() const;
  bool isSelected(t_jdv_section *s, t_atom_long row) const;
  void selectListRow(int row, bool deselectOthers);
  void selectInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers);
  void deselectAll();

  void cellClicked(int listRow, int columnId, const juce::MouseEvent &e);
  void cellDoubleClicked(int listRow, int columnId);
  void changed(int lastRowSelected);
  // A click on a cell with a component, which takes the mouse from the table.
  void sectionCellClicked(t_jdv_section *s, t_atom_long row, int columnId);
  void sectionCellContextualClicked(t_jdv_section *s, t_atom_long row, int columnId);

 private:
  DataViewComponent &owner_;
};
