// The watchpoint tests' world: the program's service tables, the kernel in
// the editor edition with the interface classes started in order (the
// watchpoints' among them), JUCE's GUI, and a patcher of real object boxes
// joined by real cords. Messages go through the source box's real outlet.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/console/zelwindow.h"
#include "tools/tapviewer.h"
#include "tools/tapviewer_internal.h"
#include "zel/host/wiretap.h"
#include "zel/host/wiretap_records.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/zel.h"

namespace zel::test::watchpoints {

namespace wt = zel::tools::wiretap;

// Starts everything once for the program.
void startWorld();
// Runs the main thread's queues (main and system) until they are empty.
void drain();
// Message tracing through the application's trace commands.
void setTracing(bool on);

// A console row as the model holds it.
struct Row {
  long kind;
  t_object *object;
  t_atom_long badge;
  std::string text;
};
std::vector<Row> consoleRows();
void clearConsole();

class WatchpointTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An object box of the patcher from its text.
  t_object *objectBox(const char *text, double x, double y);
  // A cord from outlet 0 of source to inlet 0 of destination.
  t_object *connect(t_object *source, t_object *destination);
  // Sets the cord's "wiretap_info" and answers its watchpoint.
  t_object *watch(t_object *cord, t_atom_long id, t_atom_long flags);
  static wt::t_wiretap *tap(t_object *cord);
  // The source box's outlet 0.
  void *outletOf(t_object *box);

  t_object *patcher = nullptr;
  t_object *source = nullptr;
  t_object *destination = nullptr;
  t_object *cord = nullptr;
};

}  // namespace zel::test::watchpoints
