// The circle menu of a box and its inlet menu, with a view that answers
// choice lists and writes down what it is sent; menus are read while they
// show and driven by keys, the mouse and timers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "patcherview/PostCircularMenu.h"
#include "tests/patcherview/canvas_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jpopupmenu_internal.h"
#include "zel/jcolor.h"
#include "zel/obex.h"
#include "zel/jbox.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/sysmem.h"

namespace {

using zel::test::canvas::CanvasTest;
namespace ui = zel::test::ui;

// What the stand-in view answers and what it heard.
struct Answers {
  // Read by listChoices at the moment a menu is built, so a test fills these before it shows the
  // menu. Empty titles mean that no titles array is handed out at all.
  std::vector<std::string> choices, titles;
  bool nullNames = false;  // a count with no array
  // A negative value gives one title slot per choice; zero or more sets the length of the titles
  // array itself.
  long titleEntries = -1;  // fewer titles than choices
};
// Kept global because the methods added to the view are plain functions with no way to reach the
// fixture. SetUp resets the answers and the records.
Answers g_answers;
std::vector<std::string> g_heard;
// Held for its address alone, to check that the same array reaches the choice message; its
// contents are not read through this pointer.
t_symbol **g_givenTitles = nullptr;
t_object *g_lastBox = nullptr, *g_lastTitles = nullptr;

void setTheme(const char *id, juce::Colour c) {
  t_jrgba rgba{c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
  jcolor_new(gensym(id), &rgba, nullptr, 0, nullptr, nullptr, nullptr);
}

// Allocates at least one zeroed slot, so n = 0 still gives a real pointer. Slots beyond the given
// texts stay null: two texts with n = 3 leave the third one null.
t_symbol **symbols(const std::vector<std::string> &texts, long n) {
  auto **out = static_cast<t_symbol **>(sysmem_newptrclear((t_ptr_size)std::max<long>(n, 1) * sizeof(t_symbol *)));
  for (long i = 0; i < n && i < (long)texts.size(); ++i) out[i] = gensym(texts[i].c_str());
  return out;
}

// Answers a command's "enummsg" query from g_answers. Arrays come from sysmem and are handed over
// with *keep at 0; nothing on this side holds on to them for freeing.
void *listChoices(t_object *, t_symbol *, t_object *, long *count, t_symbol ***names, t_jsurface ***,
                  juce::Drawable ***, t_symbol ***titles, char *keep) {
  *count = (long)g_answers.choices.size();
  *keep = 0;
  // With nullNames the count is still reported while *names is left untouched, which gives the
  // menu a count without an array.
  if (!g_answers.nullNames) *names = symbols(g_answers.choices, *count);
  if (!g_answers.titles.empty()) {
    const long n = g_answers.titleEntries >= 0 ? g_answers.titleEntries : *count;
    *titles = g_givenTitles = symbols(g_answers.titles, n);
  }
  return nullptr;
}

// Serves two messages and tells them apart by the query symbol: "listinletmessages" gets five
// entries, the other query gets the single "attr".
void *inletChoices(t_object *, t_symbol *query, t_object *, long *count, t_symbol ***names, t_jsurface ***,
                   t_symbol ***, t_object **, char *keep) {
  // The entries cover a plain, a disabled, a ticked and a separator item. Indexes count all of
  // them, so "plain" is 4.
  std::vector<std::string> items = query == gensym("listinletmessages")
                                       ? std::vector<std::string>{"first", "(off", "!on", "-", "plain"}
                                       : std::vector<std::string>{"attr"};
  *count = (long)items.size();
  *names = symbols(items, *count);
  *keep = 0;
  return nullptr;
}

// Records hover reports. A null text, which the menu sends when the hover on a choice ends, is
// written as "(null)" to keep it apart from an empty text.
void *track(t_object *, t_symbol *message, t_object *, const char *text, t_ptr_int index, t_ptr_int, t_ptr_int,
            void *, void *) {
  g_heard.push_back(std::string("track ") + message->s_name + " " + (text ? text : "(null)") + " " +
                    std::to_string((long)index));
  return nullptr;
}

// A list choice arrives as four atoms: index, name, box and titles array. The first two go into
// the line, as in "chose setchoice 4 inner", the others into globals for comparing. Any other atom
// count leaves just the message name.
void heardChoice(t_object *, t_symbol *s, long argc, t_atom *argv) {
  std::string line = std::string("chose ") + s->s_name;
  if (argc == 4) {
    line += " " + std::to_string((long)atom_getlong(argv)) + " " + atom_getsym(argv + 1)->s_name;
    g_lastBox = static_cast<t_object *>(atom_getobj(argv + 2));
    g_lastTitles = static_cast<t_object *>(atom_getobj(argv + 3));
  }
  g_heard.push_back(line);
}

// Keeps the desktop's own order, on which whenMenuOpens relies when it takes the last window as
// the newest one.
std::vector<juce::Component *> menuWindows() {
  std::vector<juce::Component *> found;
  auto &desktop = juce::Desktop::getInstance();
  for (int i = 0; i < desktop.getNumComponents(); ++i)
    if (auto *c = desktop.getComponent(i); c->getName() == "menu" && c->isVisible()) found.push_back(c);
  return found;
}

// Sorted from top to bottom, so an index follows what the user sees. Hidden and zero-height
// children are dropped because they would shift the indexes.
std::vector<juce::Component *> itemsOf(juce::Component &window) {
  std::vector<juce::Component *> items;
  for (auto *c : window.getChildren())
    if (c->isVisible() && c->getHeight() > 0) items.push_back(c);
  std::sort(items.begin(), items.end(), [](auto *a, auto *b) { return a->getY() < b->getY(); });
  return items;
}

// Runs the action on the newest menu window once count windows show. A
// watch given an end record stops at its next look once asked to, and marks
// the record when it has stopped looking.
struct WatchEnd {
  // The test sets asked and the watch sets ended. Both sides share the record through a
  // shared_ptr, as the timer's copy can outlive the test's.
  bool asked = false, ended = false;
};
// Must be called before the menu is shown, because showing blocks until the menu closes and the
// action runs from a timer meanwhile. With the defaults it looks 251 times, 20 ms apart, so it
// gives up after about five seconds.
void whenMenuOpens(std::function<void(juce::Component &)> action, size_t count = 1, int tries = 250,
                   std::shared_ptr<WatchEnd> end = nullptr) {
  // Everything is captured by value since this call returns long before the timer fires. Each look
  // arms the next one with one try fewer.
  juce::Timer::callAfterDelay(20, [=] {
    if (end && end->asked) {
      end->ended = true;
      return;
    }
    auto windows = menuWindows();
    if (windows.size() < count) {
      if (tries > 0)
        whenMenuOpens(action, count, tries - 1, end);
      else
        jpopupmenu_closeall();
      // Giving up closes any open popup, which frees a test still blocked in its show call, and
      // counts as the end of the watch.
      if (end && tries <= 0) end->ended = true;
      return;
    }
    if (end) end->ended = true;
    action(*windows.back());
  });
}

void keys(juce::Component &window, std::vector<int> codes) {
  for (int k : codes) ui::keyPress(window, juce::KeyPress(k));
}

// The callback's user data is cast without a check, so this may be called only while a circle menu
// is showing. The inlet test installs a vector there instead and must not use it.
t_jpopupmenu *shownPopup() {
  auto *menu = static_cast<PostCircularMenu *>(JPopupMenuCallback::instance().userData());
  return menu ? menu->getPopup() : nullptr;
}

// Each entry: "-", "[header]", "text", "text *" ticked, "(text)" disabled,
// "text > {...}" a submenu; ids in a second list.
std::string describe(const juce::PopupMenu &m) {
  std::string out;
  for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
    auto &i = it.getItem();
    if (!out.empty()) out += ", ";
    // The first match wins. A submenu is tested before the enabled state, so a disabled submenu
    // still prints its contents, and a tick shows only on enabled plain items.
    if (i.isSeparator)
      out += "-";
    else if (i.isSectionHeader)
      out += "[" + i.text.toStdString() + "]";
    else if (i.subMenu)
      out += i.text.toStdString() + " > {" + describe(*i.subMenu) + "}";
    else if (!i.isEnabled)
      out += "(" + i.text.toStdString() + ")";
    else
      out += i.text.toStdString() + (i.isTicked ? " *" : "");
  }
  return out;
}

// The iterator also walks into submenus. An entry that opens a submenu is skipped even if its text
// matches, and 0, which JUCE keeps for "nothing chosen", means not found.
int idOf(const juce::PopupMenu &m, const std::string &text) {
  for (juce::PopupMenu::MenuItemIterator it(m, true); it.next();)
    if (it.getItem().text.toStdString() == text && !it.getItem().subMenu) return it.getItem().itemID;
  return 0;
}

// Gives each test an unlocked view with one box whose view object answers the menu's queries. A
// test calls define, sets g_answers, arms whenMenuOpens and then shows the menu.
class CircleMenu : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    zel::uikit::menus::jmenu_init();
    g_answers = {};
    g_heard.clear();
    g_lastBox = g_lastTitles = nullptr;
    p = patcher();
    b = box(p, 60, 60, 80, 30);
    view(p, 400, 300);
    setLong("locked", 0);
    window_->getPeer()->grabFocus();
    // On X11 the focus arrives some time after it is requested, so the test waits for it before
    // any menu depends on it.
    ui::pumpUntil([&] { return window_->getPeer()->isFocused(); });
    t_object *v = &view_->ob;
    // The methods go onto this one view object rather than its class, so they disappear with the
    // view at the end of the test.
    object_addmethod(v, zel::asMethod(listChoices), "listchoices", atomtype_cant, 0);
    object_addmethod(v, zel::asMethod(inletChoices), "listinletmessages", atomtype_cant, 0);
    object_addmethod(v, zel::asMethod(inletChoices), "listinletattrs", atomtype_cant, 0);
    object_addmethod(v, zel::asMethod(track), "enumitemtrack", atomtype_cant, 0);
    for (const char *m : {"setchoice", "plaincmd", "inmsgs", "inattrs"})
      object_addmethod(v, zel::asMethod(heardChoice), m, atomtype_gimme, 0);
  }
  void TearDown() override {
    // The callback is cleared first because its user data can point at a test's local variable.
    // Menus close before the base class frees the view and the boxes they refer to.
    JPopupMenuCallback::instance().set(nullptr, nullptr);
    jpopupmenu_closeall();
    CanvasTest::TearDown();
  }
  // Reads the commands and a "modifymenu" of the given command names.
  void define(const std::string &modify, const std::string &extraMenus = "") {
    // modify is pasted into the command array as it stands, so it needs its own quotes and commas,
    // as in "plaincmd", "setchoice". extraMenus follows a finished menu entry and must start with
    // a comma.
    const std::string json = R"({"interface": {"commands": [
        {"message": "plaincmd", "label": "Plain", "target": "owner"},
        {"message": "setchoice", "label": "Choice", "target": "owner", "enummsg": "listchoices"},
        {"message": "subchoice", "label": "Sub", "target": "owner", "enummsg": "listchoices", "flags": 8},
        {"message": "appchoice", "label": "App", "target": "zel", "enummsg": "listchoices"},
        {"message": "sectionname", "label": "Section", "target": "owner", "flags": 512},
        {"message": "inmsgs", "label": "Messages", "target": "owner", "enummsg": "listinletmessages"},
        {"message": "inattrs", "label": "Attributes", "target": "owner", "enummsg": "listinletattrs"}],
        "menus": [{"id": "modifymenu", "commands": [)" + modify + "]}" + extraMenus + "]}}";
    // A failed ASSERT returns from define alone; the calling test records the failure and carries
    // on.
    ASSERT_TRUE(folder.write("zi.json", json));
    short path = 0;
    char file[MAX_FILENAME_CHARS] = "";
    // Splits the full name into a path number and a bare file name, the two parts that the loader
    // takes.
    ASSERT_EQ(path_frompathname(folder.file("zi.json").c_str(), &path, file), 0);
    ASSERT_EQ(jmenu_interface_fromfile(file, path), 0);
  }
  // Looked up on each call instead of being stored, since a test may point b at another box.
  BoxComponent *boxView() { return viewOf(b); }
  // Returns only after the menu has closed and its choice has been sent, so tests can check the
  // results on the next line.
  void showMenu() { canvas().showCircleMenuFor(boxView()); }

  zel::test::TempFolder folder;
  t_object *p = nullptr, *b = nullptr;
};

// Entries 0 to 2 become a ticked item, a disabled item and a separator. Entry 3 opens a submenu
// titled by titles[3], "Group", which is also repeated as a header inside it. Entry 4 goes into
// that submenu, and entry 5 closes it without adding an item.
TEST_F(CircleMenu, ASixEntryChoiceListGivesTickedDisabledSeparatorAndATitledSubmenu) {
  define(R"("setchoice")");
  g_answers.choices = {"!ticked", "(off", "-", "##pushsubmenu##", "inner", "##popsubmenu##"};
  g_answers.titles = {"", "", "", "Group", "", ""};
  std::string shown;
  int innerId = 0;
  whenMenuOpens([&](juce::Component &window) {
    if (auto *m = shownPopup()) {
      shown = describe(*m);
      innerId = idOf(*m, "inner");
    }
    // Down to "ticked", Down to "Group", Right into it, then Return.
    keys(window, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey});
    // A submenu has a window of its own, so this inner watch waits for two windows and then sends
    // Return to the newer one.
    whenMenuOpens([](juce::Component &sub) {
      ui::saveSnapshotIfAsked(sub, "circle_submenu");
      keys(sub, {juce::KeyPress::returnKey});
    }, 2);
  });
  showMenu();
  EXPECT_EQ(shown, "[cvbox], ticked *, (off), -, Group > {[Group], inner}");
  // The low 16 bits of an item id hold the index in the choice list. Markers are counted too, so
  // "inner" is 4 although it is the first item of its submenu.
  EXPECT_EQ(innerId & 0xffff, 4);
  // This bit marks an id that belongs to a choice from a list.
  EXPECT_NE(innerId & 0x40000000, 0);
  // The test for an empty list keeps back() from being called when nothing was heard.
  ASSERT_EQ(g_heard.empty() ? "" : g_heard.back(), "chose setchoice 4 inner");
  EXPECT_EQ(g_lastBox, b);
  // The titles array is passed along as the fourth atom, so its address must be the one that
  // listChoices handed out.
  EXPECT_EQ(g_lastTitles, reinterpret_cast<t_object *>(g_givenTitles));
}

// Entry 0 closes a submenu when none is open and is ignored. Entries 1 and 2 open Outer and Inner,
// 4 closes Inner, so "mid" lands in Outer. Entry 6 opens Left, and the end of the list closes Left
// and Outer.
TEST_F(CircleMenu, NestedSubmenusSitUnderTheirOwnTitlesAndLooseEndsAreClosed) {
  define(R"("setchoice")");
  g_answers.choices = {"##popsubmenu##", "##pushsubmenu##", "##pushsubmenu##", "deep", "##popsubmenu##",
                       "mid",           "##pushsubmenu##", "open"};
  g_answers.titles = {"", "Outer", "Inner", "", "", "", "Left"};  // shorter than the list
  // Eight choices but seven title slots: the last title needed is that of the marker at index 6,
  // while "open" at 7 has none.
  g_answers.titleEntries = 7;
  std::string shown;
  whenMenuOpens([&](juce::Component &window) {
    if (auto *m = shownPopup()) shown = describe(*m);
    ui::saveSnapshotIfAsked(window, "circle_menu");
    jpopupmenu_closeall();
  });
  showMenu();
  EXPECT_EQ(shown, "[cvbox], Outer > {[Outer], Inner > {[Inner], deep}, mid, Left > {[Left], open}}");
  // Closing without a choice must send nothing. gtest evaluates the streamed front() only on
  // failure, when the list has an entry.
  EXPECT_TRUE(g_heard.empty()) << g_heard.front();
}

TEST_F(CircleMenu, ACommandAimedAtTheApplicationSendsItsChoiceThere) {
  define(R"("appchoice")");
  g_answers.choices = {"one", "two"};
  // The object bound to "zel" receives commands with the target "zel". It is kept here so that it
  // can be put back after the recorder has stood in for it.
  t_object *app = gensym("zel")->s_thing;
  struct Recorder {
    t_object ob;
  };
  // Static because a class can be registered once per process, while the test body may run
  // repeatedly.
  static t_class *recorder = [] {
    t_class *c = class_new("circletest_app", nullptr, nullptr, sizeof(Recorder), nullptr, 0);
    class_addmethod(c, zel::asMethod(+[](t_object *, t_symbol *s, long argc, t_atom *argv) {
                      g_heard.push_back(std::string("app ") + s->s_name + " " +
                                        std::to_string(argc ? (long)atom_getlong(argv) : -1));
                    }),
                    "appchoice", atomtype_gimme, 0);
    class_register(gensym("nobox"), c);
    return c;
  }();
  auto *r = static_cast<t_object *>(object_alloc(recorder));
  gensym("zel")->s_thing = r;
  // The header cannot be highlighted, so the first Down reaches "one" and the second "two", whose
  // index is 1.
  whenMenuOpens([](juce::Component &w) { keys(w, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey}); });
  showMenu();
  // Put back before the recorder is freed, so the symbol does not point at freed memory.
  gensym("zel")->s_thing = app;
  freeobject(r);
  // Only the application heard the choice (the view heard the hover).
  EXPECT_EQ(g_heard.back(), "app appchoice 1");
  // rfind with position 0 matches only at the start of the line, which makes it a prefix test for
  // "chose".
  for (auto &h : g_heard) EXPECT_EQ(h.rfind("chose", 0), std::string::npos) << h;
}

// Entering "a" reports it with index 0. Moving on to Plain, which comes from no list, sends the
// closing report with a null text. Closing the menu afterwards must not send that report again, so
// exactly two lines remain.
TEST_F(CircleMenu, HoverFollowsChoicesOnlyAndTheClosingTrackIsSentOnce) {
  define(R"("plaincmd", "setchoice")");
  g_answers.choices = {"a", "b"};
  whenMenuOpens([](juce::Component &window) {
    auto items = itemsOf(window);  // header, Plain, a, b
    // The count is checked before indexing: one header, one plain command and two choices.
    ASSERT_EQ(items.size(), 4u);
    ui::mouseMove(window, items[2]->getBounds().getCentre());
    ui::mouseMove(window, items[1]->getBounds().getCentre());
    // The delay leaves time for the mouse moves to be handled before the menu goes away.
    juce::Timer::callAfterDelay(100, [] { jpopupmenu_closeall(); });
  });
  showMenu();
  EXPECT_EQ(g_heard, (std::vector<std::string>{"track setchoice a 0", "track setchoice (null) 0"}));
  // The hover callback is taken out again when the show ends.
  EXPECT_EQ(JPopupMenuCallback::instance().function(), nullptr);
}

TEST_F(CircleMenu, ShowSelectsTheBoxAloneAndLendsItTheMenuKeyForTheMenusLife) {
  define(R"("setchoice")");
  g_answers.choices = {"a"};
  t_object *other = box(p, 200, 60, 40, 20);
  // Lets the canvas take in the new box before the selection names it.
  settle();
  select({b, other});
  t_object *during = nullptr;
  long selectedDuring = 0;
  whenMenuOpens([&](juce::Component &) {
    // Read while the menu is open, because the key exists only for that time; the lookup after the
    // show has to fail.
    object_obex_lookup(&view_->ob, gensym("menu"), &during);
    selectedDuring = canvas().getSelectedBoxSet().getNumSelected();
    jpopupmenu_closeall();
  });
  showMenu();
  EXPECT_EQ(during, b);
  EXPECT_EQ(selectedDuring, 1);
  t_object *after = nullptr;
  EXPECT_NE(object_obex_lookup(&view_->ob, gensym("menu"), &after), KERR_NONE) << "the key is gone again";

  // A value there before comes back.
  object_obex_storeflags(&view_->ob, gensym("menu"), other, 1);
  // The second show starts with another object under the key, which must be set aside while the
  // menu is open and restored afterwards, not removed.
  whenMenuOpens([](juce::Component &) { jpopupmenu_closeall(); });
  showMenu();
  ASSERT_EQ(object_obex_lookup(&view_->ob, gensym("menu"), &after), KERR_NONE);
  EXPECT_EQ(after, other);
}

TEST_F(CircleMenu, TheFirstHeaderIsTheBoxsClassNameForMenus) {
  define(R"("setchoice")");
  g_answers.choices = {"a"};
  // The name is answered through the pointer argument and the return value is null. With the
  // method present, the header shows "Fancy Box" where it would otherwise be the class name
  // "cvbox".
  object_addmethod(b, zel::asMethod(+[](t_object *, t_symbol **name) -> void * {
                     *name = gensym("Fancy Box");
                     return nullptr;
                   }),
                   "getmenuclassname", atomtype_cant, 0);
  std::string shown;
  whenMenuOpens([&](juce::Component &) {
    if (auto *m = shownPopup()) shown = describe(*m);
    jpopupmenu_closeall();
  });
  showMenu();
  EXPECT_EQ(shown, "[Fancy Box], a");
}

// Each of the three items contributes nothing: a section without entries, a list with a count but
// no array, and an item whose command pointer is taken away. The menu stays empty, so no window
// may open.
TEST_F(CircleMenu, ADefinitionThatAddsNothingShowsNoMenuAndOddIdsAreLogged) {
  define(R"("sectionname", "setchoice", "plaincmd")");
  g_answers.choices = {"a", "b"};
  g_answers.nullNames = true;  // a count and no array: nothing is read
  _jmenu *def = jmenu_lookup(gensym("modifymenu"));
  // Index 2 is "plaincmd", the third name given to define. The pointer is kept because the
  // definition needs it back once the show is over.
  _jcommand *plain = (*def->items)[2]->command;
  (*def->items)[2]->command = nullptr;
  const char *logging = std::getenv("ZEL_LOGGING");
  // Copied into a string because the pointer from getenv may no longer be valid after unsetenv.
  const std::string kept = logging ? logging : "";
  unsetenv("ZEL_LOGGING");
  zel::test::LogCapture log;
  // No menu opens: the watch keeps its own flag and is ended before the test is.
  auto opened = std::make_shared<bool>(false);
  auto end = std::make_shared<WatchEnd>();
  whenMenuOpens(
      [opened](juce::Component &) {
        *opened = true;
        jpopupmenu_closeall();
      },
      1, 250, end);
  showMenu();
  // Since no menu opens, showMenu does not block; this gives the watch time for several looks
  // before the flag is checked.
  ui::pump(200);
  EXPECT_FALSE(*opened);
  // The watch's pending timer must not outlive the test.
  end->asked = true;
  // Left running, the watch would act on the menus of a later test or close them when its tries
  // ran out. Its next look sees the request and stops.
  EXPECT_TRUE(ui::pumpUntil([end] { return end->ended; }));
  EXPECT_EQ(JPopupMenuCallback::instance().function(), nullptr);
  EXPECT_NE(log.take().find("item without a command index 2"), std::string::npos);
  (*def->items)[2]->command = plain;

  t_jpopupmenu *empty = jpopupmenu_create();
  // The id is put together by hand: the list bit, 0x3ff = 1023 as item number above the low 16
  // bits, and choice 7. The definition has three items, so the lookup fails and both numbers are
  // logged.
  PostCircularMenu::popupAction(def, b, empty, 0x40000000 | (0x3ff << 16) | 7, nullptr, &view_->ob, true);
  EXPECT_NE(log.take().find("no menu item found 1023 7"), std::string::npos);
  jpopupmenu_destroy(empty);
  EXPECT_TRUE(g_heard.empty());
  if (logging) setenv("ZEL_LOGGING", kept.c_str(), 1);
}

// ---- the button

TEST_F(CircleMenu, TheButtonIsAStripInsideTheLeftEdgeAndOpensTheMenuThroughTheHoverRule) {
  define(R"("setchoice")");
  g_answers.choices = {"a"};
  // Two units high, so little that no room is left for the strip; checked after the cases below.
  t_object *flat = box(p, 60, 150, 80, 2);
  settle();
  auto *bv = boxView();
  const auto at = [&](BoxComponent *v, double bx, double by) {
    // A point of the box rectangle in window coordinates.
    double x = 0, y = 0, w = 0, h = 0;
    v->getBoundsCanvasRelative(x, y, w, h);
    // The component's bounds include a margin of 7 on each side, so 7 is added to get from their
    // corner to the corner of the box itself.
    const auto c = v->getZoomController().canvasToContent(x + 7 + bx, y + 7 + by);
    // ui::mouseMove expects a point local to the component, hence the way back from content
    // coordinates.
    return v->getLocalPoint(&v->getZoomController().getContentComponent(), c);
  };
  struct Case {
    double x, y;
    bool over;
  };
  // Box 80 x 30: expanded height 44, a tenth 4.4.
  for (const Case &c : std::vector<Case>{{1, 15, true}, {5, 15, true}, {7, 15, false}, {1, 4, false},
                                         {1, 5, true}, {1, 25, true}, {1, 26, false}}) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ui::mouseMove(*bv, at(bv, c.x, c.y));
    // The strip keeps a tenth of the expanded height, 4.4, clear at the top and bottom of the box,
    // so it runs from 4.4 to 25.6: 4 and 26 miss, 5 and 25 hit. Across, 5 is still inside and 7 is
    // not.
    EXPECT_EQ(canvas().getHover().inspectorButton != nullptr, c.over);
  }
  // A box 2 high: the tenths at top and bottom leave no strip.
  ui::mouseMove(*viewOf(flat), at(viewOf(flat), 2, 1));
  // Here the expanded height is 2 + 14 = 16 and a tenth is 1.6, so the strip would have to start
  // at 1.6 and end at 0.4.
  EXPECT_EQ(canvas().getHover().inspectorButton, nullptr);

  ui::mouseMove(*bv, at(bv, 2, 15));
  ASSERT_NE(canvas().getHover().inspectorButton, nullptr);
  // Shared with the watch because its timer could fire after this function has ended if the click
  // opened nothing.
  auto opened = std::make_shared<bool>(false);
  whenMenuOpens([opened](juce::Component &) {
    *opened = true;
    jpopupmenu_closeall();
  });
  // The raw pointer serves to check that the same button stays. It is not used after the click,
  // which removes the button.
  auto *button = canvas().getHover().inspectorButton.get();
  ui::mouseMove(*button, {2, 2});
  ASSERT_EQ(canvas().getHover().inspectorButton.get(), button) << "the mouse on the button keeps it";
  // The click opens the menu and returns once the menu has closed, so the flag can be checked
  // right away.
  ui::mouseDown(*button, {2, 2});
  EXPECT_TRUE(*opened);
  EXPECT_EQ(canvas().getHover().inspectorButton, nullptr);
}

// Paints straight into an image and samples three pixels, without a window. The triangle takes the
// outline colour, darkened by 0.7 on hover, while the circle's fill stays the same in both states.
TEST_F(CircleMenu, TheButtonPaintsTheThemeFillAndARightTriangleDarkerWhenHovered) {
  setTheme("patcher_circle_fill", juce::Colour(20, 120, 220));
  setTheme("patcher_circle_outline", juce::Colour(250, 250, 250));
  for (bool hover : {false, true}) {
    juce::Image image(juce::Image::ARGB, 40, 40, true);
    juce::Graphics g(image);
    PostCircularMenu::paintLogoCircle(g, 0, 40, hover, false);
    SCOPED_TRACE(hover);
    EXPECT_EQ(image.getPixelAt(6, 20), juce::Colour(20, 120, 220));  // circle left of the triangle
    const juce::Colour tri = image.getPixelAt(20, 20);
    EXPECT_EQ(tri, hover ? juce::Colour(250, 250, 250).darker(0.7f) : juce::Colour(250, 250, 250));
    // This point lies above and to the right of the triangle's sloping edge but still inside the
    // circle, so it must show the fill.
    EXPECT_EQ(image.getPixelAt(33, 12), juce::Colour(20, 120, 220)) << "nothing right of the point";
  }
}

// ---- the inlet menu

TEST_F(CircleMenu, TheInletMenuHasASectionPerItemAndOpensAboveTheBoxCorner) {
  // Two more menus are defined: "boxinletmenu" is the one used by default, "otherinlets" is used
  // once the patcher names it.
  define(R"("setchoice")", R"(, {"id": "boxinletmenu", "commands": ["inmsgs", "inattrs"]},
                               {"id": "otherinlets", "commands": ["inattrs"]})");
  // A section header takes its text colour from the theme entry named after its command with
  // "_header" added.
  setTheme("inmsgs_header", juce::Colour(200, 10, 10));
  setTheme("inattrs_header", juce::Colour(10, 200, 10));
  // Low enough for the menu to fit above it.
  b = box(p, 60, 220, 80, 30);
  settle();
  std::vector<int> hovered;
  // The test's own hover callback collects the item ids. The lambda captures nothing, so the list
  // travels as user data, and since it is a local variable the callback is cleared right after the
  // show.
  JPopupMenuCallback::instance().set(
      +[](void *ids, const char *, int id, bool, bool, bool, juce::Component *) {
        static_cast<std::vector<int> *>(ids)->push_back(id);
      },
      &hovered);
  juce::Rectangle<int> bounds;
  std::vector<juce::Colour> headers;
  whenMenuOpens([&](juce::Component &window) {
    bounds = window.getScreenBounds();
    // A std::function so that it can call itself: the headers sit below the window at a depth the
    // test does not assume.
    std::function<void(juce::Component &)> walk = [&](juce::Component &c) {
      for (auto *child : c.getChildren()) {
        if (auto *custom = dynamic_cast<juce::PopupMenu::CustomComponent *>(child))
          headers.push_back(custom->findColour(juce::PopupMenu::headerTextColourId));
        walk(*child);
      }
    };
    walk(window);
    // The first Down lands on entry 0, the second skips the disabled entry 1 and lands on 2, the
    // third skips the separator at 3 and lands on 4, "plain".
    keys(window, {juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::returnKey});
  });
  boxView()->showInletMenu(0, 0);
  JPopupMenuCallback::instance().set(nullptr, nullptr);
  ASSERT_GE(hovered.size(), 3u);
  // The id combines the list bit 0x40000000, the item number 0x1F4 = 500 above the low 16 bits,
  // and the choice index 0. The next two differ only in that index, 2 and 4.
  EXPECT_EQ(hovered[0], 0x41F40000) << "first item of the first section";
  EXPECT_EQ(hovered[1], 0x41F40002) << "the disabled item is skipped, the ticked one next";
  EXPECT_EQ(hovered[2], 0x41F40004);
  EXPECT_EQ(headers, (std::vector<juce::Colour>{juce::Colour(200, 10, 10), juce::Colour(10, 200, 10)}));
  // The component reaches beyond the box by the margin on each side, so the box's own corner lies
  // that far inward on both axes.
  const auto corner = boxView()->getScreenBounds().getTopLeft() + juce::Point<int>(boxView()->getMarginForScreen(),
                                                                                   boxView()->getMarginForScreen());
  EXPECT_EQ(bounds.getX(), corner.x);
  // The menu sits on top of the box: its bottom edge meets the box's top edge, and their left
  // edges line up.
  EXPECT_EQ(bounds.getBottom(), corner.y);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"chose inmsgs 4 plain"}));
  EXPECT_EQ(g_lastBox, b);

  // The patcher names another definition.
  object_addmethod(p, zel::asMethod(+[](t_object *) -> void * { return gensym("otherinlets"); }), "inletmenuname",
                   atomtype_cant, 0);
  hovered.clear();
  g_heard.clear();
  // The other definition holds the attributes alone, so a single Down reaches "attr" at index 0.
  whenMenuOpens([](juce::Component &window) { keys(window, {juce::KeyPress::downKey, juce::KeyPress::returnKey}); });
  boxView()->showInletMenu(0, 0);
  EXPECT_EQ(g_heard, (std::vector<std::string>{"chose inattrs 0 attr"}));
}

}  // namespace

namespace {

// Uses the same fixture under a suite name of its own.
class PopupNearBox : public CircleMenu {};

// The menu windows' bounds for a show near the box of a view zoomed to 200 %.
TEST_F(PopupNearBox, TheNearBoxFormsUseTheUnzoomedOrWithTheFlagTheZoomedBoxSize) {
  ASSERT_TRUE(canvas().ZoomTo(2.0));
  const t_pt origin{0, 0};
  // Scrolled to the origin, so that the box is in view and its screen position comes from a
  // settled canvas.
  canvas().scrollViewportTo(&origin, false);
  settle();
  t_rect r{};
  ASSERT_EQ(jbox_get_rect_for_view(b, &view_->ob, &r), KERR_NONE);
  long sx = 0, sy = 0;
  // Converts the box's top left corner to screen coordinates; all the expected menu positions
  // below are measured from it.
  patcherview_canvas_to_screen(&view_->ob, r.x, r.y, &sx, &sy);
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_additem(menu, 1, "One", nullptr, 0, 0, nullptr);
  jpopupmenu_additem(menu, 2, "Two", nullptr, 0, 0, nullptr);
  struct Case {
    const char *name;
    std::function<int()> show;
    int top;
    float scale;
  };
  // The lowest bit on top of the default options asks for placement and scale to follow the zoom.
  const t_atom_long zoomed = jpopupmenu_default_options() | 1;
  // The box is 30 high. Without the flag the menu opens 30 below the corner at scale 1, although
  // the view is at 200 %; with the flag it opens 60 below at scale 2.
  const std::vector<Case> cases = {
      {"nearbox", [&] { return jpopupmenu_popup_nearbox(menu, b, &view_->ob, 0); }, (int)sy + (int)r.height, 1},
      {"options without the flag",
       [&] { return jpopupmenu_popup_nearbox_with_options(menu, b, &view_->ob, jpopupmenu_default_options()); },
       (int)sy + (int)r.height, 1},
      {"options with the flag", [&] { return jpopupmenu_popup_nearbox_with_options(menu, b, &view_->ob, zoomed); },
       (int)sy + 2 * (int)r.height, 2},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    juce::Rectangle<int> bounds;
    float scale = 0;
    whenMenuOpens([&](juce::Component &window) {
      bounds = window.getScreenBounds();
      // Dividing by the global scale leaves the menu's own factor, so the check does not depend on
      // the display's setting.
      scale = window.getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
      jpopupmenu_closeall();
    });
    // The watch closes the menu without a choice, for which the call returns 0.
    EXPECT_EQ(c.show(), 0);
    EXPECT_EQ(bounds.getX(), (int)sx);
    EXPECT_EQ(bounds.getY(), c.top);
    EXPECT_FLOAT_EQ(scale, c.scale);
  }
  // Above the box: the menu's bottom at the box's corner (the offset once).
  juce::Rectangle<int> above;
  whenMenuOpens([&](juce::Component &window) {
    above = window.getScreenBounds();
    jpopupmenu_closeall();
  });
  jpopupmenu_popup_abovebox(menu, b, &view_->ob, 0, 0);
  EXPECT_EQ(above.getX(), (int)sx);
  EXPECT_EQ(above.getBottom(), (int)sy);
  // The one menu is shown four times and belongs to the test, so it is destroyed after the last
  // show.
  jpopupmenu_destroy(menu);
}

}  // namespace

namespace {

// Starts a text edit in a placeholder box and looks, while the menu is open, whether the edit is
// still running.
TEST_F(CircleMenu, ShowEndsTheTextEditOfTheBoxFirst) {
  define(R"("setchoice")");
  g_answers.choices = {"a"};
  t_object *o = placeholder(p, 60, 150, 60, 20);
  settle();
  BoxComponent *v = viewOf(o);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->beginEdit(nullptr));
  ASSERT_NE(v->getTextField(), nullptr);
  ASSERT_TRUE(v->getTextField()->isEditing());
  // Starts as true so that the test fails, rather than passes, if the menu never opens or the box
  // has no component at that moment.
  bool editingWhileShown = true;
  whenMenuOpens([&](juce::Component &) {
    // Looks the component up afresh, so the check does not depend on v still being the box's
    // component. A text field that is gone counts as not editing.
    if (BoxComponent *now = viewOf(o)) editingWhileShown = now->getTextField() && now->getTextField()->isEditing();
    jpopupmenu_closeall();
  });
  canvas().showCircleMenuFor(v);
  EXPECT_FALSE(editingWhileShown);
}

}  // namespace
