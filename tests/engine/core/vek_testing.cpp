#include "tests/engine/core/vek_testing.h"

#include "tests/support/scratch_kernel.h"
#include "zel/application.h"

namespace vek::test {

void startEngine() {
  static bool started = [] {
    zel::test::startKernelInScratchHome(ZEL_TARGET_EDITOR);
    m_obj_init();
    ext_main(nullptr);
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
