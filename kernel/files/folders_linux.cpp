// The user's standard folders on Linux, read from the environment on every
// call (so tests can point HOME and XDG_DATA_HOME elsewhere): the home
// folder ($HOME, else the password entry), the desktop and documents folders
// of xdg-user-dirs ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop and
// ~/Documents), the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share; it stands for the Application Support folder), the shared
// data folder (the first of $XDG_DATA_DIRS, else /usr/local/share) and the
// running executable.

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/platform_internal.h"

namespace zel::files::platform {

namespace {

constexpr mode_t kDataHomeMode = 0700;  // the XDG base directory rule

std::mutex g_exe_mutex;
std::string g_exe_override;

std::string envAbsolute(const char *name) {
  const char *v = std::getenv(name);
  if (!v || v[0] != '/') return {};  // relative values are ignored, as XDG says
  return v;
}

std::string withoutFinalSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// The value of one entry of user-dirs.dirs ("$HOME/Desktop" or an absolute
// path), or empty.
std::string userDir(const char *key, const char *fallback) {
  const std::string home = homeFolder();
  if (home.empty()) return {};
  std::string config = envAbsolute("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=";
  while (std::getline(in, line)) {
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0) continue;
    std::string value = line.substr(start + prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (value.empty() || value[0] != '/') continue;
    return withoutFinalSlash(value);
  }
  return home + "/" + fallback;
}

bool makeFolders(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !makeFolders(path.substr(0, slash))) return false;
  return ::mkdir(path.c_str(), kDataHomeMode) == 0 || errno == EEXIST;
}

}  // namespace

std::string homeFolder() {
  std::string home = envAbsolute("HOME");
  if (!home.empty()) return withoutFinalSlash(home);
  const passwd *pw = getpwuid(geteuid());
  return pw && pw->pw_dir && pw->pw_dir[0] == '/' ? withoutFinalSlash(pw->pw_dir) : std::string();
}

std::string desktopFolder() { return userDir("XDG_DESKTOP_DIR", "Desktop"); }

std::string documentsFolder() { return userDir("XDG_DOCUMENTS_DIR", "Documents"); }

std::string dataHomeFolder(bool create) {
  std::string data = envAbsolute("XDG_DATA_HOME");
  if (data.empty()) {
    const std::string home = homeFolder();
    if (home.empty()) return {};
    data = home + "/.local/share";
  }
  data = withoutFinalSlash(data);
  if (create && !makeFolders(data)) return {};
  return data;
}

std::string sharedDataFolder() {
  const char *dirs = std::getenv("XDG_DATA_DIRS");
  if (dirs && *dirs) {
    const std::string all = dirs;
    const std::string first = all.substr(0, all.find(':'));
    if (!first.empty() && first[0] == '/') return withoutFinalSlash(first);
  }
  return "/usr/local/share";
}

std::string executablePath() {
  {
    std::lock_guard<std::mutex> guard(g_exe_mutex);
    if (!g_exe_override.empty()) return g_exe_override;
  }
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<size_t>(n));
}

void setExecutablePathForTest(const std::string &path) {
  std::lock_guard<std::mutex> guard(g_exe_mutex);
  g_exe_override = path;
}

std::string libraryPath() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void *>(&libraryPath), &info) == 0 || !info.dli_fname) return {};
  char *real = ::realpath(info.dli_fname, nullptr);
  if (!real) return info.dli_fname;
  std::string out = real;
  std::free(real);
  return out;
}

}  // namespace zel::files::platform
