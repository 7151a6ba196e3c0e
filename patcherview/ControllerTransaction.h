// One undoable step of a patcher's controller, held by the gesture that
// makes it: opened by the constructor, closed once by end() or cancel(), or
// by the destructor when neither ran (the steps so far are kept). A canvas
// without a controller holds none. Message thread only.
#pragma once

#include "zel/zel_types.h"

class ControllerTransaction {
 public:
  enum class Name { Text, Localized, Command };

  // Text: the name as given; Localized: a key of the translated names;
  // Command: the menu command's name.
  ControllerTransaction(t_object *controller, const char *text);
  ControllerTransaction(t_object *controller, t_symbol *name, Name kind);
  ~ControllerTransaction();
  ControllerTransaction(const ControllerTransaction &) = delete;
  ControllerTransaction &operator=(const ControllerTransaction &) = delete;

  /** Closes the step with what it changed. */
  void end();
  /** Closes the step; rollback takes back what it changed. */
  void cancel(bool rollback);
  /** A new localized name for the step while it is open. */
  void rename(t_symbol *name);
  bool isOpen() const { return controller_ != nullptr; }

 private:
  t_object *controller_;
};
