// The engine's tests: the kernel and the application object "zel" start
// once per program in a scratch home, and the engine's entry runs once, as
// the host's loader runs it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/vek_internal.h"
#include "tests/support/test_console.h"

namespace vek::test {

// Starts the kernel, "zel" and the engine (ext_main) once.
void startEngine();

// The console texts since the console was made.
std::vector<std::string> texts(const zel::test::TestConsole &console);

}  // namespace vek::test

namespace vek::test {
// As startEngine, with the patcher, its views and windows and the GUI.
void startEngineWithWindows();
}  // namespace vek::test
