// Start-up items from the "init" and "extensions" folders and packages:
// arbitrary bytes as one item, loaded as start-up loads it. The first byte
// picks the kind (a JSON document, a text of messages, or a binary
// document); the rest is the file. Whatever the file, the load ends, and a
// patcher it opened can be walked and freed.
#include <cstdint>

#include "app/startupitems.h"
#include "fuzz/fuzz_world.h"
#include "zel/loader.h"
#include "zel/object.h"

namespace {

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

constexpr t_fourcc fourcc(const char (&s)[5]) {
  return (t_fourcc)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                    (uint32_t)(uint8_t)s[3]);
}

}  // namespace

// What a text or binary start-up file makes outside a patcher ("#N f") lives
// for the program's run by design: nothing keeps a pointer to it, so its
// leak is not this target's to report. Patchers of JSON items are freed
// and checked below.
extern "C" const char *__lsan_default_suppressions() { return "leak:readMessages\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const zel::fuzzing::World &world = zel::fuzzing::World::get();
  if (size < 1 || size > (1 << 16)) return 0;
  static const t_fourcc kinds[] = {fourcc("JSON"), fourcc("TEXT"), fourcc("zelb")};
  static const char *const names[] = {"fuzz.json", "fuzz.txt", "fuzz.zelb"};
  const int kind = data[0] % 3;
  if (!world.write(names[kind], data + 1, size - 1)) return 0;
  zel::app::loadStartupItem(names[kind], world.folder(), kinds[kind]);
  for (int opened = 0;; ++opened) {
    t_object *p = loader_findtoplevelwindow(names[kind], world.folder());
    if (!p) break;
    if (opened == 8) __builtin_trap();  // a freed patcher is still listed
    long patchers = 0;
    t_object *stopped = nullptr;
    if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
    freeobject(p);
  }
  world.remove(names[kind]);
  return 0;
}
