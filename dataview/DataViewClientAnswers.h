// Which optional messages a data view's client answers. Asked once per
// client and kept until the client changes: the table asks for every painted
// row and cell, and a look-up of the client's method table each time costs
// more than the painting it decides. Main thread only.
#pragma once

#include <utility>
#include <vector>

#include "zel/zel_types.h"

class DataViewClientAnswers {
 public:
  // The fixed messages the table asks about.
  enum Message {
    getRowColour,
    getCellColour,
    getCellTextLength,
    getCellDefaultValue,
    hasPaintOverChildren,
    selected,
    doubleClick,
    selectedRow,
    unselected,
    messageCount
  };

  bool answers(t_object *client, Message m);
  // A message a column names (its text style message, say).
  bool answers(t_object *client, t_symbol *msg);

 private:
  void follow(t_object *client);

  t_object *client_ = nullptr;
  void *clientClass_ = nullptr;
  signed char fixed_[messageCount] = {};  // 0 not asked yet, 1 answers, -1 does not
  std::vector<std::pair<t_symbol *, bool>> named_;
};
