// YAML dictionary files from outside: arbitrary bytes as a ".yaml" file read
// through the "yaml" class. A read either fails or gives a dictionary, and
// what was read writes out and reads back again.
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "zel/dictionary.h"
#include "zel/host/dictionary.h"
#include "zel/object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const zel::fuzzing::World &world = zel::fuzzing::World::get();
  if (size > (1 << 16) || !world.write("fuzz.yaml", data, size)) return 0;
  t_dictionary *d = nullptr;
  const t_zel_err err = dictionary_read_yaml("fuzz.yaml", world.folder(), &d);
  if ((err == KERR_NONE) != (d != nullptr)) __builtin_trap();
  if (!d) return 0;
  if (dictionary_write_yaml(d, "back.yaml", world.folder()) == KERR_NONE) {
    t_dictionary *back = nullptr;
    if (dictionary_read_yaml("back.yaml", world.folder(), &back) != KERR_NONE || !back) __builtin_trap();
    freeobject(reinterpret_cast<t_object *>(back));
  }
  freeobject(reinterpret_cast<t_object *>(d));
  return 0;
}
