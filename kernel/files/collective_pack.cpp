// Writing collectives entry by entry, and rebuilding a plug-in bundle that
// a collective stores, packed or in pieces, as a bundle folder on disk.

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "kernel/core/class_internal.h"
#include "kernel/core/common_symbols_internal.h"
#include "kernel/files/collective_volume_internal.h"
#include "zel/fileutil.h"
#include "zel/object.h"
#include "zel/path.h"
#include "zel/path_file.h"
#include "zel/post.h"
#include "zel/stringutils.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::collective {
namespace {

// Where a bundle's executable goes on this system (Contents/Linux).
constexpr const char *kExecutableFolder = "Linux";
// Written to the bundle's PkgInfo by its strlen, so the file gets these eight characters and no
// closing zero byte.
constexpr const char *kPkgInfo = "iLaX????";

// Puts the bytes at the end of the collective's file through addEntry, which fills in the entry's
// offset and size, and only then lists the entry. A failed write therefore lists nothing, and
// xpcoll_endwrite builds the directory from the listed entries alone.
t_xpcentry *append(t_xpcoll *x, const void *bytes, uint64_t count, const char *name, t_fourcc type,
                   t_fourcc restype, long resid, long flags, t_ptr_uint moddate) {
  if (!x || !x->c.file) return nullptr;
  Entry e;
  if (addEntry(x->c.file, bytes, count, &e) != 0) return nullptr;
  setEntryName(&e, name);
  e.type = type;
  e.resourceType = restype;
  // Only the low 16 bits are kept, so a resid of -1 is stored as 65535.
  e.resourceId = (uint32_t)resid & 0xFFFF;
  // A resource type hides the entry, so lookup never returns it by name.
  e.flags = (uint32_t)flags | (restype ? (uint32_t)kFlagHidden : 0u);
  e.modified = (uint32_t)moddate;
  t_xpcentry *entry = newEntry(x, e);
  if (entry) x->c.entries.push_back(entry);
  return entry;
}

// An entry found by its lower-case key, and opened.
struct Piece {
  t_xpcentry *entry = nullptr;
  t_filehandle file = nullptr;
  // An opened entry holds a reference to its collective, and closing the file here gives that
  // reference back.
  ~Piece() {
    if (file) sysfile_close(file);
  }
};

// The key must already be in lower case. Symbols are unique per text, so comparing pointers is
// enough, and the first match in directory order decides. On failure piece->file stays null, which
// callers test for the optional pieces.
bool openPiece(t_xpcoll *x, const std::string &key, Piece *piece) {
  t_symbol *k = gensym(key.c_str());
  for (t_xpcentry *e : x->c.entries)
    if (e->e.key == k) {
      piece->entry = e;
      return openEntry(e, &piece->file) == 0;
    }
  return false;
}

short writeBytes(const char *name, short folder, const void *bytes, t_ptr_size count) {
  t_filehandle f = nullptr;
  if (path_createsysfile(name, folder, 0, &f) != 0 || !f) return -1;
  t_ptr_size n = count;
  t_zel_err err = sysfile_write(f, &n, bytes);
  // Cuts the file to count bytes, so no tail of a longer earlier file can remain.
  if (!err) err = sysfile_seteof(f, count);
  sysfile_close(f);
  return err || n != count ? -1 : 0;
}

}  // namespace

std::string bundleBase(const char *name) {
  t_symbol *stripped = zel::classes::stripPluginSuffix(gensym(name));
  return stripped ? stripped->s_name : name;
}

}  // namespace zel::collective

using namespace zel::collective;

extern "C" {

short xpcoll_beginwrite(const char *name, short path, t_xpcoll **out) {
  if (out) *out = nullptr;
  t_filehandle f = nullptr;
  const short err = path_createsysfile(name, path, fourcc("zl@c"), &f);
  if (err || !f) {
    error("%s: can't create file error %d", name ? name : "", (int)(err ? err : -1));
    return -1;
  }
  // On failure the callee leaves f open, so it is closed here. On success the collective owns it
  // until xpcoll_endwrite.
  if (xpcoll_beginwritetofilehandle(name, path, f, out) != 0) {
    sysfile_close(f);
    return -1;
  }
  return 0;
}

short xpcoll_beginwritetofilehandle(const char *name, short path, t_filehandle f, t_xpcoll **out) {
  if (out) *out = nullptr;
  if (!f) return -1;
  t_xpcoll *x = make(name && *name ? gensym(name) : ps_, f, path, true);
  if (!x) return -1;
  // Empties the file and writes a header with directory offset 0; xpcoll_endwrite puts the real
  // offset in.
  if (beginWriting(f) != 0) {
    x->c.file = nullptr;  // the caller's file
    xpcoll_free(x);
    return -1;
  }
  if (out) *out = x;
  return 0;
}

t_xpcentry *xpcoll_addhandle(t_xpcoll *x, t_handle h, const char *name, t_fourcc type, t_fourcc restype, long resid,
                             long flags, t_ptr_uint moddate) {
  if (!h) return nullptr;
  return append(x, *h, (uint64_t)sysmem_handlesize(h), name, type, restype, resid, flags, moddate);
}

// Reads the whole file into memory and appends it. The caller keeps f, which stays open with its
// position moved.
t_xpcentry *xpcoll_addfilehandle(t_xpcoll *x, const char *name, t_filehandle f, t_fourcc type, t_ptr_uint moddate,
                                 long flags) {
  uint64_t length = 0;
  // Sizes in the directory are 32-bit, so a longer file is refused before any memory is taken.
  if (!f || sysfile_geteof_64(f, &length) != 0 || length > UINT32_MAX) return nullptr;
  std::vector<unsigned char> bytes;
  try {
    bytes.resize(length);
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  t_ptr_size n = (t_ptr_size)length;
  if (sysfile_setpos_64(f, SYSFILE_FROMSTART, 0) != 0) return nullptr;
  // An empty file skips the read and becomes an entry of size 0.
  if (length && (sysfile_read(f, &n, bytes.data()) != 0 || (uint64_t)n != length)) return nullptr;
  return append(x, bytes.data(), length, name, type, 0, 0, flags, moddate);
}

// Writes the directory after the last entry's bytes and closes the file, even when that write
// fails. With file null, a second call does nothing and further entries are refused. The object
// itself is not freed here.
void xpcoll_endwrite(t_xpcoll *x) {
  if (!x || !x->c.writing || !x->c.file) return;
  std::vector<Entry> entries;
  for (t_xpcentry *e : x->c.entries) entries.push_back(e->e);
  if (endWriting(x->c.file, entries) != 0) error("%s: error writing directory", nameOf(x));
  if (x->c.clock) freeobject(reinterpret_cast<t_object *>(x->c.clock));
  x->c.clock = nullptr;
  sysfile_close(x->c.file);
  x->c.file = nullptr;
}

short xpcoll_writemachoextern(t_xpcoll *x, t_xpcentry *entry, const char *entryname, const char *bundlename,
                              short dest, short setdate) {
  if (!x || !entry || !entryname || !bundlename) return -1;
  // Closing the pieces must not close x.
  hold(x);
  const short result = rebuildBundle(x, entry, entryname, bundlename, dest, setdate);
  letGo(x);
  return result;
}

}  // extern "C"

namespace zel::collective {

short rebuildBundle(t_xpcoll *x, t_xpcentry *entry, const char *entryname, const char *bundlename, short dest,
                    short setdate) {
  t_filehandle own = nullptr;
  // Opened only to prove that the entry's bytes can be reached before anything is created on disk.
  if (const short err = openEntry(entry, &own)) return err;
  sysfile_close(own);
  const std::string shortname = bundleBase(bundlename);
  // A packed bundle is tried first; the separate pieces below are used only when unpacking fails.
  if (unpack(x, shortname + "/zipfile", shortname, dest)) return 0;

  // Keys come from entryname, while file names on disk come from bundlename. A base of "Foo" is
  // lowered to "foo" and asks for "foo/plist", "foo/executable" and "foo/resource".
  std::string base = bundleBase(entryname);
  lower_string(&base[0]);
  Piece plist, executable, resource;
  if (!openPiece(x, base + "/plist", &plist)) post("%s: error opening Info.plist in collective", bundlename);
  // The only piece that must exist, checked before any folder is made.
  if (!openPiece(x, base + "/executable", &executable)) return -1;
  if (!openPiece(x, base + "/resource", &resource)) post("%s: error opening Resource file in collective", bundlename);
  const std::string prefix = base + "/resfile/";
  std::vector<t_xpcentry *> resfiles;
  for (t_xpcentry *e : x->c.entries)
    if (e->e.key && std::strstr(e->e.key->s_name, prefix.c_str())) resfiles.push_back(e);

  short bundle = 0, contents = 0, exec = 0;
  if (path_createnewfolder(dest, bundlename, &bundle) != 0 || path_createfolder(bundle, "Contents", &contents) != 0 ||
      path_createfolder(contents, kExecutableFolder, &exec) != 0)
    return -1;
  if (copyToFile(executable.file, shortname.c_str(), exec, 0) != 0) return -1;
  if (plist.file) {
    copyToFile(plist.file, "Info.plist", contents, 0);
    writeBytes("PkgInfo", contents, kPkgInfo, (t_ptr_size)std::strlen(kPkgInfo));
  }
  // The Resources folder is made only when something goes into it, and a failure in this block
  // does not fail the rebuild.
  if (resource.file || !resfiles.empty()) {
    short resources = 0;
    if (path_createfolder(contents, "Resources", &resources) == 0) {
      if (resource.file) copyToFile(resource.file, (shortname + ".rsrc").c_str(), resources, 0);
      for (t_xpcentry *e : resfiles) {
        // The name keeps its case: names on this system are case-sensitive.
        const char *name = e->e.name->s_name + (std::strstr(e->e.key->s_name, prefix.c_str()) - e->e.key->s_name) +
                           prefix.size();
        Piece piece;
        piece.entry = e;
        if (openEntry(e, &piece.file) != 0 || copyToFile(piece.file, name, resources, e->e.type) != 0)
          post("error creating file '%s' in temporary folder '%s'", entry->e.name ? entry->e.name->s_name : "",
               pathText(resources).c_str());
      }
    }
  }
  // Comes last because creating Contents inside the bundle folder changes that folder's own date.
  if (setdate) path_setfilemoddate(bundlename, dest, entry->e.modified);
  return 0;
}

}  // namespace zel::collective

extern "C" {

// Copies the bundle folder already found on disk, not bytes from the collective; a disk.folder of
// 0 means none was found.
short xpcoll_copymachoextern(t_xpcoll *, t_xpcentry *entry, short dest) {
  if (!entry || !entry->e.name || !entry->disk.folder) return -1;
  short src = 0, copied = 0;
  if (path_getpath(entry->disk.folder, entry->e.name->s_name, &src) != 0) return -1;
  return path_copyfolder(src, dest, entry->e.name->s_name, 1, &copied);
}

}  // extern "C"
