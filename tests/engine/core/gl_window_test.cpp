// Engine windows in real patcher windows: geometry, flags and rebuilds,
// full screen, visibility and title, the software path's box, input
// handed to the engine's handlers, and frames in the GL child window.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"

#include "tests/engine/core/gl_window_testing.h"

namespace {

using namespace vek::test;
namespace ui = zel::test::ui;

// All listeners write into the one list heard_, as lines the tests compare or count. A test calls
// listen after its own preparations, so that only the change under test is recorded. newWindowFor
// opens the base's window maker to windowScene, which is a free function.
class GlWindow : public WindowTest {
 public:
  t_object *newWindowFor(const char *name) { return newWindow(name); }

 protected:
  // Hears what the named window tells its clients.
  Heard *listen(t_object *window) {
    Heard *h = newHeard(&heard_);
    object_attach_byptr(h, window);
    // Kept so that TearDown frees the listener even when the test stops early at a failed ASSERT.
    heards_.push_back(h);
    return h;
  }
  void TearDown() override {
    // Listeners go before the base's teardown and while heard_, which they write to, still exists.
    for (Heard *h : heards_) object_free(h);
    WindowTest::TearDown();
  }
  // Counts whole lines equal to the text, so it suits messages without arguments such as block or
  // dest_closing.
  long count(const std::string &what) const { return (long)std::count(heard_.begin(), heard_.end(), what); }
  std::vector<std::string> heard_;
  std::vector<Heard *> heards_;
};

TEST_F(GlWindow, AWindowMadeWithoutArgumentsIsOneByOneAtTheOriginWithoutTitleBar) {
  auto *w = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_window"), (void *)0L, nullptr));
  ASSERT_NE(w, nullptr);
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(w, gensym("make")), KERR_NONE);
  ui::pump(30);
  auto *patcher = static_cast<t_object *>(object_method(w, gensym("getpatcher")));
  ASSERT_NE(patcher, nullptr);
  EXPECT_EQ(longs(w, "size"), (std::vector<t_atom_long>{1, 1}));
  EXPECT_EQ(longs(w, "pos")[0], 0);
  EXPECT_EQ(object_attr_getlong(w, gensym("border")), 0);
  auto *canvas = canvasOf(jpatcher_get_firstview(patcher));
  ASSERT_NE(canvas, nullptr);
  auto *peer = canvas->getPeer();
  ASSERT_NE(peer, nullptr);
  // The border attribute alone would not show what the desktop window got, so the style of the
  // native peer is checked too.
  EXPECT_EQ(peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  object_free(w);
}

TEST_F(GlWindow, SizesBelowTwoBecomeOneAndPosKeepsTheSize) {
  t_object *window = newWindow("glwin_geometry");
  ASSERT_NE(window, nullptr);
  t_object *w = glWindowOf(window);
  // The rows run in order on one window and build on each other: the rect row leaves a size of 200
  // x 150, which the pos rows must then preserve. A rect is left, top, right, bottom, so {30, 40,
  // 230, 190} is 200 x 150 and {10, 10, 5, 5} has a negative size that becomes 1 x 1.
  struct Case {
    const char *attr;
    std::vector<t_atom_long> set;
    const char *read;
    std::vector<t_atom_long> expected;
  } cases[] = {
      {"size", {0, 0}, "size", {1, 1}},
      {"size", {200, 150}, "size", {200, 150}},
      {"rect", {10, 10, 5, 5}, "size", {1, 1}},
      {"rect", {30, 40, 230, 190}, "rect", {30, 40, 230, 190}},
      {"pos", {50, 60}, "size", {200, 150}},
      {"pos", {50, 60}, "pos", {50, 60}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.attr) + " then " + c.read);
    setLongs(w, c.attr, c.set);
    ui::pump(20);
    EXPECT_EQ(longs(w, c.read), c.expected);
  }
  // The getters read the patcher's rect.
  t_atom r[4];
  // The patcher's rect is x, y, width, height, here 70, 71, 122, 123. The engine's rect gives the
  // far corner instead, so it reads 70, 71, 192, 194.
  for (int i = 0; i < 4; ++i) atom_setfloat(r + i, (double)(i < 2 ? 70 + i : 120 + i));
  object_attr_setvalueof(patcherOfWindow(window), gensym("rect"), 4, r);
  ui::pump(20);
  EXPECT_EQ(longs(w, "rect"), (std::vector<t_atom_long>{70, 71, 70 + 122, 71 + 123}));
}

TEST_F(GlWindow, ResizingThePatcherWindowResizesTheFrameAndViewport) {
  t_object *window = newWindow("glwin_resize");
  ASSERT_NE(window, nullptr);
  t_object *view = static_cast<t_object *>(object_method(window, gensym("getcontextview")));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(rvx_gl_context_view_get_frame(view).width, 320);
  t_atom r[4];
  atom_setfloat(r, 100);
  atom_setfloat(r + 1, 100);
  atom_setfloat(r + 2, 260);
  atom_setfloat(r + 3, 180);
  object_attr_setvalueof(patcherOfWindow(window), gensym("rect"), 4, r);
  // The new size reaches the view through the event loop, so the test pumps until the width
  // arrives instead of reading it at once.
  ASSERT_TRUE(ui::pumpUntil([&] { return rvx_gl_context_view_get_frame(view).width == 260; }));
  EXPECT_EQ(rvx_gl_context_view_get_frame(view).height, 180);
  t_rvx_gl_context *ctx = rvx_gl_context_view_get_context(view);
  ASSERT_NE(ctx, nullptr);
  // glGetIntegerv answers for the current context, so the window's own must be current before its
  // viewport is read.
  rvx_gl_set_context(ctx);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The viewport is x, y, width, height; entries 2 and 3 are the size.
  EXPECT_EQ(viewport[2], 260);
  EXPECT_EQ(viewport[3], 180);
  int w = 0, h = 0;
  // The size of the native drawable, checked apart from the view's frame and the GL viewport
  // because each of the three has to follow the patcher.
  vek::glplatform::size(ctx->context, &w, &h);
  EXPECT_EQ(w, 260);
  EXPECT_EQ(h, 180);
}

TEST_F(GlWindow, FullScreenRebuildsOnlyAWindowThatIsNotPlain) {
  // A rebuild is recognised by the window telling its clients dest_closing. The plain window goes
  // to full screen and back with none; the floating one is rebuilt once on entering and once on
  // leaving, two in all.
  struct Case {
    const char *name;
    bool floating;
    long rebuildsEachWay;
  } cases[] = {{"glwin_fs_plain", false, 0}, {"glwin_fs_floating", true, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The list is shared by both cases, so the lines of the first must not count for the second.
    heard_.clear();
    t_object *window = newWindow(c.name);
    ASSERT_NE(window, nullptr);
    t_object *w = glWindowOf(window);
    if (c.floating) setLongs(w, "floating", {1});
    setLongs(w, "rect", {40, 50, 340, 290});
    ui::pump(30);
    const std::vector<t_atom_long> before = longs(w, "rect");
    // Attached after floating and rect are set, so whatever those changes send is not counted.
    listen(window);
    setLongs(w, "fullscreen", {1});
    ui::pump(50);
    EXPECT_EQ(object_attr_getlong(w, gensym("fullscreen")), 1);
    // The patcher's window is full screen (without a window manager its
    // bounds stay: none answers the request).
    auto *wind = static_cast<t_object *>(object_method(viewOfWindow(window), gensym("getwind")));
    ASSERT_NE(wind, nullptr);
    EXPECT_EQ(object_attr_getlong(wind, gensym("fullscreen")), 1);
    EXPECT_EQ(count("dest_closing"), c.rebuildsEachWay);
    setLongs(w, "fullscreen", {0});
    ui::pump(50);
    EXPECT_EQ(object_attr_getlong(w, gensym("fullscreen")), 0);
    EXPECT_EQ(longs(w, "rect"), before);
    // Asked for again, since leaving full screen may have rebuilt the window that wind pointed to.
    wind = static_cast<t_object *>(object_method(viewOfWindow(window), gensym("getwind")));
    EXPECT_EQ(object_attr_getlong(wind, gensym("fullscreen")), 0);
    EXPECT_EQ(count("dest_closing"), 2 * c.rebuildsEachWay);
    // Each block must be matched by an unblock, or clients would stay blocked after the switch.
    EXPECT_EQ(count("block"), count("unblock"));
  }
}

TEST_F(GlWindow, FullScreenOnAnInvisibleWindowLeavesItWindowed) {
  t_object *window = newWindow("glwin_fs_hidden");
  ASSERT_NE(window, nullptr);
  t_object *w = glWindowOf(window);
  setLongs(w, "visible", {0});
  ui::pump(20);
  const auto before = patcherRect(window);
  // The request is refused while the window is hidden: the attribute reads 0 again and the patcher
  // keeps its rect.
  setLongs(w, "fullscreen", {1});
  ui::pump(30);
  EXPECT_EQ(object_attr_getlong(w, gensym("fullscreen")), 0);
  EXPECT_EQ(patcherRect(window), before);
}

TEST_F(GlWindow, ABorderChangeRebuildsOnceAndBufferOptionsSurviveRecreation) {
  t_object *window = newWindow("glwin_border");
  ASSERT_NE(window, nullptr);
  t_object *w = glWindowOf(window);
  // Buffer options recreate the window; the attribute cache carries them.
  setLongs(w, "depthbuffer", {0});
  setLongs(w, "fsaa", {1});
  ui::pump(20);
  EXPECT_EQ(object_attr_getlong(w, gensym("depthbuffer")), 0);
  EXPECT_EQ(object_attr_getlong(w, gensym("fsaa")), 1);
  // Listening starts after the two buffer options, whose own recreations would otherwise add to
  // the single dest_closing expected below.
  listen(window);
  setLongs(w, "border", {0});
  ui::pump(30);
  EXPECT_EQ(count("dest_closing"), 1);
  // Blocked for the whole rebuild and unblocked at its end.
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.front(), "block");
  EXPECT_EQ(heard_.back(), "unblock");
  EXPECT_EQ(count("block"), count("unblock"));
  // Read again after the rebuild: the options set on the earlier window must have reached the new
  // one.
  EXPECT_EQ(object_attr_getlong(w, gensym("depthbuffer")), 0);
  EXPECT_EQ(object_attr_getlong(w, gensym("fsaa")), 1);
  // The canvas and its peer are looked up after the rebuild, as pointers taken before it could
  // belong to the old window.
  auto *peer = canvasOf(viewOfWindow(window))->getPeer();
  ASSERT_NE(peer, nullptr);
  EXPECT_EQ(peer->getStyleFlags() & juce::ComponentPeer::windowHasTitleBar, 0);
  // The same value again changes nothing.
  heard_.clear();
  setLongs(w, "border", {0});
  EXPECT_TRUE(heard_.empty());
}

TEST_F(GlWindow, HidingAndShowingKeepsTheRect) {
  t_object *window = newWindow("glwin_visible");
  ASSERT_NE(window, nullptr);
  t_object *w = glWindowOf(window);
  setLongs(w, "rect", {120, 130, 420, 330});
  ui::pump(30);
  auto *canvas = canvasOf(viewOfWindow(window));
  // Hiding can be observed only once the window is really on screen, so the test first waits for
  // that.
  ASSERT_TRUE(ui::pumpUntil([&] { return canvas->isShowing(); }));
  setLongs(w, "visible", {0});
  ASSERT_TRUE(ui::pumpUntil([&] { return !canvas->isShowing(); }));
  setLongs(w, "visible", {1});
  ui::pump(30);
  // The canvas is fetched anew instead of reusing the old pointer, in case showing the window made
  // another one.
  auto *shown = canvasOf(viewOfWindow(window));
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return shown->isShowing(); }));
  EXPECT_EQ(longs(w, "rect"), (std::vector<t_atom_long>{120, 130, 420, 330}));
}

TEST_F(GlWindow, AnEmptyTitleFollowsTheNameAndASymbolReplacesIt) {
  t_object *window = newWindow("glwin_title");
  ASSERT_NE(window, nullptr);
  t_object *w = glWindowOf(window);
  t_object *patcher = patcherOfWindow(window);
  object_attr_setsym(w, gensym("title"), gensym("Scene"));
  EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "Scene");
  // An empty title gives the patcher the window's name, glwin_title, not an empty title bar.
  object_attr_setsym(w, gensym("title"), gensym(""));
  EXPECT_STREQ(object_attr_getsym(patcher, gensym("title"))->s_name, "glwin_title");
}

TEST_F(GlWindow, TheSoftwarePathShowsABoxThatFollowsThePatcher) {
  t_object *window = newWindow("glwin_noaccel");
  ASSERT_NE(window, nullptr);
  t_object *w = glWindowOf(window);
  t_object *view = static_cast<t_object *>(object_method(window, gensym("getcontextview")));
  // Switches from the GL child window to the software box, which getpwindow then returns; with
  // noaccel off it returns null again.
  setLongs(w, "noaccel", {1});
  ui::pump(20);
  auto *box = static_cast<t_object *>(object_method(w, gensym("getpwindow")));
  ASSERT_NE(box, nullptr);
  auto *pbox = reinterpret_cast<PwindowBox *>(box);
  EXPECT_EQ(pbox->size[0], 320);
  EXPECT_EQ(pbox->size[1], 240);
  // Taken before the resize, to show below that the GL view keeps its width while the box follows
  // the patcher to 250 x 170.
  const double frameWidth = rvx_gl_context_view_get_frame(view).width;
  t_atom r[4];
  atom_setfloat(r, 100);
  atom_setfloat(r + 1, 100);
  atom_setfloat(r + 2, 250);
  atom_setfloat(r + 3, 170);
  object_attr_setvalueof(patcherOfWindow(window), gensym("rect"), 4, r);
  ASSERT_TRUE(ui::pumpUntil([&] { return pbox->size[0] == 250; }));
  EXPECT_EQ(pbox->size[1], 170);
  EXPECT_EQ(rvx_gl_context_view_get_frame(view).width, frameWidth);
  // Matrices go to the box.
  t_atom m;
  // The message carries the matrix name, and the box must receive that name unchanged.
  atom_setsym(&m, gensym("glwin_frame"));
  object_method_typed(w, gensym("rvx_matrix"), 1, &m, nullptr);
  EXPECT_EQ(*pbox->matrices, (std::vector<std::string>{"glwin_frame"}));
  // Only the way back to GL is recorded: one dest_closing, with the last line an unblock.
  listen(window);
  setLongs(w, "noaccel", {0});
  ui::pump(20);
  EXPECT_EQ(object_method(w, gensym("getpwindow")), nullptr);
  EXPECT_EQ(count("dest_closing"), 1);
  ASSERT_FALSE(heard_.empty());
  EXPECT_EQ(heard_.back(), "unblock");
  EXPECT_EQ(count("block"), count("unblock"));
  // A nonzero id means the context draws into a native child window again; an off-screen context
  // reports 0.
  EXPECT_NE(vek::glplatform::window(rvx_gl_context_view_get_context(view)->context), 0u);
}

TEST_F(GlWindow, KeysAndMouseReachTheEngineHandlers) {
  t_object *window = newWindow("glwin_input");
  ASSERT_NE(window, nullptr);
  listen(window);
  auto *canvas = canvasOf(viewOfWindow(window));
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(ui::pumpUntil([&] { return canvas->isShowing(); }));
  // Key presses go to the component with keyboard focus, so the canvas takes it before they are
  // sent.
  canvas->grabKeyboardFocus();
  ui::pump(20);
  ui::keyPress(*canvas, juce::KeyPress('a', juce::ModifierKeys::superModifier, 'a'));
  ui::keyPress(*canvas, juce::KeyPress('b', juce::ModifierKeys::shiftModifier, 'B'));
  ui::mouseMove(*canvas, {20, 30});
  ui::mouseDown(*canvas, {20, 30});
  ui::mouseMove(*canvas, {25, 33}, juce::ModifierKeys::leftButtonModifier);
  ui::mouseUp(*canvas, {25, 33});
  ui::pump(20);
  // Searches the whole list, since the pointer moves may add other lines in between; the order of
  // the events is not checked.
  auto has = [&](const std::string &line) { return std::find(heard_.begin(), heard_.end(), line) != heard_.end(); };
  // The numbers are key down, key code, character and modifiers. The first press arrives as code
  // 97 with character 1, the control code of A, and modifier 16; the second as code 98 with
  // character 66, a capital B, and modifier 2 for Shift.
  EXPECT_TRUE(has("handle_key keydown 1 97 1 16")) << ::testing::PrintToString(heard_);
  EXPECT_TRUE(has("handle_key keydown 1 98 66 2")) << ::testing::PrintToString(heard_);
  // The numbers are button, x, y and modifiers. Moving without a button is mouseidle; press and
  // drag both come as mouse 1, told apart by position, and the release as mouse 0. The left button
  // adds no modifier bit.
  EXPECT_TRUE(has("handle_mouse mouseidle 0 20 30 0")) << ::testing::PrintToString(heard_);
  EXPECT_TRUE(has("handle_mouse mouse 1 20 30 0")) << ::testing::PrintToString(heard_);
  EXPECT_TRUE(has("handle_mouse mouse 1 25 33 0")) << ::testing::PrintToString(heard_);
  EXPECT_TRUE(has("handle_mouse mouse 0 25 33 0")) << ::testing::PrintToString(heard_);
}

TEST_F(GlWindow, EnterLeaveAndWheelReachTheEngineHandlers) {
  t_object *window = newWindow("glwin_wheel");
  ASSERT_NE(window, nullptr);
  listen(window);
  t_rvx_gl_window *w = recordOf(window);
  t_object *view = viewOfWindow(window);
  // The view's listener calls these directly, as here.
  auto mouse = [&](const char *name, t_pt p, long mods) {
    // The method is looked up by name and called with its real C arguments, the point passed by
    // value, so the types here must match the handler's signature.
    vek::invoke<void>(object_getmethod(w, gensym(name)), &w->ob, view, p, mods);
  };
  // Entering is reported as mouseidleout, just like leaving, and the coordinates lose their
  // fraction: (3.7, 4.2) becomes 3 4.
  mouse("mouseenter", {3.7, 4.2}, 0);
  // The modifiers combine to 6: 2 for Shift and 4 for the back button.
  mouse("mouseleave", {5, 6}, ZEL_MODIFIER_SHIFT | ZEL_MODIFIER_BACKBUTTON);
  // A drag becomes mouse 1. Its modifiers are 8 for Option, and the left button adds nothing.
  mouse("mousedrag", {7, 8}, ZEL_MODIFIER_OPTION | ZEL_MODIFIER_LEFTBUTTON);
  vek::invoke<void>(object_getmethod(w, gensym("mousewheel")), &w->ob, view, t_pt{9, 10}, (long)ZEL_MODIFIER_COMMAND,
                    0.5, -1.25);
  const std::vector<std::string> expected = {
      "handle_mouse mouseidleout 0 3 4 0", "handle_mouse mouseidleout 0 5 6 6", "handle_mouse mouse 1 7 8 8",
      "handle_mousewheel mousewheel 0 9 10 1 0.50 -1.2"};
  // The whole list is compared, so the order counts and an extra line fails the test.
  EXPECT_EQ(heard_, expected);
}

TEST_F(GlWindow, ModifierBitsAreConverted) {
  const struct {
    // Each host bit maps to its own engine bit and combinations add up: Control and Shift give 16
    // + 2 = 18. The left button and the context click have no engine bit and drop out as 0.
    long host, engine;
  } cases[] = {{ZEL_MODIFIER_COMMAND, 1},        {ZEL_MODIFIER_SHIFT, 2},        {ZEL_MODIFIER_CONTROL, 16},
               {ZEL_MODIFIER_OPTION, 8},         {ZEL_MODIFIER_BACKBUTTON, 4},   {ZEL_MODIFIER_LEFTBUTTON, 0},
               {ZEL_MODIFIER_CONTEXTCLICK, 0},   {ZEL_MODIFIER_CONTROL | ZEL_MODIFIER_SHIFT, 18}};
  for (const auto &c : cases) EXPECT_EQ(rvx_gl_window_convert_modifiers(c.host), c.engine) << c.host;
}

TEST_F(GlWindow, ARenderObjectShowsItsFramesInTheChildWindow) {
  t_object *window = newWindow("glwin_frames");
  ASSERT_NE(window, nullptr);
  // The render object finds its window by sharing its name.
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("glwin_frames")));
  ASSERT_NE(render, nullptr);
  const float green[4] = {0, 1, 0, 1};
  rvx_attr_setfloat_array(render, gensym("erase_color"), 4, green);
  ASSERT_EQ(call(render, "erase"), KERR_NONE);
  ASSERT_EQ(call(render, "swap"), KERR_NONE);
  unsigned long child = 0;
  // Writes the id of the native child window through the pointer; the pixels are then read from
  // that window, not from the GL buffer.
  ASSERT_EQ((t_zel_err)(t_ptr_int)object_method(glWindowOf(window), gensym("getnative_drawable"), &child), KERR_NONE);
  ASSERT_NE(child, 0u);
  ui::pump(20);
  EXPECT_EQ(xPixel(child, 10, 10), (std::array<int, 3>{0, 255, 0}));
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(window, gensym("getcontext")));
  EXPECT_EQ(rvx_gl_context_swap_buffers(ctx), 1);
  EXPECT_EQ(rvx_gl_context_swap_buffers(nullptr), 0);
  // Answers 1 when the interval changes and 0 when it already has that value, as the repeated call
  // shows.
  EXPECT_EQ(rvx_gl_set_swap_interval(ctx, 1), 1);
  EXPECT_EQ(ctx->swap_interval, 1);
  EXPECT_EQ(rvx_gl_set_swap_interval(ctx, 1), 0);
  EXPECT_EQ(rvx_gl_configure(), 1);
  object_free(render);
}

// A 3D object drawing a quad of half size 0.5 through the base.
struct WindowQuad {
  // Must stay the first member, because a pointer to the record is also used as a pointer to its
  // object.
  t_object ob;
  // Not set by this class beyond null: its offset is given to rvx_ob3d_setup, and drawing uses the
  // pointer found here.
  t_rvx_ob3d *ob3d;
  t_rvx_gl_geometry *geometry;
};
// Null until the class is registered, which the first run of the threaded test does; windowScene
// cannot make a quad before that.
void *g_window_quad = nullptr;

void *windowQuadNew(t_symbol *context) {
  auto *x = static_cast<WindowQuad *>(rvx_object_alloc(g_window_quad));
  x->ob3d = nullptr;
  // The geometry is complete before rvx_ob3d_new joins the object to the context, so a draw never
  // meets a half-built quad.
  x->geometry = rvx_gl_geometry_new();
  const float h = 0.5f;
  // Two triangles sharing the diagonal from lower left to upper right: 6 vertices of 3 floats, 18
  // in all. The normals below match them one for one and all point along +z.
  float p[18] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, -h, 0, h, h, 0, -h, h, 0};
  float n[18] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  rvx_gl_geometry_build_from_data(x->geometry, 6, p, nullptr, n);
  rvx_ob3d_new(&x->ob, context);
  return x;
}
void windowQuadFree(WindowQuad *x) {
  // The 3D base is released first, so the object has left the scene before the geometry it draws
  // is freed.
  rvx_ob3d_free(&x->ob);
  rvx_gl_geometry_free(x->geometry);
}
void *windowQuadDraw(WindowQuad *x) {
  // The error code travels back as a pointer-sized value, the form in which object methods return
  // results.
  return (void *)(t_ptr_int)rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob);
}

// The child window's pixels at the centre and in a corner after two frames.
std::string windowScene(GlWindow &test, const char *name, bool threaded) {
  t_object *window = test.newWindowFor(name);
  if (!window) return "no window";
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
  auto *q = static_cast<WindowQuad *>(rvx_object_new(gensym("glwindowtest_quad"), gensym(name)));
  // In bytes this is 0.2 x 255 = 51, 0 and 0.4 x 255 = 102, the corner colour the test expects.
  const float erase[4] = {0.2f, 0, 0.4f, 1};
  rvx_attr_setfloat_array(render, gensym("erase_color"), 4, erase);
  // Reads back as 255 128 0, since 0.5 x 255 = 127.5 rounds up to 128.
  const float orange[4] = {1, 0.5f, 0, 1};
  rvx_attr_setfloat_array(q, gensym("color"), 4, orange);
  // Set before the first frame, so both frames are drawn in the mode under test.
  object_attr_setlong(render, gensym("drawthread"), threaded ? 1 : 0);
  for (int frame = 0; frame < 2; ++frame) {
    vek::test::call(render, "erase");
    vek::test::call(render, "draw");
    vek::test::call(render, "swap");
  }
  unsigned long child = 0;
  object_method(glWindowOf(window), gensym("getnative_drawable"), &child);
  zel::test::ui::pump(20);
  std::string out;
  // The window is 320 x 240, so (160, 120) is its centre, covered by the quad, and (5, 5) lies
  // outside the quad and shows the erase colour.
  for (const auto &p : {xPixel(child, 160, 120), xPixel(child, 5, 5)})
    out += std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]) + "|";
  // For a person to look at: keep the window up when asked.
  if (const char *hold = std::getenv("ZEL_GLWINDOW_HOLD_MS")) zel::test::ui::pump(std::atoi(hold));
  // The quad goes before the render object; the window stays for the fixture to close.
  object_free(&q->ob);
  object_free(render);
  return out;
}

TEST_F(GlWindow, AThreadedRenderShowsTheSamePixelsInTheWindow) {
  // The class is registered once per process, so a repeated run of this test uses the one it
  // already has.
  if (!g_window_quad) {
    ASSERT_EQ(rvx_gl_geometry_init(), KERR_NONE);
    void *c = rvx_class_new(gensym("glwindowtest_quad"), vek::glMethod(windowQuadNew), vek::glMethod(windowQuadFree),
                            sizeof(WindowQuad), (long)atomtype_defsym, 0L);
    rvx_ob3d_setup(c, offsetof(WindowQuad, ob3d), 0);
    // The base calls ob3d_draw during the render object's draw message; RVX_METHOD_CANT marks it
    // as an untyped C method that cannot be sent as an ordinary message.
    rvx_class_addmethod(c, vek::glMethod(windowQuadDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
    rvx_class_register(c);
    g_window_quad = c;
  }
  const std::string plain = windowScene(*this, "glwin_scene_plain", false);
  const std::string threaded = windowScene(*this, "glwin_scene_threaded", true);
  // The unthreaded result is checked against fixed colours first, so that two equally wrong
  // pictures cannot pass as the same.
  EXPECT_EQ(plain, "255 128 0|51 0 102|");
  EXPECT_EQ(threaded, plain);
}

}  // namespace

namespace {

TEST_F(GlWindow, TheSoftwareWindowDrawsOffScreenAtItsSize) {
  auto *p = static_cast<t_object *>(rvx_object_new(gensym("rvx_pwindow"), gensym("glwin_pwindow")));
  ASSERT_NE(p, nullptr);
  // The software window registers itself under the name it was created with.
  EXPECT_EQ(rvx_object_findregistered(gensym("glwin_pwindow")), p);
  const t_atom_long size[2] = {48, 32};
  // The size is given before make, and the context that make creates must have it.
  rvx_attr_setlong_array(p, gensym("size"), 2, size);
  ASSERT_EQ(vek::test::call(p, "make"), KERR_NONE);
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(p, gensym("getcontext")));
  ASSERT_NE(ctx, nullptr);
  // No native window stands behind this context, only an off-screen drawable of the given size.
  EXPECT_EQ(vek::glplatform::window(ctx->context), 0u);
  int w = 0, h = 0;
  vek::glplatform::size(ctx->context, &w, &h);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 32);
  object_free(p);
}

}  // namespace

namespace {

TEST_F(GlWindow, AThreadedRenderGoesOnDrawingAcrossARebuildOfItsWindow) {
  zel::test::TestConsole console;
  t_object *window = newWindow("glwin_threaded_rebuild");
  ASSERT_NE(window, nullptr);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("glwin_threaded_rebuild")));
  ASSERT_NE(render, nullptr);
  object_attr_setlong(render, gensym("drawthread"), 1);
  const float red[4] = {1, 0, 0, 1};
  const float teal[4] = {0, 0.5f, 0.5f, 1};
  rvx_attr_setfloat_array(render, gensym("erase_color"), 4, red);
  // One complete frame before the rebuild, so the drawing thread has already worked with the old
  // context when the border changes.
  ASSERT_EQ(call(render, "erase"), KERR_NONE);
  ASSERT_EQ(call(render, "swap"), KERR_NONE);
  // A new native context: the thread has let go of the old one first.
  setLongs(glWindowOf(window), "border", {0});
  ui::pump(30);
  rvx_attr_setfloat_array(render, gensym("erase_color"), 4, teal);
  ASSERT_EQ(call(render, "erase"), KERR_NONE);
  ASSERT_EQ(call(render, "swap"), KERR_NONE);
  unsigned long child = 0;
  // The child window is asked for after the rebuild, because the new native context comes with a
  // new drawable.
  object_method(glWindowOf(window), gensym("getnative_drawable"), &child);
  ASSERT_NE(child, 0u);
  ui::pump(20);
  // Teal proves that the frame was drawn after the rebuild; red would be left over from before it.
  // Half intensity is 127.5, read back as 128.
  EXPECT_EQ(xPixel(child, 10, 10), (std::array<int, 3>{0, 128, 128}));
  // A context cannot be current on two threads at once, so a console line saying so would mean
  // that the drawing thread had kept the old one.
  for (const auto &line : console.lines()) EXPECT_EQ(line.text.find("current on another thread"), std::string::npos);
  object_free(render);
}

}  // namespace
