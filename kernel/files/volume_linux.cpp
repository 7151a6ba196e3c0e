// Named volumes on Linux: the file system holding "/" is "Root"; every mount
// directly under /media/<user>/, /run/media/<user>/ or /mnt/ is a volume
// named after its folder. The mount table is read from /proc/self/mounts
// and read again only when the kernel reports a change on it (poll with
// POLLPRI), so most calls cost one poll.
//
// A name that could not stand as the first component of a path text (empty,
// holding ":", "/" or a backslash), "Root", a name that path texts read as a
// named volume ("Desktop", "TRV"...) and a name already taken by an earlier
// mount make no volume; their folders stay under "Root".

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"

namespace zel::files::platform {

namespace {

constexpr const char kBootName[] = "Root";
constexpr const char kMountsFile[] = "/proc/self/mounts";

std::string userName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buf(static_cast<size_t>(size));
  passwd pw{};
  passwd *found = nullptr;
  if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && pw.pw_name)
    return pw.pw_name;
  const char *env = std::getenv("USER");
  return env ? env : "";
}

// /proc/self/mounts writes blanks, tabs, newlines and backslashes as "\ooo".
std::string unescapeMountField(const std::string &field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char *p = field.c_str() + i + 1;
      if (p[0] >= '0' && p[0] <= '7' && p[1] >= '0' && p[1] <= '7' && p[2] >= '0' && p[2] <= '7') {
        out += static_cast<char>((p[0] - '0') * 64 + (p[1] - '0') * 8 + (p[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

bool usableName(const std::string &name) {
  return !name.empty() && name != kBootName && name.find_first_of(":/\\") == std::string::npos &&
         !path_isnamedvolume(name);
}

// The volume name of a mount point, or empty when it is none.
std::string volumeNameOf(const std::string &mount, const std::vector<std::string> &bases) {
  for (const std::string &base : bases) {
    if (mount.size() <= base.size() || mount.compare(0, base.size(), base) != 0) continue;
    const std::string rest = mount.substr(base.size());
    if (rest.find('/') != std::string::npos) continue;  // only direct children
    return rest;
  }
  return {};
}

}  // namespace

std::vector<Volume> volumesFromMounts(const std::string &text, const std::string &user) {
  std::vector<std::string> bases;
  if (!user.empty()) {
    bases.push_back("/media/" + user + "/");
    bases.push_back("/run/media/" + user + "/");
  }
  bases.push_back("/mnt/");
  std::vector<Volume> found;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const size_t a = line.find(' ');
    if (a == std::string::npos) continue;
    const size_t b = line.find(' ', a + 1);
    const std::string mount = unescapeMountField(line.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1));
    const std::string name = volumeNameOf(mount, bases);
    if (!usableName(name)) continue;
    bool taken = false;
    for (const Volume &v : found) taken = taken || v.name == name || v.mount == mount;
    if (!taken) found.push_back({name, mount});
  }
  return found;
}

namespace {

class MountTable {
 public:
  std::vector<Volume> current() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (override_) return *override_;
    if (fd_ < 0) {
      fd_ = ::open(kMountsFile, O_RDONLY | O_CLOEXEC);
      stale_ = true;
    }
    if (fd_ >= 0 && !stale_) {
      pollfd p{fd_, POLLPRI, 0};
      if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR))) stale_ = true;
    }
    if (stale_ && fd_ >= 0) {
      const std::string text = readAll();
      // The user's name only matters to mounts under the per-user folders;
      // looking it up goes through the name services (files, sockets).
      const bool perUser = text.find(" /media/") != std::string::npos ||
                           text.find(" /run/media/") != std::string::npos;
      table_ = volumesFromMounts(text, perUser ? userName() : std::string());
      stale_ = false;
    }
    return table_;
  }

  void setOverride(const std::vector<Volume> *table) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (table)
      override_ = std::make_unique<std::vector<Volume>>(*table);
    else
      override_.reset();
  }

 private:
  std::string readAll() {
    std::string text;
    char buf[4096];
    ::lseek(fd_, 0, SEEK_SET);
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      text.append(buf, static_cast<size_t>(n));
    }
    return text;
  }

  std::mutex mutex_;
  int fd_ = -1;
  bool stale_ = true;
  std::vector<Volume> table_;
  std::unique_ptr<std::vector<Volume>> override_;
};

MountTable &mountTable() {
  static MountTable *table = new MountTable;  // lives to the end of the process
  return *table;
}

}  // namespace

const char *bootVolumeName() { return kBootName; }

std::vector<Volume> volumes() { return mountTable().current(); }

void setVolumesForTest(const std::vector<Volume> *table) { mountTable().setOverride(table); }

}  // namespace zel::files::platform
