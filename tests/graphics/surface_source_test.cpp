// Surfaces read from files inside open collectives (through a temporary
// copy) and movie frames through the matrix framework.

#include "tests/graphics/graphics_testing.h"
#include "kernel/files/path_file_internal.h"
#include "tests/kernel/files/collective_testing.h"

namespace {

using zel::test::pixel;
using zel::test::Rgba8;

// Checks two indirect ways to a surface: a picture packed in a collective, and a frame of a movie.
// The first writes a small PNG made in memory into a collective, reads it back by name and volume,
// and looks for leftovers in the temporary folder. The second registers a fake "rvx.movie" box and
// binds a fake framework to "ruvex"; the frame request then passes from the box to its movie
// object, which hands out a new surface. Globals record which path was asked for and how often the
// movie was disposed of.
std::string pngBytes(const t_jrgba &colour) {
  t_jsurface *s = jgraphics_image_surface_create(0, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) jgraphics_image_surface_set_pixel(s, x, y, colour);
  void *data = nullptr;
  size_t size = 0;
  jgraphics_write_image_surface_to_filedata(s, 0, &data, &size);
  std::string out(static_cast<const char *>(data), size);
  sysmem_freeptr(data);
  jgraphics_surface_destroy(s);
  return out;
}

class CollectiveImages : public zel::test::CollectiveWorld {};

TEST_F(CollectiveImages, FileInsideACollectiveIsReadThroughATemporaryCopy) {
  write("c", "pics.zlc", {{"dot.png", "PNG ", pngBytes({0, 1, 0, 1})}});
  t_xpcoll *x = open("c", "pics.zlc");
  ASSERT_NE(x, nullptr);
  const short vol = xpcoll_getvol(x);
  // An open collective has a positive number, which is passed where a folder's number would
  // otherwise go.
  ASSERT_GT(vol, 0);
  t_jsurface *s = jgraphics_image_surface_create_from_file("dot.png", vol);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(pixel(s, 1, 1), (Rgba8{0, 255, 0, 255}));
  jgraphics_surface_destroy(s);
  // The copy is gone afterwards.
  zel::files::PathObject po;
  // The temporary folder is searched with all its subfolders for names containing "dot", so a copy
  // that was renamed but kept that part is found as well.
  ASSERT_EQ(zel::files::pathobject_tempfolder(po), 0);
  std::error_code ec;
  for (const auto &e : std::filesystem::recursive_directory_iterator(po.folder.path, ec))
    EXPECT_EQ(e.path().filename().string().find("dot"), std::string::npos) << e.path();
  EXPECT_FALSE(saw("jgraphics_image_surface_create_from_file: unable to write temp file"));
}

TEST_F(CollectiveImages, FailedCopyIsReportedAndGivesNothing) {
  write("c", "pics.zlc", {{"dot.png", "PNG ", pngBytes({0, 1, 0, 1})}});
  t_xpcoll *x = open("c", "pics.zlc");
  ASSERT_NE(x, nullptr);
  // The collective is open but has no such entry, so the copy step fails before any decoding, and
  // the message names that step.
  EXPECT_EQ(jgraphics_image_surface_create_from_file("absent.png", xpcoll_getvol(x)), nullptr);
  EXPECT_TRUE(saw("jgraphics_image_surface_create_from_file: unable to write temp file"));
}

// A stand-in for the matrix framework: its object bound to "ruvex" answers
// the eleven entry points; a "rvx.movie" box holds a movie object that
// answers "frameasjsurface" with a 3 x 2 surface.
struct Box {
  // The header comes first, so the box can be handled as a plain t_object.
  t_object ob;
  t_object *movie;
};
struct Movie {
  t_object ob;
  // Set through the attribute "forceloadwithengine"; as long as it is 0, the frame request below
  // is refused.
  char forceload;
};

int g_disposed = 0;
t_symbol *g_asked = nullptr;

void *entryStub() { return nullptr; }
void *movieOfBox(Box *b) { return b->movie; }

// Succeeds only with four arguments and after forceload has been set, so the test also checks the
// caller's order of steps. The first argument is the path.
t_zel_err frameAsSurface(Movie *m, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (argc != 4 || !m->forceload) return KERR_GENERIC;
  g_asked = atom_getsym(argv);
  // The atom is marked as a symbol but carries the surface pointer, so the receiver has to cast it
  // back. The surface then belongs to the receiver.
  rv->a_type = atomtype_sym;
  rv->a_w.w_sym = reinterpret_cast<t_symbol *>(jgraphics_image_surface_create(0, 3, 2));
  return KERR_NONE;
}
void dispose(Movie *) { ++g_disposed; }

// Declared early because the box class is built from these functions inside the test.
void *newBox(t_symbol *, long, t_atom *);
void freeBox(Box *b);

t_class *movieClass() {
  static t_class *c = [] {
    t_class *k = class_new("jgraphics_test_movie", nullptr, nullptr, sizeof(Movie), nullptr, 0);
    class_addmethod(k, (method)frameAsSurface, "frameasjsurface", atomtype_gimmeback, 0);
    class_addmethod(k, (method)dispose, "dispose", atomtype_nothing, 0);
    class_addattr(k, attr_offset_new("forceloadwithengine", gensym("char"), 0, nullptr, nullptr,
                                     offsetof(Movie, forceload)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

void *newBox(t_symbol *, long, t_atom *) {
  // The class is looked up by name since the test keeps it in a local variable; it must be
  // registered before a box is made.
  auto *b = static_cast<Box *>(object_alloc(class_findbyname(gensym("box"), gensym("rvx.movie"))));
  b->movie = static_cast<t_object *>(object_alloc(movieClass()));
  return b;
}
// The box owns its movie object and frees it with itself.
void freeBox(Box *b) { freeobject(b->movie); }

const char *const kEntryPoints[] = {
    "exp_rvx_object_getmethod",         "exp_rvx_object_findregistered",      "exp_zel_rvx_obex_rvxob_get",
    "exp_zel_rvx_method_is_attr",       "exp_zel_rvx_method_is_undocumented", "exp_zel_rvx_method_is_groupreference",
    "exp_zel_rvx_obex_attrlist_get",    "exp_rvx_mop_ioproc_tosym",           "exp_zel_rvx_classex_get",
    "exp_zel_defer_method",             "exp_zel_rvx_usurp_method"};

using Graphics = zel::test::Graphics;

TEST_F(Graphics, MovieFrameComesFromTheMatrixFrameworkOrNothing) {
  char path[] = "/movies/clip.mov";
  t_symbol *ruvex = gensym("ruvex");
  t_object *saved = ruvex->s_thing;
  // The answer without a framework is checked only while obex_rvx_init reports that there is none.
  if (!obex_rvx_init()) {
    ruvex->s_thing = nullptr;
    EXPECT_EQ(jgraphics_image_surface_create_from_rvx_movie(path), nullptr) << "no framework, no frame";
  }
  t_class *box = class_new("rvx.movie", (method)newBox, (method)freeBox, sizeof(Box), nullptr, atomtype_gimme, 0);
  class_register(gensym("box"), box);
  t_class *fw = class_new("jgraphics_test_ruvex", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  // One entry point gets a real answer, the movie inside a box; the others return null.
  for (const char *name : kEntryPoints)
    class_addmethod(fw, std::strcmp(name, "exp_zel_rvx_obex_rvxob_get") ? (method)entryStub : (method)movieOfBox,
                    name, atomtype_cant, 0);
  class_register(gensym("nobox"), fw);
  t_object *framework = static_cast<t_object *>(object_alloc(fw));
  ruvex->s_thing = framework;

  t_jsurface *s = jgraphics_image_surface_create_from_rvx_movie(path);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 3);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 2);
  jgraphics_surface_destroy(s);
  // The path reached the movie unchanged, as a symbol.
  EXPECT_EQ(g_asked, gensym(path));
  // The movie was disposed of exactly once, while the surface taken from it remained usable.
  EXPECT_EQ(g_disposed, 1);
  EXPECT_EQ(jgraphics_image_surface_create_from_rvx_movie(nullptr), nullptr);
  // The old binding returns before the fake framework is freed, so later tests do not meet a dead
  // object.
  ruvex->s_thing = saved;
  freeobject(framework);
}

}  // namespace
