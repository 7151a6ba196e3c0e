// The markup tests' world: the kernel in the editor edition with the
// patcher, patcher view and markup classes, a patcher whose views open in
// windows, and a recorder object that logs what reaches it: messages from
// a markup box's outlet, listener calls and ";"-receiver messages, each as
// one line of text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "patcherview/BoxComponent.h"
#include "tests/support/test_console.h"
#include "texteditor/markup/markup.h"

namespace zel::test::markup {

class MarkupTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A markup box made from the JSON of its "box" entry.
  t_markup *box(const std::string &json = R"({"zelclass":"markup","patching_rect":[10,10,300,200]})");
  // A locked view of the patcher in a window.
  t_object *show();
  void closeView(t_object *pv);
  BoxComponent *boxView(t_object *pv, t_object *b);
  MarkupComponent *componentIn(t_object *pv, t_markup *b);
  // A message typed into the box, e.g. "set <b>x</b>".
  void send(t_markup *b, const std::string &message);
  static void settle();

  // Recorders: connected to outlets, set as listeners or bound to names;
  // each logs into its own list. A message logs as "selector(arguments)".
  t_object *recorder(int index = 0);
  std::vector<std::string> &heard(int index = 0) { return heard_[index]; }
  // Clicks the link through the window's peer.
  void clickLink(MarkupComponent *c, int index);

  std::vector<std::string> errors() const;

  TestConsole console;
  t_object *patcher = nullptr;
  std::vector<t_object *> shown;
  std::vector<std::string> heard_[2];
  t_object *recorder_[2] = {nullptr, nullptr};
  zelapp_zelpatcher_interface patcherServices;
};

}  // namespace zel::test::markup
