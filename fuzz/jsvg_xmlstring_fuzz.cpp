// SVG texts from outside (icons, plug-in resources): any bytes give either
// nothing or an SVG whose size can be read and which draws, placed both
// ways, into a small surface; never a crash.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <string>

#include "graphics/jsvg_internal.h"
#include "zel/jgraphics_surface.h"

namespace {

// Large enough for deeply nested documents; longer ones add only time.
constexpr size_t kMaxText = 1024 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static juce::ScopedJuceInitialiser_GUI *const gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  if (size > kMaxText) return 0;
  const std::string text(reinterpret_cast<const char *>(data), size);
  t_jsvg *svg = jsvg_create_from_xmlstring(text.c_str());
  if (!svg) return 0;
  double w = 0, h = 0;
  jsvg_get_size(svg, &w, &h);
  t_jsurface *s = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 16, 16);
  t_jgraphics *g = jgraphics_create(s);
  t_rect r = {0, 0, 16, 16};
  jgraphics_draw_jsvg(g, svg, &r, 0, 1);
  jgraphics_draw_jsvg(g, svg, &r, 2, 0.5);
  jgraphics_destroy(g);
  jgraphics_surface_destroy(s);
  jsvg_destroy(svg);
  return 0;
}
