// The file side of "dict" and "dictwrap": reading and writing JSON or YAML,
// the remembered file and its watcher, and copying entries from and to a
// coll. File work runs on the main thread; a call on another thread is
// queued there. Boxes report each outcome out of their file outlet; a
// wrapper has none and reports nothing.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "objects/data/dictobj_internal.h"
#include "zel/host/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

constexpr t_fourcc fourcc(const char (&s)[5]) {
  return ((t_fourcc)(unsigned char)s[0] << 24) | ((t_fourcc)(unsigned char)s[1] << 16) |
         ((t_fourcc)(unsigned char)s[2] << 8) | (t_fourcc)(unsigned char)s[3];
}
constexpr t_fourcc kJson = fourcc("JSON");
constexpr t_fourcc kYaml = fourcc("YAML");
constexpr t_fourcc kDict = fourcc("DICT");

constexpr size_t kNameChars = 2048;

void report(t_dictobj *x, t_symbol *selector, const char *name, bool ok) {
  if (!x->fileOutlet) return;
  t_atom a[2];
  atom_setsym(&a[0], gensym(name && *name ? name : "<unknown>"));
  atom_setlong(&a[1], ok ? 1 : 0);
  outlet_anything(x->fileOutlet, selector, 2, a);
}

const char *suffixOf(const char *name) {
  const char *dot = std::strrchr(name, '.');
  return dot ? dot : "";
}
bool isYamlSuffix(const char *s) { return !std::strcmp(s, ".yaml") || !std::strcmp(s, ".yml"); }

void appendSuffix(char *name, long size, const char *suffix) {
  size_t room = (size_t)size, len = std::strlen(suffix), have = std::strlen(name);
  if (room <= len) return;
  if (have + len >= room) have = room - len - 1;  // cut the name so the suffix fits
  std::memcpy(name + have, suffix, len + 1);
}

// A name with a ".." part would leave the folder it is read from or
// written to.
bool climbs(const char *name) {
  std::string s = name;
  size_t from = 0;
  while (from <= s.size()) {
    size_t at = s.find_first_of("/\\", from);
    if (s.compare(from, (at == std::string::npos ? s.size() : at) - from, "..") == 0 &&
        (at == std::string::npos ? s.size() : at) - from == 2)
      return true;
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return false;
}

t_symbol *argText(long argc, t_atom *argv) {
  if (argc < 1 || !argv) return nullptr;
  if (argv->a_type == atomtype_sym) return argv->a_w.w_sym;
  if (isTextValue(objectOf(argv))) return gensym(textOf(argv));
  return nullptr;
}

// File work that arrives on another thread waits in the object's own queue
// for the main thread, so freeing the object drops it instead of leaving a
// call to a freed object behind.
enum class Job { Import, Export, Pull, Push };
struct Work {
  Job job;
  t_symbol *s;
  std::vector<t_atom> args;
};
struct WorkQueue {
  std::mutex lock;
  std::vector<Work> items;
  t_qelem *qelem = nullptr;
};
WorkQueue *queueOf(t_dictobj *x) { return static_cast<WorkQueue *>(x->work); }

long importNow(t_dictobj *x, t_symbol *s, long argc, t_atom *argv);
long exportNow(t_dictobj *x, t_symbol *s, long argc, t_atom *argv);
void pullNow(t_dictobj *x, t_symbol *, short argc, t_atom *argv);
void pushNow(t_dictobj *x, t_symbol *, short argc, t_atom *argv);

void runQueued(t_dictobj *x) {
  std::vector<Work> items;
  {
    std::lock_guard<std::mutex> hold(queueOf(x)->lock);
    items.swap(queueOf(x)->items);
  }
  for (Work &w : items) {
    long n = (long)w.args.size();
    t_atom *a = w.args.data();
    switch (w.job) {
      case Job::Import: importNow(x, w.s, n, a); break;
      case Job::Export: exportNow(x, w.s, n, a); break;
      case Job::Pull: pullNow(x, w.s, (short)n, a); break;
      case Job::Push: pushNow(x, w.s, (short)n, a); break;
    }
  }
}

// True when the work may run now; otherwise it is queued (texts given as
// their symbols, which outlive the message).
bool onMain(t_dictobj *x, Job job, t_symbol *s, long argc, t_atom *argv) {
  WorkQueue *q = queueOf(x);
  if (systhread_ismainthread() || !q || !q->qelem) return true;
  Work w{job, s, std::vector<t_atom>(argv, argv + (argc > 0 && argv ? argc : 0))};
  for (t_atom &a : w.args)
    if (isTextValue(objectOf(&a))) atom_setsym(&a, gensym(textOf(&a)));
  {
    std::lock_guard<std::mutex> hold(q->lock);
    q->items.push_back(std::move(w));
  }
  qelem_set(q->qelem);
  return false;
}

void forget(t_dictobj *x) {
  x->filePath = nullptr;
  x->filePathId = 0;
  x->fileName = nullptr;
}

long importNow(t_dictobj *x, t_symbol *s, long argc, t_atom *argv) {
  bool noSuffixRule = s == ps_readany || s == ps_readagain;
  t_symbol *selector = noSuffixRule || s == ps_filechanged ? ps_read : s;
  char name[kNameChars] = "";
  short path = 0;
  t_fourcc type = 0, found = 0;
  if (t_symbol *arg = argText(argc, argv)) {
    std::snprintf(name, sizeof name, "%s", arg->s_name);
    if (climbs(name)) {
      object_error(&x->ob, "file name leaves its folder: %s", arg->s_name);
      report(x, selector, arg->s_name, false);
      return -1;
    }
    if (!noSuffixRule) dictobj_enforce_filesuffix(name, sizeof name, &type);
    if (locatefile_extended(name, &path, &found, nullptr, 0) != 0) {
      object_error(&x->ob, "file not found: %s", arg->s_name);
      report(x, selector, arg->s_name, false);
      return -1;
    }
  } else if (interface_open_dialog(name, &path, &found, nullptr, 0) != 0) {
    report(x, selector, nullptr, false);
    return -1;
  }
  // A YAML file read again (or read without the suffix rule) is still YAML.
  bool yaml = type ? type == kYaml : found == kYaml || isYamlSuffix(suffixOf(name));
  t_dictionary *d = nullptr;
  t_zel_err err = yaml ? dictionary_read_yaml(name, path, &d) : dictionary_read(name, path, &d);
  if (err != KERR_NONE || !d) {
    if (d) freeobject(reinterpret_cast<t_object *>(d));
    object_error(&x->ob, "cannot read dictionary: %ld", (long)(err != KERR_NONE ? err : 0));
    report(x, selector, name, false);
    return -1;
  }
  {
    Transaction hold(x->dict);
    dictionary_clone_to_existing(d, x->dict);
    dictobj_modify(&x->ob, nullptr);
  }
  freeobject(reinterpret_cast<t_object *>(d));
  dictobj_cache_filepath(&x->ob, path, name);
  if (argc <= 1) dictobj_watch_begin(&x->ob, path, name);
  report(x, selector, name, true);
  return 0;
}

// A folder and name for a text: an existing file, or a new one in an
// existing folder; else the text as a name in the default path.
void splitTarget(const char *text, short *path, char *name) {
  if (path_frompathname(text, path, name) == 0 && name[0]) return;
  std::string s = text;
  size_t slash = s.find_last_of('/');
  if (slash != std::string::npos && slash + 1 < s.size()) {
    char folderName[kNameChars] = "";
    short folder = 0;
    std::string dir = slash == 0 ? "/" : s.substr(0, slash);
    if (path_frompathname(dir.c_str(), &folder, folderName) == 0 && !folderName[0]) {
      *path = folder;
      std::snprintf(name, kNameChars, "%s", s.c_str() + slash + 1);
      return;
    }
  }
  *path = 0;
  std::snprintf(name, kNameChars, "%s", text);
}

long exportNow(t_dictobj *x, t_symbol *s, long argc, t_atom *argv) {
  char name[kNameChars] = "";
  short path = 0;
  t_fourcc type = 0;
  t_symbol *arg = argText(argc, argv);
  if (arg && climbs(arg->s_name)) {
    forget(x);
    object_error(&x->ob, "file name leaves its folder: %s", arg->s_name);
    report(x, s, arg->s_name, false);
    return -1;
  }
  if (arg && arg != ps_) {
    splitTarget(arg->s_name, &path, name);
  } else {
    interface_saveas_promptset("Export as file...");
    const t_fourcc types[] = {kDict, kJson, kYaml};
    if (interface_saveasdialog_extended(name, &path, &type, types, 3) != 0) {
      report(x, s, nullptr, false);
      return -1;
    }
  }
  forget(x);
  if (climbs(name)) {
    object_error(&x->ob, "file name leaves its folder: %s", name);
    report(x, s, name, false);
    return -1;
  }
  dictobj_enforce_filesuffix(name, sizeof name, &type);
  t_zel_err err;
  {
    Transaction hold(x->dict);
    err = type == kYaml ? dictionary_write_yaml(x->dict, name, path) : dictionary_write(x->dict, name, path);
  }
  if (err == KERR_NONE) {
    dictobj_cache_filepath(&x->ob, path, name);
    if (x->filePath) dictobj_watch_begin(&x->ob, path, name);
  }
  report(x, s, name, err == KERR_NONE);
  return err == KERR_NONE ? 0 : -1;
}


void remembered(t_dictobj *x, t_atom *a) { atom_setsym(a, x->filePath); }

void dictReadagain(t_dictobj *x) {
  if (!x->filePath) {
    dictobj_doimport(&x->ob, ps_read, 0, nullptr);
    return;
  }
  t_atom a;
  remembered(x, &a);
  dictobj_doimport(&x->ob, ps_readagain, 1, &a);
}

void dictFilechanged(t_dictobj *x, const char *name, void *pathword) {
  short path = (short)reinterpret_cast<intptr_t>(pathword);
  if (!x->filePath) dictobj_cache_filepath(&x->ob, path, name);
  if (!x->filePath) return;
  t_atom a[2];
  remembered(x, &a[0]);
  atom_setlong(&a[1], 1);
  dictobj_doimport(&x->ob, ps_filechanged, 2, a);
}

void dictImportMsg(t_dictobj *x, t_symbol *s, long argc, t_atom *argv) { dictobj_doimport(&x->ob, s, argc, argv); }
void dictExportMsg(t_dictobj *x, t_symbol *s, long argc, t_atom *argv) { dictobj_doexport(&x->ob, s, argc, argv); }
void dictWriteagainMsg(t_dictobj *x) { dictobj_writeagain(x); }
void dictPullMsg(t_dictobj *x, t_symbol *name) { dictobj_pullcoll(x, name); }
void dictPushMsg(t_dictobj *x, t_symbol *name) { dictobj_pushcoll(x, name); }

// ---- coll contents, as they are laid out by the coll class

struct CollEntry {
  t_atom_long count;
  short flags;  // 1 integer key, 2 symbol key
  t_atom_long intKey;
  t_symbol *symKey;
  t_atom atoms[1];
};
struct CollContents {
  t_object ob;
  t_linklist *entries;
  t_symbol *name;
};

// The coll bound to the name, or null after the error.
CollContents *collNamed(t_dictobj *x, t_symbol *name) {
  t_object *bound = name ? name->s_thing : nullptr;
  if (!bound) {
    object_error(&x->ob, "%s is not an object reference", name ? name->s_name : "");
    return nullptr;
  }
  auto *c = reinterpret_cast<CollContents *>(bound);
  // Only a coll's own record may be read by its layout.
  if (bound->o_magic != OBJECT_MAGIC || !isClass(bound, ps_coll) || c->name != name) {
    object_error(&x->ob, "%s is not a valid coll reference", name->s_name);
    return nullptr;
  }
  return c;
}

t_symbol *entryKey(const CollEntry *e) {
  if (e->flags & 2) return e->symKey;
  if (!(e->flags & 1)) return nullptr;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld", (long long)e->intKey);
  return gensym(buf);
}

void pullNow(t_dictobj *x, t_symbol *, short argc, t_atom *argv) {
  t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
  CollContents *c = collNamed(x, name);
  if (!c) return;
  Transaction hold(x->dict);
  long n = c->entries ? (long)linklist_getsize(c->entries) : 0;
  for (long i = 0; i < n; ++i) {
    auto *e = static_cast<CollEntry *>(linklist_getindex(c->entries, i));
    t_symbol *key = e ? entryKey(e) : nullptr;
    if (!key) continue;
    dictionary_deleteentry(x->dict, key);
    // The coll keeps its objects: the dictionary owns copies.
    dictionary_appendatoms_flags(x->dict, key, (long)e->count, e->atoms, dictflag_clone);
  }
  dictobj_modify(&x->ob, nullptr);
}

void pushNow(t_dictobj *x, t_symbol *, short argc, t_atom *argv) {
  t_symbol *name = argc > 0 ? atom_getsym(argv) : nullptr;
  CollContents *c = collNamed(x, name);
  if (!c || !c->entries) return;
  t_atom args[2];
  atom_setsym(&args[0], name);
  atom_setlong(&args[1], 1);
  auto *coll = static_cast<t_object *>(object_new_typed(ps_box, ps_coll, 2, args));
  if (!coll) return;
  Transaction hold(x->dict);
  long n = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(x->dict, &n, &keys);
  for (long i = 0; i < n; ++i) {
    long count = 0;
    t_atom *values = nullptr;
    if (dictionary_getatoms_ext(x->dict, keys[i], 0, &count, &values) != KERR_NONE || count <= 0 || !values) continue;
    std::vector<t_atom> out;
    t_atom k;
    atom_setsym(&k, keys[i]);
    out.push_back(k);
    for (long j = 0; j < count; ++j) {
      t_object *o = objectOf(&values[j]);
      if (!isDictionaryValue(o)) {
        out.push_back(values[j]);
        continue;
      }
      // A nested dictionary goes by name: one without gets a fresh one.
      t_atom a;
      atom_setsym(&a, ps_dictionary);
      out.push_back(a);
      t_symbol *registered = dictobj_namefromptr(o);
      if (!registered && dictobj_register(o, &registered) != o) registered = nullptr;
      if (registered) {
        atom_setsym(&a, registered);
        out.push_back(a);
      }
    }
    object_method_typed(coll, ps_store, (long)out.size(), out.data(), nullptr);
  }
  if (keys) dictionary_freekeys(x->dict, n, keys);
  freeobject(coll);
}

void collNow(t_dictobj *x, Job job, t_symbol *name) {
  t_atom a;
  atom_setsym(&a, name);
  if (!onMain(x, job, nullptr, 1, &a)) return;
  if (job == Job::Pull)
    pullNow(x, nullptr, 1, &a);
  else
    pushNow(x, nullptr, 1, &a);
}

}  // namespace

namespace zel::data {

void dictobj_fileclass(t_class *c, bool wrapper) {
  if (!wrapper) {
    for (const char *m : {"read", "readany", "import"})
      class_addmethod(c, asMethod(dictImportMsg), m, atomtype_gimme, 0);
    for (const char *m : {"write", "export"}) class_addmethod(c, asMethod(dictExportMsg), m, atomtype_gimme, 0);
    class_addmethod(c, asMethod(dictWriteagainMsg), "writeagain", 0);
    class_addmethod(c, asMethod(dictReadagain), "readagain", 0);
    class_addmethod(c, asMethod(dictPullMsg), "pull_from_coll", atomtype_sym, 0);
    class_addmethod(c, asMethod(dictPushMsg), "push_to_coll", atomtype_sym, 0);
  }
  class_addmethod(c, asMethod(dictFilechanged), "filechanged", atomtype_cant, 0);
}

void dictobj_fileinit(t_dictobj *x) {
  auto *q = new (std::nothrow) WorkQueue;
  if (q) q->qelem = qelem_new(x, asMethod(runQueued));
  x->work = q;
}

void dictobj_filefree(t_dictobj *x) {
  if (x->watcher) object_free(x->watcher);
  x->watcher = nullptr;
  if (WorkQueue *q = queueOf(x)) {
    if (q->qelem) qelem_free(q->qelem);
    delete q;
  }
  x->work = nullptr;
}

void dictobj_readnamed(t_dictobj *x, t_symbol *file) {
  t_atom a;
  atom_setsym(&a, file);
  dictobj_doimport(&x->ob, ps_read, 1, &a);
}

void dictobj_writeagain(t_dictobj *x) {
  if (!x->filePath) {
    dictobj_doexport(&x->ob, ps_write, 0, nullptr);
    return;
  }
  t_atom a;
  remembered(x, &a);
  dictobj_doexport(&x->ob, ps_write, 1, &a);
}

void dictobj_pullcoll(t_dictobj *x, t_symbol *name) { collNow(x, Job::Pull, name); }
void dictobj_pushcoll(t_dictobj *x, t_symbol *name) { collNow(x, Job::Push, name); }

}  // namespace zel::data

extern "C" {

void dictobj_enforce_filesuffix(char *name, long size, t_fourcc *type) {
  if (!name || !type || size <= 0) return;
  const char *suffix = suffixOf(name);
  if (*type == kJson) {
    if (std::strcmp(suffix, ".json")) appendSuffix(name, size, ".json");
  } else if (*type == kYaml) {
    if (!isYamlSuffix(suffix)) appendSuffix(name, size, ".yaml");
  } else if (*type == 0) {
    if (isYamlSuffix(suffix)) {
      *type = kYaml;
    } else {
      if (std::strcmp(suffix, ".json")) appendSuffix(name, size, ".json");
      *type = kJson;
    }
  }
}

long dictobj_doimport(t_object *ob, t_symbol *s, long argc, t_atom *argv) {
  if (!isDictObject(ob)) return -1;
  t_dictobj *x = asDict(ob);
  if (!onMain(x, Job::Import, s, argc, argv)) return 0;
  return importNow(x, s, argc, argv);
}

long dictobj_doexport(t_object *ob, t_symbol *s, long argc, t_atom *argv) {
  if (!isDictObject(ob)) return -1;
  t_dictobj *x = asDict(ob);
  if (!onMain(x, Job::Export, s, argc, argv)) return 0;
  return exportNow(x, s, argc, argv);
}

void dictobj_cache_filepath(t_object *ob, short path, const char *name) {
  t_dictobj *x = asDict(ob);
  char absolute[kNameChars * 2] = "";
  if (!name || path_toabsolutesystempath(path, name, absolute) != 0 || !absolute[0]) {
    forget(x);
    return;
  }
  x->filePath = gensym(absolute);
  x->filePathId = path;
  x->fileName = gensym(name);
}

void dictobj_watch_begin(t_object *ob, short path, const char *name) {
  t_dictobj *x = asDict(ob);
  if (x->watcher) object_free(x->watcher);
  x->watcher = filewatcher_new(ob, path, name);
  if (x->watcher) filewatcher_start(x->watcher);
}

}  // extern "C"
