/*
 * Sorts the key presses of a data view's table into those it consumes and those it lets through,
 * and reports focus changes to the client. keyPressed finds the last selected row, leaves Return
 * and the navigation and delete keys alone, and hands the rest to otherKeyPressedInSection, which
 * collects typed text for jdataview_keynavigate. Return takes a separate path, through
 * returnKeyPressed to the cell components.
 */
#include "dataview/DataViewKeys.h"

#include <string>

#include "dataview/DataTableComponent.h"
#include "dataview/DataViewComponent.h"
#include "dataview/jdataview.h"
#include "zel/host/symbols.h"
#include "zel/object_method.h"

namespace {

t_jdataview *viewOf(DataViewComponent &c) { return reinterpret_cast<t_jdataview *>(c.getDataView()); }

}  // namespace

void DataViewKeys::focusChanged() {
  // Passing true counts focus held by a child, so moving focus between the table and a cell inside
  // it is no change.
  const bool has = owner_.hasKeyboardFocus(true);
  if (has == hadFocus_) return;
  hadFocus_ = has;
  if (juce::TableListBox *table = owner_.getTable()) table->repaint();
  if (!owner_.getDataView() || !viewOf(owner_)->keyfocusable) return;
  if (t_object *cl = owner_.getClient()) object_method(cl, has ? ps_focusgained : ps_focuslost, owner_.getPatcherView());
}

void DataViewKeys::returnKeyPressed(int last) {
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  if (!owner_.getDataView() || !owner_.getTable() || !owner_.rowToSectionAndRow(last, &s, &row) || row < 0) return;
  returnKeyPressedInSection(s, row);
}

// Return on a selected row: the return key column's cell, else the first cell that takes it.
void DataViewKeys::returnKeyPressedInSection(t_jdv_section *s, t_atom_long row) {
  juce::TableListBox *table = owner_.getTable();
  if (!owner_.getDataView() || !table || !owner_.isSectionRowSelected(s, row)) return;
  auto cellOf = [&](int id) { return dynamic_cast<DataTableComponent *>(owner_.getSectionCellComponent(s, id, row)); };
  if (t_jcolumn *rc = viewOf(owner_)->returnkeycolumn) {
    // A set return key column is final: if its cell has no component or declines the key, no other
    // column is tried.
    if (DataTableComponent *cell = cellOf(rc->id)) cell->returnKeyPressed();
    return;
  }
  auto &header = table->getHeader();
  // A cell's returnKeyPressed may run code that deletes the view. The loop tests self before
  // touching the header again.
  juce::Component::SafePointer<DataViewComponent> self(&owner_);
  for (int i = 0, n = header.getNumColumns(true); i < n && self; ++i)
    if (DataTableComponent *cell = cellOf(header.getColumnIdOfIndex(i, true)); cell && cell->returnKeyPressed()) return;
}

bool DataViewKeys::otherKeyPressedInSection(const juce::KeyPress &key, t_jdv_section *s) {
  t_object *dataview = owner_.getDataView();
  if (!dataview) return false;
  // The exact counter: the approximate one stands still while no message
  // runs, and a pause would not count.
  const uint32_t now = juce::Time::getMillisecondCounter();
  // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFF00 to 0x64 is 356 ms.
  // Letters at 5000 and 5600 join up, while one at 6700 comes 1100 ms later and starts afresh.
  if (now - lastKeyTime_ > 1000) {
    typeAhead_.clear();
    char empty[1] = "";
    jdataview_keynavigate(dataview, empty);
  }
  if (key.getKeyCode() == juce::KeyPress::tabKey) return true;
  // With no selected row s is null, and Space falls through to return false.
  if (key.getKeyCode() == juce::KeyPress::spaceKey && s) return true;
  const juce::juce_wchar ch = key.getTextCharacter();
  // Keys without a printable character fail this test and do not extend the pause timer. Typed
  // characters are used but still return false.
  if (ch > ' ' && !juce::CharacterFunctions::isWhitespace(ch)) {
    typeAhead_ += juce::String::charToString(ch);
    lastKeyTime_ = now;
    std::string text = typeAhead_.toStdString();
    jdataview_keynavigate(dataview, text.data());
  }
  return false;
}

bool DataViewKeys::keyPressed(const juce::KeyPress &key) {
  juce::TableListBox *table = owner_.getTable();
  if (!owner_.getDataView() || !table || ignoreKeys_) return false;
  const int last = table->getLastRowSelected();
  t_jdv_section *s = nullptr;
  t_atom_long row = -1;
  const bool onRow = last >= 0 && owner_.rowToSectionAndRow(last, &s, &row);
  if (!onRow) {
    if (key.getKeyCode() == juce::KeyPress::returnKey) return false;
    return otherKeyPressedInSection(key, nullptr);
  }
  const int code = key.getKeyCode();
  // Returning here also keeps these keys from resetting the type-ahead text.
  if (code == juce::KeyPress::returnKey || code == juce::KeyPress::upKey || code == juce::KeyPress::downKey ||
      code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey || code == juce::KeyPress::pageUpKey ||
      code == juce::KeyPress::pageDownKey || code == juce::KeyPress::homeKey || code == juce::KeyPress::endKey)
    return false;
  return otherKeyPressedInSection(key, s);
}
