// A path world for projects: project folders made in the world's temporary
// folder, the class registered, queues drained, and every open project
// closed afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "content/projects/project_internal.h"
#include "content/projects/projectstate_testing.h"
#include "kernel/core/interface_defaults.h"
#include "kernel/core/interfaces.h"
#include "tests/content/projects/projects_testing.h"
#include "tests/kernel/files/loading/loader_testing.h"
#include "tests/kernel/sys/sched_testing.h"
#include "tests/support/test_console.h"

namespace zel::test {

// The kernel asks projects through its service tables, as the application
// sets them.
class WiredProjects : public zel::DefaultZelcoreInterface, public zel::DefaultProjectInterface {
 public:
  // One object serves both tables; calls not overridden below fall to the Default base classes.
  WiredProjects() {
    zelcore_set_interface(this);
    set_project_interface(this);
  }
  ~WiredProjects() {
    // The tables hold plain pointers to this object, so both are cleared before it goes.
    set_project_interface(nullptr);
    zelcore_set_interface(nullptr);
  }
  // The leading "::" matters in these forwards: without it the name would mean this member, which
  // would call itself without end.
  t_object *event_getproject(t_object **top) override { return ::event_getproject(top); }
  short project_object_locatefile(t_object *x, char *name, short *path, t_fourcc *type, const t_fourcc *types,
                                  long count, long flags) override {
    return ::project_object_locatefile(x, name, path, type, types, count, flags);
  }
  t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) override {
    return ::project_newfrompatcherdictionary(patcher, d);
  }
  t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) override {
    return ::project_newfromdevicepatcher(s, patcher);
  }
};

class ProjectWorld : public LoaderWorld {
 protected:
  // The scheduler and the defer queue are set up, and leftovers drained, before project_init. The
  // default folders are reset here and in TearDown, so neither an earlier nor a later test sees
  // changed ones.
  void SetUp() override {
    LoaderWorld::SetUp();
    sched_init();
    defer_init();
    sched_restart();
    drainQueues();
    project_init();
    zel::projects::resetDefaultFoldersForTests();
  }
  void TearDown() override {
    closeOpenProjects();
    // Newest first. Closing the open projects may already have freed some of these, so each is
    // checked before object_free to avoid freeing it twice.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it)
      if (zel::projects::isAlive(zel::projects::P(*it))) object_free(*it);
    made_.clear();
    // Freeing projects can leave work in the queues; it is run off before the base world is taken
    // down.
    drainQueues();
    zel::projects::resetDefaultFoldersForTests();
    LoaderWorld::TearDown();
  }

  // A project folder rel holding "<name>.zelproj" with the text.
  void projectFile(const std::string &rel, const std::string &name, const std::string &json) {
    touch(rel + "/" + name + ".zelproj", json);
  }
  // A project freed with the test.
  t_object *made(t_object *x) {
    // A failed creation returns null, which is passed on for the test to check but not recorded.
    if (x) made_.push_back(x);
    return x;
  }
  t_object *newProject(const char *name, const std::string &rel, long flags = 0) {
    return made(project_new(gensym(name), id(rel), flags));
  }
  // A file that can't be opened reads as an empty string.
  std::string bytes(const std::string &rel) const {
    std::ifstream in(real(rel));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The dictionary as the kernel's JSON writer writes it.
  std::string written(t_dictionary *d) {
    // Takes over the dictionary and frees it. Each call writes to the same out.json, so the text
    // is returned at once.
    mkdirs("out");
    EXPECT_EQ(dictionary_write(d, "out.json", id("out")), KERR_NONE);
    object_free(d);
    return bytes("out/out.json");
  }
  static std::vector<std::string> keys(t_dictionary *d) {
    std::vector<std::string> out;
    long n = 0;
    t_symbol **k = nullptr;
    // The keys come in the dictionary's own order. The array must go back through
    // dictionary_freekeys, so the names are copied first.
    if (d && dictionary_getkeys_ordered(d, &n, &k) == KERR_NONE) {
      for (long i = 0; i < n; ++i) out.push_back(k[i]->s_name);
      dictionary_freekeys(d, n, k);
    }
    return out;
  }
  static t_dictionary *sub(t_dictionary *d, const char *key) {
    t_object *o = nullptr;
    // Null for a null dictionary or a missing key, so calls can be nested without checks in
    // between.
    return d && dictionary_getdictionary(d, gensym(key), &o) == KERR_NONE ? reinterpret_cast<t_dictionary *>(o)
                                                                          : nullptr;
  }
  bool said(const std::string &text) {
    // Reads the lines without taking them away, so several checks can look at the same output.
    for (const ConsoleLine &l : console.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  // Files an item of the project (kind null: from the name).
  static zel::projects::ItemRecord *item(t_object *x, const char *name, const char *kind = nullptr, long local = 0,
                                       long toplevel = 0, short folder = 0, long explicit_ = 1) {
    auto *s = zel::projects::initItemRecord(gensym(name), kind, explicit_, local, toplevel, folder);
    // Any result but 0 means the project didn't accept the record, which is then deleted here. On
    // success the project holds it, and the caller must not delete it.
    if (zel::projects::addItemRecord(zel::projects::P(x), s) != 0) {
      delete s;
      return nullptr;
    }
    return s;
  }
  static std::vector<std::string> itemNames(t_object *x, long category) {
    std::vector<std::string> out;
    for (auto *s : (*zel::projects::P(x)->items)[category].items) out.push_back(s->name->s_name);
    return out;
  }

  // A test that frees a project itself must clear this list, or TearDown would examine a dead
  // pointer.
  std::vector<t_object *> made_;
};

}  // namespace zel::test
