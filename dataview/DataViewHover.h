// Where the mouse is over a data view's table: the cell it hovers (told to
// the model once per cell entered) and the info button of a column that
// shows one. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

#include "dataview/jdataview_internal.h"

class DataViewComponent;
class InfoButtonComponent;

class DataViewHover {
 public:
  explicit DataViewHover(DataViewComponent &owner);
  ~DataViewHover();

  // The mouse over the table, from the component's own mouse events.
  void mouseMove(const juce::MouseEvent &e);
  void mouseExit(const juce::MouseEvent &e);
  // Told by the cells with components.
  void enteredCell(t_jdv_section *s, t_atom_long row, int columnId, const juce::MouseEvent &e);
  void exitedCell(const juce::MouseEvent &e);
  void movedInCell(t_jdv_section *s, t_atom_long row, int columnId, const juce::MouseEvent &e);

  int row() const { return row_; }
  int column() const { return column_; }
  InfoButtonComponent *infoButton() const { return infoButton_.get(); }
  void dropInfoButton();

 private:
  void hoverAt(const juce::MouseEvent &e);
  void leave(const juce::MouseEvent &e, bool clearClue);

  DataViewComponent &owner_;
  int row_ = -1, column_ = -1;
  std::unique_ptr<InfoButtonComponent> infoButton_;
};
