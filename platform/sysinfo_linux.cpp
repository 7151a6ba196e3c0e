// System information on Linux: uname(2), sysconf(3), /proc/self and environ.

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/sysinfo_internal.h"

// Reads the machine and process facts straight from the C library, the kernel's /proc files and
// the environ array. Failures never reach the caller as errors: they come back as an empty string,
// an empty list, 0 or a harmless default.
extern char **environ;

namespace zel::platform {

SystemName systemName() {
  struct utsname u {};
  if (uname(&u) != 0) return {"Linux", "", ""};
  return {u.sysname, u.release, u.machine};
}

void releaseNumbers(const std::string &release, int &major, int &minor, int &patch) {
  // Zeroed first because sscanf leaves unmatched numbers untouched: "6.1" gives 6, 1, 0.
  major = minor = patch = 0;
  std::sscanf(release.c_str(), "%d.%d.%d", &major, &minor, &patch);
}

int processorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  // sysconf answers -1 on failure; callers still get at least one processor.
  return n > 0 ? (int)n : 1;
}

uint64_t physicalMemory() {
  long pages = sysconf(_SC_PHYS_PAGES), size = sysconf(_SC_PAGESIZE);
  // Widened before multiplying: 4194304 pages of 4096 bytes give 17179869184. A result of 0 means
  // unknown.
  return pages > 0 && size > 0 ? (uint64_t)pages * (uint64_t)size : 0;
}

std::string processName() {
  std::ifstream in("/proc/self/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

long processId() { return (long)getpid(); }

std::string hostName() {
  char name[256] = {};
  // One byte is held back so that a truncated name still ends in a zero.
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

std::vector<std::string> arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  std::string::size_type at = 0;
  while (at < all.size()) {
    std::string::size_type end = all.find('\0', at);
    if (end == std::string::npos) end = all.size();
    out.push_back(all.substr(at, end - at));
    // Steps over the terminator. An empty argument is kept as an empty string, and a last one
    // without a terminator still ends the loop.
    at = end + 1;
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> environment() {
  std::vector<std::pair<std::string, std::string>> out;
  for (char **e = environ; e && *e; ++e) {
    std::string entry = *e;
    std::string::size_type eq = entry.find('=');
    if (eq == std::string::npos) continue;
    // Later equals signs belong to the value: "A=b=c" gives "A" and "b=c".
    out.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  }
  return out;
}

}  // namespace zel::platform
