// "zelzlib": archives over minizip. Every unpacking goes through unpack():
// all entry names and types are checked first, the entries are written into
// a fresh private staging folder beside the destination (files made with
// O_CREAT|O_EXCL|O_NOFOLLOW), the bytes actually inflated are counted
// against the limits, and only when every entry passed is the staged tree
// moved into the destination, never through a link already there. On any
// refusal the staging folder goes and the destination stays as it was.
// Objects hold no shared state, so a thread may make and use its own.

#include "content/packages/zelzlib.h"

#include "content/packages/minizip_lazy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/sysmem.h"
#include "zel/zel.h"
#include "zel/zelstring.h"

namespace zel::zlib {

namespace {

constexpr uint64_t kMiB = 1024ull * 1024ull;
// The size of one read or write step, shared by writeEntry's inflate buffer and Writer's read
// buffer. The length is passed to minizip as an unsigned int, so it has to fit in 32 bits.
constexpr size_t kChunk = 256 * 1024;
// The host sits in the high byte: (3 << 8) | 20 is 788, and 788 >> 8 gives 3, the value typeOf
// tests for. Without it the mode that infoFor stores would not be read back as a Unix mode.
constexpr uLong kMadeByUnix = (3ul << 8) | 20ul;

// Guards g_limits alone. zelzlibNew takes a copy through limits(), so setLimits changes what later
// objects get and leaves existing ones with the limits they were made with.
std::mutex g_limitsLock;
Limits g_limits = defaultLimits();

struct Zelzlib {
  t_object ob;
  Limits limits;
};

t_class *g_class = nullptr;

// Every message makes sure of the library first (see available()).
const Minizip &mz() { return *minizip(); }
// Has to be asked before the first mz() in a message, because mz() dereferences the pointer
// without a test.
bool available() { return minizip() != nullptr; }

// ---- file descriptors

struct Fd {
  // -1 stands for no descriptor. 0 is a valid one, which is why the tests use >= 0 rather than
  // plain truth.
  int fd = -1;
  Fd() = default;
  explicit Fd(int f) : fd(f) {}
  Fd(const Fd &) = delete;
  Fd &operator=(const Fd &) = delete;
  Fd(Fd &&o) noexcept : fd(o.fd) { o.fd = -1; }
  // Takes over the descriptor and closes the old one. In folderFor's "at = openFolderAt(at.fd,
  // ...)" the right side is evaluated first, so the parent is still open while its child is being
  // opened, and is closed only here.
  Fd &operator=(Fd &&o) noexcept {
    if (this != &o) {
      reset();
      fd = o.fd;
      o.fd = -1;
    }
    return *this;
  }
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  explicit operator bool() const { return fd >= 0; }
};

// O_NOFOLLOW guards only the last component of a path, so name must be a single component. Walking
// a path one name at a time through this function is what keeps a link at any level from being
// followed.
Fd openFolderAt(int dirfd, const char *name) {
  return Fd(::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// A write may take fewer bytes than asked, so the rest is offered again: if 100000 of 262144 bytes
// go out, the next round starts 100000 further on with 162144 left. An interrupted call is
// repeated. With n == 0 nothing is written and the result is true.
bool writeAll(int fd, const char *data, size_t n) {
  while (n) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::vector<std::string> namesIn(int dirfd) {
  std::vector<std::string> out;
  // fdopendir takes ownership and closedir closes what it was given, so a duplicate is handed over
  // and the caller's descriptor stays open. A duplicate shares its read position with the
  // original, hence the rewind before reading.
  const int copy = ::dup(dirfd);
  DIR *d = copy >= 0 ? ::fdopendir(copy) : nullptr;
  if (!d) {
    if (copy >= 0) ::close(copy);
    return out;
  }
  ::rewinddir(d);
  while (dirent *e = ::readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) out.emplace_back(e->d_name);
  ::closedir(d);
  // readdir promises no order. Sorting makes the order of entries in a new archive, and the
  // project that findProject meets first on a level, independent of the file system.
  std::sort(out.begin(), out.end());
  return out;
}

// Errors are dropped on purpose: by the time this runs the result of the unpacking is settled.
// Links in the tree are removed themselves, not what they point to.
void removeTree(const std::string &path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// "a/b" gives "a", "/b" gives "/" and a bare "b" gives ".", so the result can always be opened or
// extended with a leaf name. Expects a path without trailing slashes.
std::string parentOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leafOf(const std::string &path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps a lone "/" whole. Without this step leafOf("a/b/") would be empty, and lstat on "link/"
// would look at the link's target instead of the link.
std::string withoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// ---- entry checks

struct Entry {
  std::vector<std::string> parts;  // the joined components, none empty
  bool folder = false;
  mode_t mode = 0644;
  uint64_t compressed = 0;
  // Lets writeEntry jump straight back to the entry after survey has walked the whole directory.
  ZPOS64_T position = 0;  // unzGetOffset64 of the entry
};

// A name is refused when empty, absolute, a drive form, or when it holds a
// NUL, a backslash or a ".." component; what is left cannot leave the
// destination once joined, as the staging folder holds no links.
bool splitName(const char *name, size_t storedLength, std::vector<std::string> &parts) {
  const size_t n = std::strlen(name);
  // strlen stops at the first NUL, so a name with a NUL inside comes out shorter than its stored
  // length and is refused here.
  if (n == 0 || n != storedLength) return false;
  if (name[0] == '/' || name[0] == '\\') return false;
  if (n >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
  if (std::strchr(name, '\\')) return false;
  parts.clear();
  std::string part;
  // The loop also handles the closing NUL, so the last component is checked and kept like the
  // others. "a//./b/" becomes {"a", "b"}. Only a whole component of ".." is refused; "a..b" is an
  // ordinary name.
  for (const char *p = name;; ++p) {
    if (*p == '/' || *p == 0) {
      if (part == "..") return false;
      if (!part.empty() && part != ".") parts.push_back(part);
      part.clear();
      if (*p == 0) break;
    } else {
      part += *p;
    }
  }
  return true;
}

// Only plain files and folders: the mode of an archive made on a Unix or
// Darwin host says what the entry is; other hosts keep no links.
bool typeOf(const unz_file_info64 &info, const char *name, bool &folder, mode_t &mode) {
  const bool slash = name[0] && name[std::strlen(name) - 1] == '/';
  folder = slash;
  mode = 0644;
  // For Unix and Darwin the upper 16 bits of external_fa hold st_mode. 0x81ED0000 gives 0100755, a
  // plain file with execute bits, so mode becomes 0755; 0xA1FF0000 gives 0120777, a link, which is
  // refused. A kind of zero means no type was recorded, and then the trailing slash decides.
  const uLong host = info.version >> 8;
  if (host == 3 || host == 19) {  // Unix, Darwin
    const mode_t stored = static_cast<mode_t>(info.external_fa >> 16);
    const mode_t kind = stored & S_IFMT;
    if (kind && kind != S_IFREG && kind != S_IFDIR) return false;
    if (kind == S_IFREG && slash) return false;
    if (kind == S_IFDIR) folder = true;
    // The stored mode is never taken over as it is: a file gets 0644 or 0755, so set-user-ID and
    // world-write bits do not reach the disk.
    if (stored & 0111) mode = 0755;
  } else if (info.external_fa & 0x10) {
    folder = true;
  }
  return !(info.flag & 1);  // encrypted entries are not read
}

// The slash after each component keeps different paths apart: {"a", "bc"} gives "a/bc/" and {"ab",
// "c"} gives "ab/c/". No parts at all give an empty key, which stands for the staging folder
// itself.
std::string key(const std::vector<std::string> &parts) {
  std::string k;
  for (const std::string &p : parts) k += p + '/';
  return k;
}

// The entry's name as a reason shows it: cut, and without control bytes.
std::string shown(const char *name) {
  std::string out;
  for (const char *p = name; *p && out.size() < 200; ++p)
    out += static_cast<unsigned char>(*p) < 0x20 ? '?' : *p;
  return "\"" + out + "\"";
}

// Reads every entry's record; false on the first refusal, with its reason.
bool survey(unzFile uf, const Limits &limits, std::vector<Entry> &entries, std::string &why) {
  unz_global_info64 global{};
  if (mz().unzGetGlobalInfo64(uf, &global) != UNZ_OK) return (why = "its directory cannot be read"), false;
  if (global.number_entry > limits.entries) return (why = "it holds more entries than allowed"), false;
  std::set<std::string> files, folders;
  // A zip name's length is a 16-bit field, at most 65535 bytes, so there is always room for the
  // closing NUL that splitName and shown rely on. One buffer per thread is reused between calls.
  static thread_local std::vector<char> name(65537);
  int r = mz().unzGoToFirstFile(uf);
  for (; r == UNZ_OK; r = mz().unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    if (mz().unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK)
      return (why = "an entry's record cannot be read"), false;
    // The total tested above is only what the archive claims, so the limit is held again as the
    // list grows. With a limit of 2, entries are accepted at sizes 0 and 1, and the third is
    // refused.
    if (entries.size() + 1 > limits.entries) return (why = "it holds more entries than allowed"), false;
    Entry e;
    if (!splitName(name.data(), info.size_filename, e.parts))
      return (why = "the entry " + shown(name.data()) + " would land outside the folder"), false;
    if (!typeOf(info, name.data(), e.folder, e.mode))
      return (why = "the entry " + shown(name.data()) + " is a link, a special file or encrypted"), false;
    if (e.parts.empty()) {
      if (!e.folder) return (why = "an entry has no name"), false;
      continue;  // "./": the destination itself
    }
    const std::string k = key(e.parts);
    // A folder may be listed again, or after files inside it, but a file's key must be new to both
    // sets. "a/b" followed by a file "a" is refused because "a/" is already in folders; a file "a"
    // followed by "a/b" is caught by the loop below.
    if (files.count(k) || (!e.folder && folders.count(k)))
      return (why = "the entry " + shown(name.data()) + " comes twice"), false;
    // A folder named by a file before, or a file inside one, is refused too.
    std::vector<std::string> up;
    for (size_t i = 0; i + 1 < e.parts.size(); ++i) {
      up.push_back(e.parts[i]);
      if (files.count(key(up))) return (why = "the entry " + shown(name.data()) + " lies inside a file"), false;
      folders.insert(key(up));
    }
    (e.folder ? folders : files).insert(k);
    e.compressed = info.compressed_size;
    e.position = mz().unzGetOffset64(uf);
    entries.push_back(std::move(e));
  }
  if (r != UNZ_END_OF_LIST_OF_FILE) return (why = "its directory is damaged"), false;
  return true;
}

// ---- writing into the staging folder

// The folder of the entry's parent components below the staging folder,
// made as needed; never through a link.
Fd folderFor(int staging, const std::vector<std::string> &parts, size_t count) {
  // Starts from a duplicate, so that replacing or dropping "at" never closes the caller's staging
  // descriptor. A count of 0 returns that duplicate, the place for top-level files.
  Fd at(::dup(staging));
  for (size_t i = 0; i < count && at; ++i) {
    // An existing name is accepted here because an earlier entry may have made the folder; the
    // open that follows decides whether it really is one.
    if (::mkdirat(at.fd, parts[i].c_str(), 0755) != 0 && errno != EEXIST) return Fd();
    at = openFolderAt(at.fd, parts[i].c_str());
  }
  return at;
}

// The folder the last file went to, kept open for the next entry: archives
// list a folder's files together.
struct LastFolder {
  std::string key;
  Fd fd;
};

bool writeEntry(unzFile uf, int staging, const Entry &e, const Limits &limits, uint64_t &total,
                std::vector<char> &buffer, LastFolder &last, std::string &why) {
  // Set in advance so that the early returns below already carry a reason. More exact ones replace
  // it further down, and unpackOrRefuse clears it once all entries are written.
  why = "the entry \"" + key(e.parts) + "\" cannot be written";
  if (e.folder) return static_cast<bool>(folderFor(staging, e.parts, e.parts.size()));
  const std::vector<std::string> up(e.parts.begin(), e.parts.end() - 1);
  const std::string upKey = key(up);
  // Files at the top level have an empty key, the same as a fresh LastFolder, so the descriptor
  // has to be tested as well as the key.
  if (!last.fd || last.key != upKey) {
    last.fd = folderFor(staging, e.parts, e.parts.size() - 1);
    last.key = upKey;
  }
  if (!last.fd) return false;
  // O_EXCL also stops two names that differ as bytes, and so passed survey, but mean the same file
  // on a file system that ignores case.
  Fd out(::openat(last.fd.fd, e.parts.back().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  e.mode));
  if (!out || mz().unzSetOffset64(uf, e.position) != UNZ_OK || mz().unzOpenCurrentFile(uf) != UNZ_OK) return false;
  // Small entries may legitimately inflate by a large factor, so the ratio only matters above
  // ratioFrom. With a ratio of 500 and a ratioFrom of 8 MiB, an entry of 10240 compressed bytes
  // would get 5120000 by ratio and is allowed 8388608 instead.
  const uint64_t allowed = std::max(limits.ratioFrom, e.compressed * limits.ratio);
  uint64_t written = 0;
  bool ok = true;
  for (;;) {
    const int n = mz().unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n == 0) break;
    // The counts come from the bytes really inflated, not from the sizes in the record. total runs
    // on across entries while written starts again for each. A negative n is an error code and
    // must not be added to the unsigned sums.
    written += static_cast<uint64_t>(std::max(n, 0));
    total += static_cast<uint64_t>(std::max(n, 0));
    if (n < 0) why = "the entry \"" + key(e.parts) + "\" is damaged";
    else if (written > allowed || total > limits.totalBytes) why = "it inflates past the size allowed";
    // The order matters: the limits are tested before writeAll, so a chunk that crosses one is not
    // written, and a negative n never reaches the cast to size_t.
    if (n < 0 || written > allowed || total > limits.totalBytes ||
        !writeAll(out.fd, buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  // A CRC that does not match is an error too (sizes claimed falsely).
  const bool closed = mz().unzCloseCurrentFile(uf) == UNZ_OK;
  if (ok && !closed) why = "the entry \"" + key(e.parts) + "\" fails its CRC check";
  return closed && ok;
}

// ---- moving into place

// Whether the staged item may go to the destination: nothing there, a
// plain file to replace, or a real folder to merge with; never a link.
bool mayPlace(int staged, int dest, const std::string &name) {
  // A dry run that changes nothing. unpackOrRefuse asks it about every top-level name before the
  // first place(), so a conflict deep in the tree is found while the destination is still
  // untouched.
  struct stat s{}, d{};
  if (::fstatat(staged, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (::fstatat(dest, name.c_str(), &d, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (S_ISDIR(s.st_mode) && S_ISDIR(d.st_mode)) {
    Fd sf = openFolderAt(staged, name.c_str()), df = openFolderAt(dest, name.c_str());
    if (!sf || !df) return false;
    for (const std::string &child : namesIn(sf.fd))
      if (!mayPlace(sf.fd, df.fd, child)) return false;
    return true;
  }
  return S_ISREG(s.st_mode) && S_ISREG(d.st_mode);
}

// A rename cannot merge folders, so where the destination already has the folder its children are
// moved one by one. Otherwise a single rename moves a file or a whole subtree. Relies on mayPlace
// having accepted the name.
bool place(int staged, int dest, const std::string &name) {
  struct stat d{};
  if (::fstatat(dest, name.c_str(), &d, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(d.st_mode)) {
    Fd sf = openFolderAt(staged, name.c_str()), df = openFolderAt(dest, name.c_str());
    if (!sf || !df) return false;
    bool ok = true;
    for (const std::string &child : namesIn(sf.fd)) ok = place(sf.fd, df.fd, child) && ok;
    return ok;
  }
  return ::renameat(staged, name.c_str(), dest, name.c_str()) == 0;
}

// The staging folder beside the destination: ".<name>.unzip-XXXXXX", 0700.
std::string makeStaging(const std::string &dest) {
  // For "/a/b" the pattern is "/a/.b.unzip-XXXXXX". Being beside the destination keeps the staging
  // folder on the same file system in the usual case, which renaming needs. mkdtemp writes the
  // final name into the buffer, hence the mutable copy with its own NUL.
  std::string pattern = parentOf(dest) + "/." + leafOf(dest) + ".unzip-XXXXXX";
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back(0);
  return ::mkdtemp(text.data()) ? std::string(text.data()) : std::string();
}

// The one unpacking routine. placed gets the top-level names that reached
// the destination; why, the reason of a refusal.
long unpackOrRefuse(const Limits &limits, const char *archive, const char *destination,
                    std::vector<std::string> *placed, std::string &why) {
  if (!archive || !destination || !*destination) return (why = "no archive or folder was named"), 1;
  if (!available()) return (why = "the zip library cannot be loaded"), 1;
  const std::string dest = withoutTrailingSlashes(destination);
  struct stat ds{};
  // stat follows links, so a destination that is itself a link to a folder counts as an existing
  // folder and is merged into.
  const bool destExists = ::stat(dest.c_str(), &ds) == 0;
  if (destExists && !S_ISDIR(ds.st_mode)) return (why = dest + " is not a folder"), 1;
  unzFile uf = mz().unzOpen64(archive);
  if (!uf) return (why = "it cannot be read as a zip archive (missing or damaged)"), 1;
  std::vector<Entry> entries;
  // The whole directory is judged before the staging folder is made, so a refused name or type
  // leaves nothing on disk to remove.
  if (!survey(uf, limits, entries, why)) {
    mz().unzClose(uf);
    return 1;
  }
  const std::string staging = makeStaging(dest);
  if (staging.empty()) {
    mz().unzClose(uf);
    return (why = "no folder can be made beside " + dest), 1;
  }
  bool ok = true;
  {
    // The inner block closes the staging descriptor and the one kept in LastFolder before the tree
    // is renamed or removed.
    Fd stagingFd(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ok = static_cast<bool>(stagingFd);
    uint64_t total = 0;
    std::vector<char> buffer(kChunk);
    LastFolder last;
    for (size_t i = 0; ok && i < entries.size(); ++i)
      ok = writeEntry(uf, stagingFd.fd, entries[i], limits, total, buffer, last, why);
    if (ok) why.clear();
  }
  mz().unzClose(uf);
  // mkdtemp makes the folder with mode 0700, so it is opened up to 0755 before it takes the
  // destination's name.
  if (ok && !destExists) {
    // The staged tree becomes the destination in one step.
    ok = ::chmod(staging.c_str(), 0755) == 0 && ::rename(staging.c_str(), dest.c_str()) == 0;
    if (ok && placed) {
      Fd d(::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (d) *placed = namesIn(d.fd);
    }
    if (ok) return 0;
  } else if (ok) {
    Fd s(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    Fd d(::open(dest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ok = s && d;
    // Listed before anything moves, since the names leave the staging folder as they are placed.
    // The same list later becomes the caller's placed.
    const std::vector<std::string> top = ok ? namesIn(s.fd) : std::vector<std::string>();
    for (const std::string &name : top) ok = ok && mayPlace(s.fd, d.fd, name);
    if (!ok) why = "an entry would replace a link or a different kind of item in " + dest;
    for (const std::string &name : top) ok = ok && place(s.fd, d.fd, name);
    if (ok && placed) *placed = top;
  }
  // why is empty here when the entries were written but a later step failed; a reason already
  // given by writeEntry or the check above is kept.
  if (!ok && why.empty()) why = "its entries cannot be moved into " + dest;
  // Needed after success too: merged folders leave their emptied staging copies behind.
  removeTree(staging);
  return ok ? 0 : 1;
}

// As unpackOrRefuse, posting one error that names the archive and the reason.
long unpack(const Limits &limits, const char *archive, const char *destination, std::vector<std::string> *placed) {
  std::string why;
  const long r = unpackOrRefuse(limits, archive, destination, placed, why);
  if (r != 0) error("zelzlib: %s was not unpacked: %s", archive ? archive : "(no archive)", why.c_str());
  return r;
}

// ---- zipping

struct Writer {
  zipFile zf = nullptr;
  // Identity of the temporary archive. When it is written inside the folder being zipped, addTree
  // would otherwise meet it and read the file that is growing from that very reading.
  dev_t skipDev = 0;
  ino_t skipIno = 0;  // the archive being written
  std::vector<char> buffer = std::vector<char>(kChunk);
};

zip_fileinfo infoFor(const struct stat &st) {
  zip_fileinfo zi{};
  std::tm t{};
  const time_t when = st.st_mtime;
  ::localtime_r(&when, &t);
  zi.tmz_date.tm_sec = static_cast<uInt>(t.tm_sec);
  zi.tmz_date.tm_min = static_cast<uInt>(t.tm_min);
  zi.tmz_date.tm_hour = static_cast<uInt>(t.tm_hour);
  zi.tmz_date.tm_mday = static_cast<uInt>(t.tm_mday);
  zi.tmz_date.tm_mon = static_cast<uInt>(t.tm_mon);
  // tm counts years from 1900 while minizip wants the full year: 124 becomes 2024. The month stays
  // 0 to 11 in both.
  zi.tmz_date.tm_year = static_cast<uInt>(t.tm_year + 1900);
  // Puts the file type and permissions where typeOf looks for them: 0100644 is 0x81A4 and is
  // stored as 0x81A40000.
  zi.external_fa = static_cast<uLong>(st.st_mode & (S_IFMT | 0777)) << 16;
  return zi;
}

bool addFile(Writer &w, int dirfd, const std::string &name, const std::string &entry, const struct stat &st) {
  Fd in(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!in) return false;
  const zip_fileinfo zi = infoFor(st);
  // minizip has to be told when the entry is opened that it needs 64-bit sizes. 4294967295 bytes
  // is the first size that sets the flag, as 32-bit fields reserve that value.
  const int zip64 = st.st_size >= 0xffffffffLL ? 1 : 0;
  if (mz().zipOpenNewFileInZip4_64(w.zf, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0,
                              kMadeByUnix, 0, zip64) != ZIP_OK)
    return false;
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in.fd, w.buffer.data(), w.buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    if (mz().zipWriteInFileInZip(w.zf, w.buffer.data(), static_cast<unsigned>(n)) != ZIP_OK) {
      ok = false;
      break;
    }
  }
  // The close comes first in the condition so that it runs even after a failed read or write.
  return mz().zipCloseFileInZip(w.zf) == ZIP_OK && ok;
}

bool addFolderEntry(Writer &w, const std::string &entry, const struct stat &st) {
  const zip_fileinfo zi = infoFor(st);
  return mz().zipOpenNewFileInZip4_64(w.zf, entry.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, -MAX_WBITS,
                                 DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0, 0) == ZIP_OK &&
         mz().zipCloseFileInZip(w.zf) == ZIP_OK;
}

// Links inside the folder are left out, never followed.
bool addTree(Writer &w, int dirfd, const std::string &prefix, const std::string &shown) {
  // prefix is the path inside the archive and ends in a slash; shown is the path on disk and
  // serves only the message about skipped items. One folder descriptor stays open per level of
  // depth.
  for (const std::string &name : namesIn(dirfd)) {
    struct stat st{};
    if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (st.st_dev == w.skipDev && st.st_ino == w.skipIno) continue;
    if (S_ISDIR(st.st_mode)) {
      Fd sub = openFolderAt(dirfd, name.c_str());
      if (!sub || !addFolderEntry(w, prefix + name + "/", st) ||
          !addTree(w, sub.fd, prefix + name + "/", shown + "/" + name))
        return false;
    } else if (S_ISREG(st.st_mode)) {
      if (!addFile(w, dirfd, name, prefix + name, st)) return false;
    } else {
      cpost("zelzlib: %s/%s is not a plain file or folder (a link?), left out of the archive\n", shown.c_str(),
            name.c_str());
    }
  }
  return true;
}

// Writes the archive under a temporary name beside it, renamed when whole;
// without replace an archive already there is never replaced (the whole
// one is linked into place, which fails when the name is taken). The source
// (a file or folder) is stored under its own name.
long zipTo(const char *source, const std::string &archive, bool replace = true) {
  if (!source || !*source || archive.empty() || !available()) return 1;
  const std::string src = withoutTrailingSlashes(source);
  struct stat st{};
  // lstat refuses a source that is itself a link.
  if (::lstat(src.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) return 1;
  std::string temp = archive + ".partXXXXXX";
  std::vector<char> text(temp.begin(), temp.end());
  text.push_back(0);
  const int tfd = ::mkstemp(text.data());
  if (tfd < 0) return 1;
  temp = text.data();
  Writer w;
  struct stat ts{};
  ::fstat(tfd, &ts);
  ::close(tfd);
  // minizip opens the file again by name and truncates it, which keeps the inode, so the identity
  // taken here stays right while the archive is written.
  w.skipDev = ts.st_dev;
  w.skipIno = ts.st_ino;
  w.zf = mz().zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
  bool ok = w.zf != nullptr;
  const std::string top = leafOf(src);
  if (ok && S_ISDIR(st.st_mode)) {
    Fd folder(::open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    ok = folder && addFolderEntry(w, top + "/", st) && addTree(w, folder.fd, top + "/", src);
  } else if (ok) {
    Fd parent(::open(parentOf(src).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ok = parent && addFile(w, parent.fd, top, top, st);
  }
  // zipClose writes the central directory, without which the archive cannot be read, so its
  // failure counts as a failure of the whole. It runs after earlier errors as well, to release the
  // handle.
  if (w.zf && mz().zipClose(w.zf, nullptr) != ZIP_OK) ok = false;
  // mkstemp creates the file with mode 0600.
  ok = ok && ::chmod(temp.c_str(), 0644) == 0;
  if (ok && replace) {
    ok = ::rename(temp.c_str(), archive.c_str()) == 0;
  } else if (ok) {
    // link fails when the archive name exists, with no gap between test and creation. Afterwards
    // the temporary name is dropped and the data lives on under the archive name.
    ok = ::link(temp.c_str(), archive.c_str()) == 0;
    ::unlink(temp.c_str());
  }
  if (!ok) ::unlink(temp.c_str());
  return ok ? 0 : 1;
}

// ---- the messages

void *answer(long code) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(code)); }

void *getfilelist(Zelzlib *, const char *archive) {
  unzFile uf = archive && available() ? mz().unzOpen64(archive) : nullptr;
  if (!uf) return nullptr;
  std::vector<t_atom> names;
  std::vector<char> name(65537);
  bool ok = true;
  int r = mz().unzGoToFirstFile(uf);
  for (; r == UNZ_OK; r = mz().unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    if (mz().unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
        UNZ_OK) {
      ok = false;
      break;
    }
    t_atom a{};
    atom_setobj(&a, string_new(name.data()));
    names.push_back(a);
  }
  mz().unzClose(uf);
  // Without any entries the first step may end in another code than the end of the list; that is
  // answered with an empty list, not a failure.
  ok = ok && (r == UNZ_END_OF_LIST_OF_FILE || names.empty());
  if (!ok) {
    // No array owns the strings yet, so they are released one by one. Once the flag below is set,
    // they go with the array.
    for (t_atom &a : names) object_free(atom_getobj(&a));
    return nullptr;
  }
  t_atomarray *list = atomarray_new(static_cast<long>(names.size()), names.empty() ? nullptr : names.data());
  if (list) atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
  return list;
}

void *getfiledata(Zelzlib *x, const char *archive, const char *entry, char **data, long *size) {
  // Both results are cleared before any check, so a caller sees null and 0 after a failure.
  if (data) *data = nullptr;
  if (size) *size = 0;
  if (!archive || !entry || !data || !size || !available()) return answer(1);
  unzFile uf = mz().unzOpen64(archive);
  if (!uf) return answer(1);
  std::vector<char> bytes;
  bool ok = mz().unzLocateFile(uf, entry, 1) == UNZ_OK && mz().unzOpenCurrentFile(uf) == UNZ_OK;
  if (ok) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
      const int n = mz().unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      // Tested before the bytes are added, and against the real inflated length, so memory use
      // does not depend on the size the entry claims.
      if (bytes.size() + static_cast<size_t>(n) > x->limits.entryDataBytes) {
        ok = false;
        break;
      }
      bytes.insert(bytes.end(), buffer.data(), buffer.data() + n);
    }
    ok = mz().unzCloseCurrentFile(uf) == UNZ_OK && ok;
  }
  mz().unzClose(uf);
  if (!ok) return answer(1);
  // An empty entry still gets a block of one byte, so success always means a non-null pointer,
  // with a size of 0. The block belongs to the caller; nothing here keeps it.
  auto *block = static_cast<char *>(sysmem_newptr(static_cast<t_ptr_size>(std::max<size_t>(bytes.size(), 1))));
  if (!block) return answer(1);
  if (!bytes.empty()) std::memcpy(block, bytes.data(), bytes.size());
  *data = block;
  *size = static_cast<long>(bytes.size());
  return answer(0);
}

void *unzipMessage(Zelzlib *x, const char *archive, const char *destination) {
  return answer(unpack(x->limits, archive, destination, nullptr));
}

void *zipext(Zelzlib *, const char *source, const char *destination, const char *extension) {
  if (!destination) return answer(1);
  // The extension is appended as given, without adding a dot: "/a/b" with ".zip" gives "/a/b.zip".
  // An archive already there makes the message fail, unlike zip and zelzip, which replace it.
  return answer(zipTo(source, std::string(destination) + (extension ? extension : ""), false));
}

void *zelzip(Zelzlib *, const char *source, const char *archive) {
  // The test comes first because a std::string must not be built from a null pointer.
  return answer(archive ? zipTo(source, archive) : 1);
}

void *zipMessage(Zelzlib *, const char *source, const char *archive) {
  return answer(archive ? zipTo(source, archive) : 1);
}

// The first ".zelproj" file below the placed items, nearest first.
bool findProject(const std::string &dest, const std::vector<std::string> &placed, std::string &folder,
                 std::string &file) {
  std::vector<std::string> level;
  for (const std::string &p : placed) level.push_back(dest + "/" + p);
  std::vector<std::string> files;
  // Goes level by level, so a project near the top wins over a deeper one. lstat keeps links out
  // of the search, which also means it cannot loop.
  while (!level.empty()) {
    std::vector<std::string> next;
    for (const std::string &path : level) {
      struct stat st{};
      if (::lstat(path.c_str(), &st) != 0) continue;
      if (S_ISREG(st.st_mode)) {
        const std::string leaf = leafOf(path);
        // The leaf must be longer than the 8 characters of ".zelproj", so a file named only that
        // does not count. The comparison is case-sensitive.
        if (leaf.size() > 8 && leaf.compare(leaf.size() - 8, 8, ".zelproj") == 0) {
          folder = parentOf(path);
          file = leaf;
          return true;
        }
      } else if (S_ISDIR(st.st_mode)) {
        Fd d(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (d)
          for (const std::string &child : namesIn(d.fd)) next.push_back(path + "/" + child);
      }
    }
    level.swap(next);
  }
  return false;
}

void *unzelzip(Zelzlib *x, const char *archive, const char *destination, char *projectName, short *folderId) {
  if (projectName) projectName[0] = 0;
  if (folderId) *folderId = 0;
  std::vector<std::string> placed;
  if (unpack(x->limits, archive, destination, &placed) != 0) return answer(1);
  std::string folder, file;
  if (findProject(withoutTrailingSlashes(destination), placed, folder, file)) {
    if (projectName) {
      // projectName must have room for 2048 bytes. strncpy leaves no NUL when the name fills all
      // 2047, so the last byte is set by hand.
      std::strncpy(projectName, file.c_str(), 2047);
      projectName[2047] = 0;
    }
    char name[MAX_PATH_CHARS] = "";
    short id = 0;
    // An empty name after the call means that the whole path was taken as a folder. Otherwise the
    // id stays 0, while the answer is still success, as it is when no project is found.
    if (folderId && path_frompathname(folder.c_str(), &id, name) == 0 && !name[0]) *folderId = id;
  }
  return answer(0);
}

void *zelzlibNew() {
  auto *x = static_cast<Zelzlib *>(object_alloc(g_class));
  if (x) x->limits = limits();
  return x;
}

}  // namespace

// The values are matched to the fields of Limits by position, so a change to the order of its
// fields has to be followed here.
Limits defaultLimits() { return Limits{2048 * kMiB, 65536, 500, 8 * kMiB, 16 * kMiB}; }

Limits limits() {
  std::lock_guard<std::mutex> hold(g_limitsLock);
  return g_limits;
}

void setLimits(const Limits &l) {
  std::lock_guard<std::mutex> hold(g_limitsLock);
  g_limits = l;
}

void registerClass() {
  // Makes a second call harmless; g_class is set last, once the class is complete.
  if (g_class) return;
  // No free routine is given, so a field of Zelzlib that needs a destructor would never have it
  // run.
  t_class *c = class_new("zelzlib", zel::asMethod(zelzlibNew), nullptr, sizeof(Zelzlib), nullptr, 0);
  class_addmethod(c, zel::asMethod(getfilelist), "getfilelist", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getfiledata), "getfiledata", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(unzipMessage), "unzip", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(zipext), "zipext", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(zelzip), "zelzip", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(unzelzip), "unzelzip", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(zipMessage), "zip", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace zel::zlib
