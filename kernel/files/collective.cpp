// The collective objects and their lives: the classes "xpcoll" and
// "xpcentry", the open list and the volume counter, instance temporary
// folders and their file cache, references, closing, and the small queries
// by volume number.

#include <cstring>
#include <new>

#include "kernel/core/binbuf_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/core/oldstyle_internal.h"
#include "kernel/files/collective_volume_internal.h"
#include "zel/fileutil.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/path_folder.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"

namespace zel::collective {
namespace {

// Volume numbers start here and are never handed out twice.
constexpr short kFirstVolume = 10;
// A collective made from named data closes this long after its last release.
constexpr double kNamedDataLingerMs = 60000.0;

// Taken and advanced by make, for collectives opened for reading only.
short g_next_volume = kFirstVolume;
// While this is 0, makeTempFolder does nothing and collectives go without a folder of their own.
short g_temp_folder = 0;  // "zlt" in the application's temporary folder
bool g_debug = false;
// Null until setDocumentLoader is called; documentLoader then falls back to the default loader.
DocumentLoader g_loader = nullptr;

t_messlist *g_coll_class = nullptr;
t_messlist *g_entry_class = nullptr;

// Ends the Entry that newEntry built in place; only the C++ part is destroyed here, not the
// object's memory.
void entryFree(t_xpcentry *e) { e->e.~Entry(); }

void collFree(t_xpcoll *x);

void collFopen(t_xpcoll *x) { xpcoll_reference(x); }
void collFclose(t_xpcoll *x) { xpcoll_dereference(x); }

void defineCollClass() {
  c_new(ps_xpcoll, zel::asMethod(collFree), sizeof(t_xpcoll), 1, 0);
  const struct {
    const char *name;
    method m;
  } messages[] = {
      {"fopen", zel::asMethod(collFopen)},
      {"fclose", zel::asMethod(collFclose)},
      {"initmerge", zel::asMethod(xpcoll_initmerge)},
      {"numunresolvedconflicts", zel::asMethod(xpcoll_numunresolvedconflicts)},
      {"numconflicts", zel::asMethod(xpcoll_numconflicts)},
      {"nummergeaction", zel::asMethod(xpcoll_nummergeaction)},
      {"nummergeactionusedisk", zel::asMethod(xpcoll_nummergeactionusedisk)},
      {"nummergeactionusecollective", zel::asMethod(xpcoll_nummergeactionusecollective)},
      {"merge", zel::asMethod(xpcoll_merge)},
      {"haslowpriority", zel::asMethod(xpcoll_haslowpriority)},
      {"renameentry", zel::asMethod(xpcoll_renameentry)},
      {"getentryflags", zel::asMethod(xpcoll_getentryflags)},
      {"setentryflags", zel::asMethod(xpcoll_setentryflags)},
  };
  for (const auto &m : messages) c_addmess(m.m, gensym(m.name), atomtype_cant, 0);
}

void defineEntryClass() { c_new(ps_xpcentry, zel::asMethod(entryFree), sizeof(t_xpcentry), 1, 0); }

// The file name cut at its last dot, unless that dot starts the name.
std::string tempBaseName(const char *filename) {
  std::string base(filename, strnlen(filename, kMaxText));
  // "a.b.c" becomes "a.b", while ".c" stays whole, since cutting at position 0 would leave an
  // empty name.
  const size_t dot = base.rfind('.');
  if (dot != std::string::npos && dot != 0) base.resize(dot);
  return base;
}

void makeTempFolder(t_xpcoll *x) {
  if (!g_temp_folder) return;
  // The unique symbol keeps apart the folders of two collectives opened from files of the same
  // name.
  std::string name = tempBaseName(x->c.filename->s_name) + "_coll_" + symbol_unique()->s_name;
  short made = 0;
  if (path_createfolder(g_temp_folder, name.c_str(), &made) == 0) x->c.temp = made;
}

void deleteTempFolder(t_xpcoll *x) {
  if (!x->c.temp) return;
  char name[MAX_PATH_CHARS];
  short parent = 0;
  // A folder is deleted by parent and name, so both are asked for first. An empty name is not
  // passed on, as it would not name a folder inside the parent.
  if (path_getname(x->c.temp, name, &parent) == 0 && name[0]) path_deletefolder(parent, name);
  x->c.temp = 0;
}

void closeTask(t_xpcoll *x) {
  // The count is looked at again when the clock fires, because xpcoll_dereference starts the clock
  // even while other references remain.
  if (x->c.references <= 0) xpcoll_free(x);
}

// Teardown runs in a fixed order. The collective leaves the open list first, so a lookup by volume
// number no longer finds it while its parts go away. The destructor of the C++ part comes last,
// because the steps before it still read x->c.
void collFree(t_xpcoll *x) {
  std::vector<t_xpcoll *> &list = openList();
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == x) {
      list.erase(it);
      break;
    }
  for (t_xpcentry *e : x->c.entries) freeobject(&e->ob);
  x->c.entries.clear();
  if (x->c.clock) freeobject(reinterpret_cast<t_object *>(x->c.clock));
  x->c.clock = nullptr;
  x->c.cache.reset();
  if (x->c.file) {
    // The collective's own memory goes with it.
    t_filehandle f = x->c.file;
    x->c.file = nullptr;
    sysfile_setobject(f, nullptr);
    sysfile_close(f);
  }
  deleteTempFolder(x);
  x->c.~Collective();
}

// Depth-first, skipping filtered folders and folders already walked.
void addTree(TempCache *cache, short folder) {
  // A folder already recorded ends the walk, so a link back to a parent folder cannot make the
  // recursion endless.
  for (short seen : cache->folders)
    if (seen == folder) return;
  cache->folders.push_back(folder);
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  char name[MAX_PATH_CHARS];
  std::vector<short> subfolders;
  t_fourcc type = 0;
  while (path_foldernextfile(state, &type, name, 0)) {
    short sub = 0;
    if (type == fourcc("fold") && path_getpath(folder, name, &sub) == 0) {
      // Subfolders are only collected here and walked after this folder is closed. One folder is
      // open at a time however deep the tree, and a folder's own files are listed before those of
      // its subfolders.
      if (!path_folder_filtered_by_name(name)) subfolders.push_back(sub);
      continue;
    }
    cache->files.push_back({name, folder});
  }
  path_closefolder(state);
  for (short sub : subfolders) addTree(cache, sub);
}

}  // namespace

// Compares names exactly, case included, and takes the first match in walk order, so a file at the
// top wins over one of the same name further down. The folder result is optional.
bool TempCache::locate(const char *name, short *folder) const {
  if (!name || !*name) return false;
  for (const File &f : files)
    if (f.name == name) {
      if (folder) *folder = f.folder;
      return true;
    }
  return false;
}

std::vector<t_xpcoll *> &openList() {
  static std::vector<t_xpcoll *> list;
  return list;
}

// Makes a collective and puts it on the open list. Only one opened for reading gets a volume
// number and a temporary folder. If null comes back, the file handle has not been touched and is
// still the caller's to close.
t_xpcoll *make(t_symbol *filename, t_filehandle file, short folder, bool writing) {
  auto *x = static_cast<t_xpcoll *>(obj_new(&g_coll_class, zel::asMethod(defineCollClass)));
  if (!x) return nullptr;
  // The C++ part is constructed in place inside the object; collFree calls its destructor by hand
  // to match.
  new (&x->c) Collective();
  x->c.filename = filename ? filename : ps_;
  x->c.file = file;
  x->c.folder = folder;
  x->c.writing = writing;
  if (!writing) x->c.volume = g_next_volume++;
  openList().push_back(x);
  if (!writing) makeTempFolder(x);
  return x;
}

// The entry gets a copy of e and a pointer back to its collective, but is not added to the
// collective's entries here. Only entries in that list are freed by collFree.
t_xpcentry *newEntry(t_xpcoll *x, const Entry &e) {
  auto *entry = static_cast<t_xpcentry *>(obj_new(&g_entry_class, zel::asMethod(defineEntryClass)));
  if (!entry) return nullptr;
  new (&entry->e) Entry(e);
  entry->coll = x;
  return entry;
}

// Keeps the name as spelled for display and a lower-case key for lookup. Both are cut at kMaxText
// bytes, the same limit lookup uses, so an overlong name still finds its entry.
void setEntryName(Entry *e, const char *name) {
  std::string text(name ? name : "", name ? strnlen(name, kMaxText) : 0);
  e->name = gensym(text.c_str());
  lower_string(&text[0]);
  e->key = gensym(text.c_str());
}

// An empty or null name asks for the main patcher, and type is then ignored. Otherwise the name is
// lowered and compared with the keys as a symbol, so "Foo.Txt" finds an entry whose key is
// "foo.txt". Type 0 matches any type, hidden entries are passed over, and the first match in list
// order is returned.
t_xpcentry *lookup(t_xpcoll *x, const char *name, t_fourcc type) {
  if (!x) return nullptr;
  t_symbol *key = nullptr;
  if (name && *name) {
    std::string lower(name, strnlen(name, kMaxText));
    lower_string(&lower[0]);
    key = gensym(lower.c_str());
  }
  for (t_xpcentry *entry : x->c.entries) {
    const Entry &e = entry->e;
    if (e.flags & kFlagHidden) continue;
    if (!key) {
      if (e.flags & kFlagMainPatcher) return entry;
      continue;
    }
    if (e.key == key && (!type || e.type == type)) return entry;
  }
  return nullptr;
}

bool cacheLocate(t_xpcoll *x, const char *name, short *folder) {
  return x && x->c.cache && x->c.cache->locate(name, folder);
}

// The old cache is dropped first, so a collective without a temporary folder ends up with none and
// cacheLocate answers false. Files added to the folder later are not found until this runs again.
void rebuildCache(t_xpcoll *x) {
  x->c.cache.reset();
  if (!x->c.temp) return;
  x->c.cache = std::make_unique<TempCache>();
  addTree(x->c.cache.get(), x->c.temp);
}

short copyToFile(t_filehandle src, const char *name, short folder, t_fourcc type) {
  t_filehandle dst = nullptr;
  if (path_createsysfile(name, folder, type, &dst) != 0 || !dst) return -1;
  // The source may have been read before, so it is set back to its start; otherwise only the rest
  // would be copied.
  sysfile_setpos_64(src, SYSFILE_FROMSTART, 0);
  const t_zel_err err = sysfile_spoolcopy_64(src, dst, 0);
  sysfile_close(dst);
  return err ? (short)err : 0;
}

void hold(t_xpcoll *x) { xpcoll_reference(x); }

// Lowers the count without freeing the collective or starting its clock, even at 0, unlike
// xpcoll_dereference.
void letGo(t_xpcoll *x) { --x->c.references; }

bool debugging() { return g_debug; }

bool standalone() { return zel::zelcore_get_interface()->single_check(); }

const char *nameOf(t_xpcoll *x) { return x && x->c.filename ? x->c.filename->s_name : "unknown"; }

std::string pathText(short path, const char *name) {
  char text[MAX_PATH_CHARS];
  return path && path_topathname(path, name, text) == 0 ? text : "";
}

void setDocumentLoader(DocumentLoader loader) { g_loader = loader; }

short tempFolder() { return g_temp_folder; }

DocumentLoader documentLoader() { return g_loader ? g_loader : defaultDocumentLoader(); }

}  // namespace zel::collective

using namespace zel::collective;

extern "C" {

// Resets the numbering and the open list, then sets up the shared temporary folder and tests that
// a file can be written there. The folder is recorded before that test, so a failed test only
// posts a message and the folder stays in use.
void xpcoll_init(void) {
  g_next_volume = kFirstVolume;
  openList().clear();
  const short temp = path_tempfolder();
  short zlt = 0;
  const short err = temp ? path_createfolder(temp, "zlt", &zlt) : -1;
  if (err || !zlt) {
    post("error %d creating folder '%s' in '%s'\n", (int)(err ? err : -1), "zlt", pathText(temp).c_str());
    return;
  }
  g_temp_folder = zlt;
  if (path_exists(zlt, "oobo")) {
    post("error locating temporary folder\n");
    return;
  }
  t_filehandle f = nullptr;
  if (path_createsysfile("oobo", zlt, 0, &f) != 0 || !f) {
    post("could not write file in temporary folder '%s'\n", pathText(zlt).c_str());
    return;
  }
  const char zero = 0;
  t_ptr_size n = 1;
  sysfile_write(f, &n, &zero);
  sysfile_close(f);
}

void xpcoll_close(void) {}

void xpcoll_reference(t_xpcoll *x) {
  if (!x) return;
  ++x->c.references;
  // Stops a close that is already pending, so a collective taken up again within the linger time
  // stays open.
  if (x->c.clock) clock_unset(x->c.clock);
}

void xpcoll_dereference(t_xpcoll *x) {
  if (!x) return;
  // With a clock, the collective is never freed at once. Going from 1 to 0 starts a 60000 ms wait,
  // after which closeTask frees it if the count is still 0 or less; going from 2 to 1 starts the
  // same wait, but closeTask then finds 1 and leaves it open.
  if (x->c.clock) {
    --x->c.references;
    clock_fdelay(x->c.clock, kNamedDataLingerMs);
    return;
  }
  // Compares the count before it is lowered: 1 frees the collective, 2 leaves it with one
  // reference.
  if (x->c.references-- <= 1) xpcoll_free(x);
}

void xpcoll_free(t_xpcoll *x) {
  if (x) freeobject(&x->ob);
}

void xpcoll_setclientcallback(t_xpcoll *x, t_object *client, t_xpcoll_clientcallback callback) {
  if (!x) return;
  x->c.client = client;
  x->c.callback = callback;
}

void xpcoll_setdebug(long flag) { g_debug = flag != 0; }

t_xpcoll *xpcoll_fromvolid(short path) {
  if (path <= 0) return nullptr;
  for (t_xpcoll *x : openList())
    if (x->c.volume == path) return x;
  return nullptr;
}

short xpcoll_voltoname(short path, char *name) {
  t_xpcoll *x = xpcoll_fromvolid(path);
  if (!x || !name) return -1;
  std::strncpy(name, x->c.filename->s_name, MAX_PATH_CHARS - 1);
  // strncpy writes no terminating zero when the name fills the space, so the last byte is set by
  // hand. The caller's buffer must hold MAX_PATH_CHARS bytes.
  name[MAX_PATH_CHARS - 1] = 0;
  return 0;
}

short xpcoll_getvol(t_xpcoll *x) { return x ? x->c.volume : 0; }
short xpcoll_getpath(t_xpcoll *x) { return x ? x->c.folder : 0; }
short xpcoll_gettemppath_forinstance(t_xpcoll *x) { return x ? x->c.temp : 0; }

t_xpcentry *xpcoll_getnamedentry(t_xpcoll *x, t_symbol *name) {
  // An empty name is stopped here, because lookup would take it as a request for the main patcher.
  return name && *name->s_name ? lookup(x, name->s_name, 0) : nullptr;
}

short path_collpathnamefrompath(short vol, short *outpath, char *outname) {
  t_xpcoll *x = xpcoll_fromvolid(vol);
  if (!x) return -1;
  // This is the folder given to make along with the file, not the temporary folder. Both outputs
  // are optional.
  if (outpath) *outpath = x->c.folder;
  if (outname) {
    std::strncpy(outname, x->c.filename->s_name, MAX_PATH_CHARS - 1);
    outname[MAX_PATH_CHARS - 1] = 0;
  }
  return 0;
}

}  // extern "C"

namespace zel::collective {

// The close clock of a collective made from named data.
void giveCloseClock(t_xpcoll *x) {
  // If no clock can be made the field stays null, and xpcoll_dereference then frees the collective
  // at its last release instead of waiting.
  x->c.clock = clock_new(x, zel::asMethod(closeTask));
  if (x->c.clock) clock_set_mainthread(x->c.clock, 1);
}

}  // namespace zel::collective
