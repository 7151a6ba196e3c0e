/*
 * Checks the table that gives folders their short ids: texts go in through path_frompathname, come
 * back through path_topathname, and must agree on one id and one canonical text per folder. A
 * negative id is a slot number with its sign turned, 0 stands for the default path, and a positive
 * id is handed to the collective interface. The table and the search-path list are shared by the
 * whole process, so the fixture resets them around each test, and expected ids such as -1 hold
 * only from that empty start. Folders are made on disk first, because id() gives 0 for a folder
 * that does not exist.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kernel/core/interface_defaults.h"
#include "kernel/files/files_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"

namespace {

using zel::test::PathWorld;

using PathTable = PathWorld;

// The id is first taken from the canonical text, then through a parent's id, a file reference and
// a row of other spellings. A second id for the same folder would break comparisons of ids, which
// callers use to tell folders apart.
TEST_F(PathTable, OneFolderGetsOneIdWhateverTheSpelling) {
  mkdirs("a/b");
  link(real("a/b"), "lnk");
  link("a", "rel");  // a relative link to the parent
  const short b = id("a/b");
  ASSERT_LT(b, 0);
  short viaSub = 0;
  ASSERT_EQ(path_getpath(id("a"), "b", &viaSub), 0);
  t_fsref ref{};
  ASSERT_EQ(path_tofsref(b, nullptr, &ref), 0);
  const std::vector<std::string> spellings = {
      text("a/b"),
      real("a/b"),                       // the native text
      real("a/b") + "/",
      text("a/./b"),
      text("a/x/../b"),                  // x need not exist
      "Root:/" + real("a/b").substr(1) + "//",
      "/Volumes/Root" + real("a/b"),     // the boot volume by its system name
      text("lnk"),                       // a link stands for its target
      text("rel/b"),
  };
  for (const std::string &s : spellings) {
    SCOPED_TRACE(s);
    short path = 0;
    // The junk shows that the call itself empties the name when the whole text is a folder.
    char name[MAX_PATH_CHARS] = "junk";
    ASSERT_EQ(path_frompathname(s.c_str(), &path, name), 0);
    EXPECT_EQ(path, b);
    EXPECT_STREQ(name, "");
  }
  EXPECT_EQ(viaSub, b);
  EXPECT_EQ(path_fromfsref(&ref), b);
  EXPECT_EQ(pathname(b), text("a/b"));
}

TEST_F(PathTable, FoldersThatDifferOnlyInCaseKeepTheirOwnIds) {
  mkdirs("Case/A");
  mkdirs("Case/a");
  touch("Case/A/upper.txt");
  touch("Case/a/lower.txt");
  mkdirs("Only/Q");
  // The first round registers the two folders, and the second finds them already in the table, so
  // both ways to an id must respect case.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const short upper = id("Case/A"), lower = id("Case/a");
    ASSERT_LT(upper, 0);
    ASSERT_LT(lower, 0);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(pathname(upper), text("Case/A"));
    EXPECT_EQ(pathname(lower), text("Case/a"));
    EXPECT_EQ(path_exists(upper, "upper.txt"), 1);
    EXPECT_EQ(path_exists(upper, "lower.txt"), 0);
    EXPECT_EQ(path_exists(lower, "lower.txt"), 1);
  }
  // No folder is found through another case of its name.
  EXPECT_EQ(id("Only/q"), 0);
  EXPECT_EQ(path_exists(id("Case/A"), "UPPER.TXT"), 0);
}

TEST_F(PathTable, DecomposedNamesComeBackInFormC) {
  const std::string nfd = "Cafe\xcc\x81";  // e + combining acute
  const std::string nfc = "Caf\xc3\xa9";
  mkdirs(nfd);
  touch(nfd + "/Re\xcc\x81sume\xcc\x81.txt");
  // The decomposed spelling registers the folder, and the composed one must then find that same
  // record instead of adding another.
  const short viaNfd = id(nfd);
  ASSERT_LT(viaNfd, 0);
  EXPECT_EQ(pathname(viaNfd), text(nfc));
  EXPECT_EQ(id(nfc), viaNfd);
  // A name in form C finds the decomposed file; the text of the file is in
  // form C as well.
  EXPECT_EQ(path_exists(viaNfd, "R\xc3\xa9sum\xc3\xa9.txt"), 1);
  short folder = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname((text(nfd) + "/Re\xcc\x81sume\xcc\x81.txt").c_str(), &folder, name), 0);
  EXPECT_EQ(folder, viaNfd);
  EXPECT_STREQ(name, "R\xc3\xa9sum\xc3\xa9.txt");
}

TEST_F(PathTable, AFolderWrittenInFormCIsPreferredToItsDecomposedTwin) {
  const std::string nfd = "Twin/Cafe\xcc\x81", nfc = "Twin/Caf\xc3\xa9";
  mkdirs(nfd);
  mkdirs(nfc);
  // The two twins look alike in print, so a file that exists in just one of them tells which
  // folder the id reached.
  touch(nfc + "/in-nfc");
  const short composed = id(nfc);
  ASSERT_LT(composed, 0);
  EXPECT_EQ(path_exists(composed, "in-nfc"), 1);
}

TEST_F(PathTable, DefaultPathStandsForIdZero) {
  mkdirs("d");
  touch("d/f.txt");
  char out[MAX_PATH_CHARS];
  // With no default path set, id 0 leads nowhere: no text can be built from it and no file is
  // found.
  EXPECT_EQ(path_topathname(0, "", out), -1);
  EXPECT_EQ(path_exists(0, "f.txt"), 0);
  EXPECT_EQ(path_getdefault(), 0);
  const short d = id("d");
  path_setdefault(d, 0);
  EXPECT_EQ(path_getdefault(), d);
  EXPECT_EQ(pathname(0), text("d"));
  EXPECT_EQ(pathname(0, "f.txt"), text("d/f.txt"));
  EXPECT_EQ(path_exists(0, "f.txt"), 1);
  // Only folders of the table can become the default path.
  path_setdefault(5, 0);
  // Setting 0 does not clear the default path; like the positive id above, it is ignored and d
  // stays.
  path_setdefault(0, 0);
  EXPECT_EQ(path_getdefault(), d);
}

TEST_F(PathTable, ARefusedDefaultBuildKeepsTheDefaultPath) {
  mkdirs("d");
  const short d = id("d");
  path_setdefault(d, 0);
  short root = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname("/", &root, name), 0);
  // The refusal must come before the default path is replaced, or a failed build would leave the
  // root as the default.
  path_setdefault(root, 1);  // a recursive build from "/" is refused
  EXPECT_EQ(path_getdefault(), d);
}

// Plays a single collective with id 10 that holds one file, inside.json. Any other id or name gets
// a null pointer or -1, so a test can see both the found and the absent case.
class CollectiveStandIn : public zel::DefaultXpcollInterface {
 public:
  // The object hands itself out as an opaque handle; nothing in this class reads through it, so
  // the cast needs no real t_object behind it.
  t_object *xpcoll_fromvolid(short path) override {
    return path == 10 ? reinterpret_cast<t_object *>(this) : nullptr;
  }
  void *xpcoll_getnamedentry(t_object *, const char *name) override {
    return std::string(name) == "inside.json" ? this : nullptr;
  }
  // The type is written only on success, so a caller must look at the result before using it.
  short xpcoll_gettype(const char *name, short path, const t_fourcc *, short, t_fourcc *type) override {
    if (path != 10 || std::string(name) != "inside.json") return -1;
    *type = 0x4a534f4e;  // "JSON"
    return 0;
  }
};

TEST_F(PathTable, PositiveIdsAreCollectives) {
  CollectiveStandIn coll;
  set_xpcoll_interface(&coll);
  char out[MAX_PATH_CHARS];
  short sub = 0;
  // A collective is not a folder on disk, so it has neither a path text nor subfolders, although
  // files inside it can be found.
  EXPECT_EQ(path_topathname(10, "", out), -1);
  EXPECT_EQ(path_getpath(10, "x", &sub), -1);
  EXPECT_EQ(path_exists(10, "inside.json"), 1);
  EXPECT_EQ(path_exists(10, "other"), 0);
  EXPECT_EQ(path_exists(11, "inside.json"), 0);
  t_fileinfo info{};
  // Nonzero starting values prove that the call clears creator and flags, which a collective's
  // file does not have, instead of leaving what the caller had there.
  info.creator = 7;
  info.flags = 7;
  ASSERT_EQ(path_extendedfileinfo("inside.json", 10, &info, nullptr, 0, 0), 0);
  EXPECT_EQ(info.type, 0x4a534f4eu);
  EXPECT_EQ(info.creator, 0u);
  EXPECT_EQ(info.flags, 0u);
  set_xpcoll_interface(nullptr);
}

TEST_F(PathTable, AnEmptySlotIsReportedAndFails) {
  zel::test::LogCapture log;
  char out[MAX_PATH_CHARS];
  EXPECT_EQ(path_topathname(-500, "", out), -1);  // the table does not exist yet
  mkdirs("x");
  ASSERT_LT(id("x"), 0);
  EXPECT_EQ(path_topathname(-500, "", out), -1);
  // The message names the slot, 500, and not the id, -500.
  EXPECT_NE(log.take().find("path_indexlookup: NULL pointer at 500"), std::string::npos);
  // The lowest short has no positive counterpart in a short: turning its sign gives 32768, one
  // more than the type holds, so the slot number needs a wider type.
  EXPECT_EQ(path_topathname(-32767 - 1, "", out), -1);
}

TEST_F(PathTable, AFullTableGrowsBy512Slots) {
  // Slots 0 to 3 have no room for id -4, so the fourth folder makes the table grow from 4 to 4 +
  // 512 = 516 slots.
  ASSERT_TRUE(zel::files::path_allocate_internal(4, 1));
  std::vector<short> ids;
  for (int i = 0; i < 4; ++i) {
    mkdirs("g" + std::to_string(i));
    ids.push_back(id("g" + std::to_string(i)));
  }
  EXPECT_EQ(ids, (std::vector<short>{-1, -2, -3, -4}));
  EXPECT_EQ(zel::files::path_table_size(), 4 + 512);
  // Registering a folder does not register its parents: four folders use up index 4 and no more.
  EXPECT_EQ(zel::files::path_table_maxindex(), 4);
  // The records moved to the new array keep their ids.
  EXPECT_EQ(pathname(-1), text("g0"));
  EXPECT_EQ(id("g0"), -1);
  // A capacity below what is used is refused.
  EXPECT_FALSE(zel::files::path_allocate_internal(3, 1));
}

// A search path with more folders than the table holds: the walk stops
// short of the table's end, so a document's folder still gets an id, and
// what was left out is said once, with its count, however often the tree
// is walked again.
TEST_F(PathTable, ASearchPathTooLargeForTheTableLeavesRoomAndSaysSoOnce) {
  // A table of 2,000 slots stands for the 32,768 of the program.
  constexpr long kLimit = 2000;
  zel::files::path_table_setlimit_for_tests(kLimit);
  constexpr int kGroups = 50, kEach = 50;
  for (int g = 0; g < kGroups; ++g)
    for (int f = 0; f < kEach; ++f) mkdirs("many/g" + std::to_string(g) + "/f" + std::to_string(f));
  // The group folders count too: 50 + 50 * 50 = 2550 folders below the root, against 2000 slots.
  const long below = kGroups + kGroups * kEach;
  ASSERT_GT(below, kLimit);
  const short many = id("many");
  zel::test::TestConsole console;
  ASSERT_EQ(path_build(&zel::files::g_path_pathlist_search, many, 1), 0);
  long listed = 0;
  // Counts the folders this build listed, without the root itself, so that the number can be set
  // against the 2550 on disk.
  for (const t_pathlink *l = zel::files::g_path_pathlist_search; l; l = l->pl_next)
    if (l->pl_root == many && l->pl_path != many) ++listed;
  // The lower bound keeps the test from passing when the walk gives up early; the upper one
  // demands that at least 100 slots stay free.
  EXPECT_GT(listed, kLimit / 2);
  EXPECT_LT(zel::files::path_table_maxindex(), kLimit - 100) << "the walk left the table's last slots free";

  mkdirs("documents/song");
  // This is what the free slots are for: a folder outside the search path is registered after the
  // walk has stopped.
  EXPECT_LT(id("documents/song"), 0) << "a document's folder still gets an id";
  touch("documents/song/a.zelpat");
  short found = 0;
  char name[MAX_PATH_CHARS] = "";
  EXPECT_EQ(path_frompathname(text("documents/song/a.zelpat").c_str(), &found, name), 0);
  EXPECT_STREQ(name, "a.zelpat");

  ASSERT_EQ(path_build(&zel::files::g_path_pathlist_search, many, 1), 0);  // walked again
  // The console is read only after both walks, so a message repeated by the second one would show
  // up as an extra line.
  const std::vector<zel::test::ConsoleLine> lines = console.take();
  ASSERT_EQ(lines.size(), 1u);
  // The count is what the walk did not list: if it listed 1800 of the 2550 folders, the line would
  // say 750.
  EXPECT_EQ(lines[0].text, "search path: " + std::to_string(below - listed) + " folders below " + real("many") +
                               " were left out: the path table is full (2000 folders)");
}

TEST_F(PathTable, AnIdOutlivesItsFolder) {
  mkdirs("gone/sub");
  const short gone = id("gone");
  std::filesystem::remove_all(real("gone"));
  // The text comes from the record and not from the disk, so it survives the folder; path_exists
  // does ask the disk and says 0.
  EXPECT_EQ(pathname(gone), text("gone"));
  EXPECT_EQ(path_exists(gone, ""), 0);
  EXPECT_EQ(path_exists(gone, "sub"), 0);
  mkdirs("gone");
  // A new folder at the same path is reached through the old id, so ids held elsewhere become
  // usable again.
  EXPECT_EQ(path_exists(gone, ""), 1);
}

TEST_F(PathTable, ThreadsRacingForTheSameFoldersGetOneIdEach) {
  constexpr int kFolders = 24, kThreads = 8;
  for (int i = 0; i < kFolders; ++i) mkdirs("race/f" + std::to_string(i));
  // Each thread writes to its own row, so the results need no lock and the path table is what the
  // threads contend for.
  std::vector<std::vector<short>> seen(kThreads, std::vector<short>(kFolders));
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      std::vector<int> order(kFolders);
      for (int i = 0; i < kFolders; ++i) order[i] = i;
      // Seeding with the thread's number gives the threads different orders that are the same in
      // every run.
      std::shuffle(order.begin(), order.end(), std::mt19937(t));
      // The threads wait here for one another, so that the lookups start together and overlap;
      // otherwise the first thread could register all folders before the last one starts.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      for (int i : order) seen[t][i] = id("race/f" + std::to_string(i));
    });
  for (std::thread &t : threads) t.join();
  for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t], seen[0]);
  std::vector<short> ids = seen[0];
  std::sort(ids.begin(), ids.end());
  // After sorting, equal ids would be neighbours, and unique would then return something before
  // the end.
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  // A thread that loses the race must not leave a spare record behind: 24 folders take 24 slots.
  EXPECT_EQ(zel::files::path_table_maxindex(), kFolders);
}

TEST_F(PathTable, NamedVolumesMapToTheirMounts) {
  mountVolumes({{"Stick", "media/Stick"}, {"Data", "mnt/Data"}});
  mkdirs("media/Stick/songs");
  touch("media/Stick/songs/a.wav");
  // The helper spells this folder from the boot volume, as "Root:" and the native path, yet the
  // text that comes back is headed by the mounted volume: the mount that holds a folder wins over
  // the boot volume.
  const short songs = id("media/Stick/songs");
  ASSERT_LT(songs, 0);
  EXPECT_EQ(pathname(songs), "Stick:/songs");
  EXPECT_EQ(pathname(songs, "a.wav"), "Stick:/songs/a.wav");
  for (const char *spelling : {"Stick:/songs", "/Volumes/Stick/songs", "stick:/songs/../songs"}) {
    SCOPED_TRACE(spelling);
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (std::string(spelling) == "stick:/songs/../songs") {
      // Volume names are names of folders: another case is another volume.
      EXPECT_EQ(path_frompathname(spelling, &path, name), -1);
      continue;
    }
    ASSERT_EQ(path_frompathname(spelling, &path, name), 0);
    EXPECT_EQ(path, songs);
  }
  char boot[MAX_PATH_CHARS];
  // The conversion also goes the other way, from a volume text to the system's spelling under
  // "/Volumes".
  ASSERT_EQ(path_nameconform("Stick:/songs", boot, 0, 3), 0);
  EXPECT_STREQ(boot, "/Volumes/Stick/songs");
  short stick = 0, parent = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname("Stick:/", &stick, name), 0);
  // The answer for a root is -1, not 1, so callers should test for nonzero.
  EXPECT_EQ(path_isroot(stick), -1);
  EXPECT_EQ(path_isroot(songs), 0);
  // A volume's root has no last folder name in its text, so the volume's own name is given.
  ASSERT_EQ(path_getname(stick, name, &parent), 0);
  EXPECT_STREQ(name, "Stick");
  EXPECT_EQ(parent, stick);  // a volume's root is its own parent
  EXPECT_EQ(pathname(id("mnt/Data")), "Data:/");
}

TEST_F(PathTable, SubFoldersAndTheirParents) {
  mkdirs("p/q");
  touch("p/file.txt");
  link(real("p/q"), "p/toq");
  const short p = id("p");
  short q = 0, viaLink = 0, made = 0, again = 0, parent = 0;
  ASSERT_EQ(path_getpath(p, "q", &q), 0);
  ASSERT_EQ(path_getpath(p, "toq", &viaLink), 0);
  EXPECT_EQ(viaLink, q);
  // A file and a missing name fail alike: only a folder can get an id.
  EXPECT_EQ(path_getpath(p, "file.txt", &made), -1);
  EXPECT_EQ(path_getpath(p, "missing", &made), -1);
  ASSERT_EQ(path_createfolder(p, "new", &made), 0);
  EXPECT_TRUE(exists("p/new"));
  // Creating a folder that is already there succeeds and returns its id, whereas a file of that
  // name, tried below, makes the call fail.
  ASSERT_EQ(path_createfolder(p, "new", &again), 0);
  EXPECT_EQ(again, made);
  EXPECT_EQ(path_createfolder(p, "file.txt", &again), -1);
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_getname(q, name, &parent), 0);
  EXPECT_STREQ(name, "q");
  EXPECT_EQ(parent, p);
  short root = 0, rootParent = 0;
  ASSERT_EQ(path_frompathname("/", &root, name), 0);
  EXPECT_EQ(path_isroot(root), -1);
  ASSERT_EQ(path_getname(root, name, &rootParent), 0);
  // The boot volume's root is its own parent as well, so a loop that climbs parents must stop at
  // path_isroot and not wait for an id of 0.
  EXPECT_EQ(rootParent, root);
}

TEST_F(PathTable, NamesInAFolderStayInside) {
  mkdirs("box/in");
  touch("secret.txt");
  touch("box/in/f.txt");
  const short box = id("box");
  char out[MAX_PATH_CHARS];
  EXPECT_EQ(path_topotentialname(box, "../secret.txt", out, 0), -1);
  EXPECT_EQ(path_topathname(box, "../secret.txt", out), -1);
  EXPECT_EQ(path_exists(box, "../secret.txt"), 0);
  // The names are followed step by step: "in" goes down, the first ".." comes back to box, and the
  // second would leave it, so the name is refused although secret.txt exists.
  EXPECT_EQ(path_exists(box, "in/../../secret.txt"), 0);
  EXPECT_EQ(pathname(box, "in/f.txt"), text("box/in/f.txt"));
  // A ".." that stays within the folder is allowed and disappears from the resulting text.
  EXPECT_EQ(pathname(box, "in/../in/f.txt"), text("box/in/f.txt"));
  // A potential name need not exist unless checked.
  ASSERT_EQ(path_topotentialname(box, "new.txt", out, 0), 0);
  EXPECT_EQ(std::string(out), text("box/new.txt"));
  EXPECT_EQ(path_topotentialname(box, "new.txt", out, 1), -1);
}

TEST_F(PathTable, ParsingTextsIntoFoldersAndNames) {
  mkdirs("t/sub");
  touch("t/sub/f.txt");
  mkdirs("t/pkg.zlo/Contents");
  short path = 0;
  char name[MAX_PATH_CHARS];
  ASSERT_EQ(path_frompathname(text("t/sub/f.txt").c_str(), &path, name), 0);
  // The text is split into the id of the containing folder and the name that is left over; for a
  // plain folder the name would be empty.
  EXPECT_EQ(path, id("t/sub"));
  EXPECT_STREQ(name, "f.txt");
  // A package is a file of its folder.
  ASSERT_EQ(path_frompathname(text("t/pkg.zlo").c_str(), &path, name), 0);
  EXPECT_EQ(path, id("t"));
  EXPECT_STREQ(name, "pkg.zlo");
  EXPECT_EQ(path_frompathname(text("t/none.txt").c_str(), &path, name), -1);
  EXPECT_EQ(path_frompathname("", &path, name), -1);
  // A file that does not exist yet in a folder that does.
  ASSERT_EQ(path_frompotentialpathname(text("t/sub/new.txt").c_str(), &path, name), 0);
  EXPECT_EQ(path, id("t/sub"));
  EXPECT_STREQ(name, "new.txt");
  // Only the last part may be missing; the folder in front of it must exist, since it needs an id.
  EXPECT_EQ(path_frompotentialpathname(text("t/nofolder/new.txt").c_str(), &path, name), -1);
}

TEST_F(PathTable, DeletingAFolderTakesItsTreeOffTheSearchPath) {
  mkdirs("del/victim/inner");
  mkdirs("del/keep");
  touch("del/victim/inner/f.txt");
  // The link inside the victim points at a sibling, so a deletion that followed links would empty
  // or remove keep.
  link(real("del/keep"), "del/victim/linktokeep");
  const short del = id("del");
  ASSERT_EQ(path_build(&zel::files::g_path_pathlist_search, del, 1), 0);
  // The ids are taken while the folders exist, because id() would give 0 after the deletion.
  const short victim = id("del/victim"), inner = id("del/victim/inner"), keep = id("del/keep");
  ASSERT_NE(zel::files::pathlink_find(zel::files::g_path_pathlist_search, inner), nullptr);
  EXPECT_EQ(path_deletefolder(del, "victim"), 0);
  EXPECT_FALSE(exists("del/victim"));
  EXPECT_TRUE(exists("del/keep"));  // links are removed, never followed
  const std::vector<short> left = zel::test::listIds(zel::files::g_path_pathlist_search);
  // The victim and its inner folder have left the list, while keep stays, although a link to it
  // lay in the deleted tree.
  EXPECT_EQ(left, (std::vector<short>{del, keep}));
  EXPECT_NE(victim, 0);
  // Deleting what is no longer there gives 1, which differs from the 0 of a real deletion.
  EXPECT_EQ(path_deletefolder(del, "victim"), 1);
}

TEST_F(PathTable, DatesOfAFolder) {
  mkdirs("dated");
  t_ptr_uint date = 99;
  ASSERT_EQ(path_getmoddate(id("dated"), &date), 0);
  // Folder dates count seconds from 1904 and time() from 1970; the 66 years between hold 17 leap
  // days, so the offset is (66 * 365 + 17) * 86400 = 2082844800.
  const t_ptr_uint now1904 = static_cast<t_ptr_uint>(time(nullptr)) + 2082844800u;
  EXPECT_LE(date, now1904 + 5);
  // The hour is added to the date and not taken from the current time, which keeps this unsigned
  // comparison free of subtraction.
  EXPECT_GE(date + 3600, now1904);
  date = 99;
  EXPECT_EQ(path_getmoddate(-400, &date), -1);
  // A failed call sets the date to 0, so the 99 from before must be gone.
  EXPECT_EQ(date, 0u);
}

}  // namespace
