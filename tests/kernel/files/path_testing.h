// A fresh world for path tests: a temporary folder holding the user's home
// (HOME, XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_DATA_DIRS point inside it,
// never at the real home), an application folder with a stand-in executable
// "Zel", no mounted volumes, and an empty path table and lists. Everything is
// put back and removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "zel/path.h"

namespace zel::test {

class EnvVar {
 public:
  EnvVar(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  EnvVar(const EnvVar &) = delete;
  EnvVar &operator=(const EnvVar &) = delete;

 private:
  const char *name_;
  std::optional<std::string> old_;
};

class PathWorld : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zel-paths-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = std::filesystem::canonical(pattern).string();
    home_ = root_ + "/home";
    mkdirs("home");
    // The shared data folder exists, as on a usual machine.
    mkdirs("shared");
    mkdirs("app");
    touch("app/Zel");
    env_.emplace_back(std::make_unique<EnvVar>("HOME", home_));
    env_.emplace_back(std::make_unique<EnvVar>("XDG_DATA_HOME", home_ + "/.local/share"));
    env_.emplace_back(std::make_unique<EnvVar>("XDG_CONFIG_HOME", home_ + "/.config"));
    env_.emplace_back(std::make_unique<EnvVar>("XDG_DATA_DIRS", root_ + "/shared"));
    zel::files::platform::setExecutablePathForTest(root_ + "/app/Zel");
    zel::files::platform::setVolumesForTest(&volumes_);
    zel::files::path_reset_for_tests();
  }

  void TearDown() override {
    zel::files::path_reset_for_tests();
    zel::files::platform::setVolumesForTest(nullptr);
    zel::files::platform::setExecutablePathForTest("");
    env_.clear();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // Starts the path system as the program does.
  void startPaths() {
    path_initappname();
    path_getappfileref();
    path_init();
  }

  // Mounts stand-in volumes: each name is a folder of the world.
  void mountVolumes(const std::vector<std::pair<std::string, std::string>> &table) {
    volumes_.clear();
    for (const auto &[name, rel] : table) {
      mkdirs(rel);
      volumes_.push_back({name, real(rel)});
    }
    zel::files::platform::setVolumesForTest(&volumes_);
  }

  std::string real(const std::string &rel) const { return rel.empty() ? root_ : root_ + "/" + rel; }
  // The canonical absolute text of a folder of the world.
  std::string text(const std::string &rel) const { return "Root:" + real(rel); }

  void mkdirs(const std::string &rel) const { std::filesystem::create_directories(real(rel)); }
  void touch(const std::string &rel, const std::string &content = "x") const {
    std::filesystem::create_directories(std::filesystem::path(real(rel)).parent_path());
    std::ofstream(real(rel)) << content;
  }
  void link(const std::string &target, const std::string &rel) const {
    ASSERT_EQ(symlink(target.c_str(), real(rel).c_str()), 0);
  }
  bool exists(const std::string &rel) const { return std::filesystem::exists(real(rel)); }

  // The id of a folder of the world (registered when new); 0 on failure.
  short id(const std::string &rel) const {
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(text(rel).c_str(), &path, name) != 0 || name[0]) return 0;
    return path;
  }

  std::string pathname(short path, const char *name = "") const {
    char out[MAX_PATH_CHARS];
    return path_topathname(path, name, out) == 0 ? out : "<failed>";
  }

  std::string root_;
  std::string home_;

 private:
  std::vector<zel::files::platform::Volume> volumes_;
  std::vector<std::unique_ptr<EnvVar>> env_;
};

// The folder ids of a list, in order.
inline std::vector<short> listIds(const t_pathlink *list) {
  std::vector<short> ids;
  for (; list; list = list->pl_next) ids.push_back(list->pl_path);
  return ids;
}

}  // namespace zel::test
