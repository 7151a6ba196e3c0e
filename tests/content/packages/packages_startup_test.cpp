// Start-up of packages: when it runs, postponement, the start-up items of a
// folder and the code-export targets.
#include <gtest/gtest.h>

#include "content/packages/packagetable_testing.h"
#include "patcher/patcher_neighbours_internal.h"
#include "tests/content/packages/packages_testing.h"

namespace zel::test {
namespace {

class PackageStartup : public PackageWorld {
 protected:
  void TearDown() override {
    // Safe mode is a global flag. Clearing it here keeps it from leaking into other tests when a
    // test stops early.
    zel::patcher::neighbours::safemode() = false;
    PackageWorld::TearDown();
  }
  // The object bound to this symbol serves as the sign that start-up has run: null before, set
  // afterwards.
  static t_object *bound() { return gensym("##packages_registerquoxtargets##")->s_thing; }
};

TEST_F(PackageStartup, NothingHappensInSafeOrUnitTestMode) {
  package("app", "P", R"({"name":"P"})");
  struct Row {
    const char *mode;
    bool safe, unitTest;
  } rows[] = {{"safe", true, false}, {"unit test", false, true}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.mode);
    // Each row starts from a fresh state, so nothing built in one mode can hide a failure in the
    // other.
    zel::packages::resetForTests();
    useRoots();
    zel::patcher::neighbours::safemode() = r.safe;
    zel::packages::setUnitTestMode(r.unitTest);
    packages_startup();
    packages_path_build();
    EXPECT_EQ(bound(), nullptr);
    EXPECT_EQ(info("P"), nullptr);
    EXPECT_TRUE(kindList(".").empty());
    zel::patcher::neighbours::safemode() = false;
    zel::packages::setUnitTestMode(false);
  }
}

// While suspended, both the start-up and the build leave no trace, and resuming makes up for them
// without another call. Suspending gives 0 before the start and -1 after it.
TEST_F(PackageStartup, SuspendingPostponesUntilResumed) {
  package("app", "P", R"({"name":"P"})");
  useRoots();
  EXPECT_EQ(packages_suspend_startup(), 0);
  packages_startup();
  packages_path_build();
  EXPECT_EQ(bound(), nullptr);
  EXPECT_EQ(info("P"), nullptr);
  packages_resume_startup();
  EXPECT_NE(bound(), nullptr);
  EXPECT_NE(info("P"), nullptr);
  EXPECT_EQ(packages_suspend_startup(), -1) << "too late once started";
}

// Static storage is needed because the callback is a lambda without captures and cannot reach a
// local vector.
std::vector<std::string> &targets() {
  static std::vector<std::string> seen;
  return seen;
}

TEST_F(PackageStartup, CodeExportTargetsAreCalledOncePerFolderForMajorVersionOne) {
  package("app", "Exporter", R"({"name":"Exporter","package_extra":{"quox":{"hastargets":1}}})");
  package("app", "Quiet", R"({"name":"Quiet","package_extra":{"quox":{"hastargets":0}}})");
  for (const char *t : {"Exporter/quox/targets/one", "Exporter/quox/targets/two", "Quiet/quox/targets/no"})
    mkdirs(std::string("app/") + t);
  touch("app/Exporter/quox/targets/file.txt");
  useRoots();
  packages_startup();
  packages_path_build();
  auto callback = [](const char *path) { targets().emplace_back(path); };
  // Two calls stand for the folders "one" and "two" of Exporter. The plain file beside them is not
  // a target, and Quiet has "hastargets" 0. Versions "1.2.0" and "1" count as major version one;
  // "0.9", "2.0.0" and an unreadable version give no calls.
  struct Row {
    const char *version;
    size_t calls;
  } rows[] = {{"1.2.0", 2}, {"1", 2}, {"2.0.0", 0}, {"0.9", 0}, {"bad_version", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(r.version);
    targets().clear();
    packages_registerquoxtargets(r.version, callback);
    ASSERT_EQ(targets().size(), r.calls);
    // rfind() with position 0 tests for a prefix: the result is 0 only when the path begins with
    // the folder.
    for (const std::string &t : targets()) EXPECT_EQ(t.rfind(real("app/Exporter/quox/targets/"), 0), 0u) << t;
  }
}

// The folder name is compared with case: "disabled" is skipped but "Disabled" is entered, so
// d.zelpat stays out and e.zelpat loads. The two folders can exist side by side only on a file
// system that tells case apart.
TEST_F(PackageStartup, StartupItemsLoadByTypeAndSkipFoldersNamedDisabled) {
  touch("items/a.zelpat", R"({"patcher":{"boxes":[]}})");
  touch("items/b.txt", "nothing to run");
  touch("items/c.unknownkind", "x");
  touch("items/disabled/d.zelpat", R"({"patcher":{"boxes":[]}})");
  touch("items/Disabled/e.zelpat", R"({"patcher":{"boxes":[]}})");
  LogCapture log;
  startup_doload(id("items"));
  const std::string lines = log.take();
  for (const char *name : {"a.zelpat", "b.txt", "e.zelpat"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(lines.find(std::string("-> startup_load_one(") + name + ")"), std::string::npos) << lines;
    EXPECT_NE(lines.find(std::string("<- startup_load_one(") + name + "): "), std::string::npos);
  }
  // An item of unknown type must not appear in the log at all, not even as a failed load.
  for (const char *name : {"c.unknownkind", "d.zelpat"}) EXPECT_EQ(lines.find(name), std::string::npos) << lines;
}

}  // namespace
}  // namespace zel::test
