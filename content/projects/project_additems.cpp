// Files added to a project (one file, a folder tree, files chosen in the
// open dialog, a new file made from the save dialog), their category
// folders, opening items as documents, removing them, and the kernel's
// file-usage messages answered by copying the used files into the project.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/projects/project_internal.h"
#include "content/projects/projecttemplates.h"
#include "zel/filedialog.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jdialog.h"
#include "zel/jpatcher_document.h"
#include "zel/locatefile.h"
#include "zel/path_file.h"
#include "zel/path_folder.h"
#include "zel/recent.h"
#include "zel/sysfile.h"
#include "zel/zelpatcher_interface.h"

namespace zel::projects {

namespace {

// Packs four characters into one number with the first in the highest byte, so "TEXT" becomes
// 0x54455854. Going through unsigned char keeps a character above 127 from sign-extending over the
// bytes before it. The text must have at least four characters.
constexpr t_fourcc fourcc(const char *t) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}

// The target must hold MAX_PATH_CHARS bytes. strncpy leaves no terminator when the source fills
// the limit, so the last byte is set by hand and a longer name is cut. Null is copied as an empty
// string.
void copyName(char *to, const char *from) {
  std::strncpy(to, from ? from : "", MAX_PATH_CHARS - 1);
  to[MAX_PATH_CHARS - 1] = 0;
}

// The table index of a category entry as handed out by
// "getcategoryreference"; -1 when it is none of them.
long indexOfCatref(const void *category) {
  // Entries are matched by address, not by name, so a copy of an entry gives -1, and so does null.
  // categoryFolder answers 0 for -1, which lets callers pass the result on untested.
  const auto &table = catrefs();
  for (size_t i = 0; i < table.size(); ++i)
    if (&table[i] == category) return static_cast<long>(i);
  return -1;
}

// A path that cannot be resolved or a file that cannot be opened counts as different, so
// copyLocalFile then warns and keeps the file that is already in the project.
bool sameBytes(short a, const char *an, short b, const char *bn) {
  char pa[MAX_PATH_CHARS], pb[MAX_PATH_CHARS];
  if (path_topathname(a, an, pa) != 0 || path_topathname(b, bn, pb) != 0) return false;
  char na[MAX_PATH_CHARS], nb[MAX_PATH_CHARS];
  if (path_nameconform(pa, na, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0 ||
      path_nameconform(pb, nb, PATH_STYLE_NATIVE, PATH_TYPE_BOOT) != 0)
    return false;
  FILE *fa = std::fopen(na, "rb");
  FILE *fb = std::fopen(nb, "rb");
  bool same = fa && fb;
  // Compares block by block until both files end together. Two equal files of 5000 bytes give
  // reads of 4096, 904 and 0. A file of 5000 bytes against one of 4096 differs at the second read,
  // 904 against 0. Two empty files are equal.
  while (same) {
    char ba[4096], bb[4096];
    size_t ra = std::fread(ba, 1, sizeof(ba), fa), rb = std::fread(bb, 1, sizeof(bb), fb);
    if (ra != rb || std::memcmp(ba, bb, ra) != 0) same = false;
    if (ra == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

// The category of the file's kind; -1 when it has none.
long categoryOfFile(const char *name, short folder, t_symbol **kindOut) {
  // A file of no known kind is a "file" (or "folder"), filed under "other".
  t_symbol *kind = nullptr;
  filekind_getname(name, folder, &kind);
  // The kind is stored before its category is looked up, so kindOut can be set even when the
  // answer is -1. Without a named kind it is left untouched.
  if (!kind || !kind->s_name[0]) return -1;
  if (kindOut) *kindOut = kind;
  return categoryOfKind(kind->s_name);
}

void updateView(Project *x) { scheduleViewUpdate(x); }

}  // namespace

// Answers the folder in the project that bears the category's name and makes it when it is
// missing, so asking for the path can change the disk. The answer is 0 for an index outside the
// table, for a project without a folder, and when the folder cannot be made.
short categoryFolder(Project *x, long category) {
  if (category < 0 || category >= static_cast<long>(catrefs().size())) return 0;
  // An empty name is reported by hasPath.
  if (!hasPath(x, "project_getpathforcategory()")) return 0;
  short project = projectFolder(x);
  if (!project) return 0;
  const char *name = catrefs()[static_cast<size_t>(category)].name->s_name;
  short out = 0;
  if (path_getpath(project, name, &out) == 0 && out) return out;
  // The file watchers are off while the project makes its own folder. They are started again
  // whether or not the folder could be made, so keep any new return out of this stretch.
  filewatchersStop(x);
  if (path_createfolder(project, name, &out) != 0) out = 0;
  filewatchersStart(x);
  return out;
}

// Copies the file into the category folder. A different file of that name
// already there is kept (with one warning) rather than overwritten.
short copyLocalFile(Project *x, long category, const char *name, short from) {
  short to = categoryFolder(x, category);
  if (!to) return 0;
  // A file already in its category folder needs neither a copy nor a rebuilt path cache.
  if (to == from) return to;
  if (path_exists(to, name)) {
    if (!sameBytes(from, name, to, name))
      object_warn(&x->ob, "%s: a different file of that name is already in the project; keeping it", name);
  } else {
    path_copyfile(from, name, to, name);
  }
  // The cache is rebuilt after the folder may have gained a file, so that later lookups by name
  // work from the present state. The folder is the answer even when a different file was kept, and
  // a record made from it then stands for the project's file, not for the one in "from".
  pathcacheRebuild(x);
  return to;
}

// Works in a fixed order: find the category, refuse some externals, deal with an existing record
// of that name, decide where the file is to be found, then make and insert the record. The answer
// is 1 just when a new record was made. A file that is already an item gives 0, and "out" stays
// null then.
long addFile(Project *x, const char *filename, short folder, t_symbol *before, ItemRecord **out) {
  if (out) *out = nullptr;
  if (!filename || !*filename || !x->items) return 0;
  // A positive folder is refused. Zero goes on, and unless the file is localized below, its record
  // is made by createItemRecord without the check that the file exists.
  if (folder > 0) return 0;
  t_symbol *kind = nullptr;
  long category = categoryOfFile(filename, folder, &kind);
  if (category < 0) return 0;
  const auto &table = catrefs();
  if (table[static_cast<size_t>(category)].name == ps_externals) {
    t_symbol *file = gensym(filename);
    if (classfilename_getproperty_forfile(file, folder, ps_trvfactoryexternal) == ps_yes) {
      object_warn(&x->ob, "%s: cannot add TRV factory externals to projects", filename);
      return 0;
    }
    if (classfilename_getproperty_forfile(file, folder, ps_trvexcludefromcollectives) == ps_yes) {
      object_warn(&x->ob, "%s: cannot add excluded external to projects", filename);
      return 0;
    }
  }
  t_symbol *name = gensym(filename);
  // An unresolved record is deleted so that a fresh one can replace it. A resolved one stays, but
  // if it was there as a dependency it is marked explicit, so it no longer disappears along with
  // its last parent in removeFromParents.
  if (ItemRecord *existing = findItemRecord(x, -1, name, true)) {
    if (existing->unresolved) {
      deleteItemRecord(x, existing, true);
    } else {
      if (!existing->explicit_) {
        existing->explicit_ = 1;
        scheduleSave(x);
        updateView(x);
      }
      return 0;
    }
  }

  // These two describe how the item is found again: itemFolder ends as 0 when the name alone leads
  // to the file, and keeps the real folder when it does not.
  long local = 0;
  short itemFolder = folder;
  short check = folder;  // where the file must be
  bool placed = false;
  // With autolocalize, a file already somewhere below the project folder stays where it is, and
  // another is copied into its category folder. If that folder cannot be had, nothing is added. A
  // project without a path falls through to the search below.
  if (x->autolocalize) {
    if (hasPath(x, "project_has_path()")) {
      short project = projectFolder(x);
      short inside = 0;
      if (project && resolveFileRecursive(filename, project, &inside) == 0) {
        check = inside;
      } else {
        short copied = copyLocalFile(x, category, filename, folder);
        if (!copied) return 0;
        check = copied;
      }
      local = 1;
      itemFolder = 0;
      placed = true;
    }
  }
  if (!placed) {
    char buffer[MAX_PATH_CHARS];
    copyName(buffer, filename);
    short found = 0;
    t_fourcc type = 0;
    // The search must give back the same folder and the same name. A namesake found in another
    // folder is no match, because the item would then lead to the wrong file.
    if (locatefile_extended_flags_internal(buffer, &found, &type, nullptr, 0, LOCATEFILE_NOPATCHERFOLDER) == 0 &&
        found == folder && !std::strcmp(buffer, filename)) {
      local = 0;
      itemFolder = 0;
    } else {
      // The search may have written another name into the buffer, so it is filled again before the
      // project's own lookup. If that lookup finds the file in the given folder, no folder has to
      // be kept in the record.
      copyName(buffer, filename);
      short own = 0;
      local = 1;
      if (doresolveFile(x, buffer, &own, false) != 0 || own != folder) itemFolder = folder;
      else itemFolder = 0;
    }
  }

  // The first item of an empty patchers category becomes top-level, and the next one gets 0.
  // openToplevel opens the marked items after a load.
  long toplevel = (table[static_cast<size_t>(category)].name == ps_patchers &&
                   (*x->items)[static_cast<size_t>(category)].items.empty())
                      ? 1
                      : 0;
  ItemRecord *record = nullptr;
  // With a known folder the file must really be there, which also catches a copy that did not
  // arrive. Without one there is no place to test.
  if (check) {
    if (!path_exists(check, filename)) return 0;
    record = initItemRecord(name, kind->s_name, 1, local, toplevel, itemFolder);
  } else {
    record = createItemRecord(x, name, kind->s_name, 1, local, toplevel, itemFolder);
  }
  if (!record) return 0;
  // A record that was not taken in still belongs to this function and is deleted here.
  if (addItemRecord(x, record) != 0) {
    delete record;
    return 0;
  }
  if (before && before->s_name[0]) {
    auto &items = (*x->items)[static_cast<size_t>(category)].items;
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i]->name == before && items[i] != record) {
        // Relies on addItemRecord having put the new record at the end of its category. With [A,
        // B, new] and "before" naming B, the last entry is taken off and inserted at index 1,
        // giving [A, new, B]. If "before" is not found, the record stays at the end.
        items.pop_back();
        items.insert(items.begin() + static_cast<long>(i), record);
        break;
      }
  }
  if (out) *out = record;
  return 1;
}

// Takes the record out of the parent lists of the other items. An item that loses its last parent
// this way and was not added explicitly is deleted.
void removeFromParents(Project *x, ItemRecord *record) {
  if (!x->items) return;
  std::vector<ItemRecord *> orphans;
  for (Category &c : *x->items)
    for (ItemRecord *s : c.items) {
      // The size is kept to tell an item that has just lost its last parent from one that had no
      // parents to begin with.
      auto before = s->parents.size();
      s->parents.erase(std::remove(s->parents.begin(), s->parents.end(), record), s->parents.end());
      if (before != s->parents.size() && s->parents.empty() && !s->explicit_) orphans.push_back(s);
    }
  // Deleting waits until the loops are over, because deleteItemRecord changes the lists they walk
  // through.
  for (ItemRecord *o : orphans) deleteItemRecord(x, o, true);
}

// Opens the item as a document, or hands it to the text editor. The answer is 1 when either
// worked. A document that is already open is brought to the front, whatever "show" says.
long openItem(Project *x, ItemRecord *s, long show) {
  if (!s) return 0;
  if (s->openDocument) {
    object_method(s->openDocument, ps_front);
    return 1;
  }
  eventcontext_begin(0, 0, 0, &x->ob);
  // Remembers whether this call starts the opening state. When one item opens while another is
  // still opening, the state already exists, and the outer call is the one that ends it. Ending it
  // in the inner call would take it away too early.
  bool made = !x->missed && !x->verdicts;
  openingBegin(x);
  long answer = 0;
  char name[MAX_PATH_CHARS];
  short path = 0;
  t_object *doc = nullptr;
  t_fourcc type = 0;
  if (locateItemRecord(x, s, name, &path, nullptr) == 0) {
    // An item without a folder lives inside the project itself: its document is the embedded
    // patcher. The type stays 0 and no entry goes into the recent files.
    if (path == kNoFolder) {
      doc = s->embeddedPatcher;
    } else {
      t_fileinfo info;
      std::memset(&info, 0, sizeof(info));
      path_extendedfileinfo(name, path, &info, nullptr, 0, 1);
      type = info.type;
      t_fourcc documents[16];
      short n = 0;
      typelist_make(documents, 73, &n);
      bool document = false;
      for (short i = 0; i < n; ++i)
        if (documents[i] == type) document = true;
      // Plain text is a document type only for patchers; other text files
      // (notes, scripts) open in the text editor rather than failing to load.
      if (type == fourcc("TEXT") && s->kind != "patcher" && s->kind != "helpfile") document = false;
      // Files for the text editor yield no document object, so they are not counted in openItems
      // and do not keep the project alive.
      if (!document) {
        answer = interface_jed_openfile(name, path) == KERR_NONE ? 1 : 0;
      } else {
        doc = static_cast<t_object *>(fileload_type(name, path, type));
        if (doc) recent_add(name, path, type, 0);
      }
    }
  }
  if (doc) {
    if (type != fourcc("tzdv")) object_attr_setobj(doc, ps_project, &x->ob);
    if (show) object_method(doc, ps_vis);
    // Registers the project with the document, so that notify hears when it is freed, clears
    // openDocument and lowers openItems. The count is raised below once per document, and the two
    // have to stay in step, since the project frees itself when the count reaches 0 without a
    // window.
    object_attach_byptr_register(&x->ob, doc, ps_nobox);
    s->openDocument = doc;
    removeFromParents(x, s);
    ++x->openItems;
    answer = 1;
  }
  if (made) openingEnd(x);
  eventcontext_end();
  return answer;
}

namespace {

// ---- methods

long addMethod(Project *x, t_symbol *filename, t_atom_long folder) {
  // Answers 0 for a new item and -1 otherwise, which includes a file that is already an item of
  // the project.
  return addFile(x, filename ? filename->s_name : nullptr, static_cast<short>(folder), nullptr, nullptr) ? 0 : -1;
}

void addTree(Project *x, short folder, int depth) {
  // The names are collected and the folder is closed before anything is added, because addFile can
  // copy files and make folders while the tree is being walked. It also keeps no folder open
  // during the descent.
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  std::vector<std::pair<std::string, t_fourcc>> entries;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(state, &type, name, 0)) entries.emplace_back(name, type);
  path_closefolder(state);
  for (const auto &[entry, t] : entries) {
    if (entry[0] == '.') continue;
    if (t == fourcc("fold")) {
      short sub = 0;
      // Limits the descent, so that a folder leading back to itself ends. The start has depth 0, a
      // folder at depth 64 still descends, and the subfolders found at depth 65 are reported and
      // left out. The rest of the tree goes on.
      if (depth > 64 || path_getpath(folder, entry.c_str(), &sub) != 0 || !sub) {
        char full[MAX_PATH_CHARS];
        if (path_topotentialname(folder, entry.c_str(), full, 0) != 0) copyName(full, entry.c_str());
        cpost("project_addfolder: could not add path %s\n", full);
        continue;
      }
      addTree(x, sub, depth + 1);
    } else {
      addFile(x, entry.c_str(), folder, nullptr, nullptr);
    }
  }
}

long addfolderMethod(Project *x, t_atom_long folder) {
  // Opened and closed again just to learn whether the folder can be read, since addTree reports
  // nothing back. Files that are refused one by one do not change the answer 0.
  t_folderstate *state = path_openfolder(static_cast<short>(folder));
  if (!state) return -1;
  path_closefolder(state);
  addTree(x, static_cast<short>(folder), 0);
  return 0;
}

void updateMethod(Project *x) { updateView(x); }

void deleteitemMethod(Project *x, const void *category, t_symbol *name) {
  long c = indexOfCatref(category);
  if (c < 0 || !name) return;
  ItemRecord *s = findItemRecord(x, c, name, true);
  // Dependencies are not deleted from here, as they belong to their parents.
  if (!s || !s->explicit_) return;
  // The device project's own patcher stays.
  if (s->openDocument && isDevice(x) && object_attr_getobj(s->openDocument, ps_project) == &x->ob) return;
  // An embedded item has no file behind it and stays in the project.
  if (s->folder == kNoFolder) return;
  deleteItemRecord(x, s, false);
  updateView(x);
}

short getpathforfilekind(Project *x, t_symbol *kind) {
  // A null kind is looked up as an empty name. If that yields no category, categoryFolder turns it
  // into 0.
  long c = categoryOfKind(kind ? kind->s_name : "");
  return categoryFolder(x, c);
}

// File usage.
void addfiletype(Project *x, t_atom_long flags, t_symbol *name, t_atom_long folder) {
  // A message with bit 0 of the flags set is skipped: 3 is ignored, 2 goes on. The file is copied
  // into its category folder without becoming an item. One of the same name already there is left
  // alone, with neither the comparison nor the warning of copyLocalFile.
  if ((flags & 1) || !name || !name->s_name[0]) return;
  long c = categoryOfFile(name->s_name, static_cast<short>(folder), nullptr);
  if (c < 0) return;
  short to = categoryFolder(x, c);
  if (!to || path_exists(to, name->s_name)) return;
  path_copyfile(static_cast<short>(folder), name->s_name, to, name->s_name);
  pathcacheRebuild(x);
}

void addfilename(Project *x, t_atom_long flags, t_symbol *name) {
  if (!name || !name->s_name[0]) return;
  char buffer[MAX_PATH_CHARS];
  copyName(buffer, name->s_name);
  short path = 0;
  t_fourcc type = 0;
  // The lookup fills in the folder and may change the name in the buffer, so the copy below uses
  // the buffer and not the name that came in.
  if (locateFileFlags(x, buffer, &path, &type, nullptr, 0, nullptr, 0) != 0) return;
  addfiletype(x, flags, gensym(buffer), path);
}

// These four accept their messages and do nothing. They differ in their parameters, which have to
// match the types given at registration.
void ignoreLongSym(Project *, t_atom_long, t_symbol *) {}
void ignoreSymLong(Project *, t_symbol *, t_atom_long) {}
void ignoreSym(Project *, t_symbol *) {}
void ignoreSymSym(Project *, t_symbol *, t_symbol *) {}

}  // namespace

// ---- commands

t_zel_err commandAddnewfile(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  project_do_add_newfile(&x->ob, nullptr, nullptr);
  return KERR_NONE;
}

t_zel_err commandAddexistingfile(Project *x, t_symbol *, long, t_atom *, t_atom *) {
  t_linklist *chosen = nullptr;
  if (jdialog_open_dialog_multi(&chosen, 0, nullptr, 0) == 0 && chosen) {
    for (t_atom_long i = 0; i < linklist_getsize(chosen); ++i) {
      auto *e = static_cast<t_jdialog_fileentry *>(linklist_getindex(chosen, static_cast<long>(i)));
      if (e) addFile(x, e->name, e->path, nullptr, nullptr);
    }
    // The list is freed after the loop, since the entries read in it belong to the list.
    object_free(chosen);
  }
  updateView(x);
  return KERR_NONE;
}

t_zel_err commandAddtemplatepatcher(Project *x, t_symbol *, long argc, t_atom *argv, t_atom *) {
  if (argc < 1 || atom_gettype(argv) != atomtype_sym) return KERR_NONE;
  t_symbol *name = atom_getsym(argv);
  char file[MAX_PATH_CHARS];
  short path = 0;
  if (zel::projects::templates::find(name, file, &path) != 0) return KERR_NONE;
  t_object *patcher = zel::projects::templates::loadQuiet(name);
  if (!patcher) return KERR_NONE;
  long patchers = categoryNamed("patchers");
  project_do_add_newfile(&x->ob, patchers >= 0 ? (void *)&catrefs()[static_cast<size_t>(patchers)] : nullptr,
                         patcher);
  // project_do_add_newfile saves the patcher it is given but does not free it, so the one loaded
  // here is freed here, after the call.
  object_free(patcher);
  return KERR_NONE;
}

void addItemMethods(t_class *c) {
  class_addmethod(c, zel::asMethod(addMethod), "add", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(addfolderMethod), "addfolder", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(updateMethod), "update", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(deleteitemMethod), "deleteitem", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getpathforfilekind), "getpathforfilekind", atomtype_cant, 0);
  // Both names lead to the same function, so a change to addfiletype affects two messages.
  class_addmethod(c, zel::asMethod(addfiletype), "addfile", atomtype_long, atomtype_sym, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(addfiletype), "addfiletype", atomtype_long, atomtype_sym, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(addfilename), "addfilename", atomtype_long, atomtype_sym, 0);
  class_addmethod(c, zel::asMethod(ignoreLongSym), "addpathname", atomtype_long, atomtype_sym, 0);
  class_addmethod(c, zel::asMethod(ignoreSymLong), "copyfolder", atomtype_sym, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(ignoreSym), "makefolder", atomtype_sym, 0);
  class_addmethod(c, zel::asMethod(ignoreSymSym), "addpackage", atomtype_sym, atomtype_sym, 0);
}

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

long project_add_file(t_object *x, const char *filename, short folder, t_symbol *before, void **item) {
  if (!isProject(x)) return 0;
  ItemRecord *record = nullptr;
  long added = addFile(P(x), filename, folder, before, &record);
  // On failure the caller gets a null item, because the record starts as null. When x is no
  // project, "item" is not written.
  if (item) *item = record;
  return added;
}

short project_getpathforcategory(t_object *x, void *category) {
  if (!isProject(x)) return 0;
  return categoryFolder(P(x), indexOfCatref(category));
}

void project_copylocalfile(t_object *x, void *category, const char *filename, short folder, short *out) {
  if (out) *out = 0;
  if (!isProject(x) || !filename) return;
  short to = copyLocalFile(P(x), indexOfCatref(category), filename, folder);
  if (out) *out = to;
}

// Puts the named item in front of the one now at "index"; an index equal to the number of items
// means the end. With [A, B, C], moving A to 2 gives [B, A, C] and moving it to 3 gives [B, C, A].
long project_reorderitem(t_object *x, void *category, t_symbol *name, long index) {
  if (!isProject(x) || !name) return -1;
  long c = indexOfCatref(category);
  if (c < 0 || !P(x)->items) return -1;
  auto &items = (*P(x)->items)[static_cast<size_t>(c)].items;
  if (index < 0 || index > static_cast<long>(items.size())) return -1;
  ItemRecord *target = index < static_cast<long>(items.size()) ? items[static_cast<size_t>(index)] : nullptr;
  auto it = std::find_if(items.begin(), items.end(), [&](ItemRecord *s) { return s->name == name; });
  if (it == items.end()) return -1;
  ItemRecord *moving = *it;
  if (moving == target) return 0;
  items.erase(it);
  // The target was remembered as a pointer and is looked up again, because erasing has shifted the
  // positions.
  auto at = target ? std::find(items.begin(), items.end(), target) : items.end();
  items.insert(at, moving);
  scheduleSave(P(x));
  scheduleViewUpdate(P(x));
  return 0;
}

// Asks for a name, creates the file, adds it as an item and opens it. A given template stays the
// caller's. Cancelling the dialog ends it with nothing made.
void project_do_add_newfile(t_object *ob, void *category, t_object *templatepatcher) {
  if (!isProject(ob)) return;
  Project *x = P(ob);
  long c = indexOfCatref(category);
  char name[MAX_PATH_CHARS];
  copyName(name, "New File.zelpat");
  const t_fourcc choice[2] = {fourcc("JSON"), fourcc("TEXT")};
  short start = 0;
  if (hasPath(x, "project_has_path()")) start = c >= 0 ? categoryFolder(x, c) : projectFolder(x);
  for (int guard = 0; guard < 1000; ++guard) {
    short path = start;
    t_fourcc type = choice[0];
    interface_dialog_setkey(fourcc("pspj"));
    if (interface_saveasdialog_extended(name, &path, &type, choice, 2) != 0) return;
    t_symbol *kind = nullptr;
    if (filekind_getname_fromfilename(name, type, &kind) != 0 || !kind || !kind->s_name[0]) kind = ps_file;
    // A file saved straight into the project folder goes on to the folder of its kind. Another
    // folder chosen in the dialog is respected.
    if (path == projectFolder(x) && hasPath(x, "project_has_path()")) {
      short f = categoryFolder(x, categoryOfKind(kind->s_name));
      if (f) path = f;
    }
    if (path_exists(path, name)) {
      char message[512];
      std::snprintf(message, sizeof(message), "File exists for category '%s'.",
                    c >= 0 ? catrefs()[static_cast<size_t>(c)].name->s_name : "unknown");
      long answer = zelpatcher_jdialog_showtext(message, "Would you like to overwrite?", 20, nullptr);
      // Answer 2 shows the save dialog again, 1 overwrites, and other answers give up.
      if (answer == 2) continue;
      if (answer != 1) return;
    }
    if (kind == ps_patcher || kind == ps_helpfile) {
      // The new patcher comes from the caller's template, else from the default template, else it
      // is an empty one. "own" marks the last two, which are freed here after saving.
      t_object *patcher = templatepatcher;
      bool own = false;
      if (!patcher) {
        patcher = zel::projects::templates::loadDefault(ps_box);
        own = patcher != nullptr;
      }
      if (!patcher) {
        patcher = static_cast<t_object *>(object_new(ps_nobox, ps_jpatcher, 0, nullptr));
        own = patcher != nullptr;
      }
      t_zel_err err = patcher ? jpatcher_saveto(patcher, nullptr, name, path, 0) : KERR_GENERIC;
      if (own) object_free(patcher);
      if (err != KERR_NONE) {
        object_error(&x->ob, "could not create file %s", name);
        return;
      }
    } else {
      t_filehandle f = nullptr;
      // Opens an existing file keeping its bytes: the overwrite was agreed to.
      if (path_createsysfile(name, path, type, &f) != 0 || !f) {
        object_error(&x->ob, "could not create file %s", name);
        return;
      }
      sysfile_seteof(f, 0);
      sysfile_close(f);
    }
    pathcacheRebuild(x);
    ItemRecord *record = nullptr;
    // If an item of that name exists already, as after overwriting its file, addFile answers 0 and
    // nothing is opened.
    if (addFile(x, name, path, nullptr, &record) && record) {
      // Sorted before it opens: an open item holds every pass back.
      projectOrganizeSetup(x, false);
      if (openItem(x, record, 1) && record->openDocument && (kind == ps_patcher || kind == ps_helpfile))
        if (t_object *view = jpatcher_get_firstview(record->openDocument)) object_attr_setlong(view, ps_locked, 0);
      scheduleViewUpdate(x);
    }
    return;
  }
}

long project_open_dataspec_vis(t_object *x, void *item, long show) {
  if (!isProject(x)) return 0;
  return openItem(P(x), static_cast<ItemRecord *>(item), show);
}

long project_open_dataspec(t_object *x, void *item) { return project_open_dataspec_vis(x, item, 1); }

t_object *project_open_patcher(t_object *x, t_symbol *name, long show) {
  if (!isProject(x) || !name) return nullptr;
  long c = categoryNamed("patchers");
  ItemRecord *s = findItemRecord(P(x), c, name, false);
  if (!s) s = findItemRecord(P(x), c, name, true);
  if (!s) return nullptr;
  // Unlike openItem, an open document is handed back without being brought to the front. The
  // answer is null when the item opened in the text editor or not at all.
  if (!s->openDocument) openItem(P(x), s, show);
  return s->openDocument;
}

}  // extern "C"
