// Keeping a snapshot list in step with snapshot files: merging what the
// file database finds for the owner, dropping containers whose file went or
// is listed twice, the delayed refresh after database changes, the origin
// rewrite after a save under a new name, and the file usage report.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "parameters/snapshot_internal.h"
#include "zel/clock.h"
#include "zel/defer.h"
#include "zel/dictionary_access.h"
#include "zel/fileusage.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jwind.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/sysmem.h"

namespace zel::snapshots {
namespace {

void freeDict(t_dictionary *d) {
  if (d) object_free(d);
}

// The owner's search terms. A field that stays null sets no condition, neither in the database
// query nor in fitsSearch.
struct SearchData {
  t_symbol *name = nullptr, *origin = nullptr, *type = nullptr, *subtype = nullptr;
};

// The owner fills the terms in through the addresses it is passed, so one it doesn't touch stays
// null.
SearchData searchData(SnapshotList *x) {
  SearchData s;
  object_method(x->owner, ps_getsearchdata, &s.name, &s.origin, &s.type, &s.subtype);
  return s;
}

// Symbols are interned, so comparing pointers compares text. With only a type set, a snapshot of
// that type fits whatever its name, origin and subtype are.
bool fitsSearch(const SearchData &s, t_dictionary *snapshot) {
  if (s.name && snapshot_getname(snapshot) != s.name) return false;
  if (s.origin && snapshot_getorigin(snapshot) != s.origin) return false;
  if (s.type && snapshot_gettype(snapshot) != s.type) return false;
  if (s.subtype && snapshot_getsubtype(snapshot) != s.subtype) return false;
  return true;
}

// A key can be in the table with a null value, so the returned symbol alone can't tell "known, no
// name" from "unknown"; present does.
t_symbol *tableValue(SnapshotList *x, t_symbol *id, bool *present) {
  t_object *v = nullptr;
  *present = hashtab_lookup(x->fileids, id, &v) == KERR_NONE;
  return reinterpret_cast<t_symbol *>(v);
}

// Takes one database hit into the list. A file id already in the table gets no second container;
// its name is only stored again, for cleanUp to apply. Metadata without a file id is ignored,
// since nothing could match it to an entry later.
void addFileSnapshot(SnapshotList *x, t_symbol *filename, t_symbol *folder, t_atom_long pos, t_dictionary *meta) {
  t_symbol *id = nullptr;
  if (!meta || dictionary_getsym(meta, ps_snapshotfileid, &id) != KERR_NONE || !id || id == ps_) return;
  t_symbol *name = snapshot_getname(meta);
  bool present = false;
  tableValue(x, id, &present);
  if (!present) {
    t_snapshotwriter *w = snapshotwriter_new(name, snapshot_getorigin(meta), snapshot_gettype(meta)->s_name,
                                             snapshot_getsubtype(meta)->s_name, 0, 0);
    if (!w) return;
    snapshotwriter_addfileref(w, filename, folder, pos);
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    object_free(w);
    // The built dictionary is handed on to the container and not freed here, while the container
    // itself is still released after the append.
    t_dictionary *c = new_container(built);
    append_container(x, c, false);
    freeDict(c);
  }
  // A non-null name marks the id as found by this search, which spares its entry the file check in
  // cleanUp.
  hashtab_storeflags(x->fileids, id, reinterpret_cast<t_object *>(name), 2);
}

void mergeResults(SnapshotList *x, t_dictionary *result) {
  long count = 0;
  t_atom *results = nullptr;
  if (dictionary_getatoms(result, ps_results, &count, &results) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    if (results[i].a_type != atomtype_obj) continue;
    auto *r = reinterpret_cast<t_dictionary *>(results[i].a_w.w_obj);
    t_symbol *status = nullptr, *meta = nullptr, *file = nullptr, *path = nullptr;
    // A result with a non-empty status is passed over; a missing or empty status lets it through.
    if (dictionary_getsym(r, ps__status, &status) == KERR_NONE && status && *status->s_name) continue;
    if (dictionary_getsym(r, ps__meta, &meta) != KERR_NONE || !meta) continue;
    dictionary_getsym(r, ps__filename, &file);
    dictionary_getsym(r, ps__path, &path);
    t_dictionary *m = dictionary_new();
    if (!m || dictionary_deserializeblob(m, (long)std::strlen(meta->s_name), meta->s_name) != KERR_NONE) {
      freeDict(m);
      continue;
    }
    long n = 0;
    t_atom *entries = nullptr;
    // A file can hold a whole list of snapshots. Each then carries its index as its position, so
    // the third gets 2, while a file with a single snapshot uses -1.
    if (dictionary_entryisatomarray(m, ps_snapshotlist) &&
        dictionary_getatoms(m, ps_snapshotlist, &n, &entries) == KERR_NONE) {
      for (long j = 0; j < n; ++j)
        if (entries[j].a_type == atomtype_obj)
          addFileSnapshot(x, file, path, j, reinterpret_cast<t_dictionary *>(entries[j].a_w.w_obj));
    } else {
      addFileSnapshot(x, file, path, -1, m);
    }
    freeDict(m);
  }
}

// Settles each entry by its file id's value in the table: a name means the search found it, null
// means it did not, and the marker means an earlier entry has the same id. Embedded snapshots are
// never deleted here, as they don't depend on a file.
void cleanUp(SnapshotList *x) {
  SearchData search = searchData(x);
  // The index moves on only when an entry stays. With ids A, A, B and nothing embedded, the second
  // A is deleted at index 1 and B, now at index 1, is looked at next.
  for (long i = 0; i < container_count(x);) {
    t_symbol *id = snapshot_fileid_at(x, i);
    // May own a temporary copy, so the snapshot read through it is good for this pass of the loop
    // only.
    Peek temp;
    t_dictionary *s = id == ps_ ? nullptr : snapshot_peek(x, i, temp);
    if (!s) {
      ++i;
      continue;
    }
    bool present = false;
    t_symbol *v = tableValue(x, id, &present);
    bool embedded = snapshot_getembed(s);
    if (v == ps_hashDUPLICATEXXDETECTOR) {
      if (!embedded) {
        delete_container(x, i);
        continue;
      }
    } else if (v) {
      // The rename needs the list's own dictionary, which snapshot_at gives; a change to the
      // peeked one could be lost with its copy.
      snapshot_rename(x, snapshot_at(x, i), v);
    } else if (!embedded && (!snapshot_fileexists(s) || !fitsSearch(search, s))) {
      // Not found by the search, so it stays only if its file still exists and it fits the owner's
      // terms.
      delete_container(x, i);
      continue;
    }
    // Marked only once the entry is kept, so that the first of several with one id survives.
    hashtab_storeflags(x->fileids, id, reinterpret_cast<t_object *>(ps_hashDUPLICATEXXDETECTOR), 2);
    ++i;
  }
  long count = 0;
  t_symbol **keys = nullptr;
  if (hashtab_getkeys(x->fileids, &count, &keys) == KERR_NONE && keys) {
    // Back to null but still present: a name or marker left over would make the next refresh take
    // the entry for found or for a duplicate.
    for (long i = 0; i < count; ++i) hashtab_storeflags(x->fileids, keys[i], nullptr, 2);
    sysmem_freeptr(keys);
  }
}

void refreshDef(SnapshotList *x, t_symbol *, short, t_atom *) { refresh_files(x); }

// A running clock is left alone, so a burst of database updates leads to one tick, timed from the
// first of them.
void startClock(SnapshotList *x, t_symbol *, short, t_atom *) {
  auto *c = reinterpret_cast<t_clock *>(x->clock);
  if (c && !clock_isset_nolock(c)) clock_fdelay(c, 1000.0);
}

}  // namespace

void queue_refresh(SnapshotList *x) {
  if (x) defer(x, asMethod(refreshDef), nullptr, 0, nullptr);
}

void refresh_files(SnapshotList *x) {
  // The updating flag stops a refresh from starting inside another or during an origin rewrite;
  // uptodate makes repeated calls cheap until something clears it.
  if (!x || x->uptodate || x->updating) return;
  x->updating = 1;
  long before = container_count(x);
  SearchData s = searchData(x);
  std::vector<t_atom> patterns;
  // Turns a term into a pattern: a name of Pad gives %""name"" : ""Pad""%. A null term adds none.
  auto add = [&patterns](const char *key, t_symbol *value) {
    if (!value) return;
    // The database matches these against the files' metadata text.
    std::string p = std::string("%\"\"") + key + "\"\" : \"\"" + value->s_name + "\"\"%";
    t_atom a;
    atom_setsym(&a, gensym(p.c_str()));
    patterns.push_back(a);
  };
  add("name", s.name);
  add("origin", s.origin);
  add("type", s.type);
  add("subtype", s.subtype);
  // Without any term the database isn't asked, but cleanUp below still drops entries whose files
  // are gone.
  if (!patterns.empty()) {
    t_dictionary *query = dictionary_new(), *result = dictionary_new();
    if (query && result) {
      dictionary_appendatoms(query, ps__meta, (long)patterns.size(), patterns.data());
      if (interface_zeldb_search(reinterpret_cast<t_object *>(query), reinterpret_cast<t_object *>(result)) == 0)
        mergeResults(x, result);
    }
    freeDict(query);
    freeDict(result);
  }
  cleanUp(x);
  x->updating = 0;
  x->uptodate = 1;
  x->momentaryvalid = 0;
  if (container_count(x) != before) list_notify(x);
}

// On free the listener is detached and forgotten, so the pointer isn't used again. An update only
// starts the clock, at low priority.
void listener_notify(SnapshotList *x, t_symbol *msg) {
  if (!x || !msg) return;
  if (msg == ps_free) {
    if (x->listener) object_detach_byptr(x, x->listener);
    x->listener = nullptr;
  } else if (msg == ps_update) {
    defer_low(x, asMethod(startClock), nullptr, 0, nullptr);
  }
}

// Does no search itself; clearing the flag lets the next refresh_files run in full.
void refresh_tick(SnapshotList *x) {
  x->uptodate = 0;
  list_notify(x);
}

}  // namespace zel::snapshots

using namespace zel::snapshots;

extern "C" {

void snapshotlist_forceupdatefilesnapshots(t_object *list) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x) return;
  // Must be cleared before the refresh is queued, or refresh_files would return at once.
  x->uptodate = 0;
  queue_refresh(x);
  list_notify(x);
}

void snapshotlist_fileusage(t_object *list, t_binbuf *collector) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x || !collector) return;
  for (long i = 0; i < container_count(x); ++i) {
    char name[MAX_FILENAME_CHARS] = "";
    short path = 0;
    Peek temp;
    if (snapshot_getfilenameandvol(snapshot_peek(x, i, temp), name, &path) == 0)
      fileusage_addfile(collector, 0, name, path);
  }
}

void snapshotlist_rewriteorigin(t_object *list, t_symbol *origin) {
  auto *x = reinterpret_cast<SnapshotList *>(list);
  if (!x || !origin) return;
  const char *prefix = jwind_getuntitledprefix();
  size_t plen = prefix ? std::strlen(prefix) : 0;
  bool changed = false;
  char quiet = x->updating;
  // Holds off refresh_files while entries are being replaced. The former value is put back at the
  // end, so a call made during an update doesn't end that update's guard.
  x->updating = 1;
  for (long i = 0; i < container_count(x); ++i) {
    Peek temp;
    t_dictionary *s = snapshot_peek(x, i, temp);
    t_symbol *old = snapshot_getorigin(s);
    if (!s || old == origin) continue;
    bool embedded = snapshot_getembed(s);
    bool located = snapshot_fileexists(s);
    // With neither an embedded copy nor a file there is nothing to carry over, and the entry keeps
    // its old origin.
    if (!embedded && !located) continue;
    t_snapshotwriter *w = snapshotwriter_fromsnapshot(s);
    if (!w) continue;
    snapshotwriter_setorigin(w, origin);
    // Snapshots of a document that had no name yet keep their file name; the others have theirs
    // reset before the file is written.
    bool untitled = plen && std::strncmp(old->s_name, prefix, plen) == 0;
    if (!untitled) snapshotwriter_resetfilename(w);
    // An embedded snapshot without a file stays without one.
    if (files_writable() && (w->payload || w->list) && (!embedded || located)) snapshotwriter_writefilesnapshot(w);
    // Built after the file is written, so the new container reflects the writer as the write left
    // it.
    t_dictionary *built = nullptr;
    snapshotwriter_buildtodictionary(w, &built);
    object_free(w);
    t_dictionary *c = new_container(built);
    replace_container_at(x, position_of(x, container_id(x, i)), c);
    freeDict(c);
    changed = true;
  }
  x->updating = quiet;
  if (changed) list_notify(x);
}

}  // extern "C"
