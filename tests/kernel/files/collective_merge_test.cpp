#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/kernel/files/collective_testing.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/symbol.h"

using zel::test::EntrySpec;

namespace {

// Seconds since 1904 of a fixed day.
constexpr t_ptr_uint kEntryDate = 3800000000u;
// 500 seconds after the entry date, so a disk file with this date counts as changed. Both dates
// still fit in 32 bits.
constexpr t_ptr_uint kOtherDate = 3800000500u;

class CollectiveMerge : public zel::test::CollectiveWorld {
 protected:
  // "def" must be the default folder, since that is where the comparison looks for an entry's disk
  // file. "out" is kept apart from it, so a test can tell a file replaced in place from one
  // written into the target.
  void SetUp() override {
    CollectiveWorld::SetUp();
    mkdirs("def");
    mkdirs("out");
    path_setdefault(id("def"), 0);
  }

  // The date is set after the bytes, because writing the file would change it again. The path
  // needs a folder part: it is split at the last slash, and without one both halves would be the
  // whole text.
  void disk(const std::string &rel, const std::string &bytes, t_ptr_uint date) {
    touch(rel, bytes);
    const size_t slash = rel.rfind('/');
    ASSERT_EQ(path_setfilemoddate(rel.substr(slash + 1).c_str(), id(rel.substr(0, slash)), date), 0);
  }

  t_ptr_uint dateOf(const std::string &rel) {
    const size_t slash = rel.rfind('/');
    // Starts at 0, so a file whose date cannot be read does not compare against an undefined
    // value.
    t_ptr_uint date = 0;
    path_getfilemoddate(rel.substr(slash + 1).c_str(), id(rel.substr(0, slash)), &date);
    return date;
  }

  t_xpcoll *openOne(const std::vector<EntrySpec> &entries) {
    write("c", "m.zlf", entries);
    t_xpcoll *x = open("c", "m.zlf");
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void. A
    // failed open therefore reaches the next line as null and must not be referenced.
    EXPECT_NE(x, nullptr);
    if (x) xpcoll_reference(x);
    return x;
  }

  // The lookup ignores case, so "main.zelpat" finds an entry stored as "Main.zelpat".
  t_xpcentry *entry(t_xpcoll *x, const char *name) { return xpcoll_getnamedentry(x, gensym(name)); }

  // The one folder inside out/<target>/discarded, or "".
  std::string discardedFolder(const std::string &target) {
    // The backup folder's name is not fixed beyond its "discarded_" start, so it is found by
    // listing. The result is relative to the test's world, as readDisk expects.
    const std::string all = real("out/" + target + "/discarded");
    if (!std::filesystem::is_directory(all)) return "";
    for (const auto &item : std::filesystem::directory_iterator(all))
      return "out/" + target + "/discarded/" + item.path().filename().string();
    return "";
  }
};

TEST_F(CollectiveMerge, EntriesMatchingTheirDiskFilesNeedNothingAndAreNotRewritten) {
  // Same date and size, different bytes: the disk file is taken as the same.
  disk("def/a.txt", "BBBB", kEntryDate);
  t_xpcoll *x = openOne({{"a.txt", "TEXT", "aaaa", 0, kEntryDate}});
  EXPECT_EQ(xpcoll_initmerge(x, 0), 0);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "a.txt")), XPCENTRY_MERGE_NOTHING);
  EXPECT_EQ(xpcoll_numconflicts(x), 0);
  EXPECT_EQ(xpcoll_merge(x, nullptr, id("out"), "t", 0), 0);
  EXPECT_EQ(readDisk("def/a.txt"), "BBBB");
  EXPECT_FALSE(exists("out/t/a.txt"));
  EXPECT_TRUE(lines().empty());
}

TEST_F(CollectiveMerge, AnEntryMissingOnDiskIsWrittenIntoTheTarget) {
  t_xpcoll *x = openOne({{"new.txt", "TEXT", "fresh", 0, kEntryDate}});
  EXPECT_EQ(xpcoll_initmerge(x, 0), 0);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "new.txt")), XPCENTRY_MERGE_USECOLLECTIVE);
  // Without a disk file there is nothing to lose, so the entry is to be written but does not count
  // as a conflict.
  EXPECT_EQ(xpcoll_numconflicts(x), 0);
  EXPECT_EQ(xpcoll_nummergeactionusecollective(x), 1);
  xpcoll_merge(x, nullptr, id("out"), "t", 0);
  EXPECT_EQ(readDisk("out/t/new.txt"), "fresh");
  // The file gets the entry's date instead of the time of writing. As files are compared by date
  // and size, the written copy would match its entry.
  EXPECT_EQ(dateOf("out/t/new.txt"), kEntryDate);
  EXPECT_EQ(lines(), (std::vector<std::string>{"file written to " + text("out/t/new.txt") + "\n"}));
}

TEST_F(CollectiveMerge, AChangedDiskFileIsBackedUpAndReplaced) {
  disk("def/a.txt", "old on disk", kOtherDate);
  t_xpcoll *x = openOne({{"a.txt", "TEXT", "new", 0, kEntryDate}});
  xpcoll_initmerge(x, 0);
  t_xpcentry *e = entry(x, "a.txt");
  EXPECT_TRUE(xpcentry_isconflict(e));
  EXPECT_EQ(xpcoll_numconflicts(x), 1);
  // The comparison has already picked the collective's side, so the conflict counts as resolved
  // without anyone choosing.
  EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 0);
  EXPECT_EQ(xpcentry_mergeaction(e), XPCENTRY_MERGE_USECOLLECTIVE);
  xpcoll_merge(x, nullptr, id("out"), "t", 0);
  // The file is replaced where it was found, in "def". The target receives only the backup, and
  // the backup is reported before the new file.
  EXPECT_EQ(readDisk("def/a.txt"), "new");
  const std::string backup = discardedFolder("t");
  ASSERT_NE(backup, "");
  EXPECT_EQ(backup.rfind("out/t/discarded/discarded_", 0), 0u);
  EXPECT_EQ(readDisk(backup + "/a.txt"), "old on disk");
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "copied original disk file from " + text("def/a.txt") + " to " + text(backup + "/a.txt") + "\n",
                         "file written to " + text("def/a.txt") + "\n"}));
}

TEST_F(CollectiveMerge, AChoiceSurvivesANewComparisonWhileTheDiskFileStaysTheSame) {
  disk("def/a.txt", "disk", kOtherDate);
  t_xpcoll *x = openOne({{"a.txt", "TEXT", "entry", 0, kEntryDate}});
  xpcoll_initmerge(x, 0);
  t_xpcentry *e = entry(x, "a.txt");
  xpcentry_setmergeaction(e, XPCENTRY_MERGE_USEDISK);
  // A second comparison would normally pick the collective again. The disk file has not changed
  // since the choice, so the choice is kept.
  xpcoll_initmerge(x, 0);
  EXPECT_EQ(xpcentry_mergeaction(e), XPCENTRY_MERGE_USEDISK);
  EXPECT_EQ(xpcoll_nummergeactionusedisk(x), 1);
  // Using the disk keeps its file and backs the entry up.
  xpcoll_merge(x, nullptr, id("out"), "t", 0);
  EXPECT_EQ(readDisk("def/a.txt"), "disk");
  const std::string backup = discardedFolder("t");
  ASSERT_NE(backup, "");
  EXPECT_EQ(readDisk(backup + "/a.txt"), "entry");
  // Once the disk file changes, the comparison chooses again.
  disk("def/a.txt", "disk again", kOtherDate + 1);
  xpcoll_initmerge(x, 0);
  EXPECT_EQ(xpcentry_mergeaction(e), XPCENTRY_MERGE_USECOLLECTIVE);
}

TEST_F(CollectiveMerge, LowPriorityEntriesKeepTheDiskFileAndAreReported) {
  disk("def/low.txt", "changed", kOtherDate);
  // Flag 32 marks low priority. The entry differs from its disk file, yet its action is to do
  // nothing, and the difference is told by the result of xpcoll_initmerge instead.
  t_xpcoll *x = openOne({{"low.txt", "TEXT", "entry", 32, kEntryDate}});
  EXPECT_EQ(xpcoll_initmerge(x, 0), 1);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "low.txt")), XPCENTRY_MERGE_NOTHING);
  EXPECT_EQ(xpcoll_haslowpriority(x), 1);

  t_xpcoll *y = nullptr;
  // The result is made of bits: 1 for a low-priority entry that differs from its disk file and 2
  // for one missing on disk. Here "low.txt" gives 1 and "gone.txt" gives 2, together 3.
  write("c", "m2.zlf", {{"low.txt", "TEXT", "entry", 32, kEntryDate}, {"gone.txt", "TEXT", "g", 32}});
  y = open("c", "m2.zlf");
  ASSERT_NE(y, nullptr);
  EXPECT_EQ(xpcoll_initmerge(y, 0), 3);
}

TEST_F(CollectiveMerge, NeverMergedEntriesAndTheMainPatcherAreLeftAlone) {
  // Flag 64 keeps an entry out of any merge, and flag 16 marks the main patcher.
  t_xpcoll *x = openOne({{"keep.txt", "TEXT", "k", 64}, {"Main.zelpat", "JSON", "{}", 16}});
  xpcoll_initmerge(x, 0);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "keep.txt")), XPCENTRY_MERGE_NOTHING);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "main.zelpat")), XPCENTRY_MERGE_NOTHING);
  xpcoll_merge(x, nullptr, id("out"), "t", 0);
  // With nothing to write, not even the target folder is made.
  EXPECT_FALSE(exists("out/t"));
  // Flag bit 0 takes the main patcher in.
  xpcoll_initmerge(x, 1);
  EXPECT_EQ(xpcentry_mergeaction(entry(x, "main.zelpat")), XPCENTRY_MERGE_USECOLLECTIVE);
  xpcoll_merge(x, nullptr, id("out"), "t", 1);
  EXPECT_EQ(readDisk("out/t/Main.zelpat"), "{}");
  EXPECT_FALSE(exists("out/t/keep.txt"));
}

TEST_F(CollectiveMerge, FlagTwoWritesEntriesFoundOutsideTheTargetIntoIt) {
  disk("def/a.txt", "outside", kOtherDate);
  t_xpcoll *x = openOne({{"a.txt", "TEXT", "entry", 0, kEntryDate}});
  xpcoll_initmerge(x, 0);
  // With flags of 0 the same setup would replace the file in "def". With 2 the outside file stays
  // as it is and the entry goes into the target.
  xpcoll_merge(x, nullptr, id("out"), "t", 2);
  EXPECT_EQ(readDisk("out/t/a.txt"), "entry");
  EXPECT_EQ(readDisk("def/a.txt"), "outside");
}

TEST_F(CollectiveMerge, EntriesAreRenamedAndTheirFlagsSetByName) {
  t_xpcoll *x = openOne({{"Old.txt", "TEXT", "o", 4}});
  EXPECT_EQ(xpcoll_getentryflags(x, gensym("OLD.TXT")), 4);
  // -1 stands for an entry that does not exist, which keeps it apart from one whose flags are 0.
  EXPECT_EQ(xpcoll_getentryflags(x, gensym("none.txt")), -1);
  xpcoll_setentryflags(x, gensym("old.txt"), 32);
  EXPECT_EQ(xpcoll_haslowpriority(x), 1);
  xpcoll_renameentry(x, gensym("old.txt"), gensym("New.txt"));
  EXPECT_EQ(entry(x, "old.txt"), nullptr);
  ASSERT_NE(entry(x, "new.txt"), nullptr);
  // The data is read through the collective's own volume under the new name, so renaming must move
  // the lookup key without losing the bytes.
  EXPECT_EQ(readAll("new.txt", xpcoll_getvol(x)), "o");
}

// Stand-ins for the device's patcher and its project.
struct Patcher {
  // The object header has to come first, because the kernel handles the instance as a t_object and
  // the attributes are reached by their offset from its start.
  t_object ob;
  t_symbol *name;
  t_atom_long cansave;
  long setcolls;
};
struct Project {
  t_object ob;
  t_atom_long devpathtype;
  short path;
};

void patcherSetcoll(Patcher *x, void *coll) {
  // Unfreezing detaches the collective by sending a null one; the counter shows whether and how
  // often that happened.
  EXPECT_EQ(coll, nullptr);
  ++x->setcolls;
}
// A method returns a pointer-sized value, so the short path id is widened to an integer of that
// size before the cast.
void *projectPath(Project *x) { return reinterpret_cast<void *>((t_ptr_int)x->path); }

t_class *patcherClass() {
  // The static local runs its initialiser once per process, so the class is made and registered a
  // single time however many tests allocate objects from it.
  static t_class *c = [] {
    t_class *k = class_new("zeltest_devpatcher", nullptr, nullptr, sizeof(Patcher), nullptr, 0, 0);
    class_addattr(k, attr_offset_new("name", gensym("symbol"), 0, nullptr, nullptr, offsetof(Patcher, name)));
    class_addattr(k, attr_offset_new("cansave", gensym("long"), 0, nullptr, nullptr, offsetof(Patcher, cansave)));
    class_addmethod(k, reinterpret_cast<method>(patcherSetcoll), "setcoll", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_class *projectClass() {
  static t_class *c = [] {
    t_class *k = class_new("zeltest_devproject", nullptr, nullptr, sizeof(Project), nullptr, 0, 0);
    class_addattr(k, attr_offset_new("devpathtype", gensym("long"), 0, nullptr, nullptr,
                                     offsetof(Project, devpathtype)));
    class_addmethod(k, reinterpret_cast<method>(projectPath), "getprojectpath", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class CollectiveUnfreeze : public CollectiveMerge {
 protected:
  void SetUp() override {
    // The base world has to exist first, since "proj" is made inside it and its id is stored in
    // the project.
    CollectiveMerge::SetUp();
    mkdirs("proj");
    patcher_ = static_cast<Patcher *>(object_alloc(patcherClass()));
    patcher_->name = gensym("device");
    project_ = static_cast<Project *>(object_alloc(projectClass()));
    project_->path = id("proj");
  }
  void TearDown() override {
    object_free(patcher_);
    object_free(project_);
    CollectiveMerge::TearDown();
  }
  Patcher *patcher_ = nullptr;
  Project *project_ = nullptr;
};

TEST_F(CollectiveUnfreeze, WritesTheDevicesFilesIntoItsProject) {
  write("c", "dev.zlf", {{"part.txt", "TEXT", "part", 0, kEntryDate}});
  t_xpcoll *x = open("c", "dev.zlf");
  ASSERT_NE(x, nullptr);
  ASSERT_EQ(xpcoll_unfreezedevice(x, &patcher_->ob, &project_->ob), 0);
  EXPECT_EQ(readDisk("proj/part.txt"), "part");
  EXPECT_EQ(patcher_->cansave, 1);
  EXPECT_EQ(patcher_->setcolls, 1);
  EXPECT_TRUE(saw("unfreezing device..."));
  EXPECT_TRUE(saw("unfreeze complete"));
  // Nothing holds the collective any more.
  EXPECT_EQ(xpcoll_fromvolid(10), nullptr);
}

TEST_F(CollectiveUnfreeze, UnresolvedConflictsStopItBeforeAnythingIsWritten) {
  disk("def/part.txt", "disk", kOtherDate);
  write("c", "dev.zlf", {{"part.txt", "TEXT", "part", 0, kEntryDate}, {"other.txt", "TEXT", "o"}});
  t_xpcoll *x = open("c", "dev.zlf");
  ASSERT_NE(x, nullptr);
  xpcoll_reference(x);  // the patcher's
  xpcoll_initmerge(x, 0);
  // The comparison had settled the conflict for the collective. Setting the action to unknown
  // opens it again, and that choice survives as long as the disk file does not change.
  xpcentry_setmergeaction(entry(x, "part.txt"), XPCENTRY_MERGE_UNKNOWN);
  EXPECT_EQ(xpcoll_numunresolvedconflicts(x), 1);
  EXPECT_EQ(xpcoll_unfreezedevice(x, &patcher_->ob, &project_->ob), -1);
  EXPECT_TRUE(saw("device has new unresolved conflicts and cannot be unfrozen"));
  // "other.txt" has no conflict of its own but is not written either: the refusal covers the whole
  // device, not single entries.
  EXPECT_FALSE(exists("proj/other.txt"));
  EXPECT_EQ(readDisk("def/part.txt"), "disk");
  // The patcher was never told to drop the collective, so the collective must still be found
  // afterwards.
  EXPECT_EQ(patcher_->setcolls, 0);
  EXPECT_EQ(xpcoll_fromvolid(10), x);
}

TEST_F(CollectiveMerge, ABundleStoredInPiecesIsRebuiltAsABundleFolder) {
  t_xpcoll *x = openOne({{"Thing.zlo", "iLaX", "", 0, kEntryDate},
                         {"Thing/executable", "TEXT", "ELF bytes"},
                         {"Thing/plist", "TEXT", "<plist/>"},
                         {"Thing/resfile/Icon.png", "TEXT", "png"}});
  // The pieces share the name up to the suffix: "Thing/executable" becomes Contents/Linux/Thing,
  // "Thing/plist" becomes Info.plist, and what follows "Thing/resfile/" goes into Resources.
  // PkgInfo is made from the entry's type and four question marks, eight bytes in all.
  ASSERT_EQ(xpcoll_writemachoextern(x, entry(x, "thing.zlo"), "Thing.zlo", "Thing.zlo", id("out"), 1), 0);
  EXPECT_EQ(readDisk("out/Thing.zlo/Contents/Linux/Thing"), "ELF bytes");
  EXPECT_EQ(readDisk("out/Thing.zlo/Contents/Info.plist"), "<plist/>");
  EXPECT_EQ(readDisk("out/Thing.zlo/Contents/PkgInfo"), "iLaX????");
  EXPECT_EQ(readDisk("out/Thing.zlo/Contents/Resources/Icon.png"), "png");
  // This message appears although the call returned 0, so a resource file that cannot be opened is
  // reported without failing the bundle.
  EXPECT_TRUE(saw("Thing.zlo: error opening Resource file in collective"));

  t_xpcoll *y = nullptr;
  write("c", "noexec.zlf", {{"Other.zlo", "iLaX", ""}, {"Other/plist", "TEXT", "<plist/>"}});
  y = open("c", "noexec.zlf");
  ASSERT_NE(y, nullptr);
  xpcoll_reference(y);
  // Without an executable piece the bundle is refused, and no half-made folder is left behind.
  EXPECT_EQ(xpcoll_writemachoextern(y, xpcoll_getnamedentry(y, gensym("other.zlo")), "Other.zlo", "Other.zlo",
                                    id("out"), 0),
            -1);
  EXPECT_FALSE(exists("out/Other.zlo"));
}

}  // namespace
