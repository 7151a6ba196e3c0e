// Collections: the three nobox classes, their dictionary forms, the files
// of the user's collections folder, the factory list and the packages'
// folders, and what a collection stands for. Main thread only.

#include "zel/host/content_links.h"
#include "zel/collection.h"

#include <cstring>
#include <string>
#include <vector>

#include "content/stores/stores_internal.h"
#include "zel/zel.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/packages.h"
#include "zel/zel.h"

namespace zel::stores {
namespace {

// Dictionaries are the common form here: reading a file gives a dictionary that
// collection_fromdictionary turns into an object, and writing goes back through
// collection_todictionary. Containers nest, so those two functions recurse into each other's
// results by way of collection_new and contentsArray, copying at each level so that no two
// collections share an owned object. Lookups by name go to the disk afresh, first for the names a
// folder or list file holds, then for the collection itself. The classes are made on first use,
// and the manager object made with them is notified after a file is written or deleted. Most of
// the long results are 0 for success and -1 for failure.
constexpr const char *kSuffix = ".zelcoll";
constexpr const char *kFactoryList = "factory_content.json";

// The t_object must stay the first field, because asCollection and the &x->ob results convert
// between the two pointers by a plain cast.
struct Collection {
  t_object ob;
  // An interned symbol, not owned; equal names can therefore be compared by pointer.
  t_symbol *name;
  std::vector<t_atom> *contents;  // owns the objects in its atoms
  // One of the COLLECTION_TYPE constants, or 0 when the dictionary gave no known type.
  long type;
};

struct CollectionList {
  t_object ob;
  std::vector<t_object *> *members;  // owned
};

t_class *g_collection = nullptr;
t_class *g_list = nullptr;
t_class *g_manager = nullptr;
t_object *g_managerObject = nullptr;

// Compares the class name by symbol. An atom that holds no object, or a null one, gives false, so
// callers can cast the object right after a true result.
bool isClass(const t_atom *a, const char *name) {
  if (atom_gettype(a) != atomtype_obj) return false;
  t_object *o = static_cast<t_object *>(atom_getobj(a));
  return o && object_classname(o) == gensym(name);
}

// The checked way from an object to its struct: null, another class, or a class not yet registered
// all give null, which callers take as their error case.
Collection *asCollection(t_object *o) {
  return o && g_collection && object_classname(o) == ps_collection ? reinterpret_cast<Collection *>(o) : nullptr;
}
CollectionList *asList(t_object *o) {
  return o && g_list && object_classname(o) == ps_collectionlist ? reinterpret_cast<CollectionList *>(o) : nullptr;
}

// The inverse of typeFromSymbol. A collection of type 0 is written as unknown and read back as 0,
// so the round trip keeps it.
t_symbol *typeSymbol(long type) {
  switch (type) {
    case COLLECTION_TYPE_CONTAINER:
      return ps_container;
    case COLLECTION_TYPE_FILELIST:
      return ps_filelist;
    case COLLECTION_TYPE_QUERY:
      return ps_query;
    default:
      return ps_unknown;
  }
}

long typeFromSymbol(t_symbol *s) {
  if (s == ps_container) return COLLECTION_TYPE_CONTAINER;
  if (s == ps_filelist) return COLLECTION_TYPE_FILELIST;
  if (s == ps_query) return COLLECTION_TYPE_QUERY;
  return 0;
}

// Frees the objects held by the atoms; numbers and symbols need nothing. Clearing afterwards
// leaves no atom that points to a freed object.
void freeAtoms(std::vector<t_atom> &atoms) {
  for (t_atom &a : atoms)
    if (atom_gettype(&a) == atomtype_obj && atom_getobj(&a)) object_free(atom_getobj(&a));
  atoms.clear();
}

// The vector is held by pointer: collection_new makes it after object_alloc, and it has to be
// deleted by hand here. Nested collections are freed through their own object_free, which takes a
// whole tree down.
void collectionFree(Collection *x) {
  if (x->contents) freeAtoms(*x->contents);
  delete x->contents;
  x->contents = nullptr;
}

// The contents as dictionary atoms: nested collections become their
// dictionaries, texts are copied. The array owns what it holds.
t_atomarray *contentsArray(Collection *x) {
  t_atomarray *out = atomarray_new(0, nullptr);
  // The flag makes the array free the strings and dictionaries created below; without it they
  // would leak when the array goes.
  atomarray_flags(out, ATOMARRAY_FLAG_FREECHILDREN);
  for (const t_atom &a : *x->contents) {
    t_atom copy = a;
    if (atom_gettype(&a) == atomtype_obj) {
      t_object *o = static_cast<t_object *>(atom_getobj(&a));
      if (Collection *c = asCollection(o)) {
        // For a container this calls back into contentsArray one level down, so the depth of the
        // recursion is the depth of the nesting.
        atom_setobj(&copy, collection_todictionary(&c->ob));
      } else if (isClass(&a, "string")) {
        atom_setobj(&copy, string_new(string_getptr(reinterpret_cast<t_string *>(o))));
      } else {
        // An object that is neither a collection nor a string has no dictionary form and is left
        // out.
        continue;
      }
    }
    atomarray_appendatom(out, &copy);
  }
  return out;
}

t_symbol *collectionGetname(Collection *x) { return x->name; }
t_atomarray *collectionGetcontents(Collection *x) { return contentsArray(x); }
t_symbol *collectionGettype(Collection *x) { return typeSymbol(x->type); }
// Copies file lists and queries only; a container or an unknown type gives null. The copy owns its
// own strings, since collection_new duplicates them.
t_object *collectionClone(Collection *x) {
  if (x->type != COLLECTION_TYPE_FILELIST && x->type != COLLECTION_TYPE_QUERY) return nullptr;
  return collection_new(x->name, x->type, (long)x->contents->size(), x->contents->data());
}

void listFree(CollectionList *x) {
  if (x->members)
    for (t_object *o : *x->members) object_free(o);
  delete x->members;
  x->members = nullptr;
}

// Registers the classes first, because g_list is null until then. The caller owns the list, and
// the list owns the members pushed into it.
CollectionList *newList() {
  collection_initclass();
  auto *x = static_cast<CollectionList *>(object_alloc(g_list));
  if (x) x->members = new std::vector<t_object *>();
  return x;
}

// Nested names of a container's members, recursively.
void nestedNames(Collection *c, const std::string &prefix, t_atomarray *out) {
  for (const t_atom &a : *c->contents) {
    Collection *m = atom_gettype(&a) == atomtype_obj ? asCollection(static_cast<t_object *>(atom_getobj(&a))) : nullptr;
    if (!m) continue;
    // Names are paths from the outermost container. With container A holding container B, which
    // holds the file list C, the prefix grows from "A" to "A/B" and the name added is "A/B/C". The
    // containers themselves add no name, so an empty one leaves no trace.
    const std::string name = prefix + "/" + m->name->s_name;
    if (m->type == COLLECTION_TYPE_CONTAINER) {
      nestedNames(m, name, out);
    } else {
      t_atom s;
      atom_setsym(&s, gensym(name.c_str()));
      atomarray_appendatom(out, &s);
    }
  }
}

// Walks in the same order and builds the same paths as nestedNames, so each name listed there can
// be found here; the two must change together. The result still belongs to the container.
Collection *findNested(Collection *c, const std::string &prefix, const char *name) {
  for (const t_atom &a : *c->contents) {
    Collection *m = atom_gettype(&a) == atomtype_obj ? asCollection(static_cast<t_object *>(atom_getobj(&a))) : nullptr;
    if (!m) continue;
    const std::string nested = prefix + "/" + m->name->s_name;
    if (m->type == COLLECTION_TYPE_CONTAINER) {
      if (Collection *f = findNested(m, nested, name)) return f;
    } else if (nested == name) {
      return m;
    }
  }
  return nullptr;
}

t_fourcc collectionType() { return fileformat_suffixtotype(gensym(kSuffix)); }

// When the suffix maps to a file type, the type alone decides. When the lookup gives 0, the name
// is searched for the suffix instead.
bool isCollectionFile(const char *name, t_fourcc type) {
  const t_fourcc want = collectionType();
  return want ? type == want : std::strstr(name, kSuffix) != nullptr;
}

// The user's "collections" folder (names compared without case); made as
// "Collections" when asked to and missing.
short userFolder(bool create) {
  const short user = path_userzelfolder();
  if (!user) return 0;
  short found = 0;
  if (t_folderstate *f = path_openfolder(user)) {
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    // Stops at the first folder that matches, so "COLLECTIONS" is as good as "Collections". A
    // plain file of that name is passed over, since its type is not the folder type.
    while (!found && path_foldernextfile(f, &type, name, 0))
      if (type == fourcc("fold") && strcasecmp(name, "collections") == 0)
        path_getpath(user, name, &found);
    path_closefolder(f);
  }
  if (!found && create) path_createfolder(user, "Collections", &found);
  return found;
}

std::string fileName(t_symbol *name) {
  std::string out = std::string(name->s_name) + kSuffix;
  if (out.size() > 511) out.resize(511);
  return out;
}

// Gives 0 when the folder isn't found; callers must test for that before passing the path on,
// because 0 means the user's folder further down.
short factoryFolder() {
  short folder = 0;
  return path_sysnameinpath("interfaces", &folder) == 0 ? folder : 0;
}

template <typename F>
void eachPackageFolder(F f) {
  t_linklist *list = packages_createsubpathlist("collections", 0);
  if (!list) return;
  // The list items are path numbers stored in pointer slots, not pointers to objects, hence the
  // cast back through an integer.
  for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
    f(static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i))));
  linklist_chuck(list);
}

void appendArray(t_atomarray *to, t_atomarray *from) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!from) return;
  atomarray_getatoms(from, &n, &atoms);
  for (long i = 0; i < n; ++i) {
    t_atom a = atoms[i];
    // Dictionaries are cloned because both arrays free their children: a shared dictionary would
    // be freed twice. Other objects are skipped for the same reason, while numbers and symbols are
    // copied as they are.
    if (isClass(&a, "dictionary")) atom_setobj(&a, dictionary_clone(static_cast<t_dictionary *>(atom_getobj(&a))));
    else if (atom_gettype(&a) == atomtype_obj) continue;
    atomarray_appendatom(to, &a);
  }
}

// Tells whether a source has the name without loading the collection. Symbols are interned, so
// comparing pointers is enough. A failed read counts as not held.
bool namesHold(const char *listfile, short folder, t_symbol *name) {
  long n = 0;
  t_symbol **names = nullptr;
  if (collection_getnamesinvol(listfile, folder, &n, &names) != 0) return false;
  bool found = false;
  for (long i = 0; i < n; ++i) found = found || names[i] == name;
  // A successful call hands over a block even when it found no names, so it is freed whatever n
  // is.
  sysmem_freeptr(names);
  return found;
}

}  // namespace

// Guards the functions that write or delete a file named after a collection. Null and empty names
// fail, as do a leading dot, either slash and two dots in a row: "a.b" passes, "a..b" and "a/b"
// don't. A refusal is also posted as a warning that begins with the caller's name.
bool collectionNameIsSafe(t_symbol *name, const char *what) {
  const char *n = name ? name->s_name : "";
  if (n[0] && n[0] != '.' && !std::strchr(n, '/') && !std::strchr(n, '\\') && !std::strstr(n, "..")) return true;
  object_warn(nullptr, "%s: collection name '%s' cannot name a file", what, n);
  return false;
}

}  // namespace zel::stores

using namespace zel::stores;

extern "C" {

void collection_initclass(void) {
  // Makes repeated calls harmless, so collection_new and newList can call this each time instead
  // of relying on a start-up order.
  if (g_collection) return;
  t_class *c = class_new("collection", nullptr, zel::asMethod(collectionFree), sizeof(Collection), nullptr, 0);
  class_addmethod(c, zel::asMethod(collectionGetname), "getname", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(collectionGetcontents), "getcontents", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(collectionGettype), "gettype", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(collectionClone), "object_clone", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_collection = c;
  t_class *l = class_new("collectionlist", nullptr, zel::asMethod(listFree), sizeof(CollectionList), nullptr, 0);
  class_addmethod(l, zel::asMethod(collectionlist_getsize), "getsize", atomtype_cant, 0);
  class_addmethod(l, zel::asMethod(collectionlist_getindex), "getindex", atomtype_cant, 0);
  class_addmethod(l, zel::asMethod(collectionlist_getnamed), "getnamed", atomtype_cant, 0);
  class_addmethod(l, zel::asMethod(collectionlist_write), "write", atomtype_cant, 0);
  class_addmethod(l, zel::asMethod(collectionlist_todictionary), "todictionary", atomtype_cant, 0);
  class_addmethod(l, zel::asMethod(collectionlist_getnames), "getnames", atomtype_cant, 0);
  class_register(ps_nobox, l);
  g_list = l;
  g_manager = class_new("collectionmanager", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  class_register(ps_nobox, g_manager);
  g_managerObject = static_cast<t_object *>(object_alloc(g_manager));
  object_register_unique(ps_nobox, symbol_unique(), g_managerObject);
  // Binds the manager to a well-known symbol, through which other code can find it and listen for
  // the modified and delete notices.
  ps_hashcollectionmanager->s_thing = g_managerObject;
}

// Builds a collection that shares no object with argv, so the caller keeps and frees its own
// atoms. Null or empty names give null; a null argv gives an empty collection. Atoms that can't be
// kept are dropped without failing the call, so the result may hold fewer than argc items.
t_object *collection_new(t_symbol *name, long type, long argc, t_atom *argv) {
  if (!name || !name->s_name[0]) return nullptr;
  collection_initclass();
  auto *x = static_cast<Collection *>(object_alloc(g_collection));
  if (!x) return nullptr;
  x->name = name;
  x->type = type;
  x->contents = new std::vector<t_atom>();
  for (long i = 0; i < argc && argv; ++i) {
    t_atom a = argv[i];
    if (atom_gettype(&a) == atomtype_obj) {
      t_object *o = static_cast<t_object *>(atom_getobj(&a));
      t_object *kept = nullptr;
      if (isClass(&a, "string")) {
        kept = reinterpret_cast<t_object *>(string_new(string_getptr(reinterpret_cast<t_string *>(o))));
      } else if (type == COLLECTION_TYPE_CONTAINER && isClass(&a, "dictionary")) {
        kept = collection_fromdictionary(reinterpret_cast<t_dictionary *>(o));
      } else if (type == COLLECTION_TYPE_CONTAINER && asCollection(o)) {
        // A nested collection is copied by way of its dictionary, as collectionClone would refuse
        // a container. The temporary dictionary is freed once the copy is built from it.
        t_dictionary *d = collection_todictionary(o);
        kept = collection_fromdictionary(d);
        object_free(d);
      }
      // Reached with null for a foreign object, for a dictionary that isn't a valid collection,
      // and for a nested collection in anything but a container.
      if (!kept) continue;
      atom_setobj(&a, kept);
    } else if (atom_gettype(&a) != atomtype_long && atom_gettype(&a) != atomtype_float &&
               atom_gettype(&a) != atomtype_sym) {
      continue;
    }
    x->contents->push_back(a);
  }
  return &x->ob;
}

// A name and a contents entry are required, while a missing type only leads to type 0. The
// dictionary stays the caller's, since collection_new copies what it needs.
t_object *collection_fromdictionary(t_dictionary *d) {
  if (!d) return nullptr;
  t_symbol *name = nullptr, *type = nullptr;
  if (dictionary_getsym(d, ps_name, &name) != KERR_NONE || !dictionary_hasentry(d, ps_contents)) return nullptr;
  dictionary_getsym(d, ps_type, &type);
  long n = 0;
  t_atom *atoms = nullptr;
  dictionary_getatoms(d, ps_contents, &n, &atoms);
  return collection_new(name, typeFromSymbol(type), n, atoms);
}

t_dictionary *collection_todictionary(t_object *collection) {
  Collection *x = asCollection(collection);
  if (!x) return nullptr;
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, ps_name, x->name);
  dictionary_appendsym(d, ps_type, typeSymbol(x->type));
  dictionary_appendatomarray(d, ps_contents, reinterpret_cast<t_object *>(contentsArray(x)));
  return d;
}

// Gives null when there are no entries at all, but entries that don't parse are merely skipped.
// The list can therefore come back empty, which collectionlist_read checks for.
t_object *collectionlist_fromdictionary(t_dictionary *d) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!d || dictionary_getatoms(d, ps_collections, &n, &atoms) != KERR_NONE || n <= 0) return nullptr;
  CollectionList *x = newList();
  for (long i = 0; i < n; ++i)
    if (isClass(atoms + i, "dictionary"))
      if (t_object *c = collection_fromdictionary(static_cast<t_dictionary *>(atom_getobj(atoms + i))))
        x->members->push_back(c);
  return &x->ob;
}

// Treats a list without a usable collection as a failure, so on success *out has at least one
// member. With a null out the call only tests whether the file can be read.
long collectionlist_read(const char *filename, short path, t_object **out) {
  if (out) *out = nullptr;
  t_dictionary *d = nullptr;
  if (!filename || dictionary_read(filename, path, &d) != KERR_NONE || !d) return -1;
  t_object *list = collectionlist_fromdictionary(d);
  object_free(d);
  if (list && collectionlist_getsize(list) == 0) {
    object_free(list);
    list = nullptr;
  }
  if (!list) return -1;
  if (out) *out = list;
  else object_free(list);
  return 0;
}

long collectionlist_getsize(t_object *list) {
  CollectionList *x = asList(list);
  return x ? (long)x->members->size() : 0;
}

// The result is borrowed: the list frees it, so it must not outlive the list.
t_object *collectionlist_getindex(t_object *list, long index) {
  CollectionList *x = asList(list);
  return x && index >= 0 && index < (long)x->members->size() ? (*x->members)[(size_t)index] : nullptr;
}

// A top-level file list or query matches by its own name, a nested one by its full path, such as
// "A/B/C". A container is never returned, not even for its own name. The result belongs to the
// list.
t_object *collectionlist_getnamed(t_object *list, t_symbol *name) {
  CollectionList *x = asList(list);
  if (!x || !name) return nullptr;
  for (t_object *o : *x->members) {
    Collection *c = asCollection(o);
    if (c->type == COLLECTION_TYPE_CONTAINER) {
      if (Collection *f = findNested(c, c->name->s_name, name->s_name)) return &f->ob;
    } else if (c->name == name) {
      return o;
    }
  }
  return nullptr;
}

// An empty list gives null rather than an empty dictionary, and that makes collectionlist_write
// fail without touching the file.
t_dictionary *collectionlist_todictionary(t_object *list) {
  CollectionList *x = asList(list);
  if (!x || x->members->empty()) return nullptr;
  t_atomarray *all = atomarray_new(0, nullptr);
  atomarray_flags(all, ATOMARRAY_FLAG_FREECHILDREN);
  for (t_object *o : *x->members) {
    t_atom a;
    atom_setobj(&a, collection_todictionary(o));
    atomarray_appendatom(all, &a);
  }
  t_dictionary *d = dictionary_new();
  // The array passes to the dictionary here, and freeing the dictionary is all that callers do
  // afterwards.
  dictionary_appendatomarray(d, ps_collections, reinterpret_cast<t_object *>(all));
  return d;
}

long collectionlist_write(t_object *list, const char *filename, short path) {
  t_dictionary *d = collectionlist_todictionary(list);
  if (!d || !filename) {
    if (d) object_free(d);
    return -1;
  }
  const t_zel_err err = dictionary_write(d, filename, path);
  object_free(d);
  return err == KERR_NONE ? 0 : -1;
}

// Always returns an array for the caller to free, empty if the object isn't a list. It holds only
// symbols, so it needs no flag for freeing children.
t_atomarray *collectionlist_getnames(t_object *list) {
  CollectionList *x = asList(list);
  t_atomarray *out = atomarray_new(0, nullptr);
  if (!x) return out;
  for (t_object *o : *x->members) {
    Collection *c = asCollection(o);
    if (c->type == COLLECTION_TYPE_CONTAINER) {
      nestedNames(c, c->name->s_name, out);
    } else {
      t_atom s;
      atom_setsym(&s, c->name);
      atomarray_appendatom(out, &s);
    }
  }
  return out;
}

long collection_write(t_object *collection, short path) {
  Collection *x = asCollection(collection);
  if (!x) return -1;
  // Containers and unknown types are not written, yet the result is 0. A 0 alone thus doesn't
  // prove that a file exists.
  if (x->type != COLLECTION_TYPE_FILELIST && x->type != COLLECTION_TYPE_QUERY) return 0;
  if (!collectionNameIsSafe(x->name, "collection_write")) return -1;
  t_dictionary *d = collection_todictionary(collection);
  const t_zel_err err = dictionary_write(d, fileName(x->name).c_str(), path);
  object_free(d);
  if (err != KERR_NONE) return -1;
  // Sent only after the write succeeded, so listeners that read the file again find the new
  // contents.
  if (g_managerObject) object_notify(g_managerObject, ps_modified, x->name);
  return 0;
}

long collection_deletenamed(t_symbol *name) {
  if (!collectionNameIsSafe(name, "collection_deletenamed")) return -1;
  const short folder = userFolder(false);
  if (!folder) return -1;
  if (path_deletefile(fileName(name).c_str(), folder) != 0) return -1;
  if (g_managerObject) object_notify(g_managerObject, ps_delete, name);
  return 0;
}

// Works by loading, writing under the new name and deleting the old file. Listeners get a modified
// notice for the new name, then a delete notice for the old one.
long collection_renamenamed(t_symbol *oldname, t_symbol *newname) {
  if (!collectionNameIsSafe(oldname, "collection_renamenamed") ||
      !collectionNameIsSafe(newname, "collection_renamenamed"))
    return -1;
  const short folder = userFolder(false);
  if (!folder) return -1;
  t_object *c = collection_getnamedinvol(nullptr, folder, oldname);
  Collection *x = asCollection(c);
  if (!x) return -1;
  // Changing the name directly is fine because this object was just loaded from the file and
  // nobody else holds it.
  x->name = newname;
  const long written = collection_write(c, folder);
  object_free(c);
  // The old file goes only once the new one is there: a failed write keeps it.
  if (written != 0 || !path_exists(folder, fileName(newname).c_str())) return -1;
  // With equal names the file just written is also the old one, and going on would delete it.
  if (oldname == newname) return 0;
  return collection_deletenamed(oldname);
}

// Saves the file lists and queries of a dictionary as single files in the user's folder. The
// result is 0 as soon as one was written: with three members and two failed writes it is still 0.
long collection_updatefromdictionary(t_dictionary *d) {
  t_object *list = collectionlist_fromdictionary(d);
  CollectionList *x = asList(list);
  long written = 0;
  short folder = 0;
  if (x)
    for (t_object *o : *x->members) {
      Collection *c = asCollection(o);
      if (c->type != COLLECTION_TYPE_FILELIST && c->type != COLLECTION_TYPE_QUERY) continue;
      // The folder is looked up, and if need be created, only at the first member that can be
      // saved, so a dictionary of nothing but containers leaves the disk alone.
      if (!folder) folder = userFolder(true);
      if (folder && collection_write(o, folder) == 0) ++written;
    }
  if (list) object_free(list);
  return written ? 0 : -1;
}

// A path of 0 stands for the user's folder. Without a list file the name is taken as a file name;
// with one it is looked up inside that file, where it may be a nested path. Either way the caller
// owns the result.
t_object *collection_getnamedinvol(const char *listfile, short path, t_symbol *name) {
  if (!name) return nullptr;
  if (!path) path = userFolder(false);
  if (!path) return nullptr;
  if (listfile) {
    t_object *list = nullptr;
    if (collectionlist_read(listfile, path, &list) != 0) return nullptr;
    t_object *found = collectionlist_getnamed(list, name);
    // The match belongs to the list, which is freed on the next line, so only a copy can be
    // returned.
    t_object *copy = found ? object_clone(found) : nullptr;
    object_free(list);
    return copy;
  }
  t_dictionary *d = nullptr;
  if (dictionary_read(fileName(name).c_str(), path, &d) != KERR_NONE || !d) return nullptr;
  t_object *c = collection_fromdictionary(d);
  object_free(d);
  return c;
}

// Returns dictionaries owned by the array, which the caller frees. Entries of a list file pass
// through collection objects, which drops the invalid ones; files in a folder are handed on as
// read.
t_atomarray *collection_getatomarrayforvol(const char *listfile, short path) {
  if (!path) path = userFolder(false);
  if (!path) return nullptr;
  if (listfile) {
    t_object *list = nullptr;
    if (collectionlist_read(listfile, path, &list) != 0) return nullptr;
    t_dictionary *d = collectionlist_todictionary(list);
    object_free(list);
    t_atomarray *out = atomarray_new(0, nullptr);
    atomarray_flags(out, ATOMARRAY_FLAG_FREECHILDREN);
    t_object *array = nullptr;
    if (d && dictionary_getatomarray(d, ps_collections, &array) == KERR_NONE)
      appendArray(out, reinterpret_cast<t_atomarray *>(array));
    if (d) object_free(d);
    return out;
  }
  t_folderstate *f = path_openfolder(path);
  if (!f) return nullptr;
  t_atomarray *out = atomarray_new(0, nullptr);
  atomarray_flags(out, ATOMARRAY_FLAG_FREECHILDREN);
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, name, 0)) {
    t_dictionary *d = nullptr;
    if (!isCollectionFile(name, type) || dictionary_read(name, path, &d) != KERR_NONE || !d) continue;
    t_atom a;
    // The array takes over the freshly read dictionary, so it needs neither a clone nor a free
    // here.
    atom_setobj(&a, d);
    atomarray_appendatom(out, &a);
  }
  path_closefolder(f);
  return out;
}

// On success the caller must release *names with sysmem_freeptr. Both outputs are cleared first,
// so a failure leaves a count of 0 and a null pointer.
long collection_getnamesinvol(const char *listfile, short path, long *count, t_symbol ***names) {
  if (count) *count = 0;
  if (names) *names = nullptr;
  if (!path) path = userFolder(false);
  if (!path || !count || !names) return -1;
  std::vector<t_symbol *> found;
  if (listfile) {
    t_object *list = nullptr;
    if (collectionlist_read(listfile, path, &list) != 0) return -1;
    t_atomarray *all = collectionlist_getnames(list);
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(all, &n, &atoms);
    for (long i = 0; i < n; ++i) found.push_back(atom_getsym(atoms + i));
    object_free(all);
    object_free(list);
  } else {
    t_folderstate *f = path_openfolder(path);
    if (!f) return -1;
    char name[MAX_FILENAME_CHARS];
    t_fourcc type = 0;
    while (path_foldernextfile(f, &type, name, 0)) {
      // The name is cut where the suffix begins: "Drums.zelcoll" becomes "Drums". A file without
      // the suffix is skipped even if its type matches.
      char *at = std::strstr(name, kSuffix);
      if (!at || !isCollectionFile(name, type)) continue;
      *at = 0;
      found.push_back(gensym(name));
    }
    path_closefolder(f);
  }
  *names = static_cast<t_symbol **>(sysmem_newptr((long)((found.size() + 1) * sizeof(t_symbol *))));
  // One slot more than needed was requested, so finding no names doesn't ask for zero bytes: 0
  // names take one slot, 3 names take four. The count excludes the extra slot.
  if (!*names) return -1;
  for (size_t i = 0; i < found.size(); ++i) (*names)[i] = found[i];
  *count = (long)found.size();
  return 0;
}

// Joins the names of the chosen sources without removing duplicates. When nothing was found the
// result is -1, but *out still holds an empty array that the caller must free.
long collection_getallnames(t_atomarray **out, long flags) {
  if (!out) return -1;
  *out = atomarray_new(0, nullptr);
  auto add = [&](const char *listfile, short folder) {
    long n = 0;
    t_symbol **names = nullptr;
    // The test for 0 matters: collection_getnamesinvol would read a missing factory folder as the
    // user's folder and list those names under the wrong source.
    if (!folder || collection_getnamesinvol(listfile, folder, &n, &names) != 0) return;
    for (long i = 0; i < n; ++i) {
      t_atom a;
      atom_setsym(&a, names[i]);
      atomarray_appendatom(*out, &a);
    }
    sysmem_freeptr(names);
  };
  if (flags & COLLECTION_SOURCE_USER) add(nullptr, userFolder(false));
  if (flags & COLLECTION_SOURCE_FACTORY) add(kFactoryList, factoryFolder());
  if (flags & COLLECTION_SOURCE_PACKAGES) eachPackageFolder([&](short folder) { add(nullptr, folder); });
  return atomarray_getsize(*out) > 0 ? 0 : -1;
}

// Unlike collection_getallnames this returns 0 even when nothing was found. The caller owns the
// array and, through its flag, the dictionaries in it.
long collection_getall(t_atomarray **out, long flags) {
  if (!out) return -1;
  *out = atomarray_new(0, nullptr);
  atomarray_flags(*out, ATOMARRAY_FLAG_FREECHILDREN);
  auto add = [&](const char *listfile, short folder) {
    // A folder of 0 would otherwise be taken for the user's folder.
    if (!folder) return;
    t_atomarray *some = collection_getatomarrayforvol(listfile, folder);
    appendArray(*out, some);
    if (some) object_free(some);
  };
  if (flags & COLLECTION_SOURCE_USER) add(nullptr, userFolder(false));
  if (flags & COLLECTION_SOURCE_FACTORY) add(kFactoryList, factoryFolder());
  if (flags & COLLECTION_SOURCE_PACKAGES) eachPackageFolder([&](short folder) { add(nullptr, folder); });
  return 0;
}

// The order user, factory, packages sets which collection wins when several share a name. Once a
// source holds the name the search ends there, even if loading then fails and gives null. The
// caller owns the result.
t_object *collection_findnamed(t_symbol *name, long flags) {
  if (!name) return nullptr;
  if (flags & COLLECTION_SOURCE_USER) {
    const short folder = userFolder(false);
    if (folder && namesHold(nullptr, folder, name)) return collection_getnamedinvol(nullptr, folder, name);
  }
  if (flags & COLLECTION_SOURCE_FACTORY) {
    const short folder = factoryFolder();
    if (folder && namesHold(kFactoryList, folder, name)) return collection_getnamedinvol(kFactoryList, folder, name);
  }
  if (flags & COLLECTION_SOURCE_PACKAGES) {
    short hit = 0;
    eachPackageFolder([&](short folder) {
      // The loop can't be left early, so the first hit is kept and later folders are no longer
      // read.
      if (!hit && namesHold(nullptr, folder, name)) hit = folder;
    });
    if (hit) return collection_getnamedinvol(nullptr, hit, name);
  }
  return nullptr;
}

// Produces a set of file names, each a key with the value 1. With a non-null out the caller gets a
// dictionary to free in every case, empty for a container, an unknown type or a failed search.
void collection_maketestdictionary(t_object *collection, t_dictionary **out) {
  if (!out) return;
  *out = dictionary_new();
  Collection *x = asCollection(collection);
  if (!x) return;
  if (x->type == COLLECTION_TYPE_FILELIST) {
    for (const t_atom &a : *x->contents) {
      const char *text = nullptr;
      if (atom_gettype(&a) == atomtype_sym) text = atom_getsym(&a)->s_name;
      else if (isClass(&a, "string")) text = string_getptr(static_cast<t_string *>(atom_getobj(&a)));
      if (text) dictionary_appendlong(*out, gensym(text), 1);
    }
  } else if (x->type == COLLECTION_TYPE_QUERY) {
    long size = 0;
    char *text = nullptr;
    // A query's atoms are joined back into one line of text for the search. The text is allocated
    // by the call and freed at the end of this branch.
    if (atom_gettext((long)x->contents->size(), x->contents->data(), &size, &text, 0) != KERR_NONE || !text) return;
    t_dictionary *result = dictionary_new();
    if (zel::content::links::unibrowser_search_dosearch(text, result) == 0) {
      long n = 0;
      t_atom *rows = nullptr;
      dictionary_getatoms(result, ps_sqlresult, &n, &rows);
      for (long i = 0; i < n; ++i) {
        // Rows that aren't dictionaries or have no file name are passed over, so one odd row
        // doesn't lose the others.
        if (!isClass(rows + i, "dictionary")) continue;
        t_symbol *file = nullptr;
        if (dictionary_getsym(static_cast<t_dictionary *>(atom_getobj(rows + i)), ps__filename, &file) == KERR_NONE &&
            file)
          dictionary_appendlong(*out, file, 1);
      }
    }
    object_free(result);
    sysmem_freeptr(text);
  }
}

}  // extern "C"
