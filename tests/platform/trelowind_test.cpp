// Device windows inside a host application, against a stand-in host window
// of the tests' own X connection: the canvas glued to the host's window at
// the device rectangle (window mode) or inside the host's view (view mode),
// and what happens with ids and rectangles that come from outside.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "platform/TreloDeviceCompHolder.h"
#include "platform/TreloDeviceComponent.h"
#include "platform/trelowind_internal.h"
#include "tests/platform/glbox_testing.h"
#include "tests/platform/hostwindow_testing.h"
#include "zel/host/method.h"

namespace {

namespace ui = zel::test::ui;
namespace gb = zel::test::glbox;
namespace hx = zel::test::hostx;
using zel::platform::TreloDeviceCompHolder;
using zel::platform::TreloDeviceComponent;


// Gives each test a host window and a way to make device views on it. Views and patchers are kept
// with deletion watchers because closing or freeing one object may take another with it, and
// teardown must not free twice.
class TrelowindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gb::startWorld();
    // The host starts at (200, 150) with a size of 800 by 600. The tests compare positions
    // relative to it, or move it to a known place first.
    host_ = hx::makeHostWindow(200, 150, 800, 600);
  }

  void TearDown() override {
    // A closed window takes its patcher and view with it: only what is left goes.
    freeLeft(views_);
    // Patchers go after the views made on them. The pumping that follows lets window work still
    // under way finish before the host itself is destroyed.
    freeLeft(patchers_);
    ui::pump(30);
    hx::destroyWindow(host_);
  }

  // Frees, last made first, each object not freed yet.
  static void freeLeft(std::vector<std::pair<t_object *, t_object *>> &made) {
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
      // The watcher is asked because the object's own pointer may already be dangling. The watcher
      // is freed in either case.
      if (!objectdeletionwatcher_wasobjectdeleted(it->second)) object_free(it->first);
      objectdeletionwatcher_free(it->second);
    }
    made.clear();
  }

  // A patcher's view whose window object is a trelowind.
  t_object *deviceView(bool viewMode = false) {
    t_object *p = gb::newPatcher();
    patchers_.push_back({p, objectdeletionwatcher_new(p)});
    // The view takes the patcher, the class name of its window object and the mode: 1 for view
    // mode, 0 for window mode.
    t_atom a[3];
    atom_setobj(a, p);
    atom_setsym(a + 1, gensym("trelowind"));
    atom_setlong(a + 2, viewMode ? 1 : 0);
    auto *v = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), 3, a));
    views_.push_back({v, objectdeletionwatcher_new(v)});
    return v;
  }

  // Null when the object is not a patcher view, so a test can assert on the result.
  static t_object *windOf(t_object *view) {
    auto *v = zel::patcherview::asView(view);
    return v ? v->window : nullptr;
  }

  static TreloDeviceComponent *componentOf(t_object *wind) {
    return dynamic_cast<TreloDeviceComponent *>(zel::platform::trelowind_component(wind));
  }

  // The X window id travels as an object pointer because the attribute is of object type. It is
  // just a number in that guise and must not be followed as a pointer.
  void attachTo(t_object *wind, unsigned long native) {
    object_attr_setobj(wind, gensym("nativehandle"), reinterpret_cast<t_object *>((juce::pointer_sized_uint)native));
  }

  // Eight values are expected: the device's x, y, width and height in the host, then the visible
  // part's x, y, width and height within the device.
  static void setRects(t_object *wind, std::vector<t_atom_long> values) {
    object_attr_setlong_array(wind, gensym("devicerects"), (long)values.size(), values.data());
  }

  static void vis(t_object *wind) { object_method(wind, gensym("vis"), nullptr); }
  static void invis(t_object *wind) { object_method(wind, gensym("invis"), nullptr); }

  // Attached to the host at the rectangles and shown; the window above it.
  unsigned long showOverHost(t_object *wind, std::vector<t_atom_long> rects = {10, 20, 300, 200, 0, 0, 300, 200}) {
    // Handle and rectangles come before the showing, so the device already has its host and place
    // when its window is made.
    attachTo(wind, host_);
    setRects(wind, std::move(rects));
    vis(wind);
    return theWindowAbove();
  }

  // The one window above the host, once there is exactly one.
  unsigned long theWindowAbove() {
    // Stays 0 if there is no window, or more than one, when the waiting ends. Callers check for
    // that before using the id.
    unsigned long w = 0;
    ui::pumpUntil([&] {
      auto above = hx::windowsAbove(host_);
      w = above.size() == 1 ? above[0] : 0;
      return w != 0;
    });
    return w;
  }

  unsigned long host_ = 0;
  std::vector<std::pair<t_object *, t_object *>> patchers_, views_;  // each with its deletion watcher
  zel::test::TestConsole console_;
};

// Three refusals: no arguments, a number first and a symbol first. The last call passes a + 1 so
// that the symbol stands alone.
TEST_F(TrelowindTest, CreationWithoutAnObjectFirstGivesNoObject) {
  t_atom a[2];
  atom_setlong(a, 3);
  atom_setsym(a + 1, gensym("x"));
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("trelowind"), 0, nullptr), nullptr);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("trelowind"), 1, a), nullptr);
  EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("trelowind"), 1, a + 1), nullptr);
}

TEST_F(TrelowindTest, AWindowModeDeviceIsHiddenAndSizedFromTheWindowRect) {
  t_object *view = deviceView();
  t_object *wind = windOf(view);
  ASSERT_NE(wind, nullptr);
  EXPECT_EQ(object_classname(wind), gensym("trelowind"));
  TreloDeviceComponent *c = componentOf(wind);
  ASSERT_NE(c, nullptr);
  // Before the first vis the component exists without a native window, so it has a size but no
  // peer.
  EXPECT_FALSE(c->isOnDesktop());
  EXPECT_EQ(c->getPeer(), nullptr);
  double r[4] = {0, 0, 0, 0};
  ASSERT_EQ(object_attr_getdouble_array(view, gensym("windowrect"), 4, r), 4);
  // Indexes 2 and 3 of the window rectangle are width and height; the position plays no part while
  // the device is hidden.
  EXPECT_EQ(c->getWidth(), (int)std::lround(r[2]));
  EXPECT_EQ(c->getHeight(), (int)std::lround(r[3]));
  EXPECT_EQ(object_method(wind, gensym("getassoc")), view);
  EXPECT_EQ(object_method(wind, gensym("getwind")), wind);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(wind, gensym("scalefactor")), 1.0);
}

TEST_F(TrelowindTest, DeviceRectsPlaceAClippedChildWindowOverTheHost) {
  t_object *view = deviceView();
  t_object *wind = windOf(view);
  // The device sits at (10, 20) with 300 by 200, and the part from row 50 on, 100 high, is
  // visible. The window should therefore be at (10, 20 + 50) with a size of 300 by 100.
  const unsigned long w = showOverHost(wind, {10, 20, 300, 200, 0, 50, 300, 100});
  ASSERT_NE(w, 0u);
  int x = 0, y = 0, width = 0, height = 0, hxp = 0, hyp = 0, hw = 0, hh = 0;
  ASSERT_TRUE(hx::geometry(w, x, y, width, height));
  ASSERT_TRUE(hx::geometry(host_, hxp, hyp, hw, hh));
  EXPECT_EQ(width, 300);
  EXPECT_EQ(height, 100);
  // Measured from the host's own position, so the result does not depend on where the host ended
  // up on the screen.
  EXPECT_EQ(x - hxp, 10);
  EXPECT_EQ(y - hyp, 70);
  // The canvas shifted up by 50 inside it.
  TreloDeviceComponent *c = componentOf(wind);
  ASSERT_NE(c->content(), nullptr);
  // The content keeps its full 200 height and is pushed up by 50, which puts its row 50 at the
  // window's top edge.
  EXPECT_EQ(c->content()->getBounds(), juce::Rectangle<int>(0, -50, 300, 200));
  EXPECT_EQ(c->content()->getScreenPosition(), juce::Point<int>(x, y - 50));
  ui::saveSnapshotIfAsked(*c, "device-window");
}

TEST_F(TrelowindTest, MovingTheHostMovesTheChildWindow) {
  t_object *wind = windOf(deviceView());
  const unsigned long w = showOverHost(wind, {10, 20, 300, 200, 0, 50, 300, 100});
  ASSERT_NE(w, 0u);
  hx::moveHostWindow(host_, 320, 260);
  // No new rectangles are sent: the child must follow by itself. The host is at (320, 260), so x
  // is 320 + 10 and y is 260 + 20 + 50, both 330. The move arrives as an event, hence the polling.
  EXPECT_TRUE(ui::pumpUntil([&] {
    int x = 0, y = 0, width = 0, height = 0;
    return hx::geometry(w, x, y, width, height) && x == 330 && y == 330;
  }));
}

TEST_F(TrelowindTest, ScaleFactorSetsTheViewsZoomAndReappliesTheRects) {
  t_object *view = deviceView();
  t_object *wind = windOf(view);
  attachTo(wind, host_);
  setRects(wind, {10, 20, 300, 200, 0, 50, 300, 100});
  vis(wind);
  TreloDeviceComponent *c = componentOf(wind);
  t_rect moved{0, 0, 50, 40};
  // Puts the component somewhere else on purpose. If the rectangles were not applied again by the
  // scale factor, the window would simply stay here.
  object_method(wind, gensym("setrect"), &moved);
  ASSERT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 50, 40));
  const unsigned long w = theWindowAbove();
  // The window's place relative to the host, together with its size. Asked anew at each poll, as
  // both windows can still be moving.
  auto offsetAndSize = [&] {
    int x = 0, y = 0, width = 0, height = 0, hxp = 0, hyp = 0, hw = 0, hh = 0;
    hx::geometry(w, x, y, width, height);
    hx::geometry(host_, hxp, hyp, hw, hh);
    return juce::Rectangle<int>(x - hxp, y - hyp, width, height);
  };
  // The holder carries the offset: its window moves.
  ASSERT_TRUE(ui::pumpUntil([&] { return offsetAndSize() == juce::Rectangle<int>(0, 0, 50, 40); }));
  object_attr_setfloat(wind, gensym("scalefactor"), 2.0);
  EXPECT_DOUBLE_EQ(object_attr_getfloat(view, gensym("zoomfactor")), 2.0);
  // The zoom doubles but the rectangles come back unscaled: they are in the host's pixels, so 10,
  // 70, 300 and 100 return as given.
  EXPECT_TRUE(ui::pumpUntil([&] { return offsetAndSize() == juce::Rectangle<int>(10, 70, 300, 100); }));
  // The component stays at its holder's origin, while the holder's window has the offset of (10,
  // 70).
  EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(0, 0, 300, 100));
}

TEST_F(TrelowindTest, VisTwiceLeavesOneChildWindowAndInvisRemovesIt) {
  t_object *wind = windOf(deviceView());
  attachTo(wind, host_);
  setRects(wind, {10, 20, 300, 200, 0, 0, 300, 200});
  vis(wind);
  vis(wind);
  const unsigned long first = theWindowAbove();
  ASSERT_NE(first, 0u);
  // Gives a second window time to appear, should the repeated vis have made one; theWindowAbove
  // alone could have returned before it.
  ui::pump(50);
  EXPECT_EQ(hx::windowsAbove(host_).size(), 1u);
  EXPECT_EQ(TreloDeviceCompHolder::live(), 1);

  invis(wind);
  EXPECT_TRUE(ui::pumpUntil([&] { return hx::windowsAbove(host_).empty(); }));
  EXPECT_EQ(TreloDeviceCompHolder::live(), 0);
  // Hiding also ends the watch on the host's moves. It is checked again after the next vis, which
  // has to start it anew.
  EXPECT_FALSE(hx::anyoneWatchesStructure(host_));

  vis(wind);
  const unsigned long again = theWindowAbove();
  ASSERT_NE(again, 0u);
  EXPECT_NE(again, first) << "a new holder";
  EXPECT_TRUE(hx::anyoneWatchesStructure(host_));
}

TEST_F(TrelowindTest, InViewModeTheCanvasSitsInTheHostsWindowAtItsOrigin) {
  t_object *wind = windOf(deviceView(true));
  TreloDeviceComponent *c = componentOf(wind);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->isVisible()) << "visible from the start";
  attachTo(wind, host_);
  // The offset of (40, 30) and the clip of 100 by 100 are there to be ignored: in view mode the
  // host's view does the placing and clipping, so just the 320 by 240 size counts.
  setRects(wind, {40, 30, 320, 240, 0, 0, 100, 100});
  vis(wind);
  ASSERT_NE(c->getPeer(), nullptr);
  const auto own = (unsigned long)(juce::pointer_sized_uint)c->getPeer()->getNativeHandle();
  ASSERT_TRUE(ui::pumpUntil([&] { return hx::isMapped(own); }));
  // A true child in the window tree here, unlike window mode, where the device is a separate
  // window kept above the host.
  EXPECT_EQ(hx::parentWindow(own), host_);
  int x = -1, y = -1, width = 0, height = 0;
  ASSERT_TRUE(hx::originIn(own, host_, x, y));
  EXPECT_EQ(juce::Point<int>(x, y), juce::Point<int>(0, 0));
  ASSERT_TRUE(hx::geometry(own, x, y, width, height));
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  ASSERT_NE(c->content(), nullptr);
  EXPECT_EQ(c->content()->getBounds(), juce::Rectangle<int>(0, 0, 320, 240));
  invis(wind);
  EXPECT_FALSE(c->isOnDesktop());
  EXPECT_NE(c->content(), nullptr) << "the content stays attached";
}

TEST_F(TrelowindTest, CanvasAndScreenPointsConvertBothWays) {
  t_object *wind = windOf(deviceView());
  ASSERT_NE(showOverHost(wind, {10, 20, 300, 200, 0, 50, 300, 100}), 0u);
  TreloDeviceComponent *c = componentOf(wind);
  method toScreen = zgetfn(wind, gensym("canvastoscreen"));
  method toCanvas = zgetfn(wind, gensym("screentocanvas"));
  ASSERT_NE(toScreen, nullptr);
  ASSERT_NE(toCanvas, nullptr);
  t_atom_long sx = 0, sy = 0;
  zel::invoke<void>(toScreen, wind, 0.0, 0.0, &sx, &sy);
  // The canvas origin is the component's corner on the screen, although the content is shifted up
  // by 50.
  EXPECT_EQ(juce::Point<int>((int)sx, (int)sy), c->getScreenPosition());
  zel::invoke<void>(toScreen, wind, 4.6, 7.4, &sx, &sy);
  // Fractions go to the nearest pixel: 4.6 becomes 5 and 7.4 becomes 7.
  EXPECT_EQ(juce::Point<int>((int)sx, (int)sy), c->getScreenPosition() + juce::Point<int>(5, 7));
  double cx = -1, cy = -1;
  // The way back, from a point 12 right and 3 below the corner, gives exactly these offsets.
  zel::invoke<void>(toCanvas, wind, (t_atom_long)(c->getScreenX() + 12), (t_atom_long)(c->getScreenY() + 3), &cx, &cy);
  EXPECT_DOUBLE_EQ(cx, 12);
  EXPECT_DOUBLE_EQ(cy, 3);
}

TEST_F(TrelowindTest, GetRectAndSetRectAnswerMinusOneWhenDone) {
  t_object *wind = windOf(deviceView());
  TreloDeviceComponent *c = componentOf(wind);
  t_rect in{10.4, 20.6, 100.5, 50.2};
  EXPECT_EQ((long)(t_ptr_int)object_method(wind, gensym("setrect"), &in), -1);
  // The bounds are whole pixels: 10.4 gives 10, 20.6 gives 21, 100.5 goes up to 101 and 50.2 gives
  // 50. getrect then reports these rounded values, not the ones passed in.
  EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(10, 21, 101, 50));
  t_rect out{};
  EXPECT_EQ((long)(t_ptr_int)object_method(wind, gensym("getrect"), &out), -1);
  EXPECT_EQ(out.x, 10);
  EXPECT_EQ(out.y, 21);
  EXPECT_EQ(out.width, 101);
  EXPECT_EQ(out.height, 50);
  // A null rectangle is turned down with 0 by both methods, where success is -1.
  EXPECT_EQ((long)(t_ptr_int)object_method(wind, gensym("getrect"), nullptr), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(wind, gensym("setrect"), nullptr), 0);
  EXPECT_EQ((long)(t_ptr_int)object_method(wind, gensym("close")), 0);
}

TEST_F(TrelowindTest, IterateVisitsEveryDeviceInCreationOrderAndStopsAtANonZeroAnswer) {
  // A braced list is evaluated from left to right, so the array's order is also the order of
  // creation that the visits are compared with.
  t_object *views[3] = {deviceView(), deviceView(true), deviceView()};
  struct Visit {
    std::vector<std::pair<t_object *, t_object *>> seen;
    t_object *stopAt;
  } visit{{}, windOf(views[1])};
  // The plus sign turns the lambda into a plain function pointer, which can then be passed as a
  // void pointer. This works because it captures nothing; its state comes through the data
  // argument.
  auto fn = +[](t_object *view, void *data, t_object *wind) -> long {
    auto *v = static_cast<Visit *>(data);
    v->seen.push_back({view, wind});
    return wind == v->stopAt ? 1 : 0;
  };
  object_method(windOf(views[0]), gensym("iterate"), reinterpret_cast<void *>(fn), &visit);
  // The second device is recorded before it answers 1, so it counts among the seen ones and the
  // third is not reached.
  ASSERT_EQ(visit.seen.size(), 2u);
  EXPECT_EQ(visit.seen[0], std::make_pair(views[0], windOf(views[0])));
  EXPECT_EQ(visit.seen[1], std::make_pair(views[1], windOf(views[1])));

  visit.seen.clear();
  visit.stopAt = nullptr;
  // Sent to the last window this time: the walk still starts with the first device, whoever
  // receives the message. With stopAt null the callback answers 0 throughout.
  object_method(windOf(views[2]), gensym("iterate"), reinterpret_cast<void *>(fn), &visit);
  ASSERT_EQ(visit.seen.size(), 3u);
  EXPECT_EQ(visit.seen[2].second, windOf(views[2]));
}

TEST_F(TrelowindTest, UnselectDeviceHandsTheFocusToTheHost) {
  t_object *wind = windOf(deviceView());
  const unsigned long w = showOverHost(wind);
  ASSERT_NE(w, 0u);
  TreloDeviceComponent *c = componentOf(wind);
  c->setWantsKeyboardFocus(true);
  c->grabKeyboardFocus();
  // The toolkit and the X server must both place the focus in the device first, or its arrival at
  // the host afterwards would prove nothing.
  ASSERT_TRUE(ui::pumpUntil([&] { return c->hasKeyboardFocus(true) && hx::inputFocus() == w; }));
  object_method(wind, gensym("unselectdevice"));
  EXPECT_TRUE(ui::pumpUntil([&] { return hx::inputFocus() == host_; }));
}

TEST_F(TrelowindTest, DeviceRectsOfOtherThanEightValuesAreIgnored) {
  t_object *wind = windOf(deviceView());
  attachTo(wind, host_);
  vis(wind);
  TreloDeviceComponent *c = componentOf(wind);
  // A place of its own, different from what the short lists would give, so that a wrongly applied
  // list would show in the bounds.
  t_rect start{5, 6, 70, 80};
  object_method(wind, gensym("setrect"), &start);
  const auto before = c->getBounds();
  for (const auto &values : std::vector<std::vector<t_atom_long>>{{}, {1, 2, 3, 4}, {1, 2, 3, 4, 5, 6, 7}}) {
    SCOPED_TRACE(values.size());
    setRects(wind, values);
    EXPECT_EQ(c->getBounds(), before);
  }
}

TEST_F(TrelowindTest, NegativeAndHugeDeviceRectsStayInRange) {
  struct Case {
    double x, y, w, h;
    juce::Rectangle<int> bounds;
  };
  // Negative sizes become 0. Fractions grow outward: 1.5 to 11.75 covers 1 to 12, a width of 11.
  // Edges beyond int are clamped, and a width that would then not fit, as from INT_MIN to INT_MAX,
  // is held at INT_MAX. In the last row 5 + (INT_MAX - 5) just reaches the limit.
  const Case cases[] = {
      {10, 70, 300, 100, {10, 70, 300, 100}},
      {10, 20, -300, -5, {10, 20, 0, 0}},
      {1.5, 2.5, 10.25, 3.25, {1, 2, 11, 4}},
      {-4e12, 5, 8e12, 10, {INT_MIN, 5, INT_MAX, 10}},
      {5, 5, 1e15, 1e15, {5, 5, INT_MAX - 5, INT_MAX - 5}},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.bounds.toString());
    EXPECT_EQ(zel::platform::deviceBounds(k.x, k.y, k.w, k.h), k.bounds);
  }
  // Through the attribute, in both modes, without the toolkit's assertion.
  for (bool viewMode : {false, true}) {
    t_object *wind = windOf(deviceView(viewMode));
    attachTo(wind, host_);
    setRects(wind, {10, 20, -300, 200, 0, 0, -5, -7});
    TreloDeviceComponent *c = componentOf(wind);
    EXPECT_GE(c->getWidth(), 0);
    EXPECT_GE(c->getHeight(), 0);
    // The cast comes before the shift because shifting a plain int by 40 is undefined. These
    // values are well beyond the range of int, so they must be limited on the way to the
    // component.
    setRects(wind, {(t_atom_long)1 << 40, 20, (t_atom_long)1 << 41, 200, 0, 0, (t_atom_long)1 << 42, 7});
    EXPECT_GE(c->getWidth(), 0);
  }
}

TEST_F(TrelowindTest, TheDeviceIsTheEventContextOfItsWindowsPeer) {
  t_object *wind = windOf(deviceView());
  ASSERT_NE(showOverHost(wind), 0u);
  juce::ComponentPeer *peer = nullptr;
  // The peer is handed back through the pointer argument. It exists because the device is already
  // on show.
  object_method(wind, gensym("getcomponentpeer"), &peer);
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->eventContextParam, wind);
  EXPECT_EQ(object_method(wind, gensym("getsyswind")), peer->getNativeHandle());
}

// The holder ends its transient link and its watch on the host's window.
TEST_F(TrelowindTest, ADeviceFreedWhileVisibleLeavesNothingOnTheHost) {
  t_object *view = deviceView();
  t_object *wind = windOf(view);
  ASSERT_NE(showOverHost(wind), 0u);
  // Makes sure that the watch was there, so that its absence at the end means something.
  ASSERT_TRUE(hx::anyoneWatchesStructure(host_));
  // Freed without an invis first. Teardown passes over this view, since its watcher reports it as
  // deleted.
  object_free(view);
  EXPECT_TRUE(ui::pumpUntil([&] { return hx::windowsAbove(host_).empty(); }));
  EXPECT_EQ(TreloDeviceCompHolder::live(), 0);
  EXPECT_FALSE(hx::anyoneWatchesStructure(host_));
}

// Ids from outside: one that names no window, and a host that goes while
// the device shows.
TEST_F(TrelowindTest, AStaleNativeHandleIsLeftAlone) {
  for (bool viewMode : {false, true}) {
    SCOPED_TRACE(viewMode ? "view mode" : "window mode");
    t_object *wind = windOf(deviceView(viewMode));
    attachTo(wind, hx::staleWindowId());
    setRects(wind, {10, 20, 300, 200, 0, 0, 300, 200});
    vis(wind);
    // Leaves time for a late window or event before checking that the handle led to no holder and
    // no desktop window.
    ui::pump(50);
    EXPECT_EQ(TreloDeviceCompHolder::live(), 0);
    EXPECT_FALSE(componentOf(wind)->isOnDesktop());
  }
  t_object *wind = windOf(deviceView());
  ASSERT_NE(showOverHost(wind), 0u);
  hx::destroyWindow(host_);
  // Lets the news of the host's end arrive before the device is moved again.
  ui::pump(80);
  // Moving the device afterwards places it without a host.
  setRects(wind, {15, 25, 300, 200, 0, 0, 300, 200});
  ui::pump(30);
  invis(wind);
  EXPECT_EQ(TreloDeviceCompHolder::live(), 0);
  // The test has destroyed the fixture's host itself, so teardown is given another window to
  // destroy.
  host_ = hx::makeHostWindow(0, 0, 10, 10);
}

// The patcher view's own showing and hiding reach the device window.
TEST_F(TrelowindTest, TheViewsVisAndInvisShowAndHideTheDeviceWindow) {
  t_object *view = deviceView();
  t_object *wind = windOf(view);
  attachTo(wind, host_);
  setRects(wind, {10, 20, 300, 200, 0, 0, 300, 200});
  // Throws away what the setup posted, so the check at the end covers the showing and hiding.
  console_.take();
  object_method(view, gensym("vis"));
  ASSERT_NE(theWindowAbove(), 0u);
  object_method(view, gensym("invis"));
  EXPECT_TRUE(ui::pumpUntil([&] { return hx::windowsAbove(host_).empty(); }));
  for (auto &line : console_.take()) EXPECT_NE(line.kind, (long)postkind_error) << line.text;
}

// One event selection on the host for all its devices: the first to go
// leaves the others following the host.
TEST_F(TrelowindTest, TwoDevicesOnOneHostShareItsWatch) {
  t_object *first = windOf(deviceView()), *second = windOf(deviceView());
  for (t_object *wind : {first, second}) {
    attachTo(wind, host_);
    setRects(wind, {10, 20, 300, 200, 0, 0, 300, 200});
  }
  // Moved to x 400 so that the two devices can be told apart by position.
  setRects(second, {400, 20, 200, 100, 0, 0, 200, 100});
  vis(first);
  vis(second);
  ASSERT_TRUE(ui::pumpUntil([&] { return hx::windowsAbove(host_).size() == 2; }));
  invis(first);
  // With the first device hidden, the one window left above the host is the second's.
  const unsigned long w = theWindowAbove();
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(hx::anyoneWatchesStructure(host_));
  hx::moveHostWindow(host_, 100, 100);
  EXPECT_TRUE(ui::pumpUntil([&] {
    int x = 0, y = 0, width = 0, height = 0;
    // The host is now at (100, 100) and the second device at (400, 20) in it: 100 + 400 is 500 and
    // 100 + 20 is 120. Had the first device ended the shared watch, the window would have stayed
    // behind.
    return hx::geometry(w, x, y, width, height) && x == 500 && y == 120;
  }));
}

}  // namespace
