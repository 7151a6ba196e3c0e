// Object prototypes: gathered once from every "object-prototypes" folder
// (each subfolder named after a class, "zel" and "z4t" grouping class
// folders), kept by class in the order found, read as dictionaries or
// message lists. Main thread only.

#include "zel/prototype.h"

#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "content/stores/stores_internal.h"
#include "content/stores/storetables_testing.h"
#include "zel/zel.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/packages.h"
#include "zel/zel.h"

namespace zel::stores {
namespace {

// Records are allocated singly and the table keeps pointers to them, so a record stays where it is
// while the table grows. Class names are compared by pointer, which works because gensym gives one
// symbol for one text.
struct ClassRecord {
  t_symbol *classname;
  std::vector<t_prototype_file *> files;  // first found first
  std::vector<short> folders;             // each once
};

// done is set once a folder list has been found, so a start that finds no folder can be tried
// again. The type list and the sink outlive prototypeResetForTests and are used again by the next
// start.
struct State {
  bool done = false;
  bool made = false;  // the table exists: some folder was listed
  std::vector<ClassRecord *> table;  // in the order classes were first seen
  t_fourcc types[16] = {};
  short typecount = 0;
  t_object *sink = nullptr;
};
State g_state;

// The list's slots carry folder numbers cast to pointers, not objects, so nothing may dereference
// or free them.
short folderAt(t_linklist *list, t_atom_long i) {
  return static_cast<short>(reinterpret_cast<t_ptr_int>(linklist_getindex(list, i)));
}

// The file identity of a folder, so that links cannot make a scan loop.
bool identity(short folder, std::pair<dev_t, ino_t> *out) {
  char text[MAX_PATH_CHARS];
  struct stat st {};
  if (path_toabsoluteplatformpath(folder, "", text, 0) != 0 || stat(text, &st) != 0) return false;
  *out = {st.st_dev, st.st_ino};
  return true;
}

bool isDocument(t_fourcc type) {
  for (short i = 0; i < g_state.typecount; ++i)
    if (g_state.types[i] == type) return true;
  return false;
}

// With make false an unknown class gives null, so a look-up does not add empty records to the
// table.
ClassRecord *recordOf(t_symbol *classname, bool make) {
  for (ClassRecord *r : g_state.table)
    if (r->classname == classname) return r;
  if (!make) return nullptr;
  auto *r = new ClassRecord{classname, {}, {}};
  g_state.table.push_back(r);
  return r;
}

t_prototype_file *fileNamed(ClassRecord *r, t_symbol *name) {
  for (t_prototype_file *f : r->files)
    if (f->name == name) return f;
  return nullptr;
}

// Walks a folder depth first. seen is shared by the whole walk, so a folder reached again through
// a link ends the descent there.
void scan(ClassRecord *r, short folder, std::set<std::pair<dev_t, ino_t>> &seen) {
  std::pair<dev_t, ino_t> id;
  if (!identity(folder, &id) || !seen.insert(id).second) return;
  t_folderstate *f = path_openfolder(folder);
  if (!f) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  // Subfolders are noted here and walked after the folder is closed. A folder's own files
  // therefore come before those below it, and no folder stays open during the recursion.
  std::vector<short> subfolders;
  while (path_foldernextfile(f, &type, name, 0)) {
    if (type == fourcc("fold")) {
      short sub = 0;
      if (path_getpath(folder, name, &sub) == 0 && sub) subfolders.push_back(sub);
      continue;
    }
    if (!isDocument(type)) continue;
    char base[MAX_FILENAME_CHARS];
    std::strcpy(base, name);
    fileformat_stripsuffix(base, g_state.types, g_state.typecount);
    // Names are compared without their suffix, so two files that strip to the same base count as
    // one, within a folder as well as across folders.
    if (fileNamed(r, gensym(base))) continue;  // the first one found wins
    auto *file = static_cast<t_prototype_file *>(sysmem_newptrclear(sizeof(t_prototype_file)));
    file->filename = gensym(name);
    file->name = gensym(base);
    // The folder the file lies in, which may be below the class folder; the read functions open
    // the file from here.
    file->path = folder;
    r->files.push_back(file);
  }
  path_closefolder(f);
  for (short sub : subfolders) scan(r, sub, seen);
}

// Adds the folder to the class and walks the class's folders again in the order they were added.
// With folder 5 known and 9 new, 5 is walked first and adds nothing, as its names are already
// held; then 9 adds the names that 5 lacks.
void updateClass(t_symbol *classname, short folder) {
  ClassRecord *r = recordOf(classname, true);
  bool listed = false;
  for (short f : r->folders) listed = listed || f == folder;
  if (!listed) r->folders.push_back(folder);
  std::set<std::pair<dev_t, ino_t>> seen;
  for (short f : r->folders) scan(r, f, seen);
}

void gatherFolder(short folder) {
  t_folderstate *f = path_openfolder(folder);
  if (!f) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(f, &type, name, 0)) {
    short sub = 0;
    if (type != fourcc("fold") || path_getpath(folder, name, &sub) != 0 || !sub) continue;
    // "zel" and "z4t" are opened one level down and their subfolders are the classes. A folder of
    // that name inside a group would itself be taken as a class.
    if (std::strcmp(name, "zel") != 0 && std::strcmp(name, "z4t") != 0) {
      updateClass(gensym(name), sub);
      continue;
    }
    t_folderstate *group = path_openfolder(sub);
    if (!group) continue;
    char inner[MAX_FILENAME_CHARS];
    t_fourcc innerType = 0;
    while (path_foldernextfile(group, &innerType, inner, 0)) {
      short classFolder = 0;
      if (innerType == fourcc("fold") && path_getpath(sub, inner, &classFolder) == 0 && classFolder)
        updateClass(gensym(inner), classFolder);
    }
    path_closefolder(group);
  }
  path_closefolder(f);
}

// Takes any message and does nothing, so what is sent to the object bound to ps_pound_XXX is
// swallowed.
void sinkAnything(t_object *, t_symbol *, long, t_atom *) {}

// Without a class the records are searched in table order and the first file of that name wins, so
// the answer then depends on which class was seen first.
t_prototype_file *find(t_symbol *classname, t_symbol *name) {
  if (!name) return nullptr;
  if (classname) {
    ClassRecord *r = recordOf(classname, false);
    return r ? fileNamed(r, name) : nullptr;
  }
  for (ClassRecord *r : g_state.table)
    if (t_prototype_file *f = fileNamed(r, name)) return f;
  return nullptr;
}

}  // namespace

void prototypeResetForTests() {
  for (ClassRecord *r : g_state.table) {
    for (t_prototype_file *f : r->files) sysmem_freeptr(f);
    delete r;
  }
  g_state.table.clear();
  g_state.done = g_state.made = false;
  // The symbol is unbound only if it still points to the sink; another object bound there in the
  // meantime is left alone.
  if (ps_pound_XXX->s_thing == g_state.sink) ps_pound_XXX->s_thing = nullptr;
}

}  // namespace zel::stores

using namespace zel::stores;

extern "C" {

void prototype_init5(void) {
  if (g_state.done) return;
  t_linklist *folders = packages_createsubpathlist("object-prototypes", 1);
  if (!folders || linklist_getsize(folders) == 0) {
    if (folders) linklist_chuck(folders);
    return;
  }
  static t_class *sinkClass = [] {
    t_class *c = class_new("protoxxx", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, zel::asMethod(sinkAnything), "anything", atomtype_gimme, 0);
    class_register(ps_nobox, c);
    return c;
  }();
  if (!g_state.sink) g_state.sink = static_cast<t_object *>(object_alloc(sinkClass));
  ps_pound_XXX->s_thing = g_state.sink;
  g_state.done = g_state.made = true;
  if (!g_state.typecount) typelist_make(g_state.types, 1, &g_state.typecount);
  // The order of the list is the order of precedence: a prototype in the first folder hides one of
  // the same class and name in a later folder.
  const short first = folderAt(folders, 0);
  gatherFolder(first);
  // The first folder's files are prototypes, not files to be found by name.
  path_removetree(first);
  for (t_atom_long i = 1; i < linklist_getsize(folders); ++i) gatherFolder(folderAt(folders, i));
  linklist_chuck(folders);
}

// A null class gives null here, while the two read functions below pass it on to find and so
// search across classes.
t_prototype_file *prototype_getnamed(t_symbol *classname, t_symbol *name) {
  return classname ? find(classname, name) : nullptr;
}

long prototype_getdictionary(t_symbol *classname, t_symbol *name, t_dictionary **d) {
  if (d) *d = nullptr;
  t_prototype_file *f = find(classname, name);
  // A prototype whose file name lacks ".zelproto" is refused here even though it was found;
  // prototype_getbinbuf makes no such test.
  if (!f || !d || !std::strstr(f->filename->s_name, ".zelproto")) return -1;
  if (!path_exists(f->path, f->filename->s_name)) return -1;
  t_dictionary *read = nullptr;
  if (dictionary_read(f->filename->s_name, f->path, &read) != KERR_NONE || !read) return -1;
  *d = read;
  return 0;
}

// *b is set before the file is read, so after a failed read the caller still holds a binbuf, and a
// non-null *b does not mean success. The return value tells.
long prototype_getbinbuf(t_symbol *classname, t_symbol *name, t_binbuf **b) {
  if (b) *b = nullptr;
  t_prototype_file *f = find(classname, name);
  if (!f || !b) return -1;
  *b = binbuf_new();
  return binbuf_read(*b, f->filename->s_name, f->path, 1);
}

}  // extern "C"
