// A world for open collectives: formats and paths started, the collectives'
// temporary folder made, a test console, and helpers that write collective
// files into folders of the world with the collective writer.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/files/collective_volume_internal.h"
#include "tests/kernel/files/fileformat_testing.h"
#include "tests/support/test_console.h"
#include "zel/collective.h"
#include "zel/path_file.h"
#include "zel/sysmem.h"

namespace zel::test {

struct EntrySpec {
  std::string name;
  const char *type;
  std::string bytes;
  long flags = 0;
  t_ptr_uint date = 0;
  t_fourcc restype = 0;
};

class CollectiveWorld : public FormatWorld {
 protected:
  void SetUp() override {
    FormatWorld::SetUp();
    xpcoll_init();
  }
  void TearDown() override {
    // Whatever a test left open goes, so the next one starts with none.
    while (!zel::collective::openList().empty()) xpcoll_free(zel::collective::openList().front());
    zel::collective::setDocumentLoader(nullptr);
    FormatWorld::TearDown();
  }

  // Writes a collective file name into the folder rel of the world.
  void write(const std::string &rel, const std::string &name, const std::vector<EntrySpec> &entries) {
    mkdirs(rel);
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite(name.c_str(), id(rel), &x), 0);
    for (const EntrySpec &e : entries) {
      t_handle h = sysmem_newhandle((t_ptr_size)e.bytes.size());
      if (!e.bytes.empty()) std::memcpy(*h, e.bytes.data(), e.bytes.size());
      EXPECT_NE(xpcoll_addhandle(x, h, e.name.c_str(), type(e.type), e.restype, 0, e.flags, e.date), nullptr);
      sysmem_freehandle(h);
    }
    xpcoll_endwrite(x);
    xpcoll_free(x);
  }

  t_xpcoll *open(const std::string &rel, const std::string &name, short load = 0) {
    return xpcoll_open(name.c_str(), id(rel), type("zl@c"), load, 0, nullptr);
  }

  // The whole content of a file opened through the path layer, or "<none>".
  static std::string readAll(const char *name, short path) {
    t_filehandle f = nullptr;
    if (path_opensysfile(name, path, &f, READ_PERM) != 0 || !f) return "<none>";
    std::string out;
    char buffer[256];
    for (;;) {
      t_ptr_size n = sizeof buffer;
      sysfile_read(f, &n, buffer);
      if (n <= 0) break;
      out.append(buffer, (size_t)n);
    }
    sysfile_close(f);
    return out;
  }

  std::string readDisk(const std::string &rel) const {
    std::ifstream in(real(rel), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // The console lines so far, forgotten.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console_.take()) out.push_back(l.text);
    return out;
  }

  bool saw(const std::string &text) {
    for (const ConsoleLine &l : console_.lines())
      if (l.text == text) return true;
    return false;
  }

  static std::string fixture(const std::string &name) {
    const char *dir = std::getenv("ZEL_TEST_FIXTURES");
    return std::string(dir ? dir : "tests/fixtures") + "/collectives/" + name;
  }

  TestConsole console_;
};

}  // namespace zel::test
