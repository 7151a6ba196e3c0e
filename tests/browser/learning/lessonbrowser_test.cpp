// The lessons sidebar: the harvest of lesson folders (depth, order, links
// back to a parent, known lessons), the rows' texts, and the sidebar in a
// real patcher window's drawer under Xvfb: levels, state bars, topics, the
// list's pixels, hovering and clicking a row, and harvests while a lesson
// is open.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "browser/learning/learning_testing.h"
#include "browser/learning/lessonbrowser.h"
#include "patcherframe/DividerComponent.h"
#include "patcherframe/DrawerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "tests/browser/learning/lesson_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

namespace fs = std::filesystem;
using zel::learning::lessonbrowser_box;
using zel::learning::lessonbrowser_harvestfolders;
using zel::learning::lessonbrowser_lessons;
using zel::learning::LessonItem;
using zel::test::dataview::near;

// A ".zellesson" file a test writes: its name and what its dictionary holds.
struct LessonFile {
  // Takes the values in field order with defaults at the end, so {"a.zellesson", "A", 1, 2} is
  // sequence 1 and level 2, with no minutes, identity, topics or cover.
  LessonFile(std::string f, std::string t, long seq = 0, long lvl = 0, long mins = 0, std::string i = "",
       std::string tops = "", std::string cov = "")
      : file(std::move(f)), title(std::move(t)), sequence(seq), level(lvl), minutes(mins), id(std::move(i)),
        topics(std::move(tops)), cover(std::move(cov)) {}
  std::string file, title;
  // level indexes the three names in lessonJson, so it must be 0, 1 or 2.
  long sequence, level, minutes;
  // An empty string leaves its key out of the file. topics is the inside of a JSON array, quotes
  // included: "\"video\",\"sound\"".
  std::string id, topics, cover;
};

// Joins the text as it is, without escaping, so titles and names must hold no quotes or
// backslashes.
std::string lessonJson(const LessonFile &s) {
  std::string meta = "\"title\":\"" + s.title + "\",\"description\":\"About " + s.title + "\",\"sequence\":" +
                     std::to_string(s.sequence) + ",\"estimated_time\":" + std::to_string(s.minutes);
  const char *levels[] = {"intro", "intermediate", "advanced"};
  meta += std::string(",\"level\":\"") + levels[s.level] + "\"";
  if (!s.id.empty()) meta += ",\"id\":\"" + s.id + "\"";
  if (!s.topics.empty()) meta += ",\"topics\":[" + s.topics + "]";
  // Each lesson names the same start patcher. SetUp writes it into the test's folder, one level
  // above "lessons", and that folder is the default path.
  std::string files = "\"start_patcher\":\"start.zelpat\"";
  if (!s.cover.empty()) files += ",\"coverimage\":\"" + s.cover + "\"";
  return "{\"metadata\":{" + meta + "},\"files\":{" + files + "}}";
}

class LessonBrowserTest : public LessonTest {
 protected:
  // A lesson opened from the sidebar shows its pages in a recording page box,
  // not the web engine.
  void beforeClasses() override { fakeweb_register(&pages_); }
  // The base fixture comes first, because the temporary folder and the default path are used from
  // here on.
  void SetUp() override {
    LessonTest::SetUp();
    putPatcher("start.zelpat");
    // The known lessons are kept in the preferences, so a dictionary has to exist for the tests
    // that save and read them.
    if (!simpleprefs_dictionary()) simpleprefs_init();
    // These are the folders a harvest reads when it is given an empty list, as harvest() does.
    zel::learning::lessonbrowser_setfolders({lessonsPath()});
    // Identities saved by an earlier test would make this test's lessons count as known.
    if (t_dictionary *prefs = simpleprefs_dictionary()) dictionary_deleteentry(prefs, gensym("knownlessons"));
  }
  void TearDown() override {
    // A harvest keeps lessons that are open, so their work patchers are closed before the list is
    // emptied below.
    for (t_lesson *l : lessonbrowser_lessons())
      if (l->workpatcher && !object_isnogood(l->workpatcher)) freeobject(l->workpatcher);
    settle();
    // An empty list of folders would mean the ones set in SetUp. Harvesting a real folder without
    // lessons is what clears the list.
    lessonbrowser_harvestfolders({emptyFolder()});
    zel::learning::lessonbrowser_setfolders({});
    LessonTest::TearDown();
  }
  short emptyFolder() {
    // The folder is created first so that its full name can be resolved to a path id.
    fs::create_directories(folder.path() + "/none");
    short p = 0;
    char name[MAX_FILENAME_CHARS] = "";
    path_frompathname((folder.path() + "/none").c_str(), &p, name);
    return p;
  }
  void write(const LessonFile &s) {
    // File names may contain subfolders, such as "lessons/deep/er/one.zellesson"; the missing ones
    // are made here.
    fs::create_directories(fs::path(folder.file(s.file)).parent_path());
    ASSERT_TRUE(folder.write(s.file, lessonJson(s)));
  }
  short lessonsPath() {
    fs::create_directories(folder.path() + "/lessons");
    short p = 0;
    char name[MAX_FILENAME_CHARS] = "";
    path_frompathname((folder.path() + "/lessons").c_str(), &p, name);
    return p;
  }
  // The empty list stands for the folders given to lessonbrowser_setfolders.
  void harvest() { lessonbrowser_harvestfolders({}); }
  // Keeps the order of the harvested list, so a comparison checks sorting as well as content.
  static std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (t_lesson *l : lessonbrowser_lessons()) out.push_back(l->title->s_name);
    return out;
  }
  void writePng(const std::string &name, juce::Colour c) {
    juce::Image img(juce::Image::RGB, 400, 300, true);
    juce::Graphics(img).fillAll(c);
    juce::File f(folder.file(name));
    // An output stream on an existing file appends to it, so an old picture is removed first.
    f.deleteFile();
    juce::FileOutputStream out(f);
    ASSERT_TRUE(juce::PNGImageFormat().writeImageToStream(img, out));
  }
  // The window's sidebar after the view's lessons command.
  t_object *openSidebar(t_object *pv) {
    t_atom rv;
    object_handlecommand(pv, gensym("lessonbrowser"), 0, nullptr, &rv);
    settle();
    // The window grows by the drawer in an animation.
    if (juce::Component *w = windowOf(pv)) {
      if (juce::ListBox *list = listBoxIn(*w)) {
        // Mouse tests need the list at its final place, so this waits until its screen area lies
        // wholly inside the window.
        EXPECT_TRUE(ui::pumpUntil([&] { return w->getScreenBounds().contains(list->getScreenBounds()); }));
      }
    }
    settle();
    return zel::learning::lessonbrowser_of(patcherview_get_patcher(pv));
  }
  // Searches depth first and returns the first list box found, or null.
  static juce::ListBox *listBoxIn(juce::Component &c) {
    if (auto *l = dynamic_cast<juce::ListBox *>(&c)) return l;
    for (auto *child : c.getChildren())
      if (auto *l = listBoxIn(*child)) return l;
    return nullptr;
  }
  static juce::Component *windowOf(t_object *pv) {
    juce::Component *c = nullptr;
    object_method(pv, gensym("getcomponent"), &c);
    return c ? c->getTopLevelComponent() : nullptr;
  }
  static t_rect rectOf(t_object *box) {
    // The zeros are there for a box whose rectangle cannot be read.
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(box, &r);
    return r;
  }

  std::vector<std::string> pages_;  // what the recording page box was asked
};

// The files lie at three depths and are written out of order. Sequence decides first, with -1
// ahead of 1 and 2; the two lessons that tie at -1 come out by title. The text file must not
// appear.
TEST_F(LessonBrowserTest, HarvestReadsEveryLevelOfFoldersInOrderWithoutShowingAny) {
  write({"lessons/two.zellesson", "Two", 2});
  write({"lessons/deep/er/one.zellesson", "One", 1});
  write({"lessons/deep/beta.zellesson", "beta", -1});
  write({"lessons/Alpha.zellesson", "Alpha", -1});
  ASSERT_TRUE(folder.write("lessons/notes.txt", "not a lesson"));
  // A link back to a parent folder is walked once.
  fs::create_directory_symlink(folder.path() + "/lessons", folder.path() + "/lessons/deep/loop");
  harvest();
  EXPECT_EQ(titles(), (std::vector<std::string>{"Alpha", "beta", "One", "Two"}));
  // Harvesting reads the files but opens nothing, so no lesson may have a work patcher yet.
  for (t_lesson *l : lessonbrowser_lessons()) EXPECT_EQ(l->workpatcher, nullptr) << l->title->s_name;
}

// One lesson has an identity and the other has none. After saving, the first is no longer new,
// while the second stays new at every harvest because there is nothing to remember it by.
TEST_F(LessonBrowserTest, ALessonIsNewUntilItsIdentityWasSaved) {
  write({"lessons/a.zellesson", "A", 1, 0, 0, "lesson.a"});
  write({"lessons/b.zellesson", "B", 2});
  harvest();
  ASSERT_EQ(lessonbrowser_lessons().size(), 2u);
  for (t_lesson *l : lessonbrowser_lessons()) EXPECT_TRUE(l->isnew) << l->title->s_name;
  zel::learning::lessonbrowser_saveknownlessons();
  t_object *known = nullptr;
  ASSERT_EQ(dictionary_getdictionary(simpleprefs_dictionary(), gensym("knownlessons"), &known), KERR_NONE);
  auto *d = reinterpret_cast<t_dictionary *>(known);
  EXPECT_TRUE(dictionary_hasentry(d, gensym("lesson.a")));
  EXPECT_EQ(dictionary_getentrycount(d), 1) << "a lesson without identity is never recorded";
  // Both checks below look at a fresh harvest, which compares the lessons with the saved
  // identities.
  harvest();
  EXPECT_FALSE(lessonbrowser_lessons()[0]->isnew);
  EXPECT_TRUE(lessonbrowser_lessons()[1]->isnew);
}

// The minutes are added to the description when there are some: 25 gives " (25 minutes)", while 0
// adds nothing.
TEST_F(LessonBrowserTest, RowsShowMinutesStatusAndDate) {
  write({"lessons/a.zellesson", "A", 1, 0, 25});
  write({"lessons/b.zellesson", "B", 2, 0, 0});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(zel::learning::lessonlist_count(b), 2);
  LessonItem a, bb;
  ASSERT_TRUE(zel::learning::lessonlist_item(b, 0, a));
  ASSERT_TRUE(zel::learning::lessonlist_item(b, 1, bb));
  EXPECT_EQ(a.description, "About A (25 minutes)");
  EXPECT_EQ(bb.description, "About B");
  EXPECT_EQ(a.statustext, "Not Started");
  EXPECT_EQ(a.datetext, "");
  // With two lessons the rows are 0 and 1, so row 2 must be refused.
  EXPECT_FALSE(zel::learning::lessonlist_item(b, 2, a)) << "past the last row";
  // A status from the calendar brings its date, in the system's date format.
  const uint64_t when = instant(2026, 3, 14, 9);
  // The clock is set first, because the completion is recorded at the current time.
  setNow(when);
  record("lessons/b.zellesson", "completed_lesson");
  // The row is asked for again with no harvest in between, so a status change has to reach it
  // without one.
  ASSERT_TRUE(zel::learning::lessonlist_item(b, 1, bb));
  EXPECT_EQ(bb.status, 2);
  EXPECT_EQ(bb.statustext, "Completed");
  t_datetime date{};
  systime_secondstodate(when, &date);
  char want[256] = "";
  // The expected text comes from the same formatter, so the test does not depend on the system's
  // date format.
  sysdateformat_formatdatetime(&date, 0, nullptr, want, sizeof want);
  // Keeps the comparison below from passing on two empty strings.
  EXPECT_NE(std::string(want), "");
  EXPECT_EQ(bb.datetext, want);
}

// Two lessons at level 0, none at level 1 and one at level 2, so that a gap between levels is laid
// out too.
TEST_F(LessonBrowserTest, TheSidebarListsLevelsWithStateBarsAndNoTopicRow) {
  write({"lessons/a.zellesson", "A", 1, 0});
  write({"lessons/b.zellesson", "B", 2, 0});
  write({"lessons/c.zellesson", "C", 1, 2});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  t_atom_long drawer = 0;
  object_method(pv, gensym("getdrawerwidth"), &drawer);
  EXPECT_GT(drawer, 0) << "the sidebar is in the window's drawer";
  EXPECT_FALSE(jbox_get_hidden(lessonbrowser_box(b, "header0")));
  EXPECT_TRUE(jbox_get_hidden(lessonbrowser_box(b, "header1"))) << "a level without lessons is hidden";
  EXPECT_FALSE(jbox_get_hidden(lessonbrowser_box(b, "header2")));
  // The first header starts at 6 and its bar lies 27 lower. The next level shown starts 46 below
  // the first, at 52, which proves that the hidden level between them takes no room.
  EXPECT_DOUBLE_EQ(rectOf(lessonbrowser_box(b, "header0")).y, 6);
  EXPECT_DOUBLE_EQ(rectOf(lessonbrowser_box(b, "bar0")).y, 33);
  EXPECT_DOUBLE_EQ(rectOf(lessonbrowser_box(b, "header2")).y, 52);
  // One square per lesson, each set to its status + 1.
  t_object *bar = jbox_get_object(lessonbrowser_box(b, "bar0"));
  for (const char *row : {"0", "1"}) {
    // The start value of -1 shows whether the bar wrote anything. A lesson not started has status
    // 0, so its square holds 1.
    t_atom_long v = -1;
    object_method(bar, gensym("getvalue"), gensym(row), &v);
    EXPECT_EQ(v, 1) << row;
  }
  t_atom_long missing = -1;
  // There are two lessons at this level, so square "2" does not exist and reads as 0, a value that
  // no status + 1 gives.
  object_method(bar, gensym("getvalue"), gensym("2"), &missing);
  EXPECT_EQ(missing, 0);
  // Asking the sidebar itself about row 7 of level 0 answers 1, the same as for a lesson not
  // started.
  EXPECT_EQ((t_atom_long)(t_ptr_int)object_method(b, gensym("getstate"), (void *)0, (void *)7), 1) << "no such row";
  // No topics: the label and menu are hidden and the list starts 24 below.
  EXPECT_TRUE(jbox_get_hidden(lessonbrowser_box(b, "topiclabel")));
  EXPECT_TRUE(jbox_get_hidden(lessonbrowser_box(b, "topicmenu")));
  // The top margin of 6, two shown levels of 46 each and the gap of 24 put the list at 122.
  EXPECT_DOUBLE_EQ(rectOf(lessonbrowser_box(b, "list")).y, 6 + 46 * 2 + 24);
  if (juce::Component *w = windowOf(pv)) ui::saveSnapshotIfAsked(*w, "lessons_sidebar");
}

TEST_F(LessonBrowserTest, HoveringAStateSquareShowsABubbleThatHidesItself) {
  write({"lessons/a.zellesson", "A", 1, 0});
  write({"lessons/b.zellesson", "Second Lesson", 2, 0, 25});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  auto *lessonview = static_cast<t_object *>(object_attr_getobj(b, gensym("view")));
  ASSERT_NE(lessonview, nullptr);
  // The bar is drawn in the sidebar's own patcher, so its component is looked up through that
  // inner view and not through the window's.
  BoxComponent *bar = boxView(lessonview, lessonbrowser_box(b, "bar0"));
  ASSERT_NE(bar, nullptr);
  // The second square: 21 to 37 along the bar.
  ui::mouseMove(*bar, at(*bar, 29, 8));
  settle();
  std::string status, title, minutes;
  // The three strings are filled in when a bubble is showing; the return value alone says whether
  // there is one.
  ASSERT_TRUE(zel::learning::lessonbrowser_bubble(b, status, title, minutes));
  EXPECT_EQ(status, "Not Started");
  EXPECT_EQ(title, "Second Lesson");
  EXPECT_EQ(minutes, "25 minutes");
  if (juce::Component *w = windowOf(pv)) ui::saveSnapshotIfAsked(*w, "lessons_sidebar_bubble");
  // The limit of 5000 ms is twice the bubble's own time, which leaves room on a slow machine.
  EXPECT_TRUE(ui::pumpUntil([&] { return !zel::learning::lessonbrowser_bubble(b, status, title, minutes); }, 5000))
      << "the bubble hides after 2500 ms";
  // A click on the square opens that lesson.
  ui::click(*bar, at(*bar, 29, 8));
  settle();
  // A work patcher is the sign that a lesson was opened; the first lesson must have none, which
  // shows that the square hit was the right one.
  EXPECT_NE(lessonbrowser_lessons()[1]->workpatcher, nullptr);
  EXPECT_EQ(lessonbrowser_lessons()[0]->workpatcher, nullptr);
}

// Three lessons share two topics in overlapping pairs, so each filter gives a different list.
TEST_F(LessonBrowserTest, TopicsShowAMenuThatFiltersTheList) {
  write({"lessons/a.zellesson", "A", 1, 0, 0, "", "\"sound\""});
  write({"lessons/b.zellesson", "B", 2, 0, 0, "", "\"video\",\"sound\""});
  write({"lessons/c.zellesson", "C", 3, 0, 0, "", "\"video\""});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(jbox_get_hidden(lessonbrowser_box(b, "topicmenu")));
  // With the topic row showing, the list starts at 6 + 46 + 64 = 116; without it, it would be at 6
  // + 46 + 24 = 76.
  EXPECT_DOUBLE_EQ(rectOf(lessonbrowser_box(b, "list")).y, 6 + 46 + 64) << "40 below the list without topics";
  t_object *menu = jbox_get_object(lessonbrowser_box(b, "topicmenu"));
  struct Case {
    long index;
    std::vector<std::string> rows;
  } cases[] = {{2, {"B", "C"}}, {1, {"A", "B"}}, {0, {"A", "B", "C"}}};
  for (const Case &c : cases) {
    object_method(menu, gensym("int"), (void *)(t_atom_long)c.index);
    std::vector<std::string> rows;
    // Reads the rows back through the list, so both the count and the items must follow the
    // filter.
    for (long i = 0; i < zel::learning::lessonlist_count(b); ++i) {
      LessonItem item;
      zel::learning::lessonlist_item(b, i, item);
      rows.push_back(item.title);
    }
    EXPECT_EQ(rows, c.rows) << "menu item " << c.index;
  }
  // A click on the menu pops up All and the topics; choosing one filters.
  t_object *lessonview = static_cast<t_object *>(object_attr_getobj(b, gensym("view")));
  BoxComponent *mv = boxView(lessonview, lessonbrowser_box(b, "topicmenu"));
  ASSERT_NE(mv, nullptr);
  ui::click(*mv, at(*mv, 20, 10));
  // The menu opens in a window of its own, some time after the click, so it is waited for.
  ASSERT_TRUE(ui::pumpUntil([] { return !ui::shownMenuWindows().empty(); }));
  juce::Component *window = ui::shownMenuWindows()[0];
  std::vector<juce::Component *> items = ui::menuItemsOf(*window);
  ASSERT_EQ(items.size(), 3u) << "All, sound, video";
  // The item under the mouse is the highlighted one; Return takes it.
  ui::mouseMove(*window, {-40, -40});
  ui::mouseMove(*window, items[2]->getBounds().getCentre());
  ui::keyPress(*window, juce::KeyPress(juce::KeyPress::returnKey));
  // Two rows, B and C, have "video". The full list has three, so this cannot be true before the
  // choice takes effect.
  ASSERT_TRUE(ui::pumpUntil([&] { return zel::learning::lessonlist_count(b) == 2; }));
  t_symbol *active = nullptr;
  // The menu must agree with the list about which topic is active.
  object_method(menu, gensym("activename"), &active);
  EXPECT_EQ(active, gensym("video"));
}

// Checks single pixels at fixed places in the list. The x positions near the right edge are
// counted back from the row's width, so they hold for any width of the sidebar.
TEST_F(LessonBrowserTest, RowsPaintCoverAndPlayCircleAndAClickOpensTheLesson) {
  // The program's own badge picture, found beside the test's files.
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  ASSERT_NE(fixtures, nullptr);
  // Copied into the test's folder, which is the default path, so that the badge can be found by
  // name.
  fs::copy_file(std::string(fixtures) + "/../../resources/interfaces/novel.svg", folder.file("novel.svg"),
                fs::copy_options::overwrite_existing);
  // Lies beside the lesson file, which names it without a folder.
  writePng("lessons/cover.png", juce::Colour(255, 0, 0));
  write({"lessons/a.zellesson", "A", 1, 0, 10, "", "", "cover.png"});
  write({"lessons/b.zellesson", "B", 2, 0});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  juce::Component *w = windowOf(pv);
  ASSERT_NE(w, nullptr);
  juce::ListBox *list = listBoxIn(*w);
  ASSERT_NE(list, nullptr);
  // The pixels below need a list that has been laid out; a smaller one would not reach the second
  // row's test points.
  ASSERT_TRUE(ui::pumpUntil([&] { return list->getWidth() > 200 && list->getHeight() > 150; }));
  // The row's own width, which can be less than the list's.
  const int W = list->getRowPosition(0, true).getWidth();
  // Takes a new picture at each call, so a read after the mouse has moved shows the repainted row.
  auto pixelAt = [&](int x, int y) { return ui::snapshot(*list).getPixelAt(x, y); };
  EXPECT_TRUE(near(pixelAt(W - 60, 90), juce::Colour(255, 0, 0), 8)) << "the cover fills the right of the row";
  // At this height the point lies in the second row, whose lesson has no cover, so the row's
  // background must show.
  EXPECT_TRUE(near(pixelAt(W - 60, 190), theme("lessonbrowser_row2_background"), 8)) << "no cover in row 1";
  // A new lesson's badge, the program's novel.svg in the badge's orange.
  EXPECT_TRUE(near(pixelAt(12, 20), juce::Colour(0xe8, 0x89, 0x2b), 12)) << "the new badge";
  EXPECT_TRUE(near(pixelAt(21, 20), juce::Colours::white, 12)) << "the badge's star";
  EXPECT_TRUE(near(pixelAt(12, 45), theme("lessonbrowser_row1_background"), 8)) << "below the badge";
  // Read before the mouse moves, for comparison. The test asks for a clear change at this point
  // and not for a certain colour, since the circle is drawn over the cover.
  const juce::Colour before = pixelAt(W - 64, 47);
  ui::mouseMove(*list, {W - 64, 47});
  settle();
  const juce::Colour hovered = pixelAt(W - 64, 47);
  EXPECT_FALSE(near(hovered, before, 20)) << "the play circle shows over the hovered row";
  if (juce::Component *win = windowOf(pv)) ui::saveSnapshotIfAsked(*win, "lessons_sidebar_hover");
  // A click anywhere on a row opens its lesson.
  ui::click(*list, {30, 150});
  settle();
  t_lesson *second = lessonbrowser_lessons()[1];
  // Stops the test if nothing opened; the next check then shows that the first row was not the one
  // taken.
  ASSERT_NE(second->workpatcher, nullptr);
  EXPECT_EQ(lessonbrowser_lessons()[0]->workpatcher, nullptr);
}

TEST_F(LessonBrowserTest, AHarvestKeepsAnOpenLessonAndRebuildsEverySidebar) {
  write({"lessons/a.zellesson", "A", 1, 0});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  t_lesson *open = lessonbrowser_lessons()[0];
  // Opens the first row by the message a click ends in, so this test does not depend on mouse
  // positions.
  object_method(jbox_get_object(lessonbrowser_box(b, "list")), gensym("itemclicked"), (void *)0, (void *)0,
                (void *)0);
  settle();
  ASSERT_NE(open->workpatcher, nullptr);
  // Remembered so that the harvest can be shown to leave the same window in place.
  t_object *window = open->window;
  // A second lesson appears on disk while the first is open, so the harvest has both something to
  // keep and something to add.
  write({"lessons/b.zellesson", "B", 2, 0});
  // Enabling a package with lessons calls what this symbol is bound to: a
  // harvest on the main thread, then every sidebar hears it.
  void *hook = gensym("##lessonbrowser_harvestlessons##")->s_thing;
  ASSERT_NE(hook, nullptr);
  // The symbol holds the address of a plain function and not an object, so it is cast and called
  // without arguments.
  reinterpret_cast<void (*)()>(hook)();
  settle();
  // Checked with an ASSERT before the lesson's fields are read, because a freed lesson must not be
  // touched.
  ASSERT_FALSE(object_isnogood(&open->ob));
  EXPECT_EQ(open->window, window);
  EXPECT_EQ(titles(), (std::vector<std::string>{"A", "B"})) << "the open lesson is taken over, not read twice";
  // The same pointer, not merely the same title: the list must reuse the open lesson.
  EXPECT_EQ(lessonbrowser_lessons()[0], open);
  // The sidebar was built when there was one lesson, so two rows show that it was rebuilt.
  EXPECT_EQ(zel::learning::lessonlist_count(b), 2);
  t_atom_long state = (t_atom_long)(t_ptr_int)object_method(b, gensym("getstate"), (void *)0, (void *)0);
  EXPECT_EQ(state, 4) << "in progress + 1";
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// The same command that opens the sidebar elsewhere acts as a switch for the lesson window when it
// is sent to a lesson's work view.
TEST_F(LessonBrowserTest, InALessonsWorkPatcherTheCommandShowsOrHidesTheLessonWindow) {
  write({"lessons/a.zellesson", "A", 1, 0});
  harvest();
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  t_lesson *l = lessonbrowser_lessons()[0];
  object_method(jbox_get_object(lessonbrowser_box(b, "list")), gensym("itemclicked"), (void *)0, (void *)0,
                (void *)0);
  settle();
  ASSERT_NE(l->workview, nullptr);
  t_object *work = l->workview;
  // Reads the width afresh at each call so that it can be polled while the drawer moves; 0 means
  // closed.
  auto drawerWidth = [&] {
    t_atom_long w = 0;
    object_method(work, gensym("getdrawerwidth"), &w);
    return w;
  };
  // The drawer has to be open first, or the command below would show the window instead of hiding
  // it.
  ASSERT_TRUE(ui::pumpUntil([&] { return drawerWidth() > 0; }));
  // The command hides the lesson window, then shows it again; no sidebar of
  // lessons is made for the work patcher.
  t_atom rv;
  object_handlecommand(work, gensym("lessonbrowser"), 0, nullptr, &rv);
  EXPECT_TRUE(ui::pumpUntil([&] { return drawerWidth() == 0; }));
  object_handlecommand(work, gensym("lessonbrowser"), 0, nullptr, &rv);
  EXPECT_TRUE(ui::pumpUntil([&] { return drawerWidth() > 0; }));
  // The drawer of a work patcher holds the lesson's window, so no sidebar may be registered for
  // that patcher.
  EXPECT_EQ(zel::learning::lessonbrowser_of(l->workpatcher), nullptr);
}

}  // namespace
}  // namespace zel::test::learning

namespace zel::test::learning {
namespace {

// Frees the patcher while its sidebar is open and checks that the sidebar is freed too, and that a
// later window can still get one.
TEST_F(LessonBrowserTest, ClosingTheWindowFreesItsSidebar) {
  write({"lessons/a.zellesson", "A", 1, 0});
  harvest();
  // The patcher is built here so that the test can free it itself at a moment of its choosing.
  t_dictionary *d = dictionary_sprintf("@defrect 100 100 500 300");
  ASSERT_NE(d, nullptr);
  t_atom a;
  atom_setobj(&a, d);
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 1, &a));
  // The atom merely points at the dictionary, so it is freed after the constructor has returned.
  freeobject(reinterpret_cast<t_object *>(d));
  ASSERT_NE(p, nullptr);
  // Makes the patcher visible; without a window there would be no first view to send the command
  // to.
  object_method(p, gensym("vis"));
  settle();
  t_object *pv = jpatcher_get_firstview(p);
  ASSERT_NE(pv, nullptr);
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  // Has to be watching before the patcher is freed in order to see the sidebar go.
  FreeWatch sidebar(b);
  freeobject(p);
  settle();
  EXPECT_EQ(zel::learning::lessonbrowser_of(p), nullptr);
  EXPECT_TRUE(sidebar.freed()) << "the sidebar went with its window";
  // A later window gets a sidebar of its own.
  t_object *other = show();
  t_object *again = openSidebar(other);
  ASSERT_NE(again, nullptr);
  // The harvested lessons do not belong to a sidebar, so the new one lists the lesson without
  // another harvest.
  EXPECT_EQ(zel::learning::lessonlist_count(again), 1);
}


// The lessons the program ships in its support folder.
short shippedLessonsPath() {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  const std::string folder = std::string(fixtures ? fixtures : "fixtures") + "/../../resources/lessons";
  short p = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompathname(folder.c_str(), &p, name) != 0) return 0;
  return p;
}

TEST_F(LessonBrowserTest, TheProgramsOwnLessonsAreListedWithTheirStepsPagesAndPatchers) {
  const short shipped = shippedLessonsPath();
  ASSERT_NE(shipped, 0);
  // Replaces the test's own folder from SetUp; TearDown clears the setting again.
  zel::learning::lessonbrowser_setfolders({shipped});
  harvest();
  // The titles are compared as an ordered list, so adding, renaming or reordering a shipped lesson
  // means changing this line.
  EXPECT_EQ(titles(), (std::vector<std::string>{"Placing a box", "Joining a cord", "A message box"}));
  for (t_lesson *l : lessonbrowser_lessons()) {
    SCOPED_TRACE(l->title->s_name);
    EXPECT_EQ(l->level, 0);
    EXPECT_GT(l->estimatedtime, 0);
    EXPECT_NE(l->id, gensym(""));
    EXPECT_TRUE(lesson_hastopic(l, gensym("Basics")));
    EXPECT_EQ(l->hasvideo, 0);
    // Every file the lesson names lies beside it.
    for (t_symbol *patcher : {l->startpatcher, l->endpatcher})
      EXPECT_EQ(path_exists(l->path, patcher->s_name), 1) << patcher->s_name;
    short pages = 0;
    // The intro and the step pages are named relative to the lesson's page folder, so that folder
    // is resolved first and then searched.
    ASSERT_EQ(path_getpath(l->path, l->html->s_name, &pages), 0);
    EXPECT_EQ(path_exists(pages, l->htmlintro->s_name), 1) << l->htmlintro->s_name;
    // Without a step the loop below would check nothing and still pass.
    ASSERT_GT(l->stepcount, 0);
    for (t_atom_long i = 0; i < l->stepcount; ++i) {
      EXPECT_EQ(path_exists(pages, l->steps[i].name->s_name), 1) << l->steps[i].name->s_name;
      EXPECT_NE(l->steps[i].description, nullptr);
    }
  }
  // The sidebar of a window lists them.
  t_object *pv = show();
  t_object *b = openSidebar(pv);
  ASSERT_NE(b, nullptr);
  ASSERT_EQ(zel::learning::lessonlist_count(b), 3);
  LessonItem first;
  ASSERT_TRUE(zel::learning::lessonlist_item(b, 0, first));
  EXPECT_EQ(first.title, "Placing a box");
  // The minutes come from the lesson's estimated time and are added after its own description.
  EXPECT_NE(first.description.find(" (5 minutes)"), std::string::npos) << first.description;
  if (juce::Component *w = windowOf(pv)) ui::saveSnapshotIfAsked(*w, "lessons_shipped");
}

// Drags the divider three times with the view's setting off, on and off again, and measures the
// drawer each time.
TEST_F(LessonBrowserTest, TheSidebarsDividerMovesUnlessTheViewForbidsIt) {
  write({"lessons/a.zellesson", "A", 1});
  harvest();
  t_object *pv = show();
  ASSERT_NE(openSidebar(pv), nullptr);
  juce::Component *f = nullptr;
  object_method(pv, gensym("getframecomponent"), &f);
  auto *frame = dynamic_cast<PatcherFrameComponent *>(f);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->getDivider(), nullptr);
  ASSERT_TRUE(frame->getDivider()->isShowing());
  const struct {
    long cantresize;
    bool moves;
  } rows[] = {{0, true}, {1, false}, {0, true}};
  for (const auto &row : rows) {
    SCOPED_TRACE(row.cantresize);
    object_attr_setlong(pv, gensym("drawer_cantresize"), row.cantresize);
    EXPECT_EQ(object_attr_getlong(pv, gensym("drawer_cantresize")), row.cantresize);
    // Measured anew in each round, because an allowed drag leaves the drawer 30 wider for the next
    // one.
    const int before = frame->getDrawer()->getWidth();
    // The divider's centre in the frame's coordinates, since the mouse events below are sent to
    // the frame. It is worked out in each round because the divider moves.
    const juce::Point<int> grip =
        frame->getLocalArea(frame->getDivider(), frame->getDivider()->getLocalBounds()).getCentre();
    ui::mouseMove(*frame, grip);
    ui::mouseDown(*frame, grip);
    // Drags 30 to the left. The drawer lies to the right of the divider, so it grows by that
    // amount: from 300 it would become 330.
    ui::mouseMove(*frame, grip - juce::Point<int>(30, 0), juce::ModifierKeys::leftButtonModifier);
    ui::mouseUp(*frame, grip - juce::Point<int>(30, 0));
    settle();
    // When resizing is forbidden, the same drag must leave the width exactly as it was.
    EXPECT_EQ(frame->getDrawer()->getWidth(), row.moves ? before + 30 : before);
  }
}

}  // namespace
}  // namespace zel::test::learning
