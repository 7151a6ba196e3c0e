// The preset box's slot grid: geometry, the mouse gestures and the painted
// colours, drawn into a view without a window.

#include "tests/graphics/stand_in_view.h"
#include "tests/parameters/preset_testing.h"
#include "zel/host/method.h"
#include "zel/jgraphics_color.h"

#include <array>

namespace zel::test {
namespace {

using zel::presets::Grid;
using zel::presets::jpreset_grid;
using zel::presets::jpreset_slot_at;
using zel::presets::t_jpreset;

constexpr long kShift = 2;
constexpr long kOption = 8;

// An old document: no "appversion", one colour of its own.
DocBox legacyPreset(double w = 100, double h = 40, const std::string &extra = "") {
  // extra must be bare JSON members without a leading comma, because the comma after "textcolor"
  // is added here only when extra isn't empty.
  return {"pre", "preset", 20, 20, w, h, R"("textcolor":[0.5,0.5,0.5,1.0])" + (extra.empty() ? "" : "," + extra)};
}

void mouse(t_jpreset *x, const char *what, t_object *view, double px, double py, long mods) {
  method fn = zgetfn(&x->box.ob, gensym(what));
  ASSERT_NE(fn, nullptr) << what;
  zel::invoke<void>(fn, &x->box.ob, view, t_pt{px, py}, mods);
}

void paint(t_jpreset *x, StandInScreen &screen, double zoom = 1) {
  // The surface keeps its pixels between calls, so it is emptied first; otherwise a second paint
  // in one test could pass on colours left by the first.
  jgraphics_image_surface_clear(screen.surface, 0, 0, jgraphics_image_surface_get_width(screen.surface),
                                jgraphics_image_surface_get_height(screen.surface));
  object_method(&x->box.ob, gensym("paint"), screen.object());
  screen.flush(zoom);
}

// The centre of slot n in a grid of 8-unit squares.
t_pt centre(const Grid &g, t_atom_long n) {
  // Slots count from 1 and fill a row before the next one starts: with 8 columns, slot 9 gives k =
  // 8, so column 0 of row 1.
  const long k = (long)n - 1;
  return {g.margin + (double)(k % g.columns) * g.pitch + g.size / 2, g.margin + (double)(k / g.columns) * g.pitch + g.size / 2};
}

std::array<int, 3> rgb(StandInScreen &s, t_pt p) {
  int c[3];
  s.pixel(p.x, p.y, c);
  return {c[0], c[1], c[2]};
}

std::array<int, 3> of(t_jrgba c) {
  // Adding 0.5 rounds to nearest: 0.83 * 255 = 211.65 becomes 212, where the cast alone would give
  // 211.
  return {(int)(c.red * 255 + 0.5), (int)(c.green * 255 + 0.5), (int)(c.blue * 255 + 0.5)};
}

void expectNear(std::array<int, 3> got, std::array<int, 3> want) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2) << "component " << i;
}

class PresetGrid : public PresetTest {
 protected:
  void SetUp() override {
    PresetTest::SetUp();
    docExtra_ = kLegacyDocument;
  }
};

TEST_F(PresetGrid, TheBoxSizeAndSlotSizeGiveTheColumnsAndRows) {
  t_object *p = load({legacyPreset()});
  t_jpreset *x = preset(p);
  struct Case {
    long bubble;
    double w, h;
    long columns, rows;
  } cases[] = {{8, 100, 40, 8, 3}, {2, 100, 40, 16, 6}, {8, 20, 40, 1, 3}, {8, 10, 10, 1, 1}};
  // The expected counts fit a 4-unit margin and a 4-unit gap after each square: 8-unit squares
  // give (100 - 4) / 12 = 8 columns and (40 - 4) / 12 = 3 rows, 2-unit ones 96 / 6 = 16 and 36 / 6
  // = 6. In a 10x10 box no square fits with its gap, yet one slot remains.
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.bubble) + " in " + std::to_string(c.w) + "x" + std::to_string(c.h));
    object_attr_setlong(x, gensym("bubblesize"), c.bubble);
    const Grid g = jpreset_grid(x, c.w, c.h);
    EXPECT_EQ(g.columns, c.columns);
    EXPECT_EQ(g.rows, c.rows);
  }
  object_attr_setlong(x, gensym("bubblesize"), 1);
  EXPECT_EQ(x->bubblesize, 2) << "at least 2";
}

TEST_F(PresetGrid, APointFindsTheSquareOrTheGapAfterIt) {
  t_object *p = load({legacyPreset()});
  const Grid g = jpreset_grid(preset(p), 100, 40);
  struct Case {
    double x, y;
    t_atom_long slot;
  } cases[] = {{3, 3, 1}, {15, 3, 1}, {16.5, 3, 2}, {99, 3, 8}, {3, 17, 9}, {99, 39, 24}, {-5, -5, 1}};
  // A slot owns its square and the gap after it, so x = 15 is still slot 1 and 16.5 is slot 2.
  // Points beyond the edges are pulled in: (-5, -5) gives 1. Slot 24 is column 8 of row 3, 2 * 8 +
  // 8.
  for (const Case &c : cases) EXPECT_EQ(jpreset_slot_at(g, c.x, c.y), c.slot) << c.x << ", " << c.y;
}

TEST_F(PresetGrid, ClicksRecallStoreAndClear) {
  t_object *p = load({legacyPreset(), {"a", "prtestbox", 200, 20, 30, 20, ""},
                      {"rec", "prsilent", 200, 100, 30, 20, ""}, {"sto", "prsilent", 260, 100, 30, 20, ""}},
                     {{"pre", 1, "rec", 0}, {"pre", 3, "sto", 0}});
  t_jpreset *x = preset(p);
  // Outlet 1 reports recalls and outlet 3 stores, and a separate recorder on each keeps the two
  // apart.
  auto &recalled = *reinterpret_cast<PrRecorder *>(object(p, "rec"))->heard;
  auto &storedOut = *reinterpret_cast<PrRecorder *>(object(p, "sto"))->heard;
  auto *a = reinterpret_cast<PrBox *>(object(p, "a"));
  StandInScreen screen(100, 40);
  t_object *v = screen.object();
  mouse(x, "mousedown", v, 16.5, 3, 0);
  mouse(x, "mouseup", v, 16.5, 3, 0);
  EXPECT_TRUE(recalled.empty()) << "an empty slot sends nothing";
  a->value = 3;
  mouse(x, "mousedown", v, 16.5, 3, kShift);
  EXPECT_FALSE(stored(x, 2)) << "stored at release";
  mouse(x, "mouseup", v, 16.5, 3, kShift);
  EXPECT_TRUE(stored(x, 2));
  EXPECT_EQ(storedOut, std::vector<t_atom_long>{2});
  a->value = 0;
  mouse(x, "mousedown", v, 16.5, 3, 0);
  EXPECT_EQ(a->value, 3);
  EXPECT_EQ(recalled, std::vector<t_atom_long>{2});
  EXPECT_EQ(x->pressed, 2);
  mouse(x, "mouseup", v, 16.5, 3, 0);
  EXPECT_EQ(x->pressed, 0);
  mouse(x, "mousedown", v, 16.5, 3, kShift | kOption);
  // The release carries no modifiers and the slot is still cleared, so the gesture is fixed by the
  // press.
  mouse(x, "mouseup", v, 16.5, 3, 0);
  EXPECT_FALSE(stored(x, 2));
  EXPECT_EQ(x->current, 0);
  a->value = 0;
  send(x, "bang");
  EXPECT_EQ(a->value, 0) << "the next bang recalls nothing";
}

TEST_F(PresetGrid, SlotsPaintInTheColoursOfTheirState) {
  for (double zoom : {1.0, 2.0}) {
    SCOPED_TRACE(zoom);
    t_object *p = load({legacyPreset()});
    t_jpreset *x = preset(p);
    StandInScreen screen(100, 40, zoom);
    t_object *v = screen.object();
    const Grid g = jpreset_grid(x, 100, 40);
    send(x, "store", {2});
    send(x, "store", {4});
    send(x, "store", {5});
    // Slot 4 is recalled first so that it stops being current when slot 5 is pressed, and can then
    // be checked as a stored slot like slot 2.
    send(x, "int", {4});
    mouse(x, "mousedown", v, centre(g, 5).x, centre(g, 5).y, 0);  // pressed and current
    paint(x, screen, zoom);
    expectNear(rgb(screen, centre(g, 2)), {105, 105, 105});
    expectNear(rgb(screen, centre(g, 3)), {212, 212, 212});
    expectNear(rgb(screen, {1, 1}), {240, 240, 240});
    t_jrgba pressed{.79, .83, 1, 1};
    jgraphics_jrgba_set_brightness(&pressed, 0.4);
    expectNear(rgb(screen, centre(g, 5)), of(pressed));
    // Releasing at (0, 0), away from slot 5, still ends the press; the slot then paints as current
    // only.
    mouse(x, "mouseup", v, 0, 0, 0);
    paint(x, screen, zoom);
    expectNear(rgb(screen, centre(g, 5)), {201, 212, 255});
    expectNear(rgb(screen, centre(g, 4)), {105, 105, 105});
  }
}

TEST_F(PresetGrid, ALockedViewPreviewsTheGestureUnderTheMouse) {
  t_object *p = load({legacyPreset()});
  t_jpreset *x = preset(p);
  StandInScreen screen(100, 40);
  t_object *v = screen.object();
  const Grid g = jpreset_grid(x, 100, 40);
  const t_pt six = centre(g, 6);
  mouse(x, "mousemove", v, six.x, six.y, kShift);
  paint(x, screen);
  {
    SCOPED_TRACE("unlocked: no preview");
    expectNear(rgb(screen, six), {212, 212, 212});
  }
  // No second mousemove follows: the position and modifiers were kept while unlocked, and painting
  // alone decides by the lock whether to show them. The expected red component is 240 * 0.6 + 201
  // * 0.4 = 224.
  screen.view->locked = 1;
  paint(x, screen);
  // "active1" at 0.4 of its alpha over the background.
  expectNear(rgb(screen, six), {224, 228, 246});
  // The number is drawn beside the small square, on its right.
  const auto beside = rgb(screen, {six.x + 9, six.y});
  // Slot 6 is centred at x = 68, so x + 9 = 77 lies in square 7, which starts at 76 and would be
  // 212 without the label.
  EXPECT_NE(beside, (std::array<int, 3>{212, 212, 212})) << "the label covers the gap and the next square";
  mouse(x, "mouseleave", v, 0, 0, 0);
  paint(x, screen);
  expectNear(rgb(screen, six), {212, 212, 212});
}

TEST_F(PresetGrid, TheLabelGoesInsideBesideOrNeverLeftOfTwo) {
  struct Case {
    const char *name;
    double S, sx, W, tw, th;
    double x, width;
    int flags;
  } cases[] = {
      {"centred", 30, 4, 100, 10, 12, 4, 30, 0},
      {"square beside, right", 20, 4, 100, 12, 18, 28, 20, 0},
      {"square beside, left", 20, 76, 100, 12, 18, 52, 20, 0},
      {"text beside, right", 8, 4, 100, 7, 14, 16, 7, 3},
      {"text beside, left", 8, 64, 76, 7, 14, 53, 7, 3},
      {"wide, more room right", 8, 4, 30, 50, 14, 16, 12, 3},
      {"wide, at most from 2", 8, 16, 28, 50, 14, 2, 10, 3},
  };
  // A label beside its square keeps 4 units away: right of sx = 4, S = 8 it starts at 4 + 8 + 4 =
  // 16, left of sx = 64 it starts at 64 - 4 - 7 = 53. Text too wide for either side is cut to the
  // larger room, such as 30 - 2 - 16 = 12.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects -1, so a call that left flags unwritten would fail.
    int flags = -1;
    const t_rect r = zel::presets::jpreset_label_rect(c.S, 4, c.sx, 4, c.W, 40, c.tw, c.th, &flags);
    EXPECT_DOUBLE_EQ(r.x, c.x);
    EXPECT_DOUBLE_EQ(r.width, c.width);
    EXPECT_EQ(flags, c.flags);
    EXPECT_GE(r.x, 2);
  }
}

TEST_F(PresetGrid, TheAssistanceTexts) {
  t_object *p = load({legacyPreset()});
  t_jpreset *x = preset(p);
  char text[512];
  method assistFn = zgetfn(&x->box.ob, gensym("assist"));
  ASSERT_NE(assistFn, nullptr);
  auto assist = [&](t_object *o, void *b, long io, long index, char *dst) { zel::invoke<void>(assistFn, o, b, io, index, dst); };
  assist(&x->box.ob, nullptr, 1, 0, text);
  EXPECT_STREQ(text, "Store or Recall Presets");
  // In outlet order, matching the cords other preset tests draw: 0 includes, 2 excludes, 4
  // captures.
  const char *outlets[] = {"Connect to Objects to Include in a Preset", "Preset Number When Recalled",
                           "Connect to Objects to Exclude From a Preset", "Preset Number When Stored",
                           "Connect to Object to Capture Attributes"};
  for (long i = 0; i < 5; ++i) {
    assist(&x->box.ob, nullptr, 2, i, text);
    EXPECT_STREQ(text, outlets[i]);
  }
}

}  // namespace
}  // namespace zel::test
