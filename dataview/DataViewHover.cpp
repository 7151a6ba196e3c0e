/*
 * Tracks which cell the mouse is over and keeps one info button beside that cell's text. Events
 * from the table itself go through mouseMove and hoverAt, while cells with components call
 * enteredCell, movedInCell and exitedCell directly. Both paths share row_ and column_, where row_
 * is a table row and -1 means no cell. movedInCell compares against them so that enteredCell runs
 * on a change of cell, and leave resets them.
 */
#include "dataview/DataViewHover.h"

#include <algorithm>

#include "dataview/DataTableComponent.h"
#include "dataview/DataViewComponent.h"
#include "dataview/DataViewPainter.h"
#include "dataview/TableHeaderCaptionTracker.h"
#include "dataview/jdataview.h"
#include "zel/host/jclue.h"

DataViewHover::DataViewHover(DataViewComponent &owner) : owner_(owner) {}

DataViewHover::~DataViewHover() = default;

// The hovered cell stays recorded, so movement inside it brings no new button until another cell
// is entered.
void DataViewHover::dropInfoButton() { infoButton_.reset(); }

// The Clue once per cell entered.
void DataViewHover::hoverAt(const juce::MouseEvent &e) {
  juce::TableListBox *table = owner_.getTable();
  if (!owner_.getDataView() || !table) return;
  const auto p = e.getEventRelativeTo(table).getPosition();
  const int listRow = table->getRowContainingPosition(p.x, p.y);
  // A point over the header gives column id 0, which fails the id > 0 test below.
  const int id = p.y >= table->getHeaderHeight() ? table->getHeader().getColumnIdAtX(p.x) : 0;
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  const bool onCell = listRow >= 0 && id > 0 && owner_.rowToSectionAndRow(listRow, &s, &row) && row >= 0;
  // Leaving a painted cell other than into its button takes the button away.
  if (infoButton_ && !(onCell && infoButton_->isForCell(s, row, id)) &&
      !infoButton_->getScreenBounds().contains(e.getScreenPosition()))
    infoButton_.reset();
  if (!onCell) {
    // Clearing depends on a cell having been hovered, so moving across empty space does not clear
    // the clue again and again.
    if (row_ >= 0) zel::uikit::links::jclue_clear();
    row_ = column_ = -1;
    return;
  }
  movedInCell(s, row, id, e);
}

void DataViewHover::enteredCell(t_jdv_section *s, t_atom_long row, int columnId, const juce::MouseEvent &e) {
  juce::TableListBox *table = owner_.getTable();
  t_object *dataview = owner_.getDataView();
  if (!dataview || !table) return;
  // Recorded before the early returns below: if the window is inactive now, movedInCell will not
  // retry until the mouse enters another cell.
  row_ = owner_.sectionAndRowToRow(s, row);
  column_ = columnId;
  t_jcolumn *c = owner_.getColumn(columnId);
  void *ref = owner_.rowRefOf(s, row);
  if (c && ref) {
    const auto p = e.getEventRelativeTo(table).getPosition();
    jdataview_cellenter(dataview, c->name, ref, p.x, p.y);
  }
  auto *window = dynamic_cast<juce::TopLevelWindow *>(owner_.getTopLevelComponent());
  if (!c || !c->showinfobutton || !window || !window->isActiveWindow()) return;
  if (infoButton_ && infoButton_->isForCell(s, row, columnId)) return;
  infoButton_.reset();
  DataViewPainter &painter = owner_.painter();
  const int listRow = owner_.sectionAndRowToRow(s, row);
  const auto cell = table->getCellPosition(columnId, listRow, true);
  const auto tableOnScreen = table->getScreenPosition();
  const int d = (int)(0.5 * cell.getHeight());
  const int textWidth = (int)painter.cellTextWidth(s, row, columnId);
  const int indent = (int)painter.cellIndent(s, row, columnId);
  // Screen coordinates, just after the text but held inside the cell. In a cell 100 wide and 20
  // high, d is 10; text of 50 without indent gives min(57, 86) + 2 = 59, and text of 90 gives 86 +
  // 2 = 88, so the button ends 2 pixels before the right edge.
  const int x = cell.getX() + tableOnScreen.x + 2 +
                std::min(textWidth + indent + 7, (int)(cell.getWidth() - (0.5 * cell.getHeight() + 4)));
  const int y = cell.getY() + tableOnScreen.y + (int)(0.2 * cell.getHeight()) + 2;
  juce::Colour ink;
  painter.cellTextColour(s, row, columnId, ink);
  infoButton_ = std::make_unique<InfoButtonComponent>(&owner_, juce::Rectangle<int>(x, y, d, d),
                                                      painter.rowColour(ref, listRow), ink);
  infoButton_->setCell(s, row, columnId);
  infoButton_->startTimer(200);
  owner_.repaint();
}

void DataViewHover::movedInCell(t_jdv_section *s, t_atom_long row, int columnId, const juce::MouseEvent &e) {
  if (owner_.sectionAndRowToRow(s, row) == row_ && columnId == column_) return;
  enteredCell(s, row, columnId, e);
}

void DataViewHover::leave(const juce::MouseEvent &e, bool clearClue) {
  if (clearClue) zel::uikit::links::jclue_clear();
  row_ = column_ = -1;
  if (infoButton_ && !infoButton_->getScreenBounds().contains(e.getScreenPosition())) infoButton_.reset();
}

void DataViewHover::exitedCell(const juce::MouseEvent &e) { leave(e, true); }

void DataViewHover::mouseMove(const juce::MouseEvent &e) {
  // Over a cell component the cell itself tells where the mouse is.
  if (e.eventComponent && e.eventComponent->findParentComponentOfClass<DataTableComponent>()) return;
  // findParentComponentOfClass starts at the parent, so the cell component itself needs this
  // second test.
  if (dynamic_cast<DataTableComponent *>(e.eventComponent)) return;
  hoverAt(e);
}

void DataViewHover::mouseExit(const juce::MouseEvent &e) {
  juce::TableListBox *table = owner_.getTable();
  // Moving from the table onto one of its children also counts as an exit, but the mouse is still
  // inside the table's bounds.
  if (table && table->getLocalBounds().contains(e.getEventRelativeTo(table).getPosition())) return;
  leave(e, row_ >= 0);
}
