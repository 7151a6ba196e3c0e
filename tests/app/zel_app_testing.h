// Helpers for the application object's tests: a fixture that starts the
// kernel parts and the application object once, answers alerts through the
// platform hook (recording what was asked), and a recorder object that
// notes every message and notification it gets.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_neighbours_internal.h"
#include "app/zelobj_internal.h"
#include "platform/alert_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {

// One message or notification a recorder got.
struct Heard {
  std::string selector;  // "notify:<message>:<attribute>" for notifications
  std::vector<std::string> args;
};

// A nobox object that records what it gets; bind it to a name to hear
// replies, attach it to hear notifications.
t_object *newRecorder();
std::vector<Heard> &heard(t_object *recorder);
// A window owner with a "dirty" attribute, made dirty.
t_object *newDirtyOwner();

class ZelApp : public SchedTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  t_zelobj *app() { return zel::app::instance(); }
  t_object *appObject() { return &app()->ob; }
  // Sends a message with atoms parsed from text, as a message box would.
  void send(const std::string &text);
  t_symbol *sym(const char *s) { return gensym(s); }

  // Alerts answered with this button (1 to 3); what they asked.
  int answer = 1;
  std::vector<zel::platform::AlertRequest> alerts;
  std::vector<t_object *> owned;
};

}  // namespace zel::test
