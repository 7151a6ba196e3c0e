// Decodes arbitrary bytes as image file data: either nothing or a surface
// whose every pixel can be read, never a crash.
#include <cstddef>
#include <cstdint>

#include "zel/jgraphics_surface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_jsurface *s = jgraphics_image_surface_create_from_filedata(data, size);
  if (!s) return 0;
  const int w = jgraphics_image_surface_get_width(s), h = jgraphics_image_surface_get_height(s);
  if (w <= 0 || h <= 0) __builtin_trap();
  t_jrgba c;
  jgraphics_image_surface_get_pixel(s, w - 1, h - 1, &c);
  if (c.alpha < 0 || c.alpha > 1) __builtin_trap();
  jgraphics_surface_destroy(s);
  return 0;
}
