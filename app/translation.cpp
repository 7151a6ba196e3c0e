// The interface translation at start-up: finds the translations in the
// support folder, reads the chosen one's files into one table and installs
// it for the kernel's look-ups, and puts the translation's help, content,
// docs, tours, extras and interface files in front of the English ones.
// The table is filled before it is installed and never changed afterwards,
// so look-ups on any thread read it without a lock.

#include <atomic>
#include <cstring>
#include <string>

#include "app/translation_internal.h"
#include "app/appstate_testing.h"
#include "content/stores/interfacefolder.h"
#include "platform/cocoa_utils.h"
#include "zel/host/symbols.h"
#include "zel/packages.h"
#include "zel/path_file.h"
#include "zel/path_folder.h"
#include "zel/preferences.h"
#include "zel/searchpath.h"
#include "zel/sysfile.h"
#include "zel/translation.h"

namespace zel::app::translation {
namespace {

// Start-up runs in two steps that share one static State. translation_init lists the translation
// folders, reads the stored language choice, fills a table from the first folder with the same
// language code and hands that table to the kernel; for English it installs an empty one.
// translation_initpaths then uses the index found there to swap folders in the search path, so it
// has no effect before translation_init. Later look-ups of interface files go through a second
// table, filled during the swap, and fall back to the English folder.
constexpr t_fourcc kFolder = 0x666F6C64;  // 'fold'
constexpr t_fourcc kText = 0x54455854;    // 'TEXT'

struct State {
  bool initialised = false;
  // Atomic, as the attribute setter that reads it may run off the main thread.
  std::atomic<bool> waiting{false};
  t_hashtab *table = nullptr;  // installed once filled
  // Takes the entries while files are read; the end of translation_init moves it to table and sets
  // it to null.
  t_hashtab *filling = nullptr;
  std::vector<Record> list;
  t_symbol *current = nullptr;
  // Index into list of the translation in use, -1 for English.
  long currentIndex = -1;
  // Index of the translation whose folders are already in the search path, -1 when none.
  long inPaths = -1;
  t_hashtab *interfaces = nullptr;
  short interfacesPath = 0;
  short extras = 0;
};
State &state() {
  static State s;
  return s;
}

// Takes the two characters after the first bracket, or the first two of a text without one:
// "German (de)" and "de" both give "de". Case is kept.
std::string codeOf(const char *text) {
  const char *open = std::strchr(text, '(');
  std::string s = open ? std::string(open + 1) : std::string(text);
  return s.substr(0, 2);
}

// Gives 0 for a missing folder and for parent 0, so calls can be chained without a check between
// them.
short subfolder(short parent, const char *name) {
  short out = 0;
  return parent && path_getpath(parent, name, &out) == 0 ? out : 0;
}

// Visits the items directly in folder, not those further down; a folder that cannot be opened
// gives no calls. It stays open during the calls, so a callback that recurses holds one open
// folder per level.
template <typename F>
void eachItem(short folder, F each) {
  t_folderstate *dir = path_openfolder(folder);
  if (!dir) return;
  char name[MAX_FILENAME_CHARS];
  t_fourcc type = 0;
  while (path_foldernextfile(dir, &type, name, 0)) each(std::string(name), type);
  path_closefolder(dir);
}

// Text files and comma-separated ones; ".strings" has no type of its own
// here, so it is named.
bool isTranslationFile(const std::string &name, t_fourcc type) {
  auto endsWith = [&](const char *suffix) {
    size_t n = std::strlen(suffix);
    return name.size() >= n && name.compare(name.size() - n, n, suffix) == 0;
  };
  return type == kText || endsWith(".strings") || name.find(".csv") != std::string::npos;
}

// Gives 0 when the file is missing, cannot be read or has no version entry.
int64_t readVersion(short folder) {
  t_dictionary *d = nullptr;
  t_atom_long version = 0;
  if (path_exists(folder, "versioninfo.json") && dictionary_read("versioninfo.json", folder, &d) == 0 && d) {
    if (dictionary_getlong(d, ps_version, &version) != 0) version = 0;
    object_free(d);
  }
  return version;
}

// Step 1 of the folder swap: each translated subfolder S replaces the
// English one of the same name, at every depth.
void swapSubfolders(Record &r, short translated, short english) {
  eachItem(translated, [&](const std::string &name, t_fourcc type) {
    if (type != kFolder) return;
    short s = subfolder(translated, name.c_str());
    if (!s) return;
    // With english 0, or no folder of that name in it, old is 0: the translated folder is then
    // added and nothing is removed.
    short old = subfolder(english, name.c_str());
    r.subpaths.push_back({s, gensym(name.c_str()), old != 0});
    if (old) path_removetree(old);
    path_addpath(s, 1, 0);
    // Going deeper needs a pair of folders; without an English counterpart there is nothing
    // further down to replace.
    if (old) swapSubfolders(r, s, old);
  });
}

short englishFolder(const char *name) {
  short found = 0;
  return path_sysnameinpath(name, &found) == 0 ? found : 0;
}

// The English folder's own entry goes; its subfolders stay.
void dropOwnEntry(short english) {
  // Removing the tree takes the subfolders with it, so the loop puts them back one by one.
  path_removetree(english);
  eachItem(english, [&](const std::string &name, t_fourcc type) {
    if (type != kFolder) return;
    if (short s = subfolder(english, name.c_str())) path_addpath(s, 1, 0);
  });
}

// Collects the file names of the whole tree in one flat table. The stored 1 just marks that a name
// exists.
void listInterfaces(short folder, t_hashtab *table) {
  eachItem(folder, [&](const std::string &name, t_fourcc type) {
    if (type == kFolder) {
      if (short s = subfolder(folder, name.c_str())) listInterfaces(s, table);
    } else {
      hashtab_storelong(table, gensym(name.c_str()), 1);
    }
  });
}

void switchPaths(Record &r) {
  State &s = state();
  // These two are swapped subfolder by subfolder; their top folders keep their place in the path.
  for (const char *kind : {"help", "content"})
    if (short translated = subfolder(r.path, kind)) swapSubfolders(r, translated, englishFolder(kind));
  if (short translated = subfolder(r.path, "docs")) {
    short english = englishFolder("docs");
    // The walk goes over the English side, so a translated docs folder without an English namesake
    // is left out. A name that the search path does not find is not swapped either.
    eachItem(english, [&](const std::string &name, t_fourcc type) {
      short mine = type == kFolder ? subfolder(translated, name.c_str()) : 0;
      if (!mine) return;
      short found = 0;
      if (path_sysnameinpath(name.c_str(), &found) != 0 || !found) return;
      r.docsReplaced = found;
      path_removetree(found);
      path_addpath(mine, 1, 0);
      r.docsAdded = mine;
    });
  }
  // Unlike help and content, these also exchange the top folder itself: the English entry goes and
  // the translated one comes in.
  for (const char *kind : {"tours", "extras"}) {
    short translated = subfolder(r.path, kind);
    if (!translated) continue;
    short english = englishFolder(kind);
    swapSubfolders(r, translated, english);
    if (english) dropOwnEntry(english);
    path_addpath(translated, 1, 0);
    if (std::strcmp(kind, "extras") == 0) s.extras = translated;
  }
  if (short interfaces = subfolder(r.path, "interfaces")) {
    if (s.interfaces) object_free(s.interfaces);
    s.interfaces = hashtab_new(0);
    s.interfacesPath = interfaces;
    listInterfaces(interfaces, s.interfaces);
  }
}

// Returns a reference to the pointer, so callers can replace the dictionary itself and not just
// its contents.
t_dictionary *&prefsDictionary() {
  static t_dictionary *d = nullptr;
  return d;
}

// Tries translation2.zelpref in the settings folder, then translation.zelpref in the support
// folder, then that name in the settings folder. The first file that exists decides; the later
// places are not tried even if reading it fails.
void readPreference() {
  short prefs = 0;
  t_dictionary *&d = prefsDictionary();
  if (d) {
    object_free(d);
    d = nullptr;
  }
  const bool havePrefs = preferences_path(nullptr, 1, &prefs) == 0 && prefs;
  if (havePrefs && path_exists(prefs, "translation2.zelpref")) {
    dictionary_read("translation2.zelpref", prefs, &d);
    return;
  }
  short support = path_getsupportpath();
  if (support && path_exists(support, "translation.zelpref"))
    dictionary_read("translation.zelpref", support, &d);
  else if (havePrefs && path_exists(prefs, "translation.zelpref"))
    dictionary_read("translation.zelpref", prefs, &d);
}

}  // namespace

const std::vector<Record> &available() { return state().list; }
t_symbol *currentName() {
  t_symbol *c = state().current;
  return c ? c : gensym("English (en)");
}
void setCurrentName(t_symbol *name) { state().current = name; }
t_dictionary *&preferenceDictionary() { return prefsDictionary(); }
bool waitingForPreferences() { return state().waiting.load(); }
short extrasFolder() { return state().extras; }

std::string displayForm(const char *code) {
  char *name = nullptr;
  cocoa_utils_getnameforlanguagecode(code, &name);
  if (!name) return code;
  std::string out = std::string("\"") + name + " (" + code + ")\"";
  sysmem_freeptr(name);
  return out;
}

void resetForTests() {
  State &s = state();
  // The kernel lets go of the table first; freed before that, it could still be read by a look-up.
  translation_core_map(nullptr);
  if (s.table) object_free(s.table);
  if (s.filling) object_free(s.filling);
  if (s.interfaces) object_free(s.interfaces);
  s.table = s.filling = s.interfaces = nullptr;
  s.list.clear();
  s.current = nullptr;
  s.currentIndex = s.inPaths = -1;
  s.interfacesPath = s.extras = 0;
  s.initialised = false;
  s.waiting = false;
  if (prefsDictionary()) object_free(prefsDictionary());
  prefsDictionary() = nullptr;
}

}  // namespace zel::app::translation

extern "C" {

// Null matches nothing, not even another null. Otherwise the codes decide, so "German (de)"
// matches "Deutsch (de)".
long translation_matchname(t_symbol *a, t_symbol *b) {
  using namespace zel::app::translation;
  if (!a || !b) return 0;
  if (a == b) return 1;
  return codeOf(a->s_name) == codeOf(b->s_name) ? 1 : 0;
}

void translation_prefsloaded(long event, short) {
  if (event == PREFERENCES_CLIENT_READ) zel::app::translation::state().waiting = false;
}

void translation_appendfile(const char *name, short path) {
  using namespace zel::app::translation;
  // The installed table never changes: files come only before it is.
  if (state().table) return;
  t_filehandle f = nullptr;
  if (!name || path_opensysfile(name, path, &f, 1) != 0 || !f) return;
  t_handle h = sysmem_newhandle(0);
  if (h && sysfile_readtextfile(f, h, 0, TEXT_NULL_TERMINATE) == 0 && *h) {
    State &s = state();
    if (!s.filling) s.filling = hashtab_new(0);
    // As in isTranslationFile, .csv may stand anywhere in the name; other files are read as quoted
    // pairs.
    if (std::strstr(name, ".csv"))
      translation_processcsvfile(*h, s.filling);
    else
      translation_processfile(*h, s.filling);
  }
  if (h) sysmem_freehandle(h);
  sysfile_close(f);
}

void translation_init(void) {
  using namespace zel::app::translation;
  State &s = state();
  if (s.initialised) return;
  s.initialised = true;
  // Set before the client is registered, so a callback that comes straight away is not undone
  // here.
  s.waiting = true;
  preferences_addclient(translation_prefsloaded);
  s.filling = hashtab_new(0);
  s.list.clear();
  s.current = gensym("English (en)");

  // The support folder wins; the system folder is tried when the first has no translations.
  short folder = subfolder(path_getsupportpath(), "translations");
  if (!folder) folder = subfolder(path_systemzelfolder(), "Translations");
  if (folder)
    eachItem(folder, [&](const std::string &name, t_fourcc type) {
      if (type != kFolder) return;
      Record r;
      r.name = gensym(name.c_str());
      r.path = subfolder(folder, name.c_str());
      if (!r.path) return;
      r.version = readVersion(r.path);
      s.list.push_back(r);
    });

  readPreference();
  t_symbol *chosen = nullptr;
  if (t_dictionary *d = prefsDictionary())
    if (dictionary_getsym(d, ps_current_translation, &chosen) != 0) chosen = nullptr;
  // No choice, an empty one and English skip the search, which leaves the table empty and
  // currentIndex at -1.
  if (chosen && chosen != ps_ && !translation_matchname(chosen, ps_en)) {
    for (size_t i = 0; i < s.list.size(); ++i) {
      // The first folder with the same code wins; a second one for that language is not read.
      if (!translation_matchname(chosen, s.list[i].name)) continue;
      eachItem(s.list[i].path, [&](const std::string &name, t_fourcc type) {
        if (isTranslationFile(name, type)) translation_appendfile(name.c_str(), s.list[i].path);
      });
      // The current name is the one stored in the preference, while the packages get the folder's
      // own name.
      s.current = chosen;
      packages_settranslation(s.list[i].name, s.list[i].path);
      s.currentIndex = static_cast<long>(i);
      break;
    }
  }
  // Installed once filled: readers on other threads never see it change.
  s.table = s.filling;
  // From here on table is set, which also makes translation_appendfile return at once.
  s.filling = nullptr;
  translation_core_map(s.table);
}

void translation_initpaths(void) {
  using namespace zel::app::translation;
  State &s = state();
  // A second swap would work on a path that is already switched and append to subpaths again, so
  // the same translation is switched in once.
  if (s.currentIndex < 0 || s.inPaths == s.currentIndex) return;
  switchPaths(s.list[s.currentIndex]);
  s.inPaths = s.currentIndex;
}

short translation_getinterfacepath(const char *name, short *path) {
  using namespace zel::app::translation;
  State &s = state();
  t_atom_long found = 0;
  // A translated file hides the English one of the same name. Other names lead to the English
  // folder, so a translation may supply just some of the files.
  if (name && path && s.interfaces && hashtab_lookuplong(s.interfaces, gensym(name), &found) == 0) {
    *path = s.interfacesPath;
    return 0;
  }
  return path_sysnameinpath("interfaces", path);
}

void translation_getpreferredlanguage(char **code, char **name) { cocoa_utils_getpreferredlanguage(code, name); }

}  // extern "C"

namespace {

// The object tables of the interfaces folder are read through the
// translation, handed over at program load.
const zel::stores::AppCalls kInterfaceCalls = {translation_getinterfacepath};

// The variable exists for its initialiser, which runs as the program loads. kInterfaceCalls has
// static storage, so the pointer handed over stays valid.
const bool g_handedOver = [] {
  zel::stores::set_app_calls(&kInterfaceCalls);
  return true;
}();

}  // namespace
