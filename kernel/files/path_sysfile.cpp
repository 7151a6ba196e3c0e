// Opening and creating the files that the file layer reads and writes, the
// registered existing file whose dates new files take over, resource forks
// (none on this system), and reading a named text file.

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/core/interfaces.h"
#include "kernel/files/fileops_internal.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/host/files.h"
#include "zel/post.h"
#include "zel/sysmem.h"

using namespace zel::files;

namespace {

// Turns a name and a path id into an open file handle. Ids of zero or below go through the path
// table to a native path, which fileops opens and wrapDescriptor wraps, while positive ids belong
// to collectives and go to the collective interface. Creating a file also asks existingNative()
// for a model whose dates the new file gets. The functions that hand out a handle set it to null
// first, so a caller never sees a stale one after a failure.
std::atomic<bool> g_noTypeInfo{false};

// The file whose dates new files take over (path_setexistingfile).
struct ExistingFile {
  std::mutex mutex;
  std::string name;
  short path = 0;
};

ExistingFile &existing() {
  static ExistingFile e;
  return e;
}

// The registered file's native path, or "".
std::string existingNative() {
  ExistingFile &e = existing();
  // The lock is held during the table lookup because e.name is still being read. The table takes
  // its own mutex inside this one and never calls back here, which keeps the lock order fixed.
  std::lock_guard<std::mutex> guard(e.mutex);
  PathObject po;
  FileRef ref;
  if (e.name.empty() || !path_indexlookup(e.path, po) ||
      pathobject_getfileref_name_doit(po, ref, e.name.c_str(), true) != 0)
    return "";
  return ref.ref.path;
}

// Takes over fd in either case: the handle owns it on success, and it is closed here on failure,
// so callers must not close it themselves.
short wrapDescriptor(int fd, t_filehandle *f) {
  *f = zel::sysfile::newDiskFile(fd, 0);
  if (*f) return 0;
  zel::sysfile::diskClose(fd);
  return -1;
}

}  // namespace

namespace zel::files {

// Joins with exactly one slash where the folder text has one or none at its end: "/tmp" and "a"
// give "/tmp/a", "/" and "a" give "/a". Names that would climb out of the folder are refused, and
// out is then left untouched.
bool childNative(const PathObject &folder, const char *name, std::string &out) {
  if (!name || !*name || folder.folder.empty() || path_text_climbsout(name)) return false;
  out = folder.folder.path;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return true;
}

bool path_creationtarget(const char *name, short path, std::string &native, short *folder, std::string *filename) {
  if (!name || !*name) return false;
  char own[MAX_PATH_CHARS];
  const char *file = name;
  short where = path;
  // The default path may be given an absolute path text.
  if ((path == 0 || path == path_getdefault()) && path_frompotentialpathname(name, &where, own) == 0 && own[0])
    file = own;
  else
    where = path;
  PathObject po;
  // Collective ids are refused, since nothing can be created inside one here. The optional outputs
  // below are written only on success.
  if (where > 0 || !path_indexlookup(where, po) || !childNative(po, file, native)) return false;
  if (folder) *folder = po.id;
  if (filename) *filename = file;
  return true;
}

}  // namespace zel::files

extern "C" {

short path_opensysfile(const char *name, short path, t_filehandle *f, short perm) {
  if (!f) return -1;
  *f = nullptr;
  if (path > 0) {
    void *file = nullptr;
    // Success without a file counts as failure, and a file returned along with an error is closed
    // below so that it does not leak.
    if (zel::get_xpcoll_interface()->xpcoll_openfile(name, path, &file, perm) == 0 && file) {
      *f = static_cast<t_filehandle>(file);
      return 0;
    }
    if (file) sysfile_close(static_cast<t_filehandle>(file));
    return -1;
  }
  PathObject po;
  FileRef ref;
  if (!name || !*name || !path_indexlookup(path, po) || pathobject_getfileref_name_doit(po, ref, name, true) != 0)
    return -1;
  if (ref.flags & FILEREF_FOLDER) return -1;
  int fd = -1;
  if (fileops::openFile(ref.ref.path, perm, &fd) != 0) return -1;
  return wrapDescriptor(fd, f);
}

short path_createsysfile(const char *name, short path, t_fourcc type, t_filehandle *f) {
  (void)type;  // no type information on this system
  if (!f) return -1;
  *f = nullptr;
  std::string native;
  if (!path_creationtarget(name, path, native, nullptr, nullptr)) return -1;
  int fd = -1;
  bool created = false;
  if (short err = fileops::openOrCreate(native, &fd, &created)) return err;
  // Only a file made by this call takes over the model's dates; one that was already there keeps
  // its own. An empty model, from no registration or a file that is not found, skips the copy.
  if (created) {
    std::string model = existingNative();
    if (!model.empty()) fileops::copyTimes(fd, model);
  }
  return wrapDescriptor(fd, f);
}

// Only the name and path id are stored, and the file is looked up anew at each creation, so it
// need not exist yet. A null or empty name ends the registration.
void path_setexistingfile(const char *name, short path) {
  ExistingFile &e = existing();
  std::lock_guard<std::mutex> guard(e.mutex);
  if (name && *name) {
    e.name.assign(name, strnlen(name, MAX_PATH_CHARS - 1));
    e.path = path;
  } else {
    e.name.clear();
    e.path = 0;
  }
}

short path_openresfile(const char *, short, short *refnum, short) {
  if (refnum) *refnum = 0;
  return -1;
}

short path_openressysfile(const char *, short path, t_filehandle *f, short) {
  if (!f) return -1;
  *f = nullptr;
  // The handle made below carries the collective's id where a descriptor would stand, so it must
  // not be closed as one; hence SYSFILE_KEEPOPEN.
  if (path <= 0) return -1;
  // A collective's resources are its own: the file only names the volume.
  *f = zel::sysfile::newDiskFile(path, SYSFILE_KEEPOPEN);
  return *f ? 0 : -1;
}

short path_createressysfile(const char *, short, t_fourcc, t_filehandle *f) {
  if (f) *f = nullptr;
  return -1;
}

// Returns 0 or 1, not the -1 used elsewhere here. On success the caller owns *h; on failure
// neither *h nor *size is written.
short readtohandle(const char *name, short path, char ***h, long *size) {
  t_filehandle f = nullptr;
  if (path_opensysfile(name, path, &f, READ_PERM) != 0) {
    error("%s: can't open", name ? name : "");
    return 1;
  }
  t_ptr_size length = 0;
  // An unknown length is no error: the handle starts empty and the read is still tried.
  if (sysfile_geteof(f, &length) != 0) length = 0;
  t_handle text = sysmem_newhandle(length);
  short result = 0;
  if (!text) {
    error("Not enough memory to open %s", name);
    result = 1;
  } else if (sysfile_readtextfile(f, text, 0, TEXT_LB_NATIVE) != 0) {
    error("%s: read failed", name);
    sysmem_freehandle(text);
    result = 1;
  } else {
    // The size is taken from the handle after reading, not from the file length, and before the
    // handle may be freed for a caller that passed no h.
    if (size) *size = (long)sysmem_handlesize(text);
    if (h)
      *h = text;
    else
      sysmem_freehandle(text);
  }
  sysfile_close(f);
  return result;
}

}  // extern "C"

namespace zel::files {

// Relaxed order is enough because the flag guards no other data.
void setNoTypeInfo(bool on) { g_noTypeInfo.store(on, std::memory_order_relaxed); }
bool noTypeInfo() { return g_noTypeInfo.load(std::memory_order_relaxed); }

}  // namespace zel::files
