// Offers of crash-recovery logs at start: logs of one document gathered
// into one offer with each log named where its patcher is, the logs of a
// running program and of another form left alone, stale logs and logs of
// vanished documents deleted, newest offer first, and a refusal deleting
// the offer's logs.

#include <sys/stat.h>
#include <sys/time.h>

#include <filesystem>
#include <fstream>

#include "patcheredit/jpatcher_recovery.h"
#include "patcheredit/undolog_internal.h"
#include "tests/patcheredit/patcheredit_testing.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using zel::patcheredit::RecoveryOffer;
using zel::patcheredit::recovery_discard;
using zel::patcheredit::recovery_find;
using zel::test::EditTest;

// A process number no system gives out.
constexpr const char *kEnded = "2147483640:12345";

// Fixture that builds a folder of documents and logs with chosen ages. recovery_find takes no
// folder argument, so the fixture makes its temporary folder the default path; the files a test
// writes there are what the search meets.
class Recovery : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    char name[MAX_FILENAME_CHARS] = "";
    ASSERT_EQ(path_frompathname(folder_.path().c_str(), &folderId_, name), 0);
    // The default path outlives a single test, so the earlier value is kept here before it is
    // replaced and put back in TearDown.
    previousDefault_ = path_getdefault();
    path_setdefault(folderId_, 0);
  }
  void TearDown() override {
    path_setdefault(previousDefault_, 0);
    EditTest::TearDown();
  }

  fs::path at(const std::string &name) const { return fs::path(folder_.path()) / name; }

  // A document in the folder, as the patcher's "filepath" names it.
  std::string document(const std::string &name) {
    // The stream is a temporary, so the file is written and closed by the end of this statement
    // and a later touch() of it holds.
    std::ofstream(at(name)) << "{}";
    char full[MAX_PATH_CHARS];
    path_topathname(folderId_, name.c_str(), full);
    return full;
  }

  // Sets a file's modification time to now plus seconds.
  void touch(const fs::path &file, int seconds) {
    struct timeval now{};
    gettimeofday(&now, nullptr);
    // Whole seconds for both access and modification time; a negative offset puts the file in the
    // past.
    struct timeval times[2] = {{now.tv_sec + seconds, 0}, {now.tv_sec + seconds, 0}};
    utimes(file.c_str(), times);
  }

  // A log as the program writes it: the undo history, the top-level
  // patcher's workspace data, the patcher's box path and the writer.
  fs::path log(const std::string &name, const std::string &workspace, const std::string &boxpath,
               const char *process, int age) {
    // The workspace text goes in unquoted, so it must already be a JSON object. A null process
    // leaves the "process" key out altogether, which gives the form without a writer.
    std::ofstream out(at(name));
    out << "{\"undo\":{\"savedserialnumber\":0},\"workspace\":" << workspace << ",\"boxpath\":\"" << boxpath
        << "\"";
    if (process) out << ",\"process\":\"" << process << "\"";
    out << "}";
    // Closed before the time is set: a flush after touch() would move the modification time back
    // to now.
    out.close();
    // Age counts backwards, so an age of 20 becomes an offset of -20 seconds.
    touch(at(name), -age);
    return at(name);
  }

  // The path is pasted in without escaping, so it must hold no quote or backslash.
  static std::string fileData(const std::string &filepath) {
    return "{\"filepath\":\"" + filepath + "\",\"savedserialnumber\":3}";
  }

  // A missing name comes back as an empty string, so a comparison fails with a readable message.
  static std::string logNamed(t_dictionary *d) {
    t_symbol *s = nullptr;
    return dictionary_getsym(d, gensym("logfilename"), &s) == 0 && s ? s->s_name : "";
  }

  // Looks up "subpatchers" and then the box path as one key in it; either one missing gives
  // nullptr.
  static t_dictionary *subpatcher(t_dictionary *data, const char *boxpath) {
    t_object *subs = nullptr, *entry = nullptr;
    if (dictionary_getdictionary(data, gensym("subpatchers"), &subs) != 0 || !subs) return nullptr;
    if (dictionary_getdictionary(reinterpret_cast<t_dictionary *>(subs), gensym(boxpath), &entry) != 0) return nullptr;
    return reinterpret_cast<t_dictionary *>(entry);
  }

  zel::test::TempFolder folder_;
  short folderId_ = 0;
  short previousDefault_ = 0;
};

TEST_F(Recovery, LogsOfOneDocumentMakeOneOfferNamingEachWhereItsPatcherIs) {
  const std::string doc = document("song.zelpat");
  // The document is 100 seconds old and its logs 20 and 10, so neither log counts as stale.
  touch(at("song.zelpat"), -100);
  log("stack-2026-12-01_10-00-00.log", fileData(doc), "", kEnded, 20);
  log("stack-2026-12-01_10-00-05.log", fileData(doc), "obj-3", kEnded, 10);

  std::vector<RecoveryOffer> offers = recovery_find();
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].document, at("song.zelpat").string());
  EXPECT_EQ(offers[0].logs.size(), 2u);
  ASSERT_NE(offers[0].data, nullptr);
  // The log with the empty box path is named at the top of the data, the one with "obj-3" under
  // that subpatcher.
  EXPECT_EQ(logNamed(offers[0].data), "stack-2026-12-01_10-00-00.log");
  t_dictionary *sub = subpatcher(offers[0].data, "obj-3");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(logNamed(sub), "stack-2026-12-01_10-00-05.log");
  t_atom_long saved = 0;
  EXPECT_EQ(dictionary_getlong(offers[0].data, gensym("savedserialnumber"), &saved), 0);
  // The 3 comes from the workspace data; the log's undo part holds 0 under the same key.
  EXPECT_EQ(saved, 3);
}

TEST_F(Recovery, WhatIsNotOfferedIsLeftOrDeletedAsItDeserves) {
  const std::string doc = document("kept.zelpat");
  touch(at("kept.zelpat"), -100);
  // Kept in a named string because the table below stores its c_str() pointer.
  const std::string running = zel::patcheredit::undolog::processMark();
  struct Case {
    const char *what;
    std::string workspace;
    const char *process;
    int age;
    bool stays;
  } cases[] = {
      {"written by this running program", fileData(doc), running.c_str(), 10, true},
      {"of the form without a writer", fileData(doc), nullptr, 10, true},
      {"without a document", "{}", kEnded, 10, true},
      {"older than its document", fileData(doc), kEnded, 200, false},
      {"of a document that is gone", fileData(doc + ".gone"), kEnded, 10, false},
  };
  int n = 0;
  std::vector<fs::path> logs;
  for (const Case &c : cases) {
    char name[64];
    std::snprintf(name, sizeof name, "stack-2026-12-01_10-00-%.2d.log", n++);
    logs.push_back(log(name, c.workspace, "", c.process, c.age));
  }
  // One search meets all five logs, and its deletions are done when it returns. The stale log is
  // 200 seconds old against the document's 100.
  EXPECT_TRUE(recovery_find().empty());
  for (size_t i = 0; i < logs.size(); ++i) EXPECT_EQ(fs::exists(logs[i]), cases[i].stays) << cases[i].what;
}

TEST_F(Recovery, NewestOfferFirstAndAnUntitledPatcherByItsName) {
  const std::string doc = document("older.zelpat");
  touch(at("older.zelpat"), -500);
  log("stack-2026-12-01_09-00-00.log", fileData(doc), "", kEnded, 300);
  // With no "filepath" the offer goes by "name". At 30 seconds against 300 this log is the newer,
  // so its offer comes first although it was written second.
  log("stack-2026-12-01_09-30-00.log", "{\"name\":\"Untitled3\"}", "", kEnded, 30);
  std::vector<RecoveryOffer> offers = recovery_find();
  ASSERT_EQ(offers.size(), 2u);
  EXPECT_EQ(offers[0].document, "Untitled3");
  EXPECT_EQ(offers[1].document, at("older.zelpat").string());
}

TEST_F(Recovery, ARefusedOfferDeletesItsLogsOnly) {
  const std::string doc = document("x.zelpat");
  touch(at("x.zelpat"), -100);
  const fs::path a = log("stack-2026-12-01_11-00-00.log", fileData(doc), "", kEnded, 10);
  // Shares the "stack-" beginning but not the ".log" ending, so it must survive the refusal.
  const fs::path other = at("stack-notours.txt");
  std::ofstream(other) << "keep";
  std::vector<RecoveryOffer> offers = recovery_find();
  ASSERT_EQ(offers.size(), 1u);
  recovery_discard(offers[0]);
  EXPECT_FALSE(fs::exists(a));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_TRUE(recovery_find().empty());
}

TEST(RecoveryProcessMark, ThisProcessRunsAndAnEndedOneDoesNot) {
  using namespace zel::patcheredit::undolog;
  EXPECT_TRUE(processRunning(processMark()));
  EXPECT_FALSE(processRunning(kEnded));
  // The same number with another start time is another process.
  const std::string mark = processMark();
  // Keeps the number and replaces the start time: a mark of "4321:98765" would become "4321:1".
  EXPECT_FALSE(processRunning(mark.substr(0, mark.find(':')) + ":1"));
  // Malformed marks count as not running: empty, no digits, letters, a negative number, and a
  // number without a start time.
  for (const char *bad : {"", ":", "abc:1", "-5:1", "12"}) EXPECT_FALSE(processRunning(bad)) << bad;
}

}  // namespace
