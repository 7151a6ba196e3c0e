// The open panels under Xvfb: what they list, the package check box, the
// item chosen by clicking and typing, and what the kernel gets back.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unistd.h>

#include "platform/cocoa_utils.h"
#include "tests/platform/panel_testing.h"
#include "uikit/jdialog.h"
#include "zel/fileformat.h"
#include "zel/jdialog.h"
#include "zel/linklist.h"
#include "zel/sysmem.h"

namespace {

using namespace zel::test::panels;

// Packs four characters with the first in the highest byte: "fold" becomes 0x666F6C64. The array
// of 5 counts the closing zero, so a literal of any other length doesn't compile.
constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc(s[0]) << 24) | (t_fourcc(s[1]) << 16) | (t_fourcc(s[2]) << 8) | t_fourcc(s[3]);
}
constexpr t_fourcc kPta = fourcc("PtAa"), kFold = fourcc("fold");

// Gives each test a folder with one file of a registered type, one of none, a plain folder, a
// package and a link. The link has a .pta name but points to b.txt.
class OpenPanel : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    // Ties the suffix .pta to the type PtAa, so the panel can turn a type into a filter and a
    // chosen file back into a type.
    fileformat_add(gensym(".pta"), gensym("PtAa"), 0, gensym("Pattern A"), nullptr);
    root.getChildFile("a.pta").replaceWithText("a");
    root.getChildFile("b.txt").replaceWithText("b");
    root.getChildFile("sub").createDirectory();
    // The Contents/Info.plist inside makes this folder count as a package, which is hidden until
    // packages are shown as folders.
    root.getChildFile("dev.zlo").getChildFile("Contents").createDirectory();
    root.getChildFile("dev.zlo").getChildFile("Contents").getChildFile("Info.plist").replaceWithText("<plist/>");
    ::symlink("b.txt", root.getChildFile("link.pta").getFullPathName().toRawUTF8());
  }
};

// The answer is set up before the dialog call, which returns only once the panel has been dealt
// with. The lambda stores what it sees in locals that are checked afterwards.
TEST_F(OpenPanel, ListsWhatTheTypesAllowAndAnswersTheChosenFile) {
  juce::StringArray shown;
  juce::File startedIn;
  // Both start at the opposite of what is expected, so the checks fail if the lambda never runs.
  bool overrideWhileShown = false, packageBox = true;
  juce::String title;
  whenModal([&](juce::Component &d) {
    title = d.getName();
    shown = listed(d);
    startedIn = browserOf(d)->getRoot();
    overrideWhileShown = zel::uikit::dialogs::editMenuOverride();
    packageBox = findChild<juce::ToggleButton>(d) != nullptr;
    clickRow(d, "a.pta", false);
    ui::saveSnapshotIfAsked(d, "open_panel");
    press(d, "Open");
  });
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = fourcc("????");
  const t_fourcc types[] = {kPta};
  ASSERT_EQ(cocoa_utils_openfiledialog("Pick one", rootId, name, &path, &type, types, 1, 0), 0);
  EXPECT_EQ(shown, juce::StringArray({"a.pta", "link.pta", "sub"})) << "by name, a link by its name, a folder";
  EXPECT_EQ(title, "Pick one");
  EXPECT_EQ(startedIn, root);
  EXPECT_TRUE(overrideWhileShown);
  EXPECT_FALSE(zel::uikit::dialogs::editMenuOverride());
  EXPECT_FALSE(packageBox);
  EXPECT_STREQ(name, "a.pta");
  EXPECT_EQ(path, rootId);
  EXPECT_EQ(type, kPta);
}

// The filter hides b.txt from the list, but its name can still be typed. No listed type fits it,
// so the caller's type must stay "keep".
TEST_F(OpenPanel, ATypedFileOfNoListedTypeLeavesTheTypeAsItWas) {
  whenModal([&](juce::Component &d) {
    listed(d);
    if (auto *f = nameField(d)) typeInto(*f, "b.txt");
    press(d, "Open");
  });
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  t_fourcc type = fourcc("keep");
  const t_fourcc types[] = {kPta};
  ASSERT_EQ(cocoa_utils_openfiledialog("Pick", rootId, name, &path, &type, types, 1, 0), 0);
  EXPECT_STREQ(name, "b.txt");
  EXPECT_EQ(type, fourcc("keep"));
}

TEST_F(OpenPanel, ASuffixEntryReportsItsEntry) {
  whenModal([&](juce::Component &d) {
    listed(d);
    clickRow(d, "b.txt", false);
    press(d, "Open");
  });
  t_filetypelist list{};
  list.entries[0].kind = FILETYPELIST_SUFFIX;
  list.entries[0].value.suffix = gensym(".txt");
  list.count = 1;
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  // Zeroed first, so the kind and suffix checked below can only come from the entry the chosen
  // file matched.
  t_filetypelist_entry entry{};
  ASSERT_EQ(cocoa_utils_openfiledialog_filetypelist("Pick", rootId, name, &path, &entry, &list, 0), 0);
  EXPECT_STREQ(name, "b.txt");
  EXPECT_EQ(entry.kind, FILETYPELIST_SUFFIX);
  EXPECT_EQ(entry.value.suffix, gensym(".txt"));
}

// A cancelled panel returns 1 and writes nothing, so the outputs start with recognisable values
// that must survive.
TEST_F(OpenPanel, CancelAnswersOneAndLeavesTheOutputs) {
  whenModal([](juce::Component &d) { press(d, "Cancel"); });
  char name[MAX_FILENAME_CHARS] = "untouched";
  short path = 77;
  t_fourcc type = fourcc("keep");
  const t_fourcc types[] = {kPta};
  EXPECT_EQ(cocoa_utils_openfiledialog("Pick", rootId, name, &path, &type, types, 1, 0), 1);
  EXPECT_STREQ(name, "untouched");
  EXPECT_EQ(path, 77);
  EXPECT_EQ(type, fourcc("keep"));
  // Escape must act like the Cancel button. The outputs are not reset, so they now have to survive
  // both rounds.
  whenModal([](juce::Component &d) { ui::keyPress(d, juce::KeyPress(juce::KeyPress::escapeKey)); });
  EXPECT_EQ(cocoa_utils_openfiledialog("Pick", rootId, name, &path, &type, types, 1, 0), 1);
  EXPECT_EQ(path, 77);
}

// dev.zlo matches neither pattern. It is hidden as a package, then appears once the box is clicked
// because folders are listed whatever their name.
TEST_F(OpenPanel, DeviceDocumentsOfferToShowPackageContents) {
  juce::StringArray before, after;
  juce::String title;
  whenModal([&](juce::Component &d) {
    before = listed(d);
    if (auto *box = findChild<juce::ToggleButton>(d)) {
      title = box->getButtonText();
      ui::saveSnapshotIfAsked(d, "open_panel_packages");
      ui::click(*box, box->getLocalBounds().getCentre());
    }
    // The click changes the listing, and listed() waits for it to settle before reading the names.
    after = listed(d);
    press(d, "Cancel");
  });
  EXPECT_FALSE(cocoa_utils_do_openfiledialog_withpatterns(nullptr, rootId, "*.tzdv, *.pta", 1).has_value());
  EXPECT_EQ(title, "Show Package Contents");
  EXPECT_EQ(before, juce::StringArray({"a.pta", "link.pta", "sub"}));
  EXPECT_EQ(after, juce::StringArray({"a.pta", "dev.zlo", "link.pta", "sub"}));
}

// Open on a selected folder doesn't close the panel but moves it there, so the same component is
// listed and clicked a second time.
TEST_F(OpenPanel, OpenOnAFolderGoesIntoIt) {
  root.getChildFile("sub").getChildFile("inner.pta").replaceWithText("i");
  juce::StringArray inside;
  whenModal([&](juce::Component &d) {
    listed(d);
    clickRow(d, "sub", false);
    press(d, "Open");
    inside = listed(d);
    clickRow(d, "inner.pta", false);
    // The second Open should end the panel and may delete it, hence the safe pointer. If the panel
    // is still showing, Cancel ends the dialog so that the test fails instead of hanging.
    juce::Component::SafePointer<juce::Component> panel(&d);
    press(d, "Open");
    if (panel && panel->isShowing()) press(*panel, "Cancel");
  });
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  const t_fourcc types[] = {kPta};
  ASSERT_EQ(cocoa_utils_openfiledialog("Pick", rootId, name, &path, nullptr, types, 1, 0), 0);
  EXPECT_EQ(inside, juce::StringArray({"inner.pta"}));
  EXPECT_STREQ(name, "inner.pta");
  // The path id names the folder that holds the file, now sub rather than the one the panel
  // started in.
  EXPECT_NE(path, rootId);
}

TEST_F(OpenPanel, AFolderPanelAnswersTheFolder) {
  whenModal([&](juce::Component &d) {
    listed(d);
    clickRow(d, "sub", false);
    press(d, "Open");
  });
  // Starts as "x" to show that the empty name checked below was really written.
  char name[MAX_FILENAME_CHARS] = "x";
  short path = 0;
  ASSERT_EQ(cocoa_utils_openfiledialog(nullptr, rootId, name, &path, nullptr, nullptr, 0, 1), 0);
  char full[MAX_PATH_CHARS] = "";
  // The folder is given by its path id alone, so joining that with an empty name yields the folder
  // itself.
  ASSERT_EQ(path_topathname(path, "", full), 0);
  EXPECT_NE(std::string(full).find("/pick/sub"), std::string::npos) << full;
  EXPECT_STREQ(name, "");
}

// Copies the entries out, so the checks work on plain values and leave the list to its owner.
std::vector<t_jdialog_fileentry> entries(t_linklist *list) {
  std::vector<t_jdialog_fileentry> out;
  for (long i = 0; i < linklist_getsize(list); ++i)
    out.push_back(*static_cast<t_jdialog_fileentry *>(linklist_getindex(list, i)));
  return out;
}

// Sets up the answer for the next panel, so it must run before the call that opens one. The first
// click replaces the selection and the other two add to it.
void chooseThree() {
  whenModal([](juce::Component &d) {
    listed(d);
    clickRow(d, "a.pta", false);
    clickRow(d, "b.txt", true);
    clickRow(d, "sub", true);
    ui::saveSnapshotIfAsked(d, "open_panel_several");
    press(d, "Open");
  });
}

// Accepts the three items in any order. A file has its name and the parent's path id; a folder has
// an empty name and a path id of its own. A failed ASSERT leaves only this helper, so callers
// still test the list for null before they free it.
void checkThree(t_linklist *list, short rootId) {
  ASSERT_NE(list, nullptr);
  const auto got = entries(list);
  ASSERT_EQ(got.size(), 3u);
  std::set<std::string> files;
  int folders = 0;
  for (const auto &e : got) {
    if (e.type == kFold) {
      ++folders;
      EXPECT_STREQ(e.name, "");
      EXPECT_NE(e.path, rootId);
      continue;
    }
    EXPECT_EQ(e.path, rootId);
    files.insert(e.name);
    if (std::string(e.name) == "a.pta") EXPECT_EQ(e.type, kPta);
  }
  EXPECT_EQ(folders, 1);
  EXPECT_EQ(files, (std::set<std::string>{"a.pta", "b.txt"}));
}

TEST_F(OpenPanel, SeveralFilesAndAFolderMakeAList) {
  chooseThree();
  // An invalid pointer to begin with, so the call must store a list of its own; the caller frees
  // that list.
  t_linklist *list = reinterpret_cast<t_linklist *>(1);
  ASSERT_EQ(cocoa_utils_openmultiplefiledialog(nullptr, rootId, &list, nullptr, nullptr, 0, 7), 0);
  checkThree(list, rootId);
  if (list) object_free(list);
}

// Open with nothing selected still counts as confirmed and returns 0, while Cancel returns 1. Both
// must store null in the list, which is why the junk pointer is put back before the second call.
TEST_F(OpenPanel, ConfirmingNothingGivesNoList) {
  whenModal([](juce::Component &d) {
    listed(d);
    press(d, "Open");
  });
  t_linklist *list = reinterpret_cast<t_linklist *>(1);
  EXPECT_EQ(cocoa_utils_openmultiplefiledialog(nullptr, rootId, &list, nullptr, nullptr, 0, 7), 0);
  EXPECT_EQ(list, nullptr);
  whenModal([](juce::Component &d) { press(d, "Cancel"); });
  list = reinterpret_cast<t_linklist *>(1);
  EXPECT_EQ(cocoa_utils_openmultiplefiledialog(nullptr, rootId, &list, nullptr, nullptr, 0, 7), 1);
  EXPECT_EQ(list, nullptr);
}

// The functions are matched to the members of PanelFunctions by position, so their order matters.
// The table is static because the toolkit is handed its address.
const zel::uikit::dialogs::PanelFunctions kPlatform = {cocoa_utils_textdialog, cocoa_utils_openfiledialog_filetypelist,
                                                      cocoa_utils_openmultiplefiledialog,
                                                      cocoa_utils_savedialog_filetypelist};

TEST_F(OpenPanel, TheToolkitsChooserAsksThePlatform) {
  zel::uikit::dialogs::installPanels(&kPlatform);
  chooseThree();
  t_linklist *list = nullptr;
  const short result = jdialog_choosefilesandfolders(&list, rootId);
  // Taken out before the first assertion, so a failure can't leave the platform's panels installed
  // for later tests.
  zel::uikit::dialogs::installPanels(nullptr);
  ASSERT_EQ(result, 0);
  checkThree(list, rootId);
  if (list) object_free(list);
}

TEST_F(OpenPanel, TheActiveWindowIsActiveAgainAfterwards) {
  juce::DocumentWindow window("Before", juce::Colours::grey, 0);
  window.setBounds(50, 50, 300, 200);
  window.setVisible(true);
  window.addToDesktop(window.getDesktopWindowStyleFlags());
  window.toFront(true);
  // Activation arrives as an event from the server, so it is waited for rather than expected at
  // once.
  ui::pumpUntil([&] { return window.isActiveWindow(); });
  ASSERT_TRUE(window.isActiveWindow()) << "the window must be active to begin with";
  // Starts true, so the check for false proves that the lambda ran and the panel had taken the
  // activation.
  bool activeWhileShown = true;
  whenModal([&](juce::Component &d) {
    listed(d);
    activeWhileShown = window.isActiveWindow();
    press(d, "Cancel");
  });
  cocoa_utils_do_openfiledialog_withpatterns(nullptr, rootId, "", 1);
  EXPECT_FALSE(activeWhileShown);
  EXPECT_TRUE(ui::pumpUntil([&] { return window.isActiveWindow(); }));
}

}  // namespace
