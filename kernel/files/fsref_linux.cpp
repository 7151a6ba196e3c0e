// File references on Linux: a reference is the real path of an object (its
// parent folders resolved) with its (st_dev, st_ino) identity. Native texts
// map "/Volumes/<name>" to the mount point of that volume ("/Volumes/Root"
// to "/"); a text naming no mounted volume is taken literally.
//
// Components are looked up byte for byte first; when that fails for a name
// that is not plain ASCII, a folder's names are compared in Unicode form C,
// so texts the path code made (always form C) still find names written
// decomposed on disk. ".." components are
// applied to the text before anything is looked up, never through a link.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/files/platform_internal.h"
#include "kernel/files/unicode_internal.h"

namespace zel::files::platform {

namespace {

constexpr uint64_t k1904To1970 = 2082844800;  // seconds from 1904 to 1970

std::vector<std::string> splitComponents(const std::string &text) {
  std::vector<std::string> parts;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('/', pos);
    if (end == std::string::npos) end = text.size();
    if (end > pos) parts.push_back(text.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

// Applies "." and ".." to the components. A ".." above the start is
// dropped when clampAtTop (the parent of "/" is "/"), else refused (false,
// parts unchanged).
bool normaliseComponents(std::vector<std::string> &parts, bool clampAtTop) {
  std::vector<std::string> kept;
  for (const std::string &p : parts) {
    if (p == ".") continue;
    if (p == "..") {
      if (kept.empty()) {
        if (!clampAtTop) return false;
      } else {
        kept.pop_back();
      }
      continue;
    }
    kept.push_back(p);
  }
  parts.swap(kept);
  return true;
}

std::string join(const std::string &folder, const std::string &name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string realOf(const std::string &path) {
  char *r = ::realpath(path.c_str(), nullptr);
  if (!r) return {};
  std::string out = r;
  std::free(r);
  return out;
}

bool isAscii(const std::string &text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The name on disk in folder that component stands for: itself when it
// exists, else the smallest name that is equal in form C. A name in plain
// ASCII is only ever itself (the folder is not read for it), so looking for
// files that are not there stays one system call. plain says the entry is
// known to be no symbolic link.
bool findName(const std::string &folder, const std::string &component, std::string &onDisk,
              bool &plain) {
  struct stat st {};
  plain = false;
  if (::lstat(join(folder, component).c_str(), &st) == 0) {
    onDisk = component;
    plain = !S_ISLNK(st.st_mode);
    return true;
  }
  if (isAscii(component)) return false;
  DIR *dir = ::opendir(folder.c_str());
  if (!dir) return false;
  const std::string wanted = toNfc(component);
  bool found = false;
  while (dirent *e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (toNfc(name) == wanted && (!found || name < onDisk)) {
      onDisk = name;
      found = true;
    }
  }
  ::closedir(dir);
  return found;
}

bool fillIdentity(const std::string &path, bool follow, FsRef &out) {
  struct stat st {};
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) return false;
  out.path = path;
  out.dev = static_cast<uint64_t>(st.st_dev);
  out.ino = static_cast<uint64_t>(st.st_ino);
  return true;
}

// Resolves normalised components below base (a folder path; baseIsReal when
// it holds no symbolic link). An entry that is no link, in a folder whose
// path holds none, is its own real path: realpath, which reads every
// component's link again from the root, is left to links.
bool resolveBelow(const std::string &base, const std::vector<std::string> &parts, bool resolve,
                  FsRef &out, bool baseIsReal) {
  if (parts.empty()) return fillIdentity(base, true, out);
  std::string folder = base;
  bool folderIsReal = baseIsReal;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    std::string name;
    bool plain = false;
    if (!findName(folder, parts[i], name, plain)) return false;
    folder = plain && folderIsReal ? join(folder, name) : realOf(join(folder, name));
    if (folder.empty()) return false;
    folderIsReal = true;
  }
  std::string leaf;
  bool plain = false;
  if (!findName(folder, parts.back(), leaf, plain)) return false;
  const std::string path = join(folder, leaf);
  if (!resolve) return fillIdentity(path, false, out);
  const std::string real = plain && folderIsReal ? path : realOf(path);
  return !real.empty() && fillIdentity(real, true, out);
}

uint64_t to1904(const statx_timestamp &t) {
  return t.tv_sec < 0 ? 0 : static_cast<uint64_t>(t.tv_sec) + k1904To1970;
}

// The volume whose mount point holds real, longest first.
const Volume *volumeHolding(const std::vector<Volume> &table, const std::string &real) {
  const Volume *best = nullptr;
  for (const Volume &v : table) {
    const bool inside = real == v.mount ||
                        (real.size() > v.mount.size() && real.compare(0, v.mount.size(), v.mount) == 0 &&
                         real[v.mount.size()] == '/');
    if (inside && (!best || v.mount.size() > best->mount.size())) best = &v;
  }
  return best;
}

int removeAt(int dirfd, const char *name) {
  struct stat st {};
  if (::fstatat(dirfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dirfd, name, 0) == 0 ? 0 : errno;
  const int fd = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno;
  DIR *dir = ::fdopendir(fd);
  if (!dir) {
    const int err = errno;
    ::close(fd);
    return err;
  }
  int err = 0;
  std::vector<std::string> names;
  while (dirent *e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  for (const std::string &n : names)
    if (const int e = removeAt(fd, n.c_str()); e && !err) err = e;
  ::closedir(dir);
  if (err) return err;
  return ::unlinkat(dirfd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

bool refFromReal(const std::string &path, bool resolve, FsRef &out) {
  if (path.empty() || path[0] != '/') return false;
  std::vector<std::string> parts = splitComponents(path);
  normaliseComponents(parts, true);
  return resolveBelow("/", parts, resolve, out, true);
}

bool refFromNative(const char *text, bool resolve, FsRef &out) {
  if (!text || text[0] != '/') return false;
  std::vector<std::string> parts = splitComponents(text);
  std::string base = "/";
  if (parts.size() >= 2 && parts[0] == "Volumes") {
    if (parts[1] == bootVolumeName()) {
      parts.erase(parts.begin(), parts.begin() + 2);
    } else {
      for (const Volume &v : volumes())
        if (v.name == parts[1]) {
          base = v.mount;
          parts.erase(parts.begin(), parts.begin() + 2);
          break;
        }
    }
  }
  normaliseComponents(parts, true);
  const std::string real = realOf(base);
  return !real.empty() && resolveBelow(real, parts, resolve, out, true);
}

bool refChild(const FsRef &folder, const char *name, bool resolve, FsRef &out) {
  if (folder.empty()) return false;
  std::vector<std::string> parts = splitComponents(name ? name : "");
  if (!normaliseComponents(parts, false)) return false;
  if (parts.empty()) {
    out = folder;
    return true;
  }
  // A reference made without resolving may end in a link.
  return resolveBelow(folder.path, parts, resolve, out, false);
}

bool refParent(const FsRef &ref, FsRef &out) {
  if (ref.empty() || ref.path == "/") return false;
  const size_t slash = ref.path.rfind('/');
  if (slash == std::string::npos) return false;
  return fillIdentity(slash == 0 ? "/" : ref.path.substr(0, slash), true, out);
}

bool refNativeText(const FsRef &ref, std::string &out) {
  if (ref.empty()) return false;
  const std::vector<Volume> table = volumes();
  if (const Volume *v = volumeHolding(table, ref.path))
    out = "/Volumes/" + v->name + ref.path.substr(v->mount.size());
  else
    out = ref.path;
  out = toNfc(out);
  return true;
}

bool refCatInfo(const FsRef &ref, CatInfo &out) {
  if (ref.empty()) return false;
  struct statx sx {};
  if (::statx(AT_FDCWD, ref.path.c_str(), AT_SYMLINK_NOFOLLOW,
              STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_BTIME, &sx) != 0)
    return false;
  out = CatInfo{};
  out.alias = S_ISLNK(sx.stx_mode);
  out.folder = S_ISDIR(sx.stx_mode);
  out.modified = to1904(sx.stx_mtime);
  out.accessed = to1904(sx.stx_atime);
  // File systems without a birth time report the modification time.
  out.created = (sx.stx_mask & STATX_BTIME) ? to1904(sx.stx_btime) : out.modified;
  out.size = out.folder ? 0 : sx.stx_size;
  return true;
}

bool refSame(const FsRef &a, const FsRef &b) {
  return !a.empty() && !b.empty() && a.dev == b.dev && a.ino == b.ino;
}

bool refResolveLink(const FsRef &ref, bool chain, FsRef &out) {
  struct stat st {};
  if (ref.empty() || ::lstat(ref.path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  if (chain) {
    const std::string real = realOf(ref.path);
    return !real.empty() && fillIdentity(real, true, out);
  }
  std::vector<char> buf(4096);
  const ssize_t n = ::readlink(ref.path.c_str(), buf.data(), buf.size() - 1);
  if (n <= 0) return false;
  std::string target(buf.data(), static_cast<size_t>(n));
  if (target[0] != '/') target = ref.path.substr(0, ref.path.rfind('/') + 1) + target;
  const size_t slash = target.rfind('/');
  const std::string folder = realOf(slash == 0 ? "/" : target.substr(0, slash));
  if (folder.empty()) return false;
  return fillIdentity(join(folder, target.substr(slash + 1)), false, out);
}

bool refIsVolumeRoot(const FsRef &ref) {
  if (ref.path == "/") return true;
  for (const Volume &v : volumes())
    if (v.mount == ref.path) return true;
  return false;
}

int refSetModified(const FsRef &ref, uint64_t seconds1904) {
  if (ref.empty()) return resultFromErrno(ENOENT);
  timespec times[2];
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  times[1].tv_sec = static_cast<time_t>(seconds1904 >= k1904To1970 ? seconds1904 - k1904To1970 : 0);
  times[1].tv_nsec = 0;
  return ::utimensat(AT_FDCWD, ref.path.c_str(), times, 0) == 0 ? 0 : resultFromErrno(errno);
}

bool listFolder(const FsRef &folder, std::vector<std::string> &names) {
  names.clear();
  DIR *dir = ::opendir(folder.path.c_str());
  if (!dir) return false;
  while (dirent *e = ::readdir(dir))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
  ::closedir(dir);
  return true;
}

int makeFolder(const FsRef &parent, const char *name) {
  if (parent.empty() || !name || !*name || std::strchr(name, '/') || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0)
    return resultFromErrno(EINVAL);
  return ::mkdir(join(parent.path, name).c_str(), 0777) == 0 ? 0 : resultFromErrno(errno);
}

int removeTree(const FsRef &folder) {
  if (folder.empty() || folder.path == "/") return resultFromErrno(EINVAL);
  const size_t slash = folder.path.rfind('/');
  const std::string parent = slash == 0 ? "/" : folder.path.substr(0, slash);
  const int dirfd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirfd < 0) return resultFromErrno(errno);
  const int err = removeAt(dirfd, folder.path.c_str() + slash + 1);
  ::close(dirfd);
  return resultFromErrno(err);
}

}  // namespace zel::files::platform
