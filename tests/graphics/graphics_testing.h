// Shared by the drawing tests: the object model and the shared patterns
// started, surfaces read back as 8-bit pixels, and the folder the test
// program writes its pictures to (build/tests/output/graphics).
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "graphics/jgraphics_internal.h"
#include "kernel/core/obex_internal.h"
#include "tests/support/faces.h"
#include "zel/zel.h"

namespace zel::test {

struct Rgba8 {
  int r, g, b, a;
  bool operator==(const Rgba8 &o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::ostream &operator<<(std::ostream &out, const Rgba8 &c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// The pixel as jgraphics_image_surface_get_pixel reads it, in bytes.
inline Rgba8 pixel(t_jsurface *s, int x, int y) {
  t_jrgba c = {-1, -1, -1, -1};
  jgraphics_image_surface_get_pixel(s, x, y, &c);
  auto b = [](double v) { return (int)std::lround(v * 255.0); };
  return {b(c.red), b(c.green), b(c.blue), b(c.alpha)};
}

inline Rgba8 pixel(const juce::Image &image, int x, int y) {
  const juce::Colour c = image.getPixelAt(x, y);
  return {c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()};
}

// build/tests/output/graphics beside the test program.
inline std::string outputFolder() {
  char exe[4096] = {0};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::filesystem::path dir = n > 0 ? std::filesystem::path(exe).parent_path() : std::filesystem::temp_directory_path();
  dir /= "output/graphics";
  std::filesystem::create_directories(dir);
  return dir.string();
}

// Writes the surface as a PNG into the output folder.
inline void savePicture(t_jsurface *s, const std::string &name) {
  juce::File file(outputFolder() + "/" + name);
  file.deleteFile();
  juce::FileOutputStream out(file);
  juce::PNGImageFormat().writeImageToStream(s->image, out);
}

class Graphics : public ::testing::Test {
 protected:
  void SetUp() override {
    // The faces the drawing and text tests name.
    for (const char *face : {"Liberation Sans", "Liberation Serif", "Lato", "DejaVu Sans Mono"})
      ASSERT_TRUE(faceInstalled(face));
    ASSERT_EQ(obex_init(), KERR_NONE);
    // As the start-up of the user-interface classes will: once.
    static const bool started = (jgraphics_init(), true);
    (void)started;
  }
  void TearDown() override {
    for (t_jgraphics *g : contexts_) jgraphics_destroy(g);
    for (t_jsurface *s : surfaces_) jgraphics_surface_destroy(s);
  }

  // A cleared ARGB surface and a context over it, both released afterwards.
  t_jsurface *surface(int w, int h, int format = JGRAPHICS_FORMAT_ARGB32) {
    t_jsurface *s = jgraphics_image_surface_create(format, w, h);
    surfaces_.push_back(s);
    return s;
  }
  t_jgraphics *context(t_jsurface *s) {
    t_jgraphics *g = jgraphics_create(s);
    contexts_.push_back(g);
    return g;
  }

 private:
  std::vector<t_jgraphics *> contexts_;
  std::vector<t_jsurface *> surfaces_;
};

}  // namespace zel::test
