// Folder listings. A listing reads the whole folder when it opens, sorts it
// by name and hands the items out in that order, so it is a snapshot: what
// changes on disk afterwards is not seen. Items are file references filled
// from what the listing read of each entry, links replaced by their
// targets unless the caller asks for the links themselves.

#include "zel/path_folder.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "kernel/files/path_folder_internal.h"
#include "kernel/files/path_internal.h"

using namespace zel::files;

struct _folderstate {
  FileRef current;             // the item handed out last
  PathObject folder;           // the folder listed
  std::vector<FileRef> items;  // every item, sorted by name
  size_t next = 0;             // the first item not handed out
};

namespace {

// Names no listing shows.
constexpr const char *kHiddenNames[] = {".DS_Store", ".", ".."};

bool hiddenName(const std::string &name) {
  for (const char *hidden : kHiddenNames)
    if (name == hidden) return true;
  return false;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c; }

// Byte by byte, ASCII letters without regard to case.
bool nameBefore(const FileRef &a, const FileRef &b) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(a.name ? a.name->s_name : "");
  const unsigned char *q = reinterpret_cast<const unsigned char *>(b.name ? b.name->s_name : "");
  for (;; ++p, ++q) {
    unsigned char x = (unsigned char)asciiLower((char)*p), y = (unsigned char)asciiLower((char)*q);
    if (x != y) return x < y;
    if (!x) return false;
  }
}

// One entry of the folder as a file reference; false when it vanished.
bool readItem(PathObject &folder, const std::string &name, long flags, FileRef &item) {
  platform::FsRef ref;
  platform::CatInfo cat;
  if (!platform::refChild(folder.folder, name.c_str(), false, ref) || !platform::refCatInfo(ref, cat))
    return false;
  bool resolve = !(flags & PATH_LIST_LINKSASTHEYARE);
  // A link that leads nowhere is listed as the link itself.
  if (fileref_fromfsref_catinfo_doit(item, ref, &cat, name.c_str(), &folder, resolve) != 0 &&
      fileref_fromfsref_catinfo_doit(item, ref, &cat, name.c_str(), &folder, false) != 0)
    return false;
  if ((item.flags & FILEREF_FOLDER) && !(flags & PATH_LIST_PACKAGESASFOLDERS) && fileref_ispackage(item))
    item.flags |= FILEREF_PACKAGE;
  return true;
}

void readFolder(t_folderstate *x, long flags) {
  std::vector<std::string> names;
  if (!platform::listFolder(x->folder.folder, names)) return;
  x->items.reserve(names.size());
  for (const std::string &name : names) {
    if (hiddenName(name)) continue;
    FileRef item;
    if (readItem(x->folder, name, flags, item)) x->items.push_back(std::move(item));
  }
  std::stable_sort(x->items.begin(), x->items.end(), nameBefore);
}

// The emptiness test; folders on the way down are in `open`, so a link
// back up the tree ends the descent instead of recursing for ever.
bool essentiallyEmpty(short path, std::set<short> &open) {
  t_folderstate *x = path_openfolder_flags(path, PATH_LIST_PACKAGESASFOLDERS);
  if (!x) return true;
  open.insert(path);
  bool empty = true;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (empty && path_foldernextfile(x, &type, name, PATH_NEXT_PACKAGEASFOLDER)) {
    if (type == fourcc("fold")) {
      short sub = 0;
      if (path_getpath(path, name, &sub) == 0 && !open.count(sub) && !essentiallyEmpty(sub, open))
        empty = false;
    } else if (name[0] != '.') {
      empty = false;
    }
  }
  open.erase(path);
  path_closefolder(x);
  return empty;
}

// Makes the next item the current one; null when none is left.
FileRef *takeNext(t_folderstate *x) {
  if (!x || x->next >= x->items.size()) return nullptr;
  x->current = std::move(x->items[x->next++]);
  return &x->current;
}

}  // namespace

namespace zel::files {

short path_foldernextfileref(t_folderstate *x, FileRef &out) {
  FileRef *item = takeNext(x);
  if (!item) return 0;
  out = *item;
  return 1;
}

}  // namespace zel::files

extern "C" {

t_folderstate *path_openfolder_flags(short path, long flags) {
  PathObject folder;
  if (path > 0 || !path_indexlookup(path, folder)) return nullptr;
  auto *x = new (std::nothrow) _folderstate;
  if (!x) return nullptr;
  x->folder = folder;
  try {
    readFolder(x, flags);
  } catch (const std::bad_alloc &) {
    // What could be read stays listed.
  }
  return x;
}

t_folderstate *path_openfolder(short path) { return path_openfolder_flags(path, 0); }

short path_foldernextfile(t_folderstate *x, t_fourcc *type, char *name, short flags) {
  FileRef *next = takeNext(x);
  if (!next) return 0;
  FileRef &item = *next;
  if (type) {
    t_fourcc t = fileref_getfiletype(item, (flags & PATH_NEXT_SNIFF) != 0);
    if ((flags & PATH_NEXT_PACKAGEASFOLDER) && (item.flags & FILEREF_FOLDER) && fileref_ispackage(item))
      t = fourcc("fold");
    *type = t;
  }
  if (name) {
    const char *own = item.name ? item.name->s_name : "";
    std::strncpy(name, own, MAX_FILENAME_CHARS - 1);
    name[MAX_FILENAME_CHARS - 1] = 0;
  }
  return 1;
}

void path_closefolder(t_folderstate *x) { delete x; }

short path_folder_is_essentially_empty(short path) {
  std::set<short> open;
  try {
    return essentiallyEmpty(path, open) ? 1 : 0;
  } catch (const std::bad_alloc &) {
    return 1;
  }
}

}  // extern "C"
