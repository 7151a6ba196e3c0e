// The keys and the keyboard focus of a data view's table: type-ahead, Tab
// and Space (the table itself handles arrows), Return through the cells, and
// the client told when the focus comes and goes. Main thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

#include "dataview/jdataview_internal.h"

class DataViewComponent;

class DataViewKeys {
 public:
  explicit DataViewKeys(DataViewComponent &owner) : owner_(owner) {}

  bool keyPressed(const juce::KeyPress &key);
  bool otherKeyPressedInSection(const juce::KeyPress &key, t_jdv_section *s);
  void returnKeyPressed(int lastRowSelected);
  void returnKeyPressedInSection(t_jdv_section *s, t_atom_long row);
  void focusChanged();
  // A view that takes no key focus leaves its keys to the patcher.
  void setIgnoreKeys(bool ignore) { ignoreKeys_ = ignore; }

 private:
  DataViewComponent &owner_;
  uint32_t lastKeyTime_ = 0;
  juce::String typeAhead_;
  bool ignoreKeys_ = false;
  bool hadFocus_ = false;
};
