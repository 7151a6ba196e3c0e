// Pen-style calls: lines along pixel centres with their caps, arcs,
// 16-bit colours, erasing, rectangle arithmetic and recorded polygons.

#include "tests/graphics/graphics_testing.h"
#include "zel/boxcolor.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// An untouched pixel of a new surface, and the colour of a pen whose colour was not set.
const Rgba8 kClear{0, 0, 0, 0}, kBlack{0, 0, 0, 255};

class Pen : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    s_ = surface(40, 40);
    g_ = context(s_);
    qd_ = qd_new(g_);
    ASSERT_NE(qd_, nullptr);
  }
  void TearDown() override {
    // The pen draws through the context, so it is freed while the base class still holds that
    // context.
    object_free(qd_);
    Graphics::TearDown();
  }
  t_jsurface *s_ = nullptr;
  t_jgraphics *g_ = nullptr;
  t_qd *qd_ = nullptr;
};

// Box colour numbers are the patcher's legacy table with white first: a
// changed entry is what the pen draws with.
TEST_F(Pen, BoxColourNumbersFollowThePatchersTable) {
  // The colour table outlives the fixture, so the entry is read before it is changed and put back
  // at the end for later tests.
  t_qd_rgbcolor saved{};
  ASSERT_EQ(box_getcolor(nullptr, 3, &saved), KERR_NONE);
  // The reading has to be full red to within 1e-9. Dividing 0xff00 by 65535 would give only about
  // 0.996.
  const t_qd_rgbcolor red{0xff00, 0, 0};
  boxcolor_setcolor(3, &red, 0);
  // Pen number 4 draws with entry 3 of the table, one lower.
  qd_BoxcolorIndexForeColor(qd_, 4);
  t_jrgba c{};
  qd_GetForeJColor(qd_, &c);
  EXPECT_NEAR(c.red, 1.0, 1e-9);
  EXPECT_NEAR(c.green, 0.0, 1e-9);
  EXPECT_NEAR(c.blue, 0.0, 1e-9);
  qd_BoxcolorIndexForeColor(qd_, 1);
  qd_GetForeJColor(qd_, &c);
  EXPECT_NEAR(c.green, 1.0, 1e-9) << "number 1 is white";
  boxcolor_setcolor(3, &saved, 0);
}

TEST_F(Pen, HorizontalLineCoversPixelsZeroToTenWithSquareCaps) {
  qd_MoveTo(qd_, 0, 0);
  // Along pixel centres the line runs from 0.5 to 10.5, and square caps add half a pixel at both
  // ends. That covers 0 to 11, which is pixels 0 to 10.
  qd_LineTo(qd_, 10, 0);
  for (int x = 0; x <= 10; ++x) EXPECT_EQ(pixel(s_, x, 0), kBlack) << x;
  // The small limit leaves room for a trace of antialiasing beside the line.
  EXPECT_LT(pixel(s_, 11, 0).a, 10);
  EXPECT_LT(pixel(s_, 5, 1).a, 10);
  EXPECT_EQ(jgraphics_get_line_cap(g_), JGRAPHICS_LINE_CAP_SQUARE);
  double h = 0, v = 0;
  qd_GetPenLoc(qd_, &h, &v);
  EXPECT_EQ(h, 10);
  EXPECT_EQ(v, 0);
}

TEST_F(Pen, DiagonalLineGetsRoundCaps) {
  qd_PenSize(qd_, 4, 4);
  qd_MoveTo(qd_, 10, 10);
  // These are distances, not a position: the line ends at (20, 20).
  qd_Line(qd_, 10, 10);
  EXPECT_EQ(jgraphics_get_line_cap(g_), JGRAPHICS_LINE_CAP_ROUND);
  // (22, 22) is the end point plus half the pen size of 4, so the stroke is centred within the
  // pen, which hangs below and to the right of its position.
  EXPECT_EQ(pixel(s_, 22, 22), kBlack) << "along the centre of the pen";
  EXPECT_EQ(pixel(s_, 30, 12), kClear);
}

TEST_F(Pen, PaintArcFillsTheUpperRightQuarter) {
  t_qd_rect r;
  qd_SetRect(&r, 0, 0, 40, 40);
  // Angle 0 points up and angles grow clockwise, so 0 to 90 is the upper right. The four samples
  // lie about 14 from the centre (20, 20), well within the radius of 20.
  qd_PaintArc(qd_, &r, 0, 90);
  EXPECT_EQ(pixel(s_, 30, 10), kBlack) << "upper right";
  EXPECT_EQ(pixel(s_, 10, 10), kClear) << "upper left";
  EXPECT_EQ(pixel(s_, 30, 30), kClear) << "lower right";
  EXPECT_EQ(pixel(s_, 10, 30), kClear) << "lower left";
}

TEST_F(Pen, SixteenBitColoursConvertBothWays) {
  const t_qd_rgbcolor red = {65535, 0, 0};
  qd_RGBForeColor(qd_, &red);
  t_jrgba fore;
  qd_GetForeJColor(qd_, &fore);
  EXPECT_EQ(fore.red, 1);
  EXPECT_EQ(fore.green, 0);
  EXPECT_EQ(fore.blue, 0);
  EXPECT_EQ(fore.alpha, 1);
  // The channels start at 1 so that the zeros read back must have been written by the call.
  t_qd_rgbcolor back = {1, 1, 1};
  qd_GetForeColor(qd_, &back);
  EXPECT_EQ(back.red, 65535);
  EXPECT_EQ(back.green, 0);
  EXPECT_EQ(back.blue, 0);
  const t_jrgba half = {0.5, 1.0 / 65535, 0, 0.2};
  qd_JRGBAToRGBColor(&half, &back);
  // 0.5 * 65535 is 32767.5 and comes out as 32768: the conversion rounds. The alpha of 0.2 has no
  // field to go to.
  EXPECT_EQ(back.red, 32768);
  EXPECT_EQ(back.green, 1);
}

TEST_F(Pen, EraseFillsWithTheBackgroundAndKeepsTheForegroundAsSource) {
  const t_jrgba white = {1, 1, 1, 1};
  qd_SetBackJColor(qd_, &white);
  const t_qd_rgbcolor red = {65535, 0, 0};
  qd_RGBForeColor(qd_, &red);
  t_qd_rect r;
  qd_SetRect(&r, 0, 0, 10, 10);
  // The erase paints white but must leave red as the source, or the PaintRect below would draw
  // white.
  qd_EraseRect(qd_, &r);
  EXPECT_EQ(pixel(s_, 5, 5), (Rgba8{255, 255, 255, 255}));
  const auto *source = dynamic_cast<const t_jpattern_solid *>(g_->state->pattern);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->red, 1);
  EXPECT_EQ(source->green, 0);
  qd_PaintRect(qd_, &r);
  EXPECT_EQ(pixel(s_, 5, 5), (Rgba8{255, 0, 0, 255}));
}

TEST_F(Pen, RectangleArithmeticTable) {
  t_qd_rect r;
  const t_rect t = {0.9, 0.9, 1.9, 1.9};
  // The edges are cut to whole numbers, not the size: the right edge is 0.9 + 1.9 = 2.8, which
  // gives 2.
  qd_TRectToRect(&t, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 2);
  EXPECT_EQ(r.bottom, 2);
  qd_SetRect(&r, 1, 2, 11, 22);
  // Left and top move in and right and bottom move back: 1 + 1, 2 + 2, 11 - 1 and 22 - 2.
  qd_InsetRect(&r, 1, 2);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{2, 4, 10, 20}));
  // The shift gives edges 0, 5, 8 and 21, hence a width of 8 and a height of 16.
  qd_OffsetRect(&r, -2, 1);
  t_rect back;
  qd_RectToTRect(&r, &back);
  EXPECT_EQ((std::vector<double>{back.x, back.y, back.width, back.height}), (std::vector<double>{0, 5, 8, 16}));
  EXPECT_EQ(qd_TPtInTRect(&back, 8, 21), 1) << "edges included";
  EXPECT_EQ(qd_TPtInTRect(&back, 8.01, 5), 0);
  // Both sides lose 1, so the width goes from 8 to 6.
  qd_InsetTRect(&back, 1, 1);
  EXPECT_EQ(back.width, 6);
  t_rect same = back;
  EXPECT_EQ(qd_EqualTRect(&back, &same), 1);
  qd_OffsetTRect(&same, 0.5, 0);
  EXPECT_EQ(qd_EqualTRect(&back, &same), 0);
  // Here the origin is dropped and the size is cut: 1.9 becomes 1, where the conversion above gave
  // a right edge of 2.
  qd_TRectToRectZero(&t, &r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, 0, 1, 1}));
}

TEST_F(Pen, RecordingBuildsThePathInsteadOfDrawing) {
  EXPECT_EQ(qd_ClosePoly(qd_), nullptr) << "nothing open";
  qd_OpenPoly(qd_);
  // Opening a region while a polygon is open has no effect; the polygon keeps recording, as the
  // moves below show.
  qd_OpenRgn(qd_);
  EXPECT_EQ(qd_CloseRgn(qd_), nullptr) << "a polygon is being recorded";
  qd_MoveTo(qd_, 5, 5);
  qd_LineTo(qd_, 35, 5);
  qd_LineTo(qd_, 35, 35);
  qd_LineTo(qd_, 5, 35);
  EXPECT_EQ(pixel(s_, 5, 5), kClear) << "nothing drawn while recording";
  t_jpath *poly = qd_ClosePoly(qd_);
  ASSERT_NE(poly, nullptr);
  // The first close ended the recording, so a second one has nothing to return.
  EXPECT_EQ(qd_ClosePoly(qd_), nullptr);
  // Three lines were recorded, and the fill joins the last point (5, 35) back to (5, 5).
  qd_PaintPoly(qd_, poly);
  EXPECT_EQ(pixel(s_, 20, 20), kBlack);
  EXPECT_EQ(pixel(s_, 2, 2), kClear);
  // The closed polygon belongs to the caller, and painting it does not use it up.
  qd_KillPoly(qd_, poly);
}

TEST_F(Pen, CopiedStateKeepsItsOwnContext) {
  t_jsurface *other = surface(4, 4);
  t_jgraphics *g2 = context(other);
  t_qd *copy = qd_new(g2);
  const t_qd_rgbcolor red = {65535, 0, 0};
  qd_RGBForeColor(qd_, &red);
  qd_PenSize(qd_, 3, 2);
  qd_MoveTo(qd_, 7, 8);
  // The destination comes first. Position and colours are carried over, but the copy keeps the
  // context it was made with.
  qd_copystate(copy, qd_);
  double h = 0, v = 0;
  qd_GetPenLoc(copy, &h, &v);
  EXPECT_EQ(h, 7);
  t_qd_rgbcolor c;
  qd_GetForeColor(copy, &c);
  EXPECT_EQ(c.red, 65535);
  t_qd_rect r;
  qd_SetRect(&r, 0, 0, 4, 4);
  qd_White(copy);
  qd_PaintRect(copy, &r);
  EXPECT_EQ(pixel(other, 1, 1), (Rgba8{255, 255, 255, 255})) << "draws into its own context";
  EXPECT_EQ(pixel(s_, 1, 1), kClear);
  // The fixture frees its own pen only, so this one is freed here while its context still exists.
  object_free(copy);
}

}  // namespace
