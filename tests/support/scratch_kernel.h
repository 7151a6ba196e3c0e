// Starting the kernel for tests that edit patchers and show them: once per
// test program, with HOME and XDG_DATA_HOME in a scratch folder kept to the
// end of the program (no user files are read or written) and logging off.
#pragma once

#include <cstdint>

namespace zel::test {

// classes, when given, sets up the classes the tests need after the core.
void startKernelInScratchHome(uint32_t targets, void (*classes)() = nullptr);

// Reads the program's own theme colour table from the source tree, as the
// program's start-up does; false when it cannot be read.
bool loadProgramColours();

}  // namespace zel::test
