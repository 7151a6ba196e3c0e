// The view's rectangles in a window: the owner's answers first, the
// patcher's default without frame or canvas, the native window's whole
// pixels, zooming a rectangle to fit, the rectangle saved with the
// document and the window messages passed on.
#include "kernel/core/object_method_internal.h"
#include "patcherframe/PatcherFrameBarContainerComponent.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherViewParts.h"
#include "tests/patcherview/view/view_testing.h"
#include "zel/jpatcher.h"

namespace zel::test::view {
namespace {

// An owner whose "getrect" answers as told and fills (1, 2, 3, 4) then.
struct RectOwner {
  // Must stay the first member: the kernel and this struct share one address, which both the cast
  // after object_alloc and freeobject rely on.
  t_object ob;
  // Returned unchanged by "getrect". At 0 the caller's rectangle is left untouched, so the view
  // has to fill it from its own canvas.
  long answer;
};

// Registration happens once, inside the initializer of the static, and each later call returns the
// same class.
t_class *rectOwnerClass() {
  static t_class *c = [] {
    t_class *k = class_new("pvrectowner", nullptr, nullptr, sizeof(RectOwner), nullptr, 0);
    class_addmethod(k, zel::asMethod(+[](RectOwner *o, t_object *, t_rect *r) -> void * {
                      if (o->answer && r) *r = {1, 2, 3, 4};
                      return (void *)(t_ptr_int)o->answer;
                    }),
                    "getrect", atomtype_cant, 0);
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

t_rect rectOf(t_patcherview *v) {
  // Starts from zeros, so a message that goes unanswered shows up as an empty rectangle and not as
  // leftover memory.
  t_rect r{0, 0, 0, 0};
  object_method(&v->ob, gensym("getrect"), &r);
  return r;
}

t_rect saveRect(t_patcherview *v) {
  t_rect r{0, 0, 0, 0};
  object_method(&v->ob, gensym("getsaverect"), &r);
  return r;
}

// A failure is reported at the lines of this helper, so the label in what tells which call it came
// from.
void expectRect(const t_rect &r, double x, double y, double w, double h, const char *what) {
  EXPECT_DOUBLE_EQ(r.x, x) << what;
  EXPECT_DOUBLE_EQ(r.y, y) << what;
  EXPECT_DOUBLE_EQ(r.width, w) << what;
  EXPECT_DOUBLE_EQ(r.height, h) << what;
}

using GeometryTest = ViewTest;

TEST_F(GeometryTest, AnOwnerAnsweringNonZeroReplacesTheViewsRectangle) {
  auto *owner = static_cast<RectOwner *>(object_alloc(rectOwnerClass()));
  for (long answer : {1L, 0L}) {
    owner->answer = answer;
    // One owner serves both passes, but the view is new each time, so nothing from the answer of 1
    // can carry over into the pass with 0.
    t_patcherview *v = make(patcher(), {obj(owner)});
    ASSERT_NE(v, nullptr);
    const auto c = v->canvas;
    const t_rect r = rectOf(v);
    if (answer) {
      expectRect(r, 1, 2, 3, 4, "owner");
    } else {
      expectRect(r, c->getScreenX(), c->getScreenY(), c->getWidth(), c->getHeight(), "canvas");
    }
  }
  freeobject(&owner->ob);
}

TEST_F(GeometryTest, WithoutFrameOrCanvasTheDefaultRectangleIsReported) {
  t_object *p = patcher();
  const double def[4] = {30, 40, 500, 350};
  jpatcher_set_defrect(p, def);
  t_patcherview *v = make(p, {sym("")});
  ASSERT_EQ(v->frame, nullptr);
  PatcherComponent *canvas = v->canvas;
  // The canvas is taken away for this one call and put back before the checks, so that the view is
  // whole again when the fixture takes it down.
  v->canvas = nullptr;
  const t_rect r = rectOf(v);
  v->canvas = canvas;
  expectRect(r, 30, 40, 500, 350, "default");
}

TEST_F(GeometryTest, TheWindowRectangleGrowsToWholePixels) {
  t_patcherview *v = shown(patcher());
  // Each edge moves outward to a whole pixel. Horizontally 10.5 to 110.7 becomes 10 to 111, a
  // width of 101; vertically 20.2 to 70.3 becomes 20 to 71, a height of 51. Rounding the width
  // alone would give 100 and cut off the right edge.
  t_rect r{10.5, 20.2, 100.2, 50.1};
  object_method(&v->ob, gensym("setwindowrect"), &r);
  settle();
  juce::ComponentPeer *peer = v->frame->getPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->getBounds(), juce::Rectangle<int>(10, 20, 101, 51));
  double back[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(&v->ob, gensym("windowrect"), 4, back);
  EXPECT_EQ(back[0], 10);
  EXPECT_EQ(back[1], 20);
  EXPECT_EQ(back[2], 101);
  EXPECT_EQ(back[3], 51);
}

TEST_F(GeometryTest, ZoomToFitCountsTheScrollBarsOnlyWhenTheRectangleMissesTheSpan) {
  t_object *p = patcher();
  box(p, 20, 20, 40, 20);
  t_patcherview *v = shown(p);
  PatcherViewport *vp = v->canvas->getViewport();
  const double W = vp->getWidth(), H = vp->getHeight();
  const struct {
    bool scrollbars;
    double dx, dy, w, h, zoom;
  } rows[] = {
      // Exactly the viewport at the span's corner: it covers the span.
      {true, 0, 0, W, H, 1},
      // Half the viewport without scroll bars.
      {false, 0, 0, W / 2, H / 2, 2},
      // A few pixels smaller but inside the span: the bars take room, so
      // it no longer fits and stays at 1.
      {true, 5, 5, W - 4, H - 4, 1},
  };
  for (const auto &row : rows) {
    object_attr_setlong(&v->ob, gensym("enablehscroll"), row.scrollbars);
    object_attr_setlong(&v->ob, gensym("enablevscroll"), row.scrollbars);
    vp->setScrollBarsShown(row.scrollbars, row.scrollbars, false, false);
    // Set back to 1 for each row, because the half-size row leaves the zoom at 2 and the span read
    // below depends on it.
    object_attr_setfloat(&v->ob, gensym("zoomfactor"), 1.0);
    settle();
    t_rect span{0, 0, 0, 0};
    // The four doubles of t_rect are filled as one array that starts at x, so their order has to
    // be x, y, width, height.
    object_attr_getdouble_array(&v->ob, gensym("viewspan"), 4, &span.x);
    // The first row counts on this: a rectangle of the viewport's size covers the span only if the
    // span is no larger than the viewport.
    ASSERT_LE(span.width, W);
    ASSERT_LE(span.height, H);
    double r[4] = {span.x + row.dx, span.y + row.dy, row.w, row.h};
    ASSERT_EQ(object_attr_setdouble_array(&v->ob, gensym("visiblecanvasrect"), 4, r), KERR_NONE);
    EXPECT_NEAR(object_attr_getfloat(&v->ob, gensym("zoomfactor")), row.zoom, 1e-9) << row.w;
  }
}

struct Bar : juce::Component {};

TEST_F(GeometryTest, TheSavedRectangleGrowsByTheShownBars) {
  t_object *p = patcher();
  const double def[4] = {100, 120, 400, 300};
  jpatcher_set_defrect(p, def);
  t_patcherview *v = shown(p);
  ASSERT_NE(v->frame, nullptr);
  // The containers only borrow these two locals, so both are detached again at the end of the
  // test.
  Bar find, message;
  find.setSize(200, 26), message.setSize(200, 22);
  auto *findBar = v->frame->getFindBarContainer(), *messageBar = v->frame->getMessageBarContainer();
  ASSERT_TRUE(findBar && messageBar);
  findBar->setBarComponent(&find);
  findBar->setShown(true, 0);
  messageBar->setBarComponent(&message);
  messageBar->setShown(true, 0);
  settle();
  // The heights are measured, not taken from the 26 and 22 set above, so the sums hold whatever
  // height the containers really show.
  const int f = findBar->getVisibleHeight(), m = messageBar->getVisibleHeight();
  ASSERT_GT(f, 0);
  ASSERT_GT(m, 0);

  // The top moves up by both bars and the height grows by the same amount, so the bottom edge
  // stays where it was: y - f - m plus height + f + m is y + height.
  const t_rect view = rectOf(v);
  expectRect(saveRect(v), view.x, view.y - f - m, view.width, view.height + f + m, "windowed");

  // An unpinned top toolbar hides the find bar from the count.
  {
    auto *top = v->frame->getTopToolbar();
    ASSERT_NE(top, nullptr);
    v->frame->setToolbarMode(2, false);
    top->setPinned(false);
    settle();
    const t_rect now = rectOf(v);
    expectRect(saveRect(v), now.x, now.y - m, now.width, now.height + m, "unpinned");
    // Pinned again so that the full-screen part does not inherit the unpinned state.
    top->setPinned(true);
  }

  // Full screen saves the default rectangle, not the screen.
  object_method(&v->ob, gensym("fullscreen"), nullptr, 1L);
  settle();
  t_object *w = static_cast<t_object *>(object_method(&v->ob, gensym("getwind")));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(object_attr_getlong(w, gensym("fullscreen")), 1);
  // Measured again because full screen may change which bars show. The rule for an unpinned
  // toolbar is applied here as well, so the expected value follows the actual state.
  const int fs = findBar->getVisibleHeight(), ms = messageBar->getVisibleHeight();
  const bool unpinned = v->frame->getTopToolbar() && v->frame->getToolbarMode() != 0 &&
                        !v->frame->getTopToolbar()->isPinned();
  const int bars = (unpinned ? 0 : fs) + ms;
  // The starting point is the default rectangle set at the top. With bars of 26 and 22, for
  // example, it would be saved with y 72 and height 348.
  expectRect(saveRect(v), 100, 120 - bars, 400, 300 + bars, "full screen");
  object_method(&v->ob, gensym("fullscreen"), nullptr, 0L);
  settle();
  findBar->setBarComponent(nullptr);
  messageBar->setBarComponent(nullptr);
}

TEST_F(GeometryTest, WindowExecCarriesTheRecreationMarkOnlyForAVisibleView) {
  std::vector<std::string> log;
  for (bool visible : {false, true}) {
    TestWindow *w = testWindow();
    t_patcherview *v = make(patcher(), {sym("jwind"), obj(w)});
    w->view = &v->ob;
    w->log = &log;
    // Set by hand, so the mark can be tested without showing a real window; it goes back to 0
    // below, before the fixture takes the view down.
    v->visible = visible;
    // Drops whatever making the view may have logged, so the single entry expected comes from the
    // message sent here.
    log.clear();
    t_atom a;
    atom_setsym(&a, gensym("exec"));
    object_method(&v->ob, gensym("window"), nullptr, 1L, &a);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], visible ? "window exec rebuild" : "window exec");
    // The mark must not outlast the call, or a later message would carry it too.
    EXPECT_EQ(v->windowrebuild, 0);
    v->visible = 0;
    // The log is a local of this test, so the window lets go of it before it goes out of scope.
    w->log = nullptr;
  }
}

TEST_F(GeometryTest, ARectangleWrittenThroughTheWindowReadsBack) {
  t_patcherview *v = shown(patcher());
  const double r[4] = {200, 150, 300, 200};
  // The setter takes a pointer to non-const doubles, hence the cast; r remains the reference for
  // the comparison below.
  ASSERT_EQ(object_attr_setdouble_array(&v->ob, gensym("rect"), 4, const_cast<double *>(r)), KERR_NONE);
  settle();
  double back[4] = {0, 0, 0, 0};
  object_attr_getdouble_array(&v->ob, gensym("rect"), 4, back);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(back[i], r[i]) << i;
  // The rectangle describes the canvas on the screen, not the outer window, so the canvas itself
  // must end up exactly there.
  EXPECT_EQ(v->canvas->getScreenBounds(), juce::Rectangle<int>(200, 150, 300, 200));
}

}  // namespace
}  // namespace zel::test::view
