// POSIX body of the log's file operations (undolog_internal.h).

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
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

}  // namespace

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
