// Snapshot dictionaries and snapshot files: the reader that checks a read
// dictionary, the writer that builds one and writes it, new file names,
// the snapshot folder and file ids.

#include <cstdio>
#include <cstring>
#include <string>

#include "parameters/snapshot_internal.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jsonwriter.h"
#include "zel/md5.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/zel_core.h"
#include "zel/zelcore_interface.h"

namespace zel::snapshots {
namespace {

constexpr uint32_t kRuntime = 4;
constexpr uint32_t kHostEdition = 8;

// Both classes are made and registered the first time a reader or writer is asked for. A pointer
// that is set means the class is already registered.
t_class *g_readerclass = nullptr;
t_class *g_writerclass = nullptr;
// Null means the system clock. set_clock_hook replaces it, which makes the dated names from
// snapshot_newname predictable.
std::time_t (*g_now)() = nullptr;

t_object *asObject(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }
void freeDict(t_dictionary *d) {
  if (d) object_free(d);
}
t_dictionary *cloneOrNull(t_dictionary *d) { return d ? dictionary_clone(d) : nullptr; }

// The result still belongs to d: callers read it or clone it, and must not free it or keep it
// longer than d.
t_dictionary *subDict(t_dictionary *d, t_symbol *key) {
  t_object *sub = nullptr;
  if (!d || dictionary_getdictionary(d, key, &sub) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(sub);
}

// A null d is accepted, so a lookup can be chained onto subDict without a check between. A failed
// lookup and a null symbol both give the fallback.
t_symbol *symOr(t_dictionary *d, t_symbol *key, t_symbol *fallback) {
  t_symbol *s = nullptr;
  if (d && dictionary_getsym(d, key, &s) == KERR_NONE && s) return s;
  return fallback;
}

t_atom_long longOr(t_dictionary *d, t_symbol *key, t_atom_long fallback) {
  t_atom_long v = fallback;
  if (d && dictionary_getlong(d, key, &v) == KERR_NONE) return v;
  return fallback;
}

// Looks at the raw atom's type and converts nothing, so a version stored as a float does not count
// as a long.
bool entryIs(t_dictionary *d, t_symbol *key, long type) {
  t_atom a;
  if (dictionary_getatom(d, key, &a) != KERR_NONE) return false;
  return a.a_type == type;
}

// Only dict is freed, because payload and list point inside it; freeing them as well would free
// them twice.
void readerFree(t_snapshotreader *x) {
  freeDict(x->dict);
  x->dict = nullptr;
}

// Here, unlike in the reader, payload and list are dictionaries of their own. Once createdict has
// moved one into dict its field is null, so nothing is freed twice.
void writerFree(t_snapshotwriter *x) {
  freeDict(x->dict);
  freeDict(x->payload);
  freeDict(x->list);
  x->dict = x->payload = x->list = nullptr;
}

bool hasDot(const char *name) { return std::strchr(name, '.') != nullptr; }

// "take" becomes "take.zelsnap", while "take.1" stays as it is, since any dot counts as an
// extension. An empty name stays empty, so that it still means no file.
std::string withExtension(const char *name) {
  std::string s = name ? name : "";
  if (!s.empty() && !hasDot(s.c_str())) s += kExtension;
  return s;
}

// The reader's checks; false refuses the dictionary.
bool parse(t_snapshotreader *x) {
  t_dictionary *d = x->dict;
  if (!d || !entryIs(d, ps_filetype, atomtype_sym) || !entryIs(d, ps_type, atomtype_sym) ||
      !entryIs(d, ps_version, atomtype_long) || !entryIs(d, ps_name, atomtype_sym))
    return false;
  x->version = longOr(d, ps_version, 0);
  // 2 is the version snapshotwriter_createdict writes. A dictionary with a higher number is
  // refused before any other field is filled.
  if (x->version > 2) return false;
  x->filetype = symOr(d, ps_filetype, ps_);
  x->type = symOr(d, ps_type, ps_);
  x->name = symOr(d, ps_name, ps_);
  x->minorversion = longOr(d, ps_minorversion, 0);
  x->origin = symOr(d, ps_origin, ps_);
  x->subtype = symOr(d, ps_subtype, ps_);
  // Both pointers are borrowed from dict and stay valid only while dict keeps those entries. Null
  // means the part is not embedded and may be in the referenced file.
  x->payload = subDict(d, ps_snapshot);
  x->list = subDict(d, ps_snapshotlist);
  // These defaults describe a snapshot without a file reference; the block below replaces them
  // when there is one.
  x->filename = ps_;
  x->filepath = ps_;
  x->filepos = -1;
  if (t_dictionary *ref = subDict(d, ps_fileref)) {
    x->filename = symOr(ref, ps_filename, ps_);
    x->filepath = symOr(ref, ps_filepath, ps_);
    x->filepos = longOr(ref, ps_filepos, -1);
  }
  return true;
}

// A reader that owns d (freed when refused).
t_snapshotreader *readerOf(t_dictionary *d) {
  if (!d) return nullptr;
  t_snapshotreader *x = snapshotreader_new();
  if (!x) {
    // The caller gave d away, so it has to be freed here too, where no reader exists to do it.
    freeDict(d);
    return nullptr;
  }
  // From here on the reader owns d, and the object_free after a refused parse releases d through
  // readerFree.
  x->dict = d;
  if (!parse(x)) {
    object_free(x);
    return nullptr;
  }
  return x;
}

// The folder text as a path id; 0 when it names none.
short folderId(t_symbol *folder) {
  if (!folder || !*folder->s_name) return 0;
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  // A name left over means the text leads to a file and not to a folder, so it counts as no
  // folder.
  if (path_frompathname(folder->s_name, &path, name) != 0 || name[0]) return 0;
  return path;
}

std::string folderText(short path) {
  char text[MAX_PATH_CHARS] = "";
  if (!path || path_topathname(path, "", text) != 0) return "";
  return text;
}

// When the path cannot be conformed the text comes back unchanged, so a stored reference keeps its
// folder.
std::string conformed(const char *folder) {
  if (!folder || !*folder) return "";
  char out[MAX_PATH_CHARS] = "";
  if (path_nameconform(folder, out, PATH_STYLE_ZEL, PATH_TYPE_PORTABLE) != 0) return folder;
  return out;
}

// Gives year, month and day with no separators. tm_year counts from 1900 and tm_mon from 0, hence
// the additions; the padding turns month 3, day 5 into "0305".
std::string localDate() {
  std::time_t t = g_now ? g_now() : std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

bool existsIn(short path, const std::string &name) {
  char text[MAX_PATH_CHARS] = "";
  // The last argument, 1, makes the call fail when the file is not there. snapshot_createfileid
  // passes 0 because it needs the full name of a file that may not exist yet.
  return path_topotentialname(path, name.c_str(), text, 1) == 0;
}

// Whether the folder is the snapshot folder (new files may go there).
bool isSnapshotFolder(t_symbol *folder) {
  t_symbol *own = snapshot_snapshotfolder();
  if (!folder || !*folder->s_name || own == ps_) return false;
  // Path ids are compared and not texts, so two spellings of one folder match. Two folders that
  // both fail to resolve give 0 and do not match.
  short a = folderId(folder), b = folderId(own);
  return a && a == b;
}

// A ".zelsnap" file that reads as a snapshot whose id is the one given.
bool fileIsOurs(const char *name, short path, t_atom_long pos, t_symbol *id) {
  size_t len = std::strlen(name), ext = std::strlen(kExtension);
  // An id of ps_ never matches, so a file without a recorded id is never taken as ours. A name
  // that is nothing but the extension is refused too.
  if (!id || id == ps_ || len <= ext || std::strcmp(name + len - ext, kExtension) != 0) return false;
  t_snapshotreader *r = snapshotreader_from_filename(name, path);
  if (!r) return false;
  // The origin comes from the file itself, while name, folder and position come from the caller.
  // The ids agree only if the file still holds the origin it was recorded with.
  t_symbol *own = snapshot_createfileid(name, path, r->origin, pos);
  object_free(r);
  return own == id;
}

}  // namespace

// False only when the kRuntime bit is set without the kHostEdition bit: flags of 4 give false,
// while 0, 8 and 12 give true.
bool files_writable() {
  uint32_t f = zel_target_flags_get();
  return !((f & kRuntime) && !(f & kHostEdition));
}

void set_clock_hook(std::time_t (*now)()) { g_now = now; }

// Turns any text into a plain file name: "a/b:c" gives "a_b_c", ".x" gives "_x", and "x/../y"
// gives an empty string. A name that is already plain comes back unchanged, and callers compare
// the result with the input to test for that.
std::string filename_form(const char *name) {
  std::string s = name ? name : "";
  // A name made only of dots and separators climbs or names the folder.
  bool climbs = false;
  // Walks the segments between separators. For "../x" it sees ".." at 0 to 2 and "x" at 3 to 4,
  // then start becomes 5 and the loop ends. Only a whole segment counts, so "a..b" passes.
  for (size_t start = 0; start <= s.size();) {
    size_t end = s.find_first_of("/\\", start);
    if (end == std::string::npos) end = s.size();
    if (s.compare(start, end - start, "..") == 0) climbs = true;
    start = end + 1;
  }
  // This has to come before the replacement below, which would turn "../a" into one
  // harmless-looking segment that no longer shows the climb.
  if (climbs) return "";
  for (char &c : s)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  size_t i = 0;
  while (i < s.size() && s[i] == '.') s[i++] = '_';
  return s;
}

// ---- readers ----

t_snapshotreader *snapshotreader_new() {
  if (!g_readerclass) {
    t_class *c = class_new("snapshotreader", nullptr, asMethod(readerFree), sizeof(t_snapshotreader), nullptr, 0);
    class_register(ps_nobox, c);
    g_readerclass = c;
  }
  auto *x = static_cast<t_snapshotreader *>(object_alloc(g_readerclass));
  if (!x) return nullptr;
  // Symbol fields start as ps_ and not null, because the rest of the code compares them with ps_
  // and reads s_name without a null check.
  x->filetype = x->type = x->subtype = x->name = x->origin = x->filename = x->filepath = ps_;
  x->filepos = -1;
  return x;
}

t_snapshotreader *snapshotreader_from_filename(const char *filename, short path) {
  if (!filename || !*filename) return nullptr;
  t_filehandle f = nullptr;
  if (path_opensysfile(filename, path, &f, 1) != 0 || !f) return nullptr;
  t_ptr_size size = 0;
  std::string text;
  if (sysfile_geteof(f, &size) == 0 && size > 0) {
    text.resize(size);
    t_ptr_size count = size;
    if (sysfile_read(f, &count, text.data()) != 0) count = 0;
    // Trims the text to what was really read. A failed read sets count to 0, so it ends as empty
    // text and a null result.
    text.resize(count);
  }
  sysfile_close(f);
  if (text.empty()) return nullptr;
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  if (dictionary_deserializeblob(d, (long)text.size(), text.c_str()) != KERR_NONE) {
    freeDict(d);
    return nullptr;
  }
  // readerOf takes d over whatever happens, so d must not be freed after this call.
  return readerOf(d);
}

}  // namespace zel::snapshots

using namespace zel::snapshots;

// The reader works on a clone: the caller keeps d, and later changes to either do not reach the
// other.
extern "C" t_snapshotreader *snapshotreader_from_dictionary(t_dictionary *d) {
  return d ? readerOf(dictionary_clone(d)) : nullptr;
}

namespace zel::snapshots {

// Opens the file the snapshot refers to as a second reader, which the caller frees. Null when no
// file is named, the folder does not resolve or the file does not read as a snapshot.
t_snapshotreader *snapshotreader_from_fileref(t_snapshotreader *x) {
  if (!x || x->filepath == ps_ || x->filename == ps_) return nullptr;
  short path = folderId(x->filepath);
  if (!path) return nullptr;
  return snapshotreader_from_filename(x->filename->s_name, path);
}

// Embedded content comes first, then the whole dictionary of the referenced file, and last the
// bare dictionary without content. The result is a clone that the caller frees, or null.
void snapshotreader_getsnapshot(t_snapshotreader *x, t_dictionary **out) {
  if (!out) return;
  *out = nullptr;
  if (!x) return;
  if (x->dict && (x->payload || x->list)) {
    *out = dictionary_clone(x->dict);
    return;
  }
  if (t_snapshotreader *file = snapshotreader_from_fileref(x)) {
    *out = dictionary_clone(file->dict);
    object_free(file);
  } else if (x->dict) {
    *out = dictionary_clone(x->dict);
  }
}

t_symbol *snapshotreader_getfileid(t_snapshotreader *x) { return x ? snapshot_getfileid(x->dict) : ps_; }

}  // namespace zel::snapshots

extern "C" {

// With lists set, a list fits when every entry that can be read has one of the given types. With
// the single type A, entries A and A give 1, and A and B give 0. Entries that are no objects or
// are refused by the reader are skipped, so a list with no readable entry fits. Without lists, a
// list is matched by its own type like any other snapshot.
long snapshotreader_fitstype(t_snapshotreader *x, long count, t_symbol **types, long lists) {
  if (!x) return 0;
  auto among = [&](t_symbol *type) {
    for (long i = 0; i < count; ++i)
      if (types && types[i] == type) return true;
    return false;
  };
  if (lists && x->type == ps_list) {
    long n = 0;
    t_atom *entries = nullptr;
    if (!x->list || dictionary_getatoms(x->list, ps_entries, &n, &entries) != KERR_NONE || n <= 0) return 1;
    for (long i = 0; i < n; ++i) {
      if (entries[i].a_type != atomtype_obj) continue;
      t_snapshotreader *r = snapshotreader_from_dictionary(reinterpret_cast<t_dictionary *>(entries[i].a_w.w_obj));
      if (!r) continue;
      bool fits = count > 0 && among(r->type);
      object_free(r);
      if (!fits) return 0;
    }
    return 1;
  }
  return count > 0 && among(x->type) ? 1 : 0;
}

// An embedded part wins over the file. Otherwise key chooses which part of the referenced file is
// cloned; the clone is needed because the file's reader, which owns the original, is freed right
// after.
static void fromFileOrNull(t_snapshotreader *x, t_dictionary *own, t_symbol *key, t_dictionary **out) {
  if (!out) return;
  *out = nullptr;
  if (!x) return;
  if (own) {
    *out = dictionary_clone(own);
    return;
  }
  if (x->filename == ps_) return;
  if (t_snapshotreader *file = snapshotreader_from_fileref(x)) {
    if (t_dictionary *d = key == ps_snapshot ? file->payload : file->list) *out = dictionary_clone(d);
    object_free(file);
  }
}

void snapshotreader_getpayload(t_snapshotreader *x, t_dictionary **out) {
  fromFileOrNull(x, x ? x->payload : nullptr, ps_snapshot, out);
}

void snapshotreader_getlist(t_snapshotreader *x, t_dictionary **out) {
  fromFileOrNull(x, x ? x->list : nullptr, ps_snapshotlist, out);
}

t_symbol *snapshotreader_getname(t_snapshotreader *x) { return x ? x->name : ps_; }
t_symbol *snapshotreader_getorigin(t_snapshotreader *x) { return x ? x->origin : ps_; }
// Tells only of an embedded payload. On 0, snapshotreader_getpayload may still find one in the
// referenced file.
long snapshotreader_haspayload(t_snapshotreader *x) { return x && x->dict && x->payload ? 1 : 0; }
long snapshotreader_haslist(t_snapshotreader *x) { return x && x->dict && x->list ? 1 : 0; }

// ---- writers ----

t_snapshotwriter *snapshotwriter_new(t_symbol *name, t_symbol *origin, const char *type, const char *subtype,
                                     char embed, char adopt) {
  if (!type || !subtype) return nullptr;
  if (!g_writerclass) {
    t_class *c = class_new("snapshotwriter", nullptr, zel::asMethod(writerFree), sizeof(t_snapshotwriter), nullptr, 0);
    class_register(ps_nobox, c);
    g_writerclass = c;
  }
  auto *x = static_cast<t_snapshotwriter *>(object_alloc(g_writerclass));
  if (!x) return nullptr;
  x->name = name ? name : ps_;
  x->origin = origin ? origin : ps_;
  x->type = gensym(type);
  x->subtype = gensym(subtype);
  x->filename = x->filepath = x->fileid = ps_;
  x->filepos = -1;
  x->embed = embed;
  // Settles who owns what addpayload and addlist receive: an adopting writer takes the dictionary
  // itself, any other keeps a clone and leaves the original with the caller.
  x->adopt = adopt;
  return x;
}

void snapshotwriter_addpayload(t_snapshotwriter *x, t_dictionary *payload) {
  if (!x) return;
  freeDict(x->payload);
  x->payload = x->adopt ? payload : cloneOrNull(payload);
}

void snapshotwriter_addlist(t_snapshotwriter *x, t_dictionary *list) {
  if (!x) return;
  freeDict(x->list);
  x->list = x->adopt ? list : cloneOrNull(list);
}

// Leaves fileid as it was. While that is ps_, an existing file of this name is not accepted as
// ours, so writefilesnapshot picks a new name unless the writer is userchosen.
void snapshotwriter_addfileref(t_snapshotwriter *x, t_symbol *filename, t_symbol *folder, t_atom_long pos) {
  if (!x) return;
  x->filename = gensym(withExtension(filename ? filename->s_name : "").c_str());
  x->filepath = folder ? folder : ps_;
  x->filepos = pos;
}

void snapshotwriter_buildtodictionary(t_snapshotwriter *x, t_dictionary **out) {
  if (!out) return;
  *out = nullptr;
  if (!x) return;
  snapshotwriter_createdict(x, true);
  *out = cloneOrNull(x->dict);
}

t_zel_err snapshotwriter_saveto(t_snapshotwriter *x, const char *filename, short path) {
  if (!x || !filename || !*filename) return KERR_GENERIC;
  // The file is written without a reference to itself; buildtodictionary and extractdictionary
  // include one.
  snapshotwriter_createdict(x, false);
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return KERR_OUTOFMEM;
  t_zel_err err = jsonwriter_writedictionary(w, x->dict);
  t_handle text = nullptr;
  if (!err) err = jsonwriter_getoutput(w, &text);
  if (!err && (!text || !*text)) err = KERR_GENERIC;
  if (!err) {
    zel::files::Replacement file;
    short code = file.open(filename, path);
    if (!code) {
      t_ptr_size count = std::strlen(*text);
      code = sysfile_write(file.file(), &count, *text) ? -1 : 0;
      // The commit comes only after a successful write, so a failed write never reaches it.
      if (!code) code = file.commit();
    }
    err = code;
  }
  object_free(w);
  return err;
}

}  // extern "C"

namespace zel::snapshots {

t_snapshotwriter *snapshotwriter_fromsnapshot(t_dictionary *snapshot) {
  if (!snapshot) return nullptr;
  // The last argument, 0, makes a writer that does not adopt. The parts added below are borrowed
  // from snapshot, and adopting them would give them two owners.
  t_snapshotwriter *x = snapshotwriter_new(
      symOr(snapshot, ps_name, ps_), symOr(snapshot, ps_origin, ps_), symOr(snapshot, ps_type, ps_)->s_name,
      symOr(snapshot, ps_subtype, ps_)->s_name, (char)longOr(snapshot, ps_embed, 0), 0);
  if (!x) return nullptr;
  snapshotwriter_copyfileref(x, snapshot);
  snapshotwriter_addpayload(x, subDict(snapshot, ps_snapshot));
  snapshotwriter_addlist(x, subDict(snapshot, ps_snapshotlist));
  return x;
}

void snapshotwriter_copyfileref(t_snapshotwriter *x, t_dictionary *snapshot) {
  t_dictionary *ref = subDict(snapshot, ps_fileref);
  if (!x || !ref) return;
  x->filename = symOr(ref, ps_filename, ps_);
  x->filepath = symOr(ref, ps_filepath, ps_);
  x->filepos = longOr(ref, ps_filepos, -1);
  // The recorded id is what later lets writefilesnapshot write over the file this snapshot already
  // has.
  x->fileid = symOr(ref, ps_snapshotfileid, ps_);
}

void snapshotwriter_setembed(t_snapshotwriter *x, char embed) {
  if (x) x->embed = embed;
}
void snapshotwriter_setorigin(t_snapshotwriter *x, t_symbol *origin) {
  if (x) x->origin = origin ? origin : ps_;
}
void snapshotwriter_resetfilename(t_snapshotwriter *x) {
  if (x) x->filename = ps_;
}

void snapshotwriter_createdict(t_snapshotwriter *x, bool withFileref) {
  if (!x) return;
  if (!x->dict) x->dict = dictionary_new();
  if (!x->dict) return;
  // Clearing lets the dictionary be rebuilt on each call. For an adopting writer it also drops a
  // payload and list moved in by an earlier call, so its content can be built only once.
  dictionary_clear(x->dict);
  dictionary_appendsym(x->dict, ps_filetype, ps_TRVSnapshot);
  dictionary_appendlong(x->dict, ps_version, 2);
  dictionary_appendlong(x->dict, ps_minorversion, 0);
  dictionary_appendsym(x->dict, ps_name, x->name);
  dictionary_appendsym(x->dict, ps_origin, x->origin);
  dictionary_appendsym(x->dict, ps_type, x->type);
  dictionary_appendsym(x->dict, ps_subtype, x->subtype);
  dictionary_appendlong(x->dict, ps_embed, x->embed);
  // An adopting writer hands its payload and list to the dictionary.
  if (x->payload) {
    dictionary_appenddictionary(x->dict, ps_snapshot, asObject(x->adopt ? x->payload : dictionary_clone(x->payload)));
    // The dictionary owns the payload now; a pointer left here would be freed again by writerFree
    // or addpayload.
    if (x->adopt) x->payload = nullptr;
  }
  if (x->list) {
    dictionary_appenddictionary(x->dict, ps_snapshotlist, asObject(x->adopt ? x->list : dictionary_clone(x->list)));
    if (x->adopt) x->list = nullptr;
  }
  if (withFileref && x->filename != ps_)
    snapshot_append_fileref(x->dict, x->name, x->filename, x->filepath, x->origin, x->filepos);
}

t_dictionary *snapshotwriter_extractdictionary(t_snapshotwriter *x) {
  if (!x) return nullptr;
  snapshotwriter_createdict(x, true);
  t_dictionary *d = x->dict;
  // The caller owns the dictionary from here. The writer lets go of it so that freeing the writer
  // leaves it alone, and the writer's own payload and list are dropped.
  x->dict = nullptr;
  freeDict(x->payload);
  freeDict(x->list);
  x->payload = x->list = nullptr;
  return d;
}

t_zel_err snapshotwriter_writefilesnapshot(t_snapshotwriter *x) {
  if (!x) return -1;
  // Files named by a document are written only into the snapshot folder
  // or a folder the user chose, and never over a file that is not ours.
  if (!x->userchosen) {
    if (x->filepath == ps_) x->filepath = snapshot_snapshotfolder();
    // A document's file name is a name in its folder, never a path.
    if (x->filename != ps_ && filename_form(x->filename->s_name) != x->filename->s_name) x->filename = ps_;
    bool inOwnFolder = isSnapshotFolder(x->filepath);
    if (x->filename != ps_) {
      std::string full = std::string(x->filepath->s_name) + "/" + withExtension(x->filename->s_name);
      char found[MAX_FILENAME_CHARS] = "";
      short at = 0;
      bool located = path_frompathname(full.c_str(), &at, found) == 0 && found[0];
      // A file that exists must carry the recorded id; a missing one may be created only in the
      // snapshot folder. So a missing "a.zelsnap" in some other folder loses its name here, then
      // its folder below, and is written under a new name in the snapshot folder.
      bool ok = located ? fileIsOurs(found, at, x->filepos, x->fileid) : inOwnFolder;
      if (!ok) x->filename = ps_;
    }
    if (x->filename == ps_ && !inOwnFolder) x->filepath = snapshot_snapshotfolder();
  }
  if (x->filename == ps_) {
    // The new name is one not yet taken in the folder. It is ps_ when the folder does not resolve
    // or the snapshot's name has no usable form, and then nothing is written.
    x->filename = snapshot_newname(x);
    x->filepos = -1;
    if (x->filename == ps_) return -1;
  }
  if (x->filepath == ps_) x->filepath = snapshot_snapshotfolder();
  std::string file = withExtension(x->filename->s_name);
  // Stored back with its extension because callers copy filename, filepath and filepos from the
  // writer into the snapshot's file reference.
  x->filename = gensym(file.c_str());
  std::string full = std::string(x->filepath->s_name) + "/" + file;
  short path = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (path_frompotentialpathname(full.c_str(), &path, name) != 0) return -1;
  snapshotwriter_saveto(x, name, path);
  return 0;
}

// ---- snapshot dictionaries ----

t_symbol *snapshot_getname(t_dictionary *d) { return symOr(d, ps_name, ps_); }
t_symbol *snapshot_getorigin(t_dictionary *d) { return symOr(d, ps_origin, ps_); }
t_symbol *snapshot_gettype(t_dictionary *d) { return symOr(d, ps_type, ps_); }
t_symbol *snapshot_getsubtype(t_dictionary *d) { return symOr(d, ps_subtype, ps_); }
void snapshot_setname(t_dictionary *d, t_symbol *name) {
  if (d && name) dictionary_appendsym(d, ps_name, name);
}
char snapshot_getembed(t_dictionary *d) { return (char)longOr(d, ps_embed, 0); }

// The modes run opposite to the flag: 0 embeds the content and stores 1, 1 moves it out to a file
// and stores 0. Mode 2 leaves the flag alone and only brings the content in from the file.
void snapshot_setembed(t_dictionary *d, long mode) {
  if (!d || !files_writable()) return;
  // Read before the flag changes, since the branches below depend on the old value: mode 1 writes
  // a file only if the snapshot was embedded until now.
  char was = snapshot_getembed(d);
  if (mode == 0 || mode == 1) dictionary_appendlong(d, ps_embed, mode == 0 ? 1 : 0);
  if (mode == 1 && was) {
    if (t_snapshotwriter *w = snapshotwriter_fromsnapshot(d)) {
      if (snapshotwriter_writefilesnapshot(w) == 0) {
        snapshot_append_fileref(d, w->name, w->filename, w->filepath, w->origin, w->filepos);
        dictionary_deleteentry(d, ps_snapshot);
        dictionary_deleteentry(d, ps_snapshotlist);
      } else {
        // Without a file the payload is all there is: it stays embedded.
        dictionary_appendlong(d, ps_embed, 1);
      }
      object_free(w);
    }
  } else if ((mode == 0 && !was) || mode == 2) {
    // The reader works on a clone of d, so its getters can fetch the parts from d or from the file
    // while d is being changed.
    t_snapshotreader *r = snapshotreader_from_dictionary(d);
    if (!r) return;
    t_dictionary *payload = nullptr, *list = nullptr;
    snapshotreader_getpayload(r, &payload);
    snapshotreader_getlist(r, &list);
    object_free(r);
    // d takes over the clone, so it is not freed here. A part that was not found leaves the entry
    // in d as it is.
    if (payload) dictionary_appenddictionary(d, ps_snapshot, asObject(payload));
    if (list) dictionary_appenddictionary(d, ps_snapshotlist, asObject(list));
  }
}

t_symbol *snapshot_getfileid(t_dictionary *d) { return symOr(subDict(d, ps_fileref), ps_snapshotfileid, ps_); }

void snapshot_getfilepathandname(t_dictionary *d, t_symbol **folder, t_symbol **filename) {
  t_dictionary *ref = subDict(d, ps_fileref);
  if (folder) *folder = symOr(ref, ps_filepath, ps_);
  if (filename) *filename = symOr(ref, ps_filename, ps_);
}

// Succeeds only for a file that can be found. filename, when given, needs room for
// MAX_FILENAME_CHARS and is emptied first, so it holds no old text after a failure.
t_zel_err snapshot_getfilenameandvol(t_dictionary *d, char *filename, short *path) {
  t_symbol *folder = nullptr, *file = nullptr;
  snapshot_getfilepathandname(d, &folder, &file);
  if (filename) *filename = 0;
  if (file == ps_) return -1;
  std::string full = *folder->s_name ? std::string(folder->s_name) + "/" + file->s_name : file->s_name;
  char name[MAX_FILENAME_CHARS] = "";
  short p = 0;
  short err = path_frompathname(full.c_str(), &p, name);
  // A lookup that succeeds without a name has led to a folder, which is turned into -1 here.
  if (err || !name[0]) return err ? err : -1;
  if (filename) std::snprintf(filename, MAX_FILENAME_CHARS, "%s", name);
  if (path) *path = p;
  return 0;
}

long snapshot_fileexists(t_dictionary *d) {
  char name[MAX_FILENAME_CHARS];
  short path = 0;
  return snapshot_getfilenameandvol(d, name, &path) == 0 ? 1 : 0;
}

bool snapshot_fileisours(t_dictionary *d) {
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  t_symbol *folder = nullptr, *file = nullptr;
  snapshot_getfilepathandname(d, &folder, &file);
  // A name with separators or a leading dot is refused before the disk is looked at.
  if (filename_form(file->s_name) != file->s_name) return false;
  if (snapshot_getfilenameandvol(d, name, &path) != 0) return false;
  t_atom_long pos = longOr(subDict(d, ps_fileref), ps_filepos, -1);
  return fileIsOurs(name, path, pos, snapshot_getfileid(d));
}

void snapshot_deletefile(t_dictionary *d) {
  char name[MAX_FILENAME_CHARS] = "";
  short path = 0;
  if (snapshot_getfilenameandvol(d, name, &path) != 0 || !snapshot_fileisours(d)) return;
  char full[MAX_PATH_CHARS] = "";
  // The full name is worked out while the file still exists, since the database entry is removed
  // by it after the deletion.
  bool named = path_topathname(path, name, full) == 0;
  path_deletefile(name, path);
  if (named) interface_zeldb_removefile(full);
}

void snapshot_ensurefilesnapshot(t_dictionary *d, t_symbol **filename, t_symbol **folder) {
  if (!d || !files_writable() || snapshot_fileexists(d)) return;
  t_snapshotwriter *w = snapshotwriter_fromsnapshot(d);
  if (!w) return;
  // The payload may live only in the file that is gone: nothing to write.
  if ((w->payload || w->list) && snapshotwriter_writefilesnapshot(w) == 0) {
    // The writer may have chosen another name or folder, so the reference in d is renewed. The out
    // values are set only in this case; callers fill them beforehand.
    snapshot_append_fileref(d, w->name, w->filename, w->filepath, w->origin, w->filepos);
    if (filename) *filename = w->filename;
    if (folder) *folder = w->filepath;
  }
  object_free(w);
}

void snapshot_append_fileref(t_dictionary *d, t_symbol *name, t_symbol *filename, t_symbol *folder, t_symbol *origin,
                             t_atom_long pos) {
  if (!d) return;
  t_dictionary *ref = dictionary_new();
  if (!ref) return;
  const char *f = folder ? folder->s_name : "";
  dictionary_appendsym(ref, ps_name, name ? name : ps_);
  dictionary_appendsym(ref, ps_filename, filename ? filename : ps_);
  dictionary_appendstring(ref, ps_filepath, conformed(f).c_str());
  dictionary_appendlong(ref, ps_filepos, pos);
  // Stays ps_ when there is no folder text or the hash fails, and fileIsOurs never accepts such an
  // id.
  t_symbol *id = ps_;
  if (short path = folderId(folder))
    id = snapshot_createfileid(filename ? filename->s_name : "", path, origin, pos);
  else if (*f) {
    // A folder that is not there (yet): the id of its text.
    std::string text = std::string(f) + "/" + (filename ? filename->s_name : "") + (origin ? origin->s_name : "") +
                       std::to_string(pos);
    char *digest = nullptr;
    if (md5_hash(text.data(), text.size(), &digest) == 0 && digest) {
      id = gensym(digest);
      sysmem_freeptr(digest);
    }
  }
  dictionary_appendsym(ref, ps_snapshotfileid, id);
  dictionary_appenddictionary(d, ps_fileref, asObject(ref));
}

// The id is the MD5 of full path, origin and position joined without separators: path P, origin O
// and position -1 hash "PO-1". Documents store these ids, so a change to this text would make
// files already written no longer count as ours.
t_symbol *snapshot_createfileid(const char *filename, short path, t_symbol *origin, t_atom_long pos) {
  char full[MAX_PATH_CHARS] = "";
  path_topotentialname(path, filename ? filename : "", full, 0);
  char number[32];
  std::snprintf(number, sizeof number, "%d", (int)pos);
  std::string text = std::string(full) + (origin ? origin->s_name : "") + number;
  char *digest = nullptr;
  if (md5_hash(text.data(), text.size(), &digest) != 0 || !digest) return ps_;
  t_symbol *id = gensym(digest);
  sysmem_freeptr(digest);
  return id;
}

// Tries the open project's folder for snapshots, then "Snapshots" in the application support
// folder, then the desktop. It may create a folder and post an error, so it is more than a plain
// lookup; ps_ means none of them gave a path.
t_symbol *snapshot_snapshotfolder() {
  if (t_object *project = zelcore_event_getproject(nullptr)) {
    short path = (short)(t_ptr_int)object_method(project, ps_getpathforfilekind, ps_zelsnapshot);
    std::string text = folderText(path);
    if (path && !text.empty()) return gensym(text.c_str());
  }
  short folder = 0;
  if (short user = path_appsupport_zelfolder()) {
    short err = path_createfolder(user, "Snapshots", &folder);
    if (err || !folder) {
      object_error(nullptr, "could not create '%s' folder in the Zel folder (%i)", "Snapshots", (int)err);
      folder = 0;
    }
  }
  if (!folder) folder = path_desktopfolder();
  std::string text = folderText(folder);
  return text.empty() ? ps_ : gensym(text.c_str());
}

t_symbol *snapshot_newname(t_snapshotwriter *x) {
  if (!x) return ps_;
  t_symbol *folder = x->filepath != ps_ ? x->filepath : snapshot_snapshotfolder();
  short path = folderId(folder);
  std::string base = filename_form(x->name->s_name);
  if (!path || base.empty()) return ps_;
  std::string candidate = base + kExtension;
  if (!existsIn(path, candidate)) return gensym(candidate.c_str());
  std::string dated = base + "_" + localDate();
  candidate = dated + kExtension;
  // For a snapshot called "lead" the order is "lead.zelsnap", the same with the date added, then
  // the dated name with "_1", "_2" and so on until one is free.
  for (long i = 1; existsIn(path, candidate); ++i) candidate = dated + "_" + std::to_string(i) + kExtension;
  return gensym(candidate.c_str());
}

short snapshot_userpathtofilename(t_symbol *path, t_symbol *name, char *filename, short *outpath) {
  // A given path skips the dialog, and the file need not exist yet. On both ways filename must
  // have room for MAX_FILENAME_CHARS.
  if (path && *path->s_name) return path_frompotentialpathname(path->s_name, outpath, filename);
  static const t_fourcc type = zel::files::fourcc("zl@s");
  interface_saveas_promptset("Save Snapshot...");
  interface_saveas_setselectedtype(type);
  interface_saveas_autoextension(true);
  std::string proposed = name ? name->s_name : "";
  size_t dot = proposed.rfind('.');
  // Drops the old extension, so "take.zelsnap" is not proposed with two. A dot in first place is
  // kept, as cutting there would leave no name.
  if (dot != std::string::npos && dot > 0) proposed.resize(dot);
  proposed += kExtension;
  if (proposed.size() > 511) proposed.resize(511);
  std::snprintf(filename, MAX_FILENAME_CHARS, "%s", proposed.c_str());
  t_fourcc chosen = type;
  return interface_saveasdialog_extended(filename, outpath, &chosen, &type, 1);
}

}  // namespace zel::snapshots

extern "C" t_snapshotreader *snapshotreader_from_userpath(t_symbol *path, char ensure) {
  static const t_fourcc type = zel::files::fourcc("zl@s");
  t_fourcc types[16] = {type};
  short ntypes = 0;
  typelist_make(types, 16, &ntypes);
  // With no types listed, the dialog still offers the snapshot type.
  if (ntypes < 1) {
    types[0] = type;
    ntypes = 1;
  }
  char name[MAX_PATH_CHARS] = "";
  short folder = 0;
  if (path && *path->s_name) {
    if (path_frompathname(path->s_name, &folder, name) != 0 || !name[0]) {
      // Only a text without any dot is tried again with the extension added: "take" is looked up
      // as "take.zelsnap".
      if (hasDot(path->s_name)) return nullptr;
      std::string more = std::string(path->s_name) + kExtension;
      if (path_frompathname(more.c_str(), &folder, name) != 0 || !name[0]) return nullptr;
    }
  } else {
    interface_dialog_setkey(type);
    t_fourcc out = 0;
    if (interface_open_dialog(name, &folder, &out, types, ntypes) != 0 || !name[0]) return nullptr;
  }
  t_snapshotreader *x = snapshotreader_from_filename(name, folder);
  if (!x) return nullptr;
  std::string text = folderText(folder);
  if (!text.empty()) {
    t_symbol *file = gensym(name), *dir = gensym(text.c_str());
    // Replaces whatever reference the file carried, so that the snapshot points to where it was
    // really read from.
    snapshot_append_fileref(x->dict, x->name, file, dir, x->origin, -1);
    // The file was just read: ensuring it only writes it should it be gone.
    if (ensure) snapshot_ensurefilesnapshot(x->dict, &file, &dir);
    // The reader's fields were filled when the file was parsed, before the new reference, so they
    // are brought in line by hand. The folder is conformed as snapshot_append_fileref does, which
    // keeps the field equal to the stored text.
    x->filename = file;
    x->filepath = gensym(conformed(dir->s_name).c_str());
    x->filepos = -1;
  }
  return x;
}
