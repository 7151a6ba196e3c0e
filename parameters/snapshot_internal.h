// Snapshot dictionaries, their readers and writers, snapshot files, and the
// snapshot list's record (snapshot_file.cpp, snapshot_list.cpp,
// snapshot_filesync.cpp).
#pragma once

#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "zel/hashtab.h"
#include "zel/linklist.h"
#include "zel/snapshot.h"
#include "zel/zel.h"

struct _snapshotreader {
  t_object ob;
  t_dictionary *dict;     // owned
  t_dictionary *payload;  // inside dict
  t_dictionary *list;     // inside dict
  t_symbol *filetype;
  t_symbol *type;
  t_symbol *subtype;
  t_atom_long version;
  t_atom_long minorversion;
  t_symbol *name;
  t_symbol *origin;
  t_symbol *filename;
  t_symbol *filepath;
  t_atom_long filepos;
};

struct _snapshotwriter {
  t_object ob;
  t_symbol *name;
  t_symbol *origin;
  t_symbol *type;
  t_symbol *subtype;
  t_dictionary *dict;     // owned
  t_dictionary *payload;  // owned
  t_dictionary *list;     // owned
  t_symbol *filename;
  t_symbol *filepath;
  t_atom_long filepos;
  t_symbol *fileid;  // of the file reference copied from a snapshot
  char embed;
  char adopt;
  char userchosen;  // the folder came from the user, not from a document
};

namespace zel::snapshots {

// The extension of snapshot files and their type.
constexpr const char *kExtension = ".zelsnap";

// Snapshot files are written unless the target flags have 4 without 8.
bool files_writable();

// The clock that dates new file names; null puts back the system's.
void set_clock_hook(std::time_t (*now)());

// A name as a file name: separators and leading dots replaced. Empty for a
// name that would climb out of its folder ("..").
std::string filename_form(const char *name);

// ---- readers ----
t_snapshotreader *snapshotreader_new();
t_snapshotreader *snapshotreader_from_filename(const char *filename, short path);
t_snapshotreader *snapshotreader_from_fileref(t_snapshotreader *x);
void snapshotreader_getsnapshot(t_snapshotreader *x, t_dictionary **out);
t_symbol *snapshotreader_getfileid(t_snapshotreader *x);

// ---- writers ----
t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *snapshot);
void snapshotwriter_copyfileref(t_snapshotwriter *x, t_dictionary *snapshot);
void snapshotwriter_setembed(t_snapshotwriter *x, char embed);
void snapshotwriter_setorigin(t_snapshotwriter *x, t_symbol *origin);
void snapshotwriter_resetfilename(t_snapshotwriter *x);
void snapshotwriter_createdict(t_snapshotwriter *x, bool withFileref);
t_dictionary *snapshotwriter_extractdictionary(t_snapshotwriter *x);
// Names, places and writes the file: 0, or -1 when no place can be had.
t_zel_err snapshotwriter_writefilesnapshot(t_snapshotwriter *x);

// ---- snapshot dictionaries ----
t_symbol *snapshot_getname(t_dictionary *d);
t_symbol *snapshot_getorigin(t_dictionary *d);
t_symbol *snapshot_gettype(t_dictionary *d);
t_symbol *snapshot_getsubtype(t_dictionary *d);
void snapshot_setname(t_dictionary *d, t_symbol *name);
char snapshot_getembed(t_dictionary *d);
void snapshot_setembed(t_dictionary *d, long mode);
t_symbol *snapshot_getfileid(t_dictionary *d);
void snapshot_getfilepathandname(t_dictionary *d, t_symbol **folder, t_symbol **filename);
t_zel_err snapshot_getfilenameandvol(t_dictionary *d, char *filename, short *path);
long snapshot_fileexists(t_dictionary *d);
// Deletes the file only when it is a ".zelsnap" file that reads as a
// snapshot with the dictionary's file id.
void snapshot_deletefile(t_dictionary *d);
void snapshot_ensurefilesnapshot(t_dictionary *d, t_symbol **filename, t_symbol **folder);
void snapshot_append_fileref(t_dictionary *d, t_symbol *name, t_symbol *filename, t_symbol *folder, t_symbol *origin,
                             t_atom_long pos);
t_symbol *snapshot_createfileid(const char *filename, short path, t_symbol *origin, t_atom_long pos);
t_symbol *snapshot_snapshotfolder();
t_symbol *snapshot_newname(t_snapshotwriter *x);
short snapshot_userpathtofilename(t_symbol *path, t_symbol *name, char *filename, short *outpath);
// Whether the located file of a snapshot is one the list may replace or
// delete: a ".zelsnap" snapshot file whose id matches.
bool snapshot_fileisours(t_dictionary *d);

// ---- entries in their flat form (snapshot_flat.cpp) ----
struct FlatEntry;
// A flat copy of a kept container (which stays the caller's), or null when
// it holds values the flat form does not keep (objects other than owned
// dictionaries and strings, values stored by reference, large or deep
// dictionaries).
FlatEntry *flat_from(t_dictionary *container);
void flat_free(FlatEntry *f);
// The container again, as the list kept it before it was made flat.
t_dictionary *flat_container(const FlatEntry *f);
// A new copy of the container's snapshot (compact, or shaped as
// dictionary_clone copies), null when it has none.
t_dictionary *flat_snapshot(const FlatEntry *f, bool compact);
t_symbol *flat_id(const FlatEntry *f);      // "ID", or ""
t_symbol *flat_name(const FlatEntry *f);    // the snapshot's name, or null without a snapshot
t_symbol *flat_fileid(const FlatEntry *f);  // the snapshot's file id, or ""

// An entry of the list: its container dictionary, or while no one has asked
// for that dictionary, the flat form it was made from.
struct ListEntry {
  t_dictionary *live;  // owned
  FlatEntry *flat;     // owned
};

// ---- the list ----
struct SnapshotList {
  t_object ob;
  t_object *owner;
  t_symbol *listname;
  t_symbol *ownerclass;
  std::vector<ListEntry> *containers;  // {"ID", "snapshot"} containers
  // How many snapshots of the list have each name: proposing a free name
  // asks it instead of every snapshot. Kept by the container functions
  // below and snapshot_rename.
  std::unordered_map<t_symbol *, long> *names;
  // Per stem of "stem[n]" names, a number below which every such name is
  // taken: a proposal counts on from there, not from 1. Lowered when a name
  // of the stem is given up.
  std::unordered_map<std::string, long long> *hints;
  t_hashtab *fileids;      // file id -> name, null or the duplicate marker
  t_atom_long current;
  long ntypes;
  t_symbol **types;
  char momentaryvalid;
  t_dictionary *momentary;
  char valid;
  char autosave;
  char restoring;
  t_object *listener;
  char uptodate;
  t_object *clock;
  char updating;
};

SnapshotList *list_of(t_object *owner);
void list_notify(SnapshotList *x);
// The container and its snapshot at the index (null when out of range),
// for a caller that changes them or keeps the pointer: a flat entry becomes
// a dictionary again, and stays one.
t_dictionary *container_at(SnapshotList *x, t_atom_long index);
t_dictionary *snapshot_at(SnapshotList *x, t_atom_long index);
// The snapshot at the index for a caller that only reads it during the
// call: the list's own dictionary, or a copy of a flat entry's that the
// Peek frees.
class Peek {
 public:
  Peek() = default;
  Peek(const Peek &) = delete;
  Peek &operator=(const Peek &) = delete;
  ~Peek() {
    if (made_) object_free(made_);
  }
  t_dictionary *made_ = nullptr;
};
t_dictionary *snapshot_peek(SnapshotList *x, t_atom_long index, Peek &temp);
t_symbol *container_id(SnapshotList *x, t_atom_long index);  // "ID", or ""
t_symbol *snapshot_name_at(SnapshotList *x, t_atom_long index);  // null when there is none
t_symbol *snapshot_fileid_at(SnapshotList *x, t_atom_long index);  // "" when there is none
long container_count(SnapshotList *x);
long position_of(SnapshotList *x, t_symbol *id);
t_dictionary *new_container(t_dictionary *snapshot);
void append_container(SnapshotList *x, t_dictionary *container, bool notify);
void insert_container(SnapshotList *x, t_dictionary *container, long index, bool ensure);
void replace_container_at(SnapshotList *x, long index, t_dictionary *container);
void delete_container(SnapshotList *x, long index);
// Renames a snapshot of the list (from snapshot_at) and its name's count.
void snapshot_rename(SnapshotList *x, t_dictionary *snapshot, t_symbol *name);

// File snapshots (snapshot_filesync.cpp).
void queue_refresh(SnapshotList *x);
void refresh_files(SnapshotList *x);
void listener_notify(SnapshotList *x, t_symbol *msg);
void refresh_tick(SnapshotList *x);

}  // namespace zel::snapshots
