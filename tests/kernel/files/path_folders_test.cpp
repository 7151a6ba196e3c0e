/*
 * Tests how the path system starts up and which standard folders it then reports. Each test lays
 * out folders under a temporary root, sets the executable path or an application interface if it
 * needs one, and then calls startPaths, because start-up fixes the application name, the support
 * folder and the search list from what it finds. Later calls ask for settings, documents, shared
 * or temporary folders and compare the ids with those of the expected locations. Several tests
 * change the disk between two calls to show which answers are looked up again and which are kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/files/files_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"
#include "zel/symbol.h"

namespace {

using zel::files::g_path_pathlist_search;
using zel::test::listIds;

// The application side of start-up: package folder names and whether the
// program runs standalone.
class Application : public zel::DefaultZelcoreInterface {
 public:
  // Registering in the constructor means that an Application must exist before startPaths runs, or
  // start-up will not see its package names or its standalone flag. The destructor puts null back,
  // so the next test starts without an application side.
  Application() { zelcore_set_interface(this); }
  ~Application() { zelcore_set_interface(nullptr); }
  // The list is really an array of C strings passed through a t_object pointer. Only the address
  // of the first element travels, with no count, so the reader needs the closing nullptr in names.
  // The array belongs to the vector, which must not change while the pointer is in use.
  t_object *packages_getsearchpaths() override {
    return names.empty() ? nullptr : reinterpret_cast<t_object *>(names.data());
  }
  bool single_check() override { return standalone; }

  std::vector<const char *> names;  // null-terminated when used
  bool standalone = false;
};

using StandardFolders = zel::test::PathWorld;

// With no app/resources folder and no application interface, everything falls back to the folder
// that holds the executable, so the support, resources and default paths share one id and the
// search list has a single entry.
TEST_F(StandardFolders, StartUpOnAFreshHomeFolder) {
  ASSERT_FALSE(exists("home/.local"));
  startPaths();
  EXPECT_STREQ(zel::files::path_getappname(), "Zel");
  EXPECT_STREQ(zel::files::path_getappfilename(), "Zel");
  EXPECT_STREQ(path_getboot(), "Root");
  const short app = path_getapppath();
  EXPECT_EQ(app, id("app"));
  EXPECT_EQ(path_getsupportpath(), app);  // nothing better: the application folder
  EXPECT_EQ(path_resourcespath(), app);   // an executable outside a bundle
  EXPECT_EQ(path_getdefault(), app);
  EXPECT_EQ(listIds(g_path_pathlist_search), (std::vector<short>{app}));
  EXPECT_EQ(g_path_pathlist_search->pl_subfolders, 1);
  // Nothing is made in the home folder until a folder is asked for.
  EXPECT_FALSE(exists("home/.local"));
  // The published lists and records.
  EXPECT_EQ(reinterpret_cast<void *>(gensym("__pathlist_search__")->s_thing),
            reinterpret_cast<void *>(&g_path_pathlist_search));
  // The symbol holds the address of the global list pointer, not the list itself, so a reader that
  // goes through the symbol also sees a list that is replaced later.
  EXPECT_EQ(reinterpret_cast<void *>(gensym("__pathlist_default__")->s_thing),
            reinterpret_cast<void *>(&zel::files::g_path_pathlist_default));
  // The record is checked as raw memory: a short of -1 comes first, followed directly by a byte of
  // 1. Reordering or padding these two fields would break readers that reach the record through
  // the symbol.
  const auto *pref = reinterpret_cast<const short *>(gensym("__pref_resfile__")->s_thing);
  ASSERT_NE(pref, nullptr);
  EXPECT_EQ(pref[0], -1);
  EXPECT_EQ(reinterpret_cast<const char *>(pref)[sizeof(short)], 1);
  // Here the symbol carries the function's own address, so whoever looks it up must cast it back
  // to the right signature before calling.
  EXPECT_EQ(reinterpret_cast<void *>(gensym("##temppath##")->s_thing),
            reinterpret_cast<void *>(&path_tempfolder));
}

TEST_F(StandardFolders, SettingsAreMadeOnlyWhenAskedTo) {
  startPaths();
  zel::test::LogCapture log;
  short settings = 0;
  // The second argument is the create flag. With 0, a missing application folder gives -1 and a
  // log message instead of a new folder.
  EXPECT_EQ(preferences_path(nullptr, 0, &settings), -1);
  EXPECT_NE(log.take().find("preferences_path: unable to create prefs folder in trv folder!"),
            std::string::npos);
  EXPECT_TRUE(exists("home/.local/share/Tarvo"));  // the maker folder is always made
  EXPECT_FALSE(exists("home/.local/share/Tarvo/Zel"));
  ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
  EXPECT_EQ(settings, id("home/.local/share/Tarvo/Zel/Settings"));
  short again = 0;
  // Once the folder exists, the same call with create 0 succeeds and gives the same id, so callers
  // may compare settings folders by id.
  ASSERT_EQ(preferences_path(nullptr, 0, &again), 0);
  EXPECT_EQ(again, settings);

  short midi = 0;
  // The subfolder call follows the same create rule as the settings folder itself: -1 while MIDI
  // is missing, one id when it is made, and that id again afterwards.
  EXPECT_EQ(preferences_subpath("MIDI", settings, 0, &midi), -1);
  ASSERT_EQ(preferences_subpath("MIDI", settings, 1, &midi), 0);
  EXPECT_TRUE(exists("home/.local/share/Tarvo/Zel/Settings/MIDI"));
  short found = 0;
  ASSERT_EQ(preferences_subpath("MIDI", settings, 0, &found), 0);
  EXPECT_EQ(found, midi);
}

TEST_F(StandardFolders, TheApplicationsDataFolder) {
  startPaths();
  // The result is 0 while no Examples folder exists. The same call after mkdirs finds it, so the
  // earlier miss must not be remembered.
  EXPECT_EQ(path_examplesfolder(), 0);
  const short zel = path_appsupport_zelfolder();
  EXPECT_EQ(zel, id("home/.local/share/Tarvo/Zel"));
  mkdirs("home/.local/share/Tarvo/Zel/Examples");
  EXPECT_EQ(path_examplesfolder(), id("home/.local/share/Tarvo/Zel/Examples"));
  EXPECT_STREQ(path_userzelfolderbasename(), "Zel 8");
}

TEST_F(StandardFolders, TheUserFolderInDocumentsIsNeverMade) {
  startPaths();
  // A missing Documents/Zel gives 0 and stays missing, unlike the settings folder, which can be
  // made on request. The folder is picked up as soon as it appears.
  EXPECT_EQ(path_userzelfolder(), 0);
  EXPECT_FALSE(exists("home/Documents/Zel"));
  EXPECT_EQ(path_userdocfolder(), id("home/Documents"));
  mkdirs("home/Documents/Zel");
  EXPECT_EQ(path_userzelfolder(), id("home/Documents/Zel"));
}

TEST_F(StandardFolders, DocumentsAndDesktopFollowUserDirs) {
  // One entry uses $HOME, which has to be expanded, and the other is an absolute path outside the
  // home folder. The user folder must then follow the documents entry to docs/Zel rather than stay
  // under home/Documents.
  touch("home/.config/user-dirs.dirs",
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
        "XDG_DOCUMENTS_DIR=\"" + real("docs") + "\"\n");
  mkdirs("home/Bureau");
  mkdirs("docs/Zel");
  startPaths();
  EXPECT_EQ(path_desktopfolder(), id("home/Bureau"));
  EXPECT_EQ(path_userdocfolder(), id("docs"));
  EXPECT_EQ(path_userzelfolder(), id("docs/Zel"));
  EXPECT_EQ(path_userfolder(), id("home"));
}

TEST_F(StandardFolders, TheSharedFolderIsLookedUpNotMade) {
  std::filesystem::remove_all(root_ + "/shared");
  startPaths();
  {
    // The console is captured in its own block so that only the lines from this one call are
    // counted; exactly one is expected.
    zel::test::TestConsole console;
    EXPECT_EQ(path_systemzelfolder(), 0);
    const auto lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "could not locate shared folder");
  }
  mkdirs("shared");
  // The shared folder alone is not enough: the result stays 0 until it contains a Zel folder, and
  // asking does not make one.
  EXPECT_EQ(path_systemzelfolder(), 0);
  EXPECT_FALSE(exists("shared/Zel"));
  mkdirs("shared/Zel");
  const short shared = path_systemzelfolder();
  EXPECT_EQ(shared, id("shared/Zel"));
  std::filesystem::remove_all(real("shared"));
  // A failed look-up is tried again, but a found id is remembered, so the same id comes back even
  // though the folder has been deleted.
  EXPECT_EQ(path_systemzelfolder(), shared);  // kept once found
}

TEST_F(StandardFolders, TheSupportFolderFallsBackInOrder) {
  mkdirs("app/resources/help");
  // With app/resources on disk, the support folder is that one and no longer the application
  // folder, which is the last resort in the fresh start-up test.
  startPaths();
  EXPECT_EQ(path_getsupportpath(), id("app/resources"));
}

// The search list is the support folder, then each named package folder with its subfolders, then
// the application folder with its remaining subfolders. Here help comes before patchers because
// names says so, "missing" adds nothing, and media is left out because it is not named.
// app/resources is not listed a second time below app.
TEST_F(StandardFolders, PackageFoldersComeInTheApplicationsOrder) {
  for (const char *f : {"app/resources/patchers/x/unibrowser/deep", "app/resources/patchers/unibrowser",
                        "app/resources/help/z", "app/resources/media/m", "app/other"})
    mkdirs(f);
  Application application;
  application.names = {"help", "patchers", "missing", nullptr};
  // The capture has to begin before startPaths, because the message about the skipped folder is
  // logged during start-up.
  zel::test::LogCapture log;
  startPaths();
  const short support = id("app/resources"), app = id("app");
  const short help = id("app/resources/help"), patchers = id("app/resources/patchers");
  EXPECT_EQ(listIds(g_path_pathlist_search),
            (std::vector<short>{support, help, id("app/resources/help/z"), patchers,
                                id("app/resources/patchers/x"), app, id("app/other")}));
  const t_pathlink *first = g_path_pathlist_search;
  // The head entry is its own root and has parent 0. The next entry, help, has the support folder
  // as both parent and root.
  EXPECT_EQ(first->pl_root, support);
  EXPECT_EQ(first->pl_parent, 0);
  EXPECT_EQ(first->pl_subfolders, 1);
  EXPECT_EQ(first->pl_next->pl_parent, support);
  EXPECT_EQ(first->pl_next->pl_root, support);
  EXPECT_NE(log.take().find("skipping unibrowser"), std::string::npos);
  // The skip table is off once start-up is done.
  t_pathlink *list = nullptr;
  // Built after start-up, the list holds all five folders: patchers, x, x/unibrowser,
  // x/unibrowser/deep and patchers/unibrowser. With the skip table still active it would hold only
  // patchers and x.
  ASSERT_EQ(path_build(&list, patchers, 1), 0);
  EXPECT_EQ(listIds(list).size(), 5u);
  // path_build hands the list to the caller, so the test frees it.
  zel::files::pathlink_freelist(&list);
}

TEST_F(StandardFolders, AStandaloneApplicationSearchesItsResources) {
  mkdirs("app/sub");
  Application application;
  application.standalone = true;
  startPaths();
  const short app = id("app"), sub = id("app/sub");
  // A standalone application gets its own folder and subfolders in both the search list and the
  // support list, without any package names.
  EXPECT_EQ(listIds(g_path_pathlist_search), (std::vector<short>{app, sub}));
  EXPECT_EQ(listIds(zel::files::g_path_pathlist_support), (std::vector<short>{app, sub}));
  EXPECT_EQ(zel::files::g_path_pathlist_support->pl_subfolders, 1);
}

TEST_F(StandardFolders, TheUserFolderNameDropsTheApplicationSuffix) {
  touch("app/My App.app");
  // The executable path must be set before startPaths, which derives the application name from it.
  // The name keeps its ".app" ending, and only the folder under Tarvo drops it.
  zel::files::platform::setExecutablePathForTest(real("app/My App.app"));
  startPaths();
  short settings = 0;
  ASSERT_EQ(preferences_path(nullptr, 1, &settings), 0);
  EXPECT_EQ(settings, id("home/.local/share/Tarvo/My App/Settings"));
  EXPECT_STREQ(zel::files::path_getappname(), "My App.app");
}

TEST_F(StandardFolders, AMissingProcessNameFallsBackToZel) {
  // The path "/" has no last part to use as a name, so path_initappname is driven straight into
  // its fallback without a full start-up.
  zel::files::platform::setExecutablePathForTest("/");
  zel::test::LogCapture log;
  path_initappname();
  EXPECT_STREQ(zel::files::path_getappname(), "Zel");
  EXPECT_NE(log.take().find("path_initappname: falling back to \"Zel\"!"), std::string::npos);
}

TEST_F(StandardFolders, TheTemporaryFolderLivesInTheSettingsFolder) {
  startPaths();
  // Nothing has asked for the settings folder before this point, so the call must provide the
  // whole chain down to temp64-Zel. The second call has to return the same id, not another folder.
  const short temp = path_tempfolder();
  EXPECT_EQ(temp, id("home/.local/share/Tarvo/Zel/Settings/temp64-Zel"));
  EXPECT_EQ(path_tempfolder(), temp);
}

TEST_F(StandardFolders, ALongApplicationNameIsCutForTheTemporaryFolder) {
  const std::string name = "ABCDEFGHIJKLMNOPQRSTU";  // 21 characters
  touch("app/" + name);
  zel::files::platform::setExecutablePathForTest(real("app/" + name));
  startPaths();
  const short t = path_tempfolder();
  // Only the temporary folder's name is shortened: 19 of the 21 characters follow "temp64-",
  // ending at S. The folder above Settings keeps the full name.
  EXPECT_EQ(t,
            id("home/.local/share/Tarvo/" + name + "/Settings/temp64-ABCDEFGHIJKLMNOPQRS"));
}

TEST_F(StandardFolders, TheMainApplicationIsTheRunningZel) {
  startPaths();
  char text[MAX_PATH_CHARS];
  ASSERT_EQ(path_zft_getapppath(text), 0);
  // The result is an absolute text: the boot volume's name, a colon, then the native path of the
  // executable.
  EXPECT_EQ(std::string(text), "Root:" + real("app/Zel"));
}

}  // namespace
