// The crash-recovery log: what the file holds, when it goes away, its name,
// its permissions, the preference that switches it off, and its replay onto
// a reopened patcher.

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "patcheredit/editlinks_testing.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/temp_folder.h"

namespace {

using zel::test::EditTest;

// The kernel environment is the one jpatchercontroller_test.cpp adds.

// "zel" with a "crashrecovery" preference.
struct FakeApp {
  t_object ob;
  t_symbol *crashrecovery;
};

// Each test edits a patcher, lets drain() run the pending work, then reads the log back from disk
// under the name the controller reports. Log names are bare file names, so the controller and
// these helpers agree only while the default folder is the one set in SetUp.
class UndoLog : public EditTest {
 protected:
  // Logs are named by the second they are made in: each test writes them in a
  // folder of its own, as ctest runs the tests side by side.
  void SetUp() override {
    EditTest::SetUp();
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folderId_, name), 0);
    // The default folder is shared by the whole process, so the earlier one is kept here for
    // TearDown to put back.
    previousDefault_ = path_getdefault();
    path_setdefault(folderId_, 0);
  }
  void TearDown() override {
    if (app_) {
      // The symbol is unbound before the object is freed, so that nothing run during the rest of
      // the teardown finds a dead object under "zel".
      gensym("zel")->s_thing = nullptr;
      freeobject(app_);
    }
    EditTest::TearDown();  // frees the patchers, which delete their logs
    // This comes after the patchers are gone: their logs are known by bare name and have to be
    // deleted while the temporary folder is still the default.
    path_setdefault(previousDefault_, 0);
  }
  // Puts a preference object behind the symbol "zel". Call it at most once in a test, because
  // TearDown frees only the object app_ holds, and before the first edit, so that the setting is
  // in place when a log could be made.
  void bindApp(const char *crashrecovery) {
    static t_class *c = [] {
      t_class *k = class_new("edfakeapp", nullptr, nullptr, sizeof(FakeApp), nullptr, 0);
      class_addattr(k, attr_offset_new("crashrecovery", gensym("symbol"), 0, nullptr, nullptr,
                                       offsetof(FakeApp, crashrecovery)));
      class_register(gensym("nobox"), k);
      return k;
    }();
    app_ = static_cast<t_object *>(object_alloc(c));
    reinterpret_cast<FakeApp *>(app_)->crashrecovery = gensym(crashrecovery);
    gensym("zel")->s_thing = app_;
  }
  // Path 0 is the default folder, so the result follows path_setdefault. The conforming step turns
  // the folder into an absolute native path, which the standard streams and stat() need.
  static std::string native(const char *name) {
    char folder[MAX_PATH_CHARS], conformed[MAX_PATH_CHARS];
    path_topathname(0, "", folder);
    path_nameconform(folder, conformed, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
    return std::string(conformed) + "/" + name;
  }
  // A file that can't be opened gives an empty string, not an error.
  static std::string logText(t_object *p) {
    std::ifstream in(native(jpatchercontroller_logfilename(ctl(p))));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The caller owns the returned dictionary and frees it. Text that does not parse gives null, and
  // the half-built dictionary is freed here.
  static t_dictionary *logDictionary(t_object *p) {
    const std::string text = logText(p);
    t_dictionary *d = dictionary_new();
    if (dictionary_deserializeblob(d, (long)text.size(), text.c_str()) != 0) {
      freeobject(reinterpret_cast<t_object *>(d));
      return nullptr;
    }
    return d;
  }
  // Returns the serial numbers in the order stored. A missing key gives an empty vector, and an
  // entry without a serial number shows up as -1.
  static std::vector<t_atom_long> serials(t_dictionary *undo, const char *key) {
    std::vector<t_atom_long> out;
    long n = 0;
    t_atom *atoms = nullptr;
    if (dictionary_getatoms(undo, gensym(key), &n, &atoms) != 0) return out;
    for (long i = 0; i < n; ++i) {
      t_atom_long s = -1;
      dictionary_getlong(static_cast<t_dictionary *>(atom_getobj(&atoms[i])), gensym("serialnumber"), &s);
      out.push_back(s);
    }
    return out;
  }
  // Five edits moving box "a" to x = 1..5, saved there.
  t_object *savedAtFive() {
    t_object *p = patcherOf({cell("a", 10, 10)});
    // The box starts at x = 10 and then takes 1, 2, 3, 4 and 5, so every call is a real change and
    // the history ends at serial 5.
    for (int i = 1; i <= 5; ++i) setrect(p, "a", i, 10, 50, 20);
    jpatchercontroller_setsavedserialnumber(ctl(p), 5);
    drain();
    return p;
  }
  t_object *app_ = nullptr;
  zel::test::TempFolder folder_;
  short folderId_ = 0;
  short previousDefault_ = 0;
};

// With the save at 5 and the history at 7, only the difference is logged: edits 6 and 7, with 1 to
// 5 left out.
TEST_F(UndoLog, TwoEditsAfterTheSaveAreWrittenNewestFirst) {
  t_object *p = savedAtFive();
  setrect(p, "a", 60, 10, 50, 20);
  setrect(p, "a", 70, 10, 50, 20);
  drain();
  ASSERT_STRNE(jpatchercontroller_logfilename(ctl(p)), "");
  t_dictionary *d = logDictionary(p);
  ASSERT_NE(d, nullptr);
  t_object *undo = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("undo"), &undo), 0);
  // This dictionary belongs to d, so freeing d at the end is enough, and u must not be used after
  // that.
  auto *u = reinterpret_cast<t_dictionary *>(undo);
  // Starting from -1 keeps a missing key from passing as the expected 0.
  t_atom_long saved = -1;
  dictionary_getlong(u, gensym("savedserialnumber"), &saved);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(serials(u, "undostack"), (std::vector<t_atom_long>{7, 6}));
  // The unused direction is left out altogether, not written as an empty array.
  EXPECT_FALSE(dictionary_hasentry(u, gensym("redostack")));
  freeobject(reinterpret_cast<t_object *>(d));
  struct stat st{};
  ASSERT_EQ(stat(native(jpatchercontroller_logfilename(ctl(p))).c_str(), &st), 0);
  // The mask drops the file type bits; what remains must be read and write for the owner and
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// Undoing from 5 takes back edit 5 and then edit 4. Edit 4 is therefore the next one to redo and
// stands first in the array.
TEST_F(UndoLog, TwoUndosPastTheSaveAreWrittenAsRedoStack) {
  t_object *p = savedAtFive();
  jpatchercontroller_undo(ctl(p));
  jpatchercontroller_undo(ctl(p));
  drain();
  t_dictionary *d = logDictionary(p);
  ASSERT_NE(d, nullptr);
  t_object *undo = nullptr;
  dictionary_getdictionary(d, gensym("undo"), &undo);
  auto *u = reinterpret_cast<t_dictionary *>(undo);
  EXPECT_EQ(serials(u, "redostack"), (std::vector<t_atom_long>{4, 5}));
  EXPECT_FALSE(dictionary_hasentry(u, gensym("undostack")));
  freeobject(reinterpret_cast<t_object *>(d));
}

TEST_F(UndoLog, BackAtTheSavedStateDeletesTheFile) {
  t_object *p = savedAtFive();
  setrect(p, "a", 60, 10, 50, 20);
  drain();
  // The path is taken now because the controller's name for the log becomes empty once the file is
  // deleted.
  const std::string file = native(jpatchercontroller_logfilename(ctl(p)));
  ASSERT_TRUE(std::ifstream(file).good());
  jpatchercontroller_undo(ctl(p));
  drain();
  EXPECT_STREQ(jpatchercontroller_logfilename(ctl(p)), "");
  EXPECT_FALSE(std::ifstream(file).good());
}

TEST_F(UndoLog, ClosingThePatcherDeletesTheFile) {
  t_object *p = savedAtFive();
  setrect(p, "a", 60, 10, 50, 20);
  drain();
  const std::string file = native(jpatchercontroller_logfilename(ctl(p)));
  ASSERT_TRUE(std::ifstream(file).good());
  freeobject(p);
  // The patcher has just been freed by hand, so it must leave the fixture's list or TearDown would
  // free it a second time.
  owned_.clear();
  EXPECT_FALSE(std::ifstream(file).good());
}

// Occupies the plain name and the "[1]" name for the current second, so the controller has to
// settle on "[2]". For 9:03:07 on 5 January 2024 the plain name is
// "stack-2024-01-05_09-03-07.log".
TEST_F(UndoLog, NameFollowsTheTimeAndClashesGetANumber) {
  t_object *p = empty();
  for (int attempt = 0; attempt < 5; ++attempt) {
    t_datetime t{};
    systime_datetime(&t);
    char plain[256], first[256], second[256];
    std::snprintf(plain, sizeof plain, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d.log", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::snprintf(first, sizeof first, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d[1].log", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    std::snprintf(second, sizeof second, "stack-%d-%.2d-%.2d_%.2d-%.2d-%.2d[2].log", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    std::ofstream(native(plain)) << "x";
    std::ofstream(native(first)) << "x";
    // An empty name makes the controller forget the log of an earlier attempt.
    jpatchercontroller_setlogfilename(ctl(p), "");
    jpatchercontroller_createlogfile(ctl(p));
    const std::string made = jpatchercontroller_logfilename(ctl(p));
    // All three files go before the clock is checked, so a repeated attempt starts without
    // leftovers.
    std::remove(native(plain).c_str());
    std::remove(native(first).c_str());
    std::remove(native(made.c_str()).c_str());
    t_datetime after{};
    systime_datetime(&after);
    if (after.second != t.second) continue;  // the second changed under us
    EXPECT_EQ(made, second);
    return;
  }
  FAIL() << "the clock never held one second";
}

// The same edits produce a file in BackAtTheSavedStateDeletesTheFile, so the empty name here comes
// from the preference alone.
TEST_F(UndoLog, NeverMakesNoFile) {
  bindApp("Never");
  t_object *p = savedAtFive();
  setrect(p, "a", 60, 10, 50, 20);
  drain();
  EXPECT_STREQ(jpatchercontroller_logfilename(ctl(p)), "");
}

// A log of patcher "a" at x = 60 then 70 after a save at 5, replayed onto
// the same patcher reopened as saved.
class Replay : public UndoLog {
 protected:
  std::string writtenLog() {
    t_object *p = savedAtFive();
    setrect(p, "a", 60, 10, 50, 20);
    setrect(p, "a", 70, 10, 50, 20);
    drain();
    // The text has to be read before the name is cleared, since logText finds the file through
    // that name.
    std::string text = logText(p);
    jpatchercontroller_setlogfilename(ctl(p), "");  // keep the file for the reopened patcher
    return text;
  }
  // Each test has its own file: ctest runs the tests of this suite side by side.
  t_object *reopened(const std::string &logtext) {
    const std::string file = std::string("replay-") +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log";
    // A symbol's string stays valid after the local std::string is gone, so the name can be handed
    // to the controller without a lifetime concern.
    const char *name = gensym(file.c_str())->s_name;
    std::ofstream(native(name)) << logtext;
    // x = 5 and saved serial 5 repeat the state at the save, while the new patcher's history is
    // still empty, which the replay requires.
    t_object *q = patcherOf({cell("a", 5, 10)});
    jpatchercontroller_setlogfilename(ctl(q), name);
    jpatchercontroller_setsavedserialnumber(ctl(q), 5);
    return q;
  }
};

// The log lists 7 before 6, but 6 (x = 60) has to be redone before 7 (x = 70). In the stored order
// the box would end at 60. The undos then retrace 70, 60, 5.
TEST_F(Replay, UndoStackIsRedoneOldestFirst) {
  t_object *q = reopened(writtenLog());
  std::vector<double> seen;
  undomanager_loadfromlogfile(&mgr(q)->ob);
  EXPECT_EQ(rectOf(q, "a")[0], 70);
  ASSERT_EQ(undoCount(q), 2);
  EXPECT_EQ(serialAt(mgr(q)->undostack, 0), 7);
  EXPECT_EQ(serialAt(mgr(q)->undostack, 1), 6);
  EXPECT_EQ(redoCount(q), 0);
  jpatchercontroller_undo(ctl(q));
  EXPECT_EQ(rectOf(q, "a")[0], 60);
  jpatchercontroller_undo(ctl(q));
  EXPECT_EQ(rectOf(q, "a")[0], 5);
  EXPECT_EQ(jpatchercontroller_haschanges(ctl(q)), 0);
  // Both edits are redone so that the patcher differs from its saved state again when loading is
  // reported as finished.
  jpatchercontroller_redo(ctl(q));
  jpatchercontroller_redo(ctl(q));
  jpatcher_notifyloadfinished_fun(q);
  const auto &bar = zel::patcheredit::links::lastErrorBar();
  EXPECT_EQ(bar.first, "Unsaved changes were restored! Revert or undo to rollback.");
  EXPECT_EQ(bar.second, gensym("unsaved_noshow"));
}

// A single edit before the load is enough to block it: x stays 33 and the count stays 1, where a
// replay would move the box to 70.
TEST_F(Replay, NothingIsReadOntoAHistory) {
  t_object *q = reopened(writtenLog());
  setrect(q, "a", 33, 10, 50, 20);
  undomanager_loadfromlogfile(&mgr(q)->ob);
  EXPECT_EQ(rectOf(q, "a")[0], 33);
  EXPECT_EQ(undoCount(q), 1);
}

TEST_F(Replay, ATextThatDoesNotParseRestoresNothing) {
  t_object *q = reopened("{\"undo\": {\"undostack\": [");
  undomanager_loadfromlogfile(&mgr(q)->ob);
  EXPECT_EQ(rectOf(q, "a")[0], 5);
  // Neither count can be negative, so a sum of 0 shows that both stacks are empty.
  EXPECT_EQ(undoCount(q) + redoCount(q), 0);
}

TEST_F(Replay, OnlyRecordedSelectorsAreReplayed) {
  // A tampered log asks the controller to set an attribute of "zel".
  bindApp("Ask");
  // The entry is well formed and its serial 6 follows the saved 5, so it is the selector that gets
  // it refused, not a parse error.
  const std::string tampered = R"({"undo":{"savedserialnumber":5,"undostack":[{"name":"x","serialnumber":6,)"
                               R"("do_invocations":[{"message":"setglobalattr","arguments":["zel","crashrecovery",1,"Never"]}],)"
                               R"("undo_invocations":[]}]}})";
  t_object *q = reopened(tampered);
  // Empties the console record, so that the search below sees only lines written by the load.
  console_.take();
  undomanager_loadfromlogfile(&mgr(q)->ob);
  EXPECT_EQ(reinterpret_cast<FakeApp *>(app_)->crashrecovery, gensym("Ask"));
  bool refused = false;
  for (const auto &line : console_.take())
    if (line.text.find("refusing to replay \"setglobalattr\"") != std::string::npos) refused = true;
  EXPECT_TRUE(refused);
}

}  // namespace
