// Sources and fills: solid colours and the fast colour, the colour
// transform, sources captured in user space, image and gradient patterns,
// the shared checkerboard and fills from fill descriptions.

#include <cstddef>

#include "graphics/jgraphics_fill_internal.h"
#include "tests/graphics/graphics_testing.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// The channels 2 and -1 lie outside 0..1 on purpose: the pattern object has to hand them back as
// given, while the cached colour used by the fast calls holds them limited to 255 and 0.
TEST_F(Graphics, SolidSourceKeepsUnclampedChannelsAndTheFastColourClamps) {
  t_jsurface *s = surface(4, 4);
  t_jgraphics *g = context(s);
  jgraphics_set_source_rgba(g, 2, -1, 0.5, 1);
  // A null result would mean the source is of another pattern class, and the assertion then stops
  // the test before the pointer is read.
  auto *solid = dynamic_cast<t_jpattern_solid *>(g->state->pattern);
  ASSERT_NE(solid, nullptr);
  EXPECT_EQ(solid->red, 2);
  EXPECT_EQ(solid->green, -1);
  // 0.5 * 255 is 127.5 and is expected as 128, so a half rounds up.
  EXPECT_EQ(g->state->fastColour, juce::Colour((juce::uint8)255, 0, 128, (juce::uint8)255));
  jgraphics_rectangle_fill_fast(g, 0, 0, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      t_jrgba c;
      jgraphics_image_surface_get_pixel(s, x, y, &c);
      EXPECT_EQ(c.red, 1);
      EXPECT_EQ(c.green, 0);
      // The surface stores a byte per channel, so the blue read back is 128 / 255, about 0.502,
      // and not the 0.5 that was set.
      EXPECT_EQ(c.blue, 128 / 255.0);
      EXPECT_EQ(c.alpha, 1);
    }
}

// The state carries two colours side by side: the pattern that path fills use and the fast colour.
// Setting a gradient replaces the first and leaves the second at the red set before it.
TEST_F(Graphics, FastOperationsKeepTheirColourAfterAGradientBecameTheSource) {
  t_jsurface *s = surface(10, 10);
  t_jgraphics *g = context(s);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 10, 0);
  jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0, 1, 1);
  jgraphics_pattern_add_color_stop_rgba(p, 1, 0, 1, 0, 1);
  jgraphics_set_source(g, p);
  // The gradient is still drawn by the path fill below, so the state must keep it alive after the
  // creator lets go of it.
  jgraphics_pattern_destroy(p);
  jgraphics_rectangle_fill_fast(g, 0, 0, 10, 10);
  EXPECT_EQ(pixel(s, 5, 5), (Rgba8{255, 0, 0, 255}));
  jgraphics_rectangle(g, 0, 0, 10, 10);
  jgraphics_fill(g);
  // The centre of pixel 0 is 0.5 of 10 along, so blue is about 0.95 * 255 = 242, just over the
  // limit. Red 0 shows that the opaque gradient covered the fast fill.
  EXPECT_GT(pixel(s, 0, 5).b, 240) << "the path fill uses the gradient";
  EXPECT_EQ(pixel(s, 0, 5).r, 0);
  EXPECT_GT(pixel(s, 9, 5).g, 200);
}

TEST_F(Graphics, ColourTransformScalesLaterColoursAndRestoreUndoesIt) {
  t_jgraphics *g = context(surface(2, 2));
  jgraphics_save(g);
  // The factors apply to colours set from here on: red 1 * 0.5 gives 0.5 in the pattern, and 127.5
  // rounds to 128 in the fast colour.
  jgraphics_scale_source_rgba(g, 0.5, 1, 1, 1);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  EXPECT_EQ(static_cast<t_jpattern_solid *>(g->state->pattern)->red, 0.5);
  EXPECT_EQ(g->state->fastColour.getRed(), 128);
  // The offset is added to the channel, so a green of 0 is stored as 0.25.
  jgraphics_translate_source_rgba(g, 0, 0.25, 0, 0);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  EXPECT_EQ(static_cast<t_jpattern_solid *>(g->state->pattern)->green, 0.25);
  jgraphics_restore(g);
  // The transform acts when a colour is set, so the same colour has to be set once more to show
  // that the restore brought back the transform of the save.
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  EXPECT_EQ(static_cast<t_jpattern_solid *>(g->state->pattern)->red, 1);
  EXPECT_EQ(static_cast<t_jpattern_solid *>(g->state->pattern)->green, 0);
}

TEST_F(Graphics, SourceKeepsTheUserSpaceItWasSetIn) {
  t_jsurface *s = surface(100, 4);
  t_jgraphics *g = context(s);
  // This translation is in force when the source is set and gone when the fill happens. The
  // gradient must therefore run from x = 50 to 60 on the surface.
  jgraphics_translate(g, 50, 0);
  t_jpattern *p = jgraphics_pattern_create_linear(0, 0, 10, 0);
  jgraphics_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
  jgraphics_set_source(g, p);
  jgraphics_pattern_destroy(p);
  // With the matrix reset, the rectangle covers the whole surface. A gradient placed by the matrix
  // of the fill would run from 0 to 10 and leave pixel 20 white.
  jgraphics_identity_matrix(g);
  jgraphics_rectangle(g, 0, 0, 100, 4);
  jgraphics_fill(g);
  EXPECT_EQ(pixel(s, 20, 1).r, 0) << "left of the gradient, its first colour";
  // The centre of pixel 55 is 5.5 of 10 along, about 0.55 * 255 = 140, which the tolerance of 16
  // around 128 allows.
  EXPECT_NEAR(pixel(s, 55, 1).r, 128, 16) << "halfway along, 50 to the right";
  EXPECT_EQ(pixel(s, 80, 1).r, 255);
}

TEST_F(Graphics, ImagePatternDrawsWithItsCurrentMatrixAndAlpha) {
  // The left half of the image becomes red and the right half blue, so the colour at one fixed
  // pixel tells which part of the image was sampled.
  t_jsurface *img = surface(10, 10);
  {
    t_jgraphics *ig = context(img);
    jgraphics_set_source_rgba(ig, 1, 0, 0, 1);
    jgraphics_rectangle_fill_fast(ig, 0, 0, 5, 10);
    jgraphics_set_source_rgba(ig, 0, 0, 1, 1);
    jgraphics_rectangle_fill_fast(ig, 5, 0, 5, 10);
  }
  t_jsurface *s = surface(10, 10);
  t_jgraphics *g = context(s);
  t_jpattern *p = jgraphics_pattern_create_for_surface(img);
  EXPECT_EQ(jgraphics_pattern_get_type(p), JGRAPHICS_PATTERN_TYPE_SURFACE);
  EXPECT_EQ(jgraphics_pattern_get_surface(p), img);
  EXPECT_EQ(jgraphics_pattern_get_extend(p), 0);
  jgraphics_set_source(g, p);
  jgraphics_paint_with_alpha(g, 0.5);
  // The colour stays full red and the opacity goes into the alpha alone: 0.5 * 255 rounds to 128.
  EXPECT_EQ(pixel(s, 2, 2), (Rgba8{255, 0, 0, 128}));
  // Without the clear, the half-transparent red would still lie under the second paint.
  jgraphics_image_surface_clear(s, 0, 0, 10, 10);
  // The pattern is changed while it is already the source, and the source is not set again, so the
  // state has to see the change. The matrix leads from user space to the image: the point (2, 2)
  // looks up (7, 2), which is in the blue half.
  jgraphics_pattern_translate(p, 5, 0);
  jgraphics_paint(g);
  EXPECT_EQ(pixel(s, 2, 2), (Rgba8{0, 0, 255, 255})) << "new matrix, full opacity";
  t_jgraphics_matrix m;
  jgraphics_pattern_get_matrix(p, &m);
  EXPECT_DOUBLE_EQ(m.x0, 5);
  // The pattern is released last because the test itself still moves it and reads its matrix after
  // making it the source.
  jgraphics_pattern_destroy(p);
}

TEST_F(Graphics, SurfaceSourceLandsItsOriginAtThePoint) {
  t_jsurface *img = surface(4, 4);
  // One green pixel at the image's origin marks where the origin lands; its neighbour at (1, 0)
  // remains transparent.
  jgraphics_image_surface_set_pixel(img, 0, 0, {0, 1, 0, 1});
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  jgraphics_set_source_surface(g, img, 8, 6);
  jgraphics_rectangle(g, 8, 6, 4, 4);
  jgraphics_fill(g);
  EXPECT_EQ(pixel(s, 8, 6), (Rgba8{0, 255, 0, 255}));
  // Surface pixel (9, 6) shows image pixel (1, 0), so an alpha of 0 rules out a shift by one or a
  // stretched image.
  EXPECT_EQ(pixel(s, 9, 6).a, 0);
}

TEST_F(Graphics, ColourStopOnASolidPatternChangesNothing) {
  t_jsurface *s = surface(4, 4);
  t_jgraphics *g = context(s);
  t_jpattern *p = jgraphics_pattern_create_rgba(0, 1, 0, 1);
  // The red stop must leave both the type and the colour alone: the paint below is still pure
  // green.
  jgraphics_pattern_add_color_stop_rgba(p, 0.5, 1, 0, 0, 1);
  EXPECT_EQ(jgraphics_pattern_get_type(p), JGRAPHICS_PATTERN_TYPE_SOLID);
  jgraphics_set_source(g, p);
  jgraphics_pattern_destroy(p);
  jgraphics_paint(g);
  EXPECT_EQ(pixel(s, 1, 1), (Rgba8{0, 255, 0, 255}));
}

TEST_F(Graphics, NullSourceLeavesJucesDefaultBlack) {
  t_jsurface *s = surface(4, 4);
  t_jgraphics *g = context(s);
  // White is set first so that the black result cannot come from a colour that was kept: a null
  // source drops the earlier one.
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_set_source(g, nullptr);
  EXPECT_EQ(g->state->pattern, nullptr);
  jgraphics_paint(g);
  EXPECT_EQ(pixel(s, 1, 1), (Rgba8{0, 0, 0, 255}));
}

TEST_F(Graphics, SharedCheckerboardIsEightByEightRgb) {
  // The pattern is shared and is not destroyed here, as this test did not create it.
  t_jpattern *shared = zel::graphics::shared_pattern();
  t_jsurface *board = jgraphics_pattern_get_surface(shared);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(jgraphics_image_surface_get_width(board), 8);
  EXPECT_EQ(jgraphics_image_surface_get_height(board), 8);
  EXPECT_EQ(jgraphics_image_from_surface(board).getFormat(), juce::Image::RGB);
  // Squares are one pixel wide: a pixel is black where x + y is even and white where it is odd, as
  // (0, 0), (1, 0) and (1, 1) show.
  EXPECT_EQ(pixel(board, 0, 0), (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(pixel(board, 1, 0), (Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(pixel(board, 1, 1), (Rgba8{0, 0, 0, 255}));
  t_jsurface *s = surface(16, 16);
  t_jgraphics *g = context(s);
  jgraphics_set_source_shared(g);
  jgraphics_paint(g);
  // Pixel (9, 8) is outside the 8 x 8 board and wraps to (1, 0), which is white.
  EXPECT_EQ(pixel(s, 9, 8), (Rgba8{255, 255, 255, 255})) << "the board tiles";
}

TEST_F(Graphics, CleanupForgetsTheCheckerboardAndNextUseMakesItAgain) {
  // The cleanup runs before this test makes its surface and context, so setting the shared source
  // has to build the board anew.
  jgraphics_cleanup();
  t_jsurface *s = surface(8, 8);
  t_jgraphics *g = context(s);
  jgraphics_set_source_shared(g);
  ASSERT_NE(g->state->pattern, nullptr);
  jgraphics_paint(g);
  EXPECT_EQ(pixel(s, 1, 0), (Rgba8{255, 255, 255, 255}));
  EXPECT_EQ(pixel(s, 0, 0), (Rgba8{0, 0, 0, 255}));
}

t_fillspec gradientSpec(double angle, double proportion) {
  // Zeroing first leaves the fields not set below at 0, so no gradient points are given and the
  // angle decides the direction.
  t_fillspec fs = {};
  // Type 1 asks for a gradient; the zeroed type in the solid fill test gives a plain colour.
  fs.type = 1;
  fs.angle = angle;
  fs.proportion = proportion;
  fs.color1 = {1, 0, 0, 1};
  fs.color2 = {0, 0, 1, 1};
  return fs;
}

TEST_F(Graphics, GradientFillWithoutPointsFollowsItsAngle) {
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  // At 270 degrees the fill runs from the top down, with color1 (red) in the first row and color2
  // (blue) in the last.
  t_fillspec fs = gradientSpec(270, 0.5);
  const t_rect box = {0, 0, 20, 20};
  t_jpattern *p = jgraphics_setfill_fromfillspec(g, &fs, &box);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(g->state->pattern, p);
  jgraphics_rectangle(g, 0, 0, 20, 20);
  jgraphics_fill(g);
  // The returned pattern belongs to the caller as well as being the current source, so it is
  // released here, after the fill.
  jgraphics_pattern_destroy(p);
  // If the ramp runs from edge to edge, the centre of row 0 is 0.5 of 20 along: red is about 249
  // and blue about 6, inside both limits.
  EXPECT_GT(pixel(s, 10, 0).r, 240);
  EXPECT_LT(pixel(s, 10, 0).b, 15);
  EXPECT_GT(pixel(s, 10, 19).b, 240);
  EXPECT_LT(pixel(s, 10, 19).r, 15);
  EXPECT_NEAR(pixel(s, 0, 10).r, pixel(s, 19, 10).r, 3) << "no change along a row";
  EXPECT_NEAR(pixel(s, 0, 10).b, pixel(s, 19, 10).b, 3);
}

TEST_F(Graphics, SolidFillDescriptionSetsTheColourAndAnswersNoPattern) {
  t_jgraphics *g = context(surface(2, 2));
  t_fillspec fs = {};
  fs.color = {0, 1, 0, 1};
  const t_rect box = {0, 0, 2, 2};
  // Null here is no failure: a solid fill has set the source by itself and leaves the caller no
  // pattern to destroy.
  EXPECT_EQ(jgraphics_setfill_fromfillspec(g, &fs, &box), nullptr);
  EXPECT_EQ(g->state->fastColour, juce::Colour(0, 255, 0));
}

// An object with a colour attribute "bgcolor" read and written by the
// colour accessors.
struct Painted {
  // The object header has to come first, since the object functions are handed a pointer to it for
  // the whole structure.
  t_object ob;
  double bgcolor[4];
};

t_class *paintedClass() {
  // The static makes the class once, on first use, and later calls return the same one, so its
  // name is registered a single time.
  static t_class *c = [] {
    t_class *k = class_new("jgraphics_painted", nullptr, nullptr, sizeof(Painted), nullptr, 0);
    // The type, the count of 4 and the offset must match the declaration of bgcolor, because the
    // accessors reach the array through them.
    class_addattr(k, attr_offset_array_new("bgcolor", gensym("float64"), 4, 0, (method)jgraphics_attr_getrgba,
                                           (method)jgraphics_attr_setrgba, 0, offsetof(Painted, bgcolor)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

class ColourAttributes : public Graphics {
 protected:
  void SetUp() override {
    Graphics::SetUp();
    x_ = static_cast<Painted *>(object_alloc(paintedClass()));
  }
  void TearDown() override {
    // The object goes before the base class is torn down, the reverse of the order in SetUp.
    freeobject(&x_->ob);
    Graphics::TearDown();
  }
  Painted *x_ = nullptr;
};

// Two values arrive for four channels. Those left out become blue 0 and alpha 1, so a short list
// gives an opaque colour.
TEST_F(ColourAttributes, SetRgbaFillsMissingChannels) {
  t_atom a[2];
  atom_setfloat(a, 0.5);
  atom_setfloat(a + 1, 0.25);
  ASSERT_EQ(object_attr_setvalueof(&x_->ob, gensym("bgcolor"), 2, a), KERR_NONE);
  EXPECT_EQ(x_->bgcolor[0], 0.5);
  EXPECT_EQ(x_->bgcolor[1], 0.25);
  EXPECT_EQ(x_->bgcolor[2], 0);
  EXPECT_EQ(x_->bgcolor[3], 1);
  t_jrgba c;
  ASSERT_EQ(object_attr_getjrgba(&x_->ob, gensym("bgcolor"), &c), KERR_NONE);
  EXPECT_EQ(c.green, 0.25);
  EXPECT_EQ(c.alpha, 1);
}

TEST_F(ColourAttributes, RgbAliasTakesBytesAndClamps) {
  t_atom a[3];
  atom_setlong(a, 255);
  atom_setlong(a + 1, 128);
  // 300 is above the byte range: divided by 255 it would be about 1.18, and it must be stored as
  // 1.
  atom_setlong(a + 2, 300);
  t_object *attr = object_attr_get(&x_->ob, gensym("bgcolor"));
  ASSERT_NE(attr, nullptr);
  // The setter is called directly with the attribute object, which tells it where in the object to
  // store the colour.
  ASSERT_EQ(jgraphics_attr_setrgb_alias(&x_->ob, attr, 3, a), KERR_NONE);
  EXPECT_EQ(x_->bgcolor[0], 1);
  EXPECT_EQ(x_->bgcolor[1], 128 / 255.0);
  EXPECT_EQ(x_->bgcolor[2], 1);
  EXPECT_EQ(x_->bgcolor[3], 1);
}

TEST_F(ColourAttributes, AttributeWithoutFillDescriptionFillsSolid) {
  const t_jrgba green = {0, 1, 0, 1};
  ASSERT_EQ(object_attr_setjrgba(&x_->ob, gensym("bgcolor"), &green), KERR_NONE);
  t_jsurface *s = surface(20, 20);
  t_jgraphics *g = context(s);
  // The box covers pixels 5 to 14 both ways, so (14, 14) is the last one filled and (15, 15) the
  // first outside.
  const t_rect box = {5, 5, 10, 10};
  jgraphics_attr_fillrect(&x_->ob, g, gensym("bgcolor"), &box);
  EXPECT_EQ(pixel(s, 5, 5), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(pixel(s, 14, 14), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(pixel(s, 15, 15).a, 0);
  t_jgraphics_matrix m;
  jgraphics_get_matrix(g, &m);
  EXPECT_DOUBLE_EQ(m.x0, 0) << "translated back";
}

TEST_F(ColourAttributes, TransformedFillDarkensBeforeSettingTheAlpha) {
  const t_jrgba colour = {0.8, 0.4, 0.2, 1};
  ASSERT_EQ(object_attr_setjrgba(&x_->ob, gensym("bgcolor"), &colour), KERR_NONE);
  t_dictionary *d = dictionary_new();
  dictionary_appendfloat(d, gensym("withalpha"), 0.3);  // listed first
  dictionary_appendfloat(d, gensym("darker"), 0.5);
  t_jgraphics *g = context(surface(2, 2));
  const t_rect box = {0, 0, 2, 2};
  EXPECT_EQ(jgraphics_attr_setfill_transformed(&x_->ob, g, gensym("bgcolor"), &box, d), nullptr);
  auto *solid = dynamic_cast<t_jpattern_solid *>(g->state->pattern);
  ASSERT_NE(solid, nullptr);
  // The expected channels take the same path through a juce::Colour, which holds bytes, so the
  // comparison can be exact.
  const t_jrgba darker = jrgba_from_juce_color(juce_color_from_jrgba(&colour).darker(0.5f));
  EXPECT_EQ(solid->red, darker.red);
  EXPECT_EQ(solid->green, darker.green);
  // 0.3 * 255 is 76.5, which no byte holds. An exact 0.3 shows that the alpha did not pass through
  // the byte colour.
  EXPECT_EQ(solid->alpha, 0.3) << "the alpha is set last, exactly";
  // The call leaves the dictionary with the caller, who frees it.
  freeobject(reinterpret_cast<t_object *>(d));
}

}  // namespace
