// Context views: their frame and list, attaching, rebuilding with the
// notifications around it, reshaping, clearing and destroying.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <string>
#include <vector>

#include "engine/core/gl_window_internal.h"
#include "tests/engine/core/gl_testing.h"

namespace {

using vek::test::newMatrix;

// The memory comes from rvx_object_alloc, which runs no C++ constructor, so the log is a pointer
// to a vector the fixture owns and not a vector member. SetUp fills both fields before the first
// message can arrive.
struct Recorder {
  t_object ob;
  std::vector<std::string> *heard;
  t_rvx_gl_context *contextAtUnblock;
};
// Kept across tests: SetUp creates and registers the class for the first test only, and later
// tests allocate from the same class.
void *g_recorder = nullptr;

// Logs each message name in order of arrival. On "unblock" it also samples the sender's context at
// that very moment, which lets a test see that the new context was in place before clients were
// let go on.
t_zel_err recorderNotify(Recorder *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  x->heard->push_back(msg->s_name);
  if (msg == gensym("unblock")) x->contextAtUnblock = rvx_gl_context_view_get_context(static_cast<t_object *>(sender));
  return KERR_NONE;
}

class GlContextView : public testing::Test {
 protected:
  void SetUp() override {
    vek::test::startGl();
    if (!g_recorder) {
      g_recorder = rvx_class_new(gensym("glview_test_recorder"), nullptr, nullptr, sizeof(Recorder), 0L);
      rvx_class_addmethod(g_recorder, vek::glMethod(recorderNotify), "notify", RVX_METHOD_CANT, 0L);
      rvx_class_register(g_recorder);
    }
    view_ = rvx_gl_context_view_new();
    ASSERT_NE(view_, nullptr);
    // The view's address makes the matrix name differ between views that are alive at the same
    // time.
    matrix_ = newMatrix(("glview_" + std::to_string(reinterpret_cast<uintptr_t>(view_))).c_str(), 8, 8);
    recorder_ = static_cast<Recorder *>(rvx_object_alloc(g_recorder));
    recorder_->heard = &heard_;
    recorder_->contextAtUnblock = nullptr;
    // The recorder is registered before any attach, so whatever an attach sends lands in the log
    // too. A test that compares the whole log has to clear it first.
    ASSERT_EQ(object_attach_byptr_register(recorder_, view_, gensym("nobox")), KERR_NONE);
  }
  void TearDown() override {
    // The current context is dropped before the view that holds it is freed, and the recorder
    // outlives the view so that a notification sent while the view goes still has a receiver.
    rvx_gl_set_context(nullptr);
    object_free(view_);
    object_free(recorder_);
    object_free(matrix_);
  }
  t_object *view_ = nullptr;
  t_object *matrix_ = nullptr;
  Recorder *recorder_ = nullptr;
  std::vector<std::string> heard_;
};

TEST_F(GlContextView, ANewViewHasItsFrameAndIsInTheList) {
  const t_rect r = rvx_gl_context_view_get_frame(view_);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 100);
  EXPECT_EQ(r.width, 320);
  EXPECT_EQ(r.height, 240);
  bool found = false;
  for (long i = 0; i < rvx_gl_context_view_count(); ++i) found |= rvx_gl_context_view_nth(i) == view_;
  EXPECT_TRUE(found);
  EXPECT_EQ(object_attr_getfloat(view_, gensym("scalefactor")), 1.0);
}

TEST_F(GlContextView, AttachingWantsATargetOfAnAcceptedClass) {
  EXPECT_EQ(rvx_gl_context_view_attach(view_, nullptr), kVekInvp);
  // A real object of a class that is no target: it must answer kVekInob, while a null target
  // answers kVekInvp.
  t_object *other = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_info"), gensym("x")));
  EXPECT_EQ(rvx_gl_context_view_attach(view_, other), kVekInob);
  object_free(other);
  EXPECT_EQ(rvx_gl_context_view_get_context(view_), nullptr);
  EXPECT_EQ(rvx_gl_context_view_clear(view_), kVekInob);
  EXPECT_EQ(rvx_gl_context_view_attach(view_, matrix_), KERR_NONE);
  EXPECT_NE(rvx_gl_context_view_get_context(view_), nullptr);
}

TEST_F(GlContextView, ARebuildBlocksMakesANewContextAndKeepsCachedAttributes) {
  ASSERT_EQ(rvx_gl_context_view_attach(view_, matrix_), KERR_NONE);
  t_rvx_gl_context *before = rvx_gl_context_view_get_context(view_);
  object_attr_setlong(view_, gensym("depthbuffer"), 0);
  t_rvx_gl_context_view_cache cache = {};
  // The cache is taken while depthbuffer is 0. The attribute then becomes 1 and is copied back to
  // 0, so the 0 expected after the rebuild can only be the cached value.
  object_method(view_, gensym("copytocache"), &cache);
  object_attr_setlong(view_, gensym("depthbuffer"), 1);
  object_method(view_, gensym("copyfromcache"), &cache);
  // Drops what the attach sent, because the list below is compared exactly.
  heard_.clear();
  EXPECT_EQ(rvx_gl_context_view_rebuild(view_), KERR_NONE);
  EXPECT_EQ(object_attr_getlong(view_, gensym("depthbuffer")), 0);
  const std::vector<std::string> expected = {"block", "unblock", "reshape"};
  EXPECT_EQ(heard_, expected);
  EXPECT_NE(recorder_->contextAtUnblock, nullptr);
  EXPECT_EQ(recorder_->contextAtUnblock, rvx_gl_context_view_get_context(view_));
  // The old context is compared by address only; nothing reads through it after the rebuild.
  EXPECT_NE(recorder_->contextAtUnblock, before);
}

TEST_F(GlContextView, ReshapeSetsTheViewportToTheFrame) {
  EXPECT_EQ(rvx_gl_context_view_set_frame(view_, nullptr), kVekInvp);
  ASSERT_EQ(rvx_gl_context_view_attach(view_, matrix_), KERR_NONE);
  const t_rect frame = {10, 20, 64, 48};
  ASSERT_EQ(rvx_gl_context_view_set_frame(view_, &frame), KERR_NONE);
  GLint viewport[4] = {};
  // Reads the viewport of the current context, which is the view's own after set_frame. Elements 2
  // and 3 are width and height.
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[2], 64);
  EXPECT_EQ(viewport[3], 48);
  EXPECT_EQ(heard_.back(), "reshape");
  EXPECT_EQ(rvx_gl_get_context(), rvx_gl_context_view_get_context(view_));
  object_attr_setfloat(view_, gensym("scalefactor"), 2.0);
  EXPECT_EQ(rvx_gl_get_current_scalefactor(), 2.0);
  ASSERT_EQ(rvx_gl_context_view_reshape(view_), KERR_NONE);
  glGetIntegerv(GL_VIEWPORT, viewport);
  // The frame is still 64 wide; the scale factor of 2 makes it 64 * 2 = 128 once the view is
  // reshaped.
  EXPECT_EQ(viewport[2], 128);
}

TEST_F(GlContextView, ClearLeavesBlackAndDestroyTellsClients) {
  ASSERT_EQ(rvx_gl_context_view_attach(view_, matrix_), KERR_NONE);
  rvx_gl_set_context(rvx_gl_context_view_get_context(view_));
  // White first, so that black can only come from the view's own clear.
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_EQ(rvx_gl_context_view_clear(view_), KERR_NONE);
  // A read that fails leaves the nines, whose sum of 27 fails the check below.
  GLubyte px[4] = {9, 9, 9, 9};
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[0] + px[1] + px[2], 0);
  EXPECT_EQ(rvx_gl_context_view_destroy(view_), KERR_NONE);
  EXPECT_EQ(heard_.back(), "dest_closing");
  EXPECT_EQ(rvx_gl_context_view_get_context(view_), nullptr);
  EXPECT_EQ(rvx_gl_get_context(), nullptr);
}

}  // namespace

namespace {

// The record's modifier atoms are command, shift, caps lock, option and
// control, from the engine window's converted host bits.
TEST_F(GlContextView, TheMouseRecordKeepsTheEventAndTheModifiersInOrder) {
  // Each row pairs host modifier bits with the five atoms they must give. The last row also holds
  // a mouse button bit, which sets no atom: shift and control alone give 0 1 0 0 1.
  const struct {
    long host;
    std::vector<long> atoms;
  } rows[] = {
      {0, {0, 0, 0, 0, 0}},
      {ZEL_MODIFIER_COMMAND, {1, 0, 0, 0, 0}},
      {ZEL_MODIFIER_SHIFT, {0, 1, 0, 0, 0}},
      {ZEL_MODIFIER_BACKBUTTON, {0, 0, 1, 0, 0}},
      {ZEL_MODIFIER_OPTION, {0, 0, 0, 1, 0}},
      {ZEL_MODIFIER_CONTROL, {0, 0, 0, 0, 1}},
      {ZEL_MODIFIER_SHIFT | ZEL_MODIFIER_CONTROL | ZEL_MODIFIER_LEFTBUTTON, {0, 1, 0, 0, 1}},
  };
  for (const auto &r : rows) {
    t_rvx_gl_mouse_record *m =
        rvx_gl_context_view_set_mouse(view_, gensym("mouse"), 1, 12, 34, rvx_gl_window_convert_modifiers(r.host));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m, rvx_gl_context_view_get_mouse(view_));
    // Three atoms for x, y and button, then five modifiers: 3 + 5 = 8.
    EXPECT_EQ(m->count, 8);
    EXPECT_EQ(m->message, gensym("mouse"));
    EXPECT_EQ(atom_getlong(m->atoms), 12);
    EXPECT_EQ(atom_getlong(m->atoms + 1), 34);
    EXPECT_EQ(atom_getlong(m->atoms + 2), 1);
    std::vector<long> mods;
    for (int i = 3; i < 8; ++i) mods.push_back((long)atom_getlong(m->atoms + i));
    EXPECT_EQ(mods, r.atoms) << r.host;
    EXPECT_EQ(m->scalefactor, object_attr_getfloat(view_, gensym("scalefactor")));
  }
  EXPECT_EQ(rvx_gl_context_view_set_mouse(nullptr, gensym("mouse"), 0, 0, 0, 0), nullptr);
}

}  // namespace
