/*
 * Brings the engine up for its tests once per program: each start function does its work in the
 * initialiser of a local static, so later calls return at once. The windowed start runs the plain
 * one first, since the GUI classes need a running kernel. A small helper turns console lines into
 * plain strings.
 */
#include "tests/engine/core/vek_testing.h"

#include "objects/message/message_internal.h"
#include "patcherview/patcherview_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/ui_support.h"
#include "zel/application.h"
#include "zel/jwind.h"
#include "zel/patcherview.h"
#include "zel/zel.h"

namespace vek::test {

void startEngine() {
  static bool started = [] {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2, [] {
      jpatcher_initclass();
      parameter_init();
    });
    m_obj_init();
    ext_main(nullptr);
    return true;
  }();
  (void)started;
}

void startEngineWithWindows() {
  startEngine();
  static bool started = [] {
    zel::test::ui::startGui();
    jwind_initclass();
    patcherview_initjuce();
    zel::patcherview::patcherview_initclass();
    zel::message::messagebox_initclass();
    return true;
  }();
  (void)started;
}

std::vector<std::string> texts(const zel::test::TestConsole &console) {
  std::vector<std::string> out;
  for (const auto &line : console.lines()) out.push_back(line.text);
  return out;
}

}  // namespace vek::test
