// A path world with package roots in it: "factory", "app" and "install"
// folders named as the three package roots, packages written into them as
// folders with a "package-info.json", and a console and log that catch what
// the packages say. The package state is reset around each test.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/packages/packages_internal.h"
#include "content/packages/packagetable_testing.h"
#include "kernel/files/path_internal.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_console.h"

namespace zel::test {

class PackageWorld : public LoaderWorld {
 protected:
  void SetUp() override {
    LoaderWorld::SetUp();
    sched_init();
    defer_init();
    sched_restart();
    drainQueues();
    zel::packages::resetForTests();
    for (const char *r : {"factory", "app", "install"}) mkdirs(r);
  }
  void TearDown() override {
    zel::packages::resetForTests();
    drainQueues();
    LoaderWorld::TearDown();
  }

  // Points the package roots at the world's folders.
  void useRoots(bool install = true) {
    zel::packages::setRootsForTests(id("factory"), id("app"), install ? id("install") : 0);
  }
  // A package folder root/name with its descriptor (none when info is empty).
  void package(const std::string &root, const std::string &name, const std::string &info = "") {
    mkdirs(root + "/" + name);
    if (!info.empty()) touch(root + "/" + name + "/package-info.json", info);
  }
  static t_dictionary *info(const char *name) { return zel::packages::infoOf(gensym(name)); }
  static long number(const char *name, const char *key, long def = -99) {
    t_atom_long v = def;
    if (t_dictionary *d = info(name)) dictionary_getdeflong(d, gensym(key), &v, def);
    return (long)v;
  }
  static std::string text(const char *name, const char *key) {
    const char *t = nullptr;
    t_dictionary *d = info(name);
    return d && dictionary_getstring(d, gensym(key), &t) == KERR_NONE && t ? t : "<none>";
  }
  // The table's keys in order.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    t_dictionary *table = zel::packages::state().infos;
    long n = 0;
    t_symbol **keys = nullptr;
    if (table) dictionary_getkeys_ordered(table, &n, &keys);
    for (long i = 0; i < n; ++i) out.push_back(keys[i]->s_name);
    if (keys) dictionary_freekeys(table, n, keys);
    return out;
  }
  static std::vector<short> ids(t_linklist *list) {
    std::vector<short> out;
    for (t_atom_long i = 0; list && i < linklist_getsize(list); ++i)
      out.push_back(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i))));
    return out;
  }
  // The folders of a kind list, freed.
  static std::vector<short> kindList(const char *kind, short lead = 0) {
    t_linklist *list = packages_createsubpathlist(kind, lead);
    std::vector<short> out = ids(list);
    if (list) linklist_chuck(list);
    return out;
  }
  // The top elements of the search path (each build's root), in order.
  static std::vector<short> searchRoots() {
    std::vector<short> out;
    for (t_pathlink *l = zel::files::g_path_pathlist_search; l; l = l->pl_next)
      if (l->pl_parent == 0) out.push_back(l->pl_path);
    return out;
  }
  static bool onSearchPath(short folder) {
    for (t_pathlink *l = zel::files::g_path_pathlist_search; l; l = l->pl_next)
      if (l->pl_path == folder) return true;
    return false;
  }
  std::vector<std::string> consoleTexts() {
    std::vector<std::string> out;
    for (const ConsoleLine &l : console.lines()) out.push_back(l.text);
    return out;
  }
  bool said(const std::string &text) {
    for (const std::string &t : consoleTexts())
      if (t.find(text) != std::string::npos) return true;
    return false;
  }
  // The bytes of "zelpackages.json" ("" when missing).
  static std::string prefsBytes() {
    short folder = 0;
    char text[MAX_PATH_CHARS];
    if (preferences_path(nullptr, 1, &folder) != 0 || path_toabsoluteplatformpath(folder, "", text, 0) != 0) return "";
    std::ifstream in(std::string(text) + "/zelpackages.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TestConsole console;
};

}  // namespace zel::test
