// The small interface boxes in real patcher views: a patcher, views shown
// in windows (locked, so the boxes get the mouse), the box views and the
// objects' clients, which log what they are told.
#pragma once

#include <string>
#include <vector>

#include "app/zelapp_interfaces.h"
#include "patcherview/BoxComponent.h"
#include "tests/dataview/dataview_testing.h"

namespace zel::test::dataview {

class UiBoxesTest : public DataViewTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A box of the patcher made from the JSON of its "box" entry.
  t_object *box(const std::string &json);
  // A view of the patcher in a window, locked unless asked.
  t_object *show(bool locked = true);
  void closeView(t_object *pv);
  BoxComponent *boxView(t_object *pv, t_object *box);
  // Box coordinates to the box view's own.
  static juce::Point<int> at(BoxComponent &v, double bx, double by);
  juce::Colour pixel(BoxComponent &v, double bx, double by);
  // A client attached to the object: every notification as "name" or
  // "name <symbol data>".
  void listen(t_object *o);
  std::vector<std::string> &heard() { return heard_; }
  long heardCount(const std::string &line) const;
  static void settle();

  t_object *patcher = nullptr;
  std::vector<t_object *> shown;
  std::vector<std::string> heard_;
  std::vector<t_object *> listeners;
  // The program's patcher services: the drawing code reads fills through them.
  zelapp_zelpatcher_interface patcherServices;
};

// Colour closeness, each channel within tolerance (0..255).
::testing::AssertionResult near(juce::Colour got, juce::Colour want, int tolerance = 3);

}  // namespace zel::test::dataview
