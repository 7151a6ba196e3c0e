// The recent-item lists of recent.h. Each item record would hold a file
// name, its folder, a menu item id and its absolute path; the lists stay
// empty, so the walks below find nothing, but they are the walks a kept
// list would take.
#include "app/recent.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/leastforms.h"
#include "app/zelobj_internal.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/textpreferences.h"

namespace zel::app::recent {
namespace {

using zel::asMethod;

using zel::files::fourcc;

struct Item {
  std::string name;
  short path;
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
  textpreferences_read("recentitems.txt", 0, 0);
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

Item *byName(List &list, t_symbol *path) {
  for (Item &item : list)
    if (absoluteOf(item) == path) return &item;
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

void sendList(List &list, t_symbol *receiver) {
  if (!receiver || !receiver->s_thing) return;
  for (Item &item : list)
    if (t_symbol *s = absoluteOf(item)) typedmess(receiver->s_thing, s, 0, nullptr);
}

// "recentfile" and "recentproject" lines: read, and kept nowhere.
void zel_recentitem(t_zelobj *, t_symbol *type, t_symbol *path, t_atom_long) {
  t_fourcc filetype = 0;
  if (type) fileformat_symtofiletype(type, &filetype);
  short folder = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path) path_frompathname(path->s_name, &folder, name);
}

void zel_sendrecentlist(t_zelobj *, t_symbol *receiver) { sendList(g_files, receiver); }
void zel_sendrecentprojectlist(t_zelobj *, t_symbol *receiver) { sendList(g_projects, receiver); }

bool isLesson(const char *name) { return name && std::strstr(name, ".zellesson"); }

}  // namespace

void reset() {
  g_made = false;
  g_files.clear();
  g_projects.clear();
}

}  // namespace zel::app::recent

using namespace zel::app::recent;

extern "C" {

void *recent_add(const char *, short, t_fourcc, long) { return nullptr; }
void recent_save(void) {}
bool recent_initializing(void) { return !g_made; }
void recent_enumerate(_jmenu *menu, _jcommand *command) { enumerate(g_files, menu, command); }
void recent_project_enumerate(_jmenu *menu, _jcommand *command) { enumerate(g_projects, menu, command); }
void recent_fromcmd(long id) { byId(g_files, id); }
void recent_project_fromcmd(long id) { byId(g_projects, id); }
void recent_fromname(t_symbol *path) { byName(g_files, path); }
void recent_project_fromname(t_symbol *path) { byName(g_projects, path); }
void recent_getlist(long *count, t_atom **atoms) { getList(g_files, count, atoms); }
void recent_project_getlist(long *count, t_atom **atoms) { getList(g_projects, count, atoms); }

void recent_openfile(const char *name, short path, t_fourcc type) {
  if (!name || type == 0) return;
  if (type == fourcc("mLsn")) {
    lesson_open(name, path, 1);
  } else if (type == fourcc("mPrj")) {
    project_load(name, path);
  } else if (type == fourcc("mZip")) {
    project_unpack(name, path);
  } else if (type == fourcc("zelc") || type == fourcc("zl@c")) {
    xpcoll_open(name, path, type, 1, 0, nullptr);
  } else if (isLesson(name)) {
    lesson_open(name, path, 1);
  } else if (t_object *made = static_cast<t_object *>(fileload(name, path))) {
    object_method(made, ps_vis);
  }
}

void zelobj_register_recent(t_class *c) {
  using zel::app::Listed;
  const zel::app::MessageRow rows[] = {
      {"recentfile", asMethod(zel_recentitem), Listed::yes, {atomtype_sym, atomtype_sym, atomtype_deflong}},
      {"recentproject", asMethod(zel_recentitem), Listed::yes, {atomtype_sym, atomtype_sym, atomtype_deflong}},
      {"sendrecentlist", asMethod(zel_sendrecentlist), Listed::yes, {atomtype_sym}},
      {"sendrecentprojectlist", asMethod(zel_sendrecentprojectlist), Listed::yes, {atomtype_sym}},
  };
  zel::app::addMessages(c, rows);
}

}  // extern "C"
