// The text-entry alert under Xvfb: what it shows for each set of flags and
// what pressing its buttons answers, the typed text, the check box and the
// field's selection on first showing.
#include <gtest/gtest.h>

#include <string>

#include "platform/cocoa_utils.h"
#include "tests/platform/panel_testing.h"
#include "zel/jdialog.h"
#include "zel/sysmem.h"

using t_symbol_translator = t_symbol *(*)(t_symbol *s);
// Declared at global scope on purpose. Inside the unnamed namespace below it would name another
// function, one that has no definition.
void symbol_settranslator(t_symbol_translator translator);

namespace {

using namespace zel::test::panels;

// The alert can also hold a read-only editor for its explanatory text, so editability tells the
// two apart. Null means that no entry field is on show.
juce::TextEditor *fieldOf(juce::Component &d) {
  return findChild<juce::TextEditor>(d, [](juce::TextEditor &t) { return !t.isReadOnly() && t.isShowing(); });
}
juce::ToggleButton *checkOf(juce::Component &d) {
  return findChild<juce::ToggleButton>(d, [](juce::ToggleButton &t) { return t.isShowing(); });
}

// What the callback records while the alert is up. The defaults stand for an alert that did not
// appear, so a missed callback cannot pass as a result.
struct Seen {
  bool shown = false;
  juce::StringArray buttons;
  bool field = false;
  juce::juce_wchar passwordChar = 0;
  bool check = false;
  juce::String checkTitle;
  bool checkOn = false;
  int stateWhileShown = -1;
};

struct Case {
  const char *name;
  long flags;
  char stateIn;                   // -1: no state given
  const char *press;              // the button pressed
  const char *typed;              // typed into the field first, or null
  bool tick;                      // clicks the check box first
  juce::StringArray buttons;      // shown, left to right
  long result;
  const char *text;               // the text answered, null for none
  int stateOut;                   // -1: not looked at
};

class TextDialog : public PanelTest {};

// The table gives the meaning of the flags and answers. 0 is Cancel, 1 is OK or Yes, 2 is No. Text
// comes back only when an alert with a field is confirmed; a cancelled one or one without a field
// answers null, even if something was typed.
TEST_F(TextDialog, EachSetOfFlags) {
  const Case cases[] = {
      {"plain cancelled", 0, -1, "Cancel", "typed", false, {"OK", "Cancel"}, 0, nullptr, -1},
      {"plain confirmed", 0, -1, "OK", "typed", false, {"OK", "Cancel"}, 1, "typed", -1},
      {"no field", 0x04, -1, "OK", nullptr, false, {"OK", "Cancel"}, 1, nullptr, -1},
      {"yes no cancel: no", 0x10, -1, "No", nullptr, false, {"Yes", "No", "Cancel"}, 2, nullptr, -1},
      {"yes no cancel: cancel", 0x10, -1, "Cancel", nullptr, false, {"Yes", "No", "Cancel"}, 0, nullptr, -1},
      {"yes no only", 0x40, -1, "Yes", nullptr, false, {"Yes", "No"}, 1, "initial", -1},
      {"no cancel", 0x08, -1, "OK", nullptr, false, {"OK"}, 1, "initial", -1},
      {"secure", 0x02, -1, "OK", "secret", false, {"OK", "Cancel"}, 1, "secret", -1},
      {"check box starting on, untick", 0x20, 1, "OK", nullptr, true, {"OK", "Cancel"}, 1, "initial", 0},
      {"check box starting off, tick", 0x20, 0, "Cancel", nullptr, true, {"OK", "Cancel"}, 0, nullptr, 1},
      {"state without check box", 0, 1, "OK", nullptr, false, {"OK", "Cancel"}, 1, "initial", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Seen seen;
    char state = c.stateIn;
    // The callback runs inside the dialog call below, while the two locals it refers to are still
    // alive.
    whenModal([&seen, &state, c](juce::Component &d) {
      seen.shown = true;
      seen.buttons = buttonTexts(d);
      juce::TextEditor *field = fieldOf(d);
      seen.field = field != nullptr;
      if (field) seen.passwordChar = field->getPasswordCharacter();
      if (juce::ToggleButton *box = checkOf(d)) {
        seen.check = true;
        seen.checkTitle = box->getButtonText();
        seen.checkOn = box->getToggleState();
        // Clicked after its starting state has been noted, so checkOn stays the value the caller
        // passed in.
        if (c.tick) ui::click(*box, box->getLocalBounds().getCentre());
      }
      // Read after the click: the caller's variable must still be 0 although the box has changed,
      // since its state is handed over only when the alert ends.
      seen.stateWhileShown = c.stateIn < 0 ? -1 : state;
      if (c.typed && field) typeInto(*field, c.typed);
      if (std::string(c.name) == "plain confirmed") ui::saveSnapshotIfAsked(d, "text_dialog");
      press(d, c.press);
    });
    // A pointer that is neither null nor usable. If it is null afterwards, the call itself has
    // cleared it.
    char *text = reinterpret_cast<char *>(1);
    const long result = cocoa_utils_textdialog("Name the thing", "initial", "Ask again", c.flags, &text,
                                               c.stateIn < 0 ? nullptr : &state);
    // Without an alert the recorded values mean nothing, so the test stops here.
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.buttons, c.buttons);
    EXPECT_EQ(seen.field, !(c.flags & 0x04));
    // 0x2022 is the Unicode bullet; 0 means the characters are shown as typed.
    EXPECT_EQ(seen.passwordChar, (c.flags & 0x02) ? 0x2022 : 0);
    EXPECT_EQ(seen.check, (c.flags & 0x20) != 0);
    if (seen.check) {
      EXPECT_EQ(seen.checkTitle, "Ask again");
      EXPECT_EQ(seen.checkOn, c.stateIn > 0);
    }
    if (c.stateIn >= 0) {
      EXPECT_EQ(seen.stateWhileShown, 0) << "the state is 0 while the alert runs";
      // The box's state comes back on Cancel too: the row that ticks and cancels expects 1.
      // Without a check box an incoming 1 ends as 0.
      EXPECT_EQ(state, c.stateOut);
    }
    EXPECT_EQ(result, c.result);
    if (c.text) {
      ASSERT_NE(text, nullptr);
      EXPECT_STREQ(text, c.text);
      // The answered text belongs to the caller, who has to release it with this function.
      sysmem_freeptr(text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
}

TEST_F(TextDialog, WithoutAFieldTheTextShowsUnderTheMessage) {
  juce::String shownText;
  whenModal([&](juce::Component &d) {
    if (auto *block = findChild<juce::TextEditor>(d, [](juce::TextEditor &t) { return t.isReadOnly(); }))
      shownText = block->getText();
    press(d, "OK");
  });
  char *text = nullptr;
  // With 0x04 the second string is no longer an initial value. It moves into a read-only block,
  // and the answered text stays null.
  EXPECT_EQ(cocoa_utils_textdialog("Question", "The explanation", nullptr, 0x04, &text, nullptr), 1);
  EXPECT_EQ(shownText, "The explanation");
}

TEST_F(TextDialog, TheInitialTextIsSelectedOnceOnFirstShowing) {
  juce::Range<int> first, later;
  whenModal([&](juce::Component &d) {
    juce::TextEditor *field = fieldOf(d);
    juce::ToggleButton *box = checkOf(d);
    // The check box is here as a second place for the focus to go; without both controls the steps
    // below cannot run.
    if (!field || !box) return;
    ui::pumpUntil([&] { return field->hasKeyboardFocus(false); });
    first = field->getHighlightedRegion();
    // Focus away and back: the selection is not made again.
    ui::keyPress(*field, juce::KeyPress(juce::KeyPress::rightKey));
    // The right arrow has just collapsed the selection. Taking the focus away and clicking back
    // into the field gives it a second gain of focus, the moment at which a repeated select-all
    // would show.
    box->grabKeyboardFocus();
    ui::pump(50);
    // Near the left edge and halfway down, which lands inside the field whatever its height.
    ui::click(*field, {4, field->getHeight() / 2});
    ui::pump(50);
    later = field->getHighlightedRegion();
    press(d, "Cancel");
  });
  char state = 0;
  cocoa_utils_textdialog("Name", "initial", "box", 0x20, nullptr, &state);
  // All seven letters of "initial".
  EXPECT_EQ(first, juce::Range<int>(0, 7));
  EXPECT_TRUE(later.isEmpty());
}

TEST_F(TextDialog, ReturnAnswersTheDefaultAndEscapeCancels) {
  // The key goes to the dialog as a whole, with no button picked, so Return has to find the
  // default button itself.
  whenModal([](juce::Component &d) { ui::keyPress(d, juce::KeyPress(juce::KeyPress::returnKey)); });
  char *text = nullptr;
  EXPECT_EQ(cocoa_utils_textdialog("Name", "kept", nullptr, 0, &text, nullptr), 1);
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text, "kept");
  sysmem_freeptr(text);
  whenModal([](juce::Component &d) { ui::keyPress(d, juce::KeyPress(juce::KeyPress::escapeKey)); });
  // The variable still holds the pointer just freed. The cancelled call must overwrite it with
  // null, or the caller would be left with a dangling one.
  EXPECT_EQ(cocoa_utils_textdialog("Name", "kept", nullptr, 0, &text, nullptr), 0);
  EXPECT_EQ(text, nullptr);
}

// Stands in for a loaded translation table: null means that it has no entry for the text.
t_symbol *french(t_symbol *s) {
  const std::string t = s->s_name;
  if (t == "OK") return gensym("D'accord");
  if (t == "Cancel") return gensym("Annuler");
  if (t == "Yes") return gensym("Oui");
  if (t == "No") return gensym("Non");
  return nullptr;
}

TEST_F(TextDialog, ButtonTitlesGoThroughTheTranslationTable) {
  // The translator applies to the whole process, so it is removed before the expectations.
  symbol_settranslator(french);
  juce::StringArray first, second;
  whenModal([&](juce::Component &d) {
    first = buttonTexts(d);
    // The buttons must be pressed by their translated titles, while the answers below stay the
    // same numbers as in English: 0 for Cancel and 2 for No.
    press(d, "Annuler");
  });
  const long a = cocoa_utils_textdialog("Name", "", nullptr, 0, nullptr, nullptr);
  whenModal([&](juce::Component &d) {
    second = buttonTexts(d);
    press(d, "Non");
  });
  const long b = cocoa_utils_textdialog("Name", "", nullptr, 0x10, nullptr, nullptr);
  symbol_settranslator(nullptr);
  EXPECT_EQ(first, juce::StringArray({"D'accord", "Annuler"}));
  EXPECT_EQ(second, juce::StringArray({"Oui", "Non", "Annuler"}));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 2);
}

}  // namespace
