// The layout parser: source texts and the runs and links they hand to the
// hypertext view, read back from the view.
#include <gtest/gtest.h>

#include "tests/support/faces.h"
#include "tests/support/ui_support.h"
#include "tests/texteditor/markup/markup_testing.h"
#include "tests/texteditor/markup/runs_testing.h"
#include "texteditor/markup/layout.h"
#include "zel/hashtab.h"
#include "zel/sysmem.h"

namespace zel::test::markup {
namespace {

// Feeds small source texts to the "layout" object and compares what the hypertext view then holds
// with a list of expected runs. The fixture makes one view and a table of three defined elements;
// lay() drives a fresh layout object over them and frees it, so results are read from the view,
// not from the parser. runsOf() turns the view's attributed string into Run values, which
// expectRuns() matches with Want values by position. View and table serve all layouts within a
// test, so each lay() is expected to replace the runs of the one before.
constexpr const char *kFace = "Liberation Sans";

// The defaults describe text without tags as lay() sets it up: 12 points, opaque black, the
// initial face. A Want made from its text alone therefore matches unstyled text, and a test states
// just what differs.
struct Want {
  std::string text;
  bool bold = false, italic = false, underline = false;
  std::string face = kFace;
  float points = 12;
  juce::uint32 argb = 0xff000000;
  std::string target = "", title = "";
  bool link = false;
};

Want plain(const std::string &t) { return Want{t}; }
Want bold(const std::string &t) {
  Want w{t};
  w.bold = true;
  return w;
}
// Underline and opaque blue match the setlinkstyle arguments that lay() sends. Bold is a separate
// argument because it follows linkbold: the row with a link inside <b> expects a run that is not
// bold.
Want link(const std::string &t, const std::string &target, const std::string &title = "", bool b = false) {
  Want w{t};
  w.link = true;
  w.target = target;
  w.title = title;
  w.underline = true;
  w.bold = b;
  w.argb = 0xff0000ff;
  return w;
}

struct Case {
  const char *name;
  std::string source;
  bool linkbold;
  std::vector<Want> runs;
};

class Layout : public MarkupTest {
 protected:
  void SetUp() override {
    MarkupTest::SetUp();
    // Heights and face names are compared later, so a substituted font would make the runs differ
    // for reasons that have nothing to do with the parser.
    for (const char *face : {kFace, "Liberation Serif"}) ASSERT_TRUE(zel::test::faceInstalled(face));
    view = std::make_unique<MarkupComponent>(nullptr, false);
    view->setSize(400, 300);
    elements = hashtab_new(59);
    // An alpha of 0 means the element brings no colour of its own: the "o" run is expected in the
    // link blue, while "m", with alpha 1, turns its text red.
    const t_jrgba none{0, 0, 0, 0}, red{1, 0, 0, 1};
    // Of the numbers after the pattern, the first makes the element a link, the second bold and
    // the third italic, as the expected runs for "o", "m" and "f" show.
    hashtab_storeflags(elements, gensym("o"),
                       reinterpret_cast<t_object *>(element_new(gensym("o"), gensym("object %s"), 1, 1, 0, 0, &none)), 1);
    hashtab_storeflags(elements, gensym("m"),
                       reinterpret_cast<t_object *>(element_new(gensym("m"), gensym("unused"), 0, 0, 1, 0, &red)), 1);
    hashtab_storeflags(elements, gensym("f"),
                       reinterpret_cast<t_object *>(element_new(gensym("f"), gensym("%n%s%s"), 1, 0, 0, 0, &none)), 1);
  }
  void TearDown() override {
    // The keys must be the ones stored in SetUp. The table is the one place that holds the element
    // pointers, so they are looked up and freed before the table goes.
    for (const char *k : {"o", "m", "f"}) {
      t_object *e = nullptr;
      hashtab_lookup(elements, gensym(k), &e);
      sysmem_freeptr(e);
    }
    hashtab_chuck(elements);
    view.reset();
    MarkupTest::TearDown();
  }

  // One layout of the source; true when it parsed.
  bool lay(const std::string &source, bool linkbold = false, t_jrgba text = {0, 0, 0, 1}) {
    // A new object for each call keeps parser state and open styles of an earlier source, even one
    // that failed half way, out of this layout.
    auto *l = static_cast<t_layout *>(object_new(gensym("nobox"), gensym("layout")));
    if (!l) return false;
    const t_jrgba blue{0, 0, 1, 1};
    object_method(l, gensym("setcomponent"), view.get());
    // object_method passes its arguments untyped, so plain numbers are widened to pointer size and
    // structures go by address. Both text and blue live until the object is freed.
    object_method(l, gensym("setinitialfont"), gensym(kFace), (void *)(intptr_t)12, &text);
    object_method(l, gensym("setlinkstyle"), (void *)(intptr_t)(linkbold ? 1 : 0), (void *)(intptr_t)1, &blue);
    object_method(l, gensym("initparsing"), source.c_str(), elements);
    const bool ok = object_method(l, gensym("parse")) != nullptr;
    // The line is read through l and so has to be fetched before freeobject. It is 0 after a
    // successful parse.
    line = ok ? 0 : (long)XML_GetCurrentLineNumber(l->parser);
    freeobject(&l->ob);
    return ok;
  }

  std::unique_ptr<MarkupComponent> view;
  t_hashtab *elements = nullptr;
  long line = 0;
};

void expectRuns(const std::vector<Run> &got, const std::vector<Want> &want, const char *name) {
  // A fatal failure here leaves just this function, which keeps the index into got within range
  // while the caller goes on to its next case.
  ASSERT_EQ(got.size(), want.size()) << name;
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(std::string(name) + ", run " + std::to_string(i) + " \"" + want[i].text + "\"");
    EXPECT_EQ(got[i].text, want[i].text);
    EXPECT_EQ(got[i].bold, want[i].bold);
    EXPECT_EQ(got[i].italic, want[i].italic);
    EXPECT_EQ(got[i].underline, want[i].underline);
    EXPECT_EQ(got[i].face, want[i].face);
    // Want gives points but the view reports font height, so heightAt() converts before the
    // comparison; the tolerance absorbs float rounding.
    EXPECT_NEAR(got[i].height, heightAt(want[i].face, want[i].points), 0.01);
    EXPECT_EQ(got[i].colour.getARGB(), want[i].argb) << got[i].colour.toDisplayString(true);
    EXPECT_EQ(got[i].link, want[i].link);
    EXPECT_EQ(got[i].target, want[i].target);
    EXPECT_EQ(got[i].title, want[i].title);
  }
}

TEST_F(Layout, SourceTextsGiveTheirRunsAndLinks) {
  Want serifIn{"in"};
  serifIn.face = "Liberation Serif";
  serifIn.points = 20;
  Want blue{"blue"};
  blue.argb = 0xff0000ff;
  Want italicRed{"word"};
  italicRed.italic = true;
  italicRed.argb = 0xffff0000;
  Want object = link("metro", "object metro");
  object.bold = true;
  object.underline = false;
  object.argb = 0xff0000ff;
  // The element's pattern is "%n%s%s". The text "x" replaces the first %s alone, and %n and the
  // second %s stay as plain characters, giving "%nx%s".
  Want pattern = link("x", "%nx%s");
  pattern.underline = false;
  // Some rows hold less obvious rules. A five-character colour leaves the text black, <br/>
  // arrives as a carriage return, and a link tag's target keeps the tag name, quotes the value and
  // ends in a blank. In the white space row the first gap folds to one blank, the line break with
  // its indent to two.
  const std::vector<Case> cases = {
      {"bold word", "one <b>two</b> three", false, {plain("one "), bold("two"), plain(" three")}},
      {"capital tags", "<B>big</B> small", false, {bold("big"), plain(" small")}},
      {"a with capital HREF and a title, inside b",
       "<b><a HREF=\"print hello\" title=\"Say it\">hi</a></b>",
       false,
       {link("hi", "print hello", "Say it")}},
      {"a bold only with linkbold", "<a href=\"x y\">hi</a>", true, {link("hi", "x y", "", true)}},
      {"link tag with a two-word value",
       "<link name=\"two words\">go</link>",
       false,
       {link("go", "link name \"two words\" ")}},
      {"size inside face, then the initial font",
       "<font face=\"Liberation Serif\"><font size=\"20\">in</font></font> out",
       false,
       {serifIn, plain(" out")}},
      {"colour with a hash", "<font color=\"#0000ff\">blue</font>", false, {blue}},
      {"colour of five characters", "<font color=\"#0000f\">dark</font>", false, {plain("dark")}},
      {"line break and text after the last tag", "a<br/>b", false, {plain("a\rb")}},
      {"entities and numeric references", "&amp; &lt; &gt; &#0060; &#0038; &#0062;", false,
       {plain("& < > < & >")}},
      {"white space folds", "x   \t y\n    z", false, {plain("x y  z")}},
      {"defined link element", "<o>metro</o>", false, {object}},
      {"defined element trims trailing blanks", "<m>word   </m>", false, {italicRed}},
      {"a pattern is not a format", "<f>x</f>", false, {pattern}},
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(lay(c.source, c.linkbold)) << c.name;
    expectRuns(runsOf(*view->getLayout()), c.runs, c.name);
  }
}

TEST_F(Layout, AColourOfSixCharactersThatAreNotHexDigitsInheritsTheColour) {
  ASSERT_TRUE(lay("<font color=\"#00ff00\"><font color=\"zz00zz\">g</font></font>"));
  const auto runs = runsOf(*view->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  // The middle pair of "zz00zz" is a valid 00, so a reader taking the pairs one by one would lose
  // the green. The full green of the outer tag shows that the whole value is ignored.
  EXPECT_EQ(runs[0].colour.getARGB(), 0xff00ff00u);
}

TEST_F(Layout, TheInitialColourIsTheTextColour) {
  ASSERT_TRUE(lay("plain", false, t_jrgba{0.5, 0, 0, 1}));
  const auto runs = runsOf(*view->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  // Half of 255 is 127.5, expected to round up to 128, not to be cut to 127.
  EXPECT_EQ(runs[0].colour.getRed(), 128);
}

TEST_F(Layout, AnUnbalancedTagStopsWithTheSourceLineAndKeepsWhatCameBefore) {
  EXPECT_FALSE(lay("one\ntwo <b>three\nfour</i> five"));
  // The stray </i> stands on the third source line. "three four" had been read by then, but the
  // view holds just the run that the <b> tag ended.
  EXPECT_EQ(line, 3);
  const auto runs = runsOf(*view->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, "one two ") << "the line break is one blank";
}

TEST_F(Layout, ALongParagraphIsKeptWhole) {
  // Each word takes 7 bytes, as the accented letter needs two, so the loop ends at 1429 words and
  // 10003 bytes. A cut at a fixed byte count could fall inside a letter and would show in the
  // comparison.
  std::string words;
  while (words.size() < 10000) words += "word\xc3\xa9 ";
  ASSERT_TRUE(lay("<i>" + words + "</i>"));
  const auto runs = runsOf(*view->getLayout());
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].text, words);
  std::string target(5000, 't');
  ASSERT_TRUE(lay("<a href=\"" + target + "\">" + words + "</a>"));
  ASSERT_EQ(view->getLayout()->getNumLinks(), 1);
  EXPECT_EQ(view->getLayout()->getLink(0)->target.toStdString(), target);
  EXPECT_EQ(view->getLayout()->getLink(0)->text.toStdString(), words);
}

TEST_F(Layout, AnAWithoutHrefDoesNotTakeThePreviousTarget) {
  ASSERT_TRUE(lay("<a href=\"first\">one</a> <a>two</a>"));
  // The second <a> still counts as a link; it merely has an empty target.
  ASSERT_EQ(view->getLayout()->getNumLinks(), 2);
  EXPECT_EQ(view->getLayout()->getLink(1)->target.toStdString(), "");
}

// Each font tag takes what it leaves out from the tags around it, and a
// closing tag gives back the style of the one below, at any depth.
TEST_F(Layout, NestedFontTagsInheritAndCloseBackToTheStyleBelow) {
  auto styled = [](const std::string &t, const std::string &face, float points, juce::uint32 argb) {
    Want w{t};
    w.face = face;
    w.points = points;
    w.argb = argb;
    return w;
  };
  const std::string serif = "Liberation Serif";
  ASSERT_TRUE(lay("<font color=\"#ff0000\">r <font size=\"20\">s <font face=\"Liberation Serif\">t "
                  "<font color=\"#00ff00\">g </font>u </font>v </font>w </font>x"));
  expectRuns(runsOf(*view->getLayout()),
             {styled("r ", kFace, 12, 0xffff0000), styled("s ", kFace, 20, 0xffff0000),
              styled("t ", serif, 20, 0xffff0000), styled("g ", serif, 20, 0xff00ff00),
              styled("u ", serif, 20, 0xffff0000), styled("v ", kFace, 20, 0xffff0000),
              styled("w ", kFace, 12, 0xffff0000), plain("x")},
             "nested");

  // Deep: a colour at the bottom, a size half way up, thousands of bare
  // tags between, then every tag closed again.
  constexpr int kDepth = 3000;
  std::string deep = "<font color=\"#0000ff\">";
  // The size tag is the one at i = 1500, so 1500 of the 3000 tags, itself included, lie above the
  // first half. Closing 1500 returns "half " to 12 points, and closing the rest leaves the bottom
  // tag's blue. "half " and "blue " then share one style and come back as a single run.
  for (int i = 0; i < kDepth; ++i) deep += i == kDepth / 2 ? "<font size=\"30\">" : "<font>";
  deep += "in ";
  for (int i = 0; i < kDepth / 2; ++i) deep += "</font>";
  deep += "half ";
  for (int i = 0; i < kDepth / 2; ++i) deep += "</font>";
  deep += "blue </font>out";
  ASSERT_TRUE(lay(deep));
  expectRuns(runsOf(*view->getLayout()),
             {styled("in ", kFace, 30, 0xff0000ff), styled("half blue ", kFace, 12, 0xff0000ff),
              plain("out")},
             "deep");
}

}  // namespace
}  // namespace zel::test::markup
