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
#include "tests/browser/categories/owners_fixture.h"
#include "tests/kernel/sys/sched_testing.h"
#include "zel/host/method.h"
#include "zel/jgraphics_surface.h"
#include "zel/zelcache.h"

namespace zel::test {
namespace {

using zel::categories::t_fileowner;

struct MovieFacts {
  long w, h;
  double duration;
};
std::map<std::string, MovieFacts> g_movies;
std::vector<std::string> g_log;
long g_frames = 0;

struct Output {
  t_object ob;
};
struct Matrix {
  t_object ob;
};
struct Movie {
  t_object ob;
  t_object *matrix;
  t_object *output;
  t_symbol *engine, *out_name;
  t_atom_long adapt, autostart, loop, vol, output_texture, movie_isplaying, time;
  t_atom_long dim[2], movie_dim[2];
  double duration;
};

t_class *plain(const char *name, size_t size) {
  t_class *c = class_new(name, nullptr, nullptr, (long)size, nullptr, 0);
  class_register(gensym("nobox"), c);
  return c;
}

t_zel_err frameAsSurface(Matrix *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc != 4) return KERR_GENERIC;
  ++g_frames;
  g_log.push_back(std::string("frameasjsurface ") + atom_getsym(argv)->s_name);
  rv->a_type = atomtype_sym;
  rv->a_w.w_sym = reinterpret_cast<t_symbol *>(jgraphics_image_surface_create(0, 160, 120));
  return KERR_NONE;
}

void *imageSurface(Output *) { return jgraphics_image_surface_create(0, 160, 120); }

t_class *matrixClass() {
  static t_class *c = [] {
    t_class *k = plain("videotest_matrix", sizeof(Matrix));
    class_addmethod(k, zel::asMethod(frameAsSurface), "frameasjsurface", atomtype_gimmeback, 0);
    return k;
  }();
  return c;
}
t_class *outputClass() {
  static t_class *c = [] {
    t_class *k = plain("videotest_output", sizeof(Output));
    class_addmethod(k, zel::asMethod(imageSurface), "get_image_surface", atomtype_cant, 0);
    return k;
  }();
  return c;
}

t_zel_err setOutName(Movie *m, void *, long argc, t_atom *argv) {
  m->out_name = argc > 0 ? atom_getsym(argv) : nullptr;
  if (m->out_name) object_register(gensym("ruvex"), m->out_name, m->output);
  return KERR_NONE;
}

void movieMessage(Movie *m, t_symbol *s, long argc, t_atom *argv) {
  std::string line = s->s_name;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) line += std::string(" ") + atom_getsym(argv)->s_name;
  g_log.push_back(line);
  if (s == gensym("read") && argc > 0) {
    const auto it = g_movies.find(atom_getsym(argv)->s_name);
    const MovieFacts f = it == g_movies.end() ? MovieFacts{0, 0, 0} : it->second;
    m->movie_dim[0] = f.w;
    m->movie_dim[1] = f.h;
    m->duration = f.duration;
  }
  if (s == gensym("start")) m->movie_isplaying = 1;
  if (s == gensym("stop")) m->movie_isplaying = 0;
}

void *newMovie(t_symbol *, long, t_atom *);
void freeMovie(Movie *m) {
  if (m->out_name) object_unregister(m->output);
  freeobject(m->output);
  freeobject(m->matrix);
}

void *movieOfBox(Movie *m) { return m->matrix; }
void *entryStub() { return nullptr; }

void registerFramework() {
  t_class *c = class_new("rvx.movie", zel::asMethod(newMovie), zel::asMethod(freeMovie), sizeof(Movie), nullptr,
                         atomtype_gimme, 0);
  for (const char *m : {"read", "asyncread", "dispose", "start", "stop", "outputmatrix"})
    class_addmethod(c, zel::asMethod(movieMessage), m, atomtype_gimme, 0);
  auto attr = [c](const char *name, const char *type, size_t offset) {
    class_addattr(c, attr_offset_new(name, gensym(type), 0, nullptr, nullptr, (long)offset));
  };
  attr("engine", "symbol", offsetof(Movie, engine));
  attr("adapt", "long", offsetof(Movie, adapt));
  attr("autostart", "long", offsetof(Movie, autostart));
  attr("loop", "long", offsetof(Movie, loop));
  attr("vol", "long", offsetof(Movie, vol));
  attr("output_texture", "long", offsetof(Movie, output_texture));
  attr("movie_isplaying", "long", offsetof(Movie, movie_isplaying));
  attr("time", "long", offsetof(Movie, time));
  attr("duration", "float64", offsetof(Movie, duration));
  class_addattr(c, attr_offset_new("out_name", gensym("symbol"), 0, nullptr, zel::asMethod(setOutName),
                                   (long)offsetof(Movie, out_name)));
  class_addattr(c, attr_offset_array_new("dim", gensym("long"), 2, 0, nullptr, nullptr, 0, (long)offsetof(Movie, dim)));
  class_addattr(c, attr_offset_array_new("movie_dim", gensym("long"), 2, 0, nullptr, nullptr, 0,
                                         (long)offsetof(Movie, movie_dim)));
  class_register(gensym("box"), c);
  const char *const entries[] = {
      "exp_rvx_object_getmethod",         "exp_rvx_object_findregistered",      "exp_zel_rvx_obex_rvxob_get",
      "exp_zel_rvx_method_is_attr",       "exp_zel_rvx_method_is_undocumented", "exp_zel_rvx_method_is_groupreference",
      "exp_zel_rvx_obex_attrlist_get",    "exp_rvx_mop_ioproc_tosym",           "exp_zel_rvx_classex_get",
      "exp_zel_defer_method",             "exp_zel_rvx_usurp_method"};
  t_class *fw = plain("videotest_ruvex", sizeof(t_object));
  for (const char *name : entries)
    class_addmethod(fw, std::strcmp(name, "exp_zel_rvx_obex_rvxob_get") ? zel::asMethod(entryStub)
                                                                          : zel::asMethod(movieOfBox),
                    name, atomtype_cant, 0);
  gensym("ruvex")->s_thing = static_cast<t_object *>(object_alloc(fw));
}

Movie *g_movie = nullptr;
void *newMovie(t_symbol *, long argc, t_atom *argv) {
  auto *m = static_cast<Movie *>(object_alloc(class_findbyname(gensym("box"), gensym("rvx.movie"))));
  m->matrix = static_cast<t_object *>(object_alloc(matrixClass()));
  m->output = static_cast<t_object *>(object_alloc(outputClass()));
  m->engine = argc >= 2 ? atom_getsym(argv + 1) : gensym("gst");
  g_movie = m;
  return m;
}

// What the owner does to its grid.
struct Grid {
  t_object ob;
  t_atom_long itemsize;
  t_object *imagesupplier;
  char playpreview, readpending;
  long refreshes;
};
t_class *gridClass() {
  static t_class *c = [] {
    t_class *k = plain("videotest_grid", sizeof(Grid));
    class_addattr(k, attr_offset_new("itemsize", gensym("long"), 0, nullptr, nullptr, offsetof(Grid, itemsize)));
    class_addattr(k, attr_offset_new("imagesupplier", gensym("object"), 0, nullptr, nullptr,
                                     offsetof(Grid, imagesupplier)));
    class_addattr(k, attr_offset_new("playpreview", gensym("char"), 0, nullptr, nullptr, offsetof(Grid, playpreview)));
    class_addattr(k, attr_offset_new("readpending", gensym("char"), 0, nullptr, nullptr, offsetof(Grid, readpending)));
    class_addmethod(k, zel::asMethod(+[](Grid *g) { ++g->refreshes; }), "refreshpreview", 0);
    return k;
  }();
  return c;
}

class VideoPreview : public OwnerWorld {
 protected:
  void SetUp() override {
    OwnerWorld::SetUp();
    static bool once = [] {
      registerFramework();
      return true;
    }();
    (void)once;
    g_log.clear();
    g_frames = 0;
    g_movies = {{"wide.mov", {640, 360, 10}},
                {"tall.mov", {360, 640, 10}},
                {"small.mov", {100, 80, 10}},
                {"empty.mov", {640, 360, 0}}};
    t_object *o = nullptr;
    ASSERT_EQ(zel::categories::categoryowner_lookup(gensym("browser_video"), gensym("box"), &o), 0);
    owner = reinterpret_cast<t_fileowner *>(o);
    grid = static_cast<Grid *>(object_alloc(gridClass()));
    object_method(&owner->ob, gensym("results_customize"), grid);
    ASSERT_NE(owner->st->clip, nullptr);
    ASSERT_NE(g_movie, nullptr);
    std::filesystem::create_directories(tmp.file("movies"));
    std::filesystem::create_directories(tmp.file("other"));
    folder = folderId(tmp.file("movies"));
    ASSERT_NE(folder, 0);
  }
  void TearDown() override {
    object_method(&owner->ob, gensym("close"));
    freeobject(&grid->ob);
    OwnerWorld::TearDown();
  }
  t_jsurface *supply(long row, const char *name) {
    t_jsurface *s = nullptr;
    object_method(&owner->ob, gensym("supplyimage"), (void *)row, (void *)name, (void *)(t_atom_long)folder, &s);
    return s;
  }
  void play(long row, const char *name, long flag) {
    object_method(&owner->ob, gensym("playpreview"), grid, (void *)row, (void *)name, (void *)(t_atom_long)folder,
                  (void *)flag);
  }
  static std::string cacheFolder() {
    char text[MAX_PATH_CHARS] = "";
    path_toabsoluteplatformpath(zelcache_getpath(), "", text, 0);
    return text;
  }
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
  const std::string key = zel::categories::movie_cachename(folder, "clip.mov");
  t_jsurface *made = jgraphics_image_surface_create(0, 16, 9);
  ASSERT_EQ(jgraphics_image_surface_writejpeg(made, key.c_str(), zelcache_getpath()), 0);
  jgraphics_surface_destroy(made);
  t_jsurface *s = supply(0, "clip.mov");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(g_frames, 0) << "not read from the movie";
  jgraphics_surface_destroy(s);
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
  s = supply(0, "fresh.mov");
  EXPECT_EQ(g_frames, 1) << "the second time from the cache";
  if (s) jgraphics_surface_destroy(s);
}

TEST_F(VideoPreview, CacheNamesStayInTheCacheFolderAndTellFoldersApart) {
  const std::string evil = zel::categories::movie_cachename(folder, "../../evil.mov");
  EXPECT_EQ(evil.find('/'), std::string::npos);
  EXPECT_EQ(evil.find(".."), std::string::npos);
  const short other = folderId(tmp.file("other"));
  EXPECT_NE(zel::categories::movie_cachename(folder, "same.mov"), zel::categories::movie_cachename(other, "same.mov"));
  t_jsurface *s = supply(0, "../../evil.mov");
  if (s) jgraphics_surface_destroy(s);
  EXPECT_FALSE(std::filesystem::exists(cacheFolder() + "/../../evil.mov.jpg"));
  EXPECT_TRUE(std::filesystem::exists(cacheFolder() + "/" + evil));
}

TEST_F(VideoPreview, ThePreviewSizeKeepsTheShorterSideAtTheThumbnailSize) {
  struct Case {
    const char *name;
    long w, h, adapt;
  } cases[] = {{"wide.mov", 213, 120, 0}, {"tall.mov", 120, 213, 0}, {"small.mov", -1, -1, 1}};
  for (const Case &c : cases) {
    g_movie->dim[0] = g_movie->dim[1] = -1;
    play(0, c.name, 1);
    EXPECT_EQ(g_movie->adapt, c.adapt) << c.name;
    EXPECT_EQ(g_movie->dim[0], c.w) << c.name;
    EXPECT_EQ(g_movie->dim[1], c.h) << c.name;
    play(0, c.name, 0);
  }
  g_log.clear();
  play(1, "empty.mov", 1);
  EXPECT_EQ(logged("start"), 0) << "a movie without duration does not play";
}

TEST_F(VideoPreview, WithTheAvfEngineTheGridShowsReadPendingUntilTheFirstFrame) {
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
  object_notify(g_movie->matrix, gensym("typedmess"), value);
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
  g_log.clear();
  object_method(&owner->ob, gensym("close"));
  EXPECT_EQ(logged("stop"), 1);
  EXPECT_EQ(logged("dispose"), 1);
  EXPECT_EQ(owner->st->loadedFile, nullptr);
  EXPECT_EQ(owner->st->playingRow, -1);
  const long after = grid->refreshes;
  passTime();
  EXPECT_EQ(grid->refreshes, after);
}

}  // namespace
}  // namespace zel::test
