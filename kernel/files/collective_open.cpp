// Opening collectives (from a file, from a memory file, from named data),
// unpacking what they carry into the instance's temporary folder, loading
// the documents they carry and the plug-ins stored in them.

#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/collective_volume_internal.h"
#include "kernel/files/path_internal.h"
#include "zel/classfilename.h"
#include "zel/host/files.h"
#include "zel/external.h"
#include "zel/filekind.h"
#include "zel/fileformat.h"
#include "zel/loader.h"
#include "zel/locatefile.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace zel::collective {
namespace {

// Turns a file, a memory file or a block of data into an open collective whose entries can be
// used. Opening wraps the file handle in a collective, makes an entry for each directory record,
// puts what must exist as real files into the collective's temp folder, and then loads documents
// if asked. The order matters: documents are loaded after the assets are in place. Functions that
// run outside code hold the collective and walk a copy of its entry list, since both could change
// meanwhile. Plug-ins take another path: a bundle is rebuilt from an already open collective and
// loaded from disk.
constexpr const char *kZipFolder = "zipfolder";

std::string lower(const std::string &text) {
  std::string s = text;
  // lower_string changes its buffer in place, so it works on the copy and the caller's text stays
  // as it was.
  if (!s.empty()) lower_string(&s[0]);
  return s;
}

// The folder's (or the file's) path on this system, for the unpacking
// object outside the path layer; "" when the folder is unknown.
std::string nativePath(short folder, const char *name) {
  zel::files::PathObject po;
  if (folder >= 0 || !zel::files::path_indexlookup(folder, po) || po.folder.empty()) return "";
  return *name ? po.folder.path + "/" + name : po.folder.path;
}

// "<first>/<second>" with nothing more: the two parts.
bool splitPattern(const std::string &name, std::string *first, std::string *second) {
  // "media/zipfolder" gives "media" and "zipfolder"; "/x" and "x" fail. For "a/b/c" the answer is
  // false although both outputs are already filled, so they count only after true.
  const size_t slash = name.find('/');
  if (slash == 0 || slash == std::string::npos) return false;
  *first = name.substr(0, slash);
  *second = name.substr(slash + 1);
  return second->find('/') == std::string::npos;
}

// Acts only on names of the form "<first>/zipfolder". Type "pkg@" is unpacked into a "packages"
// folder below temp, other types straight into temp.
void unpackFolderEntry(t_xpcoll *x, t_xpcentry *entry) {
  std::string first, second;
  if (!entry->e.name || !splitPattern(entry->e.name->s_name, &first, &second) || second != kZipFolder) return;
  if (!x->c.temp) return;
  if (entry->e.type != fourcc("pkg@")) {
    unpack(x, entry->e.name->s_name, first, x->c.temp);
    return;
  }
  short packages = 0;
  if (path_createfolder(x->c.temp, "packages", &packages) != 0 || !packages) return;
  if (!unpack(x, entry->e.name->s_name, first, packages)) return;
  // The package's "support" folder exists on disk only after the unpacking, so it is looked up and
  // handed over last; a package without one is simply left as unpacked.
  short package = 0, support = 0;
  if (path_getpath(packages, first.c_str(), &package) == 0 && path_getpath(package, "support", &support) == 0)
    zelcore_packages_handlesupportfolder(support);
}

bool isJava(const Entry &e) {
  t_symbol *kind = nullptr;
  return e.name && filekind_getname_fromfilename(e.name->s_name, e.type, &kind) == 0 && kind == ps_java;
}

// One setting for all collectives; being atomic, it can be set and read from different threads
// without a lock.
std::atomic<bool> g_cantCloseTopLevel{false};

// The document is read from the collective's own volume, so the entry's bytes are loaded and not a
// disk file of the same name. A client with a callback is told even when loading failed, with a
// null document, and then takes over the fronting done below.
void loadEntry(t_xpcoll *x, t_xpcentry *entry) {
  DocumentLoader load = documentLoader();
  t_object *loaded = load && entry->e.name ? load(entry->e.name->s_name, x->c.volume, entry->e.type) : nullptr;
  if (x->c.client && x->c.callback) {
    x->c.callback(x->c.client, x, loaded);
    return;
  }
  if (loaded) {
    // The value travels as a pointer-sized argument because the method call is untyped. It is 1
    // only in a standalone with the setting on.
    const long keep = standalone() && g_cantCloseTopLevel.load() ? 1 : 0;
    object_method(loaded, ps_frontcoll, x, (void *)keep);
  }
}

bool isDocumentType(t_fourcc type) {
  return type == fourcc("JSON") || type == fourcc("TEXT") || type == fourcc("zelb");
}

// The load path, load data and loading mark are set before the first document opens, so code
// running during a load can read them from the collective. The "init*" texts are all loaded before
// the flagged documents.
void runLoad(t_xpcoll *x, short loadpath, void *loaddata) {
  hold(x);
  x->c.loadpath = loadpath;
  x->c.loaddata = loaddata;
  x->c.loading = 1;
  // Entries may be added while documents load: walk by index over a copy.
  const std::vector<t_xpcentry *> entries = x->c.entries;
  // The star is an ordinary character here, not a wildcard: "init*a.txt" matches and "initial.txt"
  // does not. The lower-case key makes "INIT*a.txt" match too.
  for (t_xpcentry *entry : entries)
    if (entry->e.type == fourcc("TEXT") && entry->e.key && std::strncmp(entry->e.key->s_name, "init*", 5) == 0)
      loadEntry(x, entry);
  // The flag alone is not enough: an entry of a type outside isDocumentType is never opened as a
  // document.
  for (t_xpcentry *entry : entries)
    if ((entry->e.flags & kFlagOpenAsDocument) && isDocumentType(entry->e.type)) loadEntry(x, entry);
  x->c.loading = 0;
  letGo(x);
}

// Adds the entry to the collective's list; false (the entry freed) when
// the list cannot grow.
bool keep(t_xpcoll *x, t_xpcentry *entry) {
  // Catching the failure here keeps an exception from passing through the C functions above; a
  // failed push_back leaves the list as it was.
  try {
    x->c.entries.push_back(entry);
    return true;
  } catch (const std::bad_alloc &) {
    freeobject(&entry->ob);
    return false;
  }
}

// On false the caller has to free x, including the entries already in its list.
bool readEntries(t_xpcoll *x) {
  std::vector<Entry> read;
  const Trace trace{x, nameOf(x)};
  const long err = readDirectory(x->c.file, &read, debugging() ? &trace : nullptr);
  // Entries read before a failure stay until the collective is freed; an
  // entry that cannot be made fails the open, which frees what was made.
  for (const Entry &e : read) {
    t_xpcentry *entry = newEntry(x, e);
    if (!entry || !keep(x, entry)) {
      error("%s: out of memory making directory", nameOf(x));
      return false;
    }
  }
  if (err) {
    error("%s: error %d making directory", nameOf(x), (int)err);
    return false;
  }
  return true;
}

// The bundle in zlt: its packed form first, else its pieces.
bool makeBundle(t_xpcoll *x, t_xpcentry *entry, const char *bundle, short dest) {
  // The packed form is the entry "<base>/zipfile". When it is absent or does not unpack, the
  // bundle is written piece by piece instead.
  const std::string base = bundleBase(bundle);
  if (unpack(x, base + "/zipfile", base, dest)) return true;
  return xpcoll_writemachoextern(x, entry, entry->e.name->s_name, bundle, dest, 0) == 0;
}

// The loader answers an untyped pointer; a document is always an object.
t_object *loadDocument(const char *name, short path, t_fourcc type) {
  return static_cast<t_object *>(fileload_type(name, path, type));
}

bool versionRefused(const char *bundle, short path, const char *classname, long report) {
  return classfilename_verify_version(gensym(bundle), path, classname, report) != 0;
}

}  // namespace

DocumentLoader defaultDocumentLoader() { return loadDocument; }

void extract(t_xpcoll *x, t_xpcentry *entry) {
  const t_fourcc type = entry->e.type;
  // Packed folders and packages are left to unpackFolders, and a standalone does not extract its
  // "iLaX" entries.
  if (type == fourcc("fold") || type == fourcc("pkg@") || (type == fourcc("iLaX") && standalone())) return;
  if (!x->c.temp) {
    post("error getting temporary path for '%s'\n", nameOf(x));
    return;
  }
  t_filehandle src = nullptr;
  if (!entry->e.name || openEntry(entry, &src) != 0) return;
  if (copyToFile(src, entry->e.name->s_name, x->c.temp, type) != 0)
    post("error creating file '%s' in temporary folder '%s'\n", entry->e.name->s_name, pathText(x->c.temp).c_str());
  sysfile_close(src);
}

// The unzipping object takes paths and not open files, so the entry is first copied to
// "<zipname>.zip" in the temp folder and unpacked from there into dest. False covers a missing
// entry as well as a failed step, which makeBundle uses to try its other way.
bool unpack(t_xpcoll *x, const std::string &entryname, const std::string &zipname, short dest) {
  t_xpcentry *entry = nullptr;
  const t_symbol *key = gensym(lower(entryname).c_str());
  for (t_xpcentry *e : x->c.entries)
    if (e->e.key == key) {
      entry = e;
      break;
    }
  t_filehandle src = nullptr;
  if (!entry || openEntry(entry, &src) != 0) return false;
  bool ok = false;
  auto *unzipper = static_cast<t_object *>(object_new_typed(ps_nobox, ps_zelzlib, 0, nullptr));
  const short temp = path_tempfolder();
  const std::string zip = zipname + ".zip";
  if (unzipper && temp) {
    if (copyToFile(src, zip.c_str(), temp, 0) != 0) {
      post("error creating file '%s' in temporary folder '%s'\n", zip.c_str(), pathText(temp).c_str());
    } else {
      const std::string archive = nativePath(temp, zip.c_str()), target = nativePath(dest, "");
      // A null answer from the unzip method is success. If either path is unknown, ok stays false
      // and nothing is unpacked.
      if (!archive.empty() && !target.empty())
        ok = object_method(unzipper, ps_unzip, archive.c_str(), target.c_str()) == nullptr;
      // The archive is only a stepping stone and is deleted whether or not the unpacking worked.
      path_deletefile(zip.c_str(), temp);
    }
  }
  if (unzipper) freeobject(unzipper);
  sysfile_close(src);
  return ok;
}

void unpackFolders(t_xpcoll *x) {
  const std::vector<t_xpcentry *> entries = x->c.entries;
  for (t_xpcentry *entry : entries) unpackFolderEntry(x, entry);
}

// Java files are written first, then packed folders, then entries flagged for extraction; the
// cache is rebuilt last, once all of them have been written. x is held because unpacking opens and
// closes its entries.
void copyAssets(t_xpcoll *x) {
  hold(x);
  const std::vector<t_xpcentry *> entries = x->c.entries;
  // Entries of type "rsrc" go to the application's resources, which this
  // system does not have.
  for (t_xpcentry *entry : entries)
    if (isJava(entry->e)) extract(x, entry);
  unpackFolders(x);
  for (t_xpcentry *entry : entries)
    if (entry->e.flags & kFlagExtract) extract(x, entry);
  rebuildCache(x);
  letGo(x);
}

}  // namespace zel::collective

namespace zel::files::loader {

void setTopLevelPatchersCantClose(bool on) { zel::collective::g_cantCloseTopLevel.store(on); }
bool topLevelPatchersCantClose() { return zel::collective::g_cantCloseTopLevel.load(); }

}  // namespace zel::files::loader

using namespace zel::collective;

extern "C" {

t_xpcoll *xpcoll_open(const char *name, short path, t_fourcc type, short load, short loadpath, void *loaddata) {
  if (!name) return nullptr;
  t_filehandle f = nullptr;
  // Older collectives keep their entries as resources, which this system
  // does not have; they fail to open.
  const short err = type == fourcc("zl@c") ? path_opensysfile(name, path, &f, READ_PERM)
                                           : path_openressysfile(name, path, &f, READ_PERM);
  // A file of another type may open but cannot be read as a collective, so its handle is closed
  // and the open fails.
  if (err || !f || type != fourcc("zl@c")) {
    if (f) sysfile_close(f);
    error("%s: error opening file", name);
    return nullptr;
  }
  // Until this succeeds f has to be closed by hand; afterwards the collective owns it and
  // xpcoll_free takes care of it.
  t_xpcoll *x = make(gensym(name), f, path, false);
  if (!x) {
    sysfile_close(f);
    error("%s: error opening file", name);
    return nullptr;
  }
  if (!readEntries(x)) {
    xpcoll_free(x);
    return nullptr;
  }
  copyAssets(x);
  if (load) runLoad(x, loadpath, loaddata);
  return x;
}

// On failure the file stays with the caller, so x->c.file is cleared before x is freed; on success
// the collective keeps it.
t_xpcoll *xpcoll_opensysfile(const char *name, t_fourcc type, t_filehandle file, short load, short loadpath,
                             void *loaddata) {
  if (!file) return nullptr;
  t_xpcoll *x = make(gensym(name ? name : ""), file, kInMemoryFolder, false);
  if (!x) {
    error("%s: error opening file", name ? name : "");
    return nullptr;
  }
  if (type == fourcc("zelc") || type == fourcc("zl@c") || type == fourcc("zlfr")) {
    if (!readEntries(x)) {
      x->c.file = nullptr;  // the caller keeps the file
      xpcoll_free(x);
      return nullptr;
    }
  } else {
    // Any other type is taken as one document: a single entry from offset 0 over the whole file,
    // flagged so that runLoad can open it.
    Entry e;
    uint64_t length = 0;
    sysfile_geteof_64(file, &length);
    e.type = type;
    // The size field has 32 bits, so a 5 GiB file is recorded as 4294967295 bytes instead of
    // wrapping to 1 GiB.
    e.size = length > UINT32_MAX ? UINT32_MAX : (uint32_t)length;
    e.flags = kFlagOpenAsDocument;
    setEntryName(&e, name);
    t_xpcentry *entry = newEntry(x, e);
    if (!entry || !keep(x, entry)) {
      error("%s: out of memory making directory", name ? name : "");
      x->c.file = nullptr;  // the caller keeps the file
      xpcoll_free(x);
      return nullptr;
    }
  }
  copyAssets(x);
  if (load) runLoad(x, loadpath, loaddata);
  return x;
}

// The second half of an opening done with load 0; the assets are put in place again before the
// documents load.
void xpcoll_load(t_xpcoll *x, short loadpath, void *loaddata) {
  if (!x) return;
  copyAssets(x);
  runLoad(x, loadpath, loaddata);
}

// An open collective that already has the name answers first, and then data is not looked at.
// Otherwise a new one is made in memory, but only with both data and create given.
t_xpcoll *xpcoll_fromnameddata(t_handle data, short create, const char *name) {
  if (!name || !*name) return nullptr;
  // The name is cut at kMaxText bytes, the length to which directory texts are kept, so a very
  // long name can still match its entry.
  const std::string key = lower(std::string(name, strnlen(name, kMaxText)));
  t_symbol *k = gensym(key.c_str());
  for (t_xpcoll *x : openList()) {
    for (t_xpcentry *e : x->c.entries)
      if (e->e.key == k) return x;
    if (cacheLocate(x, name, nullptr)) return x;
  }
  if (!data || !create) return nullptr;
  t_handle memory = sysmem_newhandle(0);
  t_filehandle f = nullptr;
  // Once opened, the file disposes of the handle itself, so the handle is freed by hand only when
  // opening fails.
  if (!memory || sysfile_openhandle(memory, SYSFILE_WRITABLE | SYSFILE_GROWABLE | SYSFILE_DISPOSEHANDLE, &f) != 0) {
    if (memory) sysmem_freehandle(memory);
    return nullptr;
  }
  t_xpcoll *x = make(symbol_unique(), f, kInMemoryFolder, false);
  if (!x) {
    sysfile_close(f);
    return nullptr;
  }
  giveCloseClock(x);
  t_fourcc type = 0;
  fileformat_type(name, &type);
  t_filehandle in = nullptr;
  if (sysfile_openhandle(data, 0, &in) == 0) {
    xpcoll_addfilehandle(x, name, in, type, 0, 0);
    sysfile_close(in);
  }
  return x;
}

short xpcoll_extload(const char *bundle, t_symbol *classname, short path) {
  // Disk folders have negative ids, so a negative path cannot be a collective.
  if (path < 0 || !bundle || standalone()) return -1;
  t_xpcoll *x = xpcoll_fromvolid(path);
  if (!x) return -1;
  const t_symbol *key = gensym(lower(bundle).c_str());
  t_xpcentry *entry = nullptr;
  // The type must match as well, so another entry of the same name is not taken for the bundle.
  for (t_xpcentry *e : x->c.entries)
    if (e->e.key == key && e->e.type == fourcc("iLaX")) {
      entry = e;
      break;
    }
  const short zlt = tempFolder();
  if (!entry || !zlt) return -1;
  hold(x);
  const bool made = makeBundle(x, entry, bundle, zlt);
  letGo(x);
  if (!made) return -1;
  const char *cname = classname ? classname->s_name : "";
  // The copy from the collective is checked with reporting on, the one from the search path with
  // reporting off. When no acceptable bundle is found there, the collective's own copy is loaded
  // after all.
  if (versionRefused(bundle, zlt, cname, 1)) {
    // Another bundle of the name on the search path, if its version is right.
    char other[MAX_PATH_CHARS];
    // The search may rewrite the name, so it works on a copy, and the terminator is set by hand
    // because strncpy adds none when the name fills the buffer.
    std::strncpy(other, bundle, sizeof other - 1);
    other[sizeof other - 1] = 0;
    const t_fourcc types[] = {fourcc("iLaX")};
    short where = 0;
    t_fourcc type = 0;
    if (locatefile_extended_flags(other, &where, &type, types, 1, LOCATEFILE_NOCOLLECTIVES) == 0 && where < 0 &&
        !versionRefused(other, where, cname, 0))
      return external_bundleload(other, cname, where);
  }
  return external_bundleload(bundle, cname, zlt);
}

}  // extern "C"
