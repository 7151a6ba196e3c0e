// A path world with a freshly built format table and no file kinds beyond
// those the table makes. Sniffers stay for the process, as they do in a run:
// tests that define one use a type of their own.
#pragma once

#include <string>

#include "kernel/files/filekind_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "kernel/files/files_testing.h"
#include "tests/kernel/files/path_testing.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "kernel/core/obex_internal.h"

namespace zel::test {

class FormatWorld : public PathWorld {
 protected:
  void SetUp() override {
    PathWorld::SetUp();
    ASSERT_EQ(obex_init(), KERR_NONE);
    fileformat_shutdown();
    zel::files::kind::resetForTests();
    fileformat_init();
    startPaths();
  }
  void TearDown() override {
    fileformat_shutdown();
    zel::files::kind::resetForTests();
    PathWorld::TearDown();
  }

  static t_fourcc type(const char *text) {
    t_fourcc t = 0;
    fileformat_cstrtofiletype(text, &t);
    return t;
  }
  static std::string typeText(t_fourcc t) {
    char s[5];
    fileformat_typetostring(t, s);
    return s;
  }
};

// A format world with a folder "ext" for plug-in bundles; load failures are
// forgotten around each test, since the loader keeps them per process.
class ExternalWorld : public FormatWorld {
 protected:
  void SetUp() override {
    FormatWorld::SetUp();
    mkdirs("ext");
    folder = id("ext");
    ASSERT_NE(folder, 0);
    external_loadfailclear();
  }
  void TearDown() override {
    external_loadfailclear();
    FormatWorld::TearDown();
  }
  short folder = 0;
};

}  // namespace zel::test
