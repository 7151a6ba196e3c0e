// Engine contexts: error reports, the GL strings, and the GLX layer's
// refusals answered without ending the program.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/engine/core/gl_testing.h"

// Last: Xlib's macros (None, Status) would reach the headers above.
#include <X11/Xlib.h>

namespace {

namespace gp = vek::glplatform;

using GlContext = vek::test::CurrentContext;

TEST_F(GlContext, AnInvalidEnumIsPostedOnTheErrorObjectAndAnswered) {
  t_object *box = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_info"), gensym("glcontext_errors")));
  ASSERT_NE(box, nullptr);
  zel_rvx_ob3d_seterrorob(box);
  zel::test::TestConsole console;
  // 0x1234 names no capability glEnable knows, so GL records GL_INVALID_ENUM and changes no other
  // state.
  glEnable(0x1234);
  EXPECT_EQ(rvx_gl_report_error("test"), GL_INVALID_ENUM);
  const auto lines = console.lines();
  // ASSERT rather than EXPECT, because the next lines index the vector and an empty one must end
  // the test first.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "test: GL Error: Invalid enumeration");
  EXPECT_EQ(lines[0].source, box);
  // Read once: nothing is left pending.
  EXPECT_EQ(rvx_gl_report_error("test"), 0);
  object_free(box);
}

// Two objects of the same class tell the sources apart: box is registered for errors, own is
// passed to the call. The first report must name own although box is set; the second is given no
// object and falls back to box.
TEST_F(GlContext, ErrorsPostOnTheObjectGivenBeforeTheErrorObject) {
  t_object *box = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_info"), gensym("glcontext_box")));
  t_object *own = static_cast<t_object *>(rvx_object_new(gensym("rvx_gl_info"), gensym("glcontext_own")));
  zel_rvx_ob3d_seterrorob(box);
  zel::test::TestConsole console;
  glBindBuffer(GL_ARRAY_BUFFER, 0xFFFFFF);  // no such buffer name
  EXPECT_EQ(rvx_gl_object_report_error(own, "tag"), GL_INVALID_OPERATION);
  // Raised only after the first report has read its error, since GL keeps an unread error and
  // could drop a later one.
  glEnable(0x1234);
  EXPECT_EQ(rvx_gl_report_error("after"), GL_INVALID_ENUM);
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "tag: GL Error: Invalid operation");
  EXPECT_EQ(lines[0].source, own);
  EXPECT_EQ(lines[1].source, box);
  object_free(box);
  object_free(own);
}

TEST_F(GlContext, WithNothingCurrentAReportAnswersZero) {
  // The error is left pending in ctx_ on purpose, so an answer of 0 below comes from having no
  // current context and not from a lack of errors.
  glEnable(0x1234);
  rvx_gl_set_context(nullptr);
  zel::test::TestConsole console;
  EXPECT_EQ(rvx_gl_report_error("test"), 0);
  EXPECT_TRUE(console.lines().empty());
  // The context must be current again before glGetError is called. The loop then clears the error
  // raised above, which would otherwise turn up in a later report on this context.
  rvx_gl_set_context(ctx_);
  while (glGetError() != GL_NO_ERROR) {
  }
}

TEST_F(GlContext, ObjectErrorsFormatWithinTheirBufferAndKeepTextAsArgument) {
  zel::test::TestConsole console;
  const std::string name(5000, 'm');
  rvx_gl_object_error(nullptr, "matrix %s", name.c_str());
  // The text is an argument, not a format. Were the finished message formatted once more, %s would
  // read an argument that isn't there and %n would write through one.
  rvx_gl_object_error(nullptr, "%s", "100% %s %n");
  const auto lines = console.lines();
  ASSERT_EQ(lines.size(), 2u);
  // The full text would be 7 + 5000 = 5007 characters. 2047 of them and the terminating zero fill
  // 2048 bytes.
  EXPECT_EQ(lines[0].text.size(), 2047u);
  EXPECT_EQ(lines[1].text, "100% %s %n");
}

TEST_F(GlContext, ExtensionsAreSeparatedBySingleSpacesAndVersionsCompare) {
  char *extensions = rvx_gl_get_extensions();
  ASSERT_NE(extensions, nullptr);
  const std::string text = extensions;
  // The caller owns the returned string, so it is copied into text first and then freed; the
  // asserts that follow can leave early without losing it.
  sysmem_freeptr(extensions);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), ' ');
  EXPECT_NE(text.front(), ' ');
  EXPECT_EQ(text.find("  "), std::string::npos);
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  // With single spaces between names and none at the ends, n names hold n - 1 spaces: three names
  // give two spaces, and 2 + 1 = 3.
  EXPECT_EQ((GLint)std::count(text.begin(), text.end(), ' ') + 1, count);
  EXPECT_EQ(rvx_gl_is_min_version(3, 2, 0), 1);
  EXPECT_EQ(rvx_gl_is_min_version(99, 0, 0), 0);
  EXPECT_EQ(rvx_gl_get_glu_version(), nullptr);
  ASSERT_NE(rvx_gl_get_vendor(), nullptr);
  EXPECT_STREQ(rvx_gl_get_vendor(), reinterpret_cast<const char *>(glGetString(GL_VENDOR)));
  EXPECT_EQ(rvx_gl_get_support(), ctx_->support);
  EXPECT_EQ(ctx_->support->slot[0], 1);
}

TEST_F(GlContext, AnImpossibleVersionAnswersNullAndTheProgramGoesOn) {
  // The colour size key is followed by its value, 32, while the double buffer key stands alone;
  // the 0 ends the list.
  const int32_t attributes[] = {gp::kPfaDoubleBuffer, gp::kPfaColorSize, 32, 0};
  gp::PixelFormat *format = gp::choosePixelFormat(attributes);
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(gp::createOffscreenVersion(format, nullptr, 16, 16, 99, 0), nullptr);
  // A pbuffer far past the server's limit falls back to a framebuffer object.
  gp::Context *big = gp::createOffscreen(format, nullptr, 40000, 4);
  // A null answer is accepted too. If a context does come back, its framebuffer name must not be
  // 0, which in GL means the default framebuffer.
  if (big) {
    EXPECT_NE(gp::framebuffer(big), 0u);
    gp::destroy(big);
  }
  // The same format is used again after the refusals, to show that they left the layer able to
  // make an ordinary context.
  gp::Context *fine = gp::createOffscreenVersion(format, nullptr, 16, 16, 3, 2);
  ASSERT_NE(fine, nullptr);
  EXPECT_TRUE(gp::makeCurrent(fine));
  EXPECT_TRUE(gp::isCurrent(fine));
  gp::destroy(fine);
  gp::destroyPixelFormat(format);
  // makeCurrent replaced the fixture's context, and the one it made current is now destroyed, so
  // ctx_ is put back.
  rvx_gl_set_context(ctx_);
  EXPECT_EQ(rvx_gl_get_context(), ctx_);
}

TEST_F(GlContext, AChildWindowOfANativeWindowDraws) {
  const int32_t attributes[] = {gp::kPfaDoubleBuffer, gp::kPfaColorSize, 24, 0};
  gp::PixelFormat *format = gp::choosePixelFormat(attributes);
  ASSERT_NE(format, nullptr);
  // A window id nobody holds: refused, not fatal.
  EXPECT_EQ(gp::createChild(format, nullptr, 0x7fffff0, 0, 0, 8, 8), nullptr);
  // This connection only supplies the root window's id. Window ids belong to the server, so the id
  // also holds on another connection to it.
  Display *dpy = XOpenDisplay(nullptr);
  ASSERT_NE(dpy, nullptr);
  gp::Context *child = gp::createChild(format, nullptr, DefaultRootWindow(dpy), 4, 4, 32, 16);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(gp::window(child), 0ul);
  ASSERT_TRUE(gp::makeCurrent(child));
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  GLubyte px[4] = {};
  // Read before the swap, because the back buffer's content is undefined afterwards. px starts as
  // zeros, so a read that fails leaves green at 0 and not the 255 expected for a clear value of 1.
  glReadPixels(2, 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
  EXPECT_EQ(px[1], 255);
  EXPECT_TRUE(gp::resize(child, 0, 0, 40, 20));
  gp::swap(child);
  gp::destroy(child);
  XCloseDisplay(dpy);
  gp::destroyPixelFormat(format);
  rvx_gl_set_context(ctx_);
}

TEST_F(GlContext, SmallHelpersAnswerTheirTables) {
  EXPECT_EQ(rvx_gl_get_datasize_from_datatype(GL_UNSIGNED_BYTE), 1);
  EXPECT_EQ(rvx_gl_get_datasize_from_datatype(GL_FLOAT), 4);
  EXPECT_EQ(rvx_gl_get_datasize_from_datatype(GL_DOUBLE), 8);
  EXPECT_EQ(rvx_gl_get_datasize_from_datatype(0), 0);
  EXPECT_EQ(rvx_gl_plane_from_format(GL_RGBA), 4);
  EXPECT_EQ(rvx_gl_plane_from_format(GL_LUMINANCE_ALPHA), 2);
  EXPECT_EQ(rvx_gl_plane_from_format(GL_RED), 1);
  EXPECT_EQ(rvx_gl_plane_from_format(0), 0);
  EXPECT_EQ(rvx_gl_err_from_zel_err(KERR_NONE), 0);
  EXPECT_EQ(rvx_gl_err_from_zel_err(KERR_OUTOFMEM), kVekOmem);
  // A code without an entry of its own becomes the general error, and never 0, which would read as
  // success.
  EXPECT_EQ(rvx_gl_err_from_zel_err(-12345), kVekEror);
  EXPECT_EQ(rvx_gl_cocoa_DHSS_enabled(), 0);
  EXPECT_EQ(rvx_gl_get_current_scalefactor(), 1.0);
  // The counter is compared with its earlier value because other work in the same process may
  // already have raised it.
  const long before = rvx_gl_context_dirty_count();
  rvx_gl_context_dirty();
  EXPECT_EQ(rvx_gl_context_dirty_count(), before + 1);
  EXPECT_EQ(rvx_gl_destroy_context(nullptr), kVekInvp);
}

}  // namespace
