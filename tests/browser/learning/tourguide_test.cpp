// Guided tours in the program's world under Xvfb: what a tour file sets,
// the window a tour opens, going from stop to stop, the overlay's pixels
// (the dimming colour and its holes) and its clicks, and the buttons.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/learning/tourguide.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "zel/host/jmenu.h"
#include "zel/jmenu.h"
#include "zel/path.h"
#include "tests/browser/learning/lesson_fixture.h"
#include "tests/support/test_console.h"
#include "tests/support/ui_support.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatcher_script.h"
#include "zel/outlet.h"
#include "zel/host/method.h"
#include "zel/object_attr.h"
#include "zel/preferences.h"
#include "zel/zel.h"

namespace zel::test::learning {
namespace {

using zel::learning::TourState;

// A stop patcher file: its locked background and its boxes' JSON.
std::string stopPatcher(const std::string &bg, const std::vector<std::string> &boxes) {
  // The background is pasted in as comma-separated numbers, and each box as bare JSON members
  // without braces. Quotes inside the pieces are not escaped, so callers pass valid JSON text.
  std::string s = R"({"patcher":{"rect":[0,0,300,200],"bgcolor":[)" + bg + R"(],"boxes":[)";
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i) s += ",";
    // Ids count from 1 in list order, so boxes[0] becomes "obj-1". The listener test names its
    // cords' ends by these ids.
    s += R"({"box":{"id":"obj-)" + std::to_string(i + 1) + R"(",)" + boxes[i] + "}}";
  }
  // Closes the box array, the patcher and the outer object, in that order. The listener test cuts
  // off the last two braces to add a "lines" member, so this ending must keep its form.
  return s + "]}}";
}
// Without a command the mask's own rectangle is the hole; with one, the hole goes over the toolbar
// item of that command. The text must stay under 160 bytes, since snprintf would cut it and leave
// the JSON unfinished.
std::string mask(int x, int y, int w, int h, const char *command = "") {
  char b[160];
  std::snprintf(b, sizeof b, R"("zelclass":"tourmask","patching_rect":[%d,%d,%d,%d],"command":"%s")", x, y, w, h,
                command);
  return b;
}
// The size is fixed at 40 by 20, so a button at 10, 10 has its middle at 30, 20, the point the
// click test uses.
std::string button(const char *identifier, int x, int y) {
  char b[160];
  std::snprintf(b, sizeof b, R"("zelclass":"tourbutton","patching_rect":[%d,%d,40,20],"identifier":"%s")", x, y,
                identifier);
  return b;
}

// A box that records every message it gets as one line, with one outlet.
struct Recorder {
  // Must stay first, since the pointer from object_alloc is used both as the object and as the
  // Recorder.
  t_object ob;
  void *outlet;
};
// Global because the recorders are made from a patcher file, where a test has no way to hand them
// a vector. A test clears it before it starts a tour.
std::vector<std::string> g_recorded;
void recorderRegister() {
  static t_class *c = nullptr;
  if (c) return;
  // The plus sign turns the lambda into a plain function pointer, which works only without
  // captures; it may still use c because c is static. By the time a box can be made, c has been
  // set.
  c = class_new("tourrecord", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                  auto *x = static_cast<Recorder *>(object_alloc(c));
                  if (x) x->outlet = outlet_new(x, nullptr);
                  return x;
                }),
                nullptr, sizeof(Recorder), nullptr, atomtype_gimme, 0);
  // Joins the selector and its arguments with spaces. Arguments are read as symbols, so the
  // recorder suits messages made of names, such as "lineconnected tourrecord out".
  class_addmethod(c, zel::asMethod(+[](Recorder *, t_symbol *s, long argc, t_atom *argv) {
                    std::string line = s->s_name;
                    for (long i = 0; i < argc; ++i) line += std::string(" ") + atom_getsym(argv + i)->s_name;
                    g_recorded.push_back(line);
                  }),
                  "anything", atomtype_gimme, 0);
  class_register(gensym("box"), c);
}

class Tours : public LessonTest {
 protected:
  void TearDown() override {
    // The watch is asked first, because a guide that has ended is already freed and must not be
    // touched. The others are ended only while they still have a window.
    for (const Started &started : guides)
      if (t_object *g = started.guide; !started.watch->freed()) {
        TourState st;
        if (zel::learning::tourguide_state(g, st) && st.window) zel::learning::tourguide_doselector(g, gensym("end"));
      }
    // Lets the windows finish closing while the watches still exist and before the base class
    // takes its world down.
    settle();
    guides.clear();
    LessonTest::TearDown();
  }
  // Null means that the tour did not start, and then nothing is recorded. The watch is made before
  // the loop runs, so a guide that goes away during settle() is noticed.
  t_object *start(const std::string &name) {
    t_object *g = zel_showtour(name.c_str());
    if (g) guides.push_back({g, std::make_unique<FreeWatch>(g)});
    settle();
    return g;
  }
  // If the guide has no state, this reports a failure but returns the default values, so the
  // calling test goes on.
  TourState state(t_object *g) {
    TourState st;
    EXPECT_TRUE(zel::learning::tourguide_state(g, st));
    return st;
  }
  // A three-stop tour "t.zeltour": a, b (red, transparent) and intro.
  t_object *threeStops(const std::string &extra = "") {
    // The stops have the indices 0, 1 and 2. The first has a view button and the second does not,
    // which the command test needs; the second alone has a mask and is not opaque, which the
    // colour and overlay tests need.
    put("ta.zelpat", stopPatcher("0,0,1,1", {button("next", 10, 10), button("pv_presentation", 60, 10)}));
    put("tb.zelpat", stopPatcher("1,0,0,1", {mask(20, 20, 50, 40), button("intro", 10, 150)}));
    put("tc.zelpat", stopPatcher("0,1,0,1", {button("end", 10, 10)}));
    // The extra text is pasted between two members, so it has to be whole members that end with a
    // comma.
    put("t.zeltour", R"({"title":"T",)" + extra +
                         R"("overlaycolor":[0,0,0,0.5],"bgcolor":[0,0,1,1],"stops":[)"
                         R"({"id":"a","patcher":"ta.zelpat","opaque":1},)"
                         R"({"id":"b","patcher":"tb.zelpat"},)"
                         R"({"id":"intro","patcher":"tc.zelpat","opaque":1}]})");
    return start("t.zeltour");
  }
  static juce::Component *overlay(t_object *g) {
    return static_cast<juce::Component *>(zel::learning::tourguide_overlay(g));
  }
  // The view writes its frame into f through the pointer. Without a view f stays null, so callers
  // check the result before they use it.
  static juce::Component *frameOf(t_object *g) {
    TourState st;
    zel::learning::tourguide_state(g, st);
    juce::Component *f = nullptr;
    if (st.view) object_method(st.view, gensym("getframecomponent"), &f);
    return f;
  }
  // A guide frees itself when its tour ends.
  struct Started {
    t_object *guide;
    // Held by pointer, so the watch keeps its address when the vector grows.
    std::unique_ptr<FreeWatch> watch;
  };
  // A test that has ended its tour itself empties this, and TearDown then has nothing left to end.
  std::vector<Started> guides;
};

TEST_F(Tours, TheTourFileSetsTheWindowAndOnlyTwoNumbersSetItsSize) {
  const struct {
    const char *size;
    long width, height;
  } cases[] = {{"[500,400]", 500, 400}, {"[500,400,300]", 800, 600}, {"[500]", 800, 600}};
  // Only an array of exactly two numbers is taken. One or three numbers leave the size at 800 by
  // 600; the three-number row shows that its first two are not used.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    put("s.zelpat", stopPatcher("1,1,1,1", {}));
    put("s.zeltour", std::string(R"({"size":)") + c.size + R"(,"stops":[{"id":"one","patcher":"s.zelpat"}]})");
    t_object *g = start("s.zeltour");
    ASSERT_NE(g, nullptr);
    const TourState st = state(g);
    EXPECT_EQ(st.width, c.width);
    EXPECT_EQ(st.height, c.height);
    ASSERT_NE(st.window, nullptr);
    double r[4] = {0, 0, 0, 0};
    // The window's default rectangle is x, y, width, height, so entries 2 and 3 hold the size the
    // tour asked for.
    jpatcher_get_defrect(st.window, r);
    EXPECT_EQ(r[2], (double)c.width);
    EXPECT_EQ(r[3], (double)c.height);
    // Each round writes the same two files again, so the tour is closed before the next one is
    // started from them.
    zel::learning::tourguide_doselector(g, gensym("end"));
    settle();
  }
}

TEST_F(Tours, ATourWithoutStopsOrFileDoesNotStart) {
  put("empty.zeltour", R"({"title":"Nothing","stops":[]})");
  put("bad.zeltour", "{not json");
  // Counted before and after, so that a window opened and then abandoned by a refused tour would
  // also fail the test.
  const size_t before = (size_t)juce::Desktop::getInstance().getNumComponents();
  EXPECT_EQ(start("empty.zeltour"), nullptr);
  EXPECT_EQ(start("bad.zeltour"), nullptr);
  EXPECT_EQ(start("missing.zeltour"), nullptr);
  // A name past the limit is refused before it is copied anywhere.
  EXPECT_EQ(start(std::string(300, 'x') + ".zeltour"), nullptr);
  EXPECT_EQ((size_t)juce::Desktop::getInstance().getNumComponents(), before);
}

TEST_F(Tours, StartingATourTurnsTheStartUpTourOff) {
  const t_atom_long was = preferences_getlong("startuptour");
  // Set to 1 first so that the 0 below can only come from starting the tour; the user's value is
  // put back at the end.
  preferences_setlong("startuptour", 1);
  ASSERT_NE(threeStops(), nullptr);
  EXPECT_EQ(preferences_getlong("startuptour"), 0);
  preferences_setlong("startuptour", was);
}

TEST_F(Tours, ATitleWithAttributeSignsAndQuotesIsOneValue) {
  put("q.zelpat", stopPatcher("1,1,1,1", {}));
  put("q.zeltour", R"({"title":"My \"tour\" @presentation 1 @locked 0","stops":[{"id":"a","patcher":"q.zelpat"}]})");
  t_object *g = start("q.zeltour");
  ASSERT_NE(g, nullptr);
  const TourState st = state(g);
  // Were the title pasted bare into a line of attributes, "@presentation 1" and "@locked 0" would
  // be read as settings. The next two checks would then find 1 and 0 in place of 0 and 1.
  EXPECT_STREQ(object_attr_getsym(st.window, gensym("title"))->s_name, "My \"tour\" @presentation 1 @locked 0");
  EXPECT_EQ(object_attr_getlong(st.window, gensym("presentation")), 0);
  EXPECT_EQ(object_attr_getlong(st.window, gensym("locked")), 1);
}

TEST_F(Tours, PrevAndNextStopAtTheEndsAndUnknownStopsAreReported) {
  // Made before the tour so that it is already listening when the unknown stop is reported.
  TestConsole console;
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(state(g).current, 0);
  // At the first stop "prev" neither goes below 0 nor wraps round to the last.
  zel::learning::tourguide_doselector(g, gensym("prev"));
  EXPECT_EQ(state(g).current, 0);
  // The index runs 0, 1, 2, 2, 1, 0, 2, 2: a second "next" at the last stop stays there, a stop's
  // id jumps straight to it, and an unknown name leaves the tour where it is.
  const struct {
    const char *selector;
    long want;
  } steps[] = {{"next", 1}, {"next", 2}, {"next", 2}, {"prev", 1}, {"a", 0}, {"intro", 2}, {"zzz", 2}};
  for (const auto &s : steps) {
    SCOPED_TRACE(s.selector);
    zel::learning::tourguide_doselector(g, gensym(s.selector));
    settle();
    EXPECT_EQ(state(g).current, s.want);
  }
  bool reported = false;
  for (const ConsoleLine &l : console.lines()) reported |= l.text.find("no tour stop zzz") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST_F(Tours, TransparentStopsLendTheirBackgroundAndOpaqueOnesTakeTheTours) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  double c[4] = {0, 0, 0, 0};
  // The first stop is opaque, so the window shows the tour's own "bgcolor", which is 0, 0, 1, 1.
  object_attr_getdouble_array(state(g).window, gensym("locked_bgcolor"), 4, c);
  EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{0, 0, 1, 1}));
  zel::learning::tourguide_doselector(g, gensym("next"));
  settle();
  // Read again after the move, since the stop patcher belongs to the current stop.
  const TourState st = state(g);
  object_attr_getdouble_array(st.window, gensym("locked_bgcolor"), 4, c);
  EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{1, 0, 0, 1}));
  object_attr_getdouble_array(st.window, gensym("editing_bgcolor"), 4, c);
  EXPECT_EQ(std::vector<double>(c, c + 4), (std::vector<double>{1, 0, 0, 1}));
  // Only the alpha matters here. The stop patcher has given its red to the window and becomes
  // see-through itself, so that what lies below it can be seen.
  object_attr_getdouble_array(st.stoppatcher, gensym("locked_bgcolor"), 4, c);
  EXPECT_EQ(c[3], 0.0);
}

TEST_F(Tours, TheOverlayDimsTheWindowAndLeavesAHoleOverAMask) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  zel::learning::tourguide_doselector(g, gensym("next"));
  settle();
  // A new stop starts one pixel wide and grows, so bounds and pixels mean something only once the
  // overlay is visible and no animation runs.
  ui::pumpUntil([&] { return overlay(g) && overlay(g)->isVisible() && !juce::Desktop::getInstance().getAnimator().isAnimating(); });
  juce::Component *o = overlay(g);
  juce::Component *frame = frameOf(g);
  ASSERT_NE(o, nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(o->getParentComponent(), frame);
  EXPECT_EQ(o->getBounds(), frame->getLocalBounds());
  ASSERT_EQ(state(g).masks, 1);
  // The stop patcher sits in the overlay's centre; its mask at 20, 20.
  juce::Rectangle<int> canvas = o->getChildComponent(0)->getBounds();
  EXPECT_EQ(canvas.getCentre(), o->getLocalBounds().getCentre());
  const juce::Image img = ui::snapshot(*frame);
  ui::saveSnapshotIfAsked(*frame, "tour_stop_hole");
  // The point 45, 40 is the middle of the mask: 20 + 50/2 and 20 + 40/2. The canvas and overlay
  // positions are added to turn it into frame coordinates, which the snapshot uses.
  const juce::Point<int> inHole = o->getPosition() + canvas.getPosition() + juce::Point<int>(45, 40);
  // A point near the bottom left corner, outside the centred canvas. Black at alpha 0.5 over red
  // 255 gives about 128, and each channel may differ by 8.
  const juce::Point<int> dimmed = o->getPosition() + juce::Point<int>(3, o->getHeight() - 3);
  // The window's background is red; the overlay halves it with black.
  EXPECT_TRUE(zel::test::dataview::near(img.getPixelAt(dimmed.x, dimmed.y), juce::Colour(128, 0, 0), 8))
      << img.getPixelAt(dimmed.x, dimmed.y).toString();
  EXPECT_TRUE(zel::test::dataview::near(img.getPixelAt(inHole.x, inHole.y), juce::Colour(255, 0, 0), 8))
      << img.getPixelAt(inHole.x, inHole.y).toString();
}

TEST_F(Tours, AMaskForAToolbarItemTheWindowLacksIsIgnored) {
  // The first mask names a command without an item and is dropped, so one of the two is counted.
  // It does not fall back to its own rectangle.
  put("m.zelpat", stopPatcher("1,1,1,1", {mask(0, 0, 10, 10, "nosuchtoolbarcommand"), mask(30, 30, 10, 10)}));
  put("m.zeltour", R"({"stops":[{"id":"a","patcher":"m.zelpat"}]})");
  t_object *g = start("m.zeltour");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(state(g).masks, 1);
  // Starts at -1, a value the guide does not give here, so that a call which is not answered
  // cannot pass for a 0 or a 1.
  long handled = -1;
  object_method(g, gensym("updatecommand"), gensym("nosuchtoolbarcommand"), &handled);
  EXPECT_EQ(handled, 1);
}

TEST_F(Tours, OnlyTheCurrentStopsViewButtonsKeepTheirCommands) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  // A 1 means that the guide takes the command away, a 0 that the window keeps it. "presentation"
  // is kept because the first stop has a "pv_presentation" button.
  const struct {
    const char *command;
    long handled;
  } rows[] = {{"presentation", 0}, {"save", 1}, {"close", 1}};
  for (const auto &r : rows) {
    SCOPED_TRACE(r.command);
    long handled = -1;
    object_method(g, gensym("updatecommand"), gensym(r.command), &handled);
    EXPECT_EQ(handled, r.handled);
  }
  // The second stop has no view button, so "presentation" changes from 0 to 1. The new answer is
  // expected at once, without settle().
  zel::learning::tourguide_doselector(g, gensym("next"));
  long handled = -1;
  object_method(g, gensym("updatecommand"), gensym("presentation"), &handled);
  EXPECT_EQ(handled, 1);
}

TEST_F(Tours, ButtonsSwitchTheViewGoToNamedStopsAndEndTheTour) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  TourState st = state(g);
  // The part after "pv_" names the view command; this one switches the tour view's "presentation"
  // on.
  zel::learning::tourguide_doselector(g, gensym("pv_presentation"));
  settle();
  EXPECT_EQ(object_attr_getlong(st.view, gensym("presentation")), 1);
  zel::learning::tourguide_doselector(g, gensym("intro"));
  EXPECT_EQ(state(g).current, 2);
  // Taken while the tour is still open, so that the count after "end" must be lower by exactly its
  // one window.
  const int before = juce::Desktop::getInstance().getNumComponents();
  zel::learning::tourguide_doselector(g, gensym("end"));
  settle();
  guides.clear();  // the guide freed itself with its window
  EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), before - 1);
}

TEST_F(Tours, AClickOnAButtonOfTheStopMovesOn) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  // The overlay can be null or hidden for a while after the start, so both are checked on each
  // turn of the wait.
  ui::pumpUntil([&] { return overlay(g) && overlay(g)->isVisible(); });
  juce::Component *o = overlay(g);
  ASSERT_NE(o, nullptr);
  juce::Component *canvas = o->getChildComponent(0);
  ASSERT_NE(canvas, nullptr);
  // The "next" button at 10, 10 of the stop patcher.
  juce::Component *target = canvas->getComponentAt(juce::Point<int>(30, 20));
  ASSERT_NE(target, nullptr);
  // The point is given in the canvas's coordinates and changed to those of the component found
  // there, because a click is placed relative to its target.
  ui::click(*target, target->getLocalPoint(canvas, juce::Point<int>(30, 20)));
  settle();
  // The move may come after the click has returned, so the loop runs until the index changes or
  // the wait gives up.
  ui::pumpUntil([&] { return state(g).current == 1; });
  EXPECT_EQ(state(g).current, 1);
}

TEST_F(Tours, AClickOutsideTheMasksOrOnAnotherWindowGoesNowhere) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  zel::learning::tourguide_doselector(g, gensym("next"));
  settle();
  // Waits for the overlay to reach its full size, since the rectangles below are worked out from
  // its children's bounds.
  ui::pumpUntil([&] { return overlay(g) && !juce::Desktop::getInstance().getAnimator().isAnimating(); });
  juce::Component *o = overlay(g);
  ASSERT_NE(o, nullptr);
  // Another window's button lies right over the mask.
  juce::TextButton other("other");
  int clicks = 0;
  other.onClick = [&] { ++clicks; };
  const juce::Rectangle<int> cb = o->getChildComponent(0)->getBounds();
  // The mask's 20, 20 and 50 by 40 moved by the canvas's position, which gives the hole in the
  // overlay's coordinates.
  const juce::Rectangle<int> hole(cb.getX() + 20, cb.getY() + 20, 50, 40);
  // A desktop window is placed in screen coordinates, hence the added screen position. The button
  // then covers the hole exactly.
  ui::showOnDesktop(other, hole + o->getScreenPosition());
  // A hole passes clicks on only within the tour's own window, so the button above must not get
  // this one. The second click falls on the dimmed part and must not move the tour either.
  ui::click(*o, hole.getCentre());
  ui::click(*o, juce::Point<int>(2, o->getHeight() - 2));
  settle();
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(state(g).current, 1);
}

TEST_F(Tours, EveryListenerHearsACordConnectedInTheTourWindow) {
  recorderRegister();
  g_recorded.clear();
  // Two separate pairs, listener 1 to recorder 2 and listener 3 to recorder 4, so each listener's
  // report can be counted.
  const std::string lines = R"(,"lines":[{"patchline":{"source":["obj-1",0],"destination":["obj-2",0]}},)"
                            R"({"patchline":{"source":["obj-3",0],"destination":["obj-4",0]}}]}})";
  std::string stop = stopPatcher("1,1,1,1", {R"("zelclass":"newobj","text":"tourlistener","patching_rect":[10,10,80,22])",
                                             R"("zelclass":"newobj","text":"tourrecord","patching_rect":[10,40,80,22])",
                                             R"("zelclass":"newobj","text":"tourlistener","patching_rect":[110,10,80,22])",
                                             R"("zelclass":"newobj","text":"tourrecord","patching_rect":[110,40,80,22])"});
  // Takes off the two closing braces, leaving the text at the end of the box array. The added part
  // begins with a comma and brings its own closing braces.
  stop = stop.substr(0, stop.size() - 2) + lines;
  put("l.zelpat", stop);
  put("l.zeltour", R"({"locked":0,"stops":[{"id":"a","patcher":"l.zelpat","locked":0}]})");
  t_object *g = start("l.zeltour");
  ASSERT_NE(g, nullptr);
  // The two cords loaded with the stop itself must not be reported, or the counts below would be
  // off.
  ASSERT_TRUE(g_recorded.empty());
  t_object *w = state(g).window;
  // Both objects are made in the tour window, not in the stop patcher where the listeners are.
  t_object *from = newobject_sprintf(w, "@zelclass newobj @text tourrecord @patching_rect 20 20 80 22");
  t_object *to = newobject_sprintf(w, "@zelclass newobj @text tourrecord @varname out @patching_rect 20 80 80 22");
  ASSERT_NE(from, nullptr);
  ASSERT_NE(to, nullptr);
  ASSERT_EQ(jpatcher_connectobj(w, from, 0, to, 0, 0, 0, 0), KERR_NONE);
  settle();
  // The same line appears twice, once through each listener's recorder; if only one listener heard
  // the cord there would be a single entry.
  EXPECT_EQ(g_recorded, (std::vector<std::string>{"lineconnected tourrecord out", "lineconnected tourrecord out"}));
}

// "thispatcher" belongs to the box bundles, which this world does not load:
// a stand-in records the patcher it was made for and what it is sent.
struct ThisPatcher {
  t_object ob;
  t_object *patcher;
};
// Each entry pairs the patcher the object was made in with the selector and the number of
// arguments.
std::vector<std::pair<t_object *, std::string>> g_scripted;
void thispatcherStandIn() {
  static t_class *c = nullptr;
  // Steps aside when a class of this name is already registered, and registers its own only once.
  if (c || class_findbyname(gensym("box"), gensym("thispatcher"))) return;
  c = class_new("thispatcher", zel::asMethod(+[]() -> void * {
                  auto *x = static_cast<ThisPatcher *>(object_alloc(c));
                  // "#P" gives the patcher in which the object is being made, which is the thing
                  // this test wants to know.
                  if (x) object_obex_lookup(x, gensym("#P"), &x->patcher);
                  return x;
                }),
                nullptr, sizeof(ThisPatcher), nullptr, 0);
  class_addmethod(c, zel::asMethod(+[](ThisPatcher *x, t_symbol *s, long argc, t_atom *) {
                    g_scripted.emplace_back(x->patcher, std::string(s->s_name) + " " + std::to_string(argc));
                  }),
                  "anything", atomtype_gimme, 0);
  class_register(gensym("box"), c);
}

TEST_F(Tours, ATourPatcherScriptsTheTourWindow) {
  thispatcherStandIn();
  g_scripted.clear();
  put("p.zelpat", stopPatcher("1,1,1,1", {R"("zelclass":"newobj","text":"tourpatcher","patching_rect":[10,10,80,22])"}));
  put("p.zeltour", R"({"stops":[{"id":"a","patcher":"p.zelpat","opaque":1}]})");
  t_object *g = start("p.zeltour");
  ASSERT_NE(g, nullptr);
  const TourState st = state(g);
  // The stop patcher has a single box, so the first object is the "tourpatcher" box.
  t_object *box = jpatcher_get_firstobject(st.stoppatcher);
  ASSERT_NE(box, nullptr);
  t_atom rgba[4];
  // Entries 1 and 3 are 1 and the others 0, which makes opaque green: 0, 1, 0, 1.
  for (int i = 0; i < 4; ++i) atom_setfloat(rgba + i, i == 1 || i == 3 ? 1 : 0);
  typedmess(jbox_get_object(box), gensym("bgcolor"), 4, rgba);
  ASSERT_EQ(g_scripted.size(), 1u);
  // The message was sent to an object inside the stop patcher, yet it must arrive at one made for
  // the tour window.
  EXPECT_EQ(g_scripted[0].first, st.window);
  EXPECT_EQ(g_scripted[0].second, "bgcolor 4");
}

TEST_F(Tours, AnUnlockedClickButtonWorksWhileTheStopIsUnlocked) {
  const std::string unlocked = R"("zelclass":"tourbutton","patching_rect":[10,10,40,20],"identifier":"next","unlockedclick":1)";
  put("u1.zelpat", stopPatcher("1,1,1,1", {unlocked}));
  put("u2.zelpat", stopPatcher("1,1,1,1", {}));
  put("u.zeltour", R"({"stops":[{"id":"a","patcher":"u1.zelpat","locked":0},{"id":"b","patcher":"u2.zelpat"}]})");
  t_object *g = start("u.zeltour");
  ASSERT_NE(g, nullptr);
  TourState st = state(g);
  // Checked first because a click in a locked stop would move on as well and prove nothing about
  // "unlockedclick".
  ASSERT_EQ(object_attr_getlong(st.stoppatcher, gensym("locked")), 0);
  ui::pumpUntil([&] { return overlay(g) && overlay(g)->isShowing(); });
  t_object *b = jpatcher_get_firstobject(st.stoppatcher);
  ASSERT_NE(b, nullptr);
  // Goes from the stop patcher's view to the component that draws the box, so the click lands on
  // the box itself.
  t_object *stopview = jpatcher_get_firstview(st.stoppatcher);
  ASSERT_NE(stopview, nullptr);
  BoxComponent *v = boxView(stopview, b);
  ASSERT_NE(v, nullptr);
  // The middle of the 40 by 20 box, in the box's own coordinates.
  ui::click(*v, at(*v, 20, 10));
  settle();
  ui::pumpUntil([&] { return state(g).current == 1; });
  EXPECT_EQ(state(g).current, 1);
}

TEST_F(Tours, ANewStopGrowsFromTheEdgeItsTravelComesFrom) {
  t_object *g = threeStops();
  ASSERT_NE(g, nullptr);
  auto &animator = juce::Desktop::getInstance().getAnimator();
  // The index goes from 0 to 1, 2 and back to 1. Going forward the new stop comes from the right,
  // going back from the left.
  const struct {
    const char *selector;
    bool fromRight;
  } moves[] = {{"next", true}, {"next", true}, {"prev", false}};
  for (const auto &m : moves) {
    SCOPED_TRACE(m.selector);
    zel::learning::tourguide_doselector(g, gensym(m.selector));
    // Looked at straight after the command, with no settle() between: once the loop runs, the
    // overlay grows and its first width of 1 can no longer be seen.
    juce::Component *o = overlay(g);
    juce::Component *frame = frameOf(g);
    ASSERT_NE(o, nullptr);
    ASSERT_NE(frame, nullptr);
    const juce::Rectangle<int> full = frame->getLocalBounds();
    EXPECT_EQ(o->getWidth(), 1);
    // One pixel wide at the right edge means that x is the right side minus 1; at the left edge it
    // is 0.
    EXPECT_EQ(o->getX(), m.fromRight ? full.getRight() - 1 : 0);
    EXPECT_TRUE(animator.isAnimating(o));
    ui::pumpUntil([&] { return !animator.isAnimating(o); });
    EXPECT_EQ(o->getBounds(), full);
  }
}

// The program's own start-up tour: a click in the middle of each of its
// buttons, where its label is written, does what the button says.
TEST_F(Tours, EveryButtonOfTheStartUpTourAnswersAClickOnItsLabel) {
  const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
  const std::string shipped = std::string(fixtures ? fixtures : "fixtures") + "/../../resources/tours/";
  // The shipped files are copied into the test's own world under their own names, so the tour
  // finds its stop patchers there.
  for (const char *name : {"zel_startuptour.zeltour", "zel_startuptour_welcome.zelpat",
                           "zel_startuptour_console.zelpat", "zel_startuptour_done.zelpat"}) {
    std::ifstream in(shipped + name);
    ASSERT_TRUE(in.good()) << name;
    put(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
  t_object *g = start("zel_startuptour.zeltour");
  ASSERT_NE(g, nullptr);
  const long stops = state(g).stops;
  ASSERT_GT(stops, 1);
  auto &desktop = juce::Desktop::getInstance();
  // The tour shown at a stop, its overlay still; a tour that ended starts again.
  auto showStop = [&](long stop) {
    // g is captured by reference, so a tour started again here is also the one the rest of the
    // test uses. The loops after this go one stop at a time, in whichever direction is needed.
    if (!g) g = start("zel_startuptour.zeltour");
    if (!g) return false;
    while (state(g).current > stop) zel::learning::tourguide_doselector(g, gensym("prev"));
    while (state(g).current < stop) zel::learning::tourguide_doselector(g, gensym("next"));
    settle();
    // True only at the wanted stop with the overlay visible and still, so that the button
    // positions read from the file match the screen.
    return state(g).current == stop &&
           ui::pumpUntil([&] { return overlay(g) && overlay(g)->isVisible() && !desktop.getAnimator().isAnimating(); });
  };
  // Holds copies of the name and the point, not pointers to boxes, because clicking "end" frees
  // the stop patcher while the list is still being worked through.
  struct Button {
    std::string identifier;
    juce::Point<int> middle;
  };
  long clicked = 0;
  for (long stop = 0; stop < stops; ++stop) {
    ASSERT_TRUE(showStop(stop)) << stop;
    std::vector<Button> buttons;
    for (t_object *b = jpatcher_get_firstobject(state(g).stoppatcher); b; b = jbox_get_nextobject(b)) {
      t_object *o = jbox_get_object(b);
      // Other boxes of the stop, such as its texts, are passed over.
      if (!o || object_classname(o) != gensym("tourbutton")) continue;
      t_rect r{0, 0, 0, 0};
      jbox_get_patching_rect(b, &r);
      buttons.push_back({object_attr_getsym(o, gensym("identifier"))->s_name,
                         juce::Point<int>((int)(r.x + r.width / 2), (int)(r.y + r.height / 2))});
    }
    EXPECT_FALSE(buttons.empty()) << "stop " << stop;
    for (const Button &button : buttons) {
      SCOPED_TRACE("stop " + std::to_string(stop) + " " + button.identifier);
      // The click before this one may have moved or closed the tour, so each button starts from
      // its stop again.
      ASSERT_TRUE(showStop(stop));
      juce::Component *canvas = overlay(g)->getChildComponent(0);
      ASSERT_NE(canvas, nullptr);
      // Counted after showStop, which may itself have opened a window; the checks below compare
      // with this number.
      const int windows = desktop.getNumComponents();
      // Goes to the canvas rather than to the button's component, so whatever lies on top at that
      // point has to answer, as it would for a user.
      ui::click(*canvas, button.middle);
      settle();
      ++clicked;
      if (button.identifier == "next" || button.identifier == "prev") {
        const long want = stop + (button.identifier == "next" ? 1 : -1);
        EXPECT_TRUE(ui::pumpUntil([&] { return state(g).current == want; })) << state(g).current;
      } else if (button.identifier == "end") {
        const bool closed = ui::pumpUntil([&] { return desktop.getNumComponents() == windows - 1; });
        EXPECT_TRUE(closed);
        // If the click failed, the tour is closed by its selector so that the remaining buttons
        // can still be tried from a fresh one.
        if (!closed) zel::learning::tourguide_doselector(g, gensym("end"));
        settle();
        guides.clear();  // the guide freed itself with its window
        g = nullptr;
      } else if (button.identifier == "meta_lessons") {
        // Any rise will do, since the number of windows this opens is not the point here.
        EXPECT_TRUE(ui::pumpUntil([&] { return desktop.getNumComponents() > windows; })) << "no new window";
      } else {
        // A button with a new identifier fails here until a branch for it is added.
        ADD_FAILURE() << "a button the test does not know";
      }
    }
  }
  EXPECT_GE(clicked, stops);
}

// The program's interface file gives the tour window its toolbars.
class ToursWithToolbars : public Tours {
 protected:
  // The order matters: the tour world first, then the menu system, then the interface file read
  // into it, and last the start-up that uses what was read.
  void SetUp() override {
    Tours::SetUp();
    const char *fixtures = std::getenv("ZEL_TEST_FIXTURES");
    const std::string interfaces = std::string(fixtures ? fixtures : "fixtures") + "/../../resources/interfaces/";
    zel::uikit::menus::jmenu_init();
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    // Splits the folder's full name into a path number and a name; the path number is what the
    // interface loader needs.
    ASSERT_EQ(path_frompathname(interfaces.c_str(), &path, name), 0);
    ASSERT_EQ(jmenu_interface_fromfile("zelinterface.json", path), 0);
    jmenu_startup();
  }
  // The tours are closed first, so no tour window is still showing a toolbar when the menus are
  // shut down.
  void TearDown() override {
    Tours::TearDown();
    jm_shutdown();
  }
  // A command whose item a tour window's toolbar shows (the console's first,
  // in the bottom toolbar, which a taller window moves), found with a probe
  // tour that is ended again; null when none shows.
  const char *shownToolbarCommand() {
    put("probe.zelpat", stopPatcher("1,1,1,1", {}));
    put("probe.zeltour", R"({"stops":[{"id":"a","patcher":"probe.zelpat"}]})");
    t_object *probe = start("probe.zeltour");
    // Stays null without a probe tour or with another kind of frame, and the loop then finds
    // nothing.
    auto *frame = probe ? dynamic_cast<PatcherFrameComponent *>(frameOf(probe)) : nullptr;
    const char *command = nullptr;
    // Tried in order of preference. The result points to a string literal, so it stays valid after
    // the probe window is gone.
    for (const char *c : {"zelwindow", "lessonbrowser", "objectpalette", "save", "zoommenu"})
      if (juce::Component *item = frame ? frame->getToolbarItemForCommand(gensym(c)) : nullptr;
          item && item->isShowing()) {
        command = c;
        break;
      }
    // Closed again so that the calling test starts its own tour with no other tour window open.
    if (probe) zel::learning::tourguide_doselector(probe, gensym("end"));
    settle();
    guides.clear();
    return command;
  }
};

TEST_F(ToursWithToolbars, AMaskOverAToolbarItemLeavesItsHoleAndPassesTheClickToIt) {
  const char *command = shownToolbarCommand();
  ASSERT_NE(command, nullptr);

  // The rectangle 0, 0, 10, 10 is only a filler: with a command given, the hole is taken from the
  // toolbar item.
  put("tm.zelpat", stopPatcher("1,1,1,1", {mask(0, 0, 10, 10, command)}));
  put("tm.zeltour", R"({"stops":[{"id":"a","patcher":"tm.zelpat"}]})");
  t_object *g = start("tm.zeltour");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(state(g).masks, 1);
  long handled = -1;
  object_method(g, gensym("updatecommand"), gensym(command), &handled);
  // A command under a mask is left to the window, in contrast to the 1 that other commands get.
  EXPECT_EQ(handled, 0);
  auto *frame = dynamic_cast<PatcherFrameComponent *>(frameOf(g));
  ASSERT_NE(frame, nullptr);
  juce::Component *item = frame->getToolbarItemForCommand(gensym(command));
  ASSERT_NE(item, nullptr);
  juce::Component *o = overlay(g);
  ASSERT_NE(o, nullptr);
  // The item lives deep in the toolbar, so its bounds are changed to the overlay's coordinates
  // before they are compared with pixels or clicked.
  const juce::Rectangle<int> r = o->getLocalArea(item, item->getLocalBounds());
  // The overlay leaves the item's rectangle clear and dims next to it.
  const juce::Image img = o->createComponentSnapshot(o->getLocalBounds(), false);
  // The snapshot is of the overlay alone, so alpha 0 means that nothing is drawn there, whatever
  // colour lies below.
  EXPECT_EQ(img.getPixelAt(r.getCentreX(), r.getCentreY()).getAlpha(), 0);
  EXPECT_GT(img.getPixelAt(2, 2).getAlpha(), 0);
  auto *button = dynamic_cast<juce::Button *>(item);
  ASSERT_NE(button, nullptr);
  // A listener counts the clicks beside the button's own action, which stays in place.
  struct Counter : juce::Button::Listener {
    int clicks = 0;
    void buttonClicked(juce::Button *) override { ++clicks; }
  } counter;
  button->addListener(&counter);
  // Sent to the overlay, not to the item, so the count rises only if the overlay passes the click
  // on.
  ui::click(*o, r.getCentre());
  settle();
  // The counter is a local object and the button outlives it, so it is taken off before the test
  // returns.
  button->removeListener(&counter);
  EXPECT_EQ(counter.clicks, 1);
}

TEST_F(ToursWithToolbars, TheHolesFollowTheirItemsWhenTheWindowIsResized) {
  const char *command = shownToolbarCommand();
  ASSERT_NE(command, nullptr);

  // One mask follows a toolbar item and the other is fixed in the stop patcher, so the two ways of
  // placing a hole are both tested.
  put("rs.zelpat", stopPatcher("1,1,1,1", {mask(0, 0, 10, 10, command), mask(20, 20, 50, 40)}));
  put("rs.zeltour", R"({"stops":[{"id":"a","patcher":"rs.zelpat"}]})");
  t_object *g = start("rs.zeltour");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(state(g).masks, 2);
  // The tour view keeps the drawer as the tour lays it out.
  EXPECT_EQ(object_attr_getlong(state(g).view, gensym("drawer_cantresize")), 1);
  auto *frame = dynamic_cast<PatcherFrameComponent *>(frameOf(g));
  ASSERT_NE(frame, nullptr);
  juce::Component *o = overlay(g);
  ASSERT_NE(o, nullptr);
  juce::Component *window = frame->getTopLevelComponent();
  ASSERT_NE(window, nullptr);
  const juce::Rectangle<int> canvasBefore = o->getChildComponent(0)->getBounds();
  // A canvas kept in the centre moves by half the growth, about 80 and 60. That is more than half
  // of the 50 by 40 hole, so the middle of the old hole ends up outside the new one.
  window->setSize(window->getWidth() + 160, window->getHeight() + 120);
  settle();
  // The overlay takes its new size after the window does, so nothing is measured until the two
  // agree.
  ASSERT_TRUE(ui::pumpUntil([&] { return o->getWidth() == frame->getWidth() && o->getHeight() == frame->getHeight(); }));
  juce::Component *item = frame->getToolbarItemForCommand(gensym(command));
  ASSERT_NE(item, nullptr);
  const juce::Rectangle<int> itemArea = o->getLocalArea(item, item->getLocalBounds());
  const juce::Rectangle<int> canvas = o->getChildComponent(0)->getBounds();
  // If the canvas had not moved, the old and the new point would be the same and the two checks on
  // them would contradict each other.
  ASSERT_NE(canvas.getPosition(), canvasBefore.getPosition()) << "the stop patcher stays in the middle";
  const juce::Point<int> inCanvasHole = canvas.getPosition() + juce::Point<int>(45, 40);
  const juce::Point<int> oldCanvasHole = canvasBefore.getPosition() + juce::Point<int>(45, 40);
  const juce::Image img = o->createComponentSnapshot(o->getLocalBounds(), false);
  ui::saveSnapshotIfAsked(*frame, "tour_resized_holes");
  EXPECT_EQ(img.getPixelAt(itemArea.getCentreX(), itemArea.getCentreY()).getAlpha(), 0);
  // The canvas shows through the stop patcher's hole; the patcher's own
  // background is see-through, so only the overlay's alpha tells.
  EXPECT_EQ(img.getPixelAt(inCanvasHole.x, inCanvasHole.y).getAlpha(), 0);
  // Dimmed again at the old place, which shows that the hole was moved and not just added a second
  // time.
  EXPECT_GT(img.getPixelAt(oldCanvasHole.x, oldCanvasHole.y).getAlpha(), 0) << "the hole left its old place";
  EXPECT_GT(img.getPixelAt(2, 2).getAlpha(), 0);
}

}  // namespace
}  // namespace zel::test::learning
