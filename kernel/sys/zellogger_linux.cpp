// Linux side of the program log: the user's Application Support folder is
// the XDG data folder, and the executable is found through /proc.

#include "kernel/sys/zellogger_internal.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The XDG base-directory rules ignore relative paths.
bool usable(const char *path) { return path && path[0] == '/'; }

std::string homeFolder() {
  const char *home = std::getenv("HOME");
  if (usable(home)) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd *found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      usable(found->pw_dir)) {
    return found->pw_dir;
  }
  return "";
}

std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

namespace zel::logging {

std::string userDataFolder() {
  const char *data = std::getenv("XDG_DATA_HOME");
  if (usable(data)) return withoutTrailingSlashes(data);
  std::string home = homeFolder();
  if (home.empty()) return "";
  return withoutTrailingSlashes(home) + "/.local/share";
}

std::string executableStem() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  std::string stem = ec ? std::string() : exe.stem().string();
  return stem.empty() ? "Zel" : stem;
}

}  // namespace zel::logging
