// The file utilities that take path ids: the user's data folders as path
// ids, and deleting, copying and moving whole folders and removing extended
// attributes by path id and name. The work itself is the file utilities'
// (kernel/sys/fileutil_posix.cpp).

#include <string>
#include <vector>

#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/unicode_internal.h"
#include "kernel/sys/fileutil_internal.h"
#include "zel/fileutil.h"

using namespace zel::files;
namespace fu = zel::fileutil;

namespace {

// The path id of an existing folder given by its native text; 0 when none.
short folderId(const std::string &native) {
  short id = 0;
  char name[MAX_PATH_CHARS] = "";
  if (native.empty() || path_frompathname(toNfc(native).c_str(), &id, name) != 0 || name[0]) return 0;
  return id;
}

// The native path of name in the folder of path (the folder itself for an
// empty name); false when either cannot be resolved.
bool nativeOf(short path, const char *name, std::string &out) {
  PathObject po;
  if (!path_indexlookup(path, po)) return false;
  if (!name || !*name) {
    out = po.folder.path;
    return !out.empty();
  }
  return childNative(po, name, out);
}

std::vector<std::string> skipTexts(long count, const t_atom *names) {
  std::vector<std::string> texts;
  for (long i = 0; names && i < count; ++i)
    if (names[i].a_type == atomtype_sym && names[i].a_w.w_sym) texts.push_back(names[i].a_w.w_sym->s_name);
  return texts;
}

}  // namespace

extern "C" {

short cocoa_utils_appsupportfolderpath(short *path) {
  short id = folderId(platform::dataHomeFolder(false));
  if (!id) return -1;
  if (path) *path = id;
  return 0;
}

short cocoa_utils_usersharedfolderpath(short *path) {
  short id = folderId(platform::sharedDataFolder());
  if (!id) return -1;
  if (path) *path = id;
  return 0;
}

short cocoa_utils_path_deletefolder(short path, const char *name) {
  std::string native;
  if (!name || !*name || !nativeOf(path, name, native) || fu::kindOf(native) == fu::Kind::None) return 1;
  return fu::removeItem(native);
}

short cocoa_utils_path_copyfolder(short srcpath, short dstpath, const char *dstname, short *outpath,
                                  long skipcount, const t_atom *skipnames, long move) {
  if (outpath) *outpath = 0;
  std::string from, to;
  if (!nativeOf(srcpath, nullptr, from) || !dstname || !*dstname || !nativeOf(dstpath, dstname, to) ||
      fu::kindOf(from) != fu::Kind::Folder)
    return 1;
  short err = 0;
  // A folder onto itself is already there.
  if (!fu::sameItem(from, to))
    err = move ? fu::moveReplacing(from, to) : fu::copyReplacing(from, to, skipTexts(skipcount, skipnames));
  if (!err && outpath) path_getpath(dstpath, dstname, outpath);
  return err;
}

short cocoa_utils_removexattr(short path, const char *name, const char *attribute) {
  std::string native;
  if (!attribute || !nativeOf(path, name, native)) return -1;
  // Every item below a folder, a bundle folder's too; links are not entered.
  fu::removeXattr(native, attribute, true);
  return 0;
}

}  // extern "C"
