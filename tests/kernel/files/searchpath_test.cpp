// Search-path slots, the search-path messages and the search-path file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/core/obex_internal.h"
#include "kernel/core/target_flags_internal.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/searchpath_internal.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace {

using zel::files::g_path_pathlist_help;
using zel::files::g_path_pathlist_search;
using zel::test::listIds;

// Holds all that a slot stores, so that one comparison checks folder, label and flags together.
struct Slot {
  std::string folder, label;
  long flags;
  bool operator==(const Slot &o) const { return folder == o.folder && label == o.label && flags == o.flags; }
};

// gtest finds this through the namespace of Slot and prints readable values when a comparison
// fails.
std::ostream &operator<<(std::ostream &out, const Slot &s) {
  return out << "{" << s.folder << ", " << s.label << ", " << s.flags << "}";
}

// Counts what the slots tell the application.
class App : public zel::test::TestConsole {
 public:
  // The counters start at 0 for each test, as the object is a member of the fixture.
  void filepreferences_update() override { ++updates; }
  void packages_path_build() override { ++packageBuilds; }
  int updates = 0;
  int packageBuilds = 0;
};

// Each test starts without a slot table and with an empty search path. Target flags may be changed
// freely, because TearDown puts the old ones back.
class SearchPath : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    // A failure here ends SetUp and gtest skips the test body, but TearDown still runs.
    ASSERT_EQ(obex_init(), KERR_NONE);
    PathWorld::SetUp();
    startPaths();
    // Start-up put the application folder there; these tests start empty.
    zel::files::pathlink_freelist(&g_path_pathlist_search);
    // Drops the table itself, not just its contents, so slotCount() is 0 until something makes a
    // new one.
    zel::files::searchpath_reset_for_tests();
    flags_ = zel::core::targetFlags();
  }
  void TearDown() override {
    zel::core::setTargetFlags(flags_);
    zel::files::searchpath_reset_for_tests();
    PathWorld::TearDown();
  }

  // The selector is passed on because the handler chooses from it whether subfolders are included.
  static void send(const char *selector, std::vector<t_atom> args) {
    path_setsearchpath(nullptr, gensym(selector), static_cast<long>(args.size()), args.data());
  }
  static t_atom sym(const std::string &s) {
    t_atom a;
    atom_setsym(&a, gensym(s.c_str()));
    return a;
  }
  static t_atom num(long v) {
    t_atom a;
    atom_setlong(&a, v);
    return a;
  }

  static Slot slot(long index) {
    t_symbol *folder = nullptr, *label = nullptr;
    long flags = -1;
    path_getprefstring(PATH_PREF_SEARCH, index, &folder);
    path_getpreflabel(PATH_PREF_SEARCH, index, &label);
    path_getprefflags(PATH_PREF_SEARCH, index, &flags);
    return {folder->s_name, label->s_name, flags};
  }
  static size_t slotCount() { return zel::files::searchpath_slots().size(); }

  // Cuts the "Root:" volume prefix so that the standard file streams can open the result. The file
  // itself need not exist.
  std::string settingsFile() {
    short settings = 0;
    EXPECT_EQ(preferences_path(nullptr, 1, &settings), 0);
    return pathname(settings).substr(std::string("Root:").size()) + "/zelsearchpaths.txt";
  }
  // A file that cannot be opened reads as an empty text.
  static std::string read(const std::string &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  App app_;
  long flags_ = 0;
};

// The rows share one table, so their order matters: 20 makes it, 25 enlarges it, and the later
// ones must leave it at 25.
TEST_F(SearchPath, ChoosingASlot) {
  struct Row {
    long index;
    long expected;
    size_t count;  // slots afterwards
  };
  // One table, asked in order.
  const std::vector<Row> rows = {
      {20, 20, 20},  // a first request beyond 16 makes that many
      {25, 25, 25},  // beyond the end grows to the index
      {3, 3, 25},
      {-1, 1, 25},  // the first free slot
      {0, 1, 25},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.index);
    EXPECT_EQ(path_expandsearchnames(r.index, 0, 0), r.expected);
    EXPECT_EQ(slotCount(), r.count);
  }
  // Slots gained by growing must be blank, not filled with leftovers.
  for (long i = 21; i <= 25; ++i) EXPECT_EQ(slot(i), (Slot{"<none>", "<none>", 0}));
}

TEST_F(SearchPath, ANewTableHasSixteenSlots) {
  // The reset makes each pass begin without a table. Index 16 is the largest that fits the default
  // size, and -1 and 0 both mean the first free slot, here 1.
  for (long index : {-1L, 0L, 1L, 16L}) {
    zel::files::searchpath_reset_for_tests();
    EXPECT_EQ(path_expandsearchnames(index, 0, 0), index <= 0 ? 1 : index);
    EXPECT_EQ(slotCount(), 16u);
  }
}

// With all 16 slots taken the table grows by ten, and the answer is the last of them, 16 + 10 =
// 26. Slot 17 is left free, so callers must not assume the lowest free one.
TEST_F(SearchPath, TheFirstFreeSlotOfAFullTableIsTheLastOfTenNewOnes) {
  for (long i = 1; i <= 16; ++i) path_setprefstring(PATH_PREF_SEARCH, i, gensym("HD:/x"), 0, nullptr, 0);
  EXPECT_EQ(path_expandsearchnames(-1, 0, 0), 26);
  EXPECT_EQ(slotCount(), 26u);
  EXPECT_EQ(slot(17), (Slot{"<none>", "<none>", 0}));
}

// The size never drops below 1, with or without a table. Gaps do not matter: with slots 5 and 9 in
// use it is 9, and a label without a folder counts as use.
TEST_F(SearchPath, TheSizeIsTheHighestSlotInUse) {
  EXPECT_EQ(path_getprefsize(PATH_PREF_SEARCH), 1);  // no table
  path_expandsearchnames(1, 0, 0);
  EXPECT_EQ(path_getprefsize(PATH_PREF_SEARCH), 1);  // an empty table
  path_setprefstring(PATH_PREF_SEARCH, 5, gensym("HD:/x"), 0, nullptr, 0);
  path_setprefstring(PATH_PREF_SEARCH, 9, nullptr, 0, gensym("label only"), 0);
  EXPECT_EQ(path_getprefsize(PATH_PREF_SEARCH), 9);
  EXPECT_EQ(path_getprefsize(PATH_PREF_HELP), 1);
}

// The return value tells whether a slot is set, 0 for yes and 1 for no, and the text is filled in
// either way.
TEST_F(SearchPath, SlotsAnswerCanonicalTextsAndClampTheirIndex) {
  t_symbol *out = nullptr;
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 1, &out), 1);  // no table yet
  EXPECT_STREQ(out->s_name, "<none>");
  // The colon form is turned into slashes, so "HD:a:b" must read back as "HD:/a/b".
  path_setprefstring(PATH_PREF_SEARCH, 2, gensym("HD:a:b"), 1, gensym("mine"), 0);
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 2, &out), 0);
  EXPECT_STREQ(out->s_name, "HD:/a/b");
  EXPECT_EQ(path_getprefstring(PATH_PREF_SEARCH, 1, &out), 1);
  EXPECT_STREQ(out->s_name, "<none>");
  // Slot 16 is the last of the default table, so it is the one that index 99 lands on below.
  path_setprefstring(PATH_PREF_SEARCH, 16, gensym("HD:/last"), 0, gensym("end"), 0);
  EXPECT_EQ(slot(99), (Slot{"HD:/last", "end", 0}));  // clamped to the last slot
  EXPECT_EQ(slot(-4), (Slot{"<none>", "<none>", 0}));  // and to the first
  EXPECT_EQ(path_getprefstring(PATH_PREF_STARTUP, 0, &out), 0);
  // Only the beginning is compared: rfind with position 0 gives 0 exactly when the text starts
  // with that prefix.
  EXPECT_EQ(std::string(out->s_name).rfind("zel-startup", 0), 0u);
  EXPECT_EQ(path_getprefstring(7, 1, &out), 1);  // other kinds hold nothing
}

TEST_F(SearchPath, LabelsAndFlagsOfAnEmptyTable) {
  t_symbol *label = nullptr;
  long flags = -1;
  path_getpreflabel(PATH_PREF_SEARCH, 3, &label);
  path_getprefflags(PATH_PREF_SEARCH, 3, &flags);
  EXPECT_STREQ(label->s_name, "<none>");
  EXPECT_EQ(flags, 0);
  EXPECT_EQ(slotCount(), 0u);  // asking makes no table
}

// Only search slots from 2 upwards cause an update. Slot 1, the help path and an unknown kind
// leave the counter alone.
TEST_F(SearchPath, SlotsAboveTheFirstTellTheApplication) {
  path_setprefstring(PATH_PREF_SEARCH, 1, gensym("HD:/a"), 0, nullptr, 0);
  EXPECT_EQ(app_.updates, 0);
  path_setprefstring(PATH_PREF_SEARCH, 2, gensym("HD:/b"), 0, nullptr, 0);
  EXPECT_EQ(app_.updates, 1);
  path_setprefstring(PATH_PREF_HELP, 0, gensym("HD:/h"), 0, nullptr, 0);
  path_setprefstring(4, 2, gensym("HD:/ignored"), 0, nullptr, 0);
  EXPECT_EQ(app_.updates, 1);
  // The unknown kind used the same index 2, and its text must not have ended up in the search
  // slot.
  EXPECT_EQ(slot(2).folder, "HD:/b");
}

// Slot 1 is in use, so a message without an index goes to slot 2. The text in slot 1 never joins
// the path list, as path_setprefstring only stores it.
TEST_F(SearchPath, SetSearchPathWithAFolderAloneTakesTheFirstFreeSlot) {
  mkdirs("lib/sub");
  path_setprefstring(PATH_PREF_SEARCH, 1, gensym("HD:/taken"), 1, nullptr, 0);
  send("setsearchpath", {sym(text("lib"))});
  EXPECT_EQ(slot(2), (Slot{text("lib"), "<none>", PATH_SLOT_SUBFOLDERS}));
  EXPECT_EQ(listIds(g_path_pathlist_search), (std::vector<short>{id("lib"), id("lib/sub")}));
}

// The index is taken as given although slots 1 to 3 are free. Without recursion the flags are 0
// and lib/sub is left out of the list.
TEST_F(SearchPath, TheNonRecursiveMessageAddsTheFolderAlone) {
  mkdirs("lib/sub");
  send("setsearchpath_nonrecursive", {num(4), sym(text("lib")), sym("Library")});
  EXPECT_EQ(slot(4), (Slot{text("lib"), "Library", 0}));
  EXPECT_EQ(listIds(g_path_pathlist_search), (std::vector<short>{id("lib")}));
}

// Slot and path list are separate: the text is kept although the folder cannot be resolved, and
// the list stays empty.
TEST_F(SearchPath, AMissingFolderStillSetsTheSlot) {
  send("setsearchpath", {num(3), sym(text("gone")), sym("old")});
  EXPECT_EQ(slot(3), (Slot{text("gone"), "old", PATH_SLOT_SUBFOLDERS}));
  EXPECT_EQ(g_path_pathlist_search, nullptr);
  // Slot 1 is the first free one. The recursion flag comes from the selector, so it is set even
  // though the slot has no folder.
  send("setsearchpath", {});  // no folder: the slot empties
  EXPECT_EQ(slot(1), (Slot{"<none>", "<none>", PATH_SLOT_SUBFOLDERS}));
}

// The file exists and its path resolves, yet only the slot takes it; the list accepts folders
// alone.
TEST_F(SearchPath, AFileIsNoFolderOfTheSearchPath) {
  touch("lib/file.txt");
  send("setsearchpath", {num(2), sym(text("lib/file.txt"))});
  EXPECT_EQ(g_path_pathlist_search, nullptr);
  EXPECT_EQ(slot(2).folder, text("lib/file.txt"));
}

// The help path is a single text beside its own list, apart from the slot table.
TEST_F(SearchPath, TheHelpPath) {
  mkdirs("help/a");
  t_symbol *out = nullptr;
  EXPECT_EQ(path_getprefstring(PATH_PREF_HELP, 0, &out), 1);
  EXPECT_STREQ(out->s_name, "<none>");
  // The detour through "/a/.." must be resolved before storing, so that the text read back is that
  // of help itself.
  t_atom folder = sym(text("help") + "/a/..");
  path_sethelppath(nullptr, gensym("sethelppath"), 1, &folder);
  EXPECT_EQ(listIds(g_path_pathlist_help), (std::vector<short>{id("help"), id("help/a")}));
  EXPECT_EQ(path_getprefstring(PATH_PREF_HELP, 0, &out), 0);
  EXPECT_EQ(std::string(out->s_name), text("help"));
  EXPECT_EQ(slotCount(), 0u);  // the slots are not touched
  folder = sym("<none>");
  path_sethelppath(nullptr, gensym("sethelppath"), 1, &folder);
  EXPECT_EQ(path_getprefstring(PATH_PREF_HELP, 0, &out), 1);
}

// The message is accepted, but neither the slots nor either of the two lists may change, even for
// a folder that exists.
TEST_F(SearchPath, SetActionPathDoesNothing) {
  mkdirs("act");
  t_atom folder = sym(text("act"));
  path_setactionpath(nullptr, gensym("setactionpath"), 1, &folder);
  EXPECT_EQ(slotCount(), 0u);
  EXPECT_EQ(g_path_pathlist_search, nullptr);
  EXPECT_EQ(g_path_pathlist_help, nullptr);
}

// The third argument is the slot number. Recursion ends up as the slot's flag, and 0 adds the
// folder to the list without storing it, so the size stays 3.
TEST_F(SearchPath, AddingAPathWithASlotStoresItsTextAndRecursion) {
  mkdirs("deep/sub");
  mkdirs("flat/sub");
  ASSERT_EQ(path_addpath(id("deep"), 1, 2), 0);
  ASSERT_EQ(path_addpath(id("flat"), 0, 3), 0);
  ASSERT_EQ(path_addpath(id("flat/sub"), 0, 0), 0);  // slot 0: none
  EXPECT_EQ(slot(2), (Slot{text("deep"), "<none>", PATH_SLOT_SUBFOLDERS}));
  EXPECT_EQ(slot(3), (Slot{text("flat"), "<none>", 0}));
  EXPECT_EQ(path_getprefsize(PATH_PREF_SEARCH), 3);
}

// With runtime flags the table is neither stored on saving nor filled from an existing file.
TEST_F(SearchPath, TheRuntimeStoresNoSlots) {
  zel::core::setTargetFlags(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME);
  mkdirs("lib");
  send("setsearchpath", {num(1), sym(text("lib"))});
  path_saveprefpaths();
  const std::string file = settingsFile();
  EXPECT_FALSE(std::filesystem::exists(file));
  // A file left by an editor is not read either; the packages still are.
  std::ofstream(file) << "zel setsearchpath 5 \"" << text("lib") << "\" x;\n";
  // Drops whatever the message above left, so that a count of 0 can only mean that the file was
  // not read.
  zel::files::searchpath_reset_for_tests();
  path_initprefs();
  EXPECT_EQ(slotCount(), 0u);
  EXPECT_EQ(app_.packageBuilds, 1);
}

// A full round trip: slots are set by messages, written as messages, and read back by running
// those messages.
TEST_F(SearchPath, AnEditorKeepsSlotsFoldersAndRecursionAcrossRuns) {
  zel::core::setTargetFlags(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
  mkdirs("deep/sub");
  mkdirs("flat/sub");
  mkdirs("with space/sub");
  send("setsearchpath", {num(1), sym(text("deep")), sym("Deep one")});
  send("setsearchpath_nonrecursive", {num(3), sym(text("flat"))});
  send("setsearchpath_nonrecursive", {num(7), sym(text("with space")), sym("spaced")});
  // This folder does not exist, and its slot must still survive saving and loading.
  send("setsearchpath", {num(9), sym(text("gone"))});
  const std::vector<Slot> before = {slot(1), slot(2), slot(3), slot(7), slot(9)};
  path_saveprefpaths();
  const std::string file = settingsFile();
  EXPECT_EQ(read(file), "zel setsearchpath 1 " + text("deep") + " \"Deep one\";\n" +
                            "zel setsearchpath_nonrecursive 3 " + text("flat") + " <none>;\n" +
                            "zel setsearchpath_nonrecursive 7 \"" + text("with space") + "\" spaced;\n" +
                            "zel setsearchpath 9 " + text("gone") + " <none>;\n");

  // The next run starts with nothing and reads the file.
  zel::files::searchpath_reset_for_tests();
  // The list is emptied along with the table; otherwise its old folders would hide a failure to
  // add them again.
  zel::files::pathlink_freelist(&g_path_pathlist_search);
  path_initprefs();
  EXPECT_EQ((std::vector<Slot>{slot(1), slot(2), slot(3), slot(7), slot(9)}), before);
  // deep brings its subfolder while flat and "with space" do not, and the missing folder is absent
  // although its slot was restored.
  EXPECT_EQ(listIds(g_path_pathlist_search), (std::vector<short>{id("deep"), id("deep/sub"), id("flat"),
                                                                  id("with space")}));
  EXPECT_EQ(app_.packageBuilds, 1);
}

// The last argument of path_setprefstring asks for saving. The first call passes 0 and leaves no
// file; the second passes 1 and writes the whole table, slot 2 included.
TEST_F(SearchPath, AskingToSaveStoresTheSlotsAtOnceInAnEditor) {
  zel::core::setTargetFlags(ZEL_TARGET_EDITOR2);
  path_setprefstring(PATH_PREF_SEARCH, 2, gensym("HD:/kept"), 0, gensym("k"), 0);
  EXPECT_FALSE(std::filesystem::exists(settingsFile()));
  path_setprefstring(PATH_PREF_SEARCH, 3, gensym("HD:/more"), 1, gensym("m"), 1);
  EXPECT_EQ(read(settingsFile()), "zel setsearchpath_nonrecursive 2 HD:/kept k;\nzel setsearchpath 3 HD:/more m;\n");
}

// Saving has to notice that nothing changed, and must still write once a slot does change.
TEST_F(SearchPath, SavingUnchangedSlotsLeavesTheFileAlone) {
  zel::core::setTargetFlags(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
  path_setprefstring(PATH_PREF_SEARCH, 2, gensym("HD:/kept"), 0, gensym("k"), 0);
  path_saveprefpaths();
  const std::string file = settingsFile();
  // A stamp of our own: rewriting the file would replace it.
  std::filesystem::last_write_time(file, std::filesystem::file_time_type{});
  path_saveprefpaths();
  // The stamp set above would have been replaced by the present time if the file had been written
  // again.
  EXPECT_EQ(std::filesystem::last_write_time(file), std::filesystem::file_time_type{});
  path_setprefstring(PATH_PREF_SEARCH, 3, gensym("HD:/more"), 1, gensym("m"), 0);
  path_saveprefpaths();
  EXPECT_NE(std::filesystem::last_write_time(file), std::filesystem::file_time_type{});
  EXPECT_EQ(read(file), "zel setsearchpath_nonrecursive 2 HD:/kept k;\nzel setsearchpath 3 HD:/more m;\n");
}

// The file is run as messages, so the reader has to let through only those for search-path slots.
// One line has a wrong selector and one a wrong receiver.
TEST_F(SearchPath, TheSearchPathFileRunsNoOtherMessage) {
  zel::core::setTargetFlags(ZEL_TARGET_EDITOR);
  mkdirs("lib");
  std::ofstream(settingsFile()) << "zel setsearchpath 2 \"" << text("lib") << "\" ok;\n"
                                << "zel sethelppath \"" << text("lib") << "\";\n"
                                << "other setsearchpath 3 \"" << text("lib") << "\";\n";
  // Discards what was posted during start-up, so the errors collected below come from reading the
  // file.
  app_.take();
  path_initprefs();
  EXPECT_EQ(slot(2), (Slot{text("lib"), "ok", PATH_SLOT_SUBFOLDERS}));
  // The refused line named slot 3, which must therefore still be empty.
  EXPECT_EQ(slot(3).folder, "<none>");
  t_symbol *help = nullptr;
  EXPECT_EQ(path_getprefstring(PATH_PREF_HELP, 0, &help), 1);
  std::vector<std::string> errors;
  for (const auto &line : app_.take())
    if (line.kind == postkind_error) errors.push_back(line.text);
  // Each refused message gives one error naming the file, the receiver and the selector, in file
  // order. Reading goes on after a refusal, or the second error would not appear.
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "zelsearchpaths.txt: message \"zel sethelppath\" refused in a preference file",
                        "zelsearchpaths.txt: message \"other setsearchpath\" refused in a preference file"}));
}

}  // namespace
