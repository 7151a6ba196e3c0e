// Deleting, renaming, overwriting, copying and moving single files named by
// a path id and a name.
//
// An overwrite never truncates its target: the source is copied into a new
// file beside the target, which is renamed over it only once the copy is
// complete, so a failure at any step leaves the old contents in place.

#include <cstring>
#include <string>

#include "kernel/files/fileops_internal.h"
#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/sys/sysfile_internal.h"
#include "zel/fileutil.h"
#include "zel/post.h"

using namespace zel::files;

namespace {

// Posts the refusal of a target that cannot be written or made.
short targetRefused(const char *target, short err) {
  if (err == -5000)
    error("%s: file is read-only", target);
  else
    error("%s: error %d creating file", target, err);
  return err;
}

bool plainName(const char *name) { return name && *name && !std::strchr(name, '/'); }

// Copies the open source into a new file beside the native target and
// renames it over the target. 0 or an error, posted.
short replaceContents(t_filehandle src, const char *source, const char *target, const std::string &native) {
  int fd = -1;
  std::string temp;
  if (short err = fileops::createBeside(native, &fd, &temp)) return targetRefused(target, err);
  t_filehandle dst = zel::sysfile::newDiskFile(fd, SYSFILE_KEEPOPEN);
  short err = dst ? (short)sysfile_spoolcopy(src, dst, 0) : -1;
  if (dst) sysfile_close(dst);
  if (err) {
    error("%s: error %d renaming file", source, -1);
    fileops::discard(fd, temp);
    return -1;
  }
  if ((err = fileops::commitOver(fd, temp, native)) != 0) error("%s: error %d renaming file", source, err);
  return err;
}

// Copies or moves one file by the file utilities; the source is taken as it
// is (a link stays a link).
short transferFile(PathObject &from, const char *name, PathObject &to, const char *newname, bool move) {
  if (name && newname && !std::strcmp(name, newname) && pathobject_equal(&from, &to)) return 0;
  FileRef ref;
  std::string dst;
  if (!name || pathobject_getfileref_name_doit(from, ref, name, false) != 0 || !childNative(to, newname, dst))
    return -1;
  const char *src = ref.ref.path.c_str();
  short err = move ? cocoa_utils_movefile(src, dst.c_str()) : cocoa_utils_copyfile(src, dst.c_str());
  if (err && move)
    error("pathobject_movefile error %d moving %s to %s", err, src, dst.c_str());
  else if (err)
    error("pathobject_copyfile error %d copying %s to %s", err, src, dst.c_str());
  return err;
}

}  // namespace

namespace zel::files {

short pathobject_copyfile(PathObject &from, const char *name, PathObject &to, const char *newname) {
  return transferFile(from, name, to, newname, false);
}

short pathobject_movefile(PathObject &from, const char *name, PathObject &to, const char *newname) {
  return transferFile(from, name, to, newname, true);
}

short path_replacementtarget(const char *target, short path, std::string &native, short *folder,
                             std::string *filename) {
  // An existing target is written where it lies (a link: at its target);
  // a new one where path_createsysfile would make it.
  PathObject po;
  FileRef ref;
  if (path_indexlookup(path, po) && pathobject_getfileref_name_doit(po, ref, target, true) == 0 &&
      !(ref.flags & FILEREF_FOLDER)) {
    native = ref.ref.path;
    if (filename) *filename = target;
    return fileops::checkWritable(native);
  }
  return path_creationtarget(target, path, native, folder, filename) ? 0 : -1;
}

}  // namespace zel::files

extern "C" {

short path_deletefile(const char *name, short path) {
  PathObject po;
  FileRef ref;
  if (path > 0 || !path_indexlookup(path, po) || !name || !*name ||
      pathobject_getfileref_name_doit(po, ref, name, false) != 0)
    return -1;
  return fileops::deleteItem(ref.ref.path) == 0 ? 0 : -1;
}

short path_renamefile(const char *name, short path, const char *newname) {
  if (path > 0 || !plainName(newname)) return -1;
  FileRef existing;
  bool taken = path == 0 ? fileref_frompath(existing, 0, newname) == 0 : path_exists(path, newname) != 0;
  if (taken) return -1;
  PathObject po;
  FileRef ref;
  if (!path_indexlookup(path, po) || !name || !*name || pathobject_getfileref_name_doit(po, ref, name, true) != 0)
    return -1;
  // A link renames its target, in the target's folder.
  std::string to = ref.ref.path.substr(0, ref.ref.path.find_last_of('/') + 1) + newname;
  return fileops::renameNoReplace(ref.ref.path, to) == 0 ? 0 : -1;
}

short path_overwritefile(const char *source, short path, const char *target, t_fourcc type) {
  if (!source || !target) return -1;
  if (!std::strcmp(source, target)) return 0;
  t_filehandle src = nullptr;
  if (short err = path_opensysfile(source, path, &src, READ_PERM)) {
    error("%s: error %d renaming file", source, err);
    return err;
  }
  std::string native, infoName;
  short infoPath = path;
  short err = path_replacementtarget(target, path, native, &infoPath, &infoName);
  if (err) {
    sysfile_close(src);
    return targetRefused(target, err);
  }
  err = replaceContents(src, source, target, native);
  sysfile_close(src);
  if (err) return err;
  t_fileinfo info;
  if ((err = path_extendedfileinfo(infoName.c_str(), infoPath, &info, nullptr, 0, 0)) != 0) return err;
  info.type = type;
  path_setfileinfo(infoName.c_str(), infoPath, &info);
  return 0;
}

short path_copyfile(short srcpath, const char *srcname, short dstpath, const char *dstname) {
  PathObject from, to;
  if (!path_indexlookup(srcpath, from) || !path_indexlookup(dstpath, to)) return -1;
  return pathobject_copyfile(from, srcname, to, dstname);
}

short path_movefile(short srcpath, const char *srcname, short dstpath, const char *dstname) {
  PathObject from, to;
  if (!path_indexlookup(srcpath, from) || !path_indexlookup(dstpath, to)) return -1;
  return pathobject_movefile(from, srcname, to, dstname) == 0 ? 0 : -1;
}

}  // extern "C"
