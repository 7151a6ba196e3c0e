// The dialogs as a person meets them: the two-button alert and its
// callback, the text dialogs with their buttons, field and check box, the
// name-and-password dialog's layout and answers, the suppression switch, and
// the result lists of the open panel for several items.
#include "zel/jdialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "tests/uikit/dialog_testing.h"
#include "uikit/jdialog.h"
#include "uikit/NameAndPasswordContentComponent.h"
#include "zel/jcolor.h"
#include "zel/zel.h"

namespace {

namespace ui = zel::test::ui;
using namespace zel::test::dialogs;

// Every dialog test starts with the suppression switch off, because that switch outlives a single
// test. An alert test must wait for its callbacks before it returns: TearDown closes what is still
// open and pumps, and a late callback would write into an Answer that is gone.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | 0x20);
    ui::startGui();
    jdialog_setsuppress(0);
  }
  void TearDown() override {
    jdialog_cancel_async();
    jdialog_setsuppress(0);
    ui::pump(20);
  }
};

// ---- the two-button alert

struct Answer {
  int calls = 0;
  // -1 is a value no alert test expects, so a callback that never stored a result cannot pass for
  // an answer of 0.
  long result = -1;
  void *target = nullptr;
};

// target is the first argument given to jdialog_show2button_async, handed back unchanged. Counting
// the calls lets a test tell one answer from none or two.
void answered(void *target, long result) {
  auto *a = static_cast<Answer *>(target);
  ++a->calls;
  a->result = result;
  a->target = target;
}

TEST_F(Dialogs, TheTwoButtonAlertAnswersLaterThroughItsCallback) {
  struct Row {
    const char *how;
    long expected;
  } rows[] = {{"Save", 1}, {"Discard", 0}, {"cancel", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.how);
    Answer a;
    void *out = nullptr;
    // Returns 0 at once, which means the alert was opened and is not an answer; the answer comes
    // through answered(). The first button reports 1, the second reports 0, and closing the alert
    // by jdialog_cancel_async also reports 0.
    EXPECT_EQ(jdialog_show2button_async(&a, "Closing", "Save the changes?", "Save", "Discard", answered, &out), 0);
    EXPECT_EQ(a.calls, 0) << "nothing answered before the user acts";
    auto *alert = static_cast<juce::Component *>(out);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert, juce::ModalComponentManager::getInstance()->getModalComponent(0));
    // The alert has to be on screen before a button is pressed. After the answer it may be gone,
    // so alert is not touched below the wait for a.calls.
    ASSERT_TRUE(ui::pumpUntil([&] { return alert->isShowing(); }));
    EXPECT_EQ(buttonTexts(*alert), juce::StringArray({"Save", "Discard"}));
    if (std::string(r.how) == "cancel") jdialog_cancel_async();
    else press(*alert, r.how);
    ASSERT_TRUE(ui::pumpUntil([&] { return a.calls == 1; }));
    EXPECT_EQ(a.result, r.expected);
    EXPECT_EQ(a.target, &a);
  }
}

TEST_F(Dialogs, TheAlertsOutComponentIsTheNewAlertEvenAboveAnotherModal) {
  Answer first, second;
  void *out1 = nullptr, *out2 = nullptr;
  jdialog_show2button_async(&first, "One", "First", "Yes", "No", answered, &out1);
  // A second alert opened while the first is modal: index 0 of the modal
  // stack is not what the caller must get back in every case, the alert is.
  jdialog_show2button_async(&second, "Two", "Second", "OK", "Cancel", answered, &out2);
  ASSERT_NE(out1, nullptr);
  ASSERT_NE(out2, nullptr);
  EXPECT_NE(out1, out2);
  ui::pumpUntil([&] { return static_cast<juce::Component *>(out2)->isShowing(); });
  EXPECT_EQ(static_cast<juce::AlertWindow *>(out2)->getName(), "Two");
  press(*static_cast<juce::Component *>(out2), "OK");
  ASSERT_TRUE(ui::pumpUntil([&] { return second.calls == 1; }));
  EXPECT_EQ(second.result, 1);
  EXPECT_EQ(first.calls, 0) << "the first alert is still open";
  // Closes the alert that is still open. The second one has been answered already, so the callback
  // that follows belongs to the first and reports 0.
  jdialog_cancel_async();
  ASSERT_TRUE(ui::pumpUntil([&] { return first.calls == 1; }));
  EXPECT_EQ(first.result, 0);
}

TEST_F(Dialogs, TheAlertTakesTheThemesColoursWhenItHasThem) {
  auto &laf = juce::LookAndFeel::getDefaultLookAndFeel();
  // Read before any alert is made, as the value the text must keep while the theme has no colour
  // for it.
  const juce::Colour text = laf.findColour(juce::AlertWindow::textColourId);
  Answer a;
  jdialog_show2button_async(&a, "T", "M", "A", "B", answered, nullptr);
  EXPECT_EQ(laf.findColour(juce::AlertWindow::textColourId), text) << "no theme colour: the text stays readable";
  jdialog_cancel_async();
  // The parts are scaled to bytes: 0.25, 0.375 and 0.5 become 0x40, 0x60 and 0x80, the background
  // 0xff406080 checked below. Red and green at 1 with blue at 0 give the text colour 0xffffff00.
  const t_jrgba back{0.25, 0.375, 0.5, 1}, ink{1, 1, 0, 1};
  jcolor_new(gensym("inspector_background"), &back, nullptr, 0, nullptr, nullptr, nullptr);
  jcolor_new(gensym("zelwindow_posttext"), &ink, nullptr, 0, nullptr, nullptr, nullptr);
  void *out = nullptr;
  // The colours are looked up when an alert is made, so this second alert is the first to see the
  // two defined just above. The same Answer serves both alerts, which is why the final wait is for
  // two calls.
  jdialog_show2button_async(&a, "T", "M", "A", "B", answered, &out);
  EXPECT_EQ(laf.findColour(juce::AlertWindow::backgroundColourId), juce::Colour(0xff406080));
  EXPECT_EQ(laf.findColour(juce::AlertWindow::textColourId), juce::Colour(0xffffff00));
  ui::pumpUntil([&] { return static_cast<juce::Component *>(out)->isShowing(); });
  // A point close to the left edge, clear of text and buttons, shows that the colour is painted
  // and not just stored in the look and feel.
  EXPECT_EQ(ui::snapshot(*static_cast<juce::Component *>(out)).getPixelAt(3, 60), juce::Colour(0xff406080));
  jdialog_cancel_async();
  // The callbacks come later; the answer they write into must still live.
  ASSERT_TRUE(ui::pumpUntil([&] { return a.calls == 2; }));
}

// ---- text dialogs

struct Seen {
  // Stays false when no dialog came up. The test asserts it first, because the other fields then
  // hold their defaults and say nothing.
  bool shown = false;
  juce::StringArray buttons;
  bool field = false, fieldFocused = false, check = false;
  juce::Rectangle<int> fieldSize;
  juce::juce_wchar passwordChar = 0;
  juce::String fieldText, informative;
};

// Looks at the dialog, then does what the row asks: types, ticks, presses.
void driveTextDialog(Seen &seen, juce::String type, bool tick, juce::String pressText) {
  // Must be set up before the dialog is opened, since the dialog call returns only once the dialog
  // is closed. The strings and the tick are captured by value because this function has returned
  // by then; seen is a reference and has to outlive the dialog.
  whenModal([&seen, type, tick, pressText](juce::Component &dialog) {
    juce::Component::SafePointer<juce::Component> d(&dialog);
    // The field takes the focus just after the dialog shows.
    juce::Timer::callAfterDelay(60, [&seen, d, type, tick, pressText] {
      // The dialog may have closed during the delay; the SafePointer is null then, and shown stays
      // false.
      if (!d) return;
      seen.shown = true;
      seen.buttons = buttonTexts(*d);
      // Read-only editors are passed over: a dialog without a field shows its text in one, and
      // that must not count as a field.
      auto *editor =
          findChild<juce::TextEditor>(*d, [](juce::TextEditor &e) { return e.isShowing() && !e.isReadOnly(); });
      seen.field = editor != nullptr;
      if (editor) {
        seen.fieldSize = editor->getLocalBounds();
        seen.fieldFocused = editor->hasKeyboardFocus(false);
        seen.passwordChar = editor->getPasswordCharacter();
        // Read before anything is typed, so it is the text the dialog opened with.
        seen.fieldText = editor->getText();
        if (type.isNotEmpty()) {
          // With everything selected the first typed character replaces the initial text, so
          // "start" becomes "typed" and not "starttyped".
          editor->selectAll();
          for (juce::juce_wchar ch : type) ui::keyPress(*editor, juce::KeyPress(ch, {}, ch));
        }
      }
      auto *check = findChild<juce::ToggleButton>(*d, [](juce::ToggleButton &b) { return b.isShowing(); });
      seen.check = check != nullptr;
      // x = 6 lies on the box at the left end of the button, halfway down its height.
      if (check && tick) ui::click(*check, {6, check->getHeight() / 2});
      if (check) ui::saveSnapshotIfAsked(*d, "jdialog_showtext_checkbox");
      if (pressText == "Escape" || pressText == "Return") {
        // A key goes to the field if there is one, as it has the focus, and otherwise to the
        // dialog itself. Closing the dialog comes last, after everything has been looked at.
        juce::Component &target = editor ? static_cast<juce::Component &>(*editor) : *d;
        ui::keyPress(target, juce::KeyPress(pressText == "Escape" ? juce::KeyPress::escapeKey
                                                                  : juce::KeyPress::returnKey));
      } else {
        press(*d, pressText);
      }
    });
  });
}

TEST_F(Dialogs, TextDialogFlagsChooseButtonsFieldAndCheckBox) {
  struct Row {
    // What the rows show of the flags: 0 gives OK and Cancel with a field, 0x10 gives Yes, No and
    // Cancel with a field, 0x44 gives Yes and No without one, 0x08 leaves just OK, and 0x02 hides
    // the typed text. The check box follows the title: the last row has it with flags 0.
    long flags;
    const char *checkTitle;
    const char *type;
    bool tick;
    const char *press;
    juce::StringArray buttons;
    bool field;
    // 0 stands for plain text; 0x2022 is the bullet shown in place of each character.
    juce::juce_wchar passwordChar;
    bool check;
    // OK and Yes give 1, No gives 2, Cancel and Escape give 0.
    long result;
    const char *out;  // null: nothing stored
    // in is the state handed to the dialog, state the one expected back. The box starts as in
    // says: 0 with a tick comes back as 1, and 1 left alone comes back as 1 even on Cancel.
    char in, state;
  } rows[] = {
      {0x44, nullptr, "", false, "No", {"Yes", "No"}, false, 0, false, 2, nullptr, 0, 0},
      {0x44, nullptr, "", false, "Yes", {"Yes", "No"}, false, 0, false, 1, nullptr, 0, 0},
      {0x10, nullptr, "", false, "No", {"Yes", "No", "Cancel"}, true, 0, false, 2, nullptr, 0, 0},
      {0, nullptr, "typed", false, "OK", {"OK", "Cancel"}, true, 0, false, 1, "typed", 0, 0},
      {0, nullptr, "typed", false, "Return", {"OK", "Cancel"}, true, 0, false, 1, "typed", 0, 0},
      {0, nullptr, "typed", false, "Cancel", {"OK", "Cancel"}, true, 0, false, 0, nullptr, 0, 0},
      {0, nullptr, "typed", false, "Escape", {"OK", "Cancel"}, true, 0, false, 0, nullptr, 0, 0},
      {0x02, nullptr, "secret", false, "OK", {"OK", "Cancel"}, true, 0x2022, false, 1, "secret", 0, 0},
      {0x08, nullptr, "", false, "OK", {"OK"}, true, 0, false, 1, "start", 0, 0},
      {0x20, "Again", "", true, "OK", {"OK", "Cancel"}, true, 0, true, 1, "start", 0, 1},
      {0x20, "Again", "", false, "OK", {"OK", "Cancel"}, true, 0, true, 1, "start", 0, 0},
      // The state goes in: a ticked box untouched comes back ticked.
      {0x20, "Again", "", false, "Cancel", {"OK", "Cancel"}, true, 0, true, 0, nullptr, 1, 1},
      {0, "Again", "", false, "OK", {"OK", "Cancel"}, true, 0, true, 1, "start", 0, 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(juce::String::toHexString((int)r.flags) + " " + r.press + (r.tick ? " ticked" : ""));
    Seen seen;
    driveTextDialog(seen, r.type, r.tick, r.press);
    char *out = nullptr;
    // A copy, because the call writes the box's final state into it.
    char state = r.in;
    const long result = r.checkTitle ? jdialog_showtext_withtoggle("Name the thing", "start", r.checkTitle, r.flags,
                                                                   &out, &state)
                                     : jdialog_showtext("Name the thing", "start", r.flags, &out);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(result, r.result);
    EXPECT_EQ(seen.buttons, r.buttons);
    EXPECT_EQ(seen.field, r.field);
    if (r.field) {
      // These are local bounds, so the origin is 0, 0 and the check is on the size alone: 200 by
      // 24.
      EXPECT_EQ(seen.fieldSize, juce::Rectangle<int>(0, 0, 200, 24));
      EXPECT_TRUE(seen.fieldFocused);
      EXPECT_EQ(seen.fieldText, "start") << "the field starts with the text";
      EXPECT_EQ(seen.passwordChar, r.passwordChar);
    }
    EXPECT_EQ(seen.check, r.check);
    if (r.checkTitle) EXPECT_EQ(state, r.state);
    // Text comes back only when a field was shown and the answer was 1. Yes without a field stores
    // nothing, and neither does No with one, so out keeps the null it started with.
    if (r.out) {
      ASSERT_NE(out, nullptr);
      EXPECT_STREQ(out, r.out);
    } else {
      EXPECT_EQ(out, nullptr);
    }
    // The text is allocated by the dialog and belongs to the caller, who frees it with
    // sysmem_freeptr.
    if (out) sysmem_freeptr(out);
  }
}

TEST_F(Dialogs, WithoutAFieldTheTextShowsUnderTheMessage) {
  bool found = false;
  whenModal([&](juce::Component &d) {
    found = findChild<juce::TextEditor>(d, [](juce::TextEditor &e) {
              return e.isShowing() && e.isReadOnly() && e.getText() == "Under it";
            }) != nullptr;
    ui::saveSnapshotIfAsked(d, "jdialog_showtext_nofield");
    press(d, "OK");
  });
  // 0x0c is 0x08, which leaves the single OK button, together with 0x04, the bit it shares with
  // the 0x44 rows that have no field.
  char *out = nullptr;
  EXPECT_EQ(jdialog_showtext("The message", "Under it", 0x0c, &out), 1);
  EXPECT_TRUE(found);
  EXPECT_EQ(out, nullptr) << "no field: no text comes back";
}

// ---- suppression

TEST_F(Dialogs, SuppressedDialogsAnswerAtOnceAlsoFromATimer) {
  jdialog_setsuppress(1);
  char *out = nullptr;
  char state = 1;
  // Suppressed text dialogs answer 0, the same as Cancel, while the editor window and the folder
  // chooser below answer -1. No whenModal is set up in this test, so a dialog that did open would
  // have nobody to close it.
  EXPECT_EQ(jdialog_showtext("m", "t", 0, &out), 0);
  EXPECT_EQ(jdialog_showtext_withtoggle("m", "t", "c", 0, &out, &state), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(jdialog_boxeditorwindow(nullptr, nullptr, "t", "x", 0, &out), -1);
  short path = 0;
  EXPECT_EQ(jdialog_choosefolder(&path, 0), -1);
  long fromTimer = -1;
  bool ran = false;
  juce::Timer::callAfterDelay(10, [&] {
    fromTimer = jdialog_showtext("from a timer", "t", 0, &out);
    ran = true;
  });
  juce::MessageManager::callAsync([&] { EXPECT_EQ(jdialog_showtext("deferred", "t", 0x44, nullptr), 0); });
  // The timer's function writes into locals of this test, so the test has to wait until it has run
  // before it may return.
  ASSERT_TRUE(ui::pumpUntil([&] { return ran; }));
  EXPECT_EQ(fromTimer, 0);
  EXPECT_EQ(juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "nothing was shown";
}

TEST_F(Dialogs, TheOpenPanelForSeveralItemsIsNeverSuppressed) {
  jdialog_setsuppress(1);
  bool shown = false;
  whenModal([&](juce::Component &d) {
    // The cast shows that the panel is JUCE's own file chooser and not some other modal component.
    shown = dynamic_cast<juce::FileChooserDialogBox *>(&d) != nullptr;
    press(d, "Cancel");
  });
  t_linklist *list = nullptr;
  // Here 1 means cancelled and 0 means chosen, the reverse of the text dialogs. A cancelled panel
  // leaves the list null.
  EXPECT_EQ(jdialog_open_dialog_multi(&list, 0, nullptr, 0), 1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(list, nullptr);
  shown = false;
  whenModal([&](juce::Component &d) {
    shown = true;
    press(d, "Cancel");
  });
  EXPECT_EQ(jdialog_choosefilesandfolders(&list, 0), 1);
  EXPECT_TRUE(shown);
}

// ---- name and password

class NameAndPassword : public Dialogs {
 protected:
  // Buffers as a caller has them, with a tail marker past the terminator.
  char name[512], password[512];
  // The whole buffer is filled before the text is copied in, so a write past the terminator
  // changes a known byte. The texts must be shorter than 512 characters, as strcpy does not check.
  void fill(const char *n, const char *p) {
    std::memset(name, 'x', sizeof name);
    std::memset(password, 'y', sizeof password);
    std::strcpy(name, n);
    std::strcpy(password, p);
  }
};

juce::Rectangle<int> boundsOf(juce::Component &c) { return c.getBounds(); }

TEST_F(NameAndPassword, TheContentIsLaidOutAsDrawn) {
  // The dialog's components are gone when the call returns, so everything is copied out while it
  // is open and compared afterwards.
  struct Seen {
    bool shown = false;
    juce::Rectangle<int> content, title, nameEditor, passwordEditor, remember, cancel, connect;
    int nameLabelRight = 0, passwordLabelRight = 0, nameLabelY = 0, passwordLabelY = 0;
    juce::juce_wchar bullet = 0;
    bool rememberShown = false;
    juce::String titleText;
  } seen;
  whenModal([&](juce::Component &d) {
    auto *c = findChild<NameAndPasswordContentComponent>(d);
    if (!c) return;
    seen.shown = true;
    seen.content = c->getLocalBounds();
    seen.title = boundsOf(c->titleLabel);
    seen.titleText = c->titleLabel.getText();
    seen.nameEditor = boundsOf(c->nameEditor);
    seen.passwordEditor = boundsOf(c->passwordEditor);
    seen.remember = boundsOf(c->rememberButton);
    seen.rememberShown = c->rememberButton.isShowing();
    seen.cancel = boundsOf(c->cancelButton);
    seen.connect = boundsOf(c->connectButton);
    const int nameText = c->nameLabel.getFont().getStringWidth("Name:");
    const int passwordText = c->passwordLabel.getFont().getStringWidth("Password:");
    // This is where the drawn text ends, not the label's own edge. Both labels must end at 170, 10
    // pixels short of the editors at 180, so the widths are measured with the label's font and no
    // fixed label position is expected.
    seen.nameLabelRight = c->nameLabel.getX() + nameText;
    seen.passwordLabelRight = c->passwordLabel.getX() + passwordText;
    seen.nameLabelY = c->nameLabel.getY();
    seen.passwordLabelY = c->passwordLabel.getY();
    seen.bullet = c->passwordEditor.getPasswordCharacter();
    ui::saveSnapshotIfAsked(*d.getTopLevelComponent(), "jdialog_nameandpassword");
    press(d, "Cancel");
  });
  fill("ann", "pw");
  char remember = 1;
  EXPECT_EQ(jdialog_getnameandpasswordandremember(name, password, &remember), 0);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.content, juce::Rectangle<int>(0, 0, 430, 220));
  EXPECT_EQ(seen.titleText, "enter name and password");
  EXPECT_EQ(seen.title.getPosition(), juce::Point<int>(50, 24));
  EXPECT_EQ(seen.nameLabelRight, 170);
  EXPECT_EQ(seen.passwordLabelRight, 170);
  EXPECT_EQ(seen.nameLabelY, 75);
  EXPECT_EQ(seen.passwordLabelY, 105);
  // Both editors run from 180 to 410 and sit 30 apart, each level with its label.
  EXPECT_EQ(seen.nameEditor, juce::Rectangle<int>(180, 75, 230, 25));
  EXPECT_EQ(seen.passwordEditor, juce::Rectangle<int>(180, 105, 230, 25));
  EXPECT_EQ(seen.bullet, (juce::juce_wchar)0x2022);
  EXPECT_TRUE(seen.rememberShown);
  EXPECT_EQ(seen.remember, juce::Rectangle<int>(108, 140, 300, 18));
  // The buttons are 79 wide, so Cancel ends at 316 and Connect starts 14 further on, at 330.
  EXPECT_EQ(seen.cancel, juce::Rectangle<int>(237, 180, 79, 23));
  EXPECT_EQ(seen.connect, juce::Rectangle<int>(330, 180, 79, 23));
}

// Types into both fields, maybe ticks the box, then answers as `how` says.
void driveNameAndPassword(bool &shown, juce::String typedName, juce::String typedPassword, bool tick,
                          juce::String how) {
  whenModal([&shown, typedName, typedPassword, tick, how](juce::Component &d) {
    auto *c = findChild<NameAndPasswordContentComponent>(d);
    if (!c) return;
    shown = true;
    for (auto [editor, text] : {std::pair{&c->nameEditor, typedName}, std::pair{&c->passwordEditor, typedPassword}}) {
      // The click gives the editor the focus and selectAll marks the initial text, so that the
      // typed characters replace it.
      ui::click(*editor, {5, 5});
      editor->selectAll();
      for (juce::juce_wchar ch : text) ui::keyPress(*editor, juce::KeyPress(ch, {}, ch));
    }
    if (tick && c->rememberButton.isShowing()) ui::click(c->rememberButton, {6, 9});
    if (how == "Return" || how == "Escape") {
      // The keys reach the editor that has the focus, as the person's do.
      ui::click(c->passwordEditor, {5, 5});
      ui::keyPress(c->passwordEditor,
                   juce::KeyPress(how == "Return" ? juce::KeyPress::returnKey : juce::KeyPress::escapeKey));
    } else if (how == "close") {
      // Does what the window's own close button does, which is neither of the two dialog buttons.
      d.getPeer()->handleUserClosingWindow();
    } else {
      press(d, how);
    }
  });
}

TEST_F(NameAndPassword, ConfirmingFillsTheBuffersAndCancellingLeavesThem) {
  struct Row {
    const char *how;
    long result;
  } rows[] = {{"Connect", 1}, {"Return", 1}, {"Cancel", 0}, {"Escape", 0}, {"close", 0}};
  // In each row both fields are retyped and the box is ticked, so the cancelling rows prove that
  // edits are thrown away and not that nothing was edited.
  for (const Row &r : rows) {
    SCOPED_TRACE(r.how);
    fill("ann", "old");
    char before[512];
    // All 512 bytes are kept, including the filler behind the terminator, because comparing the
    // strings alone would miss a write further along.
    std::memcpy(before, password, sizeof before);
    char remember = 0;
    bool shown = false;
    driveNameAndPassword(shown, "bob", "s3cret", true, r.how);
    EXPECT_EQ(jdialog_getnameandpasswordandremember(name, password, &remember), r.result);
    ASSERT_TRUE(shown);
    if (r.result) {
      EXPECT_STREQ(name, "bob");
      EXPECT_STREQ(password, "s3cret");
      EXPECT_EQ(remember, 1);
    } else {
      EXPECT_STREQ(name, "ann");
      EXPECT_EQ(std::memcmp(password, before, sizeof before), 0) << "not a byte written";
      // The box was ticked in the dialog, yet the caller's flag stays 0: it is written on
      // confirming only, like the two texts.
      EXPECT_EQ(remember, 0);
    }
  }
}

TEST_F(NameAndPassword, WithoutARememberFlagThereIsNoCheckBox) {
  // boxShown starts as true, so the check below passes only if the dialog was really looked at.
  bool shown = false, boxShown = true;
  whenModal([&](juce::Component &d) {
    auto *c = findChild<NameAndPasswordContentComponent>(d);
    if (!c) return;
    shown = true;
    boxShown = c->rememberButton.isShowing();
    press(d, "Connect");
  });
  fill("ann", "pw");
  EXPECT_EQ(jdialog_getnameandpassword(name, password), 1);
  ASSERT_TRUE(shown);
  EXPECT_FALSE(boxShown);
  EXPECT_STREQ(name, "ann") << "the initial texts come back unchanged";
  EXPECT_STREQ(password, "pw");
}

TEST_F(NameAndPassword, LongTextsAreCutAtACharacterBoundary) {
  // 300 two-byte characters: 600 bytes, cut to 510 (511 would split one).
  juce::String longName;
  for (int i = 0; i < 300; ++i) longName += juce::String::charToString((juce::juce_wchar)0xe9);
  bool shown = false;
  whenModal([&](juce::Component &d) {
    auto *c = findChild<NameAndPasswordContentComponent>(d);
    if (!c) return;
    shown = true;
    c->nameEditor.setText(longName, true);
    // One byte each, so there is no character to split and the text fills the 511 bytes that the
    // terminator leaves free.
    c->passwordEditor.setText(juce::String::repeatedString("p", 700), true);
    press(d, "Connect");
  });
  fill("", "");
  ASSERT_EQ(jdialog_getnameandpassword(name, password), 1);
  ASSERT_TRUE(shown);
  EXPECT_EQ(std::strlen(name), 510u);
  // The 511 bytes are the 510 of text and the terminator; a half character at the end would make
  // the string invalid.
  EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(name, 511));
  EXPECT_EQ(std::strlen(password), 511u);
}

TEST(Utf8Copy, CutsOnlyBetweenCharacters) {
  // size counts the terminator. With 3, "a" and a two-byte character do not fit, so just "a" is
  // copied; with 4 both do. A three-byte character in a size of 3 gives an empty string, and the
  // "x" after it is not moved up into the free room.
  struct Row {
    const char *text;
    size_t size;
    const char *expected;
  } rows[] = {{"abc", 8, "abc"},          {"abcdef", 4, "abc"},   {"a\xc3\xa9", 3, "a"},
              {"a\xc3\xa9", 4, "a\xc3\xa9"}, {"\xe2\x80\xa2x", 3, ""}, {"", 1, ""}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.text);
    char out[16];
    // Filled with a non-zero byte, so the terminator the comparison needs has to come from the
    // copy, also when nothing else is copied.
    std::memset(out, 'z', sizeof out);
    zel::uikit::dialogs::copyUtf8Bounded(out, r.size, r.text);
    EXPECT_STREQ(out, r.expected);
  }
}

// ---- several files and folders

class Multi : public Dialogs {
 protected:
  void SetUp() override {
    // The base starts the kernel and the GUI, which path_frompathname below relies on. An ASSERT
    // that fails in here keeps the test body from running.
    Dialogs::SetUp();
    root = juce::File(folder.path()).getChildFile("pick");
    ASSERT_TRUE(root.createDirectory());
    root.getChildFile("a.txt").replaceWithText("a");
    root.getChildFile("b.txt").replaceWithText("b");
    root.getChildFile("sub").createDirectory();
    char ignored[MAX_FILENAME_CHARS];
    // Entries name their folder by this number and not by a path, so the tests compare it with the
    // path field of each entry.
    ASSERT_EQ(path_frompathname(root.getFullPathName().toRawUTF8(), &rootId, ignored), 0);
  }
  zel::test::TempFolder folder;
  juce::File root;
  short rootId = 0;
};

struct PanelSeen {
  bool shown = false;
  int selected = 0;
};

// Selects every row of the panel's list, notes how many it kept, and opens.
void selectAllAndOpen(PanelSeen &seen) {
  whenModal([&seen](juce::Component &d) {
    auto *browser = findChild<juce::FileBrowserComponent>(d);
    auto *list = findChild<juce::ListBox>(d);
    if (!browser || !list) return;
    juce::Component::SafePointer<juce::Component> dialog(&d);
    // The folder is listed in the background, so rows turn up some time after the panel does.
    // Pumping here may also close the dialog, which is why it is held by a SafePointer and checked
    // again before the press.
    ui::pumpUntil([&] { return list->getModel() && list->getModel()->getNumRows() >= 1; });
    ui::pump(300);  // the listing settles
    // The range a Shift-click selects: the list keeps what its mode allows.
    list->selectRangeOfRows(0, list->getModel()->getNumRows() - 1);
    seen.shown = true;
    // Counted after the whole range was offered to the list, so the number tells what the panel's
    // mode lets a person select.
    seen.selected = browser->getNumSelectedFiles();
    if (dialog) press(*dialog, "Open");
  });
}

std::vector<t_jdialog_fileentry> entries(t_linklist *list) {
  std::vector<t_jdialog_fileentry> out;
  // Entries are copied by value, so they can still be read after the list has been freed.
  for (long i = 0; i < linklist_getsize(list); ++i)
    out.push_back(*static_cast<t_jdialog_fileentry *>(linklist_getindex(list, i)));
  return out;
}

// The four letters are packed with the first in the highest byte: 0x66, 0x6f, 0x6c and 0x64 make
// 0x666f6c64.
constexpr t_fourcc kFold = ('f' << 24) | ('o' << 16) | ('l' << 8) | 'd';

TEST_F(Multi, WithoutTypesFilesAreChosenSeveralAtATime) {
  PanelSeen seen;
  selectAllAndOpen(seen);
  t_linklist *list = nullptr;
  ASSERT_EQ(jdialog_open_dialog_multi(&list, rootId, nullptr, 0), 0);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.selected, 2) << "the two files; the folder cannot be chosen";
  ASSERT_NE(list, nullptr);
  const auto got = entries(list);
  ASSERT_EQ(got.size(), 2u);
  // A set, because the order in which the panel reports the files is not part of what is tested;
  // the size check before it rules out duplicates.
  std::set<std::string> names;
  for (const auto &e : got) {
    EXPECT_EQ(e.path, rootId);
    EXPECT_NE(e.type, kFold);
    names.insert(e.name);
  }
  EXPECT_EQ(names, (std::set<std::string>{"a.txt", "b.txt"}));
  object_free(list);
}

TEST_F(Multi, TheFolderTypeChoosesOneFolder) {
  PanelSeen seen;
  selectAllAndOpen(seen);
  t_linklist *list = nullptr;
  const t_fourcc fold = kFold;
  // One type is passed, the folder type, and it turns the panel from choosing files to choosing a
  // folder. The files in the same place must not come back.
  ASSERT_EQ(jdialog_open_dialog_multi(&list, rootId, &fold, 1), 0);
  ASSERT_TRUE(seen.shown);
  EXPECT_LE(seen.selected, 1) << "one at a time";
  ASSERT_NE(list, nullptr);
  const auto got = entries(list);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_STREQ(got[0].name, "sub");
  EXPECT_EQ(got[0].type, kFold);
  object_free(list);
}

TEST_F(Multi, EntriesAreTheirFixedLayout) {
  // The path number takes the first two bytes, the name starts at 2 and the type fills the last
  // four, from 516 to 520. The loop below reads these offsets from raw bytes, so fields that move
  // inside the struct are noticed even if its size stays the same.
  static_assert(sizeof(t_jdialog_fileentry) == 520);
  PanelSeen seen;
  selectAllAndOpen(seen);
  t_linklist *list = nullptr;
  ASSERT_EQ(jdialog_choosefilesandfolders(&list, rootId), 0);
  EXPECT_EQ(seen.selected, 3) << "files and folders together";
  ASSERT_NE(list, nullptr);
  for (long i = 0; i < linklist_getsize(list); ++i) {
    auto *bytes = static_cast<const unsigned char *>(linklist_getindex(list, i));
    t_fourcc type;
    std::memcpy(&type, bytes + 516, 4);
    short path;
    std::memcpy(&path, bytes, 2);
    EXPECT_EQ(path, rootId);
    // Compares two truths: the folder type must be there for "sub" and absent for the two files.
    EXPECT_EQ(type == kFold, std::strcmp(reinterpret_cast<const char *>(bytes + 2), "sub") == 0);
  }
  object_free(list);
}

TEST_F(Multi, ANameTooLongForAnEntryIsLeftOutAndReportedOnce) {
  zel::test::TestConsole console;
  // More characters than a whole 520-byte entry could hold. The files are never created;
  // listOfChosen is called directly with their names, without a panel.
  const juce::String longName = juce::String::repeatedString("n", 600);
  juce::Array<juce::File> chosen{root.getChildFile("a.txt"), root.getChildFile(longName),
                                 root.getChildFile(longName + "2"), root.getChildFile("b.txt")};
  t_linklist *list = zel::uikit::dialogs::listOfChosen(chosen);
  ASSERT_NE(list, nullptr);
  const auto got = entries(list);
  ASSERT_EQ(got.size(), 2u);
  // The two names that fit keep their order, although the ones left out stood between them.
  EXPECT_STREQ(got[0].name, "a.txt");
  EXPECT_STREQ(got[1].name, "b.txt");
  int reports = 0;
  // The comparison adds 0 or 1 for each line. Two names are too long, yet the sum must be 1: one
  // report covers the whole choice.
  for (const auto &line : console.lines()) reports += line.text.find("longer than") != std::string::npos;
  EXPECT_EQ(reports, 1);
  object_free(list);
}

}  // namespace
