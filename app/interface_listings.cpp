// The listed submenus "zel" fills: preference editors, examples, templates,
// extras and saved clippings; each listing replaces its table of the files
// behind the items, which the choice of an item reads. Main thread only.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/interface_commands_internal.h"
#include "app/leastforms.h"
#include "zel/host/jmenu.h"
#include "zel/host/symbols.h"

namespace zel::app::commands {
namespace {


// Fills submenus by enumerating folders of files into menu items, and opens the file behind a
// chosen item. A listing hands jmenu_enumerate_path a table that takes in the items' files; a
// later choice brings an item id, which fileOf looks up in that same table. A listing must
// therefore have run before a choice can find its file, and renewing a table drops the entries of
// the listing before it. Editors and examples come from one folder searched for once, while
// clippings are gathered from several folders and grouped into submenus by the folder that holds
// them.
constexpr long kDocuments = 0x1;

struct Tables {
  t_hashtab *editors = nullptr;
  t_hashtab *examples = nullptr;
  t_hashtab *templates = nullptr;
  t_hashtab *clippings[3] = {nullptr, nullptr, nullptr};  // "box", "dsp.kel", "rvx.kel"
} g_tables;

// Zero stands for a folder that was not found; the looked flags tell that apart from one not yet
// searched for, so a failed search is not repeated.
short g_examplesFolder = 0, g_editorsFolder = 0;
bool g_examplesLooked = false, g_editorsLooked = false;
_jcommand *g_templateCommand = nullptr;

// Stores the new table through the reference and also returns it, so a listing can renew it within
// the call that fills it. The old table is freed, so no pointer to it may be kept across a
// listing.
t_hashtab *renew(t_hashtab *&table) {
  if (table) freeobject(reinterpret_cast<t_object *>(table));
  table = hashtab_new(0);
  return table;
}

long examplesFilter(long type, const char *name, short) { return examples_filter((t_fourcc)type, name) ? 1 : 0; }

// Opens the file behind an item of a listing table; false when the id is
// not in it.
bool fileOf(t_hashtab *table, long id, char *name, short *path, t_fourcc *type) {
  // A null table counts as an unknown id, so a choice made before the first listing does nothing.
  // On failure *type is left as the caller set it.
  long t = 0;
  void *extra = nullptr;
  if (!table || jmenu_enumerate_getfile(table, id, &t, name, path, &extra) != 0) return false;
  *type = (t_fourcc)t;
  return true;
}

// ---- clippings

constexpr t_fourcc fourcc(const char (&s)[5]) {
  // The first character lands in the highest byte: "kDSP" gives 0x6B445350. Going through uint8_t
  // first keeps a negative char from spreading its sign bits over the other bytes.
  return (t_fourcc)((uint32_t)(uint8_t)s[0] << 24 | (uint32_t)(uint8_t)s[1] << 16 | (uint32_t)(uint8_t)s[2] << 8 |
                    (uint32_t)(uint8_t)s[3]);
}

// The file is read only when its name holds ".zelsnip"; the name tests come first to spare that
// cost. An unreadable snippet reports the same type as one without a type, ps_, and so gets 0
// here.
long boxFilter(long, const char *name, short path) {
  if (std::strstr(name, ".zelpat")) return 0;
  if (!std::strstr(name, ".zelsnip")) return 1;
  return zel_listclippings_snippetfile_type(name, path) == ps_ ? 0 : 1;
}
long dspFilter(long type, const char *name, short path) {
  if ((t_fourcc)type == fourcc("kDSP")) return 0;
  return zel_listclippings_snippetfile_type(name, path) == ps_kelaudio ? 0 : 1;
}
long rvxFilter(long type, const char *name, short path) {
  if ((t_fourcc)type == fourcc("kRVX")) return 0;
  return zel_listclippings_snippetfile_type(name, path) == ps_kelruvex ? 0 : 1;
}

// Adds to what out already holds. The list carries path numbers in its pointer slots, not objects,
// so the copied values stay good after the list is freed.
void appendFolders(const char *subfolder, std::vector<short> &out) {
  t_linklist *list = packages_createsubpathlist(subfolder, 0);
  if (!list) return;
  const long n = (long)linklist_getsize(list);
  for (long i = 0; i < n; ++i) out.push_back((short)(t_atom_long)linklist_getindex(list, i));
  freeobject(reinterpret_cast<t_object *>(list));
}

void listClippings(_jmenu *menu, _jcommand *command, t_hashtab *&table, long (*filter)(long, const char *, short),
                   const char *space) {
  if (eventcontext_insideclass(1)) return;  // never while a key press is handled
  // Renewed once for all folders, since they share the table, and only after the early return
  // above, so that a skipped listing leaves the earlier items' entries in place.
  renew(table);
  std::vector<short> folders;
  appendFolders("clippings", folders);
  std::vector<short> snippets;
  appendFolders("snippets", snippets);
  short user = path_userzelfolder(), userSnippets = 0;
  if (user && path_getpath(user, "snippets", &userSnippets) == 0 && userSnippets) folders.push_back(userSnippets);
  folders.insert(folders.end(), snippets.begin(), snippets.end());
  for (short folder : folders) {
    char name[MAX_FILENAME_CHARS] = "";
    short container = 0;
    // Only the container matters here: the submenu is titled after the folder that holds
    // "clippings" or "snippets", not after the folder itself.
    path_getname(folder, name, &container);
    std::string display;
    short id = container;
    if (container == user) {
      display = "User Snippets";
    } else if (container == path_getsupportpath()) {
      display = "TRV";
    } else {
      char own[MAX_FILENAME_CHARS] = "";
      short above = 0;
      path_getname(container, own, &above);
      display = own;
      id = above;
    }
    // For a container Foo whose parent has path number 12, the box listing gives
    // "enumeratepath_Foo_box_12". Foo's clippings and snippets folders thus meet in one submenu,
    // while the space keeps the three listings apart.
    char menuId[2048];
    std::snprintf(menuId, sizeof menuId, "enumeratepath_%s_%s_%d", display.c_str(), space, (int)id);
    _jmenu *sub = jmenu_lookup(gensym(menuId));
    const bool made = !sub;
    // Generated (flag 1): a clear of the command's items frees it with its item.
    if (made)
      sub = jmenu_new(gensym(menuId), gensym(display.c_str()), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      0, 0x1, 0, nullptr);
    if (!sub) continue;
    jmenu_enumerate_path(sub, command, folder, 11, filter, kDocuments, table, nullptr);
    // A submenu found by its id was added when it was made; adding it again would show it twice.
    if (made) jmenu_addsubmenu(menu, sub, command);
  }
}

}  // namespace

long prefeditors_filter(long, const char *name, short) { return std::strstr(name, "Audio Status") ? -1 : 0; }

void zel_listeditors(t_object *, _jmenu *menu, _jcommand *command) {
  if (!g_editorsLooked) {
    g_editorsLooked = true;
    if (path_sysnameinpath("preference-editors", &g_editorsFolder) != 0) g_editorsFolder = 0;
  }
  if (!g_editorsFolder) return;
  jmenu_enumerate_path(menu, command, g_editorsFolder, 6, prefeditors_filter, kDocuments, renew(g_tables.editors),
                       nullptr);
}

void zel_editor(t_object *, t_symbol *, long argc, t_atom *argv) {
  // The item id is the second atom; without one, id 0 is looked up.
  prefeditors_fromcmd(argc > 1 && argv ? (long)atom_getlong(argv + 1) : 0);
}

void zel_listexamples(t_object *, _jmenu *menu, _jcommand *command) {
  if (!g_examplesLooked) {
    g_examplesLooked = true;
    g_examplesFolder = path_examplesfolder();
  }
  if (!g_examplesFolder) return;
  jmenu_enumerate_path(menu, command, g_examplesFolder, 3, examplesFilter, kDocuments, renew(g_tables.examples),
                       nullptr);
}

t_zel_err zel_example(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  // Set before the early return, so the caller gets a defined result on every path.
  if (rv) atom_setlong(rv, 0);
  if (bit10()) return KERR_NONE;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (fileOf(g_tables.examples, argc > 1 && argv ? (long)atom_getlong(argv + 1) : 0, name, &path, &type))
    examples_openfile(name, path);
  return KERR_NONE;
}

void zel_examplebyname(t_object *, t_symbol *, long argc, t_atom *argv) {
  // Here the first atom is the file's name, not an id. The lookup still goes through the examples
  // table, so it finds nothing until the examples have been listed.
  if (argc < 1 || !argv || !g_tables.examples) return;
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  long type = 0;
  void *extra = nullptr;
  if (zel::uikit::menus::jmenu_enumerate_getfilebyname(g_tables.examples, atom_getsym(argv), &type, name, &path,
                                                       &extra) == 0)
    examples_openfile(name, path);
}

void zel_listtemplates(t_object *, _jmenu *menu, _jcommand *command) { templates_enumerate(menu, command); }

void zel_listclippings_box(t_object *, _jmenu *m, _jcommand *c) {
  listClippings(m, c, g_tables.clippings[0], boxFilter, "box");
}
void zel_listclippings_dsp_kel(t_object *, _jmenu *m, _jcommand *c) {
  listClippings(m, c, g_tables.clippings[1], dspFilter, "dsp.kel");
}
void zel_listclippings_rvx_kel(t_object *, _jmenu *m, _jcommand *c) {
  listClippings(m, c, g_tables.clippings[2], rvxFilter, "rvx.kel");
}

void zel_listextras(t_object *, _jmenu *m, _jcommand *c) { extras_enumerate(m, c); }
void zel_listextras_packages(t_object *, _jmenu *m, _jcommand *c) { extras_packages_enumerate(m, c); }

t_zel_err zel_extra(t_object *, t_symbol *, long argc, t_atom *argv, t_atom *rv) {
  if (rv) atom_setlong(rv, 0);
  if (bit10() || argc < 2 || !argv) return KERR_NONE;
  extras_openfile((long)atom_getlong(argv + 1));
  return KERR_NONE;
}

}  // namespace zel::app::commands

extern "C" {

void templates_enumerate(_jmenu *menu, _jcommand *command) {
  using namespace zel::app::commands;
  t_linklist *list = packages_createsubpathlist("templates", 0);
  const long n = list ? (long)linklist_getsize(list) : 0;
  if (n == 0) {
    if (list) freeobject(reinterpret_cast<t_object *>(list));
    return;
  }
  // Only the template command itself starts a fresh table; a listing for another command works
  // with the one already there. With no template folders the function has returned by now and the
  // old table stays.
  if (command == jcommand_lookup(ps_template)) renew(g_tables.templates);
  for (long i = 0; i < n; ++i) {
    const short folder = (short)(t_atom_long)linklist_getindex(list, i);
    jmenu_enumerate_path(menu, command, folder, i == 0 ? 3 : 11, nullptr, kDocuments, g_tables.templates, nullptr);
    // Listings repeat, so the check keeps the command from watching the same folder twice.
    if (!zel::uikit::menus::jcommand_iswatchingpath(command, folder))
      zel::uikit::menus::jcommand_watchpath(command, folder, nullptr);
  }
  g_templateCommand = command;
  freeobject(reinterpret_cast<t_object *>(list));
}

void prefeditors_fromcmd(long id) {
  using namespace zel::app::commands;
  post("prefeditors_fromcmd cmd %lx", id);
  char name[MAX_PATH_CHARS] = "";
  short path = 0;
  t_fourcc type = 0;
  if (!fileOf(g_tables.editors, id, name, &path, &type)) return;
  if (auto *made = static_cast<t_object *>(fileload_unique(name, path, type, 1))) object_method(made, ps_vis);
}

t_symbol *zel_listclippings_snippetfile_type(const char *name, short path) {
  t_dictionary *d = nullptr;
  if (!name || dictionary_read(name, path, &d) != KERR_NONE || !d) return ps_;
  t_symbol *type = ps_;
  t_dictionary *patcher = nullptr, *info = nullptr;
  t_symbol *found = nullptr;
  // Walks patcher, then snippetinfo, then type; a missing step leaves ps_. Only the outer
  // dictionary is freed, as the inner ones are reached through it.
  if (dictionary_getdictionary(d, ps_patcher, reinterpret_cast<t_object **>(&patcher)) == KERR_NONE &&
      patcher &&
      dictionary_getdictionary(patcher, ps_snippetinfo, reinterpret_cast<t_object **>(&info)) == KERR_NONE &&
      info && dictionary_getsym(info, ps_type, &found) == KERR_NONE && found)
    type = found;
  freeobject(reinterpret_cast<t_object *>(d));
  return type;
}

}  // extern "C"
