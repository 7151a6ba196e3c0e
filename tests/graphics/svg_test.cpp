// SVG images: placement into a rectangle, the transforms each draw call
// follows, the view box, sizes, the cache of named files, recolouring, and
// the files and documents that give nothing.

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/DrawableRemapper.h"
#include "graphics/jsvg_internal.h"
#include "tests/graphics/graphics_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "tests/support/test_console.h"
#include "zel/path.h"

namespace {

using zel::test::Graphics;
using zel::test::pixel;
using zel::test::Rgba8;

// Drawables are components: the test thread is JUCE's message thread.
class JuceGui : public ::testing::Environment {
 public:
  // JUCE starts here rather than in a static initialiser, because googletest runs an environment's
  // SetUp after main has begun and before the first test.
  void SetUp() override { gui_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
  void TearDown() override {
    // The graphics layer shuts down while JUCE is still initialised; resetting gui_ first would
    // leave that shutdown running without JUCE.
    jgraphics_shutdown();
    gui_.reset();
  }

 private:
  std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui_;
};
::testing::Environment *const g_gui = ::testing::AddGlobalTestEnvironment(new JuceGui);

// Pixels compare exactly, alpha included, so kClear matches only a spot where nothing was drawn.
const Rgba8 kClear{0, 0, 0, 0}, kRed{255, 0, 0, 255};

// The size serves as width, height and view box alike, so one user unit is one pixel and
// coordinates in the body can be read directly as pixels. The body is inserted unescaped and must
// be well-formed markup.
std::string svgText(const std::string &body, const char *size = "200") {
  return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"") + size + "\" height=\"" + size +
         "\" viewBox=\"0 0 " + size + " " + size + "\">" + body + "</svg>";
}

// Owns one handle and destroys it at the end of the scope, even when an assertion returns early.
// The handle may be null, since tests of refused documents wrap the null result too. A handle must
// belong to a single Svg, so don't copy one.
struct Svg {
  t_jsvg *svg;
  explicit Svg(t_jsvg *s) : svg(s) {}
  explicit Svg(const std::string &text) : svg(jsvg_create_from_xmlstring(text.c_str())) {}
  ~Svg() { jsvg_destroy(svg); }
  // Lends the handle to the C calls; ownership stays here.
  operator t_jsvg *() const { return svg; }
};

// A red rectangle whose drawn bounds are 100 x 50.
const std::string kRedBar = svgText("<rect x=\"50\" y=\"20\" width=\"100\" height=\"50\" fill=\"#ff0000\"/>");

// The 100 x 50 bar scales by min(40/100, 40/50) = 0.4 to 40 x 20. The 20 rows left over are split
// evenly, so rows 10 to 29 are red and the rest stay clear.
TEST_F(Graphics, SvgIsPlacedCentredKeepingItsAspect) {
  Svg svg(kRedBar);
  ASSERT_NE(svg.svg, nullptr);
  t_jsurface *s = surface(40, 40);
  t_rect r = {0, 0, 40, 40};
  jgraphics_draw_jsvg(context(s), svg, &r, 0, 1);
  for (int y = 0; y < 40; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(pixel(s, 20, y), (y >= 10 && y < 30) ? kRed : kClear);
  }
}

TEST_F(Graphics, TranslateMovesRenderButNotPlacedDrawing) {
  Svg svg(kRedBar);
  t_jsurface *placed = surface(40, 40), *rendered = surface(200, 100);
  t_jgraphics *a = context(placed), *b = context(rendered);
  jgraphics_translate(a, 20, 0);
  t_rect r = {0, 0, 40, 40};
  jgraphics_draw_jsvg(a, svg, &r, 0, 1);
  // The placed bar spans x 0 to 40. Had the translation by 20 applied, x = 2 would be clear.
  EXPECT_EQ(pixel(placed, 2, 20), kRed) << "the rectangle is in base coordinates";
  jgraphics_translate(b, 30, 0);
  jsvg_render(svg, b);
  // The bar runs from x 50 to 150 and the translation moves it to 80 to 180. So 60 is clear though
  // the unmoved bar covers it, and 170 is red though the unmoved bar ends before it.
  EXPECT_EQ(pixel(rendered, 60, 40), kClear);
  EXPECT_EQ(pixel(rendered, 170, 40), kRed) << "render follows the user transform";
  EXPECT_EQ(pixel(rendered, 85, 40), kRed);
}

TEST_F(Graphics, ViewBoxPlacementUsesAndClipsToTheViewBox) {
  // Drawn bounds 200 x 100; the view box is the middle 100 x 100.
  Svg svg(svgText("<rect x=\"-50\" y=\"0\" width=\"200\" height=\"100\" fill=\"#ff0000\"/>", "100"));
  t_jsurface *byBounds = surface(80, 40), *byViewBox = surface(80, 40);
  t_rect r = {0, 0, 80, 40};
  jgraphics_draw_jsvg(context(byBounds), svg, &r, 0, 1);
  // With mode 2 the 100 x 100 view box is what gets fitted: scale 0.4, 40 x 40, centred at x 20 to
  // 60. The rectangle itself would still reach from 0 to 80 at that scale, so the clear pixels at
  // 10 and 70 come from clipping, not from placement.
  jgraphics_draw_jsvg(context(byViewBox), svg, &r, 2, 1);
  EXPECT_EQ(pixel(byBounds, 10, 20), kRed);
  EXPECT_EQ(pixel(byViewBox, 10, 20), kClear) << "clipped to the view box";
  EXPECT_EQ(pixel(byViewBox, 40, 20), kRed);
  EXPECT_EQ(pixel(byViewBox, 70, 20), kClear);
}

TEST_F(Graphics, ProcessingInstructionsInsideTheDocumentAreSkipped) {
  // JUCE's own reader does not return from the first two.
  for (const char *inner : {"<?x?>", "<?x y?>\n", "<?x"}) {
    SCOPED_TRACE(inner);
    // The text and rectangle after the instruction show that reading resumes behind it. For the
    // unclosed one no further "?>" follows, so the instruction runs to the end of the document.
    const std::string text = "<?xml version=\"1.0\"?>" +
                             svgText(std::string(inner) + "text<rect width=\"200\" height=\"200\" fill=\"#ff0000\"/>");
    Svg svg(text);
    if (std::string(inner) == "<?x") {
      EXPECT_EQ(svg.svg, nullptr) << "an unclosed instruction ends the text inside the element";
      continue;
    }
    ASSERT_NE(svg.svg, nullptr);
    t_jsurface *s = surface(10, 10);
    t_rect r = {0, 0, 10, 10};
    jgraphics_draw_jsvg(context(s), svg, &r, 0, 1);
    EXPECT_EQ(pixel(s, 5, 5), kRed);
  }
}

// One document and whether it should draw. The name becomes part of the test's name, so it must be
// unique and use only letters, digits and underscores.
struct ReachCase {
  const char *name;
  std::string text;
  bool drawn;
};

class SvgReach : public Graphics, public ::testing::WithParamInterface<ReachCase> {};

// Nests the groups so that their factors multiply: two levels of 10 make the unit square 100 wide,
// four make it 10000. No single factor is large, so a check of each transform by itself would miss
// the second case.
std::string nestedScales(int levels, const char *factor) {
  std::string body;
  for (int i = 0; i < levels; ++i) body += std::string("<g transform=\"scale(") + factor + ")\">";
  body += "<rect width=\"1\" height=\"1\" fill=\"#ff0000\"/>";
  for (int i = 0; i < levels; ++i) body += "</g>";
  return svgText(body);
}

// JUCE's reader turns shapes into whole-pixel bounds as it reads them:
// numbers or transforms far beyond any drawing are refused with an error,
// while colours, names and texts holding long digit runs still draw.
TEST_P(SvgReach, DocumentsBeyondAnyDrawingsReachAreRefusedWithAnError) {
  const ReachCase c = GetParam();
  // Must exist before the document is parsed, so that it collects what the parser posts.
  zel::test::TestConsole console;
  Svg svg(c.text);
  bool reported = false;
  // Looks for one word of the message, not its full wording; a reworded error must keep "reach"
  // for the refused cases to pass.
  for (const auto &line : console.lines()) reported |= line.text.find("reach") != std::string::npos;
  if (!c.drawn) {
    EXPECT_EQ(svg.svg, nullptr);
    EXPECT_TRUE(reported) << "the refusal says why";
    return;
  }
  ASSERT_NE(svg.svg, nullptr);
  // An accepted document must also be silent about reach, not merely draw.
  EXPECT_FALSE(reported);
  t_jsurface *s = surface(10, 10);
  t_rect r = {0, 0, 10, 10};
  jgraphics_draw_jsvg(context(s), svg, &r, 0, 1);
  EXPECT_EQ(pixel(s, 5, 5), kRed);
}

// The refused cases put the excess in different places: the view box origin, path data, a style
// property, multiplied scales, a skew whose tangent is about 57296, and a view box magnified 200 /
// 0.0001 = 2000000 times. The last two cases guard against refusing too much.
INSTANTIATE_TEST_SUITE_P(
    Svg, SvgReach,
    ::testing::Values(
        ReachCase{"huge_view_box_offset",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\" "
                  "viewBox=\"0 5555555555555555555555 20 20\"><rect width=\"20\" height=\"20\" fill=\"#ff0000\"/></svg>",
                  false},
        ReachCase{"huge_path_coordinate", svgText("<path d=\"M0 0L1e30 0L0 200Z\" fill=\"#ff0000\"/>"), false},
        ReachCase{"huge_stroke_in_a_style", svgText("<rect width=\"200\" height=\"200\" style=\"stroke-width:9e9\"/>"), false},
        ReachCase{"scales_multiplying_down_the_tree", nestedScales(4, "10"), false},
        ReachCase{"a_skew_near_a_right_angle", svgText("<g transform=\"skewX(89.999)\"><rect width=\"1\" height=\"1\"/></g>"), false},
        ReachCase{"a_view_box_magnified_without_measure",
                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"200\" viewBox=\"0 0 0.0001 0.0001\">"
                  "<rect width=\"0.0001\" height=\"0.0001\" fill=\"#ff0000\"/></svg>",
                  false},
        ReachCase{"scales_within_reach", nestedScales(2, "10"), true},
        ReachCase{"digits_in_colours_names_and_texts",
                  svgText("<defs><linearGradient id=\"g12345678\"><stop offset=\"0\" stop-color=\"#123456\"/></linearGradient></defs>"
                          "<rect id=\"r99999999\" width=\"200\" height=\"200\" fill=\"#ff0000\"/>"
                          "<text x=\"0\" y=\"0\" font-size=\"1\">call 0123456789</text>"),
                  true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Graphics, SizesOfParsedAndUnparsableSvgs) {
  Svg svg(kRedBar);
  // Start values that no size can have, so a call that wrote nothing would show.
  double w = -1, h = -1;
  jsvg_get_size(svg, &w, &h);
  // The size is the far edge of the drawn bounds measured from the origin, not their extent: 50 +
  // 100 = 150 and 20 + 50 = 70.
  EXPECT_EQ(w, 150) << "the drawn bounds' right edge";
  EXPECT_EQ(h, 70);
  Svg notSvg("<html><body/></html>");
  ASSERT_NE(notSvg.svg, nullptr) << "a document element, but nothing to draw";
  // w and h still hold 150 and 70 here, so the zeros prove that the call writes them even with
  // nothing to draw.
  jsvg_get_size(notSvg, &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  t_rect r = {0, 0, 10, 10};
  t_jsurface *s = surface(10, 10);
  jgraphics_draw_jsvg(context(s), notSvg, &r, 0, 1);
  EXPECT_EQ(pixel(s, 5, 5), kClear);
  EXPECT_EQ(jsvg_create_from_xmlstring("not xml at all"), nullptr);
  EXPECT_EQ(jsvg_create_from_xmlstring(nullptr), nullptr);
  // Damaged UTF-8 is refused before JUCE reads it: a lone continuation
  // byte, and overlong forms, which JUCE sizes by decoding and copies whole.
  for (const char *bad : {"a\x80", "a\xC1\xBE", "a\xE0\x81\xBE", "a\xF0\x80\x81\xBE"}) {
    SCOPED_TRACE(bad);
    // Apart from the bytes in the title the document is well formed, so the null result can only
    // come from the encoding.
    const std::string text =
        std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><title>") + bad + "</title></svg>";
    EXPECT_EQ(jsvg_create_from_xmlstring(text.c_str()), nullptr);
  }
}

TEST_F(Graphics, DocumentsDeclaringEntitiesOrExternalFilesAreNotExpanded) {
  // Entity b would expand to four times ten letters. The document is refused as a whole instead of
  // being drawn without its text.
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>" +
      svgText("<text>&b;</text>");
  EXPECT_EQ(jsvg_create_from_xmlstring(laughs.c_str()), nullptr);
  // A document type that only names an external file declares no entities itself, so this document
  // is accepted.
  const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE svg SYSTEM \"/etc/passwd\">" +
                               svgText("<rect width=\"10\" height=\"10\" fill=\"#ff0000\"/>") ;
  Svg svg(external);
  ASSERT_NE(svg.svg, nullptr) << "the document itself still draws";
  t_jsurface *s = surface(200, 200);
  jsvg_render(svg, context(s));
  EXPECT_EQ(pixel(s, 5, 5), kRed);
}

// open and close are each repeated depth times around a rectangle; close is empty where open
// already closes itself.
struct NestingCase {
  const char *name;
  int depth;
  const char *open, *close;  // one level
  bool drawn;
};

class SvgNesting : public Graphics, public ::testing::WithParamInterface<NestingCase> {};

// Deep documents are refused with a console error before JUCE's recursive
// reader sees them; ones within the bound still draw.
TEST_P(SvgNesting, DeepDocumentsAreRefusedWithAnError) {
  const NestingCase c = GetParam();
  std::string body;
  for (int i = 0; i < c.depth; ++i) body += c.open;
  // The rectangle sits at the innermost level, so drawing it proves that the whole depth was read.
  body += "<rect width=\"200\" height=\"200\" fill=\"#ff0000\"/>";
  for (int i = 0; i < c.depth; ++i) body += c.close;
  zel::test::TestConsole console;
  Svg svg(svgText(body));
  bool reported = false;
  // Only the word "nested" is matched, so a reworded error must keep it.
  for (const auto &line : console.lines()) reported |= line.text.find("nested") != std::string::npos;
  if (!c.drawn) {
    EXPECT_EQ(svg.svg, nullptr);
    EXPECT_TRUE(reported) << "the refusal says why";
    return;
  }
  ASSERT_NE(svg.svg, nullptr);
  EXPECT_FALSE(reported);
  t_jsurface *s = surface(10, 10);
  t_rect r = {0, 0, 10, 10};
  jgraphics_draw_jsvg(context(s), svg, &r, 0, 1);
  EXPECT_EQ(pixel(s, 5, 5), kRed);
}

// The cases also pin down how levels are counted. A ">" or "/" inside quotes must neither end a
// tag nor make it look self-closed. Counting the commented tags would give 400 levels instead of
// 100, and the 400 self-closed groups are siblings, one level deep.
INSTANTIATE_TEST_SUITE_P(
    Svg, SvgNesting,
    ::testing::Values(NestingCase{"shallow_groups", 100, "<g>", "</g>", true},
                      NestingCase{"deep_groups", 50000, "<g>", "</g>", false},
                      NestingCase{"deep_groups_with_attributes", 2000, "<g id=\"a>b\" class='/'>", "</g>", false},
                      NestingCase{"commented_tags_do_not_count", 100, "<g><!-- <g><g><g> -->", "</g>", true},
                      NestingCase{"self_closed_siblings_do_not_count", 400, "<g/>", "", true}),
    [](const auto &info) { return std::string(info.param.name); });

// Paths that end in a command without its number: the reader stops at the
// end of the text and keeps the segments before.
TEST_F(Graphics, PathsEndingInABareCommandKeepTheirSegments) {
  // Each path closes a full square before the bare command, covering the horizontal and vertical
  // commands in relative and absolute form, with and without a space before them.
  for (const char *d : {"M0 0h200v200h-200zv", "M0 0h200v200h-200z h", "M0 0H200V200H0Z V", "M0 0h200v200h-200z H"}) {
    SCOPED_TRACE(d);
    Svg svg(svgText(std::string("<path fill=\"#ff0000\" d=\"") + d + "\"/>"));
    ASSERT_NE(svg.svg, nullptr);
    t_jsurface *s = surface(10, 10);
    t_rect r = {0, 0, 10, 10};
    jgraphics_draw_jsvg(context(s), svg, &r, 0, 1);
    EXPECT_EQ(pixel(s, 5, 5), kRed);
  }
}

// Three shapes: a black fill, a dark grey fill, a black stroke round a
// transparent inside, and a green fill.
const std::string kShapes = svgText(
    "<rect x=\"0\" y=\"0\" width=\"20\" height=\"20\" fill=\"#000000\"/>"
    "<rect x=\"30\" y=\"0\" width=\"20\" height=\"20\" fill=\"#202020\"/>"
    "<rect x=\"62\" y=\"2\" width=\"16\" height=\"16\" fill=\"none\" stroke=\"#000000\" stroke-width=\"4\"/>"
    "<rect x=\"90\" y=\"0\" width=\"20\" height=\"20\" fill=\"#00ff00\"/>",
    "120");

// Renders a recoloured copy through g, which must be a context of s, and returns one pixel. The
// copy belongs to the caller and is destroyed here, while the remap stays with the test. The check
// is EXPECT because ASSERT cannot be used in a function that returns a value.
Rgba8 recoloured(t_jsvg_remap *remap, int x, int y, t_jsurface *s, t_jgraphics *g) {
  t_jsvg *out = nullptr;
  jsvg_remap_perform(remap, &out);
  EXPECT_NE(out, nullptr);
  jsvg_render(out, g);
  jsvg_destroy(out);
  return pixel(s, x, y);
}

TEST_F(Graphics, MapEntryForBlackRecoloursOnlyExactBlack) {
  Svg svg(kShapes);
  t_jsvg_remap *remap = jsvg_remap_create(svg);
  const t_jrgba black = {0, 0, 0, 1}, red = {1, 0, 0, 1};
  jsvg_remap_addcolor(remap, &black, &red);
  t_jsurface *s = surface(120, 120);
  recoloured(remap, 0, 0, s, context(s));
  zel::test::savePicture(s, "svg_remap.png");
  EXPECT_EQ(pixel(s, 10, 10), kRed) << "black fill";
  EXPECT_EQ(pixel(s, 40, 10), (Rgba8{32, 32, 32, 255})) << "dark grey fill";
  // The stroke is 4 wide and centred on the edge at x = 62, so it covers 60 to 64; x = 70 lies in
  // the unfilled inside.
  EXPECT_EQ(pixel(s, 62, 10), kRed) << "black stroke";
  EXPECT_EQ(pixel(s, 70, 10), kClear) << "transparent inside";
  EXPECT_EQ(pixel(s, 100, 10), (Rgba8{0, 255, 0, 255}));
  jsvg_remap_destroy(remap);
  jsvg_remap_destroy(nullptr);
}

// No source colour is named, so the grey, black and green shapes all turn blue. A fill of "none"
// must stay empty, otherwise x = 70 would be blue too.
TEST_F(Graphics, SingleColourTakesEverySolidColourButTransparentOnes) {
  Svg svg(kShapes);
  t_jsvg_remap *remap = jsvg_remap_create(svg);
  const t_jrgba blue = {0, 0, 1, 1};
  jsvg_remap_addsinglecolor(remap, &blue);
  t_jsurface *s = surface(120, 120);
  recoloured(remap, 0, 0, s, context(s));
  const Rgba8 kBlue{0, 0, 255, 255};
  for (int x : {10, 40, 62, 100}) EXPECT_EQ(pixel(s, x, 10), kBlue) << x;
  EXPECT_EQ(pixel(s, 70, 10), kClear);
  jsvg_remap_destroy(remap);
}

TEST_F(Graphics, RemapOutlivesItsSvg) {
  auto *svg = jsvg_create_from_xmlstring(kShapes.c_str());
  t_jsvg_remap *remap = jsvg_remap_create(svg);
  // The SVG goes before any colour is added or the remap performed, so the remap must not depend
  // on the caller's handle.
  jsvg_destroy(svg);
  const t_jrgba black = {0, 0, 0, 1}, red = {1, 0, 0, 1};
  jsvg_remap_addcolor(remap, &black, &red);
  t_jsurface *s = surface(120, 120);
  recoloured(remap, 0, 0, s, context(s));
  EXPECT_EQ(pixel(s, 10, 10), kRed);
  jsvg_remap_destroy(remap);
}

TEST_F(Graphics, GradientChangesOnlyItsMappedStops) {
  // Gradient remapping is called directly, with no drawable behind it.
  DrawableRemapper remapper(nullptr);
  remapper.setMapColor(juce::Colours::black, juce::Colours::red);
  // A single colour is set as well, to show that it leaves gradient stops alone: the grey and
  // white stops below keep their colours.
  remapper.setSingleMapColor(juce::Colours::blue);
  juce::ColourGradient gradient(juce::Colours::black, 0, 0, juce::Colours::white, 100, 0, false);
  gradient.addColour(0.5, juce::Colour(0xff202020));
  const juce::ColourGradient out = remapper.getRemappedGradient(gradient);
  ASSERT_EQ(out.getNumColours(), 3);
  EXPECT_EQ(out.getColour(0), juce::Colour(0xffff0000));
  EXPECT_EQ(out.getColour(1), juce::Colour(0xff202020));
  EXPECT_EQ(out.getColour(2), juce::Colours::white);

  Svg svg(svgText("<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#000000\"/>"
                  "<stop offset=\"1\" stop-color=\"#ffffff\"/></linearGradient></defs>"
                  "<rect x=\"0\" y=\"0\" width=\"100\" height=\"10\" fill=\"url(#g)\"/>",
                  "100"));
  t_jsvg_remap *remap = jsvg_remap_create(svg);
  const t_jrgba black = {0, 0, 0, 1}, red = {1, 0, 0, 1};
  jsvg_remap_addcolor(remap, &black, &red);
  t_jsurface *s = surface(100, 10);
  recoloured(remap, 0, 0, s, context(s));
  // Pixel centres lie slightly inside the gradient's ends. At x = 1 the blend is about 1.5%
  // towards white, giving a green near 4, so the checks allow a margin.
  EXPECT_GT(pixel(s, 1, 5).r, 245);
  EXPECT_LT(pixel(s, 1, 5).g, 10) << "the black end is red";
  EXPECT_GT(pixel(s, 98, 5).g, 245) << "the white end stays white";
  jsvg_remap_destroy(remap);
}

// Gives each test a file world with an "icons" folder as the default path, so that files can be
// loaded by name alone.
class SvgFiles : public zel::test::PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ASSERT_EQ(obex_init(), KERR_NONE);
    startPaths();
    mkdirs("icons");
    folder_ = id("icons");
    // Folder ids are negative in this world; a failed lookup stops the test here.
    ASSERT_LT(folder_, 0);
    path_setdefault(folder_, 0);
  }
  void TearDown() override {
    // Graphics shuts down before the file world underneath it is taken apart.
    jgraphics_shutdown();
    PathWorld::TearDown();
  }
  short folder_ = 0;
};

TEST_F(SvgFiles, LoadingAFileAndTheFilesThatGiveNothing) {
  touch("icons/bar.svg", kRedBar);
  touch("icons/junk.svg", "this is not xml");
  zel::test::TestConsole console;
  Svg bar(jsvg_create_from_file("bar.svg", folder_));
  ASSERT_NE(bar.svg, nullptr);
  EXPECT_EQ(jsvg_create_from_file("junk.svg", folder_), nullptr);
  // take() also empties the console, so each case below sees only its own line.
  EXPECT_TRUE(console.take().empty()) << "an unparsable file posts nothing";

  const struct {
    const char *name;
    short path;
    const char *message;
  } cases[] = {
      {"missing.svg", folder_, "jsvg_create_from_file: can't get pathname"},
      {"missing.svg", 31000, "jsvg_create_from_file: unable to write temp file"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.message);
    Svg none(jsvg_create_from_file(c.name, c.path));
    EXPECT_EQ(none.svg, nullptr);
    const auto lines = console.take();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, c.message);
  }
}

TEST_F(SvgFiles, CacheGivesTheSameSvgUntilUncached) {
  touch("icons/icon.svg", kRedBar);
  // Plain pointers rather than Svg, because the cache holds these pictures and the test must not
  // destroy them.
  t_jsvg *first = nullptr, *second = nullptr;
  jsvg_load_cached(gensym("icon.svg"), &first);
  ASSERT_NE(first, nullptr);
  jsvg_load_cached(gensym("icon.svg"), &second);
  EXPECT_EQ(first, second);
  juce::Drawable *drawable = nullptr;
  jsvg_load_drawable(gensym("icon.svg"), &drawable);
  EXPECT_EQ(drawable, first->drawable.get());

  // The new file differs in measured width, 10 against 150, which tells a cached picture from a
  // fresh one. The document's own 64 does not count.
  touch("icons/icon.svg", svgText("<rect width=\"10\" height=\"10\"/>", "64"));
  jsvg_load_cached(gensym("icon.svg"), &second);
  double w = 0;
  // The height may be null when only the width is wanted.
  jsvg_get_size(second, &w, nullptr);
  EXPECT_EQ(w, 150) << "still the cached picture";
  jsvg_uncache_drawable(gensym("icon.svg"));
  t_jsvg *third = nullptr;
  jsvg_load_cached(gensym("icon.svg"), &third);
  ASSERT_NE(third, nullptr);
  jsvg_get_size(third, &w, nullptr);
  EXPECT_EQ(w, 10) << "read from the file again";

  // A non-null marker, so that even a null written on failure would be noticed. It is only
  // compared, not dereferenced.
  t_jsvg *none = reinterpret_cast<t_jsvg *>(0x1);
  jsvg_load_cached(gensym("absent.svg"), &none);
  EXPECT_EQ(none, reinterpret_cast<t_jsvg *>(0x1)) << "left unchanged";
}

}  // namespace
