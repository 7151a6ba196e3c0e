// The interface definition file: arbitrary bytes as "zelinterface.json",
// read as start-up reads it into commands, menus, the menu bar, controls
// and toolbars. Whatever the file, the read ends and a later read of the
// next file replaces what this one made.
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "zel/jmenu.h"

// A record (command, menu, control, toolbar, group) read again under a name
// already registered takes its place and the one before is never freed
// (menu items may still point at it): that leak is known and left to the
// menus, so it does not stop this target; crashes and bad reads still do.
extern "C" const char *__lsan_default_suppressions() {
  return "leak:zel::uikit::menus::jmenu_interface_fromdictionary\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const zel::fuzzing::World &world = zel::fuzzing::World::get();
  if (size > (1 << 16) || !world.write("zelinterface.json", data, size)) return 0;
  jmenu_interface_fromfile("zelinterface.json", world.folder());
  return 0;
}
