// Template documents from outside: arbitrary bytes as a template file, read
// as a template is read and its window and editing settings applied to a
// fresh patcher with a box. Whatever the settings, the patcher's boxes can
// still be walked and the patcher frees.
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "zel/dictionary.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/templates.h"

namespace {

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const zel::fuzzing::World &world = zel::fuzzing::World::get();
  if (size > (1 << 16) || !world.write("fuzz.zelpat", data, size)) return 0;
  t_dictionary *d = nullptr;
  if (dictionary_read("fuzz.zelpat", world.folder(), &d) != KERR_NONE || !d) return 0;
  static const char kHost[] = R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"","id":"obj-1"}}]}})";
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, kHost, (long)sizeof kHost - 1, 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  if (!p) __builtin_trap();
  templates_applyattributesfrompatcherdictionary(p, d);
  long patchers = 0;
  t_object *stopped = nullptr;
  if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
  freeobject(p);
  freeobject(reinterpret_cast<t_object *>(d));
  return 0;
}
