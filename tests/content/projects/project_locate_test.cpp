// Locating files on a project's behalf: through its items, its own folders,
// the global search path ("sp" of the world) and the folder of the document
// being loaded, with the local flag telling which one answered.
#include <cstring>

#include "tests/content/projects/project_testing.h"
#include "zel/host/files.h"
#include "zel/locatefile.h"

namespace zel::test {
namespace {

using zel::files::fourcc;
using zel::projects::P;

// The files lie in three folders of the project at different depths, so that a found folder shows
// how deep the search went. Look-ups go in by three doors: look() asks the project directly,
// viaKernel() goes through the kernel's locator, and opening() uses the look-up made while an item
// opens.
class ProjectLocate : public ProjectWorld {
 protected:
  void SetUp() override {
    ProjectWorld::SetUp();
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    touch("Song/patchers/main.zelpat", "{}");
    touch("Song/media/beep.wav");
    touch("Song/media/both.txt");
    touch("Song/media/deep/inner.txt");
    // Organising is off: a read project file would sort the fixture.
    projectFile("Song", "Song", R"({"name": "Song", "autoorganize": 0})");
    x = newProject("Song", "Song");
    ASSERT_NE(x, nullptr);
  }
  void TearDown() override {
    // The default folder is shared by the whole process, and some tests point it into their world.
    // It is reset before that world is taken down.
    path_setdefault(0, 0);
    ProjectWorld::TearDown();
  }

  // The starting values -1 and -7 are not answers a test expects from a look-up that found
  // something, so an untouched field shows up.
  struct Result {
    short err = -1, folder = 0;
    std::string name;
    long local = -7;
  };
  // One look-up; local < 0 asks without a local flag.
  Result look(const char *name, std::vector<t_fourcc> types, long local, long flags = 0) {
    Result r;
    // The buffer goes in as the wanted name and comes back as the found one, so it must be
    // writable and of full path size. The name copied into it has to fit.
    char buffer[MAX_PATH_CHARS];
    std::strcpy(buffer, name);
    t_fourcc type = 0;
    long l = local;
    r.err = zel::projects::locateFileFlags(P(x), buffer, &r.folder, &type, types.data(),
                                           static_cast<long>(types.size()), local < 0 ? nullptr : &l, flags);
    r.name = buffer;
    // The flag is read as well as written. Where none was passed, -7 stands for "not asked".
    r.local = local < 0 ? -7 : l;
    return r;
  }
  short viaKernel(const char *name, std::vector<t_fourcc> types, short *folder, std::string *found = nullptr) {
    char buffer[MAX_PATH_CHARS];
    std::strcpy(buffer, name);
    t_fourcc type = 0;
    // x is the current project only between begin and end. The two must stay paired, so nothing
    // may return early between them.
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, x);
    short err = locatefile_extended(buffer, folder, &type, types.data(), static_cast<short>(types.size()));
    eventcontext_end();
    if (found) *found = buffer;
    return err;
  }
  // Only the error matters to the callers, so the folder and the type found are dropped.
  short opening(const char *name, std::vector<t_fourcc> types) {
    char buffer[MAX_PATH_CHARS];
    std::strcpy(buffer, name);
    short folder = 0;
    t_fourcc type = 0;
    return zel::projects::objectLocatefile(P(x), buffer, &folder, &type, types.data(),
                                           static_cast<long>(types.size()), 0);
  }
  const std::vector<t_fourcc> patchers{fourcc("JSON"), fourcc("zelb"), fourcc("TEXT")};
  t_object *x = nullptr;
};

TEST_F(ProjectLocate, LookUps) {
  touch("sp/global.txt");
  struct Row {
    const char *name;
    std::vector<t_fourcc> types;
    long local;
    short err;
    std::string folder, found;
    long localOut;
  };
  // With patcher types, "main.pat" and "main" both lead to "main.zelpat", and a leading folder is
  // split off the name. An item is not needed for this, as the files are found in the project's
  // folders. On a miss the name stays as given and the flag turns from 1 to 0.
  const std::vector<Row> rows = {
      {"main.pat", patchers, 1, 0, "Song/patchers", "main.zelpat", 1},
      {"main", patchers, 1, 0, "Song/patchers", "main.zelpat", 1},
      {"patchers/main.zelpat", {}, 1, 0, "Song/patchers", "main.zelpat", 1},
      {"inner.txt", {}, -1, 0, "Song/media/deep", "inner.txt", -7},
      {"global.txt", {}, 1, 0, "sp", "global.txt", 0},
      {"global.txt", {}, 0, 0, "sp", "global.txt", 0},
      {"nowhere.txt", {}, 1, -1, "", "nowhere.txt", 0},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Result got = look(r.name, r.types, r.local);
    EXPECT_EQ(got.err, r.err);
    // The row that fails names no folder, so there is no id to compare.
    if (r.err == 0) {
      EXPECT_EQ(got.folder, id(r.folder));
    }
    EXPECT_EQ(got.name, r.found);
    EXPECT_EQ(got.local, r.localOut);
  }
}

TEST_F(ProjectLocate, TheKernelsLocatorAsksTheCurrentProject) {
  WiredProjects wired;
  short folder = 0;
  std::string found;
  EXPECT_EQ(viaKernel("main.pat", patchers, &folder, &found), 0);
  EXPECT_EQ(folder, id("Song/patchers"));
  EXPECT_EQ(found, "main.zelpat");
  // Outside the project's event the project's folders are not searched.
  char buffer[MAX_PATH_CHARS] = "inner.txt";
  // inner.txt does exist in Song/media/deep and no type limits the search, so the miss can only
  // come from the project no longer being current.
  t_fourcc type = 0;
  EXPECT_NE(locatefile_extended(buffer, &folder, &type, nullptr, 0), 0);
}

TEST_F(ProjectLocate, TheKernelAsksTheCurrentProjectForItsFolders) {
  WiredProjects wired;
  short count = 0, *ids = nullptr;
  eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, x);
  path_getsearchpath_forcontext(&count, &ids);
  eventcontext_end();
  ASSERT_NE(ids, nullptr);
  // The id array is allocated for the caller. It is copied before sysmem_freeptr() releases it.
  std::vector<short> got(ids, ids + count);
  sysmem_freeptr(ids);
  // The project folder comes first, and each folder stands before those inside it.
  EXPECT_EQ(got, (std::vector<short>{id("Song"), id("Song/media"), id("Song/media/deep"), id("Song/patchers")}));
}

TEST_F(ProjectLocate, AGlobalItemIsFoundGloballyFirstThenInTheProject) {
  touch("sp/both.txt");
  zel::projects::ItemRecord *s = item(x, "both.txt", "textfile", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->local, 0);
  // Two copies exist, one in sp and one in Song/media. The item is marked global, so the copy in
  // sp wins and the flag stays 0.
  Result first = look("both.txt", {}, 0);
  EXPECT_EQ(first.err, 0);
  EXPECT_EQ(first.folder, id("sp"));
  EXPECT_EQ(first.local, 0);
  std::filesystem::remove(real("sp/both.txt"));
  Result then = look("both.txt", {}, 0);
  EXPECT_EQ(then.err, 0);
  EXPECT_EQ(then.folder, id("Song/media"));
  // The flag tells where the file was found, not what was asked for: 0 went in and 1 comes back,
  // while the item itself is still marked global.
  EXPECT_EQ(then.local, 1);
}

TEST_F(ProjectLocate, WhileAnItemOpensRepeatedMissesFailAtOnce) {
  // Misses are remembered from here until openingEnd().
  zel::projects::openingBegin(P(x));
  const std::vector<t_fourcc> text{fourcc("TEXT")};
  // The first repeat is searched again.
  EXPECT_NE(opening("early", text), 0);
  touch("sp/early.txt");
  EXPECT_EQ(opening("early", text), 0);
  // A later repeat for the same types fails without searching.
  EXPECT_NE(opening("late", text), 0);
  EXPECT_NE(opening("late", text), 0);
  touch("sp/late.txt");
  touch("sp/late.zelpat", "{}");
  // late.txt is there by now, so this failure comes from memory and not from the disk.
  EXPECT_NE(opening("late", text), 0);
  // A type not yet missed is searched.
  EXPECT_EQ(opening("late", {fourcc("JSON")}), 0);
  zel::projects::openingEnd(P(x));
  // Ending the opening drops the remembered misses, and the same question is answered from the
  // disk again.
  EXPECT_EQ(opening("late", text), 0);
}

TEST_F(ProjectLocate, TheDocumentsFolderIsSearchedOnlyOutsideProjects) {
  // Four places hold the same file: "doc" belongs to no project, "owned" has a project file beside
  // it, "parent/child" has one a level up, and "Projects/inside" has none but lies in the default
  // projects folder.
  touch("doc/nextto.txt");
  touch("owned/nextto.txt");
  touch("owned/Other.zelproj", "{}");
  touch("parent/Parent.zelproj", "{}");
  touch("parent/child/nextto.txt");
  touch("Projects/inside/nextto.txt");
  char dp[MAX_PATH_CHARS];
  std::strcpy(dp, text("Projects").c_str());
  project_setdefaultpotentialpath(dp, 0);
  // Checked because the last row would otherwise find its file and fail for a reason that is hard
  // to see.
  ASSERT_EQ(project_getdefaultpotentialvol(0), id("Projects"));
  const std::pair<const char *, bool> rows[] = {
      {"doc", true}, {"owned", false}, {"parent/child", false}, {"Projects/inside", false}};
  for (const auto &[folder, found] : rows) {
    SCOPED_TRACE(folder);
    path_setdefault(id(folder), 0);
    ASSERT_EQ(path_getdefault(), id(folder));
    Result r = look("nextto.txt", {}, 1);
    EXPECT_EQ(r.err == 0, found);
    if (found) {
      EXPECT_EQ(r.folder, id(folder));
      // The document's folder counts as local although it lies outside the project.
      EXPECT_EQ(r.local, 1);
    }
  }
}

TEST_F(ProjectLocate, WithoutCollectivesTheCacheThenTheGlobalPathThenTheDefaultFolder) {
  touch("sp/global.txt");
  touch("doc/nextto.txt");
  path_setdefault(id("doc"), 0);
  // Each name exists in just one of the three places, so every row proves that its place is
  // searched; the flag is 0 for the global path alone.
  const struct {
    const char *name;
    const char *folder;
    long local;
  } rows[] = {{"inner.txt", "Song/media/deep", 1}, {"global.txt", "sp", 0}, {"nextto.txt", "doc", 1}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.name);
    Result got = look(r.name, {}, 1, LOCATEFILE_NOCOLLECTIVES);
    EXPECT_EQ(got.err, 0);
    EXPECT_EQ(got.folder, id(r.folder));
    EXPECT_EQ(got.local, r.local);
  }
  EXPECT_NE(look("none.txt", {}, 1, LOCATEFILE_NOCOLLECTIVES).err, 0);
}

TEST_F(ProjectLocate, WithoutCollectivesADeviceProjectSearchesItsOwnersFolder) {
  touch("devvol/devfile.txt");
  const std::string json = R"({"patcher": {"boxes": [], "lines": []}})";
  t_object *owner =
      own(jpatcher_load_frombuffer("Dev.zelpat", id("devvol"), json.c_str(), (long)json.size(), 0, nullptr));
  ASSERT_NE(owner, nullptr);
  ASSERT_EQ(object_attr_getlong(owner, gensym("vol")), id("devvol"));
  // A project without a folder has nothing of its own to search, so a hit can only come through
  // the owner.
  t_object *dev = made(project_new(gensym("Dev"), zel::projects::kNoFolder, 0));
  ASSERT_NE(dev, nullptr);
  P(dev)->ownerPatcher = owner;
  char buffer[MAX_PATH_CHARS] = "devfile.txt";
  short folder = 0;
  t_fourcc type = 0;
  long local = 1;
  EXPECT_EQ(zel::projects::locateFileFlags(P(dev), buffer, &folder, &type, nullptr, 0, &local,
                                           LOCATEFILE_NOCOLLECTIVES),
            0);
  EXPECT_EQ(folder, id("devvol"));
  EXPECT_EQ(local, 1);
  // The link was set by hand and is taken back before the world is torn down, so the project does
  // not meet an owner that may already be gone.
  P(dev)->ownerPatcher = nullptr;
}

TEST_F(ProjectLocate, WantingGlobalByExactThenCaseInsensitiveName) {
  item(x, "beep.wav", "audiofile", 1);
  EXPECT_EQ(object_method(x, gensym("filewantsglobal"), gensym("beep.wav")), nullptr);
  // The answer is a pointer used as yes or no. The name is set as "BEEP.WAV" and read back as
  // "beep.wav", so both spellings reach the same item.
  EXPECT_NE(object_method(x, gensym("setfilewantsglobal"), gensym("BEEP.WAV"), reinterpret_cast<void *>(1)), nullptr);
  EXPECT_NE(object_method(x, gensym("filewantsglobal"), gensym("beep.wav")), nullptr);
  // Setting an unknown name answers null and files nothing, as the next query shows.
  EXPECT_EQ(object_method(x, gensym("setfilewantsglobal"), gensym("nothing.wav"), reinterpret_cast<void *>(1)),
            nullptr);
  EXPECT_EQ(object_method(x, gensym("filewantsglobal"), gensym("nothing.wav")), nullptr);
}

TEST_F(ProjectLocate, ANameNearTheLimitIsRefusedWithASuffix) {
  // MAX_PATH_CHARS - 4 letters and the terminator still fit the buffer with three bytes to spare,
  // but ".zelpat" needs seven more. The look-up has to fail and leave the name whole instead of
  // writing past the end.
  std::string longName(MAX_PATH_CHARS - 4, 'a');
  Result r = look(longName.c_str(), patchers, 1);
  EXPECT_NE(r.err, 0);
  EXPECT_EQ(r.name, longName);
  zel::projects::openingBegin(P(x));
  EXPECT_NE(opening(longName.c_str(), patchers), 0);
  zel::projects::openingEnd(P(x));
}

TEST_F(ProjectLocate, ThePackageFolderOfTheCurrentProject) {
  mkdirs("Song/packages/Mine");
  // With no current project the answer is 0, though the folder exists. Inside the event the same
  // name gives its id, and an unknown package gives 0 again.
  EXPECT_EQ(project_getpackagepath("Mine"), 0);
  eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, x);
  EXPECT_EQ(project_getpackagepath("Mine"), id("Song/packages/Mine"));
  EXPECT_EQ(project_getpackagepath("Other"), 0);
  eventcontext_end();
}

}  // namespace
}  // namespace zel::test
