// The world of the box-hook tests: the kernel in the editor edition with the
// shell's internal-classes step (which puts the editor's box methods in
// place), real patcher windows, a MIDI layer with the loopback driver
// (inputs and outputs "Loop 1" and "Loop 2", letters a and b), a box class
// "bhrecord" that notes the numbers it is sent, and the port chooser shown
// as a real popup menu.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::boxhooks {

namespace ui = zel::test::ui;

// What one showing of the port chooser offered: its items ("" a separator,
// "!" before the checked one).
struct ChooserShown {
  std::vector<std::string> items;
};

class BoxHooks : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A patcher from the JSON of its boxes and cords, shown in its window.
  t_object *shownPatcher(const std::string &boxes, const std::string &lines = "");
  // The box entry of an object box with the text at the point.
  static std::string objectBox(const std::string &id, const std::string &text, double x, double y);
  static std::string cord(const std::string &from, long outlet, const std::string &to, long inlet);
  static t_object *boxOf(t_object *patcher, const char *id);
  static t_object *objectOf(t_object *patcher, const char *id);
  static long boxCount(t_object *patcher);

  // The entries of the object's own context-menu method.
  static std::vector<std::string> entries(t_object *x);
  static void choose(t_object *x, long index);
  static std::string portName(t_object *midibox);

  // Numbers a "bhrecord" box heard, and forgets them.
  std::vector<std::string> heard();
  // Puts a note-on on an input port (0 or 1) and polls the scheduler.
  void noteOn(int port, int pitch);

  // Runs the action on the newest popup menu window once one shows.
  static void whenMenuOpens(std::function<void(juce::Component &)> action);
  // The text and id of each item of a shown menu window, read through the
  // menu's hover hook as the mouse passes over it.
  static std::vector<std::pair<std::string, int>> itemTexts(juce::Component &window);
  // Points at the item with the text in a shown menu window and takes it
  // with Return; false when there is none.
  static bool pickItem(juce::Component &window, const std::string &text);
  static void settle();

  t_midiportinfo *in[2] = {nullptr, nullptr};
  std::vector<t_object *> patchers;
  TestConsole console;
};

// What the port chooser showed, newest last.
std::vector<ChooserShown> &choosersShown();

}  // namespace zel::test::boxhooks
