// The font source beside the FreeType that the host's JUCE loads: once the
// host has drawn text (so that library is loaded and its names are in the
// global scope), faces still come from the font source, and the host still
// draws text as before once the engine bundle is loaded.
#include <dlfcn.h>

#include <vector>

#include "engine/objects/text/FTFace.h"
#include "tests/engine/objects/text/font_testing.h"

namespace {

// The host drawing "Ag" into a 64 x 32 alpha image.
std::vector<unsigned char> hostDraws() {
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_A8, 64, 32);
  t_jgraphics *g = jgraphics_create(s);
  jgraphics_set_source_rgba(g, 1, 1, 1, 1);
  jgraphics_select_font_face(g, "Liberation Sans", 0, 0);
  jgraphics_set_font_size(g, 20);
  jgraphics_move_to(g, 2, 24);
  jgraphics_show_text(g, "Ag");
  std::vector<unsigned char> pixels;
  int stride = 0, pixel = 0;
  unsigned char *p = jgraphics_image_surface_lockpixels_readonly(s, 0, 0, 64, 32, &stride, &pixel);
  for (int y = 0; y < 32; ++y) pixels.insert(pixels.end(), p + y * stride, p + y * stride + 64);
  jgraphics_image_surface_unlockpixels_readonly(s, p);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  return pixels;
}

TEST(FontLink, FacesComeFromTheSourceWhileTheHostsFreeTypeIsLoaded) {
  fonttest::startFonts();
  ASSERT_TRUE(zel::test::faceInstalled("Liberation Sans"));
  const std::vector<unsigned char> before = hostDraws();
  int covered = 0;
  for (unsigned char v : before) covered += v > 128;
  ASSERT_GT(covered, 20) << "the host drew no text";
  void *freetype = dlopen("libfreetype.so.6", RTLD_LAZY | RTLD_NOLOAD);
  ASSERT_NE(freetype, nullptr) << "drawing text did not load the host's FreeType";
  dlclose(freetype);

  fonttest::Target *target = fonttest::makeTarget("3d");
  {
    vek::FTFace face("Liberation Sans");
    ASSERT_EQ(face.Error(), 0);
    EXPECT_EQ(face.GlyphCount(), 2194u);
    face.Size(20, 72);
    const vek::FT_GlyphSlot slot = face.Glyph('A', 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_GT(slot->n_contours, 0);
  }
  vek::setFontTarget(nullptr);
  object_free(target);

  void *engine = dlopen(ZEL_FRAMEWORKS_DIR "/vek.zlo/Contents/Linux/vek.so", RTLD_LAZY | RTLD_LOCAL);
  ASSERT_NE(engine, nullptr) << dlerror();
  EXPECT_EQ(hostDraws(), before);
  dlclose(engine);
}

}  // namespace
