// The calendar pop-up of a patcher view: opening and closing, its place
// beside the owner, what closes it, the tabs and the day menu.
#include "tests/support/lessons_shown.h"
#include "app/leastforms.h"
#include "browser/learning/calendarwindow.h"
#include "patcherview/JPopupHolderComponent.h"
#include "tests/browser/learning/calendar_ui_fixture.h"
#include "tests/support/ui_support.h"
#include "zel/host/calendar_links.h"
#include "zel/host/jpopupmenu.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

namespace ui = zel::test::ui;

// Gives the first pop-up holder on the desktop, or null. The tests have one pop-up open at a time,
// and null is how they tell that none is left.
JPopupHolderComponent *shownHolder() {
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *h = dynamic_cast<JPopupHolderComponent *>(desktop.getComponent(i))) return h;
  return nullptr;
}

// The pop-up's box of a class, the one whose left edge is at x when given.
t_object *boxOf(JPopupHolderComponent *h, const char *classname, double x = -1) {
  // Without a holder the patcher is null, the loop does not run and the answer is null.
  t_object *patcher = h ? patcherview_get_patcher(h->view) : nullptr;
  for (t_object *b = patcher ? jpatcher_get_firstobject(patcher) : nullptr; b; b = jbox_get_nextobject(b)) {
    t_rect r{0, 0, 0, 0};
    jbox_get_patching_rect(b, &r);
    t_object *o = jbox_get_object(b);
    // A negative x takes any box of the class; otherwise the left edge must match exactly, which
    // tells the two tab labels at 22 and 142 apart.
    if (o && object_classname(o) == gensym(classname) && (x < 0 || r.x == x)) return b;
  }
  return nullptr;
}

juce::Component *componentOf(t_object *view) {
  juce::Component *c = nullptr;
  object_method(view, gensym("getcomponent"), &c);
  return c;
}

juce::Colour textColour(t_object *box) {
  t_jrgba c{0, 0, 0, 0};
  object_attr_getjrgba(box, gensym("textcolor"), &c);
  return juce::Colour::fromFloatRGBA((float)c.red, (float)c.green, (float)c.blue, (float)c.alpha);
}

// Every menu item: "# header" or "<id> text", with "!" after an item in the
// success colour.
std::vector<std::string> describe(const juce::PopupMenu &m, juce::Colour success) {
  std::vector<std::string> out;
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
    const auto &i = it.getItem();
    if (i.isSectionHeader)
      out.push_back("# " + i.text.toStdString());
    else
      out.push_back(std::to_string(i.itemID) + " " + i.text.toStdString() + (i.colour == success ? " !" : ""));
  }
  return out;
}

class CalendarWindow : public CalendarUiTest {
 protected:
  // calendarwindow_show toggles, so it is called only for views whose pop-up is showing; on the
  // others it would open one. The base class comes last, after the animations have had time to run
  // out.
  void TearDown() override {
    for (t_object *pv : shown)
      if (calendarwindow_isshowing(pv)) calendarwindow_show(pv);
    ui::pump(600);  // the pop-ups' animations end
    CalendarUiTest::TearDown();
  }
};

TEST_F(CalendarWindow, AShowOpensAndASecondClosesStandingAtTheOwnersRightEdge) {
  t_object *pv = show();
  ASSERT_EQ(calendarwindow_isshowing(pv), 0);
  // The result is the new state: 1 after opening, 0 after closing.
  EXPECT_EQ(calendarwindow_show(pv), 1);
  ui::pump(800);  // it grows open in half a second
  settle();
  EXPECT_EQ(calendarwindow_isshowing(pv), 1);
  EXPECT_EQ(zel::patcherframe::calendar::calendarwindow_isshowing(pv), 1) << "the frame's control asks the same";
  JPopupHolderComponent *h = shownHolder();
  ASSERT_NE(h, nullptr);
  // The canvas rectangle is in the holder's coordinates, so the holder's screen position is added
  // before comparing with the owner. An owner whose right edge is at 1000 has the pop-up from 760
  // to 1000, flush with that edge and 35 below its top.
  juce::Rectangle<int> canvas;
  h->getCanvasRect(canvas);
  const juce::Rectangle<int> owner = componentOf(pv)->getScreenBounds();
  const juce::Rectangle<int> placed = canvas + h->getScreenPosition();
  EXPECT_EQ(placed.getX(), owner.getRight() - 240);
  EXPECT_EQ(placed.getY(), owner.getY() + 35);
  EXPECT_EQ(placed.getWidth(), 240);
  EXPECT_EQ(placed.getHeight(), 270);
  ui::saveSnapshotIfAsked(*h, "calendar_popup");
  EXPECT_EQ(calendarwindow_show(pv), 0);
  settle();
  EXPECT_EQ(calendarwindow_isshowing(pv), 0);
  EXPECT_EQ(shownHolder(), nullptr);
}

TEST_F(CalendarWindow, AClickElsewhereInTheOwnersWindowClosesItAndAQuickToggleLeavesNothing) {
  t_object *pv = show();
  ASSERT_EQ(calendarwindow_show(pv), 1);
  EXPECT_EQ(calendarwindow_show(pv), 0) << "closed while it grows open";
  // Longer than the half second of opening, so a holder left behind by the interrupted opening
  // would be seen.
  ui::pump(700);
  EXPECT_EQ(shownHolder(), nullptr);
  ASSERT_EQ(calendarwindow_show(pv), 1);
  ui::pump(700);
  juce::Component *owner = componentOf(pv);
  ASSERT_NE(owner, nullptr);
  // This point is near the left edge, away from the pop-up, which stands at the right edge of the
  // view.
  ui::click(*owner->getTopLevelComponent(), {20, 200});
  settle();
  EXPECT_EQ(calendarwindow_isshowing(pv), 0);
  EXPECT_EQ(shownHolder(), nullptr);
}

TEST_F(CalendarWindow, TheOwnersLockedChangeItsFreeingAndAClickElsewhereCloseIt) {
  t_object *pv = show();
  ASSERT_EQ(calendarwindow_show(pv), 1);
  object_attr_setlong(pv, gensym("locked"), 0);
  settle();
  EXPECT_EQ(calendarwindow_isshowing(pv), 0) << "unlocked";
  // The 1 also proves the close before it: with the pop-up still open this call would close it and
  // give 0.
  ASSERT_EQ(calendarwindow_show(pv), 1);
  object_method(zel::learning::calendarwindow_find(pv), gensym("clickinscreen"));
  settle();
  EXPECT_EQ(calendarwindow_isshowing(pv), 0) << "a click outside";
  ASSERT_EQ(calendarwindow_show(pv), 1);
  closeView(pv);
  EXPECT_EQ(shownHolder(), nullptr) << "the owner went";
  EXPECT_EQ(zel::learning::calendarwindow_find(pv), nullptr);
}

TEST_F(CalendarWindow, TheTabsSwitchTheViewsAndTheNextWindowOpensWithTheChosenOne) {
  t_object *pv = show();
  ASSERT_EQ(calendarwindow_show(pv), 1);
  settle();
  JPopupHolderComponent *h = shownHolder();
  ASSERT_NE(h, nullptr);
  t_object *grid = boxOf(h, "calendargrid"), *stream = boxOf(h, "calendarstream");
  t_object *gridLabel = boxOf(h, "comment", 22), *streamLabel = boxOf(h, "comment", 142);
  ASSERT_TRUE(grid && stream && gridLabel && streamLabel);
  EXPECT_FALSE(jbox_get_hidden(grid));
  EXPECT_TRUE(jbox_get_hidden(stream));
  EXPECT_TRUE(dataview::near(textColour(gridLabel), theme("toolbar_active_unique")));
  EXPECT_TRUE(dataview::near(textColour(streamLabel), theme("zelwindow_posttext")));
  juce::Rectangle<int> canvas;
  h->getCanvasRect(canvas);
  // The tabs are 120 pixels apart in a pop-up 240 wide, so 60 and 180 are the middles of its
  // halves. Clicks are relative to the holder, hence the canvas offset.
  ui::click(*h, canvas.getPosition() + juce::Point<int>(60, 15));
  settle();
  EXPECT_EQ(zel::learning::calendarwindow_viewtype(), 0) << "the grid's tab while the grid shows";
  ui::click(*h, canvas.getPosition() + juce::Point<int>(180, 15));
  settle();
  EXPECT_EQ(zel::learning::calendarwindow_viewtype(), 1);
  EXPECT_TRUE(jbox_get_hidden(grid));
  EXPECT_FALSE(jbox_get_hidden(stream));
  EXPECT_TRUE(dataview::near(textColour(streamLabel), theme("toolbar_active_unique")));
  EXPECT_TRUE(dataview::near(textColour(gridLabel), theme("zelwindow_posttext")));
  calendarwindow_show(pv);
  settle();
  ASSERT_EQ(calendarwindow_show(pv), 1);
  settle();
  // The new window has a new holder and new boxes; the earlier h, grid and stream belong to the
  // closed one. The chosen view outlives the window.
  h = shownHolder();
  ASSERT_NE(h, nullptr);
  EXPECT_TRUE(jbox_get_hidden(boxOf(h, "calendargrid"))) << "the stream again";
  EXPECT_FALSE(jbox_get_hidden(boxOf(h, "calendarstream")));
}

TEST_F(CalendarWindow, TheDayMenuHasASectionPerKindNumberedAcrossAndOpensTheChosenFile) {
  t_datetime today{};
  systime_secondstodate(systime_seconds(), &today);
  record("doc.json", "document", "JSON");
  record("first.zellesson", "completed_lesson");
  record("second.zellesson", "lesson");
  record("help.zelhelp", "helpfile", "help");
  record("other.txt", "somethingelse", "TEXT");
  t_object *pv = show();
  ASSERT_EQ(calendarwindow_show(pv), 1);
  t_object *w = zel::learning::calendarwindow_find(pv);
  ASSERT_NE(w, nullptr);
  t_jpopupmenu *menu = nullptr;
  // Arguments travel as pointer-sized values, so the numbers are widened to that size before the
  // cast.
  object_method(w, gensym("calendarmenu"), (void *)(t_ptr_int)today.year, (void *)(t_ptr_int)today.month,
                (void *)(t_ptr_int)today.day, &menu);
  ASSERT_NE(menu, nullptr);
  // Sections do not follow the order of recording: doc.json came first but is number 3. Numbers
  // run on across sections, headers have none, and other.txt is left out because its kind has no
  // section.
  EXPECT_EQ(describe(*menu, theme("calendar_success")),
            (std::vector<std::string>{"# Completed Lessons", "1 Title of first.zellesson !", "# Lessons",
                                      "2 Title of second.zellesson", "# Documents", "3 Title of doc.json",
                                      "# Help Files", "4 Title of help.zelhelp"}));
  // The caller destroys the menu it was given. The result is sent as a bare number, so the window
  // itself must remember which entry was number 2, even with the menu gone.
  jpopupmenu_destroy(menu);
  LessonsShown lessons;
  object_method(w, gensym("menuresult"), (void *)(t_ptr_int)2);
  ASSERT_EQ(lessons.names().size(), 1u);
  EXPECT_EQ(lessons.names()[0], "second.zellesson");
  // A day without entries of the five kinds gives no menu.
  setNow(systime_seconds() - 3 * 86400);
  record("other.txt", "somethingelse", "TEXT");
  t_datetime then{};
  systime_secondstodate(systime_seconds() - 3 * 86400, &then);
  // Starts as something other than null, so that the check proves the window wrote null itself.
  menu = reinterpret_cast<t_jpopupmenu *>(1);
  object_method(w, gensym("calendarmenu"), (void *)(t_ptr_int)then.year, (void *)(t_ptr_int)then.month,
                (void *)(t_ptr_int)then.day, &menu);
  EXPECT_EQ(menu, nullptr);
  // The grid of the pop-up shows today's state from the store.
  long state = -1;
  // The completed lesson recorded above decides the day's state: 2, although other kinds were
  // recorded on the same day.
  object_method(w, gensym("getdaystate"), (void *)(t_ptr_int)today.year, (void *)(t_ptr_int)today.month,
                (void *)(t_ptr_int)today.day, &state);
  EXPECT_EQ(state, 2);
}

TEST_F(CalendarWindow, TheFramesCalendarControlOpensThePopUp) {
  t_object *pv = show();
  EXPECT_EQ(zel::patcherframe::calendar::calendarwindow_show(pv), 1);
  EXPECT_EQ(calendarwindow_isshowing(pv), 1);
  record("done.zellesson", "completed_lesson");
  EXPECT_EQ(zel::patcherframe::calendar::calendar_todayisspecial(), 2);
  long first = -1, previous = -1, length = -1;
  // March 2021: the weekday of the 1st counts from Sunday as 0, so Monday is 1; February had 28
  // days and March has 31.
  zel::patcherframe::calendar::calendargrid_firstdayofmonth(2021, 3, &first, &previous, &length);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(previous, 28);
  EXPECT_EQ(length, 31);
  // The frame's control toggles too, so this closes the pop-up that the first call opened.
  EXPECT_EQ(zel::patcherframe::calendar::calendarwindow_show(pv), 0);
}

}  // namespace
}  // namespace zel::test::learning
