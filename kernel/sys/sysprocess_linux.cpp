// The process table on Linux: /proc/<id>/exe names each process's
// executable; an executable's width is in its ELF header.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "kernel/sys/sysprocess_internal.h"

namespace zel::sysprocess {

std::string executableOf(long pid) {
  if (pid <= 0 || pid > INT_MAX) return "";
  std::string link = "/proc/" + std::to_string(pid) + "/exe";
  char buffer[PATH_MAX];
  ssize_t n = readlink(link.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  return std::string(buffer, (size_t)n);
}

std::vector<long> processIds() {
  std::vector<long> ids;
  DIR *dir = opendir("/proc");
  if (!dir) return ids;
  while (struct dirent *entry = readdir(dir)) {
    char *end = nullptr;
    long id = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == 0 && id > 0) ids.push_back(id);
  }
  closedir(dir);
  return ids;
}

std::string resolved(const std::string &path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? buffer : "";
}

bool is64BitExecutable(const std::string &path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  unsigned char ident[5] = {};
  bool ok = pread(fd, ident, sizeof ident, 0) == (ssize_t)sizeof ident;
  close(fd);
  // "\177ELF" then the class byte: 2 is 64-bit.
  return ok && std::memcmp(ident, "\177ELF", 4) == 0 && ident[4] == 2;
}

}  // namespace zel::sysprocess
