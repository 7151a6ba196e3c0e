// The operations that take a path id: sub-folders, absolute texts, parsing
// texts back into ids, existence, dates, platform references, deletion of
// folders and the default path. Each works on a private copy of the table's
// record (path_indexlookup), never on the shared record.

#include <cstring>
#include <string>

#include "kernel/core/interfaces.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "zel/stringutils.h"
#include "zel/sysmem.h"

using namespace zel::files;

namespace {

// Translates between path ids, folders and path texts. A typical call looks its id up into a
// PathObject, works on the folder through the platform functions and, where it returns a path,
// gets the id from pathobject_genpath_pack, for which 0 means failure. path_topotentialname builds
// the texts for path_topathname and path_topotentialunicodename. Positive ids are collections and
// take their own branch in path_exists and path_extendedfileinfo. The default path is a shared
// list that path_setdefault replaces whole.
bool endsWithSep(const char *text) {
  const size_t n = std::strlen(text);
  return n && path_issep(text[n - 1]);
}

// The default list is already what setting the path without sub-folders
// builds: one fresh link for it. Every box made sets the default and puts it
// back, so building and retiring an equal list each time is passed over.
// Only the main thread changes the list, so its reader needs no hold.
bool defaultIsAlready(short path, short subfolders) {
  // This comparison knows only the list of one link, so a request with sub-folders always counts
  // as different.
  if (subfolders) return false;
  const t_pathlink *head = pathlist_first(&g_path_pathlist_default);
  return head && head->pl_path == path && head->pl_root == path && head->pl_parent == 0 && head->pl_mark == 0 &&
         head->pl_subfolders == 0 && !pathlink_next(head);
}

}  // namespace

extern "C" {

short path_getpath(short path, const char *name, short *outpath) {
  return path_getpath_pack(path, name, outpath);
}

short path_createfolder(short path, const char *name, short *outpath) {
  PathObject po, sub;
  if (!name || !*name || !path_indexlookup(path, po)) return -1;
  // A folder that already exists is a success, not an error. After making a new one the lookup is
  // repeated, because sub is filled only by pathobject_subfolder.
  if (pathobject_subfolder(po, name, sub) != 0) {
    if (platform::makeFolder(po.folder, name) != 0 || pathobject_subfolder(po, name, sub) != 0)
      return -1;
  }
  const short id = pathobject_genpath_pack(sub);
  if (!id) return -1;
  if (outpath) *outpath = id;
  return 0;
}

// With check set, the name must exist in the folder; without it, the text may name something still
// to be made. The buffer must hold MAX_PATH_CHARS.
short path_topotentialname(short path, const char *name, char *text, short check) {
  if (!text) return -1;
  // Emptied before the first lookup, so a refused id or name leaves an empty string instead of old
  // contents.
  text[0] = 0;
  PathObject po;
  char folder[MAX_PATH_CHARS];
  if (!path_indexlookup(path, po) || pathobject_tostring(po, folder) != 0) return -1;
  // Without a name the result is the folder itself, and check plays no part.
  if (!name || !*name) {
    std::strcpy(text, folder);
    return 0;
  }
  // A name stands for something inside the folder.
  if (path_text_climbsout(name)) return -1;
  if (check) {
    FileRef ref;
    if (pathobject_getfileref_name_doit(po, ref, name, false) != 0) return -1;
  }
  std::string joined = folder;
  // The folder "/a/b" needs a separator before "c", but the root "/" already ends in one and would
  // otherwise give "//c".
  if (!endsWithSep(folder)) joined += '/';
  joined += name;
  return path_nameconform(joined.c_str(), text, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) == 0 ? 0 : -1;
}

short path_topathname(short path, const char *name, char *text) {
  return path_topotentialname(path, name, text, 1);
}

short path_frompathname(const char *text, short *path, char *name) {
  if (!text || !*text) return -1;
  PathObject po;
  char own[MAX_PATH_CHARS] = "";
  // own starts empty, so name comes out empty if the parse finds no file part. Both outputs are
  // written only once an id exists.
  if (pathobject_parse(text, po, own, 0) != 0) return -1;
  const short id = pathobject_genpath_pack(po);
  if (!id) return -1;
  if (path) *path = id;
  if (name) std::strcpy(name, own);
  return 0;
}

short path_getname(short path, char *name, short *parent) {
  PathObject po;
  char own[MAX_PATH_CHARS];
  if (!path_indexlookup(path, po) || pathobject_getname(po, own) != 0) return -1;
  // A volume root has no folder above it and is reported as its own parent. For other folders the
  // parent needs an id of its own, and failing to get one fails the whole call.
  short up = po.id;
  if (!platform::refIsVolumeRoot(po.folder)) {
    PathObject p;
    if (!platform::refParent(po.folder, p.folder) || !(up = pathobject_genpath_pack(p))) return -1;
  }
  if (name) std::strcpy(name, own);
  if (parent) *parent = up;
  return 0;
}

// Answers 1 or 0, unlike its neighbours, where 0 means success. A collection with a null name
// counts as not existing.
short path_exists(short path, const char *name) {
  if (path > 0) {
    t_object *coll = zel::get_xpcoll_interface()->xpcoll_fromvolid(path);
    return coll && name && zel::get_xpcoll_interface()->xpcoll_getnamedentry(coll, name) ? 1 : 0;
  }
  PathObject po;
  platform::FsRef ref;
  platform::CatInfo cat;
  if (!path_indexlookup(path, po)) return 0;
  return platform::refChild(po.folder, name, false, ref) && platform::refCatInfo(ref, cat) ? 1 : 0;
}

short path_getmoddate(short path, t_ptr_uint *date) {
  PathObject po;
  platform::CatInfo cat;
  // The lookup must come first, as it fills po.folder. On failure the date is set to 0 as well as
  // -1 being returned.
  const bool ok = path_indexlookup(path, po) && platform::refCatInfo(po.folder, cat);
  if (date) *date = ok ? cat.modified : 0;
  return ok ? 0 : -1;
}

short path_tofsref(short path, const char *name, t_fsref *ref) {
  PathObject po;
  platform::FsRef r;
  if (!ref || !path_indexlookup(path, po) || !platform::refChild(po.folder, name, false, r)) return -1;
  // The test is >= because strcpy also writes the terminator: 8 bytes of space take a path of 7
  // characters, not 8.
  if (r.path.size() >= sizeof ref->fsr_path) return -1;
  std::strcpy(ref->fsr_path, r.path.c_str());
  ref->fsr_dev = r.dev;
  ref->fsr_ino = r.ino;
  return 0;
}

// Returns the id itself, so failure is 0 and not -1. A reference to a file is refused, since ids
// stand for folders.
short path_fromfsref(const t_fsref *ref) {
  PathObject po;
  platform::CatInfo cat;
  if (!ref || !platform::refFromReal(ref->fsr_path, true, po.folder)) return 0;
  if (!platform::refCatInfo(po.folder, cat) || !cat.folder) return 0;
  return pathobject_genpath_pack(po);
}

short path_isroot(short path) {
  PathObject po;
  if (!path_indexlookup(path, po)) return -1;
  return platform::refIsVolumeRoot(po.folder) ? -1 : 0;
}

short path_extendedfileinfo(const char *name, short path, t_fileinfo *info, const t_fourcc *types,
                            short ntypes, short sniff) {
  if (!info) return -1;
  if (path > 0) {
    // For a collection, creator and flags are cleared even if the type lookup fails, while type is
    // changed only on success.
    info->creator = 0;
    info->flags = 0;
    t_fourcc type = 0;
    const short err = zel::get_xpcoll_interface()->xpcoll_gettype(name, path, types, ntypes, &type);
    if (err == 0) info->type = type;
    return err;
  }
  PathObject po;
  if (!path_indexlookup(path, po)) return -1;
  return pathobject_getfileinfo(po, name, info, types, ntypes, sniff != 0);
}

short path_deletefolder(short path, const char *name) {
  PathObject po;
  platform::FsRef target;
  // Failing to find the folder gives 1 here; after that the result is the code from removeTree.
  if (!path_indexlookup(path, po) || !platform::refChild(po.folder, name, false, target)) return 1;
  PathObject folder;
  folder.folder = target;
  platform::CatInfo cat;
  // The id has to be found while the folder still exists. It stays 0 for a target that is no
  // folder or has no id, and then the search list is left alone.
  const short id = platform::refCatInfo(target, cat) && cat.folder ? pathobject_lookup(folder) : 0;
  const int err = platform::removeTree(target);
  // The list is changed only after the removal succeeded, so a folder that could not be deleted
  // stays searchable.
  if (err == 0 && id) {
    path_removechildren(&g_path_pathlist_search, id, 1);
    path_remove(&g_path_pathlist_search, id, 0);
  }
  return static_cast<short>(err);
}

short path_topotentialunicodename(short path, const char *name, uint16_t **text,
                                  t_ptr_size *length) {
  if (!text) return -1;
  *text = nullptr;
  char abs[MAX_PATH_CHARS], native[MAX_PATH_CHARS];
  // Passes 0 for check, so the file need not exist yet.
  if (path_topotentialname(path, name, abs, 0) != 0) return -1;
  if (path_nameconform(abs, native, PATH_STYLE_NATIVE, PATH_TYPE_NATIVE) != 0) return -1;
  *text = UTF8ToUnicode(native, length);
  return *text ? 0 : -1;
}

short path_fromunicodepathname(const uint16_t *text, short *path, char *name, short existing) {
  if (!text) return -1;
  char *utf8 = UnicodeToUTF8(text, 0, nullptr);
  if (!utf8) return -1;
  const short err = existing ? path_frompathname(utf8, path, name)
                             : path_frompotentialpathname(utf8, path, name);
  // The converted text is needed only during the parse, and is freed whether that succeeded or
  // not.
  sysmem_freeptr(utf8);
  return err;
}

short path_getdefault(void) {
  // Held until the function returns, so the head cannot be retired between finding it and copying
  // its id. An empty list gives 0.
  PathListRead reading;
  const t_pathlink *head = pathlist_first(&g_path_pathlist_default);
  return head ? head->pl_path : 0;
}

void path_setdefault(short path, short subfolders) {
  // Only negative ids can become the default. Other ids, and calls during a project or startup
  // context, are ignored without a message.
  if (path >= 0 || links::current_project() || links::startup_context_active()) return;
  if (defaultIsAlready(path, subfolders)) return;
  t_pathlink *fresh = nullptr;
  // The new list is built completely before it is swapped in, so readers see the old list or the
  // new one, not a partial one.
  path_build(&fresh, path, subfolders);
  if (!fresh) return;  // the build was refused: keep the default path there is
  pathlist_replace(&g_path_pathlist_default, fresh);
}

}  // extern "C"
