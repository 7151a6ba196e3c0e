// Contexts: colour conversion, transforms and the save stack.

#include "tests/graphics/graphics_testing.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// Checks the state a drawing context carries: its source colour, its transform, its saved states
// and its answers to null. Translating and scaling change the user transform, the conversions read
// it, and path points are placed with it at the moment they are added. Save and restore act on the
// transform, the line width and the source, while the path runs on through them. Most contexts and
// surfaces come from the fixture's helpers; those created directly in a test are destroyed by it.
TEST(JgraphicsColour, EachChannelIsClampedAndRoundedOnItsOwn) {
  // Channels are scaled by 255, rounded with halves up and clamped: 0.5 gives 127.5 and so 128,
  // and 254.5 / 255 gives 255. One channel out of range leaves the others alone.
  struct Row {
    t_jrgba in;
    Rgba8 out;
  } rows[] = {
      {{-0.5, 1.5, 0.5, 1}, {0, 255, 128, 255}},
      {{0.5, -0.5, 1.5, 0.5}, {128, 0, 255, 128}},
      {{1.0 / 255, 254.5 / 255, 0, 0}, {1, 255, 0, 0}},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.out);
    const juce::Colour c = juce_color_from_jrgba(&row.in);
    EXPECT_EQ((Rgba8{c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()}), row.out);
  }
  // The cast on the last argument picks the constructor with 8-bit alpha over the one with a
  // float. 51 / 255 is 0.2.
  const t_jrgba back = jrgba_from_juce_color(juce::Colour((juce::uint8)255, 0, 128, (juce::uint8)51));
  EXPECT_DOUBLE_EQ(back.blue, 128 / 255.0);
  EXPECT_DOUBLE_EQ(back.alpha, 0.2);
}

TEST_F(Graphics, NullTargetGivesAUsableOnePixelContext) {
  t_jgraphics *g = context(nullptr);
  ASSERT_NE(g, nullptr);
  t_jsurface *t = jgraphics_get_target(g);
  // Without a surface the context gets one of 1 by 1, so drawing needs no null check by the
  // caller.
  EXPECT_EQ(jgraphics_image_surface_get_width(t), 1);
  EXPECT_EQ(jgraphics_image_surface_get_height(t), 1);
  jgraphics_set_source_rgba(g, 0, 1, 0, 1);
  jgraphics_paint(g);
  EXPECT_EQ(pixel(t, 0, 0), (Rgba8{0, 255, 0, 255}));
}

TEST_F(Graphics, TranslateMapsUserAndDeviceBothWays) {
  t_jgraphics *g = context(surface(10, 10));
  jgraphics_translate(g, 10, 20);
  double x = 0, y = 0;
  jgraphics_user_to_device(g, &x, &y);
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 20);
  jgraphics_device_to_user(g, &x, &y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
}

TEST_F(Graphics, NewOperationsActInTheCurrentUserSpace) {
  t_jgraphics *g = context(surface(10, 10));
  jgraphics_scale(g, 2, 2);
  jgraphics_translate(g, 5, 0);
  double x = 0, y = 0;
  jgraphics_user_to_device(g, &x, &y);
  // The later translate acts before the scale: (0 + 5) * 2 = 10. The other order would give 5.
  EXPECT_DOUBLE_EQ(x, 10);
  EXPECT_DOUBLE_EQ(y, 0);
}

TEST(JgraphicsMatrix, UtilitiesApplyTheNewOperationAfterTheMatrix) {
  t_jgraphics_matrix m;
  jgraphics_matrix_init(&m, 2, 0, 0, 2, 0, 0);
  jgraphics_matrix_translate(&m, 5, 0);
  EXPECT_DOUBLE_EQ(m.x0, 5);
  EXPECT_DOUBLE_EQ(m.xx, 2);
  // Unlike the context calls, this also scales the offset already there, 5 * 3 = 15, and makes xx
  // 6. The point (1, 1) then lands at 6 + 15 = 21.
  jgraphics_matrix_scale(&m, 3, 1);
  EXPECT_DOUBLE_EQ(m.x0, 15);
  double x = 1, y = 1;
  jgraphics_matrix_transform_point(&m, &x, &y);
  EXPECT_DOUBLE_EQ(x, 21);
  EXPECT_DOUBLE_EQ(y, 2);
  t_jgraphics_matrix inv = m, both;
  jgraphics_matrix_invert(&inv);
  jgraphics_matrix_multiply(&both, &m, &inv);
  // The product with the inverse is the identity only up to single-precision error, hence the
  // loose tolerances.
  EXPECT_NEAR(both.xx, 1, 1e-6);
  EXPECT_NEAR(both.x0, 0, 1e-5);
  // Single precision is part of the behaviour.
  jgraphics_matrix_init_translate(&m, 0.1, 0);
  EXPECT_EQ(m.x0, 0.1);
  // Initialising keeps the double as given, but an operation passes it through float, so even a
  // shift by zero changes 0.1 to 0.1f.
  jgraphics_matrix_translate(&m, 0, 0);
  EXPECT_EQ(m.x0, (double)0.1f);
}

TEST_F(Graphics, ZoomOfTheBaseTransformEntersNeitherConversion) {
  t_jgraphics *zoomed = jgraphics_create_zoomed(surface(10, 10), 2);
  juce::Image image(juce::Image::ARGB, 20, 20, true);
  juce::Graphics jg(image);
  // If the base transform took part, this view would map the origin to (10, 13) and the zoomed
  // context to (2, 4), not to (1, 2).
  t_jgraphics *view = jgraphics_create_internal(jg, juce::AffineTransform::scale(3).translated(7, 7), 10, 10);
  for (t_jgraphics *g : {zoomed, view}) {
    jgraphics_translate(g, 1, 2);
    double x = 0, y = 0;
    jgraphics_user_to_device(g, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
    jgraphics_device_to_user(g, &x, &y);
    EXPECT_DOUBLE_EQ(x, 0);
    jgraphics_destroy(g);
  }
}

TEST_F(Graphics, RestoreBringsBackTheStateButNotThePath) {
  t_jgraphics *g = context(surface(10, 10));
  jgraphics_set_line_width(g, 2);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  // Kept to show that restore brings back the very same pattern object, not an equal copy.
  t_jpattern *before = g->state->pattern;
  jgraphics_save(g);
  jgraphics_translate(g, 3, 4);
  jgraphics_set_line_width(g, 7);
  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  // Halves red in the source. If this outlived the restore, setting red again below would no
  // longer give 255.
  jgraphics_scale_source_rgba(g, 0.5, 1, 1, 1);
  jgraphics_move_to(g, 1, 1);
  jgraphics_line_to(g, 2, 2);
  jgraphics_restore(g);

  t_jgraphics_matrix m;
  jgraphics_get_matrix(g, &m);
  EXPECT_DOUBLE_EQ(m.x0, 0);
  EXPECT_DOUBLE_EQ(m.y0, 0);
  EXPECT_DOUBLE_EQ(jgraphics_get_line_width(g), 2);
  EXPECT_EQ(g->state->pattern, before);
  EXPECT_EQ(g->state->fastColour, juce::Colour(255, 0, 0));
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  EXPECT_EQ(g->state->fastColour.getRed(), 255) << "the colour transform came back";
  double x = 0, y = 0;
  jgraphics_get_current_point(g, &x, &y);
  // The end point was stored with the shift of its time, (2 + 3, 2 + 4), and reads back as (5, 6)
  // under the restored identity.
  EXPECT_DOUBLE_EQ(x, 5) << "the path built in between is still there";
  EXPECT_DOUBLE_EQ(y, 6);
}

TEST_F(Graphics, RestoreWithNothingSavedChangesNothing) {
  t_jgraphics *g = context(surface(10, 10));
  jgraphics_translate(g, 3, 4);
  jgraphics_set_line_width(g, 5);
  jgraphics_restore(g);
  t_jgraphics_matrix m;
  jgraphics_get_matrix(g, &m);
  EXPECT_DOUBLE_EQ(m.x0, 3);
  EXPECT_DOUBLE_EQ(jgraphics_get_line_width(g), 5);
}

TEST_F(Graphics, ScaleByZeroKeepsTheInverseFinite) {
  t_jgraphics *g = context(surface(10, 10));
  // Flattening x leaves a matrix with determinant 0, whose plain inverse would divide by zero.
  jgraphics_scale(g, 0, 2);
  double x = 3, y = 3;
  jgraphics_device_to_user(g, &x, &y);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
  jgraphics_move_to(g, 1, 1);
  jgraphics_get_current_point(g, &x, &y);
  EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
}

// The calls without a result pass by returning at all. The others give a neutral answer: null for
// an object, 0 for a measure and -1 for a failed write.
TEST(JgraphicsNull, ExportedFunctionsIgnoreNullArguments) {
  jgraphics_destroy(nullptr);
  jgraphics_save(nullptr);
  jgraphics_restore(nullptr);
  jgraphics_translate(nullptr, 1, 1);
  jgraphics_move_to(nullptr, 1, 1);
  jgraphics_rectangle(nullptr, 0, 0, 1, 1);
  jgraphics_fill(nullptr);
  jgraphics_stroke(nullptr);
  jgraphics_paint(nullptr);
  jgraphics_rectangle_fill_fast(nullptr, 0, 0, 1, 1);
  jgraphics_set_source_rgba(nullptr, 1, 1, 1, 1);
  jgraphics_pattern_translate(nullptr, 1, 1);
  jgraphics_pattern_add_color_stop_rgba(nullptr, 0, 1, 1, 1, 1);
  jgraphics_surface_destroy(nullptr);
  jgraphics_image_surface_clear(nullptr, 0, 0, 1, 1);
  EXPECT_EQ(jgraphics_get_target(nullptr), nullptr);
  EXPECT_EQ(jgraphics_get_line_width(nullptr), 0);
  EXPECT_EQ(jgraphics_copy_path(nullptr), nullptr);
  EXPECT_EQ(jgraphics_pop_group(nullptr), nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(nullptr), 0);
  EXPECT_EQ(jgraphics_image_surface_lockpixels(nullptr, 0, 0, 1, 1, nullptr, nullptr), nullptr);
  EXPECT_EQ(jgraphics_pattern_get_surface(nullptr), nullptr);
  EXPECT_EQ(jgraphics_path_getlength(nullptr), 0);
  EXPECT_EQ(jgraphics_image_surface_writepng(nullptr, "x.png", -1, 72), -1);
}

}  // namespace
