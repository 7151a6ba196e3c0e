// Crash-recovery logs from an earlier run: arbitrary bytes as a log file.
// The start's search for logs to offer reads it beside a document that is
// gone; then the same bytes are replayed as the undo history of a reopened
// patcher that holds a box obj-1 (only the edits the log may replay run).
// Whatever the log, the patcher's boxes can be walked, every edit replayed
// can be undone and redone, and the patcher frees.
#include <cstdint>

#include "fuzz/fuzz_world.h"
#include "patcheredit/jpatcher_recovery.h"
#include "patcheredit/jpatchercontroller_internal.h"
#include "zel/jpatchercontroller.h"
#include "zel/loader.h"
#include "zel/object.h"
#include "zel/symbol.h"

namespace {

constexpr char kLog[] = "stack-2026-01-01_00-00-00.log";

long count(t_object *, void *arg) {
  ++*static_cast<long *>(arg);
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const zel::fuzzing::World &world = zel::fuzzing::World::get();
  if (size > (1 << 16) || !world.write(kLog, data, size)) return 0;
  for (zel::patcheredit::RecoveryOffer &offer : zel::patcheredit::recovery_find({world.native() + "/gone.zelpat"}))
    if (offer.logs.empty() || offer.document.empty()) __builtin_trap();

  if (!world.write(kLog, data, size)) return 0;
  static const char kHost[] =
      R"({"patcher":{"boxes":[{"box":{"zelclass":"newobj","text":"","id":"obj-1","patching_rect":[5,10,50,20]}}]}})";
  gensym("#P")->s_thing = nullptr;
  t_object *p = jpatcher_load_frombuffer(nullptr, 0, kHost, (long)sizeof kHost - 1, 0, nullptr);
  gensym("#P")->s_thing = nullptr;
  zel::patcheredit::Controller *c = p ? zel::patcheredit::asController(jpatcher_get_controller(p)) : nullptr;
  if (!c || !c->undomanager) __builtin_trap();
  jpatchercontroller_setlogpath(&c->ob, world.folder());
  jpatchercontroller_setlogfilename(&c->ob, kLog);
  jpatchercontroller_setsavedserialnumber(&c->ob, 1);
  t_object *manager = &c->undomanager->ob;
  undomanager_loadfromlogfile(manager);
  for (int i = 0; i < 4; ++i) undomanager_undo(manager);
  for (int i = 0; i < 4; ++i) undomanager_redo(manager);
  long patchers = 0;
  t_object *stopped = nullptr;
  if (jpatcher_traverse_flags(p, count, &patchers, &stopped, 2) != 0 || patchers < 1 || stopped) __builtin_trap();
  freeobject(p);  // deletes the log
  world.remove(kLog);
  return 0;
}
