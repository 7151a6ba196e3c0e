// Creating, copying, merging and moving folders named by a path id and a
// name. A whole-folder copy without merging is one platform copy; merging,
// or copying without sub-folders, walks a listing of the source.

#include <cstring>
#include <string>

#include "kernel/files/path_file_internal.h"
#include "kernel/files/path_folder_internal.h"
#include "kernel/files/path_internal.h"
#include "kernel/sys/fileutil_internal.h"
#include "zel/fileutil.h"

using namespace zel::files;

namespace {

bool inSkipList(const char *name, long count, const t_atom *skip) {
  for (long i = 0; skip && i < count; ++i)
    if (skip[i].a_type == atomtype_sym && skip[i].a_w.w_sym && !std::strcmp(skip[i].a_w.w_sym->s_name, name))
      return true;
  return false;
}

short copyFolder(short src, short dstparent, const char *name, short recursive, short *newpath, short merge,
                 long skipcount, const t_atom *skip, short outermost);

// Copies the items of the listing of from into target, folders too when
// recursive. outermost is the folder the whole copy goes to: when it lies
// in the source, the walk meets it and must not copy it into itself.
// Every item is tried; the first failure is the result.
short copyItems(short from, short target, short recursive, short merge, long skipcount, const t_atom *skip,
                short outermost) {
  t_folderstate *x = path_openfolder_flags(from, PATH_LIST_PACKAGESASFOLDERS | PATH_LIST_LINKSASTHEYARE);
  if (!x) return -1;
  short first = 0;
  FileRef item;
  while (path_foldernextfileref(x, item)) {
    const char *name = item.name ? item.name->s_name : "";
    if (inSkipList(name, skipcount, skip)) continue;
    short err = 0;
    if (item.flags & FILEREF_FOLDER) {
      if (!recursive) continue;
      short sub = 0, made = 0;
      if (path_getpath(from, name, &sub) != 0)
        err = -1;
      else if (sub != outermost)
        err = copyFolder(sub, target, name, recursive, &made, merge, skipcount, skip, outermost);
    } else {
      err = path_copyfile(from, name, target, name);
    }
    if (err && !first) first = err;
  }
  path_closefolder(x);
  return first;
}

short copyFolder(short src, short dstparent, const char *name, short recursive, short *newpath, short merge,
                 long skipcount, const t_atom *skip, short outermost) {
  if (newpath) *newpath = 0;
  if (recursive && !merge) return cocoa_utils_path_copyfolder(src, dstparent, name, newpath, skipcount, skip, 0);
  short target = 0;
  short err = merge ? path_createfolder(dstparent, name, &target) : path_docreatefolder(dstparent, name, &target, 1);
  if (err) return err;
  if (target != src) err = copyItems(src, target, recursive, merge, skipcount, skip, outermost ? outermost : target);
  if (newpath) *newpath = target;
  return err;
}

}  // namespace

namespace zel::files {

short pathobject_createfolder(PathObject &parent, const char *name, PathObject *out, bool replace) {
  if (!name || !*name) return -1;
  PathObject existing;
  if (pathobject_subfolder(parent, name, existing) == 0) {
    if (!replace) {
      if (out) *out = existing;
      return 0;
    }
    short id = pathobject_lookup(existing);
    std::string native;
    if (childNative(parent, name, native) && zel::fileutil::removeItem(native) == 0 && id) {
      path_removechildren(&g_path_pathlist_search, id, 1);
      path_remove(&g_path_pathlist_search, id, 0);
    }
  }
  if (int err = platform::makeFolder(parent.folder, name)) return (short)err;
  PathObject made;
  if (!out || pathobject_subfolder(parent, name, made) != 0) return -1;
  *out = made;
  return 0;
}

}  // namespace zel::files

extern "C" {

short path_docreatefolder(short parent, const char *name, short *newpath, short replace) {
  PathObject po, made;
  if (!path_indexlookup(parent, po) || pathobject_createfolder(po, name, &made, replace != 0) != 0) return -1;
  short id = pathobject_genpath_pack(made);
  if (!id) return -1;
  if (newpath) *newpath = id;
  return 0;
}

short path_createnewfolder(short parent, const char *name, short *newpath) {
  return path_docreatefolder(parent, name, newpath, 1);
}

short path_do_copyfolder(short src, short dstparent, const char *name, short recursive, short *newpath,
                         short merge, long skipcount, const t_atom *skip) {
  return copyFolder(src, dstparent, name, recursive, newpath, merge, skipcount, skip, 0);
}

short path_copyfolder(short src, short dstparent, const char *name, short recursive, short *newpath) {
  return path_do_copyfolder(src, dstparent, name, recursive, newpath, 0, 0, nullptr);
}

short path_mergefolder(short src, short dstparent, const char *name, short recursive, short *newpath) {
  return path_do_copyfolder(src, dstparent, name, recursive, newpath, 1, 0, nullptr);
}

short path_movefolder(short src, short dstparent, const char *name, short *newpath) {
  return cocoa_utils_path_copyfolder(src, dstparent, name, newpath, 0, nullptr, 1);
}

}  // extern "C"
