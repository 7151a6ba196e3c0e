// The world of the canvas tests: the kernel and JUCE started once, a real
// patcher with boxes of a test class (or placeholders, which grow inlets and
// outlets for cords), a view object with its canvas shown in a window on
// Xvfb, and a client attached to the view that records what it hears.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::canvas {

// What the test box objects heard: "newpatcherview", "patcherview_vis",
// "boxscreenrectchanged".
std::vector<std::string> &boxLog();
// When set, test boxes answer "noautolockunselected" with 1.
bool &refuseAutoLock();

// A client of the view: every notification, with the attribute's name
// after "attr_modified".
struct Client {
  t_object ob;
  std::vector<std::string> *heard;
};

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A patcher with no boxes.
  t_object *patcher();
  // A box of the test class with the rectangle and further JSON entries.
  t_object *box(t_object *p, double x, double y, double w, double h, const std::string &extra = "");
  // A box of any registered box class.
  t_object *boxOfClass(t_object *p, const char *zelclass, double x, double y, double w, double h,
                       const std::string &extra = "");
  // A placeholder box, which grows the inlets and outlets cords ask for.
  t_object *placeholder(t_object *p, double x, double y, double w = 40, double h = 20);
  t_object *connect(t_object *p, t_object *from, t_object *to);
  // The view of the patcher, its canvas shown in a window of the size.
  t_patcherview *view(t_object *p, int width = 400, int height = 300);
  PatcherComponent &canvas() { return *view_->canvas; }
  // A client attached to the view.
  void attachClient();
  long heardCount(const std::string &what) const;
  void clearHeard() { heard_.clear(); }
  // Runs the message loop until no component animates any more.
  static void settle();
  // Runs the system queue, where the bounds updater waits.
  static void runBoundsUpdater();
  BoxComponent *viewOf(t_object *box) { return canvas().boxComponentFromBox(box); }
  PatchlineComponent *viewOfCord(t_object *cord) { return canvas().lineComponentFromLine(cord); }
  static t_atom obj(t_object *o) {
    t_atom a;
    atom_setobj(&a, o);
    return a;
  }
  void select(std::vector<t_object *> boxes);
  void setLong(const char *attr, long v) { object_attr_setlong(&view_->ob, gensym(attr), v); }

  t_patcherview *view_ = nullptr;
  std::unique_ptr<juce::Component> window_;
  std::vector<std::string> heard_;
  Client *client_ = nullptr;
  std::vector<t_object *> patchers_;
  TestConsole console_;
};

}  // namespace zel::test::canvas
