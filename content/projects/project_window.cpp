// The project's side of its window: what the "projectview" box asks to
// draw its tree (categories, items, flags, header names, tooltips), the
// item context menu and its results, drops of files and dragged items, the
// details text and the layout of the window's boxes. Every request names a
// category by its entry of the category table.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "content/projects/project_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jcolor.h"
#include "zel/jdrag.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_script.h"

namespace zel::projects {

namespace {

// A category is known by its address: it counts as valid when it points at an entry of catrefs(),
// not when its contents look alike. Null and foreign pointers give -1, so handlers check this
// before they read the pointer as a Catref.
long indexOf(const void *category) {
  const auto &table = catrefs();
  for (size_t i = 0; i < table.size(); ++i)
    if (&table[i] == category) return static_cast<long>(i);
  return -1;
}

// The way back from indexOf: a stored index becomes the table entry the view uses as its category.
// An index out of range, such as -1, gives null.
const Catref *entryOf(long index) {
  const auto &table = catrefs();
  return index >= 0 && index < static_cast<long>(table.size()) ? &table[static_cast<size_t>(index)] : nullptr;
}

// x->items runs parallel to the category table, so one index serves both. The result points at the
// project's live list, not a copy. It is null for an unknown category or while the project has no
// list for it.
std::vector<ItemRecord *> *itemsOf(Project *x, const void *category) {
  long c = indexOf(category);
  if (c < 0 || !x->items || c >= static_cast<long>(x->items->size())) return nullptr;
  return &(*x->items)[static_cast<size_t>(c)].items;
}

// Handlers start here, so an unknown category, a missing name and an item that does not exist all
// reach them as the same null.
ItemRecord *recordOf(Project *x, const void *category, t_symbol *name) {
  long c = indexOf(category);
  if (c < 0 || !name) return nullptr;
  return findItemRecord(x, c, name, false);
}

bool opensAsDocument(const ItemRecord *s) { return s->kind == "patcher" || s->kind == "helpfile"; }

// Comparing pointers is enough, because equal symbol names share one symbol.
bool hasKind(const Catref &c, t_symbol *kind) {
  return std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end();
}

bool isOther(const Catref &c) { return c.name == ps_other; }

// Packs names into an atom array that is handed to the caller. Count and array are cleared first,
// so every failure leaves 0 and null. An empty list is answered with -1 as well, without
// allocating.
long symbolsAnswer(const std::vector<t_symbol *> &names, long *count, t_atom **atoms) {
  if (count) *count = 0;
  if (atoms) *atoms = nullptr;
  if (names.empty() || !count || !atoms) return -1;
  auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * names.size())));
  if (!out) return -1;
  for (size_t i = 0; i < names.size(); ++i) atom_setsym(out + i, names[i]);
  *count = static_cast<long>(names.size());
  *atoms = out;
  return 0;
}

// ---- what the tree shows

long getnumitemsforcategory(Project *x, const void *category) {
  auto *items = itemsOf(x, category);
  return items ? static_cast<long>(items->size()) : 0;
}

// An unknown category and an empty one look the same here: -1, no atoms. getnumitemsforcategory
// answers 0 for both.
long getitemsforcategory(Project *x, const void *category, long *count, t_atom **atoms) {
  std::vector<t_symbol *> names;
  if (auto *items = itemsOf(x, category))
    for (ItemRecord *s : *items) names.push_back(s->name);
  return symbolsAnswer(names, count, atoms);
}

long getexplicititemsforcategory(Project *x, const void *category, long *count, t_atom **atoms) {
  std::vector<t_symbol *> names;
  if (auto *items = itemsOf(x, category))
    for (ItemRecord *s : *items)
      if (s->explicit_) names.push_back(s->name);
  return symbolsAnswer(names, count, atoms);
}

// Lists what a patcher item pulls in: the non-explicit records that name it among their parents.
// All categories are searched, since a dependency can be filed under a different one than its
// owner. The answer is -1 when there is nothing to list and -4 when memory runs out.
long getimplicititemsforcategoryitem(Project *x, const void *category, t_symbol *parent, long *count,
                                     t_atom **atoms) {
  if (count) *count = 0;
  if (atoms) *atoms = nullptr;
  const Catref *entry = static_cast<const Catref *>(category);
  // The order of the tests matters: indexOf must accept the pointer before entry->name is read
  // through it.
  if (indexOf(category) < 0 || entry->name != ps_patchers || !parent || !count || !atoms || !x->items) return -1;
  ItemRecord *owner = findItemRecord(x, indexOf(category), parent, false);
  if (!owner) return -1;
  std::vector<ItemRecord *> used;
  for (Category &c : *x->items)
    for (ItemRecord *s : c.items)
      if (!s->explicit_ && std::find(s->parents.begin(), s->parents.end(), owner) != s->parents.end())
        used.push_back(s);
  if (used.empty()) return -1;
  auto *out = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_atom) * used.size())));
  if (!out) return -4;
  for (size_t i = 0; i < used.size(); ++i) {
    auto *pair = static_cast<t_project_itempair *>(sysmem_newptrclear(sizeof(t_project_itempair)));
    if (!pair) {
      // When pair i cannot be allocated, pairs 0 to i-1 exist and belong to nobody else, so they
      // are freed before the array. With i = 2 that is pairs 0 and 1. Count and atoms still hold 0
      // and null.
      for (size_t k = 0; k < i; ++k) sysmem_freeptr(atom_getobj(out + k));
      sysmem_freeptr(out);
      return -4;
    }
    // The pair carries the table entry's own address, so the view can pass it back as the category
    // of a later request and indexOf will find it.
    pair->category = const_cast<Catref *>(entryOf(used[i]->category));
    pair->name = used[i]->name;
    atom_setobj(out + i, pair);
  }
  *count = static_cast<long>(used.size());
  *atoms = out;
  return 0;
}

// Each output is optional. outName must have room for MAX_PATH_CHARS characters even for a short
// name, because strncpy fills the rest of its range with zeros.
long getitemincategory(Project *x, const void *category, t_symbol *name, char *outName, t_symbol **kind,
                       long *flags) {
  ItemRecord *s = recordOf(x, category, name);
  if (!s) return -1;
  if (outName) {
    std::strncpy(outName, s->name->s_name, MAX_PATH_CHARS - 1);
    outName[MAX_PATH_CHARS - 1] = 0;
  }
  if (kind) *kind = gensym(s->kind.c_str());
  // Each state has its own bit, so they add up: a top-level, explicit, local item gives 1 + 2 + 4
  // = 7. Bit 32 is the mark that linkaction sets on parents.
  if (flags)
    *flags = (s->toplevel ? 1 : 0) | (s->explicit_ ? 2 : 0) | (s->local ? 4 : 0) | (s->unresolved ? 8 : 0) |
             (s->locationChanged ? 16 : 0) | (s->mark ? 32 : 0);
  return 0;
}

void getcategoryheadername(Project *, const void *category, t_symbol **out) {
  if (!out) return;
  *out = ps_;
  if (indexOf(category) < 0) return;
  std::string text = static_cast<const Catref *>(category)->name->s_name;
  // Only the first letter is raised and the others are lowered, so "patchers" becomes "Patchers".
  // The detour through unsigned char keeps bytes above 127 valid for toupper and tolower.
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
  }
  *out = gensym(text.c_str());
}

void getcategoryheadericon(Project *, t_symbol **out) {
  if (out) *out = ps_;
}

// Bound to the two plain click messages. Selecting and double-clicking arrive as messages of their
// own and have their own handlers.
void nothing(Project *) {}

// One answer for every project: the caller copies it before asking again.
char g_pathAnswer[MAX_PATH_CHARS];

// Null comes back only when there is no such item. Otherwise the answer is the path, the bare
// name, or a text saying the file cannot be located, so it must not be opened as a path unchecked.
void getitempathname(Project *x, const void *category, t_symbol *name, const char **out) {
  if (!out) return;
  *out = nullptr;
  ItemRecord *s = recordOf(x, category, name);
  if (!s) return;
  char found[MAX_PATH_CHARS];
  short folder = 0;
  // With no folder to search from, the name is all there is to show.
  if (s->unresolved || s->folder == kNoFolder) {
    std::strncpy(g_pathAnswer, s->name->s_name, sizeof(g_pathAnswer) - 1);
  } else if (locateItemRecord(x, s, found, &folder, nullptr) != 0 || !folder) {
    std::snprintf(g_pathAnswer, sizeof(g_pathAnswer), str_tr("unable to locate %s"), s->name->s_name);
  } else {
    // Folder and name are first joined into a full path, then conformed to slash style straight
    // into the shared answer. If either step fails, the message replaces whatever was written.
    char full[MAX_PATH_CHARS] = "";
    if (path_topathname(folder, found, full) != 0 ||
        path_nameconform(full, g_pathAnswer, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
      std::snprintf(g_pathAnswer, sizeof(g_pathAnswer), str_tr("unable to locate %s"), s->name->s_name);
  }
  // strncpy leaves no terminator when the name fills its range, so the last byte is set for every
  // branch.
  g_pathAnswer[sizeof(g_pathAnswer) - 1] = 0;
  *out = g_pathAnswer;
}

// ---- selection, marks and details

void clearMarks(Project *x) {
  if (!x->items) return;
  for (Category &c : *x->items)
    for (ItemRecord *s : c.items) s->mark = false;
}

// The file lies in the project folder's tree.
bool inProjectTree(Project *x, short folder) {
  // Folder 0 stands for none on either side, so a project without a folder contains no file.
  short project = projectFolder(x);
  return project && folder && folderInside(folder, project);
}

// The details box does the escaping for its own markup. Its buffer is copied and freed here, and
// the plain text is used when the box returns nothing.
std::string escaped(t_object *box, const char *text) {
  char *out = nullptr;
  object_method(box, gensym("escapedtext"), text, &out);
  if (!out) return text;
  std::string s = out;
  sysmem_freeptr(out);
  return s;
}

// The format may hold up to three %s; arguments it does not use are ignored. Each piece is cut at
// 4095 characters.
void appendf(std::string &to, const char *format, const std::string &a, const std::string &b = "",
             const std::string &c = "") {
  char line[4096];
  std::snprintf(line, sizeof(line), format, a.c_str(), b.c_str(), c.c_str());
  to += line;
}

// Builds the markup for one item, a line at a time: name, kind, path, dependency, opening on load.
// The item's name and path go through escaped() so that their characters are not taken as markup.
std::string detailsText(Project *x, ItemRecord *s) {
  t_object *box = x->detailsBox;
  std::string text;
  appendf(text, "<b>%s</b><br />", escaped(box, s->name->s_name));
  appendf(text, str_tr("Kind: <i>%s</i><br />"), s->kind);
  char found[MAX_PATH_CHARS];
  short folder = 0;
  long local = s->local;
  // The tests run left to right: an unresolved item is not looked up at all, and folder is judged
  // only after the lookup has filled it.
  bool missing = s->unresolved || locateItemRecord(x, s, found, &folder, &local) != 0 || !folder ||
                 folder == kNoFolder;
  char stored[MAX_PATH_CHARS] = "", conformed[MAX_PATH_CHARS] = "";
  // An empty file name gives the path of the folder itself. A folder that cannot be turned into a
  // path counts as missing too.
  if (!missing && (path_topathname(folder, "", stored) != 0 ||
                   path_nameconform(stored, conformed, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0))
    missing = true;
  if (missing) {
    text += str_tr("Path: <i><b>missing</b></i><br />");
  } else {
    short own = 0;
    char probe[MAX_PATH_CHARS];
    std::strncpy(probe, s->name->s_name, sizeof(probe) - 1);
    probe[sizeof(probe) - 1] = 0;
    // The file counts as the project's when the project's own lookup of the name ends in the very
    // folder where the item was located. A hit in another folder means a different copy, so the
    // item is shown as global.
    bool withinProject = doresolveFile(x, probe, &own, false) == 0 && own == folder;
    const char *where = withinProject ? (inProjectTree(x, folder) ? str_tr("project folder")
                                                                  : str_tr("project search path"))
                                      : str_tr("global");
    // The expected place is the opposite of the one found: an item whose location changed and that
    // now lies within the project was expected to be global.
    const char *expected = !s->locationChanged ? ""
                           : withinProject     ? str_tr(" [expected global]")
                                               : str_tr(" [expected project-managed]");
    appendf(text, str_tr("Path: <i>%s</i> (%s)%s<br />"), escaped(box, conformed), where, expected);
  }
  // The showparents tag is the word linkaction compares with, so the two must change together.
  if (!s->parents.empty())
    appendf(text, str_tr("<i>%s</i> dependency [<showparents>show parent(s)</showparents>]<br />"),
            s->explicit_ ? str_tr("Explicit") : str_tr("Implicit"));
  if (opensAsDocument(s))
    appendf(text, str_tr("Is%s opened on project load%s<br />"), s->toplevel ? "" : str_tr(" <i>not</i>"),
            s->openDocument ? str_tr(" (currently open)") : "");
  if (text.size() > 4095) text.resize(4095);
  return text;
}

// Shows an item, a header, or with neither just the cleared box. The listener is set each time so
// that a click on a link in the text reaches linkaction. The old text is replaced before the new
// is prepended.
void showDetails(Project *x, ItemRecord *s, const Catref *header) {
  t_object *box = x->detailsBox;
  if (!box) return;
  object_attr_setobj(box, ps_listener, &x->ob);
  object_attr_setsym(box, ps_listenermessage, gensym("linkaction"));
  object_attr_setsym(box, ps_text, ps_);
  if (s) {
    std::string text = detailsText(x, s);
    object_method(box, ps_prepend2, text.c_str());
  } else if (header) {
    t_symbol *title = ps_;
    getcategoryheadername(x, header, &title);
    std::string text = escaped(box, title->s_name);
    object_method(box, ps_prepend2, text.c_str());
  }
}

void categoryitemdoubleclicked(Project *x, const void *category, t_symbol *name) {
  if (ItemRecord *s = recordOf(x, category, name)) openItem(x, s, 1);
}

void categoryitemselected(Project *x, const void *category, t_symbol *name) {
  // While regenerateCacheselection holds a name the tree is being rebuilt, and selection changes
  // in that time must not wipe the marks.
  if (!x->cachedName) clearMarks(x);
  // A missing category or name means nothing is selected, which clears the details.
  showDetails(x, category && name ? recordOf(x, category, name) : nullptr, nullptr);
}

void headeritemselected(Project *x, const void *category) {
  if (indexOf(category) >= 0) showDetails(x, nullptr, static_cast<const Catref *>(category));
}

void regenerateCacheselection(Project *x, const void *category, t_symbol *name) {
  // The name is kept only together with a known category, so a foreign pointer is not stored for
  // later.
  x->cachedCategory = indexOf(category) >= 0 ? category : nullptr;
  x->cachedName = x->cachedCategory ? name : nullptr;
}

void regenerateRestoreselection(Project *x) {
  const void *category = x->cachedCategory;
  t_symbol *name = x->cachedName;
  // The cache is emptied before the view is called. A selection message sent from inside that call
  // therefore counts as an ordinary one and clears the marks.
  x->cachedCategory = nullptr;
  x->cachedName = nullptr;
  if (x->viewBox && category && name) object_method(x->viewBox, gensym("restoreselection"), category, name);
}

// Answers the "show parent(s)" link: asks the tree for its selection and marks that item's parents
// in place of the earlier marks. They become visible through flag 32 when the tree is drawn again.
void linkaction(Project *x, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_getsym(argv) != gensym("showparents") || !x->viewBox) return;
  const void *category = nullptr;
  t_symbol *name = nullptr;
  object_method(x->viewBox, gensym("getselection"), &category, &name);
  if (ItemRecord *s = recordOf(x, category, name)) {
    clearMarks(x);
    for (ItemRecord *p : s->parents) p->mark = true;
  }
  scheduleViewUpdate(x);
}

void performsearch(Project *x, t_symbol *text) {
  if (x->viewBox) object_attr_setsym(x->viewBox, ps_filtertext, text ? text : ps_);
}

// ---- the context menu

bool foundWithoutProject(const char *name) {
  char buffer[MAX_PATH_CHARS];
  std::strncpy(buffer, name, sizeof(buffer) - 1);
  buffer[sizeof(buffer) - 1] = 0;
  short folder = 0;
  t_fourcc type = 0;
  // This goes past the project's own lookup, so a hit means the name can still be found once the
  // item is no longer local. The menu offers the global version on that condition.
  return locatefile_extended_flags_internal(buffer, &folder, &type, nullptr, 0, LOCATEFILE_NOPATCHERFOLDER) == 0;
}

// The position of an entry is its meaning: contextualmenuresult acts on the index alone. Each
// branch must therefore fill the same slots, and an entry that does not apply stays in place with
// a leading "(" instead of being left out. The separator takes slot 2.
std::vector<std::string> menuOf(Project *x, ItemRecord *s) {
  if (isDevice(x) && s->folder == kNoFolder && s->embeddedPatcher) return {str_tr("Open")};
  const std::string reveal = str_tr("Show in File Manager");
  // The short menu keeps the separator, so Remove From Project sits at index 3 here as well.
  if (!hasPath(x, "project_getcontextualmenu()") || s->unresolved || s->folder == kNoFolder)
    return {std::string("(") + str_tr("Open"), "(" + reveal, "-", str_tr("Remove From Project")};
  std::vector<std::string> m = {str_tr("Open"), reveal, "-",
                                s->explicit_ ? str_tr("Remove From Project") : str_tr("Include in Project")};
  if (s->explicit_ && opensAsDocument(s))
    m.push_back(s->toplevel ? str_tr("Don't Open on Project Load") : str_tr("Open on Project Load"));
  else
    m.push_back(std::string("(") + str_tr("Open on Project Load"));
  char name[MAX_PATH_CHARS];
  short folder = 0;
  long local = s->local;
  bool resolved = locateItemRecord(x, s, name, &folder, &local) == 0 && folder;
  // For a local item, slot 5 switches to the global version and slot 6 copies the file in. The
  // copy is offered when the file was located outside the project folder, for instance on the
  // project's search path.
  if (s->local) {
    m.push_back(foundWithoutProject(s->name->s_name) ? str_tr("Use Global Version")
                                                     : std::string("(") + str_tr("Use Global Version"));
    m.push_back(resolved && !inProjectTree(x, folder)
                    ? str_tr("Copy to Project Folder")
                    : std::string("(") + str_tr("Copy to Project Folder, Overwriting Existing"));
  } else {
    char probe[MAX_PATH_CHARS];
    std::strncpy(probe, s->name->s_name, sizeof(probe) - 1);
    probe[sizeof(probe) - 1] = 0;
    short own = 0;
    // For a global item, slots 5 and 6 depend on what the project itself has under that name. With
    // nothing, slot 5 copies the file; with a version on the search path or in the folder, slot 5
    // uses that one and slot 6 copies the global file.
    if (doresolveFile(x, probe, &own, false) != 0 || !own) {
      m.push_back(str_tr("Copy To Project Folder"));
      m.push_back(std::string("(") + str_tr("Copy To Project Folder, Overwriting Existing"));
    } else if (!inProjectTree(x, own)) {
      m.push_back(str_tr("Use Version in Project Search Path"));
      m.push_back(str_tr("Copy To Project Folder"));
    } else {
      m.push_back(str_tr("Use Version in Project Folder"));
      m.push_back(str_tr("Copy to Project Folder, Overwriting Existing"));
    }
  }
  m.push_back(opensAsDocument(s) ? str_tr("Update Dependencies")
                                 : std::string("(") + str_tr("Update Dependencies"));
  return m;
}

void getcontextualmenu(Project *x, const void *category, t_symbol *name, long *count, t_symbol ***items) {
  if (count) *count = 0;
  if (items) *items = nullptr;
  ItemRecord *s = recordOf(x, category, name);
  if (!s || !count || !items) return;
  std::vector<std::string> m = menuOf(x, s);
  auto *out = static_cast<t_symbol **>(sysmem_newptr(static_cast<t_ptr_size>(sizeof(t_symbol *) * m.size())));
  if (!out) return;
  // The symbols outlive the strings of m, so just the array of pointers needs memory of its own.
  // It is handed to the caller.
  for (size_t i = 0; i < m.size(); ++i) out[i] = gensym(m[i].c_str());
  *count = static_cast<long>(m.size());
  *items = out;
}

// Every item is located again and re-watched; open documents follow.
void updatePathids(Project *x) {
  if (!x->items) return;
  eventcontext_begin(0, 0, 0, &x->ob);
  for (Category &c : *x->items)
    for (ItemRecord *s : c.items) {
      char name[MAX_PATH_CHARS];
      short folder = 0;
      // An item that cannot be located now is skipped and keeps the folder and watch it had.
      if (locateItemRecord(x, s, name, &folder, nullptr) == 0 && folder && folder != kNoFolder)
        watchItemRecord(x, s, folder);
      if (s->openDocument && opensAsDocument(s) && !object_isnogood(s->openDocument))
        object_method(s->openDocument, gensym("updatepathids"));
    }
  eventcontext_end();
}

// Shared end of menu entries 5 and 6. Call it after local and folder have their new values,
// because the item is located again from its record and the result is what gets announced and
// watched.
void afterMove(Project *x, ItemRecord *s) {
  char name[MAX_PATH_CHARS];
  short folder = 0;
  // With no file found, the notice falls back on the record's own name and folder. Folder 0 is
  // then announced but not watched.
  if (locateItemRecord(x, s, name, &folder, nullptr) != 0) {
    std::strncpy(name, s->name->s_name, sizeof(name) - 1);
    name[sizeof(name) - 1] = 0;
    folder = s->folder;
  }
  // The dictionary is freed as soon as the notice returns, so a listener has to copy what it wants
  // to keep.
  if (t_dictionary *d = dictionary_new()) {
    dictionary_appendsym(d, ps_filename, gensym(name));
    dictionary_appendlong(d, ps_path, folder);
    object_notify(x, ps_modified, d);
    object_free(d);
  }
  if (folder && folder != kNoFolder) watchItemRecord(x, s, folder);
  scheduleSave(x);
  scheduleViewUpdate(x);
  updatePathids(x);
}

// index is the slot in the list that menuOf built. The separator at 2 and unknown values fall
// through to the default and do nothing.
void contextualmenuresult(Project *x, const void *category, t_symbol *name, long index) {
  ItemRecord *s = recordOf(x, category, name);
  if (!s) return;
  long c = indexOf(category);
  char file[MAX_PATH_CHARS];
  short folder = 0;
  switch (index) {
    case 0:
      openItem(x, s, 1);
      break;
    case 1:
      if (locateItemRecord(x, s, file, &folder, nullptr) == 0 && folder && folder != kNoFolder) {
        if (auto *w = static_cast<t_object *>(object_new(ps_nobox, ps_workspace))) {
          object_method(w, ps_revealinfinder, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)), file);
          object_free(w);
        }
      }
      break;
    case 3:
      // The tree lets go of its selection first, since the record may be deleted in the next step.
      if (x->viewBox) object_method(x->viewBox, gensym("deselect"));
      // An explicit item that is also a dependency stays, implicit.
      if (s->explicit_) {
        deleteItemRecord(x, s, false);
      } else {
        // An implicit item is already in the project; including it only turns it explicit.
        s->explicit_ = 1;
        scheduleSave(x);
      }
      scheduleViewUpdate(x);
      break;
    case 4:
      s->toplevel = s->toplevel ? 0 : 1;
      scheduleSave(x);
      scheduleViewUpdate(x);
      break;
    case 5: {
      // Going from global to local may need a file the project does not have yet. Going back to
      // global copies nothing and just flips the flag.
      if (!s->local) {
        long local = 1;
        t_fourcc type = 0;
        std::strncpy(file, s->name->s_name, sizeof(file) - 1);
        file[sizeof(file) - 1] = 0;
        if (locateFileFlags(x, file, &folder, &type, nullptr, 0, &local, 0) == 0 && folder &&
            folder != kNoFolder && !inProjectTree(x, folder)) {
          char probe[MAX_PATH_CHARS];
          std::strncpy(probe, s->name->s_name, sizeof(probe) - 1);
          probe[sizeof(probe) - 1] = 0;
          short own = 0;
          // The copy is made only when the project's own lookup finds no file of that name, so a
          // version it already has is used as it is.
          if (doresolveFile(x, probe, &own, false) != 0 || !own) {
            // The old folder belongs to the global file. Folder 0 drops it, and afterMove finds
            // the new place.
            if (copyLocalFile(x, c, s->name->s_name, folder)) s->folder = 0;
          }
        }
      }
      s->local = s->local ? 0 : 1;
      afterMove(x, s);
      break;
    }
    case 6: {
      long local = s->local;
      // The record changes only after the file has been located and copied; a failure of either
      // leaves it as it was.
      if (locateItemRecord(x, s, file, &folder, &local) != 0 || !folder || folder == kNoFolder) return;
      if (!copyLocalFile(x, c, s->name->s_name, folder)) return;
      s->local = 1;
      s->folder = 0;
      afterMove(x, s);
      break;
    }
    case 7:
      if (!opensAsDocument(s)) return;
      removeFromParents(x, s);
      scheduleViewUpdate(x);
      break;
    default:
      break;
  }
}

// ---- drops

// The folder and name of a full path; false when it does not split.
bool splitPath(const t_atom *a, short *folder, char *name) {
  // For a path that names a folder, dropfiles counts on an empty name. name must hold
  // MAX_PATH_CHARS characters.
  t_symbol *path = atom_getsym(a);
  if (!path || !path->s_name[0]) return false;
  name[0] = 0;
  return path_frompathname(path->s_name, folder, name) == 0;
}

// One file that does not fit refuses the whole drop, while a path that does not split is passed
// over. Without a category the answer depends only on a target being named.
long candropfiles(Project *, const void *category, t_symbol *target, long count, t_atom *paths) {
  if (!category) return target && target->s_name[0] ? 1 : 0;
  if (indexOf(category) < 0) return 0;
  const Catref &entry = *static_cast<const Catref *>(category);
  for (long i = 0; i < count; ++i) {
    short folder = 0;
    char name[MAX_PATH_CHARS];
    if (!splitPath(paths + i, &folder, name)) continue;
    t_symbol *kind = nullptr;
    filekind_getname(name, folder, &kind);
    if (!kind || !kind->s_name[0]) return 0;
    // The "other" category works the other way round: its kinds are the ones it refuses, because
    // they belong elsewhere. A file of a kind it lists is turned away, and one of an unlisted kind
    // is taken.
    if (isOther(entry) ? hasKind(entry, kind) : !hasKind(entry, kind)) return 0;
  }
  return 1;
}

// The answer is 1 when anything at all was added, not the number of files. Saving and redrawing
// are scheduled once for the whole drop.
long dropfiles(Project *x, const void *category, t_symbol *target, long count, t_atom *paths) {
  long added = 0;
  for (long i = 0; i < count; ++i) {
    short folder = 0;
    char name[MAX_PATH_CHARS];
    if (!splitPath(paths + i, &folder, name)) continue;
    if (!name[0]) {
      // Whether a folder brought anything in is seen from the number of items before and after: 10
      // then 13 counts as added, 10 then 10 does not.
      long before = 0;
      for (Category &c : *x->items) before += static_cast<long>(c.items.size());
      object_method(x, ps_addfolder, reinterpret_cast<void *>(static_cast<t_ptr_int>(folder)));
      long after = 0;
      for (Category &c : *x->items) after += static_cast<long>(c.items.size());
      if (after > before) added = 1;
    } else if (addFile(x, name, folder, category ? target : nullptr, nullptr)) {
      added = 1;
    }
  }
  if (added) {
    scheduleSave(x);
    scheduleViewUpdate(x);
  }
  return added;
}

bool fromOwnBox(Project *x, struct _jdrag *drag) {
  if (!x->viewBox || !drag) return false;
  for (long i = 0, n = jdrag_itemcount(drag); i < n; ++i)
    if (jdrag_getobject(drag, i) == x->viewBox) return true;
  return false;
}

// The drag counterpart of the test in candropfiles. A category without kinds takes everything, and
// "other" takes a drag that matches none of its kinds.
bool acceptsIn(const Catref &entry, struct _jdrag *drag) {
  if (entry.kinds.empty()) return true;
  bool any = false;
  for (t_symbol *k : entry.kinds)
    if (jdrag_matchdragrole(drag, k, 0)) any = true;
  return isOther(entry) ? !any : any;
}

const Catref *acceptingCategory(Project *x, const void *category, struct _jdrag *drag) {
  if (!drag) return nullptr;
  // Moving items by hand makes sense only with sortmode 0; in other modes a drag from the
  // project's own tree is refused.
  if (x->sortmode != 0 && fromOwnBox(x, drag)) return nullptr;
  if (category) {
    if (indexOf(category) < 0) return nullptr;
    auto *entry = static_cast<const Catref *>(category);
    return acceptsIn(*entry, drag) ? entry : nullptr;
  }
  // Without a category the first entry that accepts wins, so the order of the table decides.
  for (const Catref &entry : catrefs())
    if (acceptsIn(entry, drag)) return &entry;
  return nullptr;
}

long itemAcceptsdrag(Project *x, const void *category, t_symbol *, struct _jdrag *drag) {
  return acceptingCategory(x, category, drag) ? 1 : 0;
}

// A drag from the project's own tree moves the existing record within its list; a drag from
// elsewhere makes a new one. Either way the record goes to the end first and is then moved in
// front of the target, if there is one. Only the first dragged item is used.
long itemDragdrop(Project *x, const void *category, t_symbol *target, struct _jdrag *drag) {
  const Catref *entry = acceptingCategory(x, category, drag);
  if (!entry) return 0;
  const char *text = jdrag_getitemstring(drag, 0, 0, MAX_PATH_CHARS);
  if (!text || !text[0]) return 0;
  t_symbol *dragged = gensym(text);
  t_object *object = jdrag_getobject(drag, 0);
  const long c = indexOf(entry);
  auto &items = (*x->items)[static_cast<size_t>(c)].items;
  const bool own = fromOwnBox(x, drag);
  long targetIndex = -1;
  for (size_t i = 0; target && i < items.size(); ++i)
    if (items[i]->name == target) {
      targetIndex = static_cast<long>(i);
      break;
    }
  ItemRecord *kept = nullptr;
  long keptIndex = -1;
  if (own) {
    for (size_t i = 0; i < items.size(); ++i)
      if (strcasecmp(items[i]->name->s_name, dragged->s_name) == 0) {
        kept = items[i];
        keptIndex = static_cast<long>(i);
        break;
      }
    // This takes the pointer out of the list without deleting the record, which is put back at the
    // end below.
    if (kept) items.erase(items.begin() + keptIndex);
  } else {
    // The search starts over after each deletion, because removing a record changes the list and
    // makes the iterator invalid.
    for (;;) {
      auto it = std::find_if(items.begin(), items.end(), [&](ItemRecord *s) {
        return strcasecmp(s->name->s_name, dragged->s_name) == 0;
      });
      if (it == items.end()) break;
      deleteItemRecord(x, *it, true);
    }
    // A removal ahead of the target shifts it.
    targetIndex = -1;
    for (size_t i = 0; target && i < items.size(); ++i)
      if (items[i]->name == target) targetIndex = static_cast<long>(i);
  }
  // The first patcher of a project is set to open on load. The test comes after the removals, so
  // replacing the sole patcher counts as a first one too.
  const long toplevel = entry->name == ps_patchers && items.empty() ? 1 : 0;
  // A name already filed elsewhere would be filed twice.
  if (!kept && findItemRecord(x, -1, dragged, true)) return 0;
  if (kept) {
    items.push_back(kept);
  } else {
    t_symbol *role = object ? object_attr_getsym(object, ps_dragrole) : nullptr;
    ItemRecord *record = initItemRecord(dragged, role && role->s_name[0] ? role->s_name : nullptr, 1, 0,
                                        toplevel, 0);
    if (!record) return 0;
    // Until it is filed the record belongs to this function, so a failure has to delete it.
    if (addItemRecord(x, record) != 0) {
      delete record;
      return 0;
    }
    kept = record;
  }
  if (targetIndex >= 0) {
    // Taking the record out from ahead of the target moved the target down by one. With A B C D
    // and A dropped on C, the target goes from 2 to 1, the list is B C D A at this point, and the
    // result is B A C D.
    if (keptIndex >= 0 && keptIndex < targetIndex) --targetIndex;
    auto at = std::find(items.begin(), items.end(), kept);
    // The record may be missing from this list, and a target at the last index means it is already
    // in place. Both cases leave the order alone.
    if (at != items.end() && targetIndex < static_cast<long>(items.size()) - 1) {
      items.erase(at);
      items.insert(items.begin() + targetIndex, kept);
    }
  }
  scheduleSave(x);
  scheduleViewUpdate(x);
  return 1;
}

long getdragdescription(Project *x, const void *category, t_symbol *name, t_symbol **outName, t_symbol **role) {
  ItemRecord *s = recordOf(x, category, name);
  // Implicit items cannot be dragged, as they are there only because of their parents.
  if (!s || !s->explicit_) return 0;
  if (outName) *outName = s->name;
  if (role) *role = gensym(s->kind.c_str());
  return 1;
}

}  // namespace

// ---- the layout

void layoutWindow(Project *x) {
  // Can be called before the window exists. The rectangle holds width and height at 2 and 3. At a
  // height of 600 with details shown, the tree runs from 1 to 481, the divider sits at 482 and the
  // details start at 483.
  if (!x->viewBox) return;
  const double w = x->viewrect[2], h = x->viewrect[3];
  const double tree[4] = {0, 1, w, x->detailsVisible ? h - 120 : h};
  object_attr_setdouble_array(x->viewBox, ps_patching_rect, 4, tree);
  t_object *boxes[2] = {x->dividerBox, x->detailsBox};
  for (t_object *b : boxes)
    if (b) object_attr_setlong(b, ps_hidden, x->detailsVisible ? 0 : 1);
  if (!x->detailsVisible) return;
  const double divider[4] = {0, h - 118, w + 1, 1};
  const double details[4] = {0, h - 117, w + 1, 119};
  if (x->dividerBox) object_attr_setdouble_array(x->dividerBox, ps_patching_rect, 4, divider);
  if (x->detailsBox) object_attr_setdouble_array(x->detailsBox, ps_patching_rect, 4, details);
}

// The window: a patcher holding the tree, a divider and the details box.
void makeWindow(Project *x) {
  // A project has one window; asking again brings it to the front.
  if (x->windowPatcher) {
    object_method(x->windowPatcher, ps_front);
    return;
  }
  char text[512];
  std::snprintf(text, sizeof(text), "@defrect %.6f %.6f %.6f %.6f @noedit 1 @toolbarid projectwindow", x->viewrect[0],
                x->viewrect[1], x->viewrect[2], x->viewrect[3]);
  long ac = 0;
  t_atom *av = nullptr;
  if (atom_setparse(&ac, &av, text) != KERR_NONE) return;
  t_dictionary *d = dictionary_new();
  attr_args_dictionary(d, ac, av);
  sysmem_freeptr(av);
  t_atom a;
  atom_setobj(&a, d);
  auto *patcher = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  object_free(d);
  if (!patcher) return;
  const double w = x->viewrect[2], h = x->viewrect[3];
  t_object *tree = newobject_sprintf(patcher, "@zelclass projectview @patching_rect 0 1 %.2f %.2f", w, h);
  // The tree is the one box the window cannot do without. No field of the project has been set
  // yet, so a later call can start afresh. The divider and details box may be null, which
  // layoutWindow and showDetails allow for.
  if (!tree) {
    object_free(patcher);
    return;
  }
  object_attr_setsym(patcher, ps_title, x->name);
  object_attr_setlong(patcher, ps_locked, 1);
  // Below the last row the window shows the rows' own background.
  jcolor_linkcolor(patcher, ps_inspector_background, ps_locked_bgcolor);
  object_attr_setlong(patcher, ps_enablehscroll, 0);
  object_attr_setlong(patcher, ps_enablevscroll, 0);
  x->dividerBox = newobject_sprintf(patcher, "@zelclass trelo.line @patching_rect 0 %.2f %.2f 1", h - 118, w + 1);
  x->detailsBox = newobject_sprintf(patcher, "@zelclass markup @patching_rect 0 %.2f %.2f 119", h - 117, w + 1);
  x->windowPatcher = patcher;
  x->viewBox = tree;
  object_attach_byptr(x, patcher);
  // This makes the project the one the tree asks, through the messages registered in
  // addWindowMethods.
  object_attr_setobj(tree, gensym("model"), &x->ob);
  // Needs viewBox to be set, and comes before the window is shown so that it opens with the
  // details hidden or visible as stored.
  layoutWindow(x);
  object_method(patcher, ps_vis);
  // The project attaches to the view to hear of its moves and its end, which windowViewNotice
  // handles.
  if ((x->windowView = jpatcher_get_firstview(patcher))) object_attach_byptr(x, x->windowView);
}

// True means the notice came from the window's view, even when nothing had to be done, so the
// caller need not look further.
bool windowViewNotice(Project *x, t_symbol *msg, void *sender, void *data) {
  if (!sender || sender != x->windowView) return false;
  if (msg == ps_free) {
    // Forgetting the view keeps later notices from matching a pointer that is gone.
    x->windowView = nullptr;
  } else if (msg == ps_attr_modified && data && object_method(data, ps_getname) == ps_rect) {
    double r[4] = {0, 0, 0, 0};
    if (object_attr_getdouble_array(x->windowView, ps_rect, 4, r) == 4) windowRectChanged(x, r);
  }
  return true;
}

void windowRectChanged(Project *x, const double *rect) {
  if (!rect) return;
  // The rectangle is kept in the project, so makeWindow opens the next window where this one was
  // left.
  for (int i = 0; i < 4; ++i) x->viewrect[i] = rect[i];
  layoutWindow(x);
}

// The names are the messages the boxes send and must match them exactly; "linkaction" is also the
// text showDetails gives the details box. The functions' parameters have to follow what the sender
// passes.
void addWindowMethods(t_class *c) {
  struct M {
    const char *name;
    method fn;
  };
  const M methods[] = {
      {"getnumitemsforcategory", zel::asMethod(getnumitemsforcategory)},
      {"getitemsforcategory", zel::asMethod(getitemsforcategory)},
      {"getexplicititemsforcategory", zel::asMethod(getexplicititemsforcategory)},
      {"getimplicititemsforcategoryitem", zel::asMethod(getimplicititemsforcategoryitem)},
      {"getitemincategory", zel::asMethod(getitemincategory)},
      {"getcategoryheadername", zel::asMethod(getcategoryheadername)},
      {"getcategoryheadericon", zel::asMethod(getcategoryheadericon)},
      {"categoryitemclicked", zel::asMethod(nothing)},
      {"headeritemclicked", zel::asMethod(nothing)},
      {"categoryitemdoubleclicked", zel::asMethod(categoryitemdoubleclicked)},
      {"categoryitemselected", zel::asMethod(categoryitemselected)},
      {"headeritemselected", zel::asMethod(headeritemselected)},
      {"getitempathname", zel::asMethod(getitempathname)},
      {"getcontextualmenu", zel::asMethod(getcontextualmenu)},
      {"contextualmenuresult", zel::asMethod(contextualmenuresult)},
      {"candropfiles", zel::asMethod(candropfiles)},
      {"dropfiles", zel::asMethod(dropfiles)},
      {"item_acceptsdrag", zel::asMethod(itemAcceptsdrag)},
      {"item_dragdrop", zel::asMethod(itemDragdrop)},
      {"getdragdescription", zel::asMethod(getdragdescription)},
      {"regenerate_cacheselection", zel::asMethod(regenerateCacheselection)},
      {"regenerate_restoreselection", zel::asMethod(regenerateRestoreselection)},
      {"linkaction", zel::asMethod(linkaction)},
      {"performsearch", zel::asMethod(performsearch)},
  };
  for (const M &m : methods) class_addmethod(c, m.fn, m.name, atomtype_cant, 0);
}

}  // namespace zel::projects
