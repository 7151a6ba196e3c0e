// POSIX body of the log's file operations (undolog_internal.h).

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "patcheredit/undolog_internal.h"

namespace zel::patcheredit::undolog {
namespace {

constexpr mode_t kUserOnly = 0600;

bool writeAll(int fd, const char *bytes, size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= (size_t)n;
  }
  return true;
}

std::string folderOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Field 22 of /proc/<pid>/stat: when the process started, in clock ticks
// after boot; "" when there is no such process.
std::string startTime(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return "";
  // The command name may hold spaces and parentheses: fields count from
  // after its last ")".
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return "";
  std::istringstream fields(line.substr(close + 1));
  std::string field;
  for (int i = 3; i <= 22 && (fields >> field); ++i)
    if (i == 22) return field;
  return "";
}

}  // namespace

bool writableFolder(const std::string &folder) {
  struct stat st{};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(folder.c_str(), W_OK | X_OK) == 0;
}

bool makeFolder(const std::string &folder) {
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st{};
  return lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> entries(const std::string &folder) {
  std::vector<std::string> out;
  DIR *dir = opendir(folder.c_str());
  if (!dir) return out;
  while (const dirent *e = readdir(dir)) out.emplace_back(e->d_name);
  closedir(dir);
  return out;
}

double modifiedTime(const std::string &native) {
  struct stat st{};
  if (stat(native.c_str(), &st) != 0) return 0;
  return (double)st.st_mtim.tv_sec + (double)st.st_mtim.tv_nsec / 1e9;
}

std::string processMark() {
  const long pid = (long)getpid();
  return std::to_string(pid) + ":" + startTime(pid);
}

bool processRunning(const std::string &mark) {
  const size_t colon = mark.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  char *end = nullptr;
  const long pid = std::strtol(mark.c_str(), &end, 10);
  if (end != mark.c_str() + colon || pid <= 0) return false;
  if (kill((pid_t)pid, 0) != 0 && errno == ESRCH) return false;
  // Another process may have been given the number since: the start time tells.
  return startTime(pid) == mark.substr(colon + 1);
}

int createFile(const std::string &native) {
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kUserOnly);
  if (fd < 0) return errno == EEXIST ? 0 : -1;
  close(fd);
  return 0;
}

int replaceFile(const std::string &native, const char *bytes, size_t length) {
  std::string temp = folderOf(native) + "/.zel-log-XXXXXX";
  std::vector<char> pattern(temp.begin(), temp.end());
  pattern.push_back('\0');
  const int fd = mkostemp(pattern.data(), O_CLOEXEC);  // made owner-only
  if (fd < 0) return -1;
  fchmod(fd, kUserOnly);
  // No fsync: the log guards against the program ending, not the system; the
  // rename alone keeps a whole old or new file, within a frame.
  const bool ok = writeAll(fd, bytes, length);
  if (close(fd) != 0 || !ok || rename(pattern.data(), native.c_str()) != 0) {
    unlink(pattern.data());
    return -1;
  }
  return 0;
}

bool readFile(const std::string &native, std::string &text) {
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace zel::patcheredit::undolog
