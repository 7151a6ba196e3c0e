// The world of the targets whose readers take a file by name and folder, or
// need patchers with editing controllers: HOME and the data folders in a
// temporary folder (the settings the kernel makes never land in the real
// home), the kernel started as the editor starts it, and one folder with a
// path id that each input is written into.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "patcheredit/jpatchercontroller.h"
#include "zel/jpatcher.h"
#include "zel/path.h"
#include "zel/zel_core.h"

namespace zel::fuzzing {

class World {
 public:
  static World &get() {
    static World world;
    return world;
  }
  // The folder the inputs go to, by path id and native path.
  short folder() const { return folder_; }
  const std::string &native() const { return native_; }
  // Writes the input as the named file of the folder; false when it cannot.
  bool write(const char *name, const uint8_t *data, size_t size) const {
    FILE *f = std::fopen((native_ + "/" + name).c_str(), "wb");
    if (!f) return false;
    const bool whole = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
  }
  void remove(const char *name) const { std::remove((native_ + "/" + name).c_str()); }

 private:
  ~World() {
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }
  World() {
    char home[] = "/tmp/zel-fuzz-XXXXXX";
    if (!mkdtemp(home)) abort();
    home_ = home;
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("ZEL_LOGGING", "disabled", 1);
    zel_core_init(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    jpatchercontroller_initclass();
    native_ = std::string(home) + "/in";
    if (mkdir(native_.c_str(), 0700) != 0) abort();
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(native_.c_str(), &folder_, name) != 0 || !folder_) abort();
  }
  std::string home_;
  short folder_ = 0;
  std::string native_;
};

}  // namespace zel::fuzzing
