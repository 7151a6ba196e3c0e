// Reads arbitrary bytes as an image file into a pixel image, then scales,
// flips and transposes whatever came of it: the image keeps a surface of
// its own size (or none), never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_world.h"
#include "graphics/sketch_image_internal.h"
#include "zel/jgraphics_surface.h"
#include "zel/object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  auto &world = zel::fuzzing::World::get();
  static const bool started = (bitwrap_init(), sketch_image_init(), true);
  (void)started;
  if (!world.write("input.png", data, size)) return 0;
  t_atom a[2];
  atom_setlong(a, 3);
  atom_setlong(a + 1, 3);
  auto *x = static_cast<t_sketch_image *>(object_new_typed(gensym("nobox"), gensym("sketch_image"), 2, a));
  if (!x) __builtin_trap();
  atom_setsym(a, gensym((world.native() + "/input.png").c_str()));
  object_method_typed(x, gensym("read"), 1, a, nullptr);
  if (x->surface && (jgraphics_image_surface_get_width(x->surface) != x->width ||
                     jgraphics_image_surface_get_height(x->surface) != x->height))
    __builtin_trap();
  atom_setlong(a, 5);
  atom_setlong(a + 1, 9);
  object_method_typed(x, gensym("scale"), 2, a, nullptr);
  object_method_typed(x, gensym("flip"), 0, nullptr, nullptr);
  object_method_typed(x, gensym("swapxy"), 0, nullptr, nullptr);
  object_method_typed(x, gensym("premultiply"), 0, nullptr, nullptr);
  freeobject(&x->ob);
  world.remove("input.png");
  return 0;
}
