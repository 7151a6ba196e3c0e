// "testdialog" as a person sees it: the program's text dialog shows the
// message and the initial text; what is typed and the button pressed come
// back on the console.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

#include "app/zelobj_internal.h"
#include "platform/cocoa_utils.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"
#include "tests/uikit/dialog_testing.h"
#include "uikit/jdialog.h"
#include "zel/jdialog.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
using namespace zel::test::dialogs;

// Only the first slot is filled, with the platform's text dialog; the other three panel functions
// stay null.
const zel::uikit::dialogs::PanelFunctions kPlatformText = {cocoa_utils_textdialog, nullptr, nullptr, nullptr};

class TestDialogUi : public zel::test::SchedTest {
 protected:
  // The installed panels are remembered before they are replaced, since TearDown needs them to
  // undo the change. Suppression is switched off last, so the dialog really appears.
  void SetUp() override {
    SchedTest::SetUp();
    ui::startGui();
    m_obj_init();
    before = zel::uikit::dialogs::installedPanels();
    zel::uikit::dialogs::installPanels(&kPlatformText);
    jdialog_setsuppress(0);
  }
  // The old panels go back first, then the message loop runs for a while so that pending GUI work
  // is done before the kernel is taken down.
  void TearDown() override {
    zel::uikit::dialogs::installPanels(before);
    ui::pump(20);
    SchedTest::TearDown();
  }
  const zel::uikit::dialogs::PanelFunctions *before = nullptr;
};

// Filled in by the modal callback and checked after the message returns. If no dialog ever
// appears, shown stays false and the test says so.
struct Seen {
  bool shown = false;
  juce::StringArray buttons;
  juce::String field;
};

TEST_F(TestDialogUi, TypedTextAndTheButtonArePosted) {
  struct Case {
    const char *typed;  // null: the field is left as it is
    const char *press;
    std::vector<std::string> lines;
  } cases[] = {
      {"new words", "OK", {"result is 1", "and text is new words"}},
      {nullptr, "OK", {"result is 1", "and text is start"}},
      {"ignored", "Cancel", {"result is 0"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.press);
    Seen seen;
    // The callback has to be in place before the message is sent, because the results are checked
    // as soon as that call returns. It holds seen by reference, so seen must outlive it, while the
    // case is copied.
    whenModal([&seen, c](juce::Component &d) {
      seen.shown = true;
      seen.buttons = buttonTexts(d);
      // Read-only and hidden editors are passed over, so an editor that merely displays the
      // message is not taken for the input field.
      auto *field = findChild<juce::TextEditor>(d, [](juce::TextEditor &t) { return !t.isReadOnly() && t.isShowing(); });
      if (field) {
        // The text is noted before any typing, which is why "start" is expected in all three
        // cases, even where something else is typed.
        seen.field = field->getText();
        if (c.typed) {
          field->grabKeyboardFocus();
          // Command-A selects the initial text so that the typed characters replace it. Without it
          // "new words" would be mixed with "start".
          ui::keyPress(*field, juce::KeyPress('a', juce::ModifierKeys::commandModifier, 0));
          for (juce::juce_wchar ch : juce::String(c.typed)) ui::keyPress(*field, juce::KeyPress((int)ch, {}, ch));
        }
      }
      ui::saveSnapshotIfAsked(d, "testdialog");
      press(d, c.press);
    });
    zel::test::TestConsole console;
    t_atom args[2];
    atom_setsym(args, gensym("Say something"));
    atom_setsym(args + 1, gensym("start"));
    object_method_typed(&zel::app::instance()->ob, gensym("testdialog"), 2, args, nullptr);
    std::vector<std::string> lines;
    for (const auto &l : console.take()) lines.push_back(l.text);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.buttons, juce::StringArray({"OK", "Cancel"}));
    EXPECT_EQ(seen.field, "start");
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
