// File kinds: objects of the "nobox" class "filekind" in a table by name,
// and a table from "suff_<suffix>/type_<type>" to the first kind that took
// that pair. A kind with children yields to the child whose folder name is
// the name of the file's folder or of one of the three folders above it.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/files/filekind_internal.h"
#include "kernel/files/fileformat_internal.h"
#include "kernel/files/files_testing.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::files::kind {

namespace {

// Levels of folders, the file's own first, that can select a child kind.
constexpr int kFolderLevels = 4;
// Longer keys are cut to this length before they become symbols, so pairs that differ only past
// 255 characters share one entry.
constexpr size_t kKeyChars = 255;

struct t_filekind {
  // Must stay the first member: pointers are cast both ways between t_object and t_filekind
  // without an offset.
  t_object ob;
  t_symbol *name;
  t_filekind *parent;
  char showextension;
  t_symbol *definedfoldername;
  t_linklist *children;
  t_linklist *pairs;
  t_symbol *iconfile;
};

struct Pair {
  t_symbol *suffix;
  t_symbol *type;
};

struct Tables {
  t_class *cls = nullptr;
  t_hashtab *kinds = nullptr;  // owns the kinds
  t_hashtab *pairs = nullptr;  // values are references
  t_hashtab *icons = nullptr;  // kind name to image surface
  // Set before the search so that a failed one isn't repeated; iconfolder then stays 0, which
  // means none.
  bool iconfolderasked = false;
  short iconfolder = 0;
};

Tables &tables() {
  static Tables t;
  return t;
}

void *kindFree(t_filekind *x) {
  object_free(x->children);
  object_free(x->pairs);
  return nullptr;
}

t_zel_err parentGet(t_filekind *x, void *, long *count, t_atom **atoms) {
  char allocated = 0;
  if (atom_alloc(count, atoms, &allocated) != 0) return KERR_OUTOFMEM;
  atom_setsym(*atoms, x->parent ? x->parent->name : ps_);
  return KERR_NONE;
}

t_zel_err definedpathGet(t_filekind *x, void *, long *count, t_atom **atoms) {
  char allocated = 0;
  if (atom_alloc(count, atoms, &allocated) != 0) return KERR_OUTOFMEM;
  short path = 0;
  if (x->definedfoldername && x->definedfoldername->s_name[0] &&
      path_nameinpath(x->definedfoldername->s_name, 0, &path) != 0)
    path = 0;
  atom_setlong(*atoms, path);
  return KERR_NONE;
}

void addOffsetAttr(t_class *c, const char *name, const char *type, long flags, long offset) {
  if (t_object *a = attr_offset_new(name, gensym(type), flags, nullptr, nullptr, offset)) class_addattr(c, a);
}

// Both set flags are closed and no setter is given, so the attribute can be read but not set. The
// parent changes through setParent, which keeps the child lists in step.
void addGetterAttr(t_class *c, const char *name, const char *type, method getter) {
  if (t_object *a = attribute_new(name, gensym(type), attrflag_set_closed | attrflag_user_set_closed, getter,
                                  nullptr))
    class_addattr(c, a);
}

// Makes the class and the tables on first use; false when they can't be.
bool ready() {
  Tables &t = tables();
  // A non-null kinds marks the tables as set up, so the failure path below must put both back to
  // null. The class has its own test because it outlives a failed attempt and resetForTests, and
  // must not be registered twice.
  if (t.kinds) return true;
  if (!t.cls) {
    t_class *c = class_new("filekind", nullptr, zel::asMethod(kindFree), sizeof(t_filekind),
                           nullptr, 0, 0);
    if (!c) return false;
    addOffsetAttr(c, "name", "symbol", 0, offsetof(t_filekind, name));
    addGetterAttr(c, "parent", "symbol", zel::asMethod(parentGet));
    addOffsetAttr(c, "showextension", "char", 0, offsetof(t_filekind, showextension));
    addOffsetAttr(c, "definedfoldername", "symbol", 0, offsetof(t_filekind, definedfoldername));
    addOffsetAttr(c, "iconfile", "symbol", attrflag_get_closed | attrflag_user_get_closed,
                  offsetof(t_filekind, iconfile));
    addGetterAttr(c, "definedpath", "long", zel::asMethod(definedpathGet));
    class_register(ps_nobox, c);
    t.cls = c;
  }
  t.kinds = hashtab_new(0);
  t.pairs = hashtab_new(0);
  if (!t.kinds || !t.pairs) {
    object_free(t.kinds);
    object_free(t.pairs);
    t.kinds = t.pairs = nullptr;
    return false;
  }
  // A kind can stand under many pairs but has one owner, the kinds table. If this table owned its
  // values too, a kind stored under two pairs would be freed more than once.
  hashtab_flags(t.pairs, ownflag_reference);
  return true;
}

t_filekind *find(t_symbol *name) {
  t_object *value = nullptr;
  if (!name || !ready() || hashtab_lookup(tables().kinds, name, &value) != 0) return nullptr;
  return reinterpret_cast<t_filekind *>(value);
}

t_filekind *findOrMake(t_symbol *name) {
  if (t_filekind *k = find(name)) return k;
  return reinterpret_cast<t_filekind *>(filekind_new(name));
}

// Suffix txt and type TEXT give suff_txt/type_TEXT; an untyped file with suffix abc gives
// suff_abc/type_. Storing and looking up must both come through here. Case isn't changed, so
// callers lower the suffix where that is wanted.
t_symbol *pairKey(const char *suffix, const char *type) {
  std::string key = std::string("suff_") + suffix + "/type_" + type;
  if (key.size() > kKeyChars) key.resize(kKeyChars);
  return gensym(key.c_str());
}

t_filekind *lookupPair(const char *suffix, const char *type) {
  t_object *value = nullptr;
  if (!ready() || hashtab_lookup(tables().pairs, pairKey(suffix, type), &value) != 0) return nullptr;
  return reinterpret_cast<t_filekind *>(value);
}

std::string typeText(t_fourcc type) {
  if (!type) return "";
  char text[5];
  fileformat_typetostring(type, text);
  return text;
}

// The child of kind whose folder name is one of the nearest folder names of
// the file's folder.
t_filekind *childFor(t_filekind *kind, short path) {
  char text[MAX_PATH_CHARS];
  if (path == -1 || path_topathname(path, "", text) != 0) return kind;
  std::string folder = text;
  // Works outwards from the file's folder. For a folder /a/b/c/d/e the names tried are e, d, c and
  // b, never a. The whole child list is compared at each level before moving up, so a child
  // matching a nearer folder wins over one listed earlier that matches a farther folder.
  for (int level = 0; level < kFolderLevels && !folder.empty(); ++level) {
    char name[MAX_PATH_CHARS], up[MAX_PATH_CHARS];
    path_lastname(folder.c_str(), name);
    if (!name[0]) break;
    for (t_atom_long i = 0, n = linklist_getsize(kind->children); i < n; ++i) {
      auto *child = static_cast<t_filekind *>(linklist_getindex(kind->children, static_cast<long>(i)));
      if (child && child->definedfoldername && std::strcmp(child->definedfoldername->s_name, name) == 0)
        return child;
    }
    path_splitnames(folder.c_str(), up, name);
    if (folder == up) break;
    folder = up;
  }
  return kind;
}

// Keeps both ends of the link in step: x leaves the old parent's list before it joins the new one,
// and the index test keeps a repeated definition from adding it twice. A kind named as its own
// parent is ignored.
void setParent(t_filekind *x, t_filekind *parent) {
  if (parent == x) return;
  if (x->parent && x->parent != parent) linklist_chuckobject(x->parent->children, x);
  x->parent = parent;
  if (linklist_objptr2index(parent->children, x) < 0) linklist_append(parent->children, x);
}

// An integer, a float (truncated) or a decimal symbol; other symbols warn.
long readFlag(const t_atom &a) {
  switch (atom_gettype(&a)) {
    case atomtype_long: return atom_getlong(&a) != 0;
    // Truncation comes before the test, so 0.5 counts as 0 and 1.5 as 1.
    case atomtype_float: return static_cast<t_atom_long>(atom_getfloat(&a)) != 0;
    case atomtype_sym: {
      const char *text = atom_getsym(&a)->s_name;
      char *end = nullptr;
      const long v = std::strtol(text, &end, 10);
      // The whole text must be a number: 12 gives 1, while 12x and empty text warn and give 0.
      if (!*text || (end && *end)) {
        warn("%s: bad number", text);
        return 0;
      }
      return v != 0;
    }
    default: return 0;
  }
}

short iconFolder() {
  Tables &t = tables();
  if (!t.iconfolderasked) {
    t.iconfolderasked = true;
    short interfaces = 0, icons = 0;
    if (path_nameinpath("interfaces", 0, &interfaces) == 0 && path_getpath(interfaces, "fileicons", &icons) == 0)
      t.iconfolder = icons;
  }
  return t.iconfolder;
}

}  // namespace

void setIconFile(t_symbol *kind, t_symbol *iconfile) {
  if (t_filekind *k = findOrMake(kind)) k->iconfile = iconfile;
}

void *imageSurfaceCreateReferenced(const char *, short) { return nullptr; }
void surfaceReference(void *) {}
void surfaceDestroy(void *) {}

// Surfaces are released while the icons table still lists them, and pairs goes before kinds
// because its values point to objects that kinds owns. The class stays, so the next ready() only
// makes new tables.
void resetForTests() {
  Tables &t = tables();
  if (t.icons) {
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(t.icons, &n, &keys);
    for (long i = 0; i < n; ++i) {
      t_object *surface = nullptr;
      if (hashtab_lookup(t.icons, keys[i], &surface) == 0) surfaceDestroy(surface);
    }
    if (keys) sysmem_freeptr(keys);
    hashtab_chuck(t.icons);
  }
  object_free(t.pairs);
  object_free(t.kinds);
  t.icons = t.pairs = t.kinds = nullptr;
  t.iconfolderasked = false;
  t.iconfolder = 0;
}

// The kind of a file in its folder; foldertest 0 when the caller knows it
// is no folder. 0, or -1 when none.
long kindOf(const char *name, short path, bool foldertest, t_object **kind);

}  // namespace zel::files::kind

using namespace zel::files::kind;

extern "C" {

t_object *filekind_new(t_symbol *name) {
  if (!name || !ready()) return nullptr;
  Tables &t = tables();
  auto *x = static_cast<t_filekind *>(object_alloc(t.cls));
  if (!x) return nullptr;
  x->name = name;
  x->definedfoldername = ps_;
  x->children = linklist_new();
  x->pairs = linklist_new();
  char icon[MAX_FILENAME_CHARS];
  std::snprintf(icon, sizeof icon, "%s_icon.png", name->s_name);
  x->iconfile = gensym(icon);
  if (!x->children || !x->pairs || hashtab_store(t.kinds, name, &x->ob) != 0) {
    object_free(x);
    return nullptr;
  }
  // The kinds table owns the children, so this list may only refer to them; freeing a parent must
  // leave its children alive.
  linklist_flags(x->children, ownflag_reference);
  linklist_flags(x->pairs, ownflag_memory);
  return &x->ob;
}

// The first kind to claim a pair keeps it in the lookup table, but each kind that names the pair
// records it in its own list. If kind a and then kind b add txt with TEXT, the lookup gives a,
// while filekind_getfiletypes reports TEXT for both. Repeated calls add repeated entries.
void filekind_add(t_symbol *kind, t_symbol *suffix, t_symbol *type) {
  if (!kind || !suffix || !type || !ready()) return;
  t_symbol *key = pairKey(suffix->s_name, type->s_name);
  t_object *ignored = nullptr;
  const bool missing = hashtab_lookup(tables().pairs, key, &ignored) != 0;
  t_filekind *k = findOrMake(kind);
  if (!k) return;
  if (missing) hashtab_storeflags(tables().pairs, key, &k->ob, ownflag_reference);
  auto *pair = static_cast<Pair *>(sysmem_newptr(sizeof(Pair)));
  if (!pair) return;
  pair->suffix = suffix;
  pair->type = type;
  linklist_append(k->pairs, pair);
}

// Expects the kind's name as the first atom, then attribute arguments, which are parsed into a
// temporary dictionary. An existing kind is updated, and only by the keys that are present. The
// result is 0 in all cases, including rejected input.
t_zel_err filekind_define(void *, t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_sym) return 0;
  t_symbol *name = atom_getsym(argv);
  if (!name->s_name[0]) return 0;
  t_filekind *x = findOrMake(name);
  t_dictionary *d = dictionary_new();
  if (!x || !d) {
    object_free(d);
    return 0;
  }
  attr_args_dictionary(d, argc - 1, argv + 1);
  t_atom a;
  // The parent is searched for, not made, so it must exist before its children are defined; an
  // unknown name leaves the current parent in place.
  if (dictionary_getatom(d, ps_parent, &a) == 0 && atom_gettype(&a) == atomtype_sym)
    if (t_filekind *parent = find(atom_getsym(&a))) setParent(x, parent);
  if (dictionary_getatom(d, ps_showextension, &a) == 0) x->showextension = readFlag(a) ? 1 : 0;
  if (dictionary_getatom(d, ps_folder, &a) == 0 && atom_gettype(&a) == atomtype_sym)
    x->definedfoldername = atom_getsym(&a);
  object_free(d);
  return 0;
}

void filekind_dump(void) {
  post("current kind mappings:");
  if (!ready()) return;
  hashtab_funall(tables().pairs,
                 zel::asMethod(+[](t_hashtab_entry *e, void *) -> void * {
                   post(" %s -> %s", e->key->s_name, reinterpret_cast<t_filekind *>(e->value)->name->s_name);
                   return nullptr;
                 }),
                 nullptr);
}

long filekind_getobj(const char *name, short path, t_object **kind) {
  return zel::files::kind::kindOf(name, path, true, kind);
}


// The name is filled in even when -1 is returned, so the caller has something to show: folder when
// path_namesfolder says so, else file. A folder flagged as a package counts as file here.
long filekind_getname(const char *name, short path, t_symbol **kindname) {
  t_object *k = nullptr;
  if (filekind_getobj(name, path, &k) == 0) {
    if (kindname) *kindname = reinterpret_cast<t_filekind *>(k)->name;
    return 0;
  }
  if (kindname) *kindname = gensym(name && path_namesfolder(path, name, 0) ? "folder" : "file");
  return -1;
}

// There are three routes: a folder code or null name goes to the full lookup, 0 skips the folder
// test, and another type may be settled by the suffix alone. When the suffix doesn't settle it,
// filekind_getname takes over.
long filekind_getname_listed(const char *name, short path, t_fourcc listed, t_symbol **kindname) {
  // Only a suffix of one known type settles the kind without the disk; an
  // ambiguous or unknown one is read (sniffed) as filekind_getname does.
  if (!name || listed == 0x666f6c64 /* fold */) return filekind_getname(name, path, kindname);
  if (!listed) {
    // No type by its suffix and not a folder (a folder lists as "fold", a
    // package as its type): its data may still tell.
    t_object *k = nullptr;
    if (zel::files::kind::kindOf(name, path, false, &k) == 0) {
      if (kindname) *kindname = reinterpret_cast<t_filekind *>(k)->name;
      return 0;
    }
    if (kindname) *kindname = ps_file;
    return -1;
  }
  std::string suffix = zel::files::format::suffixOf(name);
  char text[FILEFORMAT_SUFFIX_CHARS] = "";
  if (suffix.empty() || suffix.size() >= sizeof(text)) return filekind_getname(name, path, kindname);
  std::strcpy(text, suffix.c_str());
  fileformat_isxml_doublesuffix(name, text);
  const t_fileformat *f = zel::files::format::findSuffix(zel::files::format::lowerAscii(text));
  if (!f || f->ambiguous || !listed || f->type != listed) return filekind_getname(name, path, kindname);
  t_fourcc type = f->type;
  // Forms suffix and type as kindOf does, preferring the suffix the format table gives for the
  // type, so that both routes look up the same pair.
  char typed[FILEFORMAT_SUFFIX_CHARS] = "";
  fileformat_typesuffix(name, typed, &type, 1);
  const std::string s = typed[0] ? std::string(typed) : zel::files::format::lowerAscii(suffix);
  t_filekind *k = lookupPair(s.c_str(), typeText(type).c_str());
  if (!k) {
    // Listed as a file: not a folder.
    if (kindname) *kindname = ps_file;
    return -1;
  }
  if (linklist_getsize(k->children) > 0) k = childFor(k, path);
  if (kindname) *kindname = k->name;
  return 0;
}

// No folder comes in, so a child kind is never chosen. On -1 the name tells the cases apart:
// ps_file when no type is known or the given type has no suffix, ps_ when a type is known but no
// kind has the pair.
long filekind_getname_fromfilename(const char *name, t_fourcc type, t_symbol **kindname) {
  if (kindname) *kindname = ps_file;
  std::string suffix = zel::files::format::suffixOf(name);
  const t_fileformat *f = suffix.empty() ? nullptr : zel::files::format::findSuffix(suffix);
  t_fourcc t = f ? f->type : 0;
  // The given type counts only when the file's suffix yields none. The suffix is then replaced by
  // the type's first one, because the pair key needs a suffix and type that belong together.
  if (type && !t) {
    t_symbol *first = fileformat_typetofirstsuffix(type, nullptr);
    if (!first || !first->s_name[0]) return -1;
    suffix = first->s_name;
    t = type;
  }
  if (!t) return -1;
  if (kindname) *kindname = ps_;
  t_filekind *k = lookupPair(suffix.c_str(), typeText(t).c_str());
  if (!k) return -1;
  if (kindname) *kindname = k->name;
  return 0;
}

// Returns -1 only for an unknown kind. A kind without pairs, a null types or a failed allocation
// gives 0 with the count left at 0. When *allocated is 1 the caller owns the array and frees it
// with sysmem_freeptr.
long filekind_getfiletypes(t_symbol *kindname, long *count, t_fourcc **types, char *allocated) {
  if (count) *count = 0;
  if (types) *types = nullptr;
  if (allocated) *allocated = 0;
  t_filekind *k = find(kindname);
  if (!k) return -1;
  const long n = static_cast<long>(linklist_getsize(k->pairs));
  if (n == 0 || !types) return 0;
  auto *out = static_cast<t_fourcc *>(sysmem_newptr(n * static_cast<long>(sizeof(t_fourcc))));
  if (!out) return 0;
  for (long i = 0; i < n; ++i)
    fileformat_symtofiletype(static_cast<Pair *>(linklist_getindex(k->pairs, i))->type, out + i);
  *types = out;
  if (count) *count = n;
  if (allocated) *allocated = 1;
  return 0;
}

t_symbol *filekind_geticonfileforname(t_symbol *kindname) {
  t_filekind *k = find(kindname);
  return k ? k->iconfile : nullptr;
}

long symbolarray_sort(long count, t_symbol **symbols) {
  if (count <= 0 || !symbols) return 0;
  std::qsort(symbols, static_cast<size_t>(count), sizeof(t_symbol *), [](const void *a, const void *b) {
    return std::strcmp((*static_cast<t_symbol *const *>(a))->s_name, (*static_cast<t_symbol *const *>(b))->s_name);
  });
  return 0;
}

// A caller that passes names takes over the key array and must free it with sysmem_freeptr;
// without names it is freed here.
void filekind_getnames(long *count, t_symbol ***names) {
  long n = 0;
  t_symbol **keys = nullptr;
  if (ready()) hashtab_getkeys(tables().kinds, &n, &keys);
  symbolarray_sort(n, keys);
  if (count) *count = n;
  if (names)
    *names = keys;
  else if (keys)
    sysmem_freeptr(keys);
}

void *filekind_nametoicon(t_symbol *kindname) {
  Tables &t = tables();
  if (!t.icons && !(t.icons = hashtab_new(0))) return nullptr;
  hashtab_flags(t.icons, ownflag_reference);
  t_object *cached = nullptr;
  if (kindname && hashtab_lookup(t.icons, kindname, &cached) == 0 && cached) {
    surfaceReference(cached);
    return cached;
  }
  t_symbol *file = filekind_geticonfileforname(kindname);
  const short folder = iconFolder();
  if (file && folder && kindname)
    if (void *surface = imageSurfaceCreateReferenced(file->s_name, folder)) {
      // Two references are held from here: the one from loading stays with the table until
      // resetForTests drops it, and the one taken next belongs to the caller.
      hashtab_storeflags(t.icons, kindname, static_cast<t_object *>(surface), ownflag_reference);
      surfaceReference(surface);
      return surface;
    }
  if (!folder) return nullptr;
  char fallback[MAX_FILENAME_CHARS];
  // Reached when the kind has no icon file, its image didn't load or kindname is null. This result
  // isn't cached, so its single reference goes straight to the caller.
  std::snprintf(fallback, sizeof fallback, "%s_icon.png", kindname ? kindname->s_name : "bogus");
  return imageSurfaceCreateReferenced(fallback, folder);
}

}  // extern "C"

namespace zel::files::kind {

// Asks the format table for a type, finds the pair for it, then lets the file's folder pick a
// child. A file without a recognised type can still match by its suffix if a pair with an empty
// type was added. When -1 is returned, a non-null kind has been set to null.
long kindOf(const char *name, short path, bool foldertest, t_object **kind) {
  if (kind) *kind = nullptr;
  if (!name) return -1;
  t_fourcc type = 0;
  if (!fileformat_filetype_foldertest(name, path, &type, nullptr, 0, 1, foldertest ? 1 : 0)) type = 0;
  char suffix[FILEFORMAT_SUFFIX_CHARS] = "";
  if (type) fileformat_typesuffix(name, suffix, &type, 1);
  std::string s = suffix[0] ? std::string(suffix) : zel::files::format::lowerAscii(zel::files::format::suffixOf(name));
  t_filekind *k = lookupPair(s.c_str(), typeText(type).c_str());
  if (!k) return -1;
  if (linklist_getsize(k->children) > 0) k = childFor(k, path);
  if (kind) *kind = &k->ob;
  return 0;
}

}  // namespace zel::files::kind
