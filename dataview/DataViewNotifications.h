// The model's notifications as a table: one fixed symbol per notification,
// made once, to the handler that changes the table. A notification is one
// look-up of its symbol, not a string built and compared with every name.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "zel/zel_types.h"

class DataViewComponent;

namespace zel::dataview {

// What the component does after a handler: update the table's rows, repaint
// it whole, pass the notification on to the data view's own listeners.
struct NotificationOutcome {
  bool update = false;
  bool repaintAll = false;
  bool passOn = true;
};

using NotificationHandler = void (*)(DataViewComponent &, void *data, NotificationOutcome &);

// The handler of a notification; null for one the table does not know.
NotificationHandler notificationHandler(t_symbol *name);

// The newest notifications a component was told, for its tests: a fixed
// ring, so a long-lived view keeps no history and a notification costs no
// allocation.
class NotificationRecord {
 public:
  static constexpr size_t limit = 256;
  void add(t_symbol *name, void *data);
  // Oldest first: the name and the argument.
  std::vector<std::pair<std::string, void *>> entries() const;
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }

 private:
  std::array<std::pair<t_symbol *, void *>, limit> ring_{};
  size_t next_ = 0, size_ = 0;
};

}  // namespace zel::dataview
