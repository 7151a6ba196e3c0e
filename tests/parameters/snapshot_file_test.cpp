// Snapshot dictionaries and files: what the reader accepts, what the writer
// builds and writes, file names and the snapshot folder, file ids, type
// checks, embedding, and files named by documents.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <fstream>

#include "tests/parameters/snapshot_testing.h"
#include "zel/path.h"

namespace zel::test {
namespace {

using namespace zel::snapshots;

// Exercises snapshot dictionaries and their files from both ends: a writer turns names, payloads
// and references into a dictionary or a file, and a reader accepts or refuses what comes back.
// Most tests build a container from JSON, run one snapshot call and then look at both the
// dictionary and the disk. Some use a TempFolder, others the shared snapshot folder, where files
// left behind can disturb other tests, so several remove their own. The fields given to
// snapshotJson must begin with a comma, because they are appended after the last required key.
std::string snapshotJson(const std::string &fields) {
  return R"({"filetype":"TRVSnapshot","version":2,"name":"s","type":"patcher")" + fields + "}";
}

// Expects a native path, and is true for folders as well as files, which the snapshot folder check
// uses.
bool fileExists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The system's own text of a folder or file text.
std::string nativeOf(const std::string &text) {
  // stat, ofstream, remove and rmdir need this native form, while snapshotFolder gives the form
  // that the writer's filepath is compared with.
  char native[MAX_PATH_CHARS] = "";
  path_nameconform(text.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT);
  return native;
}

// A file that cannot be opened reads as empty text, so compare with known contents to prove that
// it exists.
std::string slurp(const std::string &path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class SnapshotFiles : public SnapshotTest {};

TEST_F(SnapshotFiles, TheReaderTakesOnlyDictionariesWithTheRequiredKeys) {
  // The keys filetype, version, name and type must be present, with a number for version and a
  // single symbol for name and type. The text of filetype is not checked, and versions 1 and 2
  // pass while 3 is refused.
  struct Case {
    const char *json;
    bool read;
  } cases[] = {
      {R"({"filetype":"TRVSnapshot","version":2,"name":"s","type":"patcher"})", true},
      {R"({"filetype":"SomethingElse","version":2,"name":"s","type":"patcher"})", true},
      {R"({"filetype":"TRVSnapshot","version":1,"name":"s","type":"patcher"})", true},
      {R"({"filetype":"TRVSnapshot","version":3,"name":"s","type":"patcher"})", false},
      {R"({"version":2,"name":"s","type":"patcher"})", false},
      {R"({"filetype":"TRVSnapshot","name":"s","type":"patcher"})", false},
      {R"({"filetype":"TRVSnapshot","version":2,"type":"patcher"})", false},
      {R"({"filetype":"TRVSnapshot","version":2,"name":"s"})", false},
      {R"({"filetype":"TRVSnapshot","version":"2","name":"s","type":"patcher"})", false},
      {R"({"filetype":"TRVSnapshot","version":2,"name":7,"type":"patcher"})", false},
      {R"({"filetype":"TRVSnapshot","version":2,"name":"s","type":["a","b"]})", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    t_dictionary *d = json(c.json);
    ASSERT_NE(d, nullptr);
    t_snapshotreader *r = snapshotreader_from_dictionary(d);
    EXPECT_EQ(r != nullptr, c.read);
    if (r) {
      EXPECT_STREQ(snapshotreader_getname(r)->s_name, "s");
      object_free(r);
    }
    object_free(d);
  }
}

TEST_F(SnapshotFiles, TheWriterBuildsTheKeysInOrderAndTheFileHoldsNoReference) {
  TempFolder folder;
  t_snapshotwriter *w = snapshotwriter_new(gensym("first"), gensym("origin"), "patcher", "Undefined", 0, 0);
  ASSERT_NE(w, nullptr);
  t_dictionary *payload = json(R"({"value":1})");
  t_dictionary *list = json(R"({"current_snapshot":0,"entries":[]})");
  snapshotwriter_addpayload(w, payload);
  snapshotwriter_addlist(w, list);
  // Both dictionaries are freed before the build, so the writer must not depend on the caller
  // keeping them alive.
  object_free(payload);
  object_free(list);
  snapshotwriter_addfileref(w, gensym("first"), gensym(folder.path().c_str()), -1);
  t_dictionary *built = nullptr;
  snapshotwriter_buildtodictionary(w, &built);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(keysOf(built), (std::vector<std::string>{"filetype", "version", "minorversion", "name", "origin", "type",
                                                     "subtype", "embed", "snapshot", "snapshotlist", "fileref"}));
  // rfind with position 0 can only match at the start, so this is a prefix test on the key order.
  EXPECT_EQ(dictJson(built).rfind(R"({ "filetype" : "TRVSnapshot", "version" : 2, "minorversion" : 0,)", 0), 0u)
      << dictJson(built);
  t_object *ref = nullptr;
  ASSERT_EQ(dictionary_getdictionary(built, gensym("fileref"), &ref), KERR_NONE);
  // The reference was given as "first", yet the id is that of "first.zelsnap": the extension is
  // added before the id is made.
  EXPECT_EQ(snapshot_getfileid(built)->s_name,
            std::string(snapshot_createfileid("first.zelsnap", pathOf(folder.path()), gensym("origin"), -1)->s_name));
  object_free(built);

  ASSERT_EQ(snapshotwriter_saveto(w, "first.zelsnap", pathOf(folder.path())), KERR_NONE);
  object_free(w);
  std::string text = folder.read("first.zelsnap");
  ASSERT_FALSE(text.empty());
  // The reference belongs to the dictionary in memory; the saved text leaves it out although the
  // writer still has one.
  EXPECT_EQ(text.find("fileref"), std::string::npos) << text;
  t_dictionary *back = json(text);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(keysOf(back), (std::vector<std::string>{"filetype", "version", "minorversion", "name", "origin", "type",
                                                    "subtype", "embed", "snapshot", "snapshotlist"}));
  object_free(back);
}

TEST_F(SnapshotFiles, AFileReferenceGetsTheExtensionOnlyWithoutADot) {
  struct Case {
    const char *given, *stored;
  } cases[] = {{"plain", "plain.zelsnap"}, {"kept.json", "kept.json"}, {"a.zelsnap", "a.zelsnap"}};
  for (const auto &c : cases) {
    t_snapshotwriter *w = snapshotwriter_new(gensym("n"), gensym("o"), "patcher", "Undefined", 0, 0);
    // Any dot counts as an extension, so "kept.json" stays as it is and only "plain" becomes
    // "plain.zelsnap".
    snapshotwriter_addfileref(w, gensym(c.given), gensym(""), -1);
    EXPECT_STREQ(w->filename->s_name, c.stored);
    object_free(w);
  }
  // A writer needs both a type and a subtype; a null for either gives no writer.
  EXPECT_EQ(snapshotwriter_new(gensym("n"), gensym("o"), nullptr, "Undefined", 0, 0), nullptr);
  EXPECT_EQ(snapshotwriter_new(gensym("n"), gensym("o"), "patcher", nullptr, 0, 0), nullptr);
}

// A fixed clock for file names. Months count from 0, so 11 is December, and years count from 1900.
// Noon keeps the day well away from midnight, and a tm_isdst of -1 lets mktime work out daylight
// saving time itself.
std::time_t fourteenthOfDecember() {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 11;
  tm.tm_mday = 14;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST_F(SnapshotFiles, ANewFileTakesTheFirstFreeNameOfTheDay) {
  set_clock_hook(fourteenthOfDecember);
  std::string folder = nativeOf(snapshotFolder());
  ASSERT_TRUE(fileExists(folder)) << "the snapshot folder is made when missing: " << folder;
  EXPECT_NE(folder.find("Snapshots"), std::string::npos);
  // Takes the plain name and the name with the day, so the next candidate is the day followed by
  // _1. Each stream is a temporary, so its file is closed before the writer looks.
  for (const char *name : {"A.zelsnap", "A_20261214.zelsnap"}) std::ofstream(folder + "/" + name) << "{}";
  t_snapshotwriter *w = snapshotwriter_new(gensym("A"), gensym("o"), "patcher", "Undefined", 0, 0);
  t_dictionary *payload = json(R"({"value":1})");
  snapshotwriter_addpayload(w, payload);
  object_free(payload);
  ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
  EXPECT_STREQ(w->filename->s_name, "A_20261214_1.zelsnap");
  EXPECT_TRUE(fileExists(folder + "/A_20261214_1.zelsnap"));
  EXPECT_EQ(slurp(folder + "/A.zelsnap"), "{}") << "existing files stay as they were";
  object_free(w);
  for (const char *name : {"A.zelsnap", "A_20261214.zelsnap", "A_20261214_1.zelsnap"})
    std::remove((folder + "/" + name).c_str());
}

TEST_F(SnapshotFiles, WithoutASnapshotFolderTheDesktopIsUsed) {
  std::string folder = snapshotFolder();
  std::string parent = folder.substr(0, folder.rfind('/'));
  // A plain file where the folder should be: it cannot be made.
  char native[MAX_PATH_CHARS] = "";
  ASSERT_EQ(path_nameconform(folder.c_str(), native, PATH_STYLE_NATIVE, PATH_TYPE_BOOT), 0);
  std::string nativeFolder = native;
  // rmdir takes only an empty folder, so a snapshot file left there by another test would stop
  // this one here.
  ASSERT_EQ(rmdir(nativeFolder.c_str()), 0) << nativeFolder;
  std::ofstream(nativeFolder) << "not a folder";
  // Emptied so that the first line taken below comes from the folder call.
  console_.take();
  t_symbol *used = snapshot_snapshotfolder();
  auto lines = console_.take();
  // The blocking file goes before the first check, since a failed assertion would otherwise leave
  // it in the way of later tests.
  std::remove(nativeFolder.c_str());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].text.rfind("could not create 'Snapshots' folder in the Zel folder (", 0), 0u) << lines[0].text;
  char desktop[MAX_PATH_CHARS] = "";
  if (short d = path_desktopfolder()) {
    path_topathname(d, "", desktop);
    EXPECT_STREQ(used->s_name, desktop);
  } else {
    // With no desktop folder either, the result is an empty symbol and not a null pointer.
    EXPECT_STREQ(used->s_name, "");
  }
  // The fallback is not remembered: the next call tries the folder again and succeeds now that the
  // name is free.
  EXPECT_EQ(snapshotFolder(), folder) << "made again once it can be";
}

TEST_F(SnapshotFiles, FileIdsFollowFileOriginAndPosition) {
  TempFolder folder;
  short p = pathOf(folder.path());
  t_symbol *a = snapshot_createfileid("x.zelsnap", p, gensym("o"), -1);
  // Symbols are unique per text, so comparing the pointers compares the ids. The checks after this
  // change one input at a time: position, origin, then file name.
  EXPECT_EQ(a, snapshot_createfileid("x.zelsnap", p, gensym("o"), -1));
  EXPECT_NE(a, snapshot_createfileid("x.zelsnap", p, gensym("o"), 0));
  EXPECT_NE(a, snapshot_createfileid("x.zelsnap", p, gensym("other"), -1));
  EXPECT_NE(a, snapshot_createfileid("y.zelsnap", p, gensym("o"), -1));
  ASSERT_EQ(std::strlen(a->s_name), 32u);
  for (const char *c = a->s_name; *c; ++c) EXPECT_TRUE(std::isdigit(*c) || (*c >= 'a' && *c <= 'f')) << a->s_name;
}

TEST_F(SnapshotFiles, TypeChecksOfSnapshotsAndLists) {
  t_symbol *patcher[] = {gensym("patcher")};
  const std::string entry = R"({"filetype":"TRVSnapshot","version":2,"name":"e","type":"patcher"})";
  const std::string other = R"({"filetype":"TRVSnapshot","version":2,"name":"e","type":"other"})";
  // count is how many of the types in the array apply, and lists says whether a list is accepted.
  // With a count of 0 the array is still passed but must be ignored.
  struct Case {
    std::string json;
    long count;
    long lists;
    long fits;
  } cases[] = {
      {snapshotJson(""), 1, 0, 1},
      {snapshotJson(""), 0, 0, 0},
      {R"({"filetype":"T","version":2,"name":"s","type":"list","snapshotlist":{"entries":[)" + entry + "," + entry +
           "]}}",
       1, 1, 1},
      {R"({"filetype":"T","version":2,"name":"s","type":"list","snapshotlist":{"entries":[)" + entry + "]}}", 0, 1, 0},
      {R"({"filetype":"T","version":2,"name":"s","type":"list","snapshotlist":{"entries":[)" + entry + "," + other +
           "]}}",
       1, 1, 0},
      {R"({"filetype":"T","version":2,"name":"s","type":"list","snapshotlist":{"entries":[]}})", 0, 1, 1},
      {R"({"filetype":"T","version":2,"name":"s","type":"list"})", 1, 1, 1},
      {R"({"filetype":"T","version":2,"name":"s","type":"list","snapshotlist":{"entries":[)" + entry + "]}}", 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    t_dictionary *d = json(c.json);
    ASSERT_NE(d, nullptr);
    t_snapshotreader *r = snapshotreader_from_dictionary(d);
    ASSERT_NE(r, nullptr);
    // A list fits when lists is set and each of its entries fits, so one entry of type "other"
    // spoils it. An empty or absent entry list has nothing to fail, and an empty one passes even
    // with a count of 0.
    EXPECT_EQ(snapshotreader_fitstype(r, c.count, patcher, c.lists), c.fits);
    object_free(r);
    object_free(d);
  }
}

TEST_F(SnapshotFiles, NamesThatClimbNeverLeaveTheSnapshotFolder) {
  std::string folder = nativeOf(snapshotFolder());
  std::string parent = folder.substr(0, folder.rfind('/'));
  // A ".." standing as a whole path part refuses the name outright, while "x..y" is an ordinary
  // name. Otherwise slashes, backslashes and a leading dot turn into underscores.
  struct Case {
    const char *name;
    const char *file;  // null: no file at all
  } cases[] = {{"../x", nullptr}, {"a/../../b", nullptr}, {"..", nullptr}, {"a/b", "a_b.zelsnap"},
                 {"c\\d", "c_d.zelsnap"}, {".hidden", "_hidden.zelsnap"}, {"x..y", "x..y.zelsnap"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // The extension ".zelsnap" has 8 characters, so cutting 8 from "a_b.zelsnap" leaves the
    // expected form "a_b". A refused name gives an empty form.
    EXPECT_EQ(filename_form(c.name), c.file ? std::string(c.file).substr(0, std::strlen(c.file) - 8) : "");
    t_snapshotwriter *w = snapshotwriter_new(gensym(c.name), gensym("o"), "patcher", "Undefined", 0, 0);
    t_dictionary *payload = json(R"({"value":1})");
    snapshotwriter_addpayload(w, payload);
    object_free(payload);
    t_zel_err err = snapshotwriter_writefilesnapshot(w);
    if (c.file) {
      EXPECT_EQ(err, 0);
      EXPECT_STREQ(w->filename->s_name, c.file);
      t_dictionary *built = nullptr;
      snapshotwriter_buildtodictionary(w, &built);
      // Only the file name is altered; the name inside the dictionary stays as the user gave it.
      EXPECT_STREQ(snapshot_getname(built)->s_name, c.name) << "the snapshot keeps its name";
      EXPECT_TRUE(snapshot_fileexists(built));
      object_free(built);
    } else {
      EXPECT_EQ(err, -1);
    }
    object_free(w);
  }
  // These are the places the raw names would reach: "../x" and "a/../../b" both end up in the
  // parent folder, and "a/b" in a subfolder.
  EXPECT_FALSE(fileExists(parent + "/x.zelsnap"));
  EXPECT_FALSE(fileExists(parent + "/b.zelsnap"));
  EXPECT_FALSE(fileExists(folder + "/a/b.zelsnap"));
  for (const char *f : {"a_b.zelsnap", "c_d.zelsnap", "_hidden.zelsnap", "x..y.zelsnap"}) std::remove((folder + "/" + f).c_str());
}

// A container read from a document whose reference names a file of its own.
t_dictionary *namingFile(const std::string &folder, const std::string &file) {
  // The payload is present although embed is 0, so the container can be written out again when its
  // file is missing. The caller frees the result.
  t_dictionary *d = SnapshotTest::json(snapshotJson(R"(,"origin":"o","embed":0,"snapshot":{"value":3})"));
  snapshot_append_fileref(d, gensym("s"), gensym(file.c_str()), gensym(folder.c_str()), gensym("o"), -1);
  return d;
}

TEST_F(SnapshotFiles, FilesNamedByADocumentAreNeitherDeletedNorWrittenUnlessTheyAreOurs) {
  TempFolder outside;
  ASSERT_TRUE(outside.write("important.txt", "keep me"));
  ASSERT_TRUE(outside.write("other.zelsnap", snapshotJson(R"(,"origin":"someone else")")));
  // One file is no snapshot at all, and the other is a snapshot with a different origin. Both
  // exist, and neither counts as ours.
  for (const char *file : {"important.txt", "other.zelsnap"}) {
    SCOPED_TRACE(file);
    t_dictionary *d = namingFile(outside.path(), file);
    ASSERT_TRUE(snapshot_fileexists(d));
    EXPECT_FALSE(snapshot_fileisours(d));
    snapshot_deletefile(d);
    EXPECT_TRUE(outside.exists(file));
    // Rewriting it (a rename, an origin rewrite) writes a new file instead.
    t_snapshotwriter *w = snapshotwriter_fromsnapshot(d);
    ASSERT_EQ(snapshotwriter_writefilesnapshot(w), 0);
    // The folder named by the document is dropped and the new file lands in the snapshot folder.
    EXPECT_STREQ(w->filepath->s_name, snapshotFolder().c_str());
    object_free(w);
    object_free(d);
  }
  EXPECT_EQ(outside.read("important.txt"), "keep me");
  // A file that is gone is written again, but into the snapshot folder.
  t_dictionary *gone = namingFile(outside.path(), "gone.zelsnap");
  t_symbol *file = nullptr, *folder = nullptr;
  // The call also updates the reference in the dictionary, which is why the existence and
  // ownership checks below look at the new file.
  snapshot_ensurefilesnapshot(gone, &file, &folder);
  EXPECT_FALSE(outside.exists("gone.zelsnap"));
  ASSERT_NE(folder, nullptr);
  EXPECT_STREQ(folder->s_name, snapshotFolder().c_str());
  EXPECT_TRUE(snapshot_fileexists(gone));
  EXPECT_TRUE(snapshot_fileisours(gone));
  // A file name that climbs out of the snapshot folder is not followed.
  std::string own = nativeOf(snapshotFolder());
  std::string above = own.substr(0, own.rfind('/'));
  t_dictionary *climbing = namingFile(snapshotFolder(), "../escape.zelsnap");
  snapshot_ensurefilesnapshot(climbing, &file, &folder);
  EXPECT_FALSE(fileExists(above + "/escape.zelsnap"));
  // Compares path ids instead of texts, so two spellings of the same folder count as equal.
  EXPECT_EQ(pathOf(folder->s_name), pathOf(snapshotFolder()));
  EXPECT_TRUE(snapshot_fileexists(climbing));
  EXPECT_STRNE(file->s_name, "../escape.zelsnap");
  snapshot_deletefile(climbing);
  object_free(climbing);
  // Nor is it for a delete, even with the id of the file it reaches.
  std::ofstream(above + "/reached.zelsnap") << snapshotJson(R"(,"origin":"o")");
  t_dictionary *reaching = namingFile(snapshotFolder(), "../reached.zelsnap");
  t_object *ref = nullptr;
  dictionary_getdictionary(reaching, gensym("fileref"), &ref);
  // The stored id is replaced with the one computed for the file the climbing name really reaches.
  // A matching id therefore cannot be what stops the delete; the name itself has to be refused.
  dictionary_appendsym(reinterpret_cast<t_dictionary *>(ref), gensym("snapshotfileid"),
                       snapshot_createfileid("reached.zelsnap", pathOf(above), gensym("o"), -1));
  snapshot_deletefile(reaching);
  EXPECT_TRUE(fileExists(above + "/reached.zelsnap"));
  std::remove((above + "/reached.zelsnap").c_str());
  object_free(reaching);
  // Our own file is deleted.
  char name[MAX_FILENAME_CHARS];
  short path = 0;
  // Shows that the reference still resolves to a name and folder just before the delete.
  ASSERT_EQ(snapshot_getfilenameandvol(gone, name, &path), 0);
  snapshot_deletefile(gone);
  EXPECT_FALSE(snapshot_fileexists(gone));
  object_free(gone);
}

TEST_F(SnapshotFiles, EmbeddingWritesTheFileAndReadsItBack) {
  t_dictionary *d = json(snapshotJson(R"(,"origin":"o","embed":1,"snapshot":{"value":5})"));
  // The mode runs opposite to the stored value: mode 1 writes the file, drops the payload and
  // leaves embed at 0, while mode 0 reads the file back and leaves embed at 1.
  snapshot_setembed(d, 1);
  EXPECT_EQ(snapshot_getembed(d), 0);
  EXPECT_FALSE(dictionary_hasentry(d, gensym("snapshot"))) << dictJson(d);
  ASSERT_TRUE(snapshot_fileexists(d));
  snapshot_setembed(d, 2);
  EXPECT_EQ(snapshot_getembed(d), 0) << "mode 2 keeps the embed value";
  EXPECT_TRUE(dictionary_hasentry(d, gensym("snapshot")));
  // Mode 2 has just put the payload back, so it is removed by hand; the 5 found below can then
  // only come from the file.
  dictionary_deleteentry(d, gensym("snapshot"));
  snapshot_setembed(d, 0);
  EXPECT_EQ(snapshot_getembed(d), 1);
  t_object *payload = nullptr;
  ASSERT_EQ(dictionary_getdictionary(d, gensym("snapshot"), &payload), KERR_NONE);
  double v = 0;
  dictionary_getfloat(reinterpret_cast<t_dictionary *>(payload), gensym("value"), &v);
  EXPECT_EQ(v, 5);
  snapshot_deletefile(d);
  object_free(d);
}

TEST_F(SnapshotFiles, SavingReplacesTheFileInPlace) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("s.zelsnap", "old"));
  t_snapshotwriter *w = snapshotwriter_new(gensym("s"), gensym("o"), "patcher", "Undefined", 0, 0);
  // saveto overwrites the name it is given, unlike writefilesnapshot, which looks for a free one.
  // It also works without a payload.
  ASSERT_EQ(snapshotwriter_saveto(w, "s.zelsnap", pathOf(folder.path())), KERR_NONE);
  EXPECT_NE(folder.read("s.zelsnap").find("TRVSnapshot"), std::string::npos);
  object_free(w);
}

TEST_F(SnapshotFiles, ReadingFromAUserPathAddsTheFileReference) {
  TempFolder folder;
  ASSERT_TRUE(folder.write("mine.zelsnap", snapshotJson(R"(,"origin":"o","snapshot":{"value":2})")));
  ASSERT_TRUE(folder.write("broken.zelsnap", "{ not json"));
  // The path with the extension and the one without must find the same file and give the same id,
  // with the origin taken from the file and a position of -1.
  for (const std::string &path : {folder.file("mine.zelsnap"), folder.file("mine")}) {
    SCOPED_TRACE(path);
    t_snapshotreader *r = snapshotreader_from_userpath(gensym(path.c_str()), 0);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(snapshotreader_haspayload(r));
    EXPECT_EQ(snapshotreader_getfileid(r), snapshot_createfileid("mine.zelsnap", pathOf(folder.path()), gensym("o"), -1));
    object_free(r);
  }
  // Text that does not parse and a file that is not there both give a null reader, so callers have
  // one failure to check for.
  EXPECT_EQ(snapshotreader_from_userpath(gensym(folder.file("broken.zelsnap").c_str()), 0), nullptr);
  EXPECT_EQ(snapshotreader_from_userpath(gensym(folder.file("none.zelsnap").c_str()), 0), nullptr);
  EXPECT_EQ(snapshotreader_from_userpath(nullptr, 0), nullptr) << "the open dialog is cancelled";
}

}  // namespace
}  // namespace zel::test
