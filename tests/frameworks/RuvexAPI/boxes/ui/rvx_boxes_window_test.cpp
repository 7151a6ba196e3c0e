// The engine's boxes in a patcher, as a user has them: a window, a render
// and a torus of one context name, loaded from a patcher file; the render
// banged; the torus read back from the engine window's pixels; its
// attributes read as the inspector reads them and kept through saving.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/frameworks/RuvexAPI/boxes/ui/rvx_boxes_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_support.h"

namespace {

using namespace rvxbox::test;
namespace ui = zel::test::ui;

std::string attrText(t_object *x, const char *name) {
  long n = 0;
  t_atom *a = nullptr;
  if (object_attr_getvalueof(x, gensym(name), &n, &a) != KERR_NONE) return "<none>";
  long size = 0;
  char *text = nullptr;
  atom_gettext(n, a, &size, &text, 0);
  std::string out = text ? text : "";
  if (text) sysmem_freeptr(text);
  if (a) sysmem_freeptr(a);
  return out;
}

// Hears what an outlet sends, as one line per message.
struct Heard {
  // Has to stay the first member: newReceiver hands out its address as the object, and the method
  // below gets that same address back as a Heard.
  t_object ob;
  // Borrowed, not owned; the vector must outlive every message sent to this object.
  std::vector<std::string> *lines;
};
t_object *newReceiver(std::vector<std::string> *lines) {
  // The class is made and registered once, then shared by all receivers.
  static t_class *c = [] {
    t_class *k = class_new("rvxboxes_heard", nullptr, nullptr, sizeof(Heard), nullptr, 0);
    class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(
                           +[](Heard *x, t_symbol *s, long n, t_atom *a) {
                             long size = 0;
                             char *t = nullptr;
                             atom_gettext(n, a, &size, &t, 0);
                             // The selector comes first, then the arguments: "shape" with the atom
                             // torus is kept as "shape torus", and a message without arguments as
                             // its selector alone.
                             x->lines->push_back(std::string(s->s_name) + (t && *t ? std::string(" ") + t : ""));
                             if (t) sysmem_freeptr(t);
                           })),
                    "anything", atomtype_gimme, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  auto *x = static_cast<Heard *>(object_alloc(c));
  x->lines = lines;
  return &x->ob;
}

class RvxBoxesWindow : public testing::Test {
 protected:
  void SetUp() override { start(); }
  // Runs after the test body, also when an ASSERT ended it early, so loaded patchers are freed on
  // each path; pumping then lets the GUI handle what the freeing left pending.
  void TearDown() override {
    for (t_object *p : patchers_) object_free(p);
    ui::pump(30);
  }
  t_object *load(const char *file) {
    t_object *p = loadFixture(file);
    // A failed load isn't kept, so TearDown frees only real patchers.
    if (p) patchers_.push_back(p);
    return p;
  }
  std::vector<t_object *> patchers_;
};

TEST_F(RvxBoxesWindow, ATorusShowsInTheWindowOnceTheRenderIsBanged) {
  t_object *p = load("torus.zelpat");
  ASSERT_NE(p, nullptr);
  t_object *window = objectOfClass(p, "rvx.window");
  t_object *render = objectOfClass(p, "rvx.gl.render");
  t_object *torus = objectOfClass(p, "rvx.gl.gridshape");
  ASSERT_NE(window, nullptr) << "the box names found their bundles";
  ASSERT_NE(render, nullptr);
  ASSERT_NE(torus, nullptr);
  // The window isn't there right after loading, so the scheduler queue is run by hand on each turn
  // until a drawable exists.
  ASSERT_TRUE(ui::pumpUntil([&] {
    sched_dequeue();
    return drawableOf(window) != 0;
  })) << "the window opens after the box is made";
  EXPECT_EQ(attrText(torus, "shape"), "torus");

  // Asked through its box, the torus answers from the dump outlet.
  std::vector<std::string> dumped;
  t_object *r = newReceiver(&dumped);
  // Outlet 1 is the dump outlet, where the answer to "getshape" is expected.
  outlet_add(outlet_nth(torus, 1), r);
  object_method_typed(torus, gensym("getshape"), 0, nullptr, nullptr);
  EXPECT_EQ(dumped, std::vector<std::string>{"shape torus"});
  object_free(r);

  object_method(render, gensym("bang"));
  object_method(render, gensym("bang"));
  ui::pump(50);
  const unsigned long drawable = drawableOf(window);
  const int width = 320, middle = 120;
  std::vector<std::array<int, 3>> row = xRow(drawable, middle, width);
  // Guards the indexing below, since xRow gives an empty row when the window can't be read.
  ASSERT_EQ((int)row.size(), width);
  // Through the hole the erase colour (black) shows; on both sides of it
  // the ring in its blue-cyan.
  EXPECT_EQ(row[width / 2], (std::array<int, 3>{0, 0, 0}));
  // Ring pixels have blue more than 40 above red, and green above red: {51, 204, 255} passes,
  // black fails. The ranges used below are 0 to 149 and 170 to 319, which leaves a margin around
  // the centre at 160.
  auto ringBetween = [&](int from, int to) {
    for (int x = from; x < to; ++x)
      if (row[x][2] > row[x][0] + 40 && row[x][1] > row[x][0]) return true;
    return false;
  };
  EXPECT_TRUE(ringBetween(0, width / 2 - 10));
  EXPECT_TRUE(ringBetween(width / 2 + 10, width));
  // Keeps the window open for a look when the variable is set; otherwise nothing is waited for.
  if (const char *hold = std::getenv("ZEL_RVXBOX_HOLD_MS")) ui::pump(std::atoi(hold));
}

// "rvx.world" owns its window and render: a "bang" draws a frame of the
// shapes of its context.
TEST_F(RvxBoxesWindow, AWorldDrawsItsContextOnBang) {
  t_atom a;
  atom_setsym(&a, gensym("rvxworld_ctx"));
  auto *world = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.world"), 1, &a));
  ASSERT_NE(world, nullptr);
  long n = 0;
  t_atom *args = nullptr;
  // The first atom is the context name, the same one the world was given, which ties the torus to
  // that world. The atom array is allocated here and freed once the box is made.
  atom_setparse(&n, &args, "rvxworld_ctx @shape torus @scale 0.6 0.6 0.6 @color 1 0.2 0.2 1");
  auto *torus = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("rvx.gl.gridshape"), n, args));
  sysmem_freeptr(args);
  ASSERT_NE(torus, nullptr);
  // No box of class "rvx.window" exists here to start from, so the window is looked up by its
  // registered name instead of through drawableOf.
  auto find = reinterpret_cast<void *(*)(t_symbol *)>(
      zgetfn(gensym("ruvex")->s_thing, gensym("exp_rvx_object_findregistered")));
  ASSERT_NE(find, nullptr);
  auto *window = static_cast<t_object *>(find(gensym("rvxworld_ctx")));
  ASSERT_NE(window, nullptr) << "the world's window holds the context's name";
  t_object *gl = static_cast<t_object *>(object_method(window, gensym("getglwindow")));
  unsigned long drawable = 0;
  ASSERT_TRUE(ui::pumpUntil([&] {
    sched_dequeue();
    // With a null gl the drawable stays 0, so the wait ends in a failed assertion instead of a
    // call on null.
    if (gl) object_method(gl, gensym("getnative_drawable"), &drawable);
    return drawable != 0;
  }));
  object_method(world, gensym("bang"));
  object_method(world, gensym("bang"));
  ui::pump(50);
  std::vector<std::array<int, 3>> row = xRow(drawable, 120, 320);
  ASSERT_EQ(row.size(), 320u);
  EXPECT_EQ(row[160], (std::array<int, 3>{0, 0, 0})) << "the hole";
  bool ring = false;
  // Here red has to lead: {255, 51, 51} passes, as 255 is above 51 + 40 and above 51. Only the
  // pixels left of the hole, 0 to 149, are scanned.
  for (int x = 0; x < 150; ++x) ring = ring || (row[x][0] > row[x][2] + 40 && row[x][0] > row[x][1]);
  EXPECT_TRUE(ring) << "a red ring left of the hole";
  // These two were made without a patcher, so TearDown doesn't know them and they are freed here.
  object_free(torus);
  object_free(world);
  ui::pump(30);
}

TEST_F(RvxBoxesWindow, SavingAndReopeningKeepsTheAttributes) {
  t_object *p = load("torus.zelpat");
  ASSERT_NE(p, nullptr);
  t_object *torus = objectOfClass(p, "rvx.gl.gridshape");
  ASSERT_NE(torus, nullptr);
  zel::test::TempFolder folder;
  // One path id serves both the save and the load, so the copy is read back from the scratch
  // folder and not found elsewhere on the search path.
  short id = 0;
  char name[MAX_FILENAME_CHARS] = "";
  ASSERT_EQ(path_frompathname(folder.path().c_str(), &id, name), 0);
  ASSERT_EQ(jpatcher_saveto(p, nullptr, "kept.zelpat", id, 0), KERR_NONE);
  t_object *again = jpatcher_load("kept.zelpat", id, 0, nullptr);
  ASSERT_NE(again, nullptr);
  // Handed to TearDown before the next assertion can end the test.
  patchers_.push_back(again);
  t_object *kept = objectOfClass(again, "rvx.gl.gridshape");
  ASSERT_NE(kept, nullptr);
  // The first patcher is still open, so both objects are alive and can be compared directly.
  for (const char *attr : {"shape", "scale", "color", "lighting_enable", "drawto"})
    EXPECT_EQ(attrText(kept, attr), attrText(torus, attr)) << attr;
  EXPECT_EQ(attrText(kept, "shape"), "torus");
  // The name is the one attribute expected to differ, as both objects exist at the same time.
  EXPECT_NE(attrText(kept, "name"), attrText(torus, "name")) << "each copy's object has a name of its own";
}

}  // namespace
