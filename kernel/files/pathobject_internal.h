// Path objects (the path table's record of a folder) and file references
// (one resolved file or folder with what is cached about it), for the kernel
// files that work below path ids: folder listings, file operations, the
// search-path cache. Not part of the host API.
//
// A path object whose text is cached always has its key: the native text
// reversed and in lower case, as a symbol. Two records of the same folder
// have equal keys; equal keys are confirmed by the folders' identity on disk,
// so folders whose names differ only in case stay apart.
#pragma once

#include <cstdint>
#include <string>

#include "kernel/files/platform_internal.h"
#include "zel/host/files.h"  // fourcc
#include "zel/path.h"

namespace zel::files {

struct PathObject {
  short id = 0;              // 0 while not (known to be) in the table
  platform::FsRef folder;    // the folder on disk
  std::string text;          // native text (style 1, type 5); empty until computed
  t_symbol *key = nullptr;   // set with text
};

// File reference flags.
enum : uint64_t {
  FILEREF_FOLDER = 1,
  FILEREF_PACKAGE = 2,
  FILEREF_TYPEFINAL = 4,
};

// Package states.
enum : uint64_t { FILEREF_PKG_UNTESTED = 0, FILEREF_PKG_YES = 1, FILEREF_PKG_NO = 2 };

struct FileRef {
  uint64_t flags = 0;
  short folder = 0;            // id of the folder holding the object, 0 until known
  platform::FsRef ref;         // the object (after alias resolution)
  t_symbol *name = nullptr;
  t_fourcc type = 0;
  t_fourcc creator = 0;
  uint64_t packagestate = FILEREF_PKG_UNTESTED;
  uint64_t created = 0, modified = 0, accessed = 0;  // seconds since 1904
  uint64_t size = 0;
  bool wasalias = false;       // the name given was a link that was followed
};

// ---- File references ----

// Fills out from a platform reference. cat (may be null) is what a folder
// listing already read; name and parent are optional.
short fileref_fromfsref_catinfo_doit(FileRef &out, const platform::FsRef &ref,
                                     const platform::CatInfo *cat, const char *name,
                                     PathObject *parent, bool resolve);
// The reference of an absolute path text (any accepted form).
short fileref_fromstring_impl(FileRef &out, const char *text, bool resolve);
// Path 0: name is an absolute text; negative: name in that folder.
short fileref_frompath(FileRef &out, short path, const char *name);
// The reference of name in the folder, or of the folder for an empty name.
short pathobject_getfileref_name_doit(PathObject &folder, FileRef &out, const char *name,
                                      bool resolve);
// Replaces a link by its target; wasalias 0 when it is none.
short fileref_resolvealias(FileRef &ref, bool chain, bool &isfolder, bool &wasalias);
short fileref_getname(FileRef &ref, char *out);
long fileref_ispackage(FileRef &ref);
t_fourcc fileref_getfiletype(FileRef &ref, bool sniff);
short fileref_getdatesandsize(FileRef &ref, uint64_t *modified, uint64_t *accessed,
                              uint64_t *created, uint64_t *size);

// ---- Path objects ----

// The program's own absolute text of the folder; caches native text and key.
short pathobject_tostring(PathObject &po, char *out);
// The folder's own name.
short pathobject_getname(PathObject &po, char *out);
t_symbol *pathobject_revlowerhash(const char *text);
// Same folder; may fill or refresh the caches of both.
long pathobject_equal(PathObject *a, PathObject *b);
// The folder's id in the table, or 0 (stored in po when found).
short pathobject_lookup(PathObject &po);
// Registers the folder (without looking for it first): its id or 0.
short path_newfrompathobject(PathObject &po);
// The folder's id: its own, found, or newly registered (one scan and
// registration under one hold of the table lock, so one folder gets one id
// even when threads race).
short pathobject_genpath_pack(PathObject &po);
// The existing sub-folder name of po (a link is followed).
short pathobject_subfolder(PathObject &po, const char *name, PathObject &sub);
short path_getpath_pack(short path, const char *name, short *outpath);
// Splits an existing path into its folder and name (empty for a folder).
short pathobject_parse(const char *text, PathObject &out, char *name, long flags);
short pathobject_getfileinfo(PathObject &po, const char *name, t_fileinfo *info,
                             const t_fourcc *types, long count, bool sniff);
short pathobject_getfiledatesandsize(PathObject &po, const char *name, uint64_t *created,
                                     uint64_t *modified, uint64_t *accessed, uint64_t *size);
// A path object for a folder given by its real path (not registered).
bool pathobject_fromreal(const std::string &real, PathObject &out);

}  // namespace zel::files
