// The drawing test box: its scene choice, transform and pattern messages,
// file reading, the drawn cursor and every scene painted into a view
// without a window.

#include <cstdlib>
#include <memory>
#include <utility>
#include <string>

#include "patcherview/jgraphics_tester_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "tests/graphics/patcher_world.h"
#include "tests/graphics/stand_in_view.h"
#include "tests/support/test_console.h"
#include "zel/jpatcher.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/qelem.h"

namespace zel::test {
namespace {

using zel::patcherview::s_paint_methods;
using zel::patcherview::t_jgraphics_tester;

// Builds a patcher holding a single box from a JSON text, drives that box with messages, paints it
// into a screen without a window and reads pixels back. The helpers follow that path: make gives
// the box, send and sendInt change its scene, pattern or picture, and painted shows the result.
// The box belongs to its patcher, and the patcher to this fixture, so a box pointer is good until
// TearDown and no test frees it.
class Tester : public Graphics {
 protected:
  // The object model is started in the base SetUp, so the class set-up of the box has to follow
  // it.
  void SetUp() override {
    startPatchers();
    Graphics::SetUp();
    zel::patcherview::jgraphics_tester_initclass();
    // The fixture folder holds our own "prototypes1.png" for the image
    // scenes; the default path is searched first.
    const char *root = std::getenv("ZEL_TEST_FIXTURES");
    short folder = 0;
    char rest[MAX_PATH_CHARS] = "";
    // A result of 0 means the folder was resolved. With the variable unset or the folder not
    // found, the default path stays as it was.
    if (root && path_frompathname((std::string(root) + "/graphics").c_str(), &folder, rest) == 0)
      path_setdefault(folder, 0);
  }
  void TearDown() override {
    // The boxes go with their patchers first, before the base class destroys the contexts and
    // surfaces the test asked it for.
    for (t_object *p : patchers_) object_free(p);
    Graphics::TearDown();
  }
  // The size goes into patching_rect as decimal text: make(16, 8) writes 16.000000,8.000000. The
  // id "t" in the document is what jpatcher_getboxfromid looks up afterwards, so the two must stay
  // the same. Answers null if the document doesn't load.
  t_jgraphics_tester *make(double w = 64, double h = 48) {
    const std::string doc = R"({"patcher":{"boxes":[{"box":{"id":"t","zelclass":"jgraphics_tester","patching_rect":[0,0,)" +
                            std::to_string(w) + "," + std::to_string(h) + "]}}]}}";
    t_object *p = jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
    if (!p) return nullptr;
    patchers_.push_back(p);
    return reinterpret_cast<t_jgraphics_tester *>(jbox_get_object(jpatcher_getboxfromid(p, gensym("t"))));
  }
  // The word, if given, goes before the numbers: {0, 0, 64} with "linear" is sent as linear 0. 0.
  // 64. Numbers always travel as float atoms; a message that should carry an integer goes through
  // sendInt.
  static void send(t_jgraphics_tester *x, const char *selector, std::vector<double> numbers = {},
                   const char *word = nullptr) {
    std::vector<t_atom> atoms;
    if (word) {
      t_atom a;
      atom_setsym(&a, gensym(word));
      atoms.push_back(a);
    }
    for (double n : numbers) {
      t_atom a;
      atom_setfloat(&a, n);
      atoms.push_back(a);
    }
    object_method_typed(x, gensym(selector), (long)atoms.size(), atoms.data(), nullptr);
  }
  static void sendInt(t_jgraphics_tester *x, const char *selector, t_atom_long n) {
    t_atom a;
    atom_setlong(&a, n);
    object_method_typed(x, gensym(selector), 1, &a, nullptr);
  }
  // Paints the box into a fresh screen of its size; returns the screen.
  static std::unique_ptr<StandInScreen> painted(t_jgraphics_tester *x, double w = 64, double h = 48) {
    auto s = std::make_unique<StandInScreen>(w, h);
    // The paint function is called directly, so one call of painted is exactly one paint; the
    // scrolling test counts on that.
    zel::patcherview::jgraphics_tester_paint(x, s->object());
    s->flush(1);
    return s;
  }
  // Patchers loaded by make, owned here and freed in TearDown.
  std::vector<t_object *> patchers_;
};

TEST_F(Tester, OnlyScenesZeroToThirtyAreChosenAndPaintmethClearsTheScene) {
  t_jgraphics_tester *x = make();
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->scene, nullptr);
  sendInt(x, "int", 7);
  EXPECT_EQ(x->scene, s_paint_methods[7]);
  // 31 and -1 lie just past either end of the range. Both are ignored, so scene 7 stays chosen.
  for (t_atom_long n : {31, -1}) {
    sendInt(x, "int", n);
    EXPECT_EQ(x->scene, s_paint_methods[7]) << n;
  }
  send(x, "paintmeth", {}, "rectangle");
  EXPECT_EQ(x->scene, s_paint_methods[0]);
  // Unlike a number out of range, a word that names no scene clears the choice.
  send(x, "paintmeth", {}, "circle");
  EXPECT_EQ(x->scene, nullptr);
  // Only the pattern paints now.
  send(x, "setpattern", {0.0, 1.0, 0.0});
  auto s = painted(x);
  int c[3];
  s->pixel(32, 24, c);
  EXPECT_EQ(c[0], 0);
  EXPECT_EQ(c[1], 255);
}

TEST_F(Tester, SceneZeroIsTheSameWithAndWithoutAutoscale) {
  t_jgraphics_tester *x = make();
  sendInt(x, "int", 0);
  auto plain = painted(x);
  sendInt(x, "autoscale", 1);
  auto scaled = painted(x);
  long differing = 0, inked = 0;
  for (int py = 0; py < 48; ++py)
    for (int px = 0; px < 64; ++px) {
      // Compared with alpha, so a transparent pixel and a black one count as different.
      const Rgba8 a = pixel(plain->surface, px, py), b = pixel(scaled->surface, px, py);
      if (!(a == b)) ++differing;
      // Without this count two empty pictures would pass as equal.
      if (a.a > 0) ++inked;
    }
  EXPECT_GT(inked, 0) << "the scene draws something";
  EXPECT_EQ(differing, 0);
}

TEST_F(Tester, AGradientNeedsTwoStopsAndTakesTheLastGeometry) {
  t_jgraphics_tester *x = make();
  send(x, "setpattern", {0.5, 0.5, 0.5});
  ASSERT_NE(x->pattern, nullptr);
  // The numbers are position, red, green and blue: red at 0.
  send(x, "addcolorstop", {0, 1, 0, 0});
  EXPECT_EQ(x->pattern, nullptr) << "one stop replaces the solid pattern by nothing";
  // The stop added before is kept when the geometry changes, so one more stop makes the two a
  // gradient needs.
  send(x, "setpattern", {0, 0, 64}, "linear");
  send(x, "addcolorstop", {1, 0, 0, 1});
  ASSERT_NE(x->pattern, nullptr);
  EXPECT_EQ(jgraphics_pattern_get_type(x->pattern), 2);
  auto s = painted(x);
  int left[3], right[3];
  // One pixel in from the edge the colour has moved only about 2 percent along the 64 pixels, well
  // within the limit of 200.
  s->pixel(1, 24, left);
  s->pixel(62, 24, right);
  EXPECT_GT(left[0], 200) << "red at x0";
  EXPECT_GT(right[2], 200) << "blue at x1";
  send(x, "clearcolorstops");
  EXPECT_EQ(x->pattern, nullptr);
  EXPECT_EQ(x->stopcount, 0);
}

// The ending is compared without regard to case, and something must stand before it: ".svg" has
// only four characters and fails.
TEST_F(Tester, SvgNamesAreThoseOfFiveOrMoreCharactersEndingInSvg) {
  struct Case {
    const char *name;
    bool svg;
  } cases[] = {{"a.svg", true}, {"A.SvG", true}, {"square.SVG", true}, {".svg", false}, {"a.svgz", false},
               {"a.png", false}, {"svg", false}};
  for (const Case &c : cases) EXPECT_EQ(zel::patcherview::jgraphics_tester_is_svg_name(c.name), c.svg) << c.name;
}

TEST_F(Tester, ReadingSelectsTheImageOrTheSvgScene) {
  t_jgraphics_tester *x = make();
  send(x, "read", {}, "prototypes1.png");
  // The read is carried out from the queue, so the queue has to be run before the result is looked
  // at.
  sched_dequeue();
  ASSERT_NE(x->image, nullptr) << "the fixture is on the search path";
  EXPECT_NE(x->scene, nullptr);
  auto s = painted(x);
  int c[3];
  s->pixel(32, 24, c);
  EXPECT_LT(c[0], 100) << "the blue middle of the picture fills the box";
  EXPECT_GT(c[2], 150);
  send(x, "read", {}, "square.SVG");
  sched_dequeue();
  ASSERT_NE(x->svg, nullptr);
  auto again = painted(x);
  again->pixel(10, 10, c);
  EXPECT_EQ(c[1], 255) << "the green square";
  auto *scene = x->scene;
  send(x, "read", {}, "prtest_missing.png");
  sched_dequeue();
  EXPECT_EQ(x->scene, scene) << "a missing file changes nothing";
}

TEST_F(Tester, TheDrawnCursorIsATranslucentRedDiscWithABlackOutline) {
  t_jsurface *s = zel::patcherview::jgraphics_tester_cursor_surface();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 32);
  EXPECT_EQ(jgraphics_image_surface_get_height(s), 32);
  // (1, 1) is about 21 pixels from the centre, beyond the 16 a disc in a 32 pixel square can
  // reach.
  const Rgba8 centre = pixel(s, 16, 16), edge = pixel(s, 16, 1), outside = pixel(s, 1, 1);
  EXPECT_NEAR(centre.a, 128, 3);
  EXPECT_GT(centre.r, 150);
  EXPECT_LT(centre.g, 60);
  EXPECT_GT(edge.a, 150) << "the outline";
  EXPECT_LT(edge.r, 110);
  EXPECT_EQ(outside.a, 0);
  // The surface didn't come from the fixture's surface(), so the test releases it itself.
  jgraphics_surface_destroy(s);
}

TEST_F(Tester, EveryScenePaints) {
  // Listens from before the box is made, so lines from loading and from each scene are all
  // collected.
  TestConsole console;
  t_jgraphics_tester *x = make(120, 120);
  for (long n = 0; n < zel::patcherview::kTesterScenes; ++n) {
    SCOPED_TRACE(n);
    sendInt(x, "int", n);
    auto s = painted(x, 120, 120);
    long inked = 0;
    // Every third pixel both ways, 1600 samples a scene, is enough to tell drawn from empty.
    for (int py = 0; py < 120; py += 3)
      for (int px = 0; px < 120; px += 3)
        if (pixel(s->surface, px, py).a > 0) ++inked;
    // Scene 0 draws its square around the box's corner, mostly outside.
    EXPECT_GT(inked, 0);
    if (n == 7) savePicture(s->surface, "tester_scene7.png");
  }
  // A scene whose picture is not on the search path would report it here.
  for (const auto &l : console.lines()) EXPECT_EQ(l.text.find("can't find"), std::string::npos) << l.text;
}

TEST_F(Tester, SceneSevenIsWhiteAtTheTopAndBlackAtTheBottom) {
  t_jgraphics_tester *x = make(100, 100);
  sendInt(x, "int", 7);
  auto s = painted(x, 100, 100);
  int top[3], bottom[3];
  s->pixel(5, 1, top);
  s->pixel(5, 98, bottom);
  EXPECT_GT(top[0], 240);
  EXPECT_LT(bottom[0], 15);
}

TEST_F(Tester, TheStripedSceneOfABoxWithoutSizeDrawsNothing) {
  // Its stripe loop would never end for a width or height of 0.
  for (auto size : {std::pair<double, double>{0, 0}, {10, 0}, {0, 10}, {0.5, 40}}) {
    SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
    StandInScreen s(64, 48);
    // The scene is called without a box, so the size can be 0 while the screen keeps 64 x 48
    // pixels on which stray ink would show. The width of 0.5 covers a size above 0 but below one
    // pixel.
    s_paint_methods[21](s.g, size.first, size.second);
    s.flush(1);
    long inked = 0;
    for (int py = 0; py < 48; ++py)
      for (int px = 0; px < 64; ++px)
        if (pixel(s.surface, px, py).a > 0) ++inked;
    EXPECT_EQ(inked, 0);
  }
}

TEST_F(Tester, TheScrollingSceneDropsRowsPastItsSurface) {
  t_jgraphics_tester *x = make(16, 8);
  sendInt(x, "int", 25);
  // Each screen is dropped at once; only what the scene itself keeps carries over from call to
  // call.
  for (int i = 0; i < 40; ++i) painted(x, 16, 8);  // more calls than rows
  auto s = painted(x, 16, 8);
  EXPECT_GT(pixel(s->surface, 8, 4).a, 0) << "still drawn";
}

}  // namespace
}  // namespace zel::test
