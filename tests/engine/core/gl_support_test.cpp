// The support record: the extension test, and a fill on the machine's GL.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <cstring>

#include "tests/engine/core/gl_testing.h"

namespace {

// A name matches when its characters occur in order, with gaps allowed, inside a single word of
// the list. GL_ARB_shadow is found in GL_ARB_fragment_program_shadow by skipping the middle.
// Space, tab, newline and carriage return end a word, and an empty or null argument gives 0.
TEST(GlSupportExtensions, LettersInOrderWithinOneWord) {
  struct Case {
    const char *extensions;
    const char *name;
    long expected;
  };
  const Case cases[] = {
      {"GL_ARB_texture_env_add", "GL_ARB_texture_env", 1},
      {"GL_ARB_fragment_program_shadow", "GL_ARB_shadow", 1},
      {"GL_ARB_multitexture GL_EXT_foo", "GL_multitexture", 1},
      {"GL_A GL_B\tGL_C\nGL_D\rGL_LAST", "GL_LAST", 1},
      {"GL_A GL_B ", "GL_B", 1},
      {"GL_ARB GL_shadow", "GL_ARB_shadow", 0},  // never across words
      {"GL_ARB_wodahs", "GL_ARB_shadow", 0},     // not in order
      {"GL_ARB_texture_env", "", 0},
      {nullptr, "GL_ARB_texture_env", 0},
      {"GL_ARB_texture_env", nullptr, 0},
      {"", "GL_A", 0},
      {"  \t\n", "GL_A", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.extensions ? c.extensions : "(null)") + " / " + (c.name ? c.name : "(null)"));
    EXPECT_EQ(rvx_gl_support_check_extension(c.extensions, c.name), c.expected);
  }
}

using GlSupport = vek::test::CurrentContext;

// An unknown name reads as 0, so a misspelt field would pass a check for 0.
t_atom_long field(t_rvx_gl_support *s, const char *name) { return rvx_gl_support_field_value(s, gensym(name)); }

TEST_F(GlSupport, AFillReadsVersionLimitsAndSetsTheInitialisedFlag) {
  t_rvx_gl_support *s = rvx_gl_support_new();
  ASSERT_NE(s, nullptr);
  // A new record is all zeros, so the values checked later must come from the fill.
  for (long i = 0; i < kSupportSlots; ++i) ASSERT_EQ(s->slot[i], 0);
  char *extensions = rvx_gl_get_extensions();
  ASSERT_NE(extensions, nullptr);
  zel::test::TestConsole console;
  ASSERT_EQ(rvx_gl_support_init(s, extensions), KERR_NONE);
  // The caller owns the extension string. Freeing it before the fields are read shows that the
  // record does not depend on it.
  sysmem_freeptr(extensions);
  // The message is evaluated only on failure, when a first line exists.
  EXPECT_TRUE(console.lines().empty()) << console.lines()[0].text;
  // No error is left for the next caller (the float-mode query is skipped
  // in a core profile).
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  // Slots are 8 bytes wide, so byte offset 16 is slot 2; offset 176 below is slot 22.
  EXPECT_EQ(s->slot[16 / 8], 0);
  EXPECT_EQ(field(s, "color_float_pixels"), 0);

  int major = 0, minor = 0, release = -1;
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  const int read = std::sscanf(version, "%d.%d.%d", &major, &minor, &release);
  EXPECT_EQ(field(s, "version_major"), major);
  EXPECT_EQ(field(s, "version_minor"), minor);
  // With only two numbers sscanf returns 2 and the release must be 0, not the -1 it started with
  // here.
  EXPECT_EQ(field(s, "version_release"), read == 3 ? release : 0);
  GLint maxTexture = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  EXPECT_EQ(field(s, "texture_max_size"), maxTexture);
  EXPECT_EQ(s->slot[176 / 8], maxTexture);
  EXPECT_EQ(s->slot[0], 1);
  EXPECT_EQ(field(s, "no_such_field"), 0);
  EXPECT_EQ(rvx_gl_support_field_value(nullptr, gensym("texture_max_size")), 0);
  rvx_gl_support_free(s);
}

TEST_F(GlSupport, AVersionWithTwoNumbersGivesReleaseZero) {
  // The llvmpipe core string is "4.5 (Core Profile) Mesa ..." already; the
  // record's own fill shows it.
  t_rvx_gl_support *s = ctx_->support;
  const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
  int a = 0, b = 0, c = 0;
  // A driver that reports three numbers skips this check, so the test does not depend on the
  // machine.
  if (std::sscanf(version, "%d.%d.%d", &a, &b, &c) == 2) {
    EXPECT_EQ(field(s, "version_release"), 0);
  }
  EXPECT_GE(field(s, "version_major"), 3);
}

TEST_F(GlSupport, AnEmptyExtensionStringAnswersInvpAndChangesNothing) {
  t_rvx_gl_support *s = rvx_gl_support_new();
  // The marker shows that a refused fill writes nothing, and slot 0 shows that the record is not
  // flagged as initialised.
  s->slot[5] = 77;
  EXPECT_EQ(rvx_gl_support_init(s, ""), kVekInvp);
  EXPECT_EQ(rvx_gl_support_init(s, nullptr), kVekInvp);
  EXPECT_EQ(rvx_gl_support_init(nullptr, "GL_A"), kVekInvp);
  EXPECT_EQ(s->slot[5], 77);
  EXPECT_EQ(s->slot[0], 0);
  rvx_gl_support_free(s);
}

TEST_F(GlSupport, ExtensionFlagsFollowTheList) {
  t_rvx_gl_support *s = rvx_gl_support_new();
  // A fixed list replaces the machine's own, so the flags are the same on every driver.
  ASSERT_EQ(rvx_gl_support_init(s, "GL_ARB_texture_env_add GL_NV_vertex_program2 GL_ARB_texture_float"), KERR_NONE);
  // GL_ARB_texture_env is not listed itself; it matches inside GL_ARB_texture_env_add by the
  // letters-in-order rule.
  EXPECT_EQ(field(s, "texture_env"), 1);
  EXPECT_EQ(field(s, "texture_env_add"), 1);
  EXPECT_EQ(field(s, "texture_env_target"), 5);
  EXPECT_EQ(field(s, "vertex_program_nv"), 1);
  EXPECT_EQ(field(s, "vertex_program_nv_version"), 2);
  EXPECT_EQ(field(s, "pixel_float32"), 1);
  EXPECT_EQ(field(s, "pixel_float_target"), 1);
  EXPECT_EQ(field(s, "texture_float"), 1);
  // With no rectangle extension in the list the target is -1, whereas a plain flag such as fbo is
  // 0.
  EXPECT_EQ(field(s, "texture_rect_target"), -1);
  EXPECT_EQ(field(s, "fbo"), 0);
  rvx_gl_support_free(s);
}

}  // namespace
