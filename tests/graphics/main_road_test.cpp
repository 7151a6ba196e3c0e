// The picture a new developer looks at first: build/tests/output/graphics/
// main_road.png, drawn through the interface and checked in pixels.

#include "tests/graphics/graphics_testing.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// Paints a white ground, then a rounded rectangle, a scaled line, a gradient bar, a checkerboard
// and a word, each in its own area of one 240 x 160 surface. The picture is saved before the first
// check, so a failing run still leaves it to look at. Moving a shape means moving the pixels
// checked for it below.
TEST_F(Graphics, MainRoadPicture) {
  t_jsurface *s = surface(240, 160);
  t_jgraphics *g = context(s);
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_paint(g);

  jgraphics_set_source_rgba(g, 0, 0, 1, 1);
  jgraphics_rectangle_rounded(g, 20, 20, 120, 60, 20, 20);  // corners of radius 10
  jgraphics_fill(g);

  // Keeps the doubled scale to this line; without the restore the later shapes would land at twice
  // their coordinates.
  jgraphics_save(g);
  jgraphics_scale(g, 2, 2);
  jgraphics_set_source_rgba(g, 1, 0, 0, 1);
  jgraphics_set_line_width(g, 2);
  jgraphics_move_to(g, 10, 60);
  jgraphics_line_to(g, 110, 70);
  jgraphics_stroke(g);
  jgraphics_restore(g);

  t_jpattern *bar = jgraphics_pattern_create_linear(0, 0, 240, 0);
  jgraphics_pattern_add_color_stop_rgba(bar, 0, 1, 0, 0, 1);
  jgraphics_pattern_add_color_stop_rgba(bar, 1, 0, 0, 1, 1);
  jgraphics_set_source(g, bar);
  // Released before the fill that uses it: the context holds on to its source by itself.
  jgraphics_pattern_destroy(bar);
  jgraphics_rectangle(g, 0, 140, 240, 20);
  jgraphics_fill(g);

  jgraphics_save(g);
  jgraphics_translate(g, 170, 20);
  // One board unit is 5 pixels from (170, 20), so square (2, 2) covers 180 to 185 by 30 to 35 and
  // its centre pixel is (182, 32).
  jgraphics_scale(g, 5, 5);
  jgraphics_set_source_shared(g);
  jgraphics_rectangle(g, 0, 0, 8, 8);
  jgraphics_fill(g);
  jgraphics_restore(g);

  t_jfont *sans = jfont_create(nullptr, 0, 0, 16);
  t_jtextlayout *word = jtextlayout_create();
  jtextlayout_set(word, "Zel", sans, 150, 45, 80, 30, 9, 0);
  jtextlayout_draw(word, g);
  double textWidth = 0, textHeight = 0;
  jtextlayout_measuretext(word, 0, -1, 0, &textWidth, &textHeight, nullptr);
  jtextlayout_destroy(word);
  jfont_destroy(sans);

  zel::test::savePicture(s, "main_road.png");

  int inked = 0;
  // Only fully black pixels count, not the grey edges of the letters, hence the low limit.
  for (int y = 45; y < 45 + (int)textHeight; ++y)
    for (int x = 150; x < 150 + (int)textWidth; ++x) inked += pixel(s, x, y) == Rgba8{0, 0, 0, 255};
  EXPECT_GT(textWidth, 20) << "\"Zel\" in the default sans at 16 points";
  EXPECT_GT(inked, 15) << "black pixels inside the text's box";

  const Rgba8 white{255, 255, 255, 255}, blue{0, 0, 255, 255}, red{255, 0, 0, 255};
  EXPECT_EQ(pixel(s, 80, 50), blue) << "inside the rounded rectangle";
  // About 12 pixels from the corner's centre (30, 30), more than the radius of 10.
  EXPECT_EQ(pixel(s, 21, 21), white) << "its corner is round";
  EXPECT_EQ(pixel(s, 139, 79), white);
  EXPECT_EQ(pixel(s, 25, 50), blue);
  // The line runs from device (20, 120) to (220, 140), 4 pixels wide.
  EXPECT_EQ(pixel(s, 120, 130), red);
  // At x 120 the line is centred on y 130 and reaches about 2 pixels either way.
  EXPECT_EQ(pixel(s, 120, 136), white);
  EXPECT_GT(pixel(s, 2, 150).r, 245) << "gradient starts red";
  EXPECT_GT(pixel(s, 237, 150).b, 245) << "and ends blue";
  // Halfway along the bar red has dropped to half of 255.
  EXPECT_NEAR(pixel(s, 120, 150).r, 128, 4);
  // Board pixels are 5 wide; JUCE blends neighbours, so look at the
  // centres of the inner squares.
  EXPECT_LT(pixel(s, 182, 32).r, 10) << "checkerboard square (2, 2) is black";
  EXPECT_GT(pixel(s, 187, 32).r, 245) << "square (3, 2) is white";
  EXPECT_GT(pixel(s, 182, 37).r, 245) << "square (2, 3) is white";
  EXPECT_LT(pixel(s, 192, 32).r, 10) << "square (4, 2) is black";
  EXPECT_EQ(pixel(s, 200, 100), white) << "outside every shape";
  EXPECT_EQ(pixel(s, 10, 10), white);
}

}  // namespace
