// A world for the content stores: the kernel started in a scratch home, a
// Documents folder with the user folder in it for each test, a temporary
// folder for packages and fixtures, and a console that catches what the
// stores say.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "content/stores/stores_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "tests/support/scratch_kernel.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_console.h"
#include "zel/zel.h"

namespace zel::test {

class StoresWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    startKernelInScratchHome(0x21);
    fileformat_add(gensym(".zelcoll"), gensym("mCol"), 0, gensym("Zel collection"), nullptr);
    fileformat_add(gensym(".zelproto"), gensym("JSON"), 0, gensym("Zel object prototype"), nullptr);
    fileformat_add(gensym(".zelsnip"), gensym("mSnp"), 0, gensym("Zel snippet"), nullptr);
    // Each test has a Documents folder (and so a user folder) of its own.
    const std::string config = std::string(std::getenv("HOME")) + "/.config";
    std::filesystem::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << tmp.file("Documents") << "\"\n";
    std::filesystem::create_directories(zel::files::platform::documentsFolder() + "/" +
                                        zel::files::path_userfoldername());
    const short user = path_userzelfolder();
    ASSERT_NE(user, 0);
    char text[MAX_PATH_CHARS];
    ASSERT_EQ(path_toabsoluteplatformpath(user, "", text, 0), 0);
    user_ = text;
    zel::packages::resetForTests();
  }
  void TearDown() override {
    if (supportBefore_ >= 0) zel::files::path_folders_setapp(path_getapppath(), supportBefore_);
    zel::packages::resetForTests();
  }

  // Writes a file below the temporary folder (folders made as needed).
  void put(const std::string &rel, const std::string &bytes) const {
    std::filesystem::create_directories(std::filesystem::path(tmp.file(rel)).parent_path());
    std::ofstream(tmp.file(rel)) << bytes;
  }
  void mkdirs(const std::string &rel) const { std::filesystem::create_directories(tmp.file(rel)); }
  // The id of a folder below the temporary folder (or an absolute one).
  short id(const std::string &rel) const {
    const std::string abs = rel.size() && rel[0] == '/' ? rel : tmp.file(rel);
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(("Root:" + abs).c_str(), &path, name) != 0 || name[0]) return 0;
    return path;
  }
  // The user's collections folder, made.
  short userCollections() {
    std::filesystem::create_directories(user_ + "/collections");
    return id(user_ + "/collections");
  }
  std::string userFile(const std::string &name) const { return user_ + "/collections/" + name; }
  static std::string read(const std::string &abs) {
    std::ifstream in(abs);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Packages under the temporary folder's "app" root, their table rebuilt.
  void usePackages() {
    mkdirs("factory");
    mkdirs("app");
    mkdirs("install");
    zel::packages::setRootsForTests(id("factory"), id("app"), id("install"));
    packages_path_build();
  }
  // The temporary folder stands for the support folder, so its "interfaces"
  // folder is the one the application's look-ups find first (until the
  // test ends: the kernel outlives it).
  void useTempAsSupport() {
    if (supportBefore_ < 0) supportBefore_ = path_getsupportpath();
    zel::files::path_folders_setapp(path_getapppath(), id(""));
  }
  bool said(const std::string &text) const {
    for (const ConsoleLine &l : console.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  long saidCount(const std::string &text) const {
    long n = 0;
    for (const ConsoleLine &l : console.lines()) n += l.text.find(text) != std::string::npos;
    return n;
  }

  TempFolder tmp;
  std::string user_;
  short supportBefore_ = -1;
  TestConsole console;
};

// A dictionary from JSON text (null when it does not parse).
inline t_dictionary *dictFrom(const char *json) {
  t_dictionary *d = nullptr;
  return dictobj_dictionaryfromstring(&d, json, 1, nullptr) == KERR_NONE ? d : nullptr;
}

inline std::vector<std::string> symbols(t_atomarray *a) {
  std::vector<std::string> out;
  long n = 0;
  t_atom *atoms = nullptr;
  if (a) atomarray_getatoms(a, &n, &atoms);
  for (long i = 0; i < n; ++i) out.push_back(atom_getsym(atoms + i)->s_name);
  return out;
}

}  // namespace zel::test
