// Whole-item file operations over POSIX: trees are walked with readdir and
// copied item by item (links stay links), moves are renames with a copy
// across volumes, replacements are built beside their target and renamed
// into place. Also the loaded image of an address (dladdr), bundle
// identifiers from Info.plist (expat).

#include <dirent.h>
#include <dlfcn.h>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include "kernel/sys/fileerr_internal.h"
#include "kernel/sys/fileutil_internal.h"

namespace zel::fileutil {

namespace {

// File contents move through a buffer of this size; large enough that the
// system calls cost little next to the bytes moved.
constexpr size_t kCopyBuffer = 128 * 1024;

// Call it straight after the failing call, before a close or other cleanup can change errno.
short lastError() { return fileerr::fromErrno(errno); }

// Matches text anywhere in the relative path, not whole names: "tmp" also skips "a/tmpfile". Empty
// texts are passed over because they would match every path.
bool skipped(const std::string &relative, const std::vector<std::string> &skip) {
  for (const std::string &text : skip)
    if (!text.empty() && relative.find(text) != std::string::npos) return true;
  return false;
}

// Gives dst the mode and times of src.
void copyAttributes(int fd, const struct stat &st) {
  // The mask drops the file type and keeps the permission, set-id and sticky bits. Setting the
  // mode on the descriptor also bypasses the umask.
  fchmod(fd, st.st_mode & 07777);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(fd, times);
}

short copyFileContents(const std::string &src, const std::string &dst, const struct stat &st) {
  int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return lastError();
  // O_EXCL makes an existing file or link an error instead of overwriting it. The file stays
  // private to its owner until copyAttributes gives it the source's mode.
  int out = open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    short err = lastError();
    close(in);
    return err;
  }
  short err = 0;
  std::vector<char> buffer(kCopyBuffer);
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) err = lastError();
    if (n <= 0) break;
    // A write may take fewer bytes than asked: if 131072 were read and 100000 written, the next
    // turn writes the other 31072. A write of 0 counts as an I/O error, so the loop cannot spin.
    for (ssize_t done = 0; done < n && !err;) {
      ssize_t w = write(out, buffer.data() + done, (size_t)(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) err = w < 0 ? lastError() : fileerr::kIo;
      else done += w;
    }
    if (err) break;
  }
  // Done after the last write, which would otherwise change the modification time again.
  if (!err) copyAttributes(out, st);
  // Some file systems report a failed write only at close, so its result counts. An interrupted
  // close does not make the copy fail.
  if (close(out) != 0 && !err && errno != EINTR) err = lastError();
  close(in);
  // The exclusive open above created this file, so the partial copy can be removed without losing
  // an older one.
  if (err) unlink(dst.c_str());
  return err;
}

short copyLink(const std::string &src, const std::string &dst) {
  char target[PATH_MAX];
  ssize_t n = readlink(src.c_str(), target, sizeof target - 1);
  if (n < 0) return lastError();
  // readlink does not terminate the text; the size passed above leaves room for this byte. The
  // target is copied as written, so a relative link resolves from its new folder.
  target[n] = 0;
  return symlink(target, dst.c_str()) == 0 ? 0 : lastError();
}

short copyTree(const std::string &src, const std::string &dst, const std::string &relative,
               const std::vector<std::string> &skip);

short copyFolder(const std::string &src, const std::string &dst, const std::string &relative,
                 const std::vector<std::string> &skip, const struct stat &st) {
  // Writable for the owner while it is being filled, even when the source folder is read-only. The
  // real mode comes at the end.
  if (mkdir(dst.c_str(), 0700) != 0) return lastError();
  DIR *dir = opendir(src.c_str());
  if (!dir) return lastError();
  short err = 0;
  while (!err) {
    // readdir returns null both at the end and on failure; only an errno cleared beforehand tells
    // them apart.
    errno = 0;
    struct dirent *entry = readdir(dir);
    if (!entry) {
      if (errno) err = lastError();
      break;
    }
    const char *name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    std::string below = relative.empty() ? name : relative + "/" + name;
    if (skipped(below, skip)) continue;
    err = copyTree(src + "/" + name, dst + "/" + name, below, skip);
  }
  closedir(dir);
  // Last, because creating entries changes the folder's modification time and the source's mode
  // may forbid writing.
  if (!err) {
    int fd = open(dst.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
      copyAttributes(fd, st);
      close(fd);
    }
  }
  return err;
}

short copyTree(const std::string &src, const std::string &dst, const std::string &relative,
               const std::vector<std::string> &skip) {
  struct stat st;
  // lstat describes a link itself, so a link to a folder is copied as a link and the walk cannot
  // follow it out of the tree or round a loop.
  if (lstat(src.c_str(), &st) != 0) return lastError();
  if (S_ISLNK(st.st_mode)) return copyLink(src, dst);
  if (S_ISDIR(st.st_mode)) return copyFolder(src, dst, relative, skip, st);
  if (S_ISREG(st.st_mode)) return copyFileContents(src, dst, st);
  return fileerr::kParam;  // devices, pipes and sockets are not copied
}

// Removes as much as it can: a failing entry does not stop the others. The first error is
// returned, not the "not empty" error that rmdir then gives for the parent.
short removeTree(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return lastError();
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0 ? 0 : lastError();
  DIR *dir = opendir(path.c_str());
  if (!dir) return lastError();
  short err = 0;
  while (struct dirent *entry = readdir(dir)) {
    const char *name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    short e = removeTree(path + "/" + name);
    if (e && !err) err = e;
  }
  closedir(dir);
  if (rmdir(path.c_str()) != 0 && !err) err = lastError();
  return err;
}

// "/x/a" gives "/x", "/a" gives "/", and a bare "a" gives ".".
std::string parentOf(const std::string &path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Uses lstat, so a link whose target is missing still counts as existing.
bool exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

bool isRealFolder(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// True when folder is path or one of the folders it lies in.
bool insideOf(const std::string &path, const std::string &folder) {
  char real[PATH_MAX], top[PATH_MAX];
  // realpath needs both paths to exist, which is why copyItem asks about the parent of dst and not
  // dst itself.
  if (!realpath(path.c_str(), real) || !realpath(folder.c_str(), top)) return false;
  size_t n = std::strlen(top);
  // The character after the prefix must end a segment: with folder "/a/b", "/a/b/c" is inside but
  // "/a/bc" is not. A length of 1 means the root, which holds everything.
  return std::strncmp(real, top, n) == 0 && (real[n] == 0 || real[n] == '/' || n == 1);
}

// Collects the top-level "CFBundleIdentifier" string of a property list:
// plist > dict > key, string.
struct PlistScan {
  const char *key = nullptr;
  // Open elements, counting the current one: plist is 1, the top dict 2, and its keys and values
  // 3.
  int depth = 0;
  bool inText = false;
  std::string text, lastKey, value;
  bool found = false;
};

void XMLCALL plistStart(void *data, const XML_Char *name, const XML_Char **) {
  auto *scan = static_cast<PlistScan *>(data);
  ++scan->depth;
  scan->text.clear();
  // Strings in nested dicts or arrays lie deeper than 3 and are ignored, so an equal key further
  // down cannot match.
  scan->inText = scan->depth == 3 && (!std::strcmp(name, "key") || !std::strcmp(name, "string"));
}

void XMLCALL plistEnd(void *data, const XML_Char *name) {
  auto *scan = static_cast<PlistScan *>(data);
  if (scan->depth == 3) {
    if (!std::strcmp(name, "key")) {
      scan->lastKey = scan->text;
    } else {
      if (!scan->found && !std::strcmp(name, "string") && scan->lastKey == scan->key) {
        scan->value = scan->text;
        scan->found = true;
      }
      // Any value uses up its key, whatever its type. After a key followed by an array, a later
      // string cannot be taken for that key's value.
      scan->lastKey.clear();
    }
  }
  scan->inText = false;
  --scan->depth;
}

void XMLCALL plistText(void *data, const XML_Char *s, int len) {
  auto *scan = static_cast<PlistScan *>(data);
  // Expat may deliver one text in several pieces, and s is not null-terminated, so the pieces are
  // appended by length.
  if (scan->inText) scan->text.append(s, (size_t)len);
}

}  // namespace

Kind kindOf(const std::string &path) {
  struct stat st;
  // When stat fails but the entry exists, as with a dangling link, the answer is Other, not None.
  if (stat(path.c_str(), &st) != 0) return exists(path) ? Kind::Other : Kind::None;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

bool sameItem(const std::string &a, const std::string &b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

short removeItem(const std::string &path) { return removeTree(path); }

short copyItem(const std::string &src, const std::string &dst, const std::vector<std::string> &skip) {
  if (exists(dst)) return fileerr::kExists;
  // A folder copied into itself would copy its own copy without end.
  if (isRealFolder(src) && insideOf(parentOf(dst), src)) return fileerr::kParam;
  short err = copyTree(src, dst, "", skip);
  // dst was absent at the check above, so what is there now is taken as this copy's partial
  // result.
  if (err && exists(dst)) removeTree(dst);
  return err;
}

short moveItem(const std::string &src, const std::string &dst) {
  if (!exists(src)) return fileerr::kNotFound;
  // rename would silently replace an existing file, so this is checked first.
  if (exists(dst)) return fileerr::kExists;
  if (rename(src.c_str(), dst.c_str()) == 0) return 0;
  // Only a move across volumes falls back to copying; other errors are final.
  if (errno != EXDEV) return lastError();
  if (short err = copyItem(src, dst, {})) return err;
  // The source goes only after a complete copy. If removing it fails, the error is returned
  // although dst is complete.
  return removeTree(src);
}

std::string reserveBeside(const std::string &path, short *err) {
  // In dst's own folder, so that the later renames normally stay on one volume. mkdtemp overwrites
  // the six X characters in this string, which is then the folder's path.
  std::string pattern = parentOf(path) + "/.zel-replace-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    *err = lastError();
    return "";
  }
  return pattern;
}

short commitReplacement(const std::string &reserve, const std::string &tmp, const std::string &dst) {
  // A file over a file is one atomic rename; anything with a folder on
  // either side first moves the old item aside, and back on failure.
  bool aside = exists(dst) && (isRealFolder(dst) || isRealFolder(tmp));
  std::string old = reserve + "/old";
  if (aside && rename(dst.c_str(), old.c_str()) != 0) {
    short err = lastError();
    removeTree(reserve);
    return err;
  }
  if (rename(tmp.c_str(), dst.c_str()) != 0) {
    short err = lastError();
    // Puts the old item back before the reserve folder, which holds it, is removed.
    if (aside) rename(old.c_str(), dst.c_str());
    removeTree(reserve);
    return err;
  }
  // dst is already in place, so a failure to clean up is not reported.
  removeTree(reserve);
  return 0;
}

short copyReplacing(const std::string &src, const std::string &dst, const std::vector<std::string> &skip) {
  if (!exists(dst)) return copyItem(src, dst, skip);
  return replaceItem(dst, [&](const std::string &tmp) { return copyItem(src, tmp, skip); });
}

short moveReplacing(const std::string &src, const std::string &dst) {
  if (!exists(src)) return fileerr::kNotFound;
  if (!exists(dst)) return moveItem(src, dst);
  // A file over a file is one atomic rename.
  if (!isRealFolder(src) && !isRealFolder(dst) && rename(src.c_str(), dst.c_str()) == 0) return 0;
  short err = 0;
  // Reached when a folder is involved or the direct rename failed, for instance across volumes.
  std::string reserve = reserveBeside(dst, &err);
  if (reserve.empty()) return err;
  std::string old = reserve + "/old";
  if (rename(dst.c_str(), old.c_str()) != 0) {
    err = lastError();
  } else if ((err = moveItem(src, dst)) != 0 && !exists(dst)) {
    // Nothing landed: the old item goes back.
    rename(old.c_str(), dst.c_str());
  }
  // After a successful move this also deletes the old item, which lies in the reserve folder.
  removeTree(reserve);
  return err;
}

void removeXattr(const std::string &path, const char *attribute, bool recurse) {
  lremovexattr(path.c_str(), attribute);
  // A link to a folder is not entered, so items outside the tree keep their attributes.
  if (!recurse || !isRealFolder(path)) return;
  DIR *dir = opendir(path.c_str());
  if (!dir) return;
  while (struct dirent *entry = readdir(dir)) {
    const char *name = entry->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..")) continue;
    removeXattr(path + "/" + name, attribute, true);
  }
  closedir(dir);
}

std::string programPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  buffer[n] = 0;
  return buffer;
}

std::string imagePathOf(const void *address) {
  Dl_info info;
  if (!address || !dladdr(address, &info) || !info.dli_fname) return "";
  // The main program is named as it was started; ask the system instead.
  if (!std::strchr(info.dli_fname, '/')) return programPath();
  char resolved[PATH_MAX];
  // Links are resolved so that enclosingBundle searches the image's real location; if that fails,
  // the loader's name is used.
  return realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
}

std::string bundleIdentifier(const std::string &bundle) { return bundleString(bundle, "CFBundleIdentifier"); }

std::string bundleString(const std::string &bundle, const char *key) {
  std::ifstream in(bundle + "/Contents/Info.plist", std::ios::binary);
  if (!in) return "";
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // XML_Parse takes its length as an int, so a larger file is refused before the cast below.
  if (bytes.size() > (size_t)INT_MAX) return "";
  PlistScan scan;
  scan.key = key;
  XML_Parser parser = XML_ParserCreate(nullptr);
  if (!parser) return "";
  XML_SetUserData(parser, &scan);
  XML_SetElementHandler(parser, plistStart, plistEnd);
  XML_SetCharacterDataHandler(parser, plistText);
  bool ok = XML_Parse(parser, bytes.data(), (int)bytes.size(), 1) != XML_STATUS_ERROR;
  XML_ParserFree(parser);
  // A value read before a syntax error still counts. A file that is not XML, or lacks the key,
  // gives an empty string.
  return ok || scan.found ? scan.value : "";
}

}  // namespace zel::fileutil
