// The calendar stream in a real view: headers by how long ago, each entry
// once, refreshed as entries are recorded, rows that toggle, stripe and open.
#include "tests/support/lessons_shown.h"
#include "app/leastforms.h"
#include "browser/learning/CalendarStreamComponent.h"
#include "browser/learning/calendar.h"
#include "tests/browser/learning/calendar_ui_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

namespace ui = zel::test::ui;

// Searches depth first, the root before its children, and gives the first match. A null root gives
// null, so a box without a view simply yields no component.
template <typename T>
T *findIn(juce::Component *root) {
  if (!root) return nullptr;
  if (auto *t = dynamic_cast<T *>(root)) return t;
  for (juce::Component *c : root->getChildren())
    if (T *t = findIn<T>(c)) return t;
  return nullptr;
}

class CalendarStream : public CalendarUiTest {
 protected:
  // A stream needs its store bound to this symbol when it is made, so the binding has to be in
  // place before a test calls stream().
  void SetUp() override {
    CalendarUiTest::SetUp();
    gensym("##calhack##")->s_thing = reinterpret_cast<t_object *>(zel::learning::calendar_get());
  }
  // The symbol stays bound until the base class has finished its own tearing down.
  void TearDown() override {
    CalendarUiTest::TearDown();
    gensym("##calhack##")->s_thing = nullptr;
  }
  t_object *stream(double y = 10) {
    return box(R"({"zelclass":"calendarstream","patching_rect":[10,)" + std::to_string(y) + R"(,240,240]})");
  }
  CalendarStreamComponent *componentOf(t_object *pv, t_object *b) { return findIn<CalendarStreamComponent>(boxView(pv, b)); }
  // The headers' categories and their row counts, "name:count".
  static std::vector<std::string> headers(CalendarStreamComponent *c) {
    std::vector<std::string> out;
    juce::TreeViewItem *root = c->getTree().getRootItem();
    for (int i = 0; i < root->getNumSubItems(); ++i) {
      auto *h = dynamic_cast<CalendarStreamHeaderItem *>(root->getSubItem(i));
      out.push_back(std::string(h->getCategory()->s_name) + ":" + std::to_string(h->getNumSubItems()));
    }
    return out;
  }
  // Taken once per test, so all ages below count from one instant.
  const uint64_t now = systime_seconds();
  // record takes no time, so the clock is moved back around it and then set to now again. With
  // days 7 and second 5 the entry lands at now - 604800 + 5. The second keeps entries of one day
  // apart, since two of the same second show as one.
  void recordAgo(long days, const std::string &name, uint64_t second = 0) {
    setNow(now - uint64_t(days) * 86400 + second);
    record(name);
    setNow(now);
  }
};

TEST_F(CalendarStream, WithoutTheStoreBoundTheBoxIsRefused) {
  gensym("##calhack##")->s_thing = nullptr;
  t_object *b = stream();
  EXPECT_TRUE(!b || object_classname(jbox_get_object(b)) != gensym("calendarstream")) << "a placeholder at most";
}

TEST_F(CalendarStream, HeadersKeepTheirOrderAndEachEntryShowsOnce) {
  recordAgo(40, "old.zellesson");
  recordAgo(10, "ten.zellesson");
  recordAgo(7, "seven.zellesson");
  recordAgo(0, "a.zellesson");
  recordAgo(0, "b.zellesson");  // the same second as a: shown once
  recordAgo(0, "c.zellesson", 5);
  t_object *b = stream();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  CalendarStreamComponent *c = componentOf(pv, b);
  ASSERT_NE(c, nullptr);
  // Ages of 0, 7, 10 and 40 days fall under four headers, and categories without entries get none.
  // Of a, b and c only two rows are left, because a and b share a second.
  EXPECT_EQ(headers(c), (std::vector<std::string>{"today:2", "7daysago:1", "last2weeks:1", "morethan30days:1"}));
  recordAgo(0, "fresh.zellesson", 9);
  EXPECT_EQ(headers(c), (std::vector<std::string>{"today:3", "7daysago:1", "last2weeks:1", "morethan30days:1"}))
      << "rebuilt at once";
  settle();
  ui::saveSnapshotIfAsked(c->getTree(), "calendar_stream");
}

TEST_F(CalendarStream, EntriesOlderThanTwentyNineDaysShowOnlyUnderTheOldestHeader) {
  recordAgo(30, "thirty.zellesson");
  recordAgo(45, "older.zellesson");
  t_object *b = stream();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  CalendarStreamComponent *c = componentOf(pv, b);
  ASSERT_NE(c, nullptr);
  // An entry exactly 30 days old is already under this header, despite the header's name.
  EXPECT_EQ(headers(c), (std::vector<std::string>{"morethan30days:2"}));
  const juce::String label = juce::String::fromUTF8(calendarstream_headername(gensym("morethan30days")));
  EXPECT_EQ(label, "morethan30days") << "no label table: the category's own name";
}

TEST_F(CalendarStream, ASizeOnOneStreamSetsTheRowHeightOfEvery) {
  recordAgo(0, "a.zellesson");
  t_object *first = stream(10), *second = stream(260);
  ASSERT_TRUE(first && second);
  t_object *pv = show();
  CalendarStreamComponent *other = componentOf(pv, second);
  ASSERT_NE(other, nullptr);
  t_atom a;
  atom_setfloat(&a, 40.4);
  // The size goes to the first stream and is read from the second; 40.4 becomes 40.
  object_method_typed(first, gensym("size"), 1, &a, nullptr);
  juce::TreeViewItem *row = other->getTree().getRootItem()->getSubItem(0)->getSubItem(0);
  EXPECT_EQ(row->getItemHeight(), 40);
  // The height is shared between streams, so it is set again to keep 40 from reaching later tests.
  atom_setfloat(&a, 24);
  object_method_typed(first, gensym("size"), 1, &a, nullptr);
}

TEST_F(CalendarStream, AHeaderTogglesInItsFirstPixelsRowsStripeAndADoubleClickOpens) {
  for (int k = 0; k < 3; ++k) recordAgo(0, "r" + std::to_string(k) + ".zellesson", uint64_t(k));
  t_object *b = stream();
  ASSERT_NE(b, nullptr);
  t_object *pv = show();
  CalendarStreamComponent *c = componentOf(pv, b);
  ASSERT_NE(c, nullptr);
  juce::TreeView &tree = c->getTree();
  juce::TreeViewItem *header = tree.getRootItem()->getSubItem(0);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->getItemHeight(), 24);
  // For an open item the position's height includes its rows, so it is cut to the header's own 24;
  // otherwise the centre used for the clicks would lie among the rows.
  const juce::Rectangle<int> h = header->getItemPosition(true).withHeight(24);
  // Rows: even ones on the background, odd ones striped.
  const juce::Image shot = ui::snapshot(tree);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const juce::Rectangle<int> r = header->getSubItem(i)->getItemPosition(true);
    EXPECT_TRUE(dataview::near(shot.getPixelAt(4, r.getCentreY()),
                               theme(i % 2 ? "refbar_stripe2" : "inspector_background")));
  }
  EXPECT_TRUE(dataview::near(shot.getPixelAt(100, h.getY() + 10), theme("inspector_header_background")));
  // The label area does not toggle; the first pixels do.
  ui::click(tree, {100, h.getCentreY()});
  settle();
  EXPECT_TRUE(header->isOpen());
  ui::click(tree, {10, h.getCentreY()});
  settle();
  EXPECT_FALSE(header->isOpen());
  // The header must be open again after these clicks, because the double click below needs a
  // visible row.
  ui::click(tree, {24, h.getCentreY()});
  settle();
  EXPECT_TRUE(header->isOpen());
  // A double click on the first row (the day's first recorded) opens its
  // file; the lesson shown is recorded anew, so the stream is built again.
  LessonsShown lessons;
  // The point is worked out before the clicks, because the items may be replaced once the file
  // opens.
  const juce::Point<int> row = header->getSubItem(0)->getItemPosition(true).getCentre();
  ui::click(tree, row);
  ui::click(tree, row);
  settle();
  ASSERT_EQ(lessons.names().size(), 1u);
  EXPECT_EQ(lessons.names()[0], "r0.zellesson");
}

}  // namespace
}  // namespace zel::test::learning
