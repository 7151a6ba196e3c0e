// Feeds outside JSON text to a preset box's "read" as a preset file: the
// slots it holds are loaded, their box ids resolved, every slot recalled
// and the box saved again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_world.h"
#include "parameters/jpreset_internal.h"
#include "zel/application.h"
#include "zel/loader.h"

namespace {

t_object *patcher() {
  static t_object *p = [] {
    zel::fuzzing::World::get();
    zel_internals_init();
    zel::presets::jpreset_initclass();
    const std::string doc =
        R"({"patcher":{"boxes":[{"box":{"id":"pre","zelclass":"preset","patching_rect":[0,0,100,40]}},)"
        R"({"box":{"id":"m","zelclass":"message","patching_rect":[0,60,60,22]}}]}})";
    return jpatcher_load_frombuffer(nullptr, 0, doc.c_str(), (long)doc.size(), 0, nullptr);
  }();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  t_object *p = patcher();
  if (!p) return 0;
  const auto &world = zel::fuzzing::World::get();
  if (!world.write("in.zelpresets", data, size)) return 0;
  t_object *box = jpatcher_getboxfromid(p, gensym("pre"));
  auto *x = reinterpret_cast<zel::presets::t_jpreset *>(jbox_get_object(box));
  t_atom a;
  atom_setsym(&a, gensym((world.native() + "/in.zelpresets").c_str()));
  object_method_typed(x, gensym("read"), 1, &a, nullptr);
  for (t_atom_long n = 1; n <= zel::presets::jpreset_slotcount(x); ++n) {
    atom_setlong(&a, n);
    object_method_typed(x, gensym("int"), 1, &a, nullptr);
  }
  t_dictionary *d = dictionary_new();
  object_method(x, gensym("jsave"), d);
  object_free(d);
  // Each input starts from empty slots.
  object_method_typed(x, gensym("clearall"), 0, nullptr, nullptr);
  world.remove("in.zelpresets");
  return 0;
}
