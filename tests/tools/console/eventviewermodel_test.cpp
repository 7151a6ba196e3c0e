// The console's event-viewer model: filters, measuring, line counts, ages
// and the messages it sends its viewer box.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/tools/console/eventviewer_testing.h"
#include "tools/console/console_links_internal.h"
#include "graphics/jgraphics_internal.h"
#include "zel/clock.h"
#include "zel/path.h"

namespace zel::test {
namespace {

using zel::console::PRCache;
using zel::console::ZelWindowEventViewerModel;

juce::Colour colourOf(t_jrgba c) { return juce_color_from_jrgba(&c); }

// The bullet with a space on either side, three characters in all. A row's measured title width
// includes it, even when the row has no name.
const juce::String kSep = juce::String(" ") + juce::String::charToString((juce::juce_wchar)0x2022) + " ";

class EventViewerModelTest : public EventViewerTest {};

// Joins the texts of the rows that passed the filter, in list order. The comma is the separator,
// so the rows used with this helper have none in their text.
std::string shown(ZelWindowEventViewerModel &m) {
  std::string out;
  for (Postrow *r : m.rows) out += std::string(out.empty() ? "" : ",") + r->text;
  return out;
}

TEST_F(EventViewerModelTest, FiltersTable) {
  Poster *x = poster(gensym("hello"));
  Poster *y = poster(gensym("y"));
  Poster *w = poster(gensym("gone"));
  t_object *reference = plain();
  // With a reference set, x's row is found by the class of the reference and not by x's own class;
  // the last two cases of the table show both sides.
  x->reference = reference;
  t_object *p1 = patcher(), *p2 = patcher();
  inBox(&x->ob, p1);
  inBox(&y->ob, p2);
  row(x, 0, "World");
  row(nullptr, 2, "HEAVY rain");
  row(y, 1, "path a//b /(/");
  row(y, 3, "help me");
  row(w, 0, "freed");
  // The row stays in the unfiltered list after its object is gone, but the class filter no longer
  // finds it: the "own class" case leaves "freed" out.
  freeobject(&w->ob);
  drainMain();

  struct Case {
    const char *name;
    juce::String text;
    // -1 lets every kind through. Any other value must match exactly, so 1 shows neither the row
    // of kind 2 nor that of kind 3.
    int kind;
    std::vector<t_object *> objects, patchers;
    std::vector<t_symbol *> classes;
    t_object *sidebar;
    const char *expected;
  };
  // Plain text is matched without regard to case, while a pattern between slashes respects it:
  // /^he/ skips "HEAVY rain". That pattern finds "World" through its object's name, "hello", and
  // "help me" through its text. Text that is no usable pattern, such as "//" or "/(/", is searched
  // for literally. The sidebar's patcher and the patcher list add up: p2 with p1 shows the rows of
  // both.
  const std::vector<Case> cases = {
      {"everything", "", -1, {}, {}, {}, nullptr, "World,HEAVY rain,path a//b /(/,help me,freed"},
      {"lower case finds upper", "heavy", -1, {}, {}, {}, nullptr, "HEAVY rain"},
      {"lower case finds upper text", "world", -1, {}, {}, {}, nullptr, "World"},
      {"anchored pattern", "/^he/", -1, {}, {}, {}, nullptr, "World,help me"},
      {"two slashes are text", "//", -1, {}, {}, {}, nullptr, "path a//b /(/"},
      {"one slash is text", "/", -1, {}, {}, {}, nullptr, "path a//b /(/"},
      {"bad pattern is text", "/(/", -1, {}, {}, {}, nullptr, "path a//b /(/"},
      {"errors only", "", 1, {}, {}, {}, nullptr, "path a//b /(/"},
      {"object list", "", -1, {&x->ob}, {}, {}, nullptr, "World"},
      {"patcher list", "", -1, {}, {p1}, {}, nullptr, "World"},
      {"sidebar and list", "", -1, {}, {p1}, {}, p2, "World,path a//b /(/,help me"},
      {"sidebar alone", "", -1, {}, {}, {}, p2, "path a//b /(/,help me"},
      {"reference class", "", -1, {}, {}, {gensym("testplain")}, nullptr, "World"},
      {"own class", "", -1, {}, {}, {gensym("testposter")}, nullptr, "path a//b /(/,help me"},
  };
  for (const Case &c : cases) {
    // A new model for each case, so that no filter carries over from the one before.
    ZelWindowEventViewerModel m(model_, &owner_->ob);
    m.kindFilter = c.kind;
    m.objectList = c.objects;
    m.patcherList = c.patchers;
    m.classList = c.classes;
    m.sidebarPatcher = c.sidebar;
    m.setTextFilter(c.text);
    m.updateData();
    EXPECT_EQ(shown(m), c.expected) << c.name;
    // Each shown row needs its own line count, since the two lists are read by the same index.
    EXPECT_EQ(m.rows.size(), m.lineCounts.size()) << c.name;
  }
}

TEST_F(EventViewerModelTest, APatternOverItsMatchLimitsIsNoMatchAndOneError) {
  // Both texts are a long run of one letter with a different last letter. The nested repeat in the
  // pattern can split the run in exponentially many ways, all of which fail at the end, so
  // matching runs into the limit.
  row(nullptr, 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab");
  row(nullptr, 0, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaac");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  // The error is posted to the global model, not to the private one under test, so the count is
  // taken there.
  const size_t before = globalModel()->state->rows.size();
  m.setTextFilter("/^(a+)+$/");
  // The pattern itself compiled, so the empty list comes from the match limit and not from a fall
  // back to plain text.
  ASSERT_NE(m.regularExpression, nullptr);
  EXPECT_TRUE(m.rows.empty());
  drainMain();
  // Two rows went over the limit, yet only one error is posted.
  EXPECT_EQ(globalModel()->state->rows.size(), before + 1);
}

TEST_F(EventViewerModelTest, IncrementalAddLooksFromExamined) {
  for (const char *t : {"a", "b", "c", "d"}) row(nullptr, 0, t);
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  // Moves the mark by hand: the rows at index 0 and 1 count as already seen, so only "c" and "d"
  // are looked at, and the mark ends at 4, the number of rows in the console.
  m.examined = 2;
  m.addIncrementally();
  EXPECT_EQ(shown(m), "c,d");
  EXPECT_EQ(m.examined, 4);
}

TEST_F(EventViewerModelTest, TitleWidthIsMeasuredOncePerName) {
  Poster *p = poster(gensym("osc"));
  row(p, 0, "one");
  row(p, 0, "two");
  Postrow *bare = row(nullptr, 0, "three");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  const juce::Font bold = m.font.withStyle(juce::Font::bold);
  // Three rows but two entries: one for "osc", shared by two rows, and one for the row without a
  // name. The size is checked before the lookup below, because operator[] would add a missing
  // entry.
  ASSERT_EQ(m.titleWidths.size(), 2u);
  EXPECT_FLOAT_EQ(m.titleWidths[gensym("osc")], bold.getStringWidthFloat("osc") + bold.getStringWidthFloat(kSep));
  // Without a name the title is the separator alone.
  EXPECT_FLOAT_EQ(m.measurements[bare].titleWidth, bold.getStringWidthFloat(kSep));
}

TEST_F(EventViewerModelTest, DeviceAndBadgeAddTheirParts) {
  Poster *p = poster(gensym("osc"));
  Postrow *plainRow = row(p, 0, "one");
  Postrow *withDevice = row(p, 0, "two");
  // Set on the row directly, before updateData, so that it is there when the row is measured.
  withDevice->devicename = gensym("dev");
  Postrow *withBadge = row(p, 0, "three", 3);
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  const juce::Font bold = m.font.withStyle(juce::Font::bold);
  const float base = m.measurements[plainRow].titleWidth;
  EXPECT_FLOAT_EQ(m.measurements[withDevice].titleWidth,
                  base + bold.getStringWidthFloat("dev") + bold.getStringWidthFloat(kSep));
  // The badge is measured in bold: the number's width plus 4, or 1.05 font heights if that is
  // more, then a gap of 5. The 1.05 is 0.7 of a line that is 1.5 font heights tall.
  const float badge = std::max(bold.getStringWidthFloat("3") + 4, 1.05f * m.font.getHeight()) + 5;
  EXPECT_FLOAT_EQ(m.measurements[withBadge].titleWidth, base + badge);
  // The text is measured in the plain font, unlike the title, and kept as a whole number.
  EXPECT_EQ(m.measurements[plainRow].textWidth, m.font.getStringWidth("one"));
}

TEST_F(EventViewerModelTest, ArialIsLiberationSansAndAFixedFontCountsCharacters) {
  Poster *p = poster(gensym("osc"));
  Postrow *r = row(p, 0, "abc\nlonger line");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  EXPECT_EQ(m.font.getTypefaceName(), "Liberation Sans");
  EXPECT_FALSE(m.fixedWidth);
  EXPECT_EQ((int)(m.font.getHeight() * 1.5f), 22);
  m.setFont(zel::console::eventviewer_font("Liberation Mono", 12));
  ASSERT_TRUE(m.fixedWidth);
  m.updateData();
  const float em = m.font.getStringWidthFloat("m");
  EXPECT_FLOAT_EQ(m.emWidth, em);
  // Three characters of "osc" and three of the separator. With a fixed font the width is a count
  // times the width of "m", so bold makes no difference.
  EXPECT_FLOAT_EQ(m.measurements[r].titleWidth, 6 * em);
  // The width is that of the longest line, not of the whole text: "longer line" has 11 characters,
  // "abc" only 3. It is rounded up to a whole pixel.
  EXPECT_EQ(m.measurements[r].textWidth, (int)std::ceil(11 * em));
}

TEST_F(EventViewerModelTest, LineCountsFollowTheWidth) {
  Postrow *r = row(nullptr, 0, "first line of text\nsecond\nthird");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.setDestinationWidth(500);
  m.updateData();
  EXPECT_EQ(m.getLinesForRow(0), 3);
  // A row number past the end gives 0 lines.
  EXPECT_EQ(m.getLinesForRow(1), 0);
  // A copy, so that it keeps the values from before the width changes.
  const PRCache before = m.measurements[r];
  m.setDestinationWidth(60);
  EXPECT_EQ(m.measurements[r].textWidth, before.textWidth);  // only the counts change
  // Lays the same text out in the room the row has left: the width of 60 less 15 for margins and
  // less the title.
  juce::GlyphArrangement g;
  g.addJustifiedText(m.font, "first line of text\nsecond\nthird", 0, 20, 60 - (15 + before.titleWidth),
                     juce::Justification::left);
  // The extra 1 keeps rounding from losing a line. With a font height of 15, a box 44.5 high gives
  // 45.5 / 15 and so 3 lines, where 44.5 / 15 would be cut to 2.
  const int expected = (int)((g.getBoundingBox(0, -1, true).getHeight() + 1) / m.font.getHeight());
  // Makes sure that 60 is narrow enough to wrap; otherwise the three written lines alone could
  // satisfy the comparison below.
  EXPECT_GT(expected, 3);
  EXPECT_EQ(m.getLinesForRow(0), expected);
}

TEST_F(EventViewerModelTest, AgesTakeTheirReservedWidth) {
  Postrow *r = row(nullptr, 0, "a row of some width");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  const PRCache c = m.measurements[r];
  // The smallest whole width that surely holds the row on one line: text, title and 15 for
  // margins, rounded up, with one pixel to spare.
  const int fits = (int)std::ceil(c.textWidth + c.titleWidth + 15) + 1;
  m.setDestinationWidth(fits);
  EXPECT_EQ(m.getLinesForRow(0), 1);
  m.showTimes = true;
  // Setting showTimes is a bare assignment and recounts nothing, so a new width is handed over to
  // bring the counts up to date. One more pixel is far less than the age needs, so the row wraps.
  m.setDestinationWidth(fits + 1);
  EXPECT_GT(m.getLinesForRow(0), 1);
  // Ages reserve timeStampWidth plus 12, and with that much added the row is back on one line.
  m.setDestinationWidth((int)std::ceil(fits + m.timeStampWidth + 12) + 1);
  EXPECT_EQ(m.getLinesForRow(0), 1);
}

TEST_F(EventViewerModelTest, SetFontRemeasuresEveryRowAndTheAgeWidth) {
  Postrow *r = row(nullptr, 0, "text");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  const float ageWidth = m.timeStampWidth;
  const int width = m.measurements[r].textWidth;
  // The room for ages is fixed by this one label and not by the ages that happen to be shown.
  EXPECT_FLOAT_EQ(ageWidth, m.font.getStringWidthFloat(">5 mins"));
  // No updateData follows, so setFont itself must measure the rows and the age label again.
  m.setFont(zel::console::eventviewer_font("Arial", 24));
  EXPECT_GT(m.timeStampWidth, ageWidth);
  EXPECT_GT(m.measurements[r].textWidth, width);
}

TEST_F(EventViewerModelTest, RecalculateLastRowPicksUpAppendedText) {
  Postrow *r = row(nullptr, 0, "short");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.setDestinationWidth(120);
  m.updateData();
  EXPECT_EQ(m.getLinesForRow(0), 1);
  // This row never enters the console; it only carries the text to append. It is freed before the
  // recalculation, so the first row must hold the joined text on its own by then.
  Postrow *more = zel::console::postrow_new(nullptr, 0, 0, "and a good deal more text that needs wrapping", 0, nullptr);
  ASSERT_TRUE(zel::console::postrow_appendtext(r, more));
  zel::console::postrow_free(more);
  // The append changed the row without the model hearing of it. Until this call the model keeps
  // the old measurement and its count of one line.
  m.recalculateLastRow();
  EXPECT_GT(m.getLinesForRow(0), 1);
}

TEST_F(EventViewerModelTest, MeasurementsLeaveWithTheirRows) {
  Postrow *a = row(nullptr, 0, "a");
  row(nullptr, 0, "b");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  ASSERT_EQ(m.measurements.count(a), 1u);
  zel::console::zelwindow_delete(model_, &a, 1);
  // Measurements are keyed by row address. After the deletion the pointer serves only as a key for
  // the lookup and is not followed.
  m.updateData();
  EXPECT_EQ(m.measurements.count(a), 0u);
  // A new row, perhaps at the freed one's address, is measured for itself.
  Postrow *c = row(nullptr, 0, "a much longer text than the deleted row had");
  m.addIncrementally();
  EXPECT_EQ(m.measurements[c].textWidth, m.font.getStringWidth("a much longer text than the deleted row had"));
}

TEST_F(EventViewerModelTest, AgesTable) {
  const struct {
    double seconds;
    const char *text;
  } cases[] = {{20, "< 30 s"}, {45, "< 1 min"}, {90, "1 min"}, {3.7 * 60, "3 mins"}, {300, "5 mins"},
               {5.01 * 60, ">5 mins"}};
  for (const auto &c : cases)
    EXPECT_EQ(ZelWindowEventViewerModel::ageText(1000000 - c.seconds * 1000, 1000000), c.text) << c.seconds;
  Postrow *r = row(nullptr, 0, "now");
  // Stamps the row with the present time, so its age is close to zero when it is asked for.
  clock_getftime(&r->time);
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  EXPECT_EQ(m.getTimeStampForRow(0), "< 30 s");
}

TEST_F(EventViewerModelTest, ColoursComeFromTheOwner) {
  Poster *p = poster(gensym("osc"));
  row(p, 0, "a");
  Poster *w = poster(gensym("gone"));
  row(w, 0, "b");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  // Freed after updateData, so row 1 is still listed while its object is gone.
  freeobject(&w->ob);
  juce::Colour c;
  m.getBackgroundRowColor(1, c);
  EXPECT_EQ(c, colourOf(odd()));
  m.getObjectTextColor(0, true, c);
  EXPECT_EQ(c, colourOf(hiliteColour()));
  // The highlight is asked for, but the object of row 1 no longer exists, so the row keeps the
  // ordinary name colour.
  m.getObjectTextColor(1, true, c);
  EXPECT_EQ(c, colourOf(nameColour()));
  m.getSelectedBackgroundRowColor(0, c);
  EXPECT_EQ(c, juce::Colour::fromFloatRGBA(0.2f, 0.4f, 0.8f, 1.0f));
  juce::Colour oddSelected;
  m.getSelectedBackgroundRowColor(1, oddSelected);
  // Selected odd rows are lighter than selected even ones, which keeps the stripes visible inside
  // a selection.
  EXPECT_GT(oddSelected.getBrightness(), c.getBrightness());
  // Without focus the same selection colour is drawn at half strength.
  owner_->focused = 0;
  m.getSelectedBackgroundRowColor(0, c);
  EXPECT_NEAR(c.getFloatAlpha(), 0.5f, 0.01f);
}

TEST_F(EventViewerModelTest, HoveringTingesTheExistingObjectOnly) {
  Poster *p = poster(gensym("osc"));
  row(p, 0, "a");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.updateData();
  m.mouseIsOverRow(0);
  // There is no row 7, so the viewer box is sent a null object rather than nothing at all.
  m.mouseIsOverRow(7);
  char expected[48];
  snprintf(expected, sizeof expected, "tinge %p", (void *)&p->ob);
  char none[48];
  // How %p prints a null pointer depends on the C library, so the expected text is made the same
  // way instead of being written out.
  snprintf(none, sizeof none, "tinge %p", (void *)nullptr);
  EXPECT_EQ(said_, (std::vector<std::string>{expected, none}));
}

TEST_F(EventViewerModelTest, DroppedFilesOpenFromTheirFolderAndName) {
  static std::vector<std::pair<std::string, short>> opened;
  opened.clear();
  static const zel::console::AppCalls recording = {+[](const char *name, short path) -> short {
    opened.emplace_back(name, path);
    return 1;
  }};
  const zel::console::AppCalls *previous = zel::console::set_app_calls(&recording);
  TempFolder folder;
  const std::string file = folder.path() + "/song.zelpat";
  juce::File(file).replaceWithText("{}");
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.openFiles({juce::String(file), juce::String(folder.path() + "/missing/none.zelpat")});
  zel::console::set_app_calls(previous);
  short path = 0;
  char name[MAX_PATH_CHARS];
  // Splits the path with the kernel's own function, so the folder number is compared with what the
  // kernel gives for that file and not with a fixed value.
  ASSERT_EQ(path_frompathname(file.c_str(), &path, name), 0);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].first, "song.zelpat");
  EXPECT_EQ(opened[0].second, path);
}

// Without a stand-in a drop goes to the program's own drop loading: a
// dropped plug-in bundle registers its class.
TEST_F(EventViewerModelTest, ADroppedPlugInBundleLoadsAsAnyDroppedFile) {
  // If the class were registered already, finding it after the drop would prove nothing.
  ASSERT_EQ(class_findbyname(gensym("box"), gensym("zeltestext")), nullptr);
  ZelWindowEventViewerModel m(model_, &owner_->ob);
  m.openFiles({juce::String(ZEL_TEST_BUNDLES) + "/zeltestext.zlo"});
  EXPECT_NE(class_findbyname(gensym("box"), gensym("zeltestext")), nullptr);
}

}  // namespace
}  // namespace zel::test
