// Merging an open collective back to disk: comparing each entry with the
// file of its name on the search path (conflicts and merge actions),
// writing entries out with backups of what they replace, and unfreezing a
// device into its project. An entry whose disk file still has the date and
// size seen last time keeps the action chosen then, so a choice survives a
// new comparison and an unchanged entry is not written again.

#include <cstdio>
#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/collective_volume_internal.h"
#include "zel/host/collective_entries.h"
#include "zel/locatefile.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/systime.h"
#include "zel/zelcore_interface.h"
#include "zel/zelpatcher_interface.h"

namespace zel::collective {
namespace {

// Buttons Yes and No; Yes answers 1.
constexpr long kYesNoDialog = 68;

// Entry names that only a rebuilt bundle or an unpacked folder uses.
constexpr const char *kNeverMergedAlone[] = {"/zipfile", "/plist", "/resfile", "/resource", "/executable"};

// Values outside 0 to 3 become Unknown rather than an invalid enum: 3 gives UseDisk, while 4 and
// -1 give Unknown, which mergeEntry refuses to write.
Merge actionOf(long action) {
  return action >= 0 && action <= 3 ? static_cast<Merge>(action) : Merge::Unknown;
}

// These types stand for more than one plain file, so backUpDisk sends them to
// xpcoll_copymachoextern instead of path_copyfile.
bool isBundleOrFolder(t_fourcc type) {
  return type == fourcc("fold") || type == fourcc("pkg@") || type == fourcc("iLaX");
}

// The changed-file action: "use disk" when the project keeps the file as a
// global one.
Merge changedAction(t_symbol *name) {
  // With no current project nobody can claim the file as global, so the answer falls to
  // UseCollective.
  t_object *project = zelcore_event_getproject(nullptr);
  return project && object_method(project, ps_filewantsglobal, name) ? Merge::UseDisk : Merge::UseCollective;
}

// Records in entry->disk where the file of the entry's name lies and its date and size, then
// derives the action from them. The caller has already set aside folders, packages and
// never-merged entries. lowMissing is only ever set here, never cleared, so one flag gathers the
// result over the whole list.
void compareWithDisk(t_xpcentry *entry, bool *lowMissing) {
  Entry &e = entry->e;
  const bool low = (e.flags & kFlagLowPriority) != 0;
  // The search gets a copy because it may rewrite its name argument; the strcmp below then shows
  // whether it did. A null name becomes the empty text, which stops the condition before e.name is
  // read.
  char name[MAX_PATH_CHARS];
  std::snprintf(name, sizeof name, "%s", e.name ? e.name->s_name : "");
  short where = 0;
  t_fourcc found = 0;
  const t_fourcc types[] = {e.type};
  // A match must have the entry's exact spelling and lie in a folder with a negative path id, that
  // is on disk and not inside a collective.
  if (!name[0] || locatefile_extended_flags(name, &where, &found, types, 1, LOCATEFILE_NOCOLLECTIVES) != 0 ||
      where >= 0 || std::strcmp(name, e.name->s_name) != 0) {
    // With nothing on disk there is nothing to weigh, so the remembered state is dropped together
    // with any action chosen for the earlier file.
    entry->disk = DiskState{};
    if (low) *lowMissing = true;
    e.merge = Merge::UseCollective;
    return;
  }
  t_ptr_uint date = 0, size = 0;
  path_getfiledatesandsize(name, where, nullptr, &date, nullptr, &size);
  const Merge changed = changedAction(e.name);
  // The folder is refreshed even for an unchanged file, since the same file may now be found
  // elsewhere and backups read from that folder.
  if (date == entry->disk.date && (int32_t)size == entry->disk.size) {
    entry->disk.folder = where;
  } else {
    entry->disk = DiskState{where, date, (int32_t)size};
    // A low-priority entry gives way to a disk file that is new or changed; other entries ask the
    // project.
    e.merge = low ? Merge::Nothing : changed;
  }
  // These tests run after both branches, so they override a kept choice as well. Zero must be
  // tested first: a disk date of 0 and an unknown entry date of 0 would otherwise pass for equal.
  // For an entry dated 3000 with 120 bytes, a disk file of 3000 and 120 gives Nothing, while 3500
  // and 120 leaves the action picked above. For "iLaX" the date alone decides.
  if (entry->disk.date == 0)
    e.merge = Merge::UseCollective;
  else if (entry->disk.date == e.modified && (e.type == fourcc("iLaX") || (uint32_t)entry->disk.size == e.size))
    e.merge = Merge::Nothing;
}

// Fills both counters in one pass and keeps them until stale is set again, which xpcoll_initmerge
// and xpcentry_setmergeaction do. Code that changes an action or disk state by another way must
// set stale too.
void recount(t_xpcoll *x) {
  if (!x->c.stale) return;
  long conflicts = 0, unresolved = 0;
  for (t_xpcentry *e : x->c.entries)
    if (xpcentry_isconflict(e)) {
      ++conflicts;
      if (e->e.merge == Merge::Unknown) ++unresolved;
    }
  x->c.conflicts = conflicts;
  x->c.unresolved = unresolved;
  x->c.stale = false;
}

// The probe passes through setEntryName so that its key is built as the entries' keys are; symbols
// are unique per text, so comparing pointers is enough. Case is ignored, and of two entries with
// one key the first in the list is found.
t_xpcentry *byName(t_xpcoll *x, t_symbol *name) {
  if (!x || !name) return nullptr;
  Entry probe;
  setEntryName(&probe, name->s_name);
  for (t_xpcentry *e : x->c.entries)
    if (e->e.key == probe.key) return e;
  return nullptr;
}

// One merge: where entries go and where backups go, made on first need.
struct MergeState {
  t_xpcoll *x;
  // Bit 1 admits the main patcher; bit 2 sends files found outside the target folder into the
  // target.
  long flags;
  short folder;
  std::string foldername;
  // For both folders 0 means not made yet, so a failed attempt is tried again by the next entry
  // that needs it.
  short target = 0;
  short discarded = 0;

  // An empty foldername makes the given folder itself the target; otherwise the target is the
  // folder of that name below it. Callers must be ready for 0.
  short makeTarget() {
    if (target) return target;
    if (foldername.empty())
      target = folder;
    else
      path_createfolder(folder, foldername.c_str(), &target);
    return target;
  }

  // Backups of one merge share a single folder, "discarded/discarded_<date>_<time>" below the
  // target, because the id is kept after the first call. A merge that backs up nothing leaves no
  // such folder behind.
  short makeDiscarded() {
    if (discarded || !makeTarget()) return discarded;
    short all = 0;
    if (path_createfolder(target, "discarded", &all) != 0 || !all) return 0;
    t_datetime d;
    systime_datetime(&d);
    char name[64];
    // Each part is padded with zeros, so 7 becomes 07 and the folders of several merges sort by
    // time.
    std::snprintf(name, sizeof name, "discarded_%.4d-%.2d-%.2d_%.2d-%.2d-%.2d", (int)d.year, (int)d.month,
                  (int)d.day, (int)d.hour, (int)d.minute, (int)d.second);
    path_createfolder(all, name, &discarded);
    return discarded;
  }
};

// Copies the open entry into a new file of its name and type in folder,
// with the entry's date. 0 or a code.
short writeFile(t_xpcentry *entry, t_filehandle src, short folder) {
  const Entry &e = entry->e;
  const short err = copyToFile(src, e.name->s_name, folder, e.type);
  // Giving the file the entry's date lets the next comparison find them equal and choose Nothing.
  // An entry whose date is unknown (0) leaves the file with its date of writing.
  if (!err && e.modified) path_setfilemoddate(e.name->s_name, folder, e.modified);
  return err;
}

// Leaves early when the comparison found no disk file, or when the file has gone since, which is
// why its existence is asked again. The discarded folder is requested only after these tests, so
// it is not created needlessly.
void backUpDisk(MergeState &m, t_xpcentry *entry) {
  const Entry &e = entry->e;
  if (entry->disk.folder >= 0 || !path_exists(entry->disk.folder, e.name->s_name)) return;
  const short discarded = m.makeDiscarded();
  if (!discarded) return;
  const std::string from = pathText(entry->disk.folder, e.name->s_name);
  const std::string to = pathText(discarded) + "/" + e.name->s_name;
  const short err = isBundleOrFolder(e.type) ? xpcoll_copymachoextern(m.x, entry, discarded)
                                             : path_copyfile(entry->disk.folder, e.name->s_name, discarded,
                                                             e.name->s_name);
  if (err)
    post("error copying original disk file from %s to %s\n", from.c_str(), to.c_str());
  else
    post("copied original disk file from %s to %s\n", from.c_str(), to.c_str());
}

// True when the folder is the target or lies below it ("/a/bc" is not
// below "/a/b").
bool inside(short folder, short target) {
  const std::string f = pathText(folder), t = pathText(target);
  // The empty test comes first because every path starts with the empty text, so an unknown target
  // would otherwise contain every folder. When f is shorter than t the compare already fails, and
  // f[t.size()] is read only for a longer path: "/a/b/c" against "/a/b" finds '/' at index 4.
  return !t.empty() && f.compare(0, t.size(), t) == 0 && (f.size() == t.size() || f[t.size()] == '/');
}

void useCollective(MergeState &m, t_xpcentry *entry, t_filehandle src) {
  const Entry &e = entry->e;
  const char *name = e.name->s_name;
  // The backup must precede the writing below, which may replace that same disk file.
  backUpDisk(m, entry);
  const short target = m.makeTarget();
  // The file goes back to where the disk copy was found, or to the target when there was none.
  // With bit 2, a copy found outside the target stays as it is and the entry is written into the
  // target instead.
  short where = entry->disk.folder ? entry->disk.folder : target;
  if ((m.flags & 2) && entry->disk.folder && !inside(entry->disk.folder, target)) where = target;
  const char *slash = std::strchr(name, '/');
  // Nothing is written here: for "media/zipfolder" the folder "media" is only looked up, to report
  // whether the earlier unpacking left it there.
  if (e.type == fourcc("fold") && slash && std::strcmp(slash + 1, "zipfolder") == 0) {
    const std::string first(name, slash - name);
    short made = 0;
    const std::string at = pathText(where) + "/" + first;
    if (where && path_getpath(where, first.c_str(), &made) == 0)
      post("folder written to %s\n", at.c_str());
    else
      post("error writing folder to %s\n", at.c_str());
  } else if (e.type == fourcc("fold") || e.type == fourcc("pkg@")) {
    // Their contents were unpacked before.
  } else {
    // A zero folder means neither a disk copy nor a target exists, and it is reported as a failed
    // write without trying one.
    const short err = !where                      ? -1
                      : e.type == fourcc("iLaX") ? xpcoll_writemachoextern(m.x, entry, name, name, where, 1)
                                                 : writeFile(entry, src, where);
    const std::string at = pathText(where) + "/" + name;
    if (err)
      post("error writing file to %s\n", at.c_str());
    else
      post("file written to %s\n", at.c_str());
  }
  if (t_object *project = zelcore_event_getproject(nullptr))
    object_method(project, ps_setfilewantsglobal, e.name);
}

// The disk file stays untouched, and the collective's version is written to the discarded folder
// so that it is not lost. Without that folder the entry is passed over.
void useDisk(MergeState &m, t_xpcentry *entry, t_filehandle src) {
  const short discarded = m.makeDiscarded();
  if (!discarded) return;
  const char *name = entry->e.name->s_name;
  const std::string to = pathText(discarded) + "/" + name;
  post("backing up file: %s\n", to.c_str());
  if (entry->e.type == fourcc("iLaX")) {
    xpcoll_writemachoextern(m.x, entry, name, name, discarded, 1);
    return;
  }
  if (writeFile(entry, src, discarded) != 0) error("unable to open file for writing: %s\n", to.c_str());
}

// The match is anywhere in the name but includes the slash: "foo/plist" is held back, a plain
// "plist" is not.
bool neverMergedAlone(const char *name) {
  for (const char *part : kNeverMergedAlone)
    if (std::strstr(name, part)) return true;
  return false;
}

// The early returns all come before the entry is opened, so the one close after the switch is
// enough. The null name is tested first because everything below reads the name.
void mergeEntry(MergeState &m, t_xpcentry *entry) {
  const Entry &e = entry->e;
  if (!e.name) return;
  const char *name = e.name->s_name;
  if ((e.flags & kFlagMainPatcher) && !(m.flags & 1)) return;
  if (cacheLocate(m.x, name, nullptr)) {
    post("xpcentry_merge: %s will be skipped, already resolved in the device's project folder\n", name);
    return;
  }
  if (neverMergedAlone(name)) return;
  t_filehandle src = nullptr;
  // The entry is opened before its action is looked at, so one that cannot be opened is reported
  // even when its action is Nothing.
  if (openEntry(entry, &src) != 0) {
    error("xpcentry_merge: can't open entry %s\n", name);
    return;
  }
  switch (e.merge) {
    case Merge::Unknown: bug("xpcentry_merge: mergeaction is unknown\n"); break;
    case Merge::UseCollective: useCollective(m, entry, src); break;
    case Merge::UseDisk: useDisk(m, entry, src); break;
    case Merge::Nothing: break;
  }
  sysfile_close(src);
}

// The project's path id answered to a message.
short projectPath(t_object *project, const char *message) {
  // The method answers an untyped pointer that carries the id, so it goes through a pointer-sized
  // integer before it is narrowed to short.
  return (short)(t_ptr_int)object_method(project, gensym(message));
}

}  // namespace

long entryCount(t_xpcoll *x) { return x ? (long)x->c.entries.size() : 0; }

// The negative test must come before the cast to size_t, which would turn -1 into a huge index.
// With 3 entries, 0 to 2 are valid.
t_xpcentry *entryAt(t_xpcoll *x, long index) {
  if (!x || index < 0 || (size_t)index >= x->c.entries.size()) return nullptr;
  return x->c.entries[(size_t)index];
}

// The disk values are those of the last comparison, not a fresh look at the disk. When false is
// returned, info is left as it was.
bool entryInfo(t_xpcentry *e, EntryInfo *info) {
  if (!e || !info) return false;
  info->name = e->e.name;
  info->type = e->e.type;
  info->size = e->e.size;
  info->moddate = e->e.modified;
  info->diskpath = e->disk.folder;
  info->diskmoddate = (t_ptr_uint)e->disk.date;
  // A negative size never comes from a file the comparison read.
  info->disksize = e->disk.size < 0 ? 0 : (t_ptr_uint)e->disk.size;
  return true;
}

}  // namespace zel::collective

using namespace zel::collective;

extern "C" {

long xpcentry_mergeaction(t_xpcentry *e) { return e ? static_cast<long>(e->e.merge) : 0; }

// The unresolved count depends on the action, so the cached counts are given up. The choice lasts
// through later comparisons until the disk file changes, vanishes or equals the entry.
void xpcentry_setmergeaction(t_xpcentry *e, long action) {
  if (!e) return;
  e->e.merge = actionOf(action);
  if (e->coll) e->coll->c.stale = true;
}

// A conflict needs a disk file that differs from the entry; the chosen action plays no part. With
// the entry at date 100 and size 40, a disk file of 100 and 41 is a conflict, but not for "iLaX",
// where size is ignored.
long xpcentry_isconflict(t_xpcentry *e) {
  if (!e || !e->disk.date) return 0;
  return e->disk.date != e->e.modified || (e->e.type != fourcc("iLaX") && (uint32_t)e->disk.size != e->e.size);
}

// Must run before xpcoll_merge, which relies on the actions and disk folders set here. The answer
// is 0 for no low-priority entry, 1 when all those compared have a disk file, and 3 when at least
// one lacks it; 2 alone cannot occur, since a missing one was also seen.
long xpcoll_initmerge(t_xpcoll *x, long flags) {
  if (!x) return 0;
  x->c.stale = true;
  bool lowSeen = false, lowMissing = false;
  for (t_xpcentry *entry : x->c.entries) {
    Entry &e = entry->e;
    if ((e.flags & kFlagNeverMerge) || ((e.flags & kFlagMainPatcher) && !(flags & 1))) {
      e.merge = Merge::Nothing;
      continue;
    }
    if (e.flags & kFlagLowPriority) lowSeen = true;
    // A packed folder has no single disk file to compare with, so it takes the collective's side,
    // yet a low-priority one has already been counted as seen.
    if (e.type == fourcc("fold") || e.type == fourcc("pkg@")) {
      e.merge = Merge::UseCollective;
      continue;
    }
    compareWithDisk(entry, &lowMissing);
  }
  return (lowSeen ? 1 : 0) + (lowMissing ? 2 : 0);
}

long xpcoll_numconflicts(t_xpcoll *x) {
  if (!x) return 0;
  recount(x);
  return x->c.conflicts;
}

// Unresolved means a conflict whose action is Unknown. The comparison itself never picks Unknown,
// but keeps one set through xpcentry_setmergeaction while the file is unchanged.
long xpcoll_numunresolvedconflicts(t_xpcoll *x) {
  if (!x) return 0;
  recount(x);
  return x->c.unresolved;
}

// Counts every entry with the action, whether or not it is in conflict.
long xpcoll_nummergeaction(t_xpcoll *x, long action) {
  if (!x) return 0;
  long n = 0;
  for (t_xpcentry *e : x->c.entries)
    if (static_cast<long>(e->e.merge) == action) ++n;
  return n;
}

long xpcoll_nummergeactionusedisk(t_xpcoll *x) { return xpcoll_nummergeaction(x, XPCENTRY_MERGE_USEDISK); }

long xpcoll_nummergeactionusecollective(t_xpcoll *x) {
  return xpcoll_nummergeaction(x, XPCENTRY_MERGE_USECOLLECTIVE);
}

// A null or empty foldername merges straight into folder. A failing entry is posted and the others
// still go on, so 0 does not tell that every file was written.
long xpcoll_merge(t_xpcoll *x, t_object *, short folder, const char *foldername, long flags) {
  if (!x) return 0;
  MergeState m{x, flags, folder, foldername ? foldername : ""};
  // Closing the entries it opens must not close x.
  hold(x);
  const std::vector<t_xpcentry *> entries = x->c.entries;
  for (t_xpcentry *entry : entries) mergeEntry(m, entry);
  letGo(x);
  return 0;
}

long xpcoll_haslowpriority(t_xpcoll *x) {
  if (!x) return 0;
  for (t_xpcentry *e : x->c.entries)
    if (e->e.flags & kFlagLowPriority) return 1;
  return 0;
}

void xpcoll_renameentry(t_xpcoll *x, t_symbol *oldname, t_symbol *newname) {
  t_xpcentry *e = byName(x, oldname);
  if (e && newname) setEntryName(&e->e, newname->s_name);
}

// -1 sets an unknown name apart from an entry with no flags, which gives 0.
long xpcoll_getentryflags(t_xpcoll *x, t_symbol *name) {
  t_xpcentry *e = byName(x, name);
  return e ? (long)e->e.flags : -1;
}

// The whole flag word is replaced: to add 16 to an entry with 2, pass 18. An unknown name is
// ignored.
void xpcoll_setentryflags(t_xpcoll *x, t_symbol *name, long flags) {
  if (t_xpcentry *e = byName(x, name)) e->e.flags = (uint32_t)flags;
}

short xpcoll_unfreezedevice(t_xpcoll *x, t_object *patcher, t_object *project) {
  if (!x || !patcher || !project) return -1;
  short projectpath = projectPath(project, "getprojectpath");
  const t_atom_long devpathtype = object_attr_getlong(project, ps_devpathtype);
  bool development = false;
  // With a development path the user chooses; any answer but Yes turns to the project's default
  // path.
  if (devpathtype) {
    const std::string text = "This device is using the development path '" + pathText(projectpath) + "'.";
    development = zelpatcher_jdialog_showtext(text.c_str(), "Would you like to unfreeze to the development path?",
                                              kYesNoDialog, nullptr) == 1;
    if (!development) projectpath = projectPath(project, "getprojectpath_default");
  }
  // This reference keeps x usable once the patcher is told below to drop its collective; both ways
  // out must give it back.
  xpcoll_reference(x);
  post("unfreezing device...");
  const short temp = x->c.temp;
  // unpackFolders writes into the collective's temp folder, so the project folder stands in for it
  // during that call and the real one is put back at once.
  x->c.temp = projectpath;
  unpackFolders(x);
  x->c.temp = temp;
  xpcoll_initmerge(x, 0);
  // This stops before any file is merged and before the patcher loses its collective; the packed
  // folders have been unpacked by then.
  if (xpcoll_numunresolvedconflicts(x) > 0) {
    xpcoll_dereference(x);
    t_symbol *name = object_attr_getsym(patcher, ps_name);
    error("%s has new unresolved conflicts and cannot be unfrozen", name ? name->s_name : "");
    return -1;
  }
  object_method(patcher, ps_setcoll, nullptr);
  char foldername[MAX_PATH_CHARS] = "";
  short parent = 0;
  // xpcoll_merge wants a parent and a name, so the path is split: "/p/dev" becomes "/p" and "dev",
  // which the merge joins again as its target.
  path_getname(projectpath, foldername, &parent);
  // Both values have bit 2 set, which keeps the output inside the project, and bit 1 clear, which
  // leaves out the main patcher.
  xpcoll_merge(x, patcher, parent, foldername, devpathtype > 0 ? 6 : 2);
  xpcoll_dereference(x);
  object_attr_setlong(patcher, ps_cansave, 1);
  if (development) object_method(project, ps_ensuredevpath);
  post("unfreeze complete");
  return 0;
}

}  // extern "C"
