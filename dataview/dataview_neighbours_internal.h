// What the data view needs of parts not built yet, each in its least form
// (dataview_neighbours.cpp). When a part arrives its body replaces the least
// form here; callers stay as they are.
//
//   DataViewComponent   the on-screen table: records every notification,
//                       passes each on to the objects attached to the data
//                       view, and keeps a plain selection of list rows, a
//                       header order with its sort column and the scroll
//                       values the model reads and sets
//   the font panel      an instance tests bind
//   the Clue window     through the toolkit's least form
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dataview/jdataview_internal.h"
#include "zel/dictionary.h"

class DataViewComponent : public juce::Component {
 public:
  explicit DataViewComponent(t_object *dataview);
  ~DataViewComponent() override;

  /** Attaches to the patcher view (its canvas is asked for once). */
  void patchervis(t_object *patcherview);
  t_object *getPatcherView() const { return patcherview_; }

  /** Every notification of the model, through jdataview_compnotify. */
  void handleNotification(t_object *dataview, t_symbol *name, void *data);

  //==============================================================================
  // Selection of list rows (headers of visible section headers count).
  void **getSelection() const;
  int getNumSelectedRows() const { return (int)selected_.size(); }
  void selectRowInSection(t_jdv_section *s, t_atom_long row, bool deselectOthers);
  void selectListRow(int row, bool deselectOthers);
  void deselectAllRows() { selected_.clear(); }
  int sectionAndRowToRow(t_jdv_section *s, t_atom_long row) const;
  int getNumListRows() const;
  int getNumRowsOnScreen() const;

  //==============================================================================
  // The column header: ids in header order, each shown or hidden.
  int getColumnIdOfIndex(int index) const;
  int getVisibleIndexOfColumnId(int id) const;
  void appendColumnInfo(t_dictionary *d) const;
  int getSortColumnId() const { return sortColumnId_; }
  bool isSortedForwards() const { return sortForwards_; }
  void initializeTable();

  //==============================================================================
  // Scrolling: {range start, range end, visible start, visible size}.
  void getScrollValues(bool vertical, double out[4]) const;
  void setVisibleRange(bool vertical, double start, double size);
  void setScrollBarsShown(bool vertical, bool horizontal);
  bool isScrollBarShown(bool vertical) const { return vertical ? showVert_ : showHoriz_; }
  void scrollToEnsureRowIsOnscreen(int row) { lastScrolledRow_ = row; }
  void scrollToEnsureColumnIsOnscreen(int id) { lastScrolledColumn_ = id; }
  void setVerticalPosition(double proportion) { verticalPosition_ = proportion; }
  int lastScrolledRow() const { return lastScrolledRow_; }
  int lastScrolledColumn() const { return lastScrolledColumn_; }
  double verticalPosition() const { return verticalPosition_; }

  //==============================================================================
  // The open cell editor: the least table has none.
  juce::TextEditor *getCellEditor() const { return nullptr; }

  /** What it was told, in order: the name and the argument. */
  const std::vector<std::pair<std::string, void *>> &heard() const { return heard_; }
  void forgetHeard() { heard_.clear(); }

  void paint(juce::Graphics &g) override;

 private:
  struct HeaderColumn {
    int id;
    bool visible;
  };
  t_jdataview *view() const { return reinterpret_cast<t_jdataview *>(dataview_); }
  bool listRowToSectionAndRow(int listRow, t_jdv_section **s, t_atom_long *row) const;
  void addColumn(t_jcolumn *c);
  int headerIndexOf(int id) const;
  void sortColumn(int id, bool forwards);
  void resort();
  void clampSelection();

  t_object *dataview_;
  t_object *patcherview_ = nullptr;
  juce::Component *canvas_ = nullptr;
  std::vector<std::pair<std::string, void *>> heard_;
  std::set<int> selected_;
  std::vector<HeaderColumn> header_;
  int sortColumnId_ = 0;
  bool sortForwards_ = true;
  double vStart_ = 0, hStart_ = 0, vSize_ = -1, hSize_ = -1;
  bool showVert_ = true, showHoriz_ = true;
  int lastScrolledRow_ = -1, lastScrolledColumn_ = -1;
  double verticalPosition_ = 0;

  JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DataViewComponent)
};

namespace zel::dataview::neighbours {
// The font panel's instance (null until something binds one).
t_object *fontpanel_getinstance();
void setFontPanelInstance(t_object *panel);
// The Clue window: the entry of a category and key, or a headline and text.
void jclue_writemessage(const char *category, const char *key);
void jclue_writetext(long usertext, const char *title, const char *text);
}  // namespace zel::dataview::neighbours
