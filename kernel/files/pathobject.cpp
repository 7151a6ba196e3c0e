// Path objects: a folder's text and key, equality, sub-folders, splitting a
// path text into folder and name.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "kernel/files/path_internal.h"
#include "kernel/files/unicode_internal.h"
#include "zel/symbol.h"

namespace zel::files {

namespace {

// Ties a folder on disk to its text, key and table id. A PathObject can start with just its folder
// reference; native text and key are filled together the first time they are needed, and both stay
// untouched when that fails. Key comparison is the quick test for equality, and the identity on
// disk settles it. Texts go the other way through pathobject_parse, whose folder then gets an id
// from pathobject_genpath_pack.
bool cacheText(PathObject &po) {
  std::string native;
  if (!platform::refNativeText(po.folder, native)) return false;
  char conformed[MAX_PATH_CHARS];
  if (path_nameconform(native.c_str(), conformed, PATH_STYLE_NATIVE, PATH_TYPE_NATIVE) != 0)
    return false;
  po.text = conformed;
  po.key = pathobject_revlowerhash(conformed);
  return true;
}

void clearText(PathObject &po) {
  po.text.clear();
  po.key = nullptr;
}

}  // namespace

short pathobject_tostring(PathObject &po, char *out) {
  if (po.text.empty() && !cacheText(po)) return -1;
  return path_nameconform(po.text.c_str(), out, PATH_STYLE_ZEL, PATH_TYPE_ABSOLUTE) == 0 ? 0 : -1;
}

short pathobject_getname(PathObject &po, char *out) {
  if (po.text.empty() && !cacheText(po)) return -1;
  path_lastname(po.text.c_str(), out);
  return 0;
}

// Gives a symbol, so callers compare keys by pointer: "/Tmp/Ab" becomes "ba/pmt/". A null text
// gives the same key as an empty one.
t_symbol *pathobject_revlowerhash(const char *text) {
  std::string key(text ? text : "");
  std::reverse(key.begin(), key.end());
  for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return gensym(key.c_str());
}

long pathobject_equal(PathObject *a, PathObject *b) {
  if (!a || !b) return 0;
  // One folder has one id in the table, so two ids settle the matter without touching the disk.
  if (a->id && b->id) return a->id == b->id;
  for (PathObject *side : {a, b})
    if (!side->key && side->text.empty()) cacheText(*side);
  if (!a->key || !b->key || a->key != b->key) return 0;
  if (platform::refSame(a->folder, b->folder)) return 1;
  // The keys met but the folders differ: a case twin, or a text gone stale.
  clearText(*a);
  // Emptied before refilling, because a cacheText that fails would otherwise leave the old text
  // and key in place.
  clearText(*b);
  cacheText(*a);
  cacheText(*b);
  return 0;
}

bool pathobject_fromreal(const std::string &real, PathObject &out) {
  out = PathObject{};
  return platform::refFromReal(real, true, out.folder);
}

short pathobject_subfolder(PathObject &po, const char *name, PathObject &sub) {
  FileRef ref;
  // An empty name is refused here because the lookup would take it to mean the folder itself.
  if (!name || !*name || pathobject_getfileref_name_doit(po, ref, name, true) != 0) return -1;
  if (!(ref.flags & FILEREF_FOLDER)) return -1;
  sub = PathObject{};
  sub.folder = ref.ref;
  return 0;
}

short path_getpath_pack(short path, const char *name, short *outpath) {
  PathObject po, sub;
  if (!path_indexlookup(path, po) || pathobject_subfolder(po, name, sub) != 0) return -1;
  const short id = pathobject_genpath_pack(sub);
  if (!id) return -1;
  if (outpath) *outpath = id;
  return 0;
}

short pathobject_parse(const char *text, PathObject &out, char *name, long) {
  // The entry is read without following a final link, so that a link to a
  // file elsewhere is named by the folder it lies in and its own name: that
  // pair always exists, and opening it reaches the target.
  FileRef entry;
  if (fileref_fromstring_impl(entry, text, false) != 0) return -1;
  // Only the copy is resolved; entry keeps naming the link for the parent and name taken below.
  FileRef target = entry;
  bool isfolder = false, wasalias = false;
  if (fileref_resolvealias(target, true, isfolder, wasalias) != 0) return -1;
  if (wasalias) {
    platform::CatInfo cat;
    if (!platform::refCatInfo(target.ref, cat)) return -1;
    target.flags = cat.folder ? uint64_t{FILEREF_FOLDER} : 0;
    target.packagestate = cat.folder ? FILEREF_PKG_UNTESTED : FILEREF_PKG_NO;
  }
  out = PathObject{};
  // A package counts as a file, so it is split into parent and name. The plain folder "/a/b" gives
  // itself and an empty name; a link "/a/l" to a file elsewhere gives "/a" and "l".
  if ((target.flags & FILEREF_FOLDER) && !fileref_ispackage(target)) {
    out.folder = target.ref;
    if (name) name[0] = 0;
    return 0;
  }
  if (!platform::refParent(entry.ref, out.folder)) return -1;
  if (name) {
    char own[MAX_PATH_CHARS] = "";
    fileref_getname(entry, own);
    path_copycut(name, own);
  }
  return 0;
}

}  // namespace zel::files

extern "C" short path_frompotentialpathname(const char *text, short *path, char *name) {
  using namespace zel::files;
  if (!text || !*text) return -1;
  PathObject po;
  char own[MAX_PATH_CHARS] = "";
  // A path that does not exist may still be named if its parent does: for "/a/new.txt" with only
  // "/a" present, the result is the id of "/a" and "new.txt". A non-empty inner means that the
  // parent part is no plain folder, and the call fails.
  if (pathobject_parse(text, po, own, 0) != 0) {
    char folder[MAX_PATH_CHARS];
    path_splitnames(text, folder, own);
    char inner[MAX_PATH_CHARS];
    if (!*own || pathobject_parse(folder, po, inner, 0) != 0 || inner[0]) return -1;
    path_copycut(own, toNfc(own));
  }
  const short id = pathobject_genpath_pack(po);
  if (!id) return -1;
  if (path) *path = id;
  if (name) std::strcpy(name, own);
  return 0;
}
