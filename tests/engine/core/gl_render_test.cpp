// Render objects erasing and swapping off-screen contexts read back into
// named matrices, and what is current afterwards.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/scene/scenegraph_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/engine/core/ob3d_testing.h"

namespace {

using vek::test::allCells;
using vek::test::call;
using vek::test::cell;
using vek::test::infoOf;
using vek::test::newMatrix;

// A render object finds its target by name, so a test first makes a matrix or window and then a
// render object of the same name. Erasing draws into the context, and swapping copies the frame
// into the matrix, where the cells can be compared as text in the order alpha, red, green, blue.
class GlRender : public testing::Test {
 protected:
  void SetUp() override { vek::test::startGl(); }
  // The current context outlasts the test body, so it is let go here and the next test starts with
  // none.
  void TearDown() override { rvx_gl_set_context(nullptr); }

  static t_object *newRender(const char *name) {
    return static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
  }
  static void setErase(t_object *render, float r, float g, float b, float a) {
    const float color[4] = {r, g, b, a};
    // The colour is handed over as four floats in the order red, green, blue, alpha, while the
    // cell texts put alpha first.
    ASSERT_EQ(rvx_attr_setfloat_array(render, gensym("erase_color"), 4, color), KERR_NONE);
  }
};

TEST_F(GlRender, AFrameErasedRedLandsInTheNamedMatrixTopRowFirst) {
  t_object *m = newMatrix("glrender_red", 64, 48);
  t_object *render = newRender("glrender_red");
  ASSERT_NE(m, nullptr);
  ASSERT_NE(render, nullptr);
  float defaults[4] = {};
  EXPECT_EQ(rvx_attr_getfloat_array(render, gensym("erase_color"), 4, defaults), 4);
  EXPECT_EQ(defaults[3], 1.0f);
  EXPECT_EQ(defaults[0] + defaults[1] + defaults[2], 0.0f);

  setErase(render, 1, 0, 0, 1);
  // Setup finds the matrix by name, makes a context for it and leaves that context current.
  ASSERT_EQ(call(render, "setup"), KERR_NONE);
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(render, gensym("getcontext")));
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(rvx_gl_get_context(), ctx);
  EXPECT_EQ(ctx->kind, RVX_GL_CONTEXT_OFFSCREEN_MATRIX);
  EXPECT_EQ(ctx->owner, m);
  EXPECT_EQ(call(render, "erase"), KERR_NONE);
  EXPECT_EQ(call(render, "swap"), KERR_NONE);
  const t_rvx_matrix_info info = infoOf(m);
  EXPECT_EQ(info.dim[0], 64);
  EXPECT_EQ(info.dim[1], 48);
  EXPECT_EQ(allCells(m, "255 255 0 0"), "255 255 0 0");

  // Rows run top-down: a scissored band at the bottom of the GL frame lands
  // in the matrix's last rows.
  glEnable(GL_SCISSOR_TEST);
  // GL counts rows from the bottom, so its rows 0 to 3 are the matrix's rows 47 down to 44. Row 43
  // is the first that must still be red.
  glScissor(0, 0, 64, 4);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The scissor test would also clip later clears and blits, so it is turned off before the swap.
  glDisable(GL_SCISSOR_TEST);
  EXPECT_EQ(call(render, "swap"), KERR_NONE);
  EXPECT_EQ(cell(m, 0, 47), "255 0 0 255");
  EXPECT_EQ(cell(m, 63, 44), "255 0 0 255");
  EXPECT_EQ(cell(m, 0, 43), "255 255 0 0");
  EXPECT_EQ(cell(m, 0, 0), "255 255 0 0");
  object_free(render);
  object_free(m);
}

TEST_F(GlRender, ChangingTheEraseColourBetweenFramesChangesThePixels) {
  t_object *m = newMatrix("glrender_colours", 16, 8);
  t_object *render = newRender("glrender_colours");
  struct Case {
    float r, g, b;
    const char *argb;
  };
  const Case cases[] = {{0, 1, 0, "255 0 255 0"}, {0, 0, 1, "255 0 0 255"}, {1, 1, 1, "255 255 255 255"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.argb);
    setErase(render, c.r, c.g, c.b, 1);
    // There is no setup call here: erase has to find the context and make it current by itself.
    ASSERT_EQ(call(render, "erase"), KERR_NONE);
    ASSERT_EQ(call(render, "swap"), KERR_NONE);
    EXPECT_EQ(allCells(m, c.argb), c.argb);
  }
  object_free(render);
  object_free(m);
}

TEST_F(GlRender, TheMatrixIsReshapedToTheFrameBeforeTheCopy) {
  t_object *m = newMatrix("glrender_reshape", 64, 48);
  t_object *render = newRender("glrender_reshape");
  setErase(render, 1, 0, 0, 1);
  ASSERT_EQ(call(render, "setup"), KERR_NONE);
  // The matrix shrinks after the context was made for it; the frame read
  // back is the context's, and the matrix grows back to hold it.
  t_rvx_matrix_info small = infoOf(m);
  // Two sizes of the matrix's own info are changed, so its type and plane count stay as they were.
  small.dim[0] = 8;
  small.dim[1] = 4;
  object_method(m, _rvx_sym_setinfo, &small);
  auto *ctx = static_cast<t_rvx_gl_context *>(object_method(render, gensym("getcontext")));
  ASSERT_NE(ctx, nullptr);
  ASSERT_EQ(rvx_gl_update_context(ctx, 0, 0, 64, 48), KERR_NONE);
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Success is 1 here, as it is for rvx_gl_set_context, and not KERR_NONE as for the messages.
  ASSERT_EQ(rvx_gl_context_swap_buffers(ctx), 1);
  EXPECT_EQ(infoOf(m).dim[0], 64);
  EXPECT_EQ(infoOf(m).dim[1], 48);
  EXPECT_EQ(allCells(m, "255 255 0 0"), "255 255 0 0");
  object_free(render);
  object_free(m);
}

TEST_F(GlRender, TwoRenderObjectsInAlternationEachKeepTheirOwnColour) {
  t_object *ma = newMatrix("glrender_a", 32, 24);
  t_object *mb = newMatrix("glrender_b", 32, 24);
  t_object *a = newRender("glrender_a");
  t_object *b = newRender("glrender_b");
  setErase(a, 1, 0, 0, 1);
  setErase(b, 0, 0, 1, 1);
  // Both are erased before either is swapped, so b was the last one drawn when a is swapped. A
  // swap that simply used the current context would copy b's blue into a's matrix.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(call(a, "erase"), KERR_NONE);
    ASSERT_EQ(call(b, "erase"), KERR_NONE);
    ASSERT_EQ(call(a, "swap"), KERR_NONE);
    ASSERT_EQ(call(b, "swap"), KERR_NONE);
  }
  EXPECT_EQ(allCells(ma, "255 255 0 0"), "255 255 0 0");
  EXPECT_EQ(allCells(mb, "255 0 0 255"), "255 0 0 255");
  object_free(a);
  object_free(b);
  object_free(ma);
  object_free(mb);
}

TEST_F(GlRender, SetContextNullLeavesNothingCurrentAndOtherThreadsSeeNone) {
  t_object *m = newMatrix("glrender_current", 8, 8);
  t_object *render = newRender("glrender_current");
  ASSERT_EQ(call(render, "setup"), KERR_NONE);
  t_rvx_gl_context *ctx = rvx_gl_get_context();
  ASSERT_NE(ctx, nullptr);
  // It starts out non-null, so the null found afterwards must have been written by the thread. The
  // current context is kept per thread, and the join comes before the read.
  t_rvx_gl_context *seen = ctx;
  std::thread([&] { seen = rvx_gl_get_context(); }).join();
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(rvx_gl_set_context(nullptr), 1);
  EXPECT_EQ(rvx_gl_get_context(), nullptr);
  EXPECT_FALSE(vek::glplatform::isCurrent(ctx->context));
  EXPECT_EQ(rvx_gl_get_support(), nullptr);
  object_free(render);
  object_free(m);
}

TEST_F(GlRender, WithoutAContextOfItsNameSetupAnswersInob) {
  t_object *render = newRender("glrender_nothing_there");
  EXPECT_EQ(call(render, "setup"), kVekInob);
  EXPECT_EQ(call(render, "erase"), kVekInob);
  EXPECT_EQ(call(render, "swap"), kVekInob);
  object_free(render);
}

// A client attached to the render object.
struct Listener {
  // The header has to be the first member, because the object system handles a Listener through a
  // t_object pointer.
  t_object ob;
  long swaps, closings;
};
void *g_listener = nullptr;
// Clients are told of events by message name. Names other than these two are accepted and ignored.
t_zel_err listenerNotify(Listener *x, t_symbol *, t_symbol *msg, void *, void *) {
  if (msg == gensym("swap")) ++x->swaps;
  if (msg == gensym("dest_closing")) ++x->closings;
  return KERR_NONE;
}
Listener *newListener() {
  // The class is registered at the first call and kept for the whole process, so later tests reuse
  // it.
  if (!g_listener) {
    g_listener = rvx_class_new(gensym("glrender_test_listener"), nullptr, nullptr, sizeof(Listener), 0L);
    rvx_class_addmethod(g_listener, vek::glMethod(listenerNotify), "notify", RVX_METHOD_CANT, 0L);
    rvx_class_register(g_listener);
  }
  auto *x = static_cast<Listener *>(rvx_object_alloc(g_listener));
  // The class is given no constructor, so the counters are set by hand.
  x->swaps = x->closings = 0;
  return x;
}

TEST_F(GlRender, ClientsHearEachSwapAndDestClosingBeforeTheContextGoes) {
  t_object *m = newMatrix("glrender_clients", 8, 8);
  t_object *render = newRender("glrender_clients");
  Listener *l = newListener();
  ASSERT_EQ(object_attach_byptr_register(l, render, gensym("nobox")), KERR_NONE);
  // This draws and swaps in one message, so together with the plain swap below the client hears
  // two swaps.
  ASSERT_EQ(call(render, "drawswap"), KERR_NONE);
  ASSERT_EQ(call(render, "swap"), KERR_NONE);
  EXPECT_EQ(l->swaps, 2);
  EXPECT_EQ(l->closings, 0);
  // The matrix going takes the context with it.
  object_free(m);
  EXPECT_EQ(l->closings, 1);
  // With the matrix gone nothing answers to the name, so the render object outlives its target but
  // can no longer set up.
  EXPECT_EQ(call(render, "setup"), kVekInob);
  object_free(render);
  object_free(l);
}

TEST_F(GlRender, DrawHasTheSceneGraphDrawItsClientsWhileEraseOnlySetsUp) {
  t_object *m = newMatrix("glrender_scene", 8, 8);
  t_object *render = newRender("glrender_scene");
  vek::test::Ob3dThing *client = vek::test::newThing(0, "glrender_scene");
  t_rvx_gl_scenegraph *sg = rvx_gl_scenegraph_getscenegraph_if_exists(gensym("glrender_scene"));
  ASSERT_NE(sg, nullptr);
  EXPECT_EQ(rvx_gl_getscenegraph(gensym("glrender_scene")), sg);
  // The scene graph is bound to a symbol made of a prefix and the context's name, and both
  // look-ups must lead to this same object.
  EXPECT_EQ(gensym("rvx_r3nd3r_glrender_scene")->s_thing, &sg->ob);
  ASSERT_EQ(call(render, "erase"), KERR_NONE);
  // Erase prepares the context and clears it but must not run the scene; the count changes with
  // draw.
  EXPECT_EQ(client->draws, 0);
  ASSERT_EQ(call(render, "draw"), KERR_NONE);
  EXPECT_EQ(client->draws, 1);
  EXPECT_EQ(rvx_gl_scenegraph_get_root_owner(sg), render);
  EXPECT_EQ(sg->width, 8);
  // While drawing is disabled, draw answers with an error and the client's count stays at 1.
  sg->drawing_disabled = 1;
  EXPECT_EQ(call(render, "draw"), kVekEror);
  EXPECT_EQ(client->draws, 1);
  // The render going closes the scene graph; its client keeps it bound.
  object_free(render);
  EXPECT_EQ(gensym("rvx_r3nd3r_glrender_scene")->s_thing, &sg->ob);
  EXPECT_EQ(sg->owner, nullptr);
  object_free(client);
  // The client was the last thing holding the scene graph, so its going clears the binding.
  EXPECT_EQ(gensym("rvx_r3nd3r_glrender_scene")->s_thing, nullptr);
  object_free(m);
}

TEST_F(GlRender, AContextCurrentOnAnotherThreadIsNotDestroyed) {
#ifndef NDEBUG
  GTEST_SKIP() << "a debug build asserts instead";
#endif
  t_rvx_gl_context *ctx = rvx_gl_create_context(nullptr, RVX_GL_CONTEXT_ONSCREEN, nullptr, 8, 8, 0);
  ASSERT_NE(ctx, nullptr);
  // The mutex guards step, which takes the two threads through a fixed order: 1 means the context
  // is current on the holder, 2 that it may let go.
  std::mutex m;
  std::condition_variable cv;
  int step = 0;
  std::thread holder([&] {
    vek::glplatform::makeCurrent(ctx->context);
    std::unique_lock<std::mutex> lock(m);
    step = 1;
    cv.notify_all();
    // Waiting releases the lock so that the main thread can read step. The condition is tested
    // again on each wake-up, because a wait may also end without a signal.
    cv.wait(lock, [&] { return step == 2; });
    vek::glplatform::makeCurrent(nullptr);
  });
  {
    std::unique_lock<std::mutex> lock(m);
    cv.wait(lock, [&] { return step == 1; });
  }
  zel::test::TestConsole console;
  // The refusal must leave the context intact and post one line, as the same context is destroyed
  // successfully below.
  EXPECT_EQ(rvx_gl_destroy_context(ctx), kVekEror);
  EXPECT_EQ(console.lines().size(), 1u);
  {
    std::lock_guard<std::mutex> lock(m);
    step = 2;
  }
  cv.notify_all();
  // The join makes sure the holder has released the context before the second attempt.
  holder.join();
  EXPECT_EQ(rvx_gl_destroy_context(ctx), KERR_NONE);
}

TEST_F(GlRender, ARenderObjectFreedFirstNoLongerHearsItsMatrix) {
  t_object *m = newMatrix("glrender_order", 8, 8);
  t_object *render = newRender("glrender_order");
  Listener *l = newListener();
  ASSERT_EQ(object_attach_byptr_register(l, render, gensym("nobox")), KERR_NONE);
  ASSERT_EQ(call(render, "drawswap"), KERR_NONE);
  object_free(render);
  // The count is taken after the render object has gone, so a closing message sent while it was
  // being freed does not matter. Only one caused by the matrix would change it.
  const long closings = l->closings;
  // The matrix's going reaches no render object any more (it detached).
  object_free(m);
  EXPECT_EQ(l->closings, closings);
  EXPECT_EQ(l->swaps, 1);
  object_free(l);
}

TEST_F(GlRender, AWindowsContextIsFoundByItsName) {
  auto *window = static_cast<t_object *>(rvx_object_new(gensym("rvx_window"), gensym("glrender_window"), 0L));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(call(window, "make"), KERR_NONE);
  t_object *render = newRender("glrender_window");
  ASSERT_EQ(call(render, "setup"), KERR_NONE);
  // The render object uses the window's context itself and does not make another.
  EXPECT_EQ(object_method(render, gensym("getcontext")), object_method(window, gensym("getcontext")));
  setErase(render, 0, 1, 0, 1);
  ASSERT_EQ(call(render, "erase"), KERR_NONE);
  GLubyte px[4] = {};
  // There is no matrix to compare, so the pixel is read straight from the context. This has to
  // come before any swap, after which the back buffer's contents are undefined.
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[0], 0);
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The test never gives a size, so 320 x 240 is what the window starts with, and setting up the
  // render object must have set the viewport to match.
  EXPECT_EQ(viewport[2], 320);
  EXPECT_EQ(viewport[3], 240);
  object_free(render);
  object_free(window);
}

}  // namespace
