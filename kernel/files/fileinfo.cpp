// File information, dates and sizes of a file named by a folder and a name.
// Linux keeps no type or creator codes: a file's type is what the format
// table recognises, and writing type information stores nothing.

#include <cstring>

#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"

namespace zel::files {

namespace {

bool inList(t_fourcc type, const t_fourcc *types, long count) {
  for (long i = 0; i < count; ++i)
    if (types[i] == type) return true;
  return false;
}

}  // namespace

// Returns -1 and leaves info untouched when info is null or the name doesn't resolve. Otherwise
// the type already in the reference is used if it passes the list, and only a type of 0 leads to
// the format lookup with sniff.
short pathobject_getfileinfo(PathObject &po, const char *name, t_fileinfo *info,
                             const t_fourcc *types, long count, bool sniff) {
  FileRef ref;
  if (!info || pathobject_getfileref_name_doit(po, ref, name, true) != 0) return -1;
  const bool folder = (ref.flags & FILEREF_FOLDER) != 0;
  t_fourcc type = folder ? 0 : ref.type;
  const t_fourcc creator = folder ? 0 : ref.creator;
  const bool listed = types && count > 0;
  // A type outside the caller's list is dropped to 0 so that the next step looks again, this time
  // with the list. With the list {TEXT} and a reference typed KelX, type becomes 0 and
  // links::fileformat_type is asked; a listed type is kept and no lookup runs.
  if (listed && !inList(type, types, count)) type = 0;
  if (type == 0)
    type = listed ? links::fileformat_type(ref, sniff, types, count) : fileref_getfiletype(ref, sniff);
  // The alias mark wins over the folder mark: an alias that resolves to a folder gets the alias
  // flag alone here, yet can still gain the package flag below, which depends on folder and not on
  // this choice.
  uint32_t flags = ref.wasalias ? PATH_FILEINFO_ALIAS : folder ? PATH_FILEINFO_FOLDER : 0;
  // Linux has no has-bundle mark: a folder that passes the package test
  // carries it.
  if (folder && fileref_ispackage(ref)) flags |= PATH_FILEINFO_PACKAGE;
  info->type = type;
  info->creator = creator;
  info->unused = 0;
  info->flags = flags;
  return 0;
}

short pathobject_getfiledatesandsize(PathObject &po, const char *name, uint64_t *created,
                                     uint64_t *modified, uint64_t *accessed, uint64_t *size) {
  FileRef ref;
  uint64_t c = 0, m = 0, a = 0, s = 0;
  // The outputs go in the order modified, accessed, created, size, unlike this function's own
  // parameters. A mix-up would still compile, as all of them are uint64_t.
  const bool ok = pathobject_getfileref_name_doit(po, ref, name, true) == 0 &&
                  fileref_getdatesandsize(ref, &m, &a, &c, &s) == 0;
  if (created) *created = ok ? c : 0;
  if (modified) *modified = ok ? m : 0;
  if (accessed) *accessed = ok ? a : 0;
  if (size) *size = ok ? s : 0;
  return ok ? 0 : -1;
}

}  // namespace zel::files

using namespace zel::files;

extern "C" {

short path_fileinfo(const char *name, short path, t_fileinfo *info) {
  return path_extendedfileinfo(name, path, info, nullptr, 0, 1);
}

short path_getzelfiletype(const char *name, short path, t_fourcc *type) {
  static const t_fourcc kTypes[] = {fourcc("zelb"), fourcc("TEXT"), fourcc("KelX")};
  t_fileinfo info{};
  const short err = path_extendedfileinfo(name, path, &info, kTypes, 3, 1);
  if (type) *type = err == 0 ? info.type : 0;
  return err;
}

short path_setfileinfo(const char *name, short path, const t_fileinfo *info) {
  PathObject po;
  FileRef ref;
  if (!info || !path_indexlookup(path, po) || pathobject_getfileref_name_doit(po, ref, name, true) != 0)
    return -1;
  return 0;
}

short path_fileisresource(const char *, short) { return 0; }

short path_getfiledatesandsize(const char *name, short path, t_ptr_uint *created,
                               t_ptr_uint *modified, t_ptr_uint *accessed, t_ptr_uint *size) {
  PathObject po;
  if (!path_indexlookup(path, po)) {
    for (t_ptr_uint *out : {created, modified, accessed, size})
      if (out) *out = 0;
    return -1;
  }
  // No initial values are needed: the call below writes 0 through each non-null pointer when it
  // fails.
  uint64_t c, m, a, s;
  const short err = pathobject_getfiledatesandsize(po, name, &c, &m, &a, &s);
  if (created) *created = c;
  if (modified) *modified = m;
  if (accessed) *accessed = a;
  if (size) *size = s;
  return err;
}

short path_getfilemoddate(const char *name, short path, t_ptr_uint *date) {
  return path_getfiledatesandsize(name, path, nullptr, date, nullptr, nullptr);
}

short path_getfilecreationdate(const char *name, short path, t_ptr_uint *date) {
  return path_getfiledatesandsize(name, path, date, nullptr, nullptr, nullptr);
}

short path_getfilesize(const char *name, short path, t_ptr_uint *size) {
  return path_getfiledatesandsize(name, path, nullptr, nullptr, nullptr, size);
}

short path_setfilemoddate(const char *name, short path, t_ptr_uint date) {
  PathObject po;
  FileRef ref;
  if (!path_indexlookup(path, po) || pathobject_getfileref_name_doit(po, ref, name, true) != 0)
    return -1;
  return platform::refSetModified(ref.ref, date) == 0 ? 0 : -1;
}

// Answers 1 or 0 rather than an error code, so a name that can't be resolved reads as no folder. A
// folder already flagged as a package is never counted; packageflag also rules out those that only
// fileref_ispackage recognises.
short path_namesfolder(short path, const char *name, short packageflag) {
  PathObject po;
  FileRef ref;
  if (!path_indexlookup(path, po) || pathobject_getfileref_name_doit(po, ref, name, true) != 0)
    return 0;
  if (!(ref.flags & FILEREF_FOLDER) || (ref.flags & FILEREF_PACKAGE)) return 0;
  if (packageflag && fileref_ispackage(ref)) return 0;
  return 1;
}

}  // extern "C"
