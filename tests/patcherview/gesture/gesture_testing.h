// The world of the canvas gesture tests: a patcher with boxes of a test
// class (inlet and outlet counts chosen per box) shown by a view in its own
// window, mouse events through that window's peer, a listener on the canvas
// that records what it is told, and a client of the view.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::gesture {

// What the test boxes' objects heard ("mousedown", "mouseup", ...).
std::vector<std::string> &objectLog();

// Records every listener call by name, with its own tag.
class RecordingListener : public PatcherComponentListener {
 public:
  RecordingListener(std::vector<std::string> &log, std::string tag) : log_(log), tag_(std::move(tag)) {}
  void mouseEnterOutletArea(PatcherComponent *) override { put("enteroutlet"); }
  void mouseExitOutletArea(PatcherComponent *) override { put("exitoutlet"); }
  void mouseEnterInletArea(PatcherComponent *) override { put("enterinlet"); }
  void mouseExitInletArea(PatcherComponent *) override { put("exitinlet"); }
  void mouseConnectBegin(PatcherComponent *) override { put("connectbegin"); }
  void mouseConnectEnd(PatcherComponent *) override { put("connectend"); }
  void mouseDownOverBox(PatcherComponent *) override { put("downoverbox"); }
  void mouseUpOverBox(PatcherComponent *) override { put("upoverbox"); }
  void mouseDownOverLine(PatcherComponent *) override { put("downoverline"); }
  void mouseUpOverLine(PatcherComponent *) override { put("upoverline"); }
  void sizeOpenRectBegin(PatcherComponent *) override { put("sizeopenrectbegin"); }
  void sizedOpenRect(PatcherComponent *) override { put("sizedopenrect"); }
  void sizeOpenRectEnd(PatcherComponent *) override { put("sizeopenrectend"); }

 private:
  void put(const char *what) { log_.push_back(tag_.empty() ? what : tag_ + " " + what); }
  std::vector<std::string> &log_;
  std::string tag_;
};

// The objects in address order, for comparing sets.
std::vector<t_object *> sorted(std::vector<t_object *> v);

struct Client {
  t_object ob;
  std::vector<std::string> *heard;
};

class GestureTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  t_object *patcher();
  // A box of the test class with that many inlets and outlets.
  t_object *box(double x, double y, double w, double h, int inlets = 1, int outlets = 1,
                const std::string &extra = "");
  // A box whose object answers "testdragoverfeedback" with 1.
  t_object *dropTargetBox(double x, double y, double w, double h);
  // A box of a class with the font attributes, at that font size; with
  // textOnly a text box whose height follows its text.
  t_object *fontBox(double x, double y, double w, double h, double fontsize, bool textOnly = false);
  // A box showing "hello" in a text field that can be edited while the view
  // is unlocked. Its object opts out of the auto-lock, so that a click in
  // an auto-locked view selects it; with wantsDoubleClicks its class has a
  // "mousedoubleclick" method (recorded in objectLog()).
  t_object *textBox(double x, double y, double w, bool wantsDoubleClicks = false);
  bool editing(t_object *b);
  t_object *connect(t_object *from, long outlet, t_object *to, long inlet);
  // Shows the patcher in a view of its own window.
  void show(bool locked = false);
  PatcherComponent &canvas() { return *view_->canvas; }
  juce::Component &content() { return *canvas().getContentComponent(); }
  t_object *viewObject() { return &view_->ob; }
  t_object *controller();
  BoxComponent *viewOf(t_object *b) { return canvas().boxComponentFromBox(b); }
  PatchlineComponent *viewOfCord(t_object *c) { return canvas().lineComponentFromLine(c); }

  // Content pixel of a patcher point.
  juce::Point<int> px(double x, double y);
  // The middle of an inlet or outlet in patcher coordinates, inside the box.
  juce::Point<double> ioCentre(t_object *b, long index, bool outlet);
  // Mouse through the window's peer at patcher points; the component under
  // the point gets the event, as with a real mouse.
  void move(double x, double y, juce::ModifierKeys mods = {});
  void press(double x, double y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
  void drag(double x, double y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);
  void release(double x, double y, juce::ModifierKeys mods = {});
  void click(double x, double y, juce::ModifierKeys mods = {});
  // A second input source: touch number index at a patcher point, down
  // (pressed) or up.
  void touch(int index, double x, double y, bool down);
  // Moves in steps from one point to another with the button held.
  void dragPath(double x0, double y0, double x1, double y1, int steps,
                juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier);

  std::vector<t_object *> selectedBoxes();
  std::vector<t_object *> selectedLines();
  std::vector<t_object *> cords();
  std::string undoName();
  long heardCount(const std::string &what) const;
  // Runs the message loop until no cord is retracting.
  void settle();

  static juce::ModifierKeys mods(int flags) { return juce::ModifierKeys(flags); }
  static constexpr int LEFT = juce::ModifierKeys::leftButtonModifier;
  static constexpr int RIGHT = juce::ModifierKeys::rightButtonModifier;
  static constexpr int SHIFT = juce::ModifierKeys::shiftModifier;
  static constexpr int COMMAND = juce::ModifierKeys::commandModifier;
  static constexpr int OPTION = juce::ModifierKeys::altModifier;

  t_object *patcher_ = nullptr;
  // The type of the outlets of the boxes box() makes ("signal"), none when
  // null.
  const char *outletType = nullptr;
  t_patcherview *view_ = nullptr;
  Client *client_ = nullptr;
  std::vector<std::string> heard_;
  std::vector<std::string> told_;
  TestConsole console_;
};

}  // namespace zel::test::gesture
