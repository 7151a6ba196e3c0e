// The path table: one process-wide array of folder records, slot i for path
// id -i. Records only ever enter it, one after another from slot 1, so the
// first free slot is always the one after the highest used index. Folder
// walks stop short of the last kPathTableReserve slots (pathlist.cpp).

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "zel/post.h"

namespace zel::files {

namespace {

std::mutex g_table_mutex;
PathObject **g_slots = nullptr;
long g_size = 0;      // capacity in slots
long g_maxindex = 0;  // highest slot holding a record
long g_limit = kPathTableMaxIndex;  // the last slot; lower only in tests

// The slots by their records' keys, so a folder is found without comparing
// it with every record (a long search path made start-up quadratic).
std::unordered_multimap<t_symbol *, long> &byKey() {
  static auto *table = new std::unordered_multimap<t_symbol *, long>();
  return *table;
}

void forgetKey(t_symbol *key, long index) {
  auto range = byKey().equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == index) {
      byKey().erase(it);
      return;
    }
}

bool allocateNolock(long size) {
  if (size <= g_maxindex) return false;
  PathObject **slots = new (std::nothrow) PathObject *[static_cast<size_t>(size)]();
  if (!slots) return false;
  if (g_slots) std::memcpy(slots, g_slots, sizeof(PathObject *) * static_cast<size_t>(std::min(size, g_size)));
  delete[] g_slots;
  g_slots = slots;
  g_size = size;
  return true;
}

// Makes sure the probe carries its key before it is compared under the lock,
// so that the lock is not held while its own path is read.
void prepareProbe(PathObject &po) {
  if (!po.key) {
    char ignored[MAX_PATH_CHARS];
    pathobject_tostring(po, ignored);
  }
}

short findNolock(PathObject &po) {
  if (po.id) {
    const long i = -static_cast<long>(po.id);
    return i >= 1 && i <= g_maxindex && g_slots[i] ? po.id : 0;
  }
  // A comparison may find a text gone stale and key either side afresh:
  // a record is then filed under its new key, and a probe looked up again.
  for (int round = 0; round < 3; ++round) {
    t_symbol *const key = po.key;
    std::vector<long> candidates;
    auto range = byKey().equal_range(key);
    for (auto it = range.first; it != range.second; ++it) candidates.push_back(it->second);
    std::sort(candidates.begin(), candidates.end());
    for (long i : candidates) {
      PathObject *record = g_slots[i];
      if (!record) continue;
      t_symbol *const was = record->key;
      const bool same = pathobject_equal(&po, record) != 0;
      if (record->key != was) {
        forgetKey(was, i);
        byKey().emplace(record->key, i);
      }
      if (same) {
        po.id = static_cast<short>(-i);
        return po.id;
      }
    }
    if (po.key == key) break;
  }
  return 0;
}

// Once per process: every later folder asked for would say it again.
bool g_postedFull = false;
void postFullOnce() {
  if (g_postedFull) return;
  g_postedFull = true;
  cpost("path_newfrompathobject: path table full (%ld folders)\n", g_limit);
}

short registerNolock(PathObject *record) {
  long index = g_maxindex + 1;
  if (index > g_limit) {
    postFullOnce();
    return 0;
  }
  if (index >= g_size && !allocateNolock(std::min(g_size + kPathTableGrowth, g_limit + 1)))
    return 0;
  record->id = static_cast<short>(-index);
  g_slots[index] = record;
  g_maxindex = index;
  byKey().emplace(record->key, index);
  return record->id;
}

// Stores a new record (made by newRecord) and gives po its id; 0, with the
// record freed, when the table cannot take it.
short storeNolock(PathObject *record, PathObject &po) {
  const short id = (g_slots || allocateNolock(kPathTableInitialSlots)) ? registerNolock(record) : 0;
  if (!id) {
    delete record;
    return 0;
  }
  po.id = id;
  return id;
}

// A copy of po for the table, with its text and key cached.
PathObject *newRecord(PathObject &po) {
  prepareProbe(po);
  try {
    return new PathObject(po);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace

bool path_allocate_internal(long size, long lock) {
  if (!lock) return allocateNolock(size);
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return allocateNolock(size);
}

long path_table_size() {
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return g_size;
}

long path_table_maxindex() {
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return g_maxindex;
}

bool path_table_walkroom() {
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return g_maxindex < g_limit - path_table_reserve(g_limit);
}

long path_table_limit() {
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return g_limit;
}

void path_table_setlimit_for_tests(long slots) {
  std::lock_guard<std::mutex> guard(g_table_mutex);
  g_limit = slots > 0 && slots < kPathTableMaxIndex ? slots : kPathTableMaxIndex;
}

bool path_indexlookup(short path, PathObject &copy) {
  if (path == 0) {
    path = path_getdefault();
    if (!path) return false;
  }
  std::lock_guard<std::mutex> guard(g_table_mutex);
  const long index = -static_cast<long>(path);
  if (path >= 0 || index >= g_size) return false;
  if (!g_slots[index]) {
    cpost("path_indexlookup: NULL pointer at %ld", index);
    if (!g_slots[index]) return false;
  }
  try {
    copy = *g_slots[index];
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

short pathobject_lookup(PathObject &po) {
  prepareProbe(po);
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return findNolock(po);
}

short path_newfrompathobject(PathObject &po) {
  PathObject *record = newRecord(po);
  if (!record) return 0;
  std::lock_guard<std::mutex> guard(g_table_mutex);
  return storeNolock(record, po);
}

short pathobject_genpath_pack(PathObject &po) {
  if (po.id) return po.id;
  PathObject *record = newRecord(po);
  if (!record) return 0;
  // Looking and registering under one hold of the lock: two threads asking
  // for the same new folder get the same id.
  std::lock_guard<std::mutex> guard(g_table_mutex);
  if (const short found = findNolock(po)) {
    delete record;
    return found;
  }
  return storeNolock(record, po);
}

void path_reset_for_tests() {
  {
    std::lock_guard<std::mutex> guard(g_table_mutex);
    for (long i = 0; i < g_size; ++i) delete g_slots[i];
    byKey().clear();
    delete[] g_slots;
    g_slots = nullptr;
    g_size = 0;
    g_maxindex = 0;
    g_limit = kPathTableMaxIndex;
    g_postedFull = false;
  }
  for (t_pathlink **list : {&g_path_pathlist_search, &g_path_pathlist_startup,
                            &g_path_pathlist_help, &g_path_pathlist_default,
                            &g_path_pathlist_support})
    pathlink_freelist(list);
  path_skiptable_clear();
  path_folders_reset_for_tests();
}

}  // namespace zel::files
