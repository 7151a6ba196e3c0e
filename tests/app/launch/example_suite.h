// A suite of launch tests on one X server of its own, each test with a copy
// of the first example in a fresh folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/app/launch/launch_program.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_x11.h"

namespace zel::test::launch {

class ExampleSuite : public testing::Test {
 protected:
  static void SetUpTestSuite() { server = new XServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    setenv("DISPLAY", server->display().c_str(), 1);
    std::filesystem::create_directories(docs);
    std::filesystem::copy_file(std::filesystem::path(ZEL_SOURCE_DIR) / "examples" / "hello.zelpat", file);
  }

  // The top-level window of that name once it shows, else 0.
  unsigned long awaitWindow(const std::string &name) {
    unsigned long window = 0;
    waitFor([&] { return (window = ui::findWindowNamed(name)) != 0; });
    return window;
  }

  static inline XServer *server = nullptr;
  zel::test::TempFolder tmp;
  std::filesystem::path docs = std::filesystem::path(tmp.path()) / "docs";
  std::filesystem::path file = docs / "hello.zelpat";
};

}  // namespace zel::test::launch
