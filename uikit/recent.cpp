// The recent-item lists of zel/recent.h: the patchers and the projects
// opened and saved, most recent first, at most kMaxItems each. Each item
// holds a file name, its folder, its file type, a menu item id and its
// absolute path. The lists are read from "recentitems.txt" in the
// preferences folder at first use and written back after every change, so
// they outlive the run however it ends. Opening an entry is the
// application's (zel/host/recent.h).
#include "zel/host/recent.h"

#include <cstring>
#include <string>
#include <vector>

#include "zel/host/files.h"
#include "zel/host/symbols.h"
#include "zel/recent.h"
#include "zel/textpreferences.h"
#include "zel/zel.h"

namespace zel::recent {
namespace {

using zel::files::fourcc;

// As many entries as a menu shows at a glance.
constexpr size_t kMaxItems = 20;
constexpr const char *kFileName = "recentitems.txt";

struct Item {
  std::string name;
  short path;
  t_fourcc type;
  long id;
  t_symbol *absolute;  // computed on first need
};
using List = std::vector<Item>;

bool g_made = false;
List g_files, g_projects;

t_symbol *absoluteOf(Item &item) {
  if (!item.absolute) {
    char text[MAX_PATH_CHARS] = "";
    if (path_topathname(item.path, item.name.c_str(), text) == 0) item.absolute = gensym(text);
  }
  return item.absolute;
}

void makeLists() {
  if (g_made) return;
  g_made = true;
  g_files.clear();
  g_projects.clear();
  textpreferences_allow(ps_zel, ps_recentfile);
  textpreferences_allow(ps_zel, ps_recentproject);
  textpreferences_read(kFileName, 0, 0);
}

bool isProject(t_fourcc type) { return type == fourcc("mPrj"); }

// Puts the file first, dropping an older entry of it and the oldest past
// the bound; false when the file has no absolute path.
bool putFirst(List &list, const char *name, short path, t_fourcc type) {
  Item item{name, path, type, 0, nullptr};
  t_symbol *absolute = absoluteOf(item);
  if (!absolute) return false;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (absoluteOf(*it) == absolute) {
      list.erase(it);
      break;
    }
  list.insert(list.begin(), item);
  if (list.size() > kMaxItems) list.resize(kMaxItems);
  return true;
}

void writeLines(t_binbuf *out, t_symbol *selector, List &list) {
  for (Item &item : list) {
    t_symbol *type = nullptr;
    fileformat_filetypetosym(item.type, &type);
    if (t_symbol *absolute = absoluteOf(item))
      textpreferences_add(out, "sss", selector, type ? type : ps_, absolute);
  }
}

void enumerate(List &list, _jmenu *menu, _jcommand *command) {
  makeLists();
  jmenu_clearenums(menu, command);
  for (Item &item : list) item.id = jmenu_addenum(menu, command, item.name.c_str());
}

Item *byId(List &list, long id) {
  for (Item &item : list)
    if (item.id == id) return &item;
  return nullptr;
}

// The path in the form the entries keep ("Root:/..."), whatever form it
// was given in; as given when it names no file.
t_symbol *canonical(t_symbol *path) {
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = "", text[MAX_PATH_CHARS] = "";
  if (!path || path_frompathname(path->s_name, &folder, name) != 0 || !name[0]) return path;
  return path_topathname(folder, name, text) == 0 ? gensym(text) : path;
}

Item *byName(List &list, t_symbol *path) {
  t_symbol *wanted = canonical(path);
  for (Item &item : list)
    if (absoluteOf(item) == wanted) return &item;
  return nullptr;
}

void getList(List &list, long *count, t_atom **atoms) {
  if (!count) return;
  *count = 0;
  if (atoms) *atoms = nullptr;
  if (list.empty() || !atoms) return;
  *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(sizeof(t_atom) * list.size())));
  if (!*atoms) return;
  for (Item &item : list) {
    t_symbol *s = absoluteOf(item);
    atom_setsym(*atoms + (*count)++, s ? s : ps_);
  }
}

void sendListOf(List &list, t_symbol *receiver) {
  if (!receiver || !receiver->s_thing) return;
  for (Item &item : list)
    if (t_symbol *s = absoluteOf(item)) typedmess(receiver->s_thing, s, 0, nullptr);
}

void keepReadInto(List &list, t_symbol *type, t_symbol *path) {
  t_fourcc filetype = 0;
  if (type) fileformat_symtofiletype(type, &filetype);
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (!path || path_frompathname(path->s_name, &folder, name) != 0 || !name[0]) return;
  if (list.size() >= kMaxItems || byName(list, path)) return;
  list.push_back({name, folder, filetype, 0, nullptr});
}

List &listOf(Kind kind) { return kind == Kind::projects ? g_projects : g_files; }

bool copyOut(const Item *item, Entry &out) {
  if (!item) return false;
  out = Entry{item->name, item->path, item->type};
  return true;
}

}  // namespace

bool entryWithId(Kind kind, long id, Entry &out) { return copyOut(byId(listOf(kind), id), out); }

bool entryNamed(Kind kind, t_symbol *path, Entry &out) {
  makeLists();
  return copyOut(byName(listOf(kind), path), out);
}

void keepRead(Kind kind, t_symbol *type, t_symbol *path) { keepReadInto(listOf(kind), type, path); }
void sendList(Kind kind, t_symbol *receiver) { sendListOf(listOf(kind), receiver); }

void reset() {
  g_made = false;
  g_files.clear();
  g_projects.clear();
}

}  // namespace zel::recent

using namespace zel::recent;

extern "C" {

void *recent_add(const char *name, short path, t_fourcc type, long) {
  if (!name || !name[0]) return nullptr;
  makeLists();
  if (putFirst(isProject(type) ? g_projects : g_files, name, path, type)) recent_save();
  return nullptr;
}

void recent_save(void) {
  if (!g_made) return;  // nothing read, nothing changed
  short folder = 0;
  if (preferences_path(nullptr, 0, &folder) != 0 || !folder) return;
  t_binbuf *out = textpreferences_open();
  if (!out) return;
  writeLines(out, ps_recentfile, g_files);
  writeLines(out, ps_recentproject, g_projects);
  textpreferences_close(out, kFileName, folder);
}

bool recent_initializing(void) { return !g_made; }
void recent_enumerate(_jmenu *menu, _jcommand *command) { enumerate(g_files, menu, command); }
void recent_project_enumerate(_jmenu *menu, _jcommand *command) { enumerate(g_projects, menu, command); }
void recent_getlist(long *count, t_atom **atoms) {
  makeLists();
  getList(g_files, count, atoms);
}
void recent_project_getlist(long *count, t_atom **atoms) {
  makeLists();
  getList(g_projects, count, atoms);
}

}  // extern "C"
