// File operations of the path layer over POSIX calls: open(2) with the
// permission asked for, O_EXCL creation, unlink/rmdir, renameat2 without
// replacing, mkstemp beside a target and flock(2) lock files.

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kernel/files/fileops_internal.h"
#include "kernel/sys/fileerr_internal.h"

namespace zel::files::fileops {

namespace {

short lastError() { return zel::fileerr::fromErrno(errno); }

std::string folderOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's file mode mask, read without changing it (umask(2) can
// only be read by setting it, which races with other threads' files).
mode_t currentUmask() {
  if (FILE *status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return (mode_t)mask;
  }
  return 022;
}

// How old an unlocked temp file of ours must be before it counts as left
// by a save that never finished.
constexpr time_t kStaleTempAge = 60;

// Removes the hidden temp files an interrupted save of this target left:
// named as createBeside names them, not locked by a save under way (each
// holds its own file locked while it writes) and a minute old.
void removeStaleTemps(const std::string &target, const std::string &own) {
  const std::string folder = folderOf(target);
  const std::string prefix = "." + nameOf(target) + ".zel-";
  DIR *dir = opendir(folder.c_str());
  if (!dir) return;
  const time_t now = time(nullptr);
  while (dirent *e = readdir(dir)) {
    const size_t length = std::strlen(e->d_name);
    if (length != prefix.size() + 6 || std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const std::string path = folder + "/" + e->d_name;
    if (path == own) continue;
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid() && now - st.st_mtime >= kStaleTempAge &&
        flock(fd, LOCK_EX | LOCK_NB) == 0)
      unlink(path.c_str());
    close(fd);
  }
  closedir(dir);
}

}  // namespace

short openFile(const std::string &native, short perm, int *fd) {
  int mode = perm == 1 ? O_RDONLY : perm == 2 ? O_WRONLY : O_RDWR;
  // Permission 0 asks for whatever is allowed.
  int made = open(native.c_str(), mode | O_CLOEXEC);
  if (made < 0 && perm == 0 && (errno == EACCES || errno == EROFS)) made = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (made < 0) return lastError();
  *fd = made;
  return 0;
}

short openOrCreate(const std::string &native, int *fd, bool *created) {
  int made = open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  *created = made >= 0;
  if (made < 0 && errno == EEXIST) made = open(native.c_str(), O_RDWR | O_CLOEXEC);
  if (made < 0) return lastError();
  *fd = made;
  return 0;
}

void copyTimes(int fd, const std::string &from) {
  struct stat st;
  if (stat(from.c_str(), &st) != 0) return;
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(fd, times);
}

short checkWritable(const std::string &native) {
  int fd = open(native.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return lastError();
  close(fd);
  return 0;
}

short deleteItem(const std::string &native) {
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return lastError();
  int done = S_ISDIR(st.st_mode) ? rmdir(native.c_str()) : unlink(native.c_str());
  return done == 0 ? 0 : lastError();
}

short renameNoReplace(const std::string &from, const std::string &to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return lastError();
  // A file system without the flag: test, then rename.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return zel::fileerr::kExists;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : lastError();
}

short createBeside(const std::string &target, int *fd, std::string *path) {
  std::string pattern = folderOf(target) + "/." + nameOf(target) + ".zel-XXXXXX";
  int made = mkostemp(pattern.data(), O_CLOEXEC);
  if (made < 0) return lastError();
  flock(made, LOCK_EX | LOCK_NB);
  removeStaleTemps(target, pattern);
  // A replaced file keeps its mode; a new one gets what open(2) would give.
  struct stat st;
  fchmod(made, stat(target.c_str(), &st) == 0 ? st.st_mode & 07777 : 0666 & ~currentUmask());
  *fd = made;
  *path = pattern;
  return 0;
}

short commitOver(int fd, const std::string &path, const std::string &target) {
  short err = fsync(fd) == 0 ? 0 : lastError();
  if (close(fd) != 0 && !err && errno != EINTR) err = lastError();
  if (!err && rename(path.c_str(), target.c_str()) != 0) err = lastError();
  if (err) unlink(path.c_str());
  return err;
}

bool sameContents(int fd, const std::string &target) {
  int other = open(target.c_str(), O_RDONLY | O_CLOEXEC);
  if (other < 0) return false;
  struct stat a, b;
  bool same = fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISREG(b.st_mode) && a.st_size == b.st_size;
  char mine[16384], theirs[16384];
  for (off_t at = 0; same && at < a.st_size;) {
    const ssize_t n = pread(fd, mine, sizeof mine, at);
    if (n <= 0 || pread(other, theirs, (size_t)n, at) != n || std::memcmp(mine, theirs, (size_t)n) != 0) same = false;
    at += n > 0 ? n : 0;
  }
  close(other);
  return same;
}

void discard(int fd, const std::string &path) {
  close(fd);
  unlink(path.c_str());
}

LockState clearStaleLock(const std::string &native) {
  int fd = open(native.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? LockState::Missing : LockState::Held;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return LockState::Held;
  }
  unlink(native.c_str());
  close(fd);
  return LockState::Stale;
}

short createLock(const std::string &folder, const char *prefix, int *fd, std::string *path) {
  // Made and locked under a name the scan ignores, then renamed: nobody can
  // find the file unlocked and take it for stale.
  std::string hidden = folder + "/.zel-lock-XXXXXX";
  int made = mkostemp(hidden.data(), O_CLOEXEC);
  if (made < 0) return lastError();
  std::string named = folder + "/" + prefix + hidden.substr(hidden.size() - 6);
  short err = flock(made, LOCK_EX | LOCK_NB) != 0 ? lastError() : renameNoReplace(hidden, named);
  if (err) {
    discard(made, hidden);
    return err;
  }
  *fd = made;
  *path = named;
  return 0;
}

void releaseLock(int fd, const std::string &path) {
  unlink(path.c_str());
  close(fd);
}

}  // namespace zel::files::fileops
