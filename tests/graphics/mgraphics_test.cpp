// The scriptable drawing object: table-driven messages, relative
// coordinates, methods with results, the pattern, path and SVG companions,
// and an owning box that hands it a context for each paint.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/mgraphics_internal.h"
#include "tests/graphics/pixels_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"

namespace {

using zel::test::Arg;
using zel::test::ask;
using zel::test::numbers;
using zel::test::pixel;
using zel::test::Rgba8;
using zel::test::send;

// A number that is not finite; the tests that pass it in a message expect it to be read as 0.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Makes drawing objects by class name and talks to them through the typed dispatcher. say is for
// messages whose answer doesn't matter; ask, askSym and askLong bring the answer back. What was
// drawn is then read from the object's own surface, and errors from the console, where a
// TestConsole must exist before the message is sent.
class Mgraphics : public zel::test::Pixels {
 protected:
  // Leaving the argument out gives 20 x 20, the size the pixel positions in many tests assume. An
  // explicitly empty list is different: it passes no arguments, and the object picks its own 64 x
  // 64.
  t_mgraphics *mg(std::initializer_list<Arg> args = {20, 20}) {
    return reinterpret_cast<t_mgraphics *>(make("mgraphics", args));
  }
  // Sends a message as a script would (through the typed dispatcher).
  static void say(void *x, const char *selector, std::initializer_list<Arg> args = {}) {
    std::vector<t_atom> v = zel::test::atomsOf(args);
    object_method_typed(x, gensym(selector), (long)v.size(), v.data(), nullptr);
  }
  static t_jsurface *target(t_mgraphics *x) { return x->surface; }
  // The whole line must match, so a changed wording or an added prefix fails the test.
  static bool hasText(const std::vector<zel::test::ConsoleLine> &lines, const std::string &text) {
    for (const auto &l : lines)
      if (l.text == text) return true;
    return false;
  }
};

// A blue square of 20 x 20, just the size of a default mg(), so drawn unscaled at the origin it
// covers the whole surface.
const std::string kSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" viewBox=\"0 0 20 20\">"
    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#0000ff\"/></svg>";

TEST_F(Mgraphics, NewObjectsAndTheirSurfaces) {
  struct Case {
    std::initializer_list<Arg> args;
    // With no number both sides are 64, a single number serves for both sides, and sizes below 1
    // are raised to 1: {0, -3} gives 1 x 1.
    int w, h;
  } cases[] = {{{}, 64, 64}, {{30}, 30, 30}, {{0, -3}, 1, 1}, {{12, 7}, 12, 7}};
  for (const Case &c : cases) {
    t_mgraphics *x = mg(c.args);
    ASSERT_NE(x, nullptr);
    ASSERT_NE(x->surface, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(x->surface), c.w);
    EXPECT_EQ(jgraphics_image_surface_get_height(x->surface), c.h);
    EXPECT_EQ(x->size[0], c.w);
    EXPECT_EQ(x->size[1], c.h);
    EXPECT_EQ(x->autosketch, 1);
    EXPECT_EQ(x->autopaint, 0);
    // Called untyped because the answer is a bare pointer, not an atom.
    EXPECT_EQ(static_cast<t_jsurface *>(object_method(x, gensym("get_surface_private"))), x->surface);
  }
  t_mgraphics *x = mg();
  // Turns both defaults checked above around: autosketch from 1 to 0 and autopaint from 0 to 1.
  say(x, "init");
  EXPECT_EQ(x->autosketch, 0);
  EXPECT_EQ(x->autopaint, 1);
}

TEST_F(Mgraphics, HugeSizesLeaveNoSurface) {
  zel::test::TestConsole console;
  // At four bytes a pixel this would take 40 GB. The object is still created, only without surface
  // and context, and a drawing message then reports that instead of drawing.
  t_mgraphics *x = mg({100000, 100000});
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->surface, nullptr);
  EXPECT_EQ(x->g, nullptr);
  say(x, "paint");
  EXPECT_TRUE(hasText(console.lines(), "mgraphics: no jgraphics context"));
}

// One message after a red source; the pixel at (5, 5) and the console.
struct MessageCase {
  const char *name;
  // Sent in this order, with all numbers as floats.
  std::vector<std::pair<const char *, std::vector<double>>> messages;
  // Only red and alpha are compared, so green and blue in a case are not checked.
  Rgba8 at55;
  const char *line;  // expected console line, or null for none
};

TEST_F(Mgraphics, MessageTable) {
  // The cases share the point (5, 5). In "line_to wants two" the pen waits at (0, 5), so a line_to
  // that was accepted would put ink on that point when stroked; the refused one leaves it
  // transparent. In "not finite is 0" the rectangle becomes 0, 0, 10, 10 and covers it.
  const MessageCase cases[] = {
      {"rectangle autofills", {{"rectangle", {0, 0, 10, 10}}}, {255, 0, 0, 255}, nullptr},
      {"move_to never fills", {{"move_to", {0, 0}}, {"line_to", {10, 0}}, {"line_to", {10, 10}}}, {0, 0, 0, 0},
       nullptr},
      {"line_to wants two", {{"move_to", {0, 5}}, {"line_to", {20}}, {"stroke", {}}}, {0, 0, 0, 0},
       "mgraphics: not enough arguments for line_to"},
      {"extra numbers ignored", {{"ellipse", {0, 0, 10, 10, 99, 99}}}, {255, 0, 0, 255}, nullptr},
      {"unknown selector", {{"frobnicate", {1}}}, {0, 0, 0, 0}, "mgraphics: frobnicate is an unrecognized method"},
      {"not finite is 0", {{"rectangle", {kInf, NAN, 10, 10}}}, {255, 0, 0, 255}, nullptr},
      {"paint", {{"paint", {}}}, {255, 0, 0, 255}, nullptr},
      {"paint with alpha", {{"paint_with_alpha", {0.5}}}, {255, 0, 0, 128}, nullptr},
  };
  for (const MessageCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Console and object are new for each case, so no line, path or colour carries over to the
    // next.
    zel::test::TestConsole console;
    t_mgraphics *x = mg();
    // With autofill on, a closed shape such as rectangle or ellipse is filled without a fill
    // message, while move_to and line_to only build the path.
    x->autofill = 1;
    say(x, "set_source_rgb", {1.0, 0.0, 0.0});
    for (const auto &[sel, nums] : c.messages) {
      std::vector<t_atom> v(nums.size());
      for (size_t i = 0; i < nums.size(); ++i) atom_setfloat(&v[i], nums[i]);
      object_method_typed(x, gensym(sel), (long)v.size(), v.data(), nullptr);
    }
    Rgba8 p = pixel(x->surface, 5, 5);
    // Stored premultiplied: half alpha loses a little of the colour.
    EXPECT_NEAR(p.r, c.at55.r, 3);
    EXPECT_NEAR(p.a, c.at55.a, 1);
    // A case without a line demands a silent console, not just the absence of one message.
    if (c.line)
      EXPECT_TRUE(hasText(console.lines(), c.line));
    else
      EXPECT_TRUE(console.lines().empty()) << console.lines()[0].text;
  }
}

TEST_F(Mgraphics, InfiniteMoveGoesToZero) {
  t_mgraphics *x = mg();
  say(x, "move_to", {kInf, 7.0});
  // Each number is treated by itself: the infinite x becomes 0 and the 7 beside it is kept.
  EXPECT_EQ(numbers(ask(x, "get_current_point")), (std::vector<double>{0, 7}));
}

TEST_F(Mgraphics, NoContextAndInFillArguments) {
  zel::test::TestConsole console;
  t_object *owner = make("mgraphics", {4});  // any object serves as an owner here
  t_mgraphics *x = mg({owner});
  // An object as argument is taken as the owner, and an owned object makes no surface of its own:
  // it has nothing to draw on until the owner hands it a context.
  ASSERT_EQ(x->owner, owner);
  EXPECT_EQ(x->surface, nullptr);
  say(x, "rectangle", {0, 0, 1, 1});
  EXPECT_TRUE(hasText(console.lines(), "mgraphics: no jgraphics context"));
  // A question still gets an answer without a context, here the default cap.
  EXPECT_EQ(zel::test::askSym(x, "get_line_cap"), gensym("butt"));

  t_mgraphics *y = mg();
  // Too few numbers answer -1, which can't be mistaken for the 0 and 1 of a real test.
  t_atom rv = ask(y, "in_fill", {3});
  EXPECT_EQ(atom_getlong(&rv), -1);
  EXPECT_TRUE(hasText(console.lines(), "mgraphics: in_fill needs x and y args"));
  // Starts at -2 so that x 0 lies well inside and not on the edge: the infinite x below becomes 0,
  // and the point (0, 5) is in the fill.
  say(y, "rectangle", {-2, 0, 12, 10});
  EXPECT_EQ(zel::test::askLong(y, "in_fill", {5, 5}), 1);
  EXPECT_EQ(zel::test::askLong(y, "in_fill", {15, 5}), 0);
  EXPECT_EQ(zel::test::askLong(y, "in_fill", {kInf, 5}), 1) << "infinity is 0";
}

TEST_F(Mgraphics, DashesAndCaps) {
  t_mgraphics *x = mg();
  say(x, "set_dash", {4, 4});
  EXPECT_EQ(x->g->state->dashes, (std::vector<float>{4, 4}));
  // Lengths that are all 0 switch dashing off. {4, 0} below is kept, because one of its lengths is
  // above 0.
  say(x, "set_dash", {0, 0});
  EXPECT_TRUE(x->g->state->dashes.empty());
  say(x, "set_dash", {4, 0});
  EXPECT_EQ(x->g->state->dashes, (std::vector<float>{4, 0}));
  {
    zel::test::TestConsole console;
    // A refused message leaves the pattern as it was, still {4, 0}.
    say(x, "set_dash", {4});
    EXPECT_TRUE(hasText(console.lines(), "mgraphics: not enough arguments for set_dash"));
    EXPECT_EQ(x->g->state->dashes, (std::vector<float>{4, 0}));
  }
  // Patterns the dashed stroke could never advance by mean no dashing, and the stroke ends.
  say(x, "set_dash", {0, -1});
  EXPECT_TRUE(x->g->state->dashes.empty());
  // Sent straight to the context, past the message layer: negative lengths, all zeros, a pair that
  // adds up to 0 and an infinite length.
  for (std::vector<double> bad : {std::vector<double>{-2, -3}, {0, 0, 0}, {1, -1}, {INFINITY, 2}}) {
    jgraphics_set_dash(x->g, bad.data(), (int)bad.size(), 0);
    EXPECT_TRUE(x->g->state->dashes.empty()) << bad[0] << " " << bad[1];
  }
  say(x, "set_source_rgb", {0.0, 0.0, 1.0});
  say(x, "set_line_width", {3});
  say(x, "move_to", {0, 10});
  say(x, "line_to", {20, 10});
  // Draws across the middle of the surface; the solid line has to cover (10, 10), where a dash gap
  // could have left it empty.
  say(x, "stroke");
  EXPECT_EQ(pixel(x->surface, 10, 10).b, 255);

  say(x, "set_line_cap", {"round"});
  EXPECT_EQ(zel::test::askSym(x, "get_line_cap"), gensym("round"));
  // An unknown name sets the default butt and doesn't keep the round set before.
  say(x, "set_line_cap", {"pointy"});
  EXPECT_EQ(zel::test::askSym(x, "get_line_cap"), gensym("butt"));
  say(x, "set_line_join", {"bevel"});
  EXPECT_EQ(zel::test::askSym(x, "get_line_join"), gensym("bevel"));
}

TEST_F(Mgraphics, RelativeCoordinates) {
  t_mgraphics *x = mg({200, 100});
  // From here on the origin is the centre, y points up and one unit is half the height, 50 pixels.
  // For 200 x 100 that makes x run from -2 to 2 and y from -1 to 1.
  x->relative_coords = 1;
  say(x, "move_to", {0, 0});
  double px = -1, py = -1;
  jgraphics_get_current_point(x->g, &px, &py);
  EXPECT_DOUBLE_EQ(px, 100);
  EXPECT_DOUBLE_EQ(py, 50);
  // The upper left corner: 100 - 2 * 50 = 0 across and 50 - 1 * 50 = 0 down.
  say(x, "move_to", {-2, 1});
  jgraphics_get_current_point(x->g, &px, &py);
  EXPECT_DOUBLE_EQ(px, 0);
  EXPECT_DOUBLE_EQ(py, 0);
  // The message answers in relative units, while jgraphics_get_current_point on the context gives
  // pixels.
  EXPECT_EQ(numbers(ask(x, "get_current_point")), (std::vector<double>{-2, 1}));
  say(x, "set_line_width", {0.1});
  t_atom w = ask(x, "get_line_width");
  // Set as 0.1 units, answered in pixels: 0.1 * 50 = 5.
  EXPECT_DOUBLE_EQ(atom_getfloat(&w), 5);
  // The upper right quarter, y up.
  say(x, "set_source_rgb", {0.0, 1.0, 0.0});
  // x and y name the upper left corner, and the height runs downwards from there: in pixels 100,
  // 0, 100, 50.
  say(x, "rectangle", {0, 1, 2, 1});
  say(x, "fill");
  EXPECT_EQ(pixel(x->surface, 150, 25).g, 255);
  EXPECT_EQ(pixel(x->surface, 50, 25).a, 0);
  EXPECT_EQ(pixel(x->surface, 150, 75).a, 0);
}

TEST_F(Mgraphics, GradientPatternPaintsBothEnds) {
  t_mgraphics *x = mg({40, 10});
  t_atom rv = ask(x, "pattern_create_linear", {0, 0, 40, 0});
  // The answer is a new object that belongs to the caller, who frees it at the end.
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  auto *pattern = static_cast<t_object *>(atom_getobj(&rv));
  EXPECT_EQ(object_classname(pattern), gensym("mgraphics_pattern"));
  // The position along the line comes first, then red, green, blue and alpha.
  say(pattern, "add_color_stop_rgba", {0, 1.0, 0.0, 0.0, 1.0});
  say(pattern, "add_color_stop_rgba", {1, 0.0, 0.0, 1.0, 1.0});
  EXPECT_EQ(zel::test::askSym(pattern, "get_type"), gensym("linear"));
  say(x, "set_source", {pattern});
  say(x, "paint");
  Rgba8 left = pixel(x->surface, 0, 5), right = pixel(x->surface, 39, 5);
  // The first pixel's centre is 0.5 of 40 pixels along, about 1 percent, so red is still near 252.
  EXPECT_GT(left.r, 240);
  EXPECT_LT(left.b, 15);
  EXPECT_GT(right.b, 240);
  EXPECT_LT(right.r, 15);
  say(pattern, "set_extend", {"reflect"});
  EXPECT_EQ(zel::test::askSym(pattern, "get_extend"), gensym("reflect"));
  say(pattern, "translate", {3, 4});
  // The shift stands in the last two of the six numbers.
  EXPECT_EQ(numbers(ask(pattern, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 3, 4}));
  freeobject(pattern);

  // A failed create answers something other than an object, so a caller has to look at the type
  // before using it.
  EXPECT_NE(zel::test::askType(x, "pattern_create_rgba"), atomtype_obj) << "no numbers, no pattern";
}

TEST_F(Mgraphics, PopGroupAnswersAPattern) {
  t_mgraphics *x = mg();
  // Everything painted from here to pop_group goes into the group and leaves the object's surface
  // untouched.
  say(x, "push_group");
  say(x, "set_source_rgb", {0.0, 0.0, 1.0});
  say(x, "paint");
  t_atom rv = ask(x, "pop_group");
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  auto *p = static_cast<t_mgraphics_pattern *>(atom_getobj(&rv));
  EXPECT_EQ(object_classname(p), gensym("mgraphics_pattern"));
  EXPECT_EQ(pixel(x->surface, 3, 3).a, 0) << "the group is not drawn yet";
  // The group reaches the surface only now, as the source of an ordinary paint.
  say(x, "set_source", {p});
  say(x, "paint");
  EXPECT_EQ(pixel(x->surface, 3, 3).b, 255);
  // The pattern from pop_group is the caller's to free, like one from pattern_create_linear.
  freeobject(&p->ob);
}

TEST_F(Mgraphics, CopiedPathRedrawsTheSamePixels) {
  t_mgraphics *a = mg(), *b = mg();
  say(a, "move_to", {2, 2});
  say(a, "line_to", {18, 4});
  say(a, "curve_to", {10, 20, 5, 10, 2, 18});
  say(a, "close_path");
  // Taken before the fill, so the copy doesn't depend on what filling does to the path.
  t_atom rv = ask(a, "copy_path");
  ASSERT_EQ(atom_gettype(&rv), atomtype_obj);
  auto *path = static_cast<t_object *>(atom_getobj(&rv));
  EXPECT_EQ(object_classname(path), gensym("mgraphics_path"));
  say(a, "fill");
  // b has no path of its own yet, so its fill shows the copy alone.
  say(b, "append_path", {path});
  say(b, "fill");
  int drawn = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      // An assertion rather than an expectation: the first differing pixel ends the test instead
      // of reporting up to 400 of them.
      ASSERT_EQ(pixel(a->surface, x, y), pixel(b->surface, x, y)) << x << "," << y;
      drawn += pixel(a->surface, x, y).a > 0;
    }
  // Guards against two empty surfaces passing as equal.
  EXPECT_GT(drawn, 50);
  freeobject(path);
}

TEST_F(Mgraphics, SvgObjectsFromTextAndFiles) {
  zel::test::TestConsole console;
  auto *svg = reinterpret_cast<t_mgraphics_svg *>(make("mgraphics_svg"));
  ASSERT_NE(svg, nullptr);
  // The same message takes SVG text or a file name, and answers 1 when a drawing was loaded and 0
  // when not.
  t_atom rv = ask(svg, "setsvg", {kSvg.c_str()});
  EXPECT_EQ(atom_getlong(&rv), 1);
  EXPECT_EQ(svg->loaded, 1);
  long n = 0;
  t_atom *size = nullptr;
  object_attr_getvalueof(svg, gensym("size"), &n, &size);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(atom_getfloat(size), 20);
  // The call above allocated the array, since size went in as null, and it is released here.
  sysmem_freeptr(size);

  // The first four numbers are the colour to replace, the last four its replacement: opaque blue
  // becomes opaque red.
  say(svg, "mapcolor", {0, 0, 1.0, 1.0, 1.0, 0.0, 0.0, 1.0});
  EXPECT_NE(svg->remap, nullptr);
  t_mgraphics *x = mg();
  say(x, "svg_render", {svg});
  EXPECT_EQ(pixel(x->surface, 10, 10).r, 255) << "drawn recoloured";
  // A new SVG drops the colour map made over the old one.
  EXPECT_EQ(zel::test::askLong(svg, "setsvg", {kSvg.c_str()}), 1);
  EXPECT_EQ(svg->remap, nullptr);
  // The four numbers are the target rectangle: the drawing shrinks to 10 x 10, so (5, 5) turns
  // blue and (15, 15) keeps the red of the render before.
  say(x, "svg_render", {svg, 0, 0, 10, 10});
  EXPECT_EQ(pixel(x->surface, 5, 5).b, 255);
  EXPECT_EQ(pixel(x->surface, 15, 15).r, 255);

  struct Case {
    const char *arg;
    std::string line;
  } cases[] = {{"<svg this is not xml", "could not create svg object from XML string"},
               {"missing-drawing.svg", "could not locate svg file: missing-drawing.svg"}};
  for (const Case &c : cases) {
    // Emptied for each case, so the line found below comes from this case.
    console.take();
    EXPECT_EQ(zel::test::askLong(svg, "setsvg", {c.arg}), 0);
    // A failed load also lets go of the drawing loaded before.
    EXPECT_EQ(svg->loaded, 0);
    EXPECT_TRUE(hasText(console.lines(), c.line)) << c.arg;
  }
  zel::test::TempFolder folder;
  // The third kind of failure: the file is found but its content is no drawing, and the message
  // names the file.
  ASSERT_TRUE(folder.write("broken.svg", "not a drawing at all"));
  const std::string file = folder.file("broken.svg");
  console.take();
  EXPECT_EQ(zel::test::askLong(svg, "setsvg", {file.c_str()}), 0);
  EXPECT_TRUE(hasText(console.lines(), "could not create svg object for file: " + file));
  ASSERT_TRUE(folder.write("good.svg", kSvg));
  const std::string good = folder.file("good.svg");
  EXPECT_EQ(zel::test::askLong(svg, "setsvg", {good.c_str()}), 1);

  t_mgraphics *y = mg();
  say(y, "svg_render", {kSvg.c_str()});
  EXPECT_EQ(pixel(y->surface, 10, 10).b, 255) << "from text through a temporary object";
}

TEST_F(Mgraphics, ImageSurfaceDrawFromAFileAndFromAnImage) {
  zel::test::TempFolder folder;
  t_sketch_image *im = image({4, 4});
  send(im, "clear", {0.0, 1.0, 0.0, 1.0});
  zel::test::savePicture(im->surface, "mgraphics_green.png");
  const std::string file = folder.file("green.png");
  // savePicture writes into the output folder only, so the file is copied to the temporary folder,
  // from where it is read by its full path.
  juce::File(zel::test::outputFolder() + "/mgraphics_green.png").copyFileTo(juce::File(file));

  t_mgraphics *x = mg();
  // With no rectangle given the image is drawn at the origin in its own size: (3, 3) is its last
  // pixel and (4, 4) the first one outside.
  say(x, "image_surface_draw", {file.c_str()});
  EXPECT_EQ(pixel(x->surface, 3, 3).g, 255);
  EXPECT_EQ(pixel(x->surface, 4, 4).a, 0);
  // Source rectangle first, then target: 4 x 4 is stretched to 8 x 8 at (10, 10), which covers 10
  // to 17 both ways.
  say(x, "image_surface_draw", {im, 0, 0, 4, 4, 10, 10, 8, 8});
  EXPECT_EQ(pixel(x->surface, 17, 17).g, 255);
  EXPECT_EQ(pixel(x->surface, 9, 9).a, 0);
  say(x, "image_surface_draw", {im, NAN, 0, 4, 4, kInf, 0, 4, 4});
  EXPECT_EQ(pixel(x->surface, 1, 1).g, 255);
  // A source made from a file outlives the temporary image that read it.
  t_mgraphics *y = mg();
  // The two numbers place the surface's origin at (2, 2), so its 4 pixels reach up to 5 and the
  // rectangle below fits them exactly.
  say(y, "set_source_surface", {file.c_str(), 2, 2});
  say(y, "rectangle", {2, 2, 4, 4});
  say(y, "fill");
  EXPECT_EQ(pixel(y->surface, 2, 2), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(pixel(y->surface, 5, 5), (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(pixel(y->surface, 6, 6).a, 0);
  zel::test::TestConsole console;
  say(x, "image_surface_draw", {"no-such-image.png"});
  EXPECT_TRUE(hasText(console.lines(), "sketch_image: can't find file no-such-image.png"));
}

TEST_F(Mgraphics, TransformZeroesNonFiniteNumbers) {
  t_mgraphics *x = mg({200, 100});
  // Only the NAN is replaced by 0; the other five numbers go through as they are.
  say(x, "transform", {1, 0, 0, 1, 10, NAN});
  EXPECT_EQ(numbers(ask(x, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 10, 0}));
  x->relative_coords = 1;
  // The shift is scaled by half the height, 50 pixels, but is neither moved to the centre nor
  // turned upwards: 1 becomes 50 and 0.5 becomes 25.
  say(x, "set_matrix", {1, 0, 0, 1, 1, 0.5});
  t_jgraphics_matrix m;
  jgraphics_get_matrix(x->g, &m);
  EXPECT_DOUBLE_EQ(m.x0, 50);
  EXPECT_DOUBLE_EQ(m.y0, 25);
  EXPECT_EQ(numbers(ask(x, "get_matrix")), (std::vector<double>{1, 0, 0, 1, 1, 0.5}));
}

TEST_F(Mgraphics, MethodsWithResults) {
  t_mgraphics *x = mg({200, 100});
  t_atom fonts = ask(x, "getfontlist");
  ASSERT_EQ(atom_gettype(&fonts), atomtype_obj);
  auto *arr = static_cast<t_atomarray *>(atom_getobj(&fonts));
  EXPECT_GT(atomarray_getsize(arr), 0);
  // The list was made for the caller, who frees it.
  freeobject(reinterpret_cast<t_object *>(arr));
  say(x, "select_font_face", {"Arial", "bold"});
  say(x, "set_font_size", {20});
  auto extents = numbers(ask(x, "font_extents"));
  ASSERT_EQ(extents.size(), 3u);
  EXPECT_GT(extents[0], 10);
  auto measure = numbers(ask(x, "text_measure", {"hello"}));
  ASSERT_EQ(measure.size(), 2u);
  EXPECT_GT(measure[0], 30);
  say(x, "rectangle", {10, 20, 30, 40});
  // The answer is two corners, not a corner and a size: 10 + 30 = 40 and 20 + 40 = 60.
  EXPECT_EQ(numbers(ask(x, "fill_extents")), (std::vector<double>{10, 20, 40, 60}));
  x->relative_coords = 1;
  // The same corners in relative units: (10 - 100) / 50 = -1.8, (50 - 20) / 50 = 0.6, (40 - 100) /
  // 50 = -1.2 and (50 - 60) / 50 = -0.2. Compared with a small tolerance, as such fractions have
  // no exact binary form.
  const std::vector<double> relative = numbers(ask(x, "fill_extents")), want = {-1.8, 0.6, -1.2, -0.2};
  ASSERT_EQ(relative.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_NEAR(relative[i], want[i], 1e-9) << i;
  // Back to pixels, so the translate below moves by 5 and 7 as written.
  x->relative_coords = 0;
  say(x, "translate", {5, 7});
  EXPECT_EQ(numbers(ask(x, "user_to_device", {1, 1})), (std::vector<double>{6, 8}));
  EXPECT_EQ(numbers(ask(x, "device_to_user", {6, 8})), (std::vector<double>{1, 1}));
}

// ---- an owning box, as a scripting box uses one

struct TestBox {
  // Must stay the first member: the object functions take a pointer to the box as a pointer to
  // this header.
  t_object ob;
  t_mgraphics *mg;
  long painted;
};

// Runs while the drawing object is still busy with parentpaint and sends it another message, so a
// box that draws from inside its own paint is covered too.
void testBoxPaint(TestBox *b, t_object *) {
  ++b->painted;
  object_method_typed(b->mg, gensym("set_source_rgb"), 0, nullptr, nullptr);
}

t_class *testBoxClass() {
  // Built on first use and kept, so the class is registered only once however often this is
  // called.
  static t_class *c = [] {
    t_class *k = class_new("mgraphics_test_box", nullptr, nullptr, sizeof(TestBox), nullptr, 0);
    // Marked as not callable with atoms, because the method takes a plain pointer.
    class_addmethod(k, (method)testBoxPaint, "paint", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

TEST_F(Mgraphics, OwningBoxHandsItsContextForEachPaint) {
  auto *box = static_cast<TestBox *>(object_alloc(testBoxClass()));
  // object_alloc runs no constructor, so the default member values of C++ can't be relied on here.
  box->painted = 0;
  t_atom self;
  atom_setobj(&self, box);
  // The box passes itself as the only argument, which makes it the owner.
  box->mg = static_cast<t_mgraphics *>(object_new_typed(gensym("nobox"), gensym("mgraphics"), 1, &self));
  ASSERT_NE(box->mg, nullptr);
  EXPECT_EQ(box->mg->owner, &box->ob);

  t_jsurface *s = surface(30, 20);
  t_jgraphics *g = context(s);
  t_object *view = &box->ob;  // stands for the patcher view being painted
  // The three attributes a box sets before drawing: the context to draw with, the size that
  // relative coordinates are worked out from, and the view being painted.
  object_attr_setobj(box->mg, gensym("jgraphics"), g);
  t_atom_long size[2] = {30, 20};
  object_attr_setlong_array(box->mg, gensym("size"), 2, size);
  object_attr_setobj(box->mg, gensym("view"), view);
  EXPECT_EQ(box->mg->g, g);
  EXPECT_EQ(box->mg->size[0], 30);

  box->mg->relative_coords = 1;
  say(box->mg, "set_source_rgb", {1.0, 0.5, 0.0});
  // For 30 x 20 a unit is 10 pixels, so this is the whole surface: 15 - 1.5 * 10 = 0 across, 10 -
  // 1 * 10 = 0 down, 30 wide and 20 high.
  say(box->mg, "rectangle", {-1.5, 1, 3, 2});
  say(box->mg, "fill");
  EXPECT_EQ(pixel(s, 0, 0).r, 255);
  EXPECT_EQ(pixel(s, 29, 19).r, 255);
  // Calls back into the owner's paint method, which the counter shows to have run once.
  say(box->mg, "parentpaint");
  EXPECT_EQ(box->painted, 1);
  say(box->mg, "clear_surface");
  EXPECT_EQ(pixel(s, 0, 0).r, 255) << "a borrowed context's surface is not the object's to clear";
  // The drawing object goes before its owner, and neither the borrowed context nor its surface
  // goes with it; the fixture releases those.
  object_free(box->mg);
  EXPECT_EQ(jgraphics_image_surface_get_width(s), 30) << "the box's surface outlives its drawing object";
  freeobject(&box->ob);
}

TEST_F(Mgraphics, MainRoadPicture) {
  // Relative coordinates, a gradient pattern and an SVG, for a newcomer to open.
  t_mgraphics *x = mg({240, 160});
  x->relative_coords = 1;
  // Patterns stay in pixels: the centre of 240 x 160.
  t_atom rv = ask(x, "pattern_create_linear", {0, 0, 240, 160});
  auto *pattern = static_cast<t_object *>(atom_getobj(&rv));
  say(pattern, "add_color_stop_rgba", {0, 1.0, 0.9, 0.3, 1.0});
  say(pattern, "add_color_stop_rgba", {1, 0.2, 0.1, 0.5, 1.0});
  say(x, "set_source", {pattern});
  // A unit is 80 pixels here, so the rectangle covers all of 240 x 160.
  say(x, "rectangle", {-1.5, 1, 3, 2});
  say(x, "fill");
  say(x, "set_source_rgba", {1.0, 1.0, 1.0, 0.8});
  say(x, "set_line_width", {0.04});
  // 0.6 units are 48 pixels, which puts the top of the ring at y 80 - 48 = 32, the row checked
  // below. The pen of 0.04 units is about 3 pixels wide.
  say(x, "arc", {0, 0, 0.6, 0, 2 * M_PI});
  say(x, "stroke");
  // Read as pixels, 60 x 60 at (90, 50) is centred on (120, 80), the middle of the picture.
  say(x, "svg_render", {kSvg.c_str(), 90, 50, 60, 60, 0.7});
  zel::test::savePicture(x->surface, "mgraphics.png");
  EXPECT_GT(pixel(x->surface, 120, 80).b, 100) << "the SVG in the middle";
  EXPECT_GT(pixel(x->surface, 120, 32).r, 200) << "the ring one radius above the centre";
  EXPECT_EQ(pixel(x->surface, 2, 2).a, 255);
  // Green falls from 0.9 to 0.1 along the diagonal, roughly 230 to 26, so a difference of 100
  // leaves ample room.
  EXPECT_GT(pixel(x->surface, 2, 2).g, pixel(x->surface, 237, 157).g + 100) << "the gradient from corner to corner";
  freeobject(pattern);
}

}  // namespace
