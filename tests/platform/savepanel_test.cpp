// The save dialog under Xvfb: the pop-up of offered types, the extensions
// the browser lists, the name field kept in step with the pop-up, and what
// confirming and cancelling write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/alert_internal.h"
#include "platform/cocoa_utils.h"
#include "tests/platform/panel_testing.h"
#include "uikit/jdialog.h"
#include "zel/fileformat.h"
#include "zel/jdialog.h"

namespace {

using namespace zel::test::panels;

// Packs four characters into one code, the first in the top byte, so fourcc("TEXT") is 0x54455854.
// The array parameter of five chars takes exactly four letters and the terminator; a longer or
// shorter literal does not compile.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc(s[0]) << 24) | (t_fourcc(s[1]) << 16) | (t_fourcc(s[2]) << 8) | t_fourcc(s[3]);
}

// The file browser has a combo box of its own for the path, as a direct child. Skipping boxes with
// that parent leaves the type pop-up, or null when the dialog shows none.
juce::ComboBox *popUpOf(juce::Component &d) { return findChild<juce::ComboBox>(d, [](juce::ComboBox &c) {
    return c.getParentComponent() && !dynamic_cast<juce::FileBrowserComponent *>(c.getParentComponent()); }); }

juce::StringArray itemsOf(juce::ComboBox &c) {
  juce::StringArray out;
  for (int i = 0; i < c.getNumItems(); ++i) out.add(c.getItemText(i));
  return out;
}

class SavePanel : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Two extensions share one type and one description, so they should fold into a single pop-up
    // item, while .ptc makes a second. The tests below count on this split.
    fileformat_add(gensym(".pta"), gensym("PtAa"), 0, gensym("Pattern A"), nullptr);
    fileformat_add(gensym(".ptb"), gensym("PtAa"), 0, gensym("Pattern A"), nullptr);
    fileformat_add(gensym(".ptc"), gensym("PtCc"), 0, gensym("Pattern C"), nullptr);
    // One file for two of the item groups, one of no offered type, and a folder. A listing then
    // tells which filter is on: d.txt shows only without a filter, and the folder passes the .ptc
    // filter too.
    root.getChildFile("a.pta").replaceWithText("a");
    root.getChildFile("c.ptc").replaceWithText("c");
    root.getChildFile("d.txt").replaceWithText("d");
    root.getChildFile("sub").createDirectory();
    two.entries[0].kind = FILETYPELIST_TYPE;
    two.entries[0].value.type = fourcc("PtAa");
    two.entries[1].kind = FILETYPELIST_TYPE;
    two.entries[1].value.type = fourcc("PtCc");
    two.count = 2;
  }
  // Blocks until the dialog closes, so whenModal has to be given its callback before this is
  // called. The results land in the fixture's members; a smaller size makes the dialog believe the
  // name buffer is shorter than it is.
  short save(t_filetypelist *list, const char *defaultName, long size = MAX_FILENAME_CHARS) {
    return cocoa_utils_savedialog_filetypelist(nullptr, name, size, &path, &entry, list, rootId, defaultName, nullptr);
  }
  t_filetypelist two{};
  // Start values that no successful save produces here. A test finds them unchanged when a
  // cancelled or refused save wrote nothing.
  char name[MAX_FILENAME_CHARS] = "untouched";
  short path = -5;
  t_filetypelist_entry entry{};
};

TEST_F(SavePanel, ASingleTextTypeAllowsEveryFileWithoutAPopUp) {
  bool popUp = true;
  juce::StringArray shown;
  juce::String field, title;
  // The callback runs while save() is still blocked, so it copies what it sees into locals. They
  // are checked after the return, when the dialog's components may be gone.
  whenModal([&](juce::Component &d) {
    title = d.getName();
    popUp = popUpOf(d) != nullptr;
    shown = listed(d);
    if (auto *f = nameField(d)) field = f->getText();
    ui::saveSnapshotIfAsked(d, "save_panel_generic");
    press(d, "Save");
  });
  t_filetypelist text{};
  text.entries[0].kind = FILETYPELIST_TYPE;
  text.entries[0].value.type = fourcc("TEXT");
  text.count = 1;
  ASSERT_EQ(save(&text, "notes.any"), 0);
  EXPECT_EQ(title, "Save As");
  EXPECT_FALSE(popUp);
  // d.txt matches none of the registered extensions, yet it is listed: the single TEXT entry puts
  // no filter on the browser.
  EXPECT_EQ(shown, juce::StringArray({"a.pta", "c.ptc", "d.txt", "sub"}));
  EXPECT_EQ(field, "notes.any") << "the generic name field keeps the name whole";
  EXPECT_STREQ(name, "notes.any");
  EXPECT_EQ(path, rootId);
  EXPECT_EQ(entry.kind, FILETYPELIST_TYPE);
  EXPECT_EQ(entry.value.type, fourcc("TEXT"));
}

TEST_F(SavePanel, TheDefaultNamesExtensionPreselectsItsType) {
  juce::StringArray items, shown;
  juce::String selected, field;
  juce::Rectangle<int> popUpBounds, accessory;
  whenModal([&](juce::Component &d) {
    if (auto *p = popUpOf(d)) {
      items = itemsOf(*p);
      selected = p->getText();
      // The pop-up's bounds are relative to its parent and the accessory's are its own local ones.
      // Both share one coordinate space, so centre and margins can be compared below without
      // converting.
      popUpBounds = p->getBounds();
      accessory = p->getParentComponent()->getLocalBounds();
    }
    shown = listed(d);
    if (auto *f = nameField(d)) field = f->getText();
    ui::saveSnapshotIfAsked(d, "save_panel_types");
    press(d, "Cancel");
  });
  EXPECT_EQ(save(&two, "song.ptc"), -1);
  EXPECT_EQ(items, juce::StringArray({"Pattern C (*.ptc)", "Pattern A (*.pta, *.ptb)"}))
      << "the preselected type first; a shared description makes one item";
  EXPECT_EQ(selected, "Pattern C (*.ptc)");
  // The default name was song.ptc; its extension chose the item and was then left out of the
  // field.
  EXPECT_EQ(field, "song");
  EXPECT_EQ(shown, juce::StringArray({"c.ptc", "sub"}));
  EXPECT_GE(accessory.getWidth(), 400);
  EXPECT_GE(popUpBounds.getWidth(), 192);
  EXPECT_EQ(popUpBounds.getCentreX(), accessory.getCentreX());
  // The same gap of 8 above the pop-up and below it, so the accessory's height follows from the
  // pop-up's.
  EXPECT_EQ(popUpBounds.getY(), 8);
  EXPECT_EQ(accessory.getBottom() - popUpBounds.getBottom(), 8);
  // Cancel writes nothing.
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(path, -5);
}

TEST_F(SavePanel, ThePopUpAndTheTypedNameKeepInStep) {
  juce::String afterTyping, afterKey;
  juce::StringArray listedAfterKey;
  whenModal([&](juce::Component &d) {
    listed(d);
    juce::ComboBox *p = popUpOf(d);
    juce::TextEditor *f = nameField(d);
    if (!p || !f) return;
    // The typed extension .pta belongs to the first item, and the pop-up has to move there without
    // being touched.
    typeInto(*f, "tune.pta");
    afterTyping = p->getText();
    // Another item by the keyboard: the listed extensions follow.
    p->grabKeyboardFocus();
    // From Pattern A, one step down reaches Pattern C. The listing is read again afterwards, since
    // the filter has to change with the item.
    ui::keyPress(*p, juce::KeyPress(juce::KeyPress::downKey));
    afterKey = p->getText();
    listedAfterKey = listed(d);
    // No extension this time, so the name gives the pop-up no reason to move: Pattern C stays and
    // supplies .ptc on saving.
    typeInto(*f, "fresh");
    press(d, "Save");
  });
  ASSERT_EQ(save(&two, nullptr), 0);
  EXPECT_EQ(afterTyping, "Pattern A (*.pta, *.ptb)");
  EXPECT_EQ(afterKey, "Pattern C (*.ptc)");
  EXPECT_EQ(listedAfterKey, juce::StringArray({"c.ptc", "sub"}));
  EXPECT_STREQ(name, "fresh.ptc") << "a bare name gets the item's first extension";
  EXPECT_EQ(path, rootId) << "also for a file that does not exist yet";
  EXPECT_EQ(entry.kind, FILETYPELIST_TYPE);
  EXPECT_EQ(entry.value.type, fourcc("PtCc"));
}

TEST_F(SavePanel, AnOfferedExtensionIsKeptAndReportsItsEntry) {
  whenModal([&](juce::Component &d) {
    listed(d);
    // .ptb is the second extension of Pattern A while song.ptc has preselected Pattern C. The name
    // must come back as typed, not as x.pta or x.ptb.ptc, and the entry must follow the typed
    // extension.
    if (auto *f = nameField(d)) typeInto(*f, "x.ptb");
    press(d, "Save");
  });
  ASSERT_EQ(save(&two, "song.ptc"), 0);
  EXPECT_STREQ(name, "x.ptb");
  EXPECT_EQ(entry.value.type, fourcc("PtAa"));
}

TEST_F(SavePanel, EscapeInTheNameFieldCancels) {
  whenModal([&](juce::Component &d) {
    listed(d);
    if (auto *f = nameField(d)) {
      typeInto(*f, "x");
      // The key goes to the text field, not to the dialog, so the field must not swallow it.
      ui::keyPress(*f, juce::KeyPress(juce::KeyPress::escapeKey));
    }
  });
  EXPECT_EQ(save(&two, "song.ptc"), -1);
  EXPECT_STREQ(name, "untouched");
}

TEST_F(SavePanel, ANameTooLongForTheBufferIsRefused) {
  whenModal([&](juce::Component &d) {
    listed(d);
    if (auto *f = nameField(d)) typeInto(*f, "much_too_long.ptc");
    press(d, "Save");
  });
  // The name has 17 characters and needs 18 with its terminator, against a stated size of 8. It is
  // refused like a cancel, with -1 and nothing written, rather than cut short.
  EXPECT_EQ(save(&two, nullptr, 8), -1);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(path, -5);
}

TEST_F(SavePanel, ReplacingAFileIsAskedFirst) {
  std::vector<std::string> asked;
  zel::platform::setAlertHook([&](const zel::platform::AlertRequest &r) {
    asked.push_back(r.message);
    // The first question is answered 2, which leaves the dialog open; the next gets 1, which lets
    // the save go on.
    return asked.size() == 1 ? 2 : 1;  // Cancel, then Replace
  });
  bool stayedOpen = false;
  whenModal([&](juce::Component &d) {
    listed(d);
    if (auto *f = nameField(d)) typeInto(*f, "c.ptc");
    // Had the first press closed the dialog, it could be deleted by the time it is looked at
    // again. The safe pointer then reads null instead of dangling.
    juce::Component::SafePointer<juce::Component> panel(&d);
    press(d, "Save");
    ui::pump(50);
    stayedOpen = panel && panel->isShowing();
    // Pressing Save again asks the question a second time, which is why two messages are expected.
    if (panel) press(*panel, "Save");
  });
  const short result = save(&two, nullptr);
  // The hook refers to the local vector, so it has to go before the test returns, and before an
  // assertion can end the test early.
  zel::platform::setAlertHook(nullptr);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "Replace \"c.ptc\"?");
  ASSERT_EQ(result, 0);
  EXPECT_STREQ(name, "c.ptc");
}

// Filled by position: the functions must stand in the order of the struct's members.
const zel::uikit::dialogs::PanelFunctions kPlatform = {cocoa_utils_textdialog, cocoa_utils_openfiledialog_filetypelist,
                                                      cocoa_utils_openmultiplefiledialog,
                                                      cocoa_utils_savedialog_filetypelist};

TEST_F(SavePanel, TheToolkitsAutoExtensionDoesNotAddItTwice) {
  // The table is installed for the whole process. It is taken out again straight after the call,
  // ahead of the assertions, so that a failure does not leave it to later tests.
  zel::uikit::dialogs::installPanels(&kPlatform);
  whenModal([&](juce::Component &d) {
    listed(d);
    if (auto *f = nameField(d)) typeInto(*f, "fresh");
    press(d, "Save");
  });
  t_filetypelist_entry type{};
  // The final 1 asks the toolkit layer to add the extension, which the panel has already done for
  // "fresh". The result must be fresh.ptc and not fresh.ptc.ptc.
  const short result = jdialog_savefile_filetypelist(name, &path, &type, &two, rootId, "song.ptc", nullptr, 1);
  zel::uikit::dialogs::installPanels(nullptr);
  ASSERT_EQ(result, 0);
  EXPECT_STREQ(name, "fresh.ptc");
  EXPECT_EQ(type.value.type, fourcc("PtCc"));
}

TEST_F(SavePanel, ATextDialogInsideTheSaveDialogSelectsItsOwnField) {
  juce::Range<int> selection;
  long answer = -1;
  // Inside this callback the parameter hides the fixture's save(). A second callback is set up for
  // the inner alert before that alert blocks in turn; the save dialog is cancelled only once the
  // alert has answered.
  whenModal([&](juce::Component &save) {
    listed(save);
    whenModal(
        [&](juce::Component &alert) {
          auto *field = findChild<juce::TextEditor>(alert, [](juce::TextEditor &t) { return !t.isReadOnly(); });
          if (field) {
            // The selection is read after the field has the keyboard focus, as an earlier look
            // could come before it is made.
            ui::pumpUntil([&] { return field->hasKeyboardFocus(false); });
            selection = field->getHighlightedRegion();
          }
          press(alert, "Cancel");
        },
        &save);
    answer = cocoa_utils_textdialog("Inner", "abc", nullptr, 0, nullptr, nullptr);
    press(save, "Cancel");
  });
  EXPECT_EQ(save(&two, "song.ptc"), -1);
  EXPECT_EQ(answer, 0);
  // The end of a range is exclusive: 0 to 3 covers the three letters of "abc".
  EXPECT_EQ(selection, juce::Range<int>(0, 3));
}

}  // namespace
