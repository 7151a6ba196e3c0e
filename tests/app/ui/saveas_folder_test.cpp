// Save As of a patcher shown in its window starts where a person expects:
// in the folder of the document's file when it has one, and in the user's
// folder for an example; the panel is asked by the application's dialogs.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "uikit/filedialogs_testing.h"
#include "uikit/fileutils_internal.h"
#include "app/zelapp_dialog.h"
#include "patcherview/patcherview_internal.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jdialog.h"
#include "uikit/jmenu_internal.h"
#include "zel/jmenu.h"
#include "zel/patcherview.h"
#include "kernel/core/interfaces.h"
#include "zel/service_tables.h"
#include "zel/zel.h"

namespace {

// Checks the start folder of Save As at two levels. The first replaces the panels with functions
// that note the folder id they are given and cancel at once; the second puts the real panel back,
// opens it by key press and reads its folder from the component tree. Both save a small patcher
// into a temporary folder and show it in a window first. This list is global because the panels
// are plain functions without a context argument, so each SetUp has to empty it.
std::vector<short> g_initials;

short recordSave(char *, short *, t_filetypelist_entry *, const t_filetypelist *, short initial, const char *,
                 const char *, short) {
  g_initials.push_back(initial);
  // A non-zero result means cancelled, which jwind_saveas passes on as -1, so no file is written.
  return 1;  // cancelled
}
short noOpen(char *, short *, t_filetypelist_entry *, const t_filetypelist *, short, void *, const char *) {
  return 1;
}
short noFolder(short *, short) { return 1; }
// The order of the entries is open, folder, save. The table is installed by address and therefore
// has static lifetime.
const zel::uikit::filedialogs::Panels kRecording{noOpen, noFolder, recordSave};

// Gives 0 when the path cannot be resolved, so a caller comparing two ids should also check that
// they are not 0.
short folderId(const std::string &folder) {
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  return path_frompathname(folder.c_str(), &path, name) == 0 ? path : 0;
}

class SaveAsFolder : public zel::test::SchedTest {
 protected:
  void SetUp() override {
    SchedTest::SetUp();
    jpatcher_initclass();
    static bool once = [] {
      jwind_initclass();
      patcherview_initjuce();
      zel::patcherview::patcherview_initclass();
      return true;
    }();
    (void)once;
    zel::uikit::filedialogs::reset();
    zel::uikit::filedialogs::setPanels(&kRecording);
    // The dialogs object is a member of the fixture, so the earlier interface has to be back in
    // place before the fixture is destroyed.
    previous = zel::get_dialog_interface();
    set_dialog_interface(&dialogs);
    g_initials.clear();
  }
  void TearDown() override {
    set_dialog_interface(previous);
    zel::uikit::filedialogs::setPanels(nullptr);
    zel::uikit::filedialogs::reset();
    SchedTest::TearDown();
  }

  // A patcher saved as a file in the folder, shown in its window.
  t_object *openIn(const std::string &folder) {
    // The folder has to exist before folderId can turn it into a path id for the save below.
    std::filesystem::create_directories(folder);
    t_dictionary *d = dictionary_sprintf("@defrect 100. 100. 300. 200.");
    if (!d) return nullptr;
    t_atom a;
    atom_setobj(&a, d);
    auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
    freeobject(reinterpret_cast<t_object *>(d));
    // When the save fails the patcher comes back without having been shown; a caller notices
    // because the window it then asks for is missing.
    if (!p || jpatcher_saveto(p, nullptr, "song.zelpat", folderId(folder), 0) != KERR_NONE) return p;
    object_method(p, gensym("vis"));
    return p;
  }

  t_object *windowOf(t_object *patcher) {
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    return view ? static_cast<t_object *>(object_method(view, gensym("getwind"))) : nullptr;
  }

  juce::ScopedJuceInitialiser_GUI gui;
  zel::test::TempFolder tmp;
  zelapp_dialog dialogs;
  interface_dialog *previous = nullptr;
};

TEST_F(SaveAsFolder, StartsInTheFolderOfTheDocumentsFile) {
  const std::string folder = tmp.path() + "/songs";
  t_object *p = openIn(folder);
  ASSERT_NE(p, nullptr);
  t_object *w = windowOf(p);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(jwind_saveas(w), -1);  // cancelled
  ASSERT_EQ(g_initials.size(), 1u);
  EXPECT_EQ(g_initials[0], folderId(folder));
  // Without this, two failed lookups would compare equal as 0 and the check above would pass for
  // nothing.
  EXPECT_NE(g_initials[0], 0);
  // The folder is taken by that dialog only: the next one starts afresh.
  char name[MAX_FILENAME_CHARS] = "x.txt";
  short path = 0;
  t_fourcc text = 'T' << 24 | 'E' << 16 | 'X' << 8 | 'T';
  saveasdialog_extended(name, &path, &text, &text, 1);
  ASSERT_EQ(g_initials.size(), 2u);
  EXPECT_EQ(g_initials[1], 0);
  freeobject(p);
}

// The same through the window as a person does it: Ctrl+Shift+S in the
// patcher's window opens the real save panel, which shows the document's
// folder; its Cancel button closes it and nothing is written.
namespace ui = zel::test::ui;

// Searches depth first, testing a child before its own children; the root itself is not tested.
// Null means no match.
juce::Component *firstChildOf(juce::Component &root, const std::function<bool(juce::Component &)> &match) {
  for (juce::Component *c : root.getChildren()) {
    if (match(*c)) return c;
    if (juce::Component *deeper = firstChildOf(*c, match)) return deeper;
  }
  return nullptr;
}

class SaveAsPanel : public SaveAsFolder {
 protected:
  void SetUp() override {
    SaveAsFolder::SetUp();
    // Undoes the recording panels that the base SetUp has just installed, so this fixture gets the
    // real ones.
    zel::uikit::filedialogs::setPanels(nullptr);
    jdialog_setsuppress(0);
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    // With the default, the path is "tests/fixtures/../../resources/interfaces", that is
    // "resources/interfaces" under the working directory.
    const std::string interfaces = std::string(fixtures ? fixtures : "tests/fixtures") + "/../../resources/interfaces";
    zel::uikit::menus::jmenu_init();
    ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", folderId(interfaces)), 0);
    jmenu_startup();
  }
  void TearDown() override {
    SaveAsFolder::TearDown();
    jm_shutdown();
  }
};

TEST_F(SaveAsPanel, CtrlShiftSInTheWindowOpensThePanelInTheDocumentsFolder) {
  const std::string folder = tmp.path() + "/songs";
  t_object *p = openIn(folder);
  ASSERT_NE(p, nullptr);
  juce::Component *window = nullptr;
  object_method(windowOf(p), gensym("getcomponent"), &window);
  ASSERT_NE(window, nullptr);
  ui::pumpUntil([&] { return window->isShowing(); });
  // Read while the panel runs its modal loop, then cancelled by its button.
  struct Seen {
    bool shown = false;
    juce::File root;
  } seen;
  // Looks for the panel every 20 ms and re-arms itself until it is showing. Starting with 200
  // tries makes at most 201 looks, about four seconds. It is a std::function because the lambda
  // has to call itself by name; tries is captured by value, as each timer outlives the call that
  // set it.
  std::function<void(int)> whenShown = [&](int tries) {
    juce::Timer::callAfterDelay(20, [&, tries] {
      auto *box = dynamic_cast<juce::FileChooserDialogBox *>(
          juce::ModalComponentManager::getInstance()->getModalComponent(0));
      auto *browser = box ? dynamic_cast<juce::FileBrowserComponent *>(firstChildOf(*box, [](juce::Component &c) {
        return dynamic_cast<juce::FileBrowserComponent *>(&c) != nullptr;
      }))
                          : nullptr;
      if (!box || !browser || !box->isShowing()) {
        if (tries > 0) whenShown(tries - 1);
        return;
      }
      seen.shown = true;
      seen.root = browser->getRoot();
      auto *cancel = dynamic_cast<juce::TextButton *>(firstChildOf(*box, [](juce::Component &c) {
        auto *b = dynamic_cast<juce::TextButton *>(&c);
        return b && b->getButtonText() == "Cancel";
      }));
      if (cancel) ui::click(*cancel, cancel->getLocalBounds().getCentre());
    });
  };
  // Armed before the key press, because the panel may hold that call in its modal loop until it is
  // closed; the timer still fires inside the loop.
  whenShown(200);
  ui::keyPress(*window, juce::KeyPress('S', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier,
                                       (juce::juce_wchar)19));
  // Both conditions are needed: before the panel appears there is no modal component either.
  ui::pumpUntil([&] { return seen.shown && juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0; });
  ASSERT_TRUE(seen.shown) << "Ctrl+Shift+S showed no save panel";
  // The expected path is made canonical because the temporary folder may be reached through a
  // symbolic link.
  EXPECT_EQ(seen.root.getFullPathName().toStdString(), std::filesystem::canonical(folder).string());
  // The single entry is song.zelpat, which openIn saved there.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1)
      << "a cancelled Save As wrote a file";
  freeobject(p);
}

}  // namespace
