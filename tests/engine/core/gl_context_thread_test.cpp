// The draw thread: its frame pool, the hand-over with a render object under
// its mutex and condition, closing, an idle render object beside a busy
// one, a failed start, and threaded frames showing what unthreaded ones do.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <chrono>
#include <future>
#include <thread>

#include "engine/core/drawthread_testing.h"
#include "engine/core/gl_context_thread_internal.h"
#include "engine/core/gl_geometry_internal.h"
#include "engine/core/ob3d_internal.h"
#include "tests/engine/core/gl_testing.h"
#include "tests/support/test_console.h"

namespace {

namespace dt = vek::drawthread;
using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// A 3D object drawing a quad of half size 0.5 through the base.
struct Quad {
  // The header comes first, so one pointer serves both as a Quad and as a t_object.
  t_object ob;
  // quadNew only clears this field; the base learns where it is from the offset given to
  // rvx_ob3d_setup.
  t_rvx_ob3d *ob3d;
  // Owned by the Quad: made in quadNew and let go in quadFree.
  t_rvx_gl_geometry *geometry;
};
// Null until the first SetUp registers the class, then kept for all later tests in the process, so
// that the class is registered once.
void *g_quad_class = nullptr;

// Builds two triangles in the plane z = 0 that share the diagonal from (-h, -h) to (h, h). Both
// run counter-clockwise seen from +z, which agrees with the normals (0, 0, 1). With h = 0.5 the
// square has sides of length 1.
void fillQuad(t_rvx_gl_geometry *g, float h) {
  float p[18] = {-h, -h, 0, h, -h, 0, h, h, 0, -h, -h, 0, h, h, 0, -h, h, 0};
  float n[18];
  for (int i = 0; i < 6; ++i) {
    n[i * 3] = n[i * 3 + 1] = 0;
    n[i * 3 + 2] = 1;
  }
  rvx_gl_geometry_build_from_data(g, 6, p, nullptr, n);
}

void *quadNew(t_symbol *context) {
  auto *x = static_cast<Quad *>(rvx_object_alloc(g_quad_class));
  // Cleared before rvx_ob3d_new; clearing it afterwards would wipe out the pointer that quadDraw
  // needs.
  x->ob3d = nullptr;
  x->geometry = rvx_gl_geometry_new();
  fillQuad(x->geometry, 0.5f);
  rvx_ob3d_new(&x->ob, context);
  return x;
}
void quadFree(Quad *x) {
  // The base goes first, while the geometry its draw method uses still exists.
  rvx_ob3d_free(&x->ob);
  if (x->geometry) rvx_gl_geometry_free(x->geometry);
}
// The status is returned as a pointer-sized integer, as the method's return type is a pointer.
void *quadDraw(Quad *x) { return (void *)(t_ptr_int)rvx_ob3d_draw_geometry(x->ob3d, &x->geometry->ob); }

// A render object stand-in for the hand-over tests (nothing is drawn).
t_rvx_gl_thread_link *bareLink() { return dt::linkNew(nullptr); }

// Starts GL and registers the quad class once, and owns the links the tests make. A test that ends
// early at an ASSERT still has its links freed in TearDown.
class GlContextThread : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    ASSERT_EQ(rvx_gl_geometry_init(), KERR_NONE);
    if (!g_quad_class) {
      void *c = rvx_class_new(gensym("drawthreadtest_quad"), vek::glMethod(quadNew), vek::glMethod(quadFree),
                              sizeof(Quad), (long)atomtype_defsym, 0L);
      rvx_ob3d_setup(c, offsetof(Quad, ob3d), 0);
      rvx_class_addmethod(c, vek::glMethod(quadDraw), "ob3d_draw", RVX_METHOD_CANT, 0L);
      rvx_class_register(c);
      g_quad_class = c;
    }
  }
  void TearDown() override {
    for (t_rvx_gl_thread_link *l : links_) dt::linkFree(l);
    // Undoes a replaced thread creator even if the test stopped before doing so itself; the
    // setting is not part of the fixture and would reach the next test.
    dt::setCreateThread(nullptr);
    rvx_gl_set_context(nullptr);
  }
  t_rvx_gl_thread_link *link() {
    t_rvx_gl_thread_link *l = bareLink();
    links_.push_back(l);
    return l;
  }
  std::vector<t_rvx_gl_thread_link *> links_;
};

TEST_F(GlContextThread, SixtyFourFramesAreInUseAtMostAndFramesGrowPastTheirFirstRoom) {
  std::vector<t_rvx_gl_thread_frame *> taken;
  for (int i = 0; i < dt::kFrames; ++i) {
    t_rvx_gl_thread_frame *f = rvx_gl_thread_frame_get();
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->count, 0);
    EXPECT_EQ(f->inuse, 1);
    taken.push_back(f);
  }
  // With the pool used up the call answers null at once and does not wait for a frame to come
  // back.
  EXPECT_EQ(rvx_gl_thread_frame_get(), nullptr);
  // A frame holds 512 entries at first and grows when full.
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  ASSERT_NE(g, nullptr);
  t_rvx_gl_state_parameters params{};
  // 600 entries exceed the first 512, so the frame has to grow during the loop, and the count must
  // still include the entries made before that.
  for (int i = 0; i < 600; ++i) ASSERT_TRUE(dt::record(taken[0], params, nullptr, &g->ob)) << i;
  EXPECT_EQ(taken[0]->count, 600);
  EXPECT_GE(taken[0]->capacity, 600);
  // The frames go back before the geometry is freed below, as the entries of the first one name
  // it.
  for (t_rvx_gl_thread_frame *f : taken) dt::releaseFrame(f);
  t_rvx_gl_thread_frame *again = rvx_gl_thread_frame_get();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->count, 0);
  dt::releaseFrame(again);
  rvx_gl_geometry_free(g);
}

TEST_F(GlContextThread, TheFirstFrameIsPresentedAboutASecondAfterTheStartAndASecondSubmitWaits) {
  t_rvx_gl_thread_link *l = link();
  const Clock::time_point start = Clock::now();
  ASSERT_EQ(rvx_gl_context_thread_addcontext(l), KERR_NONE);
  EXPECT_TRUE(dt::running());
  t_rvx_gl_thread_frame *first = rvx_gl_thread_frame_get();
  t_rvx_gl_thread_frame *second = rvx_gl_thread_frame_get();
  dt::submit(l, first, nullptr);
  // The thread takes nothing during its first second, so a return within half a second shows that
  // this submit did not wait for it.
  EXPECT_LT(since(start), 0.5) << "the first hand-over does not wait";
  // The second waits until the thread has taken the first.
  dt::submit(l, second, nullptr);
  // The limit is a little under one second to allow for timer differences; the wait itself ends
  // when the thread takes the first frame.
  EXPECT_GE(since(start), 0.9);
  // By now the first frame is either finished and given back or still being drawn. Both show that
  // it was taken, and which one holds depends on timing.
  EXPECT_EQ(first->inuse == 0 || l->drawing, true);
  dt::waitIdle(l);
  EXPECT_GE(dt::firstPassSeconds(), 0.95);
  EXPECT_EQ(second->inuse, 0) << "drawn and given back";
}

TEST_F(GlContextThread, ClosingEndsTheThreadsWaitAndLeavesTheList) {
  t_rvx_gl_thread_link *l = link();
  ASSERT_EQ(rvx_gl_context_thread_addcontext(l), KERR_NONE);
  EXPECT_TRUE(dt::listed(l));
  // Past the first sleep the thread waits on it (it has no frame).
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  // launch::async is needed: a deferred task would not start under wait_for, which would then
  // never answer ready.
  auto closed = std::async(std::launch::async, [&] { dt::linkClose(l); });
  ASSERT_EQ(closed.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_FALSE(dt::listed(l));
  EXPECT_EQ(l->closing, 0);
}

TEST_F(GlContextThread, AnIdleRenderObjectHoldsBackNoneAfterIt) {
  t_rvx_gl_thread_link *idle = link();
  t_rvx_gl_thread_link *busy = link();
  ASSERT_EQ(rvx_gl_context_thread_addcontext(idle), KERR_NONE);
  ASSERT_EQ(rvx_gl_context_thread_addcontext(busy), KERR_NONE);
  auto frames = std::async(std::launch::async, [&] {
    // Each frame is waited for before the next is fetched, so this loop holds one frame at a time
    // and cannot use up the pool.
    for (int i = 0; i < 5; ++i) {
      dt::submit(busy, rvx_gl_thread_frame_get(), nullptr);
      dt::waitIdle(busy);
    }
  });
  // Eight seconds cover the thread's first sleep of about one second and five small frames. A pass
  // that waited on the idle link, which was added first, would not get to the busy one.
  ASSERT_EQ(frames.wait_for(std::chrono::seconds(8)), std::future_status::ready) << "the idle one stalls the pass";
  EXPECT_TRUE(dt::listed(idle));
}

// Has the signature of the thread creator but starts nothing. The 11 it returns counts as an error
// code and must appear at the end of the posted message.
long failingCreate(t_systhread_entry, void *, long, long, long, t_systhread *) { return 11; }

TEST_F(GlContextThread, AFailedStartIsPostedAndTheNextCallTriesAgain) {
  zel::test::TestConsole console;
  t_rvx_gl_thread_link *l = link();
  dt::setCreateThread(&failingCreate);
  EXPECT_EQ(rvx_gl_context_thread_addcontext(l), kVekEror);
  EXPECT_FALSE(dt::running());
  EXPECT_TRUE(dt::listed(l)) << "it stays in the list";
  bool posted = false;
  for (const auto &line : console.lines())
    if (line.text == "gl context thread could not be created: 11") posted = true;
  EXPECT_TRUE(posted);
  dt::setCreateThread(nullptr);
  // The same link is added again while still listed: this call must start the thread without
  // listing it twice, hence the size of 1 below.
  EXPECT_EQ(rvx_gl_context_thread_addcontext(l), KERR_NONE);
  EXPECT_TRUE(dt::running());
  EXPECT_EQ(dt::listSize(), 1);
}

TEST_F(GlContextThread, AnEntryHoldsItsGeometryPastItsOwnersFree) {
  t_rvx_gl_thread_link *l = link();
  ASSERT_EQ(rvx_gl_context_thread_addcontext(l), KERR_NONE);
  t_rvx_gl_geometry *g = rvx_gl_geometry_new();
  fillQuad(g, 0.5f);
  t_rvx_gl_thread_frame *f = rvx_gl_thread_frame_get();
  t_rvx_gl_state_parameters params{};
  ASSERT_TRUE(dt::record(f, params, nullptr, &g->ob));
  // The owner lets go at once; the frame still names it.
  rvx_gl_geometry_free(g);
  // The frame's entry keeps the object valid here. Once the frame is drawn that hold may be the
  // last to go, so g must not be touched after the submit.
  EXPECT_FALSE(object_isnogood(&g->ob));
  dt::submit(l, f, nullptr);
  dt::waitIdle(l);
  // A drawn frame comes back empty, its entries dropped along with their holds.
  EXPECT_EQ(f->count, 0);
}

// Threaded and unthreaded render objects drawing the same quad into
// matrices of their own name.
class ThreadedFrames : public GlContextThread {
 protected:
  // Matrix, render object and quad are tied together by the one name, so each call needs a name of
  // its own. Returns nine cells as text, each followed by a bar, so that two runs can be compared
  // as strings.
  std::string frameOf(bool threaded, const char *name) {
    t_object *m = vek::test::newMatrix(name, 64, 48);
    auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym(name)));
    auto *q = static_cast<Quad *>(rvx_object_new(gensym("drawthreadtest_quad"), gensym(name)));
    const float blue[4] = {0, 0, 0.5f, 1};
    rvx_attr_setfloat_array(render, gensym("erase_color"), 4, blue);
    const float yellow[4] = {1, 1, 0, 1};
    rvx_attr_setfloat_array(q, gensym("color"), 4, yellow);
    object_attr_setlong(render, gensym("drawthread"), threaded ? 1 : 0);
    std::string out;
    // Both frames are the same, so the cells read do not depend on which of the two the matrix
    // holds.
    for (int frame = 0; frame < 2; ++frame) {
      EXPECT_EQ(vek::test::call(render, "erase"), KERR_NONE);
      EXPECT_EQ(vek::test::call(render, "draw"), KERR_NONE);
      EXPECT_EQ(vek::test::call(render, "swap"), KERR_NONE);
    }
    // A three by three grid on the 64 by 48 matrix: (32, 24) is the centre, where the quad is, and
    // the outer points lie two or three cells from the edges.
    for (long y : {2L, 24L, 45L})
      for (long x : {2L, 32L, 61L}) out += vek::test::cell(m, x, y) + "|";
    object_free(&q->ob);
    object_free(render);
    object_free(m);
    return out;
  }
};

TEST_F(ThreadedFrames, AThreadedRenderShowsWhatAnUnthreadedOneShows) {
  const std::string plain = frameOf(false, "drawthread_plain");
  const std::string threaded = frameOf(true, "drawthread_threaded");
  // Equal strings alone would also pass if both runs drew nothing, so the colours are looked for
  // below. Cells read alpha, red, green, blue: yellow is 255 255 255 0, and a blue of 0.5 becomes
  // 128.
  EXPECT_EQ(threaded, plain);
  // The quad is there, not only the erase colour.
  EXPECT_NE(plain.find("255 255 255 0"), std::string::npos) << plain;
  EXPECT_NE(plain.find("255 0 0 128"), std::string::npos) << plain;
}

TEST_F(ThreadedFrames, AGeometryChangedEveryFrameIsNeverDrawnWhileChanging) {
  t_object *m = vek::test::newMatrix("drawthread_changing", 32, 32);
  auto *render = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_render"), gensym("drawthread_changing")));
  auto *q = static_cast<Quad *>(rvx_object_new(gensym("drawthreadtest_quad"), gensym("drawthread_changing")));
  object_attr_setlong(render, gensym("drawthread"), 1);
  for (int frame = 0; frame < 6; ++frame) {
    // Rebuilds the geometry that the frame before recorded and the thread may still be drawing.
    // Even frames use 0.25 and odd ones 0.5, so the last, frame 5, has the larger quad.
    fillQuad(q->geometry, frame % 2 ? 0.5f : 0.25f);
    ASSERT_EQ(vek::test::call(render, "erase"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render, "draw"), KERR_NONE);
    ASSERT_EQ(vek::test::call(render, "swap"), KERR_NONE);
  }
  // The last frame, with the larger quad, is the one shown.
  EXPECT_NE(vek::test::cell(m, 10, 16), "255 0 0 0");
  // The quad is freed before the render object it draws in, and the matrix that receives the
  // picture last.
  object_free(&q->ob);
  object_free(render);
  object_free(m);
}

}  // namespace
