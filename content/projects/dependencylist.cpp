// Dependency lists: everything a top-level patcher needs to run elsewhere,
// gathered by walking the patcher, its subpatchers and the patcher files
// they load, and by asking every object for the files it uses. Records
// reached along several roads are merged and remember each file that led
// to them. Main thread only: gathering binds "#CX" and moves the default
// path while it runs.

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "content/projects/project_internal.h"
#include "content/projects/projects_links_internal.h"
#include "zel/host/content_links.h"
#include "zel/classfilename.h"
#include "zel/collective.h"
#include "zel/fileformat.h"
#include "zel/fileusage.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher_document.h"
#include "zel/path_folder.h"
#include "zel/snapshot.h"
#include "zel/systime.h"

namespace zel::projects {

namespace {

constexpr t_fourcc fourcc(const char *t) {
  return (t_fourcc)(((uint32_t)(unsigned char)t[0] << 24) | ((uint32_t)(unsigned char)t[1] << 16) |
                    ((uint32_t)(unsigned char)t[2] << 8) | (uint32_t)(unsigned char)t[3]);
}
constexpr t_fourcc kFold = fourcc("fold");
constexpr t_fourcc kPackage = fourcc("pkg@");
constexpr t_fourcc kPlugin = fourcc("iLaX");
constexpr long kFlagFile = 4, kFlagPackage = 0x10, kFlagFolder = 0x20, kFlagUsage2 = 0x40, kFlagFolderFlag = 0x1000,
               kFlagInsideFolder = 0x8000;
// Deeper than any real patcher tree; a guard against a tree that holds itself.
constexpr int kMaxDepth = 256;

t_class *g_list = nullptr;
t_class *g_dependency = nullptr;

struct Dependency {
  t_object ob;
  t_symbol *name;
  t_atom_long type;
  std::vector<t_symbol *> *sources;
  t_atom_long flags;
  short path;
  t_ptr_uint modtime, size;
  t_symbol *classname;
};

// One report made while a patcher file was walked, replayed when a refresh
// finds the file unchanged.
struct Reach {
  t_symbol *name;
  short path;
  t_fourcc type;
  long flags;
  t_symbol *source, *classname;
  bool noInvestigate;
  long folderMode;
};
using ReachMap = std::unordered_map<t_symbol *, std::vector<Reach>>;

struct List {
  t_object ob;
  t_object *patcher;
  std::vector<Dependency *> *records;  // null without a patcher
  std::unordered_map<t_symbol *, Dependency *> *byName;
  t_symbol *current;
  long folderMode;
  std::vector<Dependency *> *previous;  // during a refresh only
  std::unordered_map<t_symbol *, Dependency *> *previousByName;
  int depth;
  ReachMap *reached;          // patcher file -> the reports made while walking it
  ReachMap *previousReached;  // during a refresh only
  std::vector<t_symbol *> *frames;  // the patcher files being walked
};

t_symbol *empty() { return ps_; }
bool blank(t_symbol *s) { return !s || !s->s_name[0]; }

// ---- records

Dependency *newDependency(t_symbol *name, t_fourcc type) {
  if (!g_dependency) return nullptr;
  auto *d = static_cast<Dependency *>(object_alloc(g_dependency));
  if (!d) return nullptr;
  d->name = name ? name : empty();
  d->type = (t_atom_long)type;
  d->sources = new std::vector<t_symbol *>();
  d->flags = 0;
  d->path = 0;
  d->modtime = d->size = 0;
  d->classname = nullptr;
  return d;
}

void freeDependency(Dependency *d) {
  delete d->sources;
  d->sources = nullptr;
}

bool hasSource(const Dependency *d, t_symbol *s) {
  for (t_symbol *k : *d->sources)
    if (k == s) return true;
  return false;
}

t_zel_err getSources(Dependency *d, t_object *, long *argc, t_atom **argv) {
  long n = static_cast<long>(d->sources->size());
  if (*argc && *argv && *argc >= n) {
    for (long i = 0; i < n; ++i) atom_setsym(*argv + i, (*d->sources)[i]);
    *argc = n;
    return KERR_NONE;
  }
  if (*argc && *argv && *argc < n) {
    *argc = n;
    return -1;
  }
  *argc = n;
  if (n == 0) return KERR_NONE;
  *argv = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n * sizeof(t_atom))));
  if (!*argv) {
    *argc = 0;
    return KERR_OUTOFMEM;
  }
  for (long i = 0; i < n; ++i) atom_setsym(*argv + i, (*d->sources)[i]);
  return KERR_NONE;
}

t_zel_err refuseSources(Dependency *, t_object *, long, t_atom *) { return KERR_GENERIC; }

// ---- name matching

// The names a key may stand for: itself, then itself with each suffix of
// the key types.
void candidates(t_symbol *key, const t_fourcc *types, long count, std::vector<t_symbol *> &out) {
  out.clear();
  out.push_back(key);
  for (long i = 0; types && i < count; ++i) {
    t_symbol *suffixes[64];
    long n = 0;
    fileformat_typetosuffix(types[i], nullptr, &n);
    if (n <= 0 || n > 64) continue;
    fileformat_typetosuffix(types[i], suffixes, &n);
    for (long k = 0; k < n; ++k)
      if (suffixes[k]) out.push_back(gensym((std::string(key->s_name) + suffixes[k]->s_name).c_str()));
  }
}

Dependency *findIn(const std::vector<Dependency *> *records, const std::unordered_map<t_symbol *, Dependency *> *index,
                   t_symbol *key, const t_fourcc *types, long count) {
  if (!records || !index || !key) return nullptr;
  std::vector<t_symbol *> names;
  candidates(key, types, count, names);
  Dependency *best = nullptr;
  size_t bestAt = 0;
  for (t_symbol *n : names) {
    auto it = index->find(n);
    if (it == index->end()) continue;
    // The first record in list order wins.
    for (size_t i = 0; i < records->size(); ++i)
      if ((*records)[i] == it->second) {
        if (!best || i < bestAt) best = it->second, bestAt = i;
        break;
      }
  }
  return best;
}

void append(List *x, Dependency *d) {
  x->records->push_back(d);
  x->byName->emplace(d->name, d);
}

// ---- gathering

void walkPatcher(List *x, t_object *patcher, t_symbol *source, long extra);

void investigatePatcherFile(List *x, Dependency *d);
void investigateFolder(List *x, Dependency *d);

Dependency *report(List *x, t_symbol *name, short path, const t_fourcc *types, long count, long flags,
                   t_symbol *source, t_symbol *classname, bool noInvestigate) {
  if (!x->records || !name) return nullptr;
  Dependency *d = findIn(x->records, x->byName, name, types, count);
  if (!d) {
    char buffer[512];
    std::strncpy(buffer, name->s_name, sizeof(buffer) - 1);
    buffer[sizeof(buffer) - 1] = 0;
    t_fourcc type = 0;
    bool folder = false;
    for (long i = 0; types && i < count; ++i)
      if (types[i] == kFold) folder = true;
    if (folder) {
      type = kFold;
    } else if (path) {
      t_fileinfo info;
      std::memset(&info, 0, sizeof(info));
      if (path_extendedfileinfo(buffer, path, &info, types, static_cast<short>(count), 1) == 0 ||
          path_fileinfo(buffer, path, &info) == 0)
        type = info.type;
      else
        path = 0;
    } else {
      short found = 0;
      if (locatefile_extended(buffer, &found, &type, types, static_cast<short>(count)) == 0) {
        path = found;
        name = gensym(buffer);
      } else {
        type = 0;
        path = 0;
      }
    }
    t_ptr_uint modtime = 0, size = 0;
    if (path && type != kFold) {
      t_ptr_uint created = 0, accessed = 0;
      path_getfiledatesandsize(name->s_name, path, &created, &modtime, &accessed, &size);
    }
    d = newDependency(name, type);
    if (!d) return nullptr;
    d->flags = x->folderMode ? DEPENDENCY_FLAG_FROMONLYFOLDER : 0;
    d->modtime = modtime;
    d->size = size;
    d->path = path;
    d->classname = classname;
    append(x, d);
    if (!noInvestigate) {
      t_symbol *kind = nullptr;
      if ((type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("zelb")) && path &&
          filekind_getname(d->name->s_name, path, &kind) == 0 && kind == ps_patcher)
        investigatePatcherFile(x, d);
      else if (type == kFold)
        investigateFolder(x, d);
    }
  }
  d->flags |= flags;
  if (!x->folderMode) d->flags &= ~(t_atom_long)DEPENDENCY_FLAG_FROMONLYFOLDER;
  if (!blank(source) && !hasSource(d, source)) d->sources->push_back(source);
  if (x->frames && !x->frames->empty() && x->reached)
    (*x->reached)[x->frames->back()].push_back(
        {d->name, d->path, (t_fourcc)d->type, flags, source, classname, noInvestigate, x->folderMode});
  return d;
}

// The records of the previous list that name was a source of.
std::vector<Dependency *> previousFrom(List *x, t_symbol *name) {
  std::vector<Dependency *> out;
  if (!x->previous) return out;
  for (Dependency *p : *x->previous)
    if (hasSource(p, name)) out.push_back(p);
  return out;
}

void copySource(List *x, Dependency *p, t_symbol *patcherName, int depth) {
  if (!hasSource(p, patcherName) || depth > kMaxDepth) return;
  t_ptr_uint now = 0;
  if (p->path) path_getfilemoddate(p->name->s_name, p->path, &now);
  t_fourcc type = (t_fourcc)p->type;
  if (p->modtime == 0 || now != p->modtime) {
    report(x, p->name, p->path, type ? &type : nullptr, type ? 1 : 0, 0, patcherName, p->classname, false);
    return;
  }
  bool known = findIn(x->records, x->byName, p->name, &type, type ? 1 : 0) != nullptr;
  report(x, p->name, p->path, type ? &type : nullptr, type ? 1 : 0, 0, patcherName, p->classname, true);
  if (type == fourcc("JSON") && !known)
    for (Dependency *q : previousFrom(x, p->name)) copySource(x, q, p->name, depth + 1);
}

// Everything the walk of an unchanged patcher file reported before, again:
// also the files its objects read, whose source is not the file itself.
void replay(List *x, t_symbol *file) {
  if (!x->previousReached) return;
  auto it = x->previousReached->find(file);
  if (it == x->previousReached->end()) return;
  const std::vector<Reach> entries = it->second;
  for (const Reach &e : entries) {
    long was = x->folderMode;
    x->folderMode = e.folderMode;
    t_fourcc type = e.type;
    report(x, e.name, e.path, type ? &type : nullptr, type ? 1 : 0, e.flags, e.source, e.classname,
           e.noInvestigate);
    x->folderMode = was;
  }
}

void investigatePatcherFile(List *x, Dependency *d) {
  if (x->depth > kMaxDepth) return;
  x->frames->push_back(d->name);
  bool unchanged = false;
  if (x->previous) {
    t_fourcc type = (t_fourcc)d->type;
    Dependency *p = findIn(x->previous, x->previousByName, d->name, &type, 1);
    unchanged = p && p->modtime && p->modtime == d->modtime;
  }
  if (unchanged) {
    ++x->depth;
    replay(x, d->name);
    for (Dependency *q : previousFrom(x, d->name)) copySource(x, q, d->name, 0);
    --x->depth;
  } else if (auto *loaded = static_cast<t_object *>(primload(d->name->s_name, d->path))) {
    if (object_classname(loaded) == ps_jpatcher) walkPatcher(x, loaded, d->name, 0);
    object_free(loaded);
  }
  x->frames->pop_back();
}

void investigateFolder(List *x, Dependency *d) {
  short folder = 0;
  if (nameinpath(d->name->s_name, &folder) != 0 || !folder) return;
  t_folderstate *state = path_openfolder(folder);
  if (!state) return;
  char name[MAX_PATH_CHARS];
  t_fourcc type = 0;
  std::vector<std::pair<std::string, t_fourcc>> entries;
  while (path_foldernextfile(state, &type, name, 0)) {
    if (name[0] == '.' || type == fourcc("APPL") || type == kFold) continue;
    entries.emplace_back(name, type);
  }
  path_closefolder(state);
  for (const auto &e : entries) {
    long was = x->folderMode;
    x->folderMode = 1;
    t_fourcc t = e.second;
    report(x, gensym(e.first.c_str()), folder, &t, 1, 0, d->name, nullptr, false);
    x->folderMode = was;
  }
}

// The subpatcher's file as a folder and a bare name; false when it cannot
// be named within the path limits.
}  // namespace

bool subpatcherFile(t_symbol *pathname, t_symbol *filename, short *folder, char *name) {
  *folder = 0;
  name[0] = 0;
  // "pathname" may already name the file itself.
  char leaf[MAX_PATH_CHARS];
  short p = 0;
  if (std::strlen(pathname->s_name) < MAX_PATH_CHARS && path_frompathname(pathname->s_name, &p, leaf) == 0 && leaf[0]) {
    *folder = p;
    std::strncpy(name, leaf, MAX_PATH_CHARS - 1);
    name[MAX_PATH_CHARS - 1] = 0;
    return true;
  }
  std::string joined = std::string(pathname->s_name) + "/" + filename->s_name;
  if (joined.size() >= MAX_PATH_CHARS || std::strlen(filename->s_name) >= 512) return false;
  if (path_frompathname(joined.c_str(), &p, leaf) == 0 && leaf[0]) {
    *folder = p;
    std::strncpy(name, leaf, MAX_PATH_CHARS - 1);
  } else {
    std::strncpy(name, filename->s_name, MAX_PATH_CHARS - 1);
  }
  name[MAX_PATH_CHARS - 1] = 0;
  return true;
}

namespace {

t_symbol *symAttr(t_object *o, const char *name) {
  t_symbol *s = object_attr_getsym(o, gensym(name));
  return s ? s : empty();
}

void walkBox(List *x, t_object *box) {
  t_object *obj = jbox_get_object(box);
  if (!obj || object_isnogood(obj)) return;
  t_class *c = object_class(obj);
  t_symbol *classname = object_classname(obj);
  t_symbol *boxSource = x->current;
  char file[512];
  file[0] = 0;
  bool listed = nametab_filename(file, classname) != 0 && file[0];
  t_fourcc plugins[16];
  short nplugins = 0;
  typelist_make(plugins, 2, &nplugins);
  if (c && class_getpath(c) != 0) {
    t_symbol *f = gensym(file[0] ? file : classname->s_name);
    report(x, f, 0, plugins, nplugins, 0, boxSource, f != classname ? classname : nullptr, false);
  }
  t_binbuf *usage = binbuf_new();
  if (usage) {
    long handled = 0;
    fileutils_fileusage(usage, obj, box, &handled);
    if (handled) {
      t_symbol *key = listed ? gensym(file) : classname;
      Dependency *d = findIn(x->records, x->byName, key, plugins, nplugins);
      t_symbol *saved = x->current;
      x->current = d ? d->name : key;
      links::evalFileUsage(usage, &x->ob);
      x->current = saved;
    }
    object_free(usage);
  }
  t_fourcc patchers[16];
  short npatchers = 0;
  typelist_make(patchers, 41, &npatchers);
  long index = 0;
  for (int guard = 0; guard < 4096; ++guard) {
    auto *sub = static_cast<t_object *>(object_subpatcher(obj, &index, nullptr));
    if (!sub) break;
    if (object_isnogood(sub) || object_classname(sub) != ps_jpatcher) continue;
    t_symbol *filename = symAttr(sub, "filename");
    t_symbol *pathname = symAttr(sub, "pathname");
    t_symbol *source = filename;
    if (!blank(pathname)) {
      char name[MAX_PATH_CHARS];
      short folder = 0;
      if (subpatcherFile(pathname, filename, &folder, name)) {
        t_symbol *n = gensym(name);
        if (blank(filename)) source = n;
        report(x, n, folder, patchers, npatchers, 0, boxSource, nullptr, true);
      } else {
        object_error(&x->ob, "dependency: path too long: %s", pathname->s_name);
      }
    }
    walkPatcher(x, sub, blank(source) ? boxSource : source, 0);
  }
}

void walkPatcher(List *x, t_object *patcher, t_symbol *source, long extra) {
  if (!patcher || object_isnogood(patcher) || x->depth > kMaxDepth) return;
  if (symAttr(patcher, "classnamespace") != ps_box) return;
  short savedDefault = path_getdefault();
  ++x->depth;
  short folder = static_cast<short>(object_attr_getlong(patcher, ps_vol));
  if (folder) {
    t_symbol *filename = symAttr(patcher, "filename");
    if (!blank(filename)) source = filename;
    else if (blank(source)) source = x->current;
    path_setdefault(folder, 0);
  }
  if (!source) source = empty();
  t_symbol *savedCurrent = x->current;
  x->current = source;

  long n = zel::content::links::jpatcher_getnumdependencies(patcher);
  for (long i = 0; i < n; ++i) {
    t_symbol *name = nullptr;
    t_fourcc type = 0;
    if (zel::content::links::jpatcher_getdependencyat(patcher, i, &name, &type) != 0 || !name) continue;
    if (!type) fileformat_type(name->s_name, &type);
    long flags = (patcher == x->patcher ? DEPENDENCY_FLAG_EXPLICIT : 0) | extra;
    report(x, name, 0, type ? &type : nullptr, type ? 1 : 0, flags, source, nullptr, false);
  }

  if (zgetfn(patcher, ps_getsnapshotlist)) {
    auto *snapshots = static_cast<t_object *>(object_method(patcher, ps_getsnapshotlist));
    if (snapshots) {
      if (t_binbuf *usage = binbuf_new()) {
        snapshotlist_fileusage(snapshots, usage);
        links::evalFileUsage(usage, &x->ob);
        object_free(usage);
      }
    }
  }

  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) walkBox(x, box);

  x->current = savedCurrent;
  --x->depth;
  path_setdefault(savedDefault, 0);
}

// The folder a record stands for: a folder record's own folder, a file's
// folder; 0 when unknown.
short folderOf(const Dependency *d) {
  if ((t_fourcc)d->type == kFold) {
    short f = 0;
    if (d->path && path_getpath(d->path, d->name->s_name, &f) == 0) return f;
    return 0;
  }
  return d->path;
}

void consolidate(List *x) {
  if (!x->records) return;
  for (Dependency *f : *x->records) {
    if ((t_fourcc)f->type != kFold) continue;
    short outer = folderOf(f);
    if (!outer) continue;
    for (Dependency *r : *x->records) {
      if (r == f || !(r->flags & (kFlagFolder | kFlagUsage2)) || (r->flags & kFlagInsideFolder)) continue;
      short inner = folderOf(r);
      if (inner && folderInside(inner, outer)) r->flags |= kFlagInsideFolder;
    }
  }
  for (size_t i = x->records->size(); i-- > 0;) {
    Dependency *r = (*x->records)[i];
    if (!(r->flags & kFlagInsideFolder)) continue;
    x->records->erase(x->records->begin() + static_cast<long>(i));
    auto it = x->byName->find(r->name);
    if (it != x->byName->end() && it->second == r) x->byName->erase(it);
    object_free(r);
  }
  // Names still held by a record stay findable.
  for (Dependency *r : *x->records) x->byName->emplace(r->name, r);
}

void freeRecords(std::vector<Dependency *> *records) {
  if (!records) return;
  for (Dependency *d : *records) object_free(d);
  delete records;
}

void gather(List *x) {
  x->current = empty();
  x->folderMode = 0;
  x->depth = 0;
  walkPatcher(x, x->patcher, empty(), 0);
}

// ---- methods

void refresh(List *x) {
  if (!x->patcher || !x->records) return;
  x->previous = x->records;
  x->previousByName = x->byName;
  x->previousReached = x->reached;
  x->records = new std::vector<Dependency *>();
  x->byName = new std::unordered_map<t_symbol *, Dependency *>();
  x->reached = new ReachMap();
  gather(x);
  freeRecords(x->previous);
  delete x->previousByName;
  delete x->previousReached;
  x->previous = nullptr;
  x->previousByName = nullptr;
  x->previousReached = nullptr;
  consolidate(x);
}

t_atom_long getsize(List *x) { return x->records ? static_cast<t_atom_long>(x->records->size()) : 0; }

bool excluded(const Dependency *d, long flags) {
  if ((flags & 8) && (t_fourcc)d->type == kPackage) return true;
  if ((t_fourcc)d->type != kPlugin) return false;
  if ((flags & 1) && classfilename_getproperty(d->name, ps_trvfactoryexternal) == ps_yes) return true;
  return classfilename_getproperty(d->name, ps_trvexcludefromcollectives) == ps_yes;
}

t_atom_long getfilteredsize(List *x, t_atom_long flags) {
  if (!x->records) return 0;
  t_atom_long n = 0;
  for (Dependency *d : *x->records) {
    if (excluded(d, static_cast<long>(flags))) continue;
    if ((t_fourcc)d->type == kFold && d->path) continue;
    ++n;
  }
  return n;
}

t_object *getindex(List *x, t_atom_long index) {
  if (!x->records || index < 0 || index >= static_cast<t_atom_long>(x->records->size())) return nullptr;
  return &(*x->records)[static_cast<size_t>(index)]->ob;
}

t_object *getnamed(List *x, t_symbol *name, t_fourcc *types, t_atom_long count) {
  Dependency *d = findIn(x->records, x->byName, name, types, types ? static_cast<long>(count) : 0);
  return d ? &d->ob : nullptr;
}

void funall(List *x, method fn, void *arg) {
  if (!x->records || !fn) return;
  std::vector<Dependency *> records = *x->records;
  for (Dependency *d : records) zel::invoke(fn, d, arg);
}

t_handle marker() {
  static t_handle block = [] {
    t_handle h = sysmem_newhandleclear(16);
    return h;
  }();
  return block;
}

t_atom_long buildcollective(List *x, t_xpcoll *coll, t_atom_long flags) {
  if (!coll) return 0;
  if (x->patcher) {
    t_handle h = nullptr;
    if (jpatcher_savetohandle(x->patcher, &h) == KERR_NONE && h) {
      t_symbol *name = symAttr(x->patcher, "filename");
      if (blank(name)) name = symAttr(x->patcher, "name");
      if (blank(name)) name = symAttr(x->patcher, "title");
      xpcoll_addhandle(coll, h, name->s_name, fourcc("JSON"), 0, 0, 17, (t_ptr_uint)systime_seconds());
      sysmem_freehandle(h);
    }
  }
  consolidate(x);
  // Each record's own step adds nothing to the collective.
  if (flags & 2) {
    t_object *c = reinterpret_cast<t_object *>(coll);
    bool low = zgetfn(c, ps_haslowpriority) && object_method(c, ps_haslowpriority);
    if (!low) {
      cpost("adding the fake data thingie\n");
      if (t_handle h = marker())
        xpcoll_addhandle(coll, h, "fff888aaakkkeee", fourcc("bJAM"), 0, 0, 32, (t_ptr_uint)systime_seconds());
    }
  }
  return 0;
}

t_atom_long buildtofile(List *) { return -1; }

// File-usage reports.
long usageFlags(t_atom_long usage) { return ((usage & 1) ? kFlagFile : 0) | ((usage & 4) ? kFlagUsage2 : 0); }

void addfile(List *x, t_atom_long usage, t_symbol *name, t_atom_long path) {
  t_fourcc types[16];
  short n = 0;
  typelist_make(types, 43, &n);
  report(x, name, static_cast<short>(path), types, n, usageFlags(usage), x->current ? x->current : empty(), nullptr,
         false);
}

void addfilename(List *x, t_atom_long usage, t_symbol *name) { addfile(x, usage, name, 0); }

void ignore2(List *, t_symbol *, t_atom_long) {}
void ignore1(List *, t_symbol *) {}

void addfolder(List *x, t_atom_long path, t_atom_long flag) {
  char name[MAX_PATH_CHARS];
  short parent = 0;
  name[0] = 0;
  if (path_getname(static_cast<short>(path), name, &parent) != 0 || !name[0]) return;
  t_fourcc type = kFold;
  report(x, gensym(name), parent, &type, 1, flag ? (kFlagFolder | kFlagFolderFlag) : kFlagFolder,
         x->current ? x->current : empty(), nullptr, true);
}

void addpackage(List *x, t_symbol *package, t_symbol *parts) {
  if (!x->records || !package) return;
  t_fourcc type = kPackage;
  if (findIn(x->records, x->byName, package, &type, 1)) return;
  Dependency *d = newDependency(package, kPackage);
  if (!d) return;
  d->flags = kFlagPackage;
  if (!blank(parts)) d->sources->push_back(parts);
  append(x, d);
}

void freeList(List *x) {
  freeRecords(x->records);
  delete x->byName;
  delete x->reached;
  delete x->frames;
  x->records = nullptr;
  x->byName = nullptr;
  x->reached = nullptr;
  x->frames = nullptr;
}

}  // namespace

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

void dependency_initclass(void) {
  if (g_dependency) return;
  t_class *c = class_new("dependency", nullptr, zel::asMethod(freeDependency), sizeof(Dependency), nullptr, 0);
  class_addattr(c, attr_offset_new("name", ps_symbol, 0, nullptr, nullptr, offsetof(Dependency, name)));
  class_addattr(c, attr_offset_new("type", ps_int32, 0, nullptr, nullptr, offsetof(Dependency, type)));
  class_addattr(c, attr_offset_new("sources", ps_symbol, attrflag_set_closed | attrflag_user_set_closed,
                                   zel::asMethod(getSources), zel::asMethod(refuseSources), 0));
  class_addattr(c, attr_offset_new("flags", ps_long, 0, nullptr, nullptr, offsetof(Dependency, flags)));
  class_addattr(c, attr_offset_new("path", ps_filepath, 0, nullptr, nullptr, offsetof(Dependency, path)));
  class_register(ps_nobox, c);
  g_dependency = c;
}

void dependencylist_initclass(void) {
  if (g_list) return;
  dependency_initclass();
  t_class *c = class_new("dependencylist", nullptr, zel::asMethod(freeList), sizeof(List), nullptr, 0);
  struct M {
    const char *name;
    method fn;
  };
  const M direct[] = {
      {"refresh", zel::asMethod(refresh)},
      {"getsize", zel::asMethod(getsize)},
      {"getfilteredsize", zel::asMethod(getfilteredsize)},
      {"getindex", zel::asMethod(getindex)},
      {"getnamed", zel::asMethod(getnamed)},
      {"funall", zel::asMethod(funall)},
      {"buildcollective", zel::asMethod(buildcollective)},
      {"buildtofile", zel::asMethod(buildtofile)},
  };
  for (const M &m : direct) class_addmethod(c, m.fn, m.name, atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(addfile), "addfile", atomtype_long, atomtype_sym, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(addfilename), "addfilename", atomtype_long, atomtype_sym, 0);
  class_addmethod(c, zel::asMethod(addfilename), "addpathname", atomtype_long, atomtype_sym, 0);
  class_addmethod(c, zel::asMethod(ignore2), "copyfolder", atomtype_sym, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(ignore1), "makefolder", atomtype_sym, 0);
  class_addmethod(c, zel::asMethod(addfolder), "addfolder", atomtype_long, atomtype_long, 0);
  class_addmethod(c, zel::asMethod(addpackage), "addpackage", atomtype_sym, atomtype_sym, 0);
  class_register(ps_nobox, c);
  g_list = c;
}

t_object *dependency_new(t_symbol *name, t_fourcc type) {
  dependency_initclass();
  Dependency *d = newDependency(name, type);
  return d ? &d->ob : nullptr;
}

t_object *dependencylist_new(t_object *patcher) {
  dependencylist_initclass();
  auto *x = static_cast<List *>(object_alloc(g_list));
  if (!x) return nullptr;
  x->patcher = patcher;
  x->records = nullptr;
  x->byName = nullptr;
  x->current = empty();
  x->folderMode = 0;
  x->previous = nullptr;
  x->previousByName = nullptr;
  x->depth = 0;
  x->reached = x->previousReached = nullptr;
  x->frames = nullptr;
  if (!patcher) return &x->ob;
  x->records = new std::vector<Dependency *>();
  x->byName = new std::unordered_map<t_symbol *, Dependency *>();
  x->reached = new ReachMap();
  x->frames = new std::vector<t_symbol *>();
  gather(x);
  consolidate(x);
  return &x->ob;
}

void dependency_getdatesandsize(t_object *d, t_ptr_uint *modtime, t_ptr_uint *size) {
  auto *x = reinterpret_cast<Dependency *>(d);
  if (modtime) *modtime = x && object_class(d) == g_dependency ? x->modtime : 0;
  if (size) *size = x && object_class(d) == g_dependency ? x->size : 0;
}

t_symbol *dependency_getclassname(t_object *d) {
  if (!d || object_class(d) != g_dependency) return nullptr;
  return reinterpret_cast<Dependency *>(d)->classname;
}

}  // extern "C"
