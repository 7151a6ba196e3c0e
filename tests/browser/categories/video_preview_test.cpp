// The movie owner's previews over a stand-in matrix framework and movie box:
// thumbnails from the file cache or read from the movie, the preview size,
// the asynchronous read's pending flag, the 33 ms tick and close.
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "browser/categories/owners_internal.h"
#include "tests/browser/categories/movie_standin.h"
#include "tests/browser/categories/owners_fixture.h"
#include "tests/kernel/sys/sched_testing.h"
#include "zel/host/method.h"
#include "zel/jgraphics_surface.h"
#include "zel/zelcache.h"

namespace zel::test {
namespace {

using zel::categories::t_fileowner;
using namespace zel::test::movie;

// What the owner does to its grid.
struct Grid {
  t_object ob;
  t_atom_long itemsize;
  t_object *imagesupplier;
  char playpreview, readpending;
  long refreshes;
};
// Built once by the static initializer, then shared. Each attribute is bound by offset to a field
// of Grid, so what the owner sets by attribute name lands where the tests read it directly.
t_class *gridClass() {
  static t_class *c = [] {
    t_class *k = plain("videotest_grid", sizeof(Grid));
    class_addattr(k, attr_offset_new("itemsize", gensym("long"), 0, nullptr, nullptr, offsetof(Grid, itemsize)));
    class_addattr(k, attr_offset_new("imagesupplier", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(Grid, imagesupplier)));
    class_addattr(k, attr_offset_new("playpreview", gensym("char"), 0, nullptr, nullptr, offsetof(Grid, playpreview)));
    class_addattr(k, attr_offset_new("readpending", gensym("char"), 0, nullptr, nullptr, offsetof(Grid, readpending)));
    // The handler only counts, which lets a test tell how many repaints the owner asked for.
    class_addmethod(k, zel::asMethod(+[](Grid *g) { ++g->refreshes; }), "refreshpreview", 0);
    return k;
  }();
  return c;
}

class VideoPreview : public OwnerWorld {
 protected:
  void SetUp() override {
    OwnerWorld::SetUp();
    // The static runs the registration once per process, however many tests use the fixture.
    static bool once = [] {
      registerFramework();
      return true;
    }();
    (void)once;
    // These are globals shared by all tests here, so they are reset before each one.
    g_log.clear();
    g_frames = 0;
    // Each entry gives width, height and duration. The sizes cover both orientations and a movie
    // under the thumbnail size, and the last has no duration.
    g_movies = {{"wide.mov", {640, 360, 10}},
                {"tall.mov", {360, 640, 10}},
                {"small.mov", {100, 80, 10}},
                {"empty.mov", {640, 360, 0}}};
    t_object *o = nullptr;
    ASSERT_EQ(zel::categories::categoryowner_lookup(gensym("browser_video"), gensym("box"), &o), 0);
    // The owner comes from a lookup, so the fixture closes it in TearDown but does not free it.
    owner = reinterpret_cast<t_fileowner *>(o);
    grid = static_cast<Grid *>(object_alloc(gridClass()));
    // This message makes the owner set up its clip and movie, so the checks on them can only come
    // after it.
    object_method(&owner->ob, gensym("results_customize"), grid);
    ASSERT_NE(owner->st->clip, nullptr);
    ASSERT_NE(g_movie, nullptr);
    std::filesystem::create_directories(tmp.file("movies"));
    std::filesystem::create_directories(tmp.file("other"));
    folder = folderId(tmp.file("movies"));
    ASSERT_NE(folder, 0);
  }
  // Close goes first because a running tick sends refreshpreview to the grid, which must still
  // exist. A test may have closed the owner already, so close has to bear being sent twice.
  void TearDown() override {
    object_method(&owner->ob, gensym("close"));
    freeobject(&grid->ob);
    OwnerWorld::TearDown();
  }
  // Returns null when the owner hands out no surface, since s starts null. A surface that is
  // returned belongs to the caller, who destroys it.
  t_jsurface *supply(long row, const char *name) {
    t_jsurface *s = nullptr;
    object_method(&owner->ob, gensym("supplyimage"), (void *)row, (void *)name, (void *)(t_atom_long)folder, &s);
    return s;
  }
  // A flag of 1 starts the preview of that row, 0 ends it.
  void play(long row, const char *name, long flag) {
    object_method(&owner->ob, gensym("playpreview"), grid, (void *)row, (void *)name, (void *)(t_atom_long)folder,
                  (void *)flag);
  }
  static std::string cacheFolder() {
    char text[MAX_PATH_CHARS] = "";
    path_toabsoluteplatformpath(zelcache_getpath(), "", text, 0);
    return text;
  }
  // Counts whole lines that are equal to the argument, not lines that merely contain it.
  static long logged(const std::string &line) { return (long)std::count(g_log.begin(), g_log.end(), line); }

  t_fileowner *owner = nullptr;
  Grid *grid = nullptr;
  short folder = 0;
};

TEST_F(VideoPreview, CustomizingTheGridMakesTheOwnerItsImageSupplier) {
  EXPECT_EQ(grid->itemsize, 120);
  EXPECT_EQ(grid->imagesupplier, &owner->ob);
  EXPECT_EQ(grid->playpreview, 1);
  EXPECT_EQ(g_movie->autostart, 0);
  EXPECT_EQ(g_movie->vol, 0);
  EXPECT_NE(owner->st->clip->output, nullptr) << "the output matrix under the movie's unique name";
}

TEST_F(VideoPreview, ACachedThumbnailIsShownWithoutReadingTheMovieAndItsUseIsRecorded) {
  // The thumbnail is planted under the very name the owner will compute for this folder and file,
  // otherwise it would not be found.
  const std::string key = zel::categories::movie_cachename(folder, "clip.mov");
  t_jsurface *made = jgraphics_image_surface_create(0, 16, 9);
  ASSERT_EQ(jgraphics_image_surface_writejpeg(made, key.c_str(), zelcache_getpath()), 0);
  jgraphics_surface_destroy(made);
  t_jsurface *s = supply(0, "clip.mov");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(g_frames, 0) << "not read from the movie";
  jgraphics_surface_destroy(s);
  // The index is searched as plain text, so the test depends on the key being in it but not on its
  // layout.
  std::ifstream in(cacheFolder() + "/cacheinfo.json");
  const std::string index((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(index.find(key), std::string::npos) << index;
}

TEST_F(VideoPreview, AMissingThumbnailIsReadWrittenToTheCacheAndShown) {
  t_jsurface *s = supply(0, "fresh.mov");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(g_frames, 1);
  jgraphics_surface_destroy(s);
  const std::string key = zel::categories::movie_cachename(folder, "fresh.mov");
  EXPECT_TRUE(std::filesystem::exists(cacheFolder() + "/" + key)) << cacheFolder() << " " << key;
  // The counter stays at 1 because the first call left a file under the key, which now answers.
  s = supply(0, "fresh.mov");
  EXPECT_EQ(g_frames, 1) << "the second time from the cache";
  if (s) jgraphics_surface_destroy(s);
}

TEST_F(VideoPreview, CacheNamesStayInTheCacheFolderAndTellFoldersApart) {
  const std::string evil = zel::categories::movie_cachename(folder, "../../evil.mov");
  EXPECT_EQ(evil.find('/'), std::string::npos);
  EXPECT_EQ(evil.find(".."), std::string::npos);
  // The same file name in two folders must give two keys, or one movie would show the other's
  // thumbnail.
  const short other = folderId(tmp.file("other"));
  EXPECT_NE(zel::categories::movie_cachename(folder, "same.mov"), zel::categories::movie_cachename(other, "same.mov"));
  t_jsurface *s = supply(0, "../../evil.mov");
  if (s) jgraphics_surface_destroy(s);
  // This is where the thumbnail would land if the raw name were joined to the cache folder.
  EXPECT_FALSE(std::filesystem::exists(cacheFolder() + "/../../evil.mov.jpg"));
  EXPECT_TRUE(std::filesystem::exists(cacheFolder() + "/" + evil));
}

TEST_F(VideoPreview, ThePreviewSizeKeepsTheShorterSideAtTheThumbnailSize) {
  struct Case {
    // The shorter side becomes 120 and the other is scaled with it: 640 x 360 gives 640 * 120 /
    // 360 = 213 by 120, and the tall movie mirrors that. At 100 x 80 the shorter side is already
    // below 120, so the movie adapts and no size is set.
    const char *name;
    long w, h, adapt;
  } cases[] = {{"wide.mov", 213, 120, 0}, {"tall.mov", 120, 213, 0}, {"small.mov", -1, -1, 1}};
  for (const Case &c : cases) {
    // The -1 marks a size nobody wrote, which is what the small movie expects to find afterwards.
    g_movie->dim[0] = g_movie->dim[1] = -1;
    play(0, c.name, 1);
    EXPECT_EQ(g_movie->adapt, c.adapt) << c.name;
    EXPECT_EQ(g_movie->dim[0], c.w) << c.name;
    EXPECT_EQ(g_movie->dim[1], c.h) << c.name;
    play(0, c.name, 0);
  }
  // The plays above went through the same log, so it is emptied before looking for a start.
  g_log.clear();
  play(1, "empty.mov", 1);
  EXPECT_EQ(logged("start"), 0) << "a movie without duration does not play";
}

TEST_F(VideoPreview, WithTheAvfEngineTheGridShowsReadPendingUntilTheFirstFrame) {
  // The engine must be set before play, as it decides that the movie is read asynchronously.
  g_movie->engine = gensym("avf");
  play(2, "wide.mov", 1);
  EXPECT_EQ(logged("asyncread wide.mov"), 1);
  EXPECT_EQ(g_movie->dim[0], 160);
  EXPECT_EQ(grid->readpending, 1);
  EXPECT_EQ(supply(2, "wide.mov"), nullptr) << "nothing while the read is on its way";
  // The movie reports the read.
  t_atom report[3];
  atom_setsym(report, gensym("read"));
  atom_setsym(report + 1, gensym("wide.mov"));
  atom_setlong(report + 2, 1);
  auto *value = reinterpret_cast<t_object *>(atomarray_new(3, report));
  ASSERT_NE(value, nullptr);
  // The report arrives as a notification from the movie's matrix, carrying the message as an atom
  // array: the word read, the file name and 1.
  object_notify(g_movie->matrix, gensym("typedmess"), value);
  // The report alone does not clear the flag. It falls only once supplyimage has delivered a frame
  // for the row.
  EXPECT_EQ(grid->readpending, 1);
  t_jsurface *s = supply(2, "wide.mov");
  ASSERT_NE(s, nullptr);
  jgraphics_surface_destroy(s);
  EXPECT_EQ(grid->readpending, 0);
  freeobject(value);
}

TEST_F(VideoPreview, TheTickRepaintsWhilePlayingAndCloseStopsDisposesAndForgets) {
  play(0, "wide.mov", 1);
  auto passTime = [] {
    // 40 ms is longer than the 33 ms tick, so one is due after each sleep. The scheduler is then
    // polled up to 1 ms past now and the queues are drained, because the repaint is not seen until
    // both have run.
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    double now = 0;
    clock_getftime(&now);
    sched_takepoll(1, now + 1);
    drainQueues();
  };
  passTime();
  const long first = grid->refreshes;
  EXPECT_GE(first, 1);
  passTime();
  EXPECT_GT(grid->refreshes, first) << "again 33 ms later";
  // With the log emptied here, the single stop and dispose below can only come from close.
  g_log.clear();
  object_method(&owner->ob, gensym("close"));
  EXPECT_EQ(logged("stop"), 1);
  EXPECT_EQ(logged("dispose"), 1);
  EXPECT_EQ(owner->st->loadedFile, nullptr);
  EXPECT_EQ(owner->st->playingRow, -1);
  const long after = grid->refreshes;
  // Another full tick interval passes, so a clock left running would raise the count.
  passTime();
  EXPECT_EQ(grid->refreshes, after);
}

}  // namespace
}  // namespace zel::test
