// A first message as a person sends one, with the program's start-up file
// and classes: "m" makes a message box at the pointer and "n" an object
// box, both typed in place; two drags connect them to "+ 5" and "print";
// locked, a click on the message box prints the sum in the console.
#include <filesystem>
#include <string>

#include "app/startupitems.h"
#include "objects/message/internals.h"
#include "patcherview/BoxComponent.h"
#include "tests/patcherview/gesture/gesture_testing.h"
#include "tests/patcherview/gesture/program_text.h"
#include "tests/support/ui_x11.h"
#include "zel/host/console.h"

namespace zel::test::gesture {
namespace {

class MessageBoxRoad : public GestureTest {
 protected:
  void SetUp() override {
    GestureTest::SetUp();
    text_ = std::make_unique<ProgramText>();
    preferences_setlong("patchingmechanics", 0);
    zel_internals_init();
    loadProgramStartupFolder();
  }
  void TearDown() override {
    GestureTest::TearDown();
    text_.reset();
  }
  void showFocused() {
    show(false);
    auto *top = canvas().getTopLevelComponent();
    ui::setInputFocus(ui::xWindowOf(*top));
    ui::pumpUntil([&] { return top->getPeer() && top->getPeer()->isFocused(); }, 5000);
    content().grabKeyboardFocus();
    ui::pumpUntil([&] { return content().hasKeyboardFocus(true); }, 3000);
  }
  // The system's pointer over a patcher point, as the single-key commands
  // read it.
  void pointAt(double x, double y) {
    const auto screen = content().localPointToGlobal(px(x, y));
    ui::xtestMoveTo(screen.x, screen.y);
    ui::pumpUntil([&] { return content().getMouseXYRelative() == px(x, y); }, 2000);
  }
  bool key(int code, juce::juce_wchar ch = 0) {
    juce::Component *target = juce::Component::getCurrentlyFocusedComponent();
    const bool handled = ui::keyPress(target ? *target : content(), juce::KeyPress(code, {}, ch));
    if (auto *peer = content().getPeer()) peer->handleKeyUpOrDown(false);
    return handled;
  }
  void type(const std::string &s) {
    for (char c : s) key((int)c, (juce::juce_wchar)c);
  }
  // A box typed after its key at a point; the box made.
  t_object *typed(char command, double x, double y, const std::string &text) {
    pointAt(x, y);
    EXPECT_TRUE(key(command, (juce::juce_wchar)command)) << command;
    BoxComponent *edited = canvas().getCurrentEditBox();
    EXPECT_NE(edited, nullptr) << command;
    if (!edited) return nullptr;
    t_object *box = edited->getObject();
    type(text);
    key(juce::KeyPress::returnKey);
    settle();
    // An object box is made anew from its text; the one at the point.
    for (t_object *b = jpatcher_get_firstobject(patcher_); b; b = jbox_get_nextobject(b)) {
      t_rect r{};
      jbox_get_patching_rect(b, &r);
      if (std::abs(r.x - x) < 1 && std::abs(r.y - y) < 1) return b;
    }
    return box;
  }
  void connectByDrag(t_object *from, t_object *to) {
    const auto out = ioCentre(from, 0, true), in = ioCentre(to, 0, false);
    press(out.x, out.y);
    dragPath(out.x, out.y, in.x, in.y, 6);
    release(in.x, in.y);
    settle();
  }
  std::unique_ptr<ProgramText> text_;
};

TEST_F(MessageBoxRoad, ATypedMessageConnectedToPlusFiveAndPrintPrintsTheSumWhenClicked) {
  patcher();
  showFocused();
  t_object *message = typed('m', 60, 40, "3");
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(object_classname(message), gensym("message"));
  t_object *plus = typed('n', 60, 110, "+ 5");
  ASSERT_NE(plus, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(plus)), gensym("+"));
  t_object *print = typed('n', 60, 180, "print");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(object_classname(jbox_get_object(print)), gensym("print"));

  connectByDrag(message, plus);
  connectByDrag(plus, print);
  ASSERT_EQ(cords().size(), 2u);

  // Locked as the menu's command locks it; a click sends "3".
  t_atom rv;
  object_method_typed(viewObject(), gensym("lock"), 0, nullptr, &rv);
  settle();
  ASSERT_NE(object_attr_getlong(viewObject(), gensym("locked")), 0);
  console_.take();
  t_rect r{};
  jbox_get_patching_rect(message, &r);
  click(r.x + r.width / 2, r.y + r.height / 2);
  settle();
  ui::saveSnapshotIfAsked(*canvas().getTopLevelComponent(), "messagebox-road");
  std::vector<std::string> printed;
  for (const ConsoleLine &line : console_.take()) {
    t_symbol *name = console_postname(line.source);
    printed.push_back(std::string(name ? name->s_name : "") + ": " + line.text);
  }
  EXPECT_EQ(printed, std::vector<std::string>{"print: 8"});

  // Locked, "m" makes no box.
  const long before = jpatcher_get_count(patcher_);
  pointAt(250, 250);
  key('m', 'm');
  settle();
  EXPECT_EQ(jpatcher_get_count(patcher_), before);
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
}

TEST_F(MessageBoxRoad, TheEditMenusNewMessageBoxOpensOneForTyping) {
  patcher();
  showFocused();
  pointAt(200, 120);
  t_atom rv;
  EXPECT_NE(object_commandenabled(viewObject(), gensym("newmessagebox")), 0);
  object_method_typed(viewObject(), gensym("newmessagebox"), 0, nullptr, &rv);
  // Made once the menu would have closed.
  ui::pumpUntil([&] { return canvas().getCurrentEditBox() != nullptr; }, 3000);
  BoxComponent *edited = canvas().getCurrentEditBox();
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(object_classname(edited->getObject()), gensym("message"));
  t_rect r{};
  jbox_get_patching_rect(edited->getObject(), &r);
  EXPECT_NEAR(r.x, 200, 1);
  EXPECT_NEAR(r.y, 120, 1);
  type("hi");
  key(juce::KeyPress::returnKey);
  settle();
  EXPECT_EQ(canvas().getCurrentEditBox(), nullptr);
  // Locked, the command is off.
  key(juce::KeyPress::escapeKey);
  object_attr_setlong(viewObject(), gensym("locked"), 1);
  settle();
  EXPECT_EQ(object_commandenabled(viewObject(), gensym("newmessagebox")), 0);
}

}  // namespace
}  // namespace zel::test::gesture
