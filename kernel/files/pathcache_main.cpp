// The search path's own file cache: built once at application start-up,
// then kept in step with the search path (pathlist.cpp adds and removes its
// folders through the neighbour calls below) and with the disk (each
// folder's watcher reports changes, which re-read the folder and, for a
// recursively added folder, its sub-folder tree). Also the cache's dump and
// folder signatures.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/interfaces.h"
#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/path_links_internal.h"
#include "kernel/files/pathcache_internal.h"
#include "zel/md5.h"
#include "zel/post.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systime.h"

namespace zel::files::pathcache {

namespace {

// Slots per table of the main cache.
constexpr long kMainSlots = 997;
// The signature buffer's first size; it doubles when full.
constexpr size_t kSignatureStart = 4096;

// Stored with release and loaded with acquire, so a thread that sees the pointer also sees the
// tables and the callback set up before it was stored.
std::atomic<t_pathcache_fast *> s_pathcache_fast{nullptr};

// The record path_init publishes under "__pref_resfile__": a resource-file
// number, then the search-path cache switch g_zel_enablepathcache.
struct PrefRecord {
  short resfile;
  char usecache;
};

// Without a published record the cache is on; only a record whose usecache is zero turns it off.
bool cacheEnabled() {
  t_symbol *s = ps___pref_resfile__;
  const auto *record = s ? reinterpret_cast<const PrefRecord *>(s->s_thing) : nullptr;
  return !record || record->usecache;
}

bool folderExists(short path) {
  if (path > 0) return path_exists(path, "") != 0;
  FileRef ref;
  return fileref_frompath(ref, path, "") == 0;
}

// Sub-folders that appeared join the search path; those that went leave it.
void refreshTree(short path) {
  t_pathlink *element = pathlink_find(g_path_pathlist_search, path);
  if (!element) return;
  // Marks left from earlier use would count as folders that went, so all are cleared first. A mark
  // still set when the walk below is over is taken to mean that the folder is gone.
  for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next) l->pl_mark = 0;
  path_settemp_children(g_path_pathlist_search, path, 1, 1);
  element->pl_mark = 1;
  path_eachdo(path, path_watch_updatefolder, &g_path_pathlist_search, element->pl_root);
  // The changed folder itself exists, so its mark must be off before the marks are collected or it
  // would be removed too.
  element->pl_mark = 0;
  // The ids are collected first because path_remove unlinks elements from the very list being
  // walked.
  std::vector<short> gone;
  for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next)
    if (l->pl_mark) gone.push_back(l->pl_path);
  for (short id : gone) path_remove(&g_path_pathlist_search, id, 0);
}

void appendSignature(std::vector<char> &buffer, size_t &used, const t_file_entry *e) {
  // The 48 extra bytes leave room for two 64-bit numbers of at most 20 digits each and the zero
  // byte, 41 in all.
  char item[MAX_PATH_CHARS + 48];
  // A file "a.txt" with date 100 and size 20 adds "a.txt10020" and a zero byte, 11 bytes in all.
  // The zero byte keeps one file's text apart from the next.
  const int n = std::snprintf(item, sizeof item, "%s%lu%lu", e->name->s_name, static_cast<unsigned long>(e->moddate),
                              static_cast<unsigned long>(e->size));
  const size_t need = static_cast<size_t>(std::max(n, 0)) + 1;
  while (used + need > buffer.size()) buffer.resize(buffer.size() * 2);
  std::memcpy(buffer.data() + used, item, need);  // with its zero byte
  used += need;
}

// A type's four characters; a zero byte would end the log line early.
char typeChar(t_fourcc type, int shift) {
  const char c = static_cast<char>((type >> shift) & 0xff);
  return c ? c : ' ';
}

void dumpFolder(t_folder_entry *f) {
  char *signature = nullptr;
  // The text is allocated for this function, which frees it after printing. If no signature could
  // be made it stays null and the line shows an empty one.
  folder_entry_getsignature(f, &signature);
  char text[MAX_PATH_CHARS];
  if (path_topathname(f->path, "", text) != 0) text[0] = 0;
  t_datetime d{};
  systime_secondstodate(f->latest, &d);
  cpost("folder: %s    %4lu-%02lu-%02lu %02lu:%02lu:%02lu    %s\n", signature ? signature : "",
        static_cast<unsigned long>(d.year), static_cast<unsigned long>(d.month), static_cast<unsigned long>(d.day),
        static_cast<unsigned long>(d.hour), static_cast<unsigned long>(d.minute),
        static_cast<unsigned long>(d.second), text);
  if (signature) sysmem_freeptr(signature);
  for (t_atom_long i = 0, n = linklist_getsize(f->files); i < n; ++i) {
    auto *e = static_cast<t_file_entry *>(linklist_getindex(f->files, static_cast<long>(i)));
    if (!e) continue;
    systime_secondstodate(e->moddate, &d);
    cpost("%10lu    '%c%c%c%c'    %4u-%02u-%02u %02u:%02u:%02u    %s\n", static_cast<unsigned long>(e->size),
          typeChar(e->type, 24), typeChar(e->type, 16), typeChar(e->type, 8), typeChar(e->type, 0),
          static_cast<unsigned>(d.year), static_cast<unsigned>(d.month), static_cast<unsigned>(d.day),
          static_cast<unsigned>(d.hour), static_cast<unsigned>(d.minute), static_cast<unsigned>(d.second),
          e->name->s_name);
  }
  cpost("%s\n", std::string(76, '-').c_str());
}

}  // namespace

t_pathcache_fast *mainCache() { return s_pathcache_fast.load(std::memory_order_acquire); }

void freeMainCacheForTests() {
  if (t_pathcache_fast *c = s_pathcache_fast.exchange(nullptr)) pathcache_fast_free(c);
}

}  // namespace zel::files::pathcache

namespace zel::files::links {

// Without a main cache this is false, and pathlink_append then does not give the folder to the
// file database either.
bool pathcache_addfolder(short path) {
  t_pathcache_fast *c = pathcache::mainCache();
  return c && pathcache_fast_addfolder(c, path) == 0;
}

void pathcache_removefolder(short path) { pathcache_fast_removefolder(pathcache::mainCache(), path); }

bool pathcache_locatefile(char *name, short *path, t_fourcc *type, const t_fourcc *types, long ntypes) {
  t_pathcache_fast *c = pathcache::mainCache();
  return c && pathcache_fast_locatefile(c, name, path, type, types, ntypes) == 0;
}

bool pathcache_exists() { return pathcache::mainCache() != nullptr; }

bool pathcache_containsfolder(short path) {
  t_pathcache_fast *c = pathcache::mainCache();
  return c && pathcache_fast_containsfolder(c, path) != 0;
}

short pathcache_addfile(const char *name, short path) {
  t_pathcache_fast *c = pathcache::mainCache();
  return c && pathcache_fast_addfile(c, name, path, 0) == 0 ? 0 : -1;
}

short pathcache_removefileinfolder(const char *name, short path) {
  t_pathcache_fast *c = pathcache::mainCache();
  return c && pathcache_fast_removefileinfolder(c, name, path) == 0 ? 0 : -1;
}

}  // namespace zel::files::links

using namespace zel::files;
using namespace zel::files::pathcache;

extern "C" {

void path_buildcache(void) {
  if (!cacheEnabled()) return;
  // The pointer is taken out before the old cache is freed, so mainCache stops handing it out
  // first.
  if (t_pathcache_fast *old = s_pathcache_fast.exchange(nullptr)) {
    cpost("error: s_pathcache_fast is already allocated!");
    pathcache_fast_free(old);
  }
  t_pathcache_fast *c = pathcache_fast_new(kMainSlots);
  if (!c) return;
  // Set before any folder is added, so that a change reported while folders are still being read
  // finds the callback in place.
  pathcache_fast_setfolderchangedcallback(c, path_pathcache_notifyfolderchanged, nullptr);
  s_pathcache_fast.store(c, std::memory_order_release);  // duplicates are recorded for the main cache only
  // Folders are added in search-path order, so when two hold the same file name, the one from the
  // earlier folder gets the full-name key. A folder that cannot be added does not stop the rest.
  for (t_pathlink *l = g_path_pathlist_search; l; l = l->pl_next) pathcache_fast_addfolder(c, l->pl_path);
}

t_pathcache_fast *path_getcache(void) { return mainCache(); }

void path_dumppathcache(void) {
  if (t_pathcache_fast *c = mainCache()) pathcache_fast_dump(c);
}

// May free the folder entry whose watcher reported the change, both when the folder is gone and
// when it is read again, so folder_entry_filechanged must not use its entry after this call.
void path_pathcache_notifyfolderchanged(void *, short path) {
  if (!folderExists(path)) {
    // Removal from the search path also drops each folder from the cache and the file database, so
    // this branch needs no calls of its own for them.
    path_removechildren(&g_path_pathlist_search, path, 1);
    path_remove(&g_path_pathlist_search, path, 0);
    return;
  }
  auto *db = zel::get_zeldb_interface();
  // Database notifications are off only while the tree is refreshed, which may add and remove many
  // folders. The switch back on must be reached, so no return may come between the two.
  db->zeldb_enablenotifications(0);
  const t_pathlink *element = pathlink_find(g_path_pathlist_search, path);
  if (element && element->pl_subfolders) refreshTree(path);
  db->zeldb_enablenotifications(1);
  t_pathcache_fast *c = mainCache();
  pathcache_fast_removefolder(c, path);
  // The old entry is already gone here, so a folder that cannot be read stays out of the cache,
  // and the database is not told to add it.
  if (pathcache_fast_addfolder(c, path) == 0) db->zeldb_addfolder(path);
}

void pathcache_fast_dump(t_pathcache_fast *cache) {
  if (!cache) return;
  // The file figure counts distinct full names, not files: foo.txt in three folders counts once.
  cpost("pathcache_fast_dump: %d folders, %d files, and %d basenames\n",
        static_cast<int>(hashtab_getsize(cache->folders)), static_cast<int>(hashtab_getsize(cache->files)),
        static_cast<int>(hashtab_getsize(cache->basenames)));
  long n = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(cache->folders, &n, &keys) != 0 || !keys) return;
  for (long i = 0; i < n; ++i) {
    t_object *f = nullptr;
    if (hashtab_lookup(cache->folders, keys[i], &f) == 0 && f) dumpFolder(reinterpret_cast<t_folder_entry *>(f));
  }
  sysmem_freeptr(keys);
}

// The signature is an MD5 over name, date and size of the files in list order, so the same files
// in another order give another text. An empty folder hashes zero bytes. On success the caller has
// to free the text with sysmem_freeptr, as dumpFolder does.
long folder_entry_getsignature(t_folder_entry *folder, char **text) {
  if (!folder || !text) return -1;
  std::vector<char> buffer(kSignatureStart);
  size_t used = 0;
  for (t_atom_long i = 0, n = linklist_getsize(folder->files); i < n; ++i)
    if (auto *e = static_cast<t_file_entry *>(linklist_getindex(folder->files, static_cast<long>(i))))
      appendSignature(buffer, used, e);
  return md5_hash(buffer.data(), used, text) == 0 ? 0 : -1;
}

}  // extern "C"
