// Device projects: the project a device document carries inside it, its
// device type and development path, exporting a project as a device
// document, and archiving a device.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "content/projects/project_internal.h"
#include "zel/class.h"
#include "zel/collective.h"
#include "zel/devicedoc.h"
#include "zel/filedialog.h"
#include "zel/filekind.h"
#include "zel/host/attr.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/loader.h"
#include "zel/path_file.h"
#include "zel/trelo.h"

namespace zel::projects {

using zel::files::fourcc;

namespace {

// Name of the empty marker file that ensuredevpath and project_set_devpath create in a development
// folder. Only its existence is tested, never its contents.
const char kMarker[] = ".tzdv_devpath";

// Looks key up in the patcher's object table. A key can be present with a null value, so a null
// result alone doesn't mean the key is missing; callers that care pass present, as
// project_get_device does.
t_object *entry(t_object *patcher, t_symbol *key, bool *present = nullptr) {
  t_object *v = nullptr;
  const bool found = patcher && object_obex_lookup(patcher, key, &v) == KERR_NONE;
  if (present) *present = found;
  return found ? v : nullptr;
}

// The object is tested for null and for having been freed before its class is read, because the
// pointer comes from a table that may hold it by reference only.
bool classNamed(t_object *o, const char *name) {
  return o && !object_isnogood(o) && object_classname(o) && !std::strcmp(object_classname(o)->s_name, name);
}

// The folder of the device file (the owner's "###pluginvol###"), 0 when none.
short deviceFolder(Project *x) {
  // The table slot holds the folder number itself in place of a pointer, so the null of a missing
  // entry turns into 0.
  return static_cast<short>(reinterpret_cast<t_ptr_int>(entry(x->ownerPatcher, ps_hashpluginvol)));
}

// Tells a rooted path from one relative to the device folder. "/dev", "C:/dev" and "C:\dev" count
// as absolute; "sub/dev" and "." do not. The text must not be null.
bool absoluteText(const char *t) {
  return t[0] == '/' || t[0] == '\\' || std::strstr(t, ":/") || std::strstr(t, ":\\");
}

// Inside the host, the choices of the device type attribute are all switched off. This needs
// ownerPatcher to be set already, since project_is_in_Trelo looks through it.
void disableTypeInHost(Project *x) {
  if (!project_is_in_Trelo(&x->ob)) return;
  // Six entries, one for "no type" (0) and one for each of the indices 1 to 5 that getTzdvtype can
  // report.
  t_atom e[6];
  for (int i = 0; i < 6; ++i) atom_setlong(e + i, 0);
  object_attr_setenumenabled(&x->ob, ps_tzdvtype, 6, e);
}

// A project for the device patcher: hidden window, owner and embedding.
Project *makeDeviceProject(t_symbol *name, t_object *patcher) {
  t_object *o = project_new(name, kNoFolder, PROJECT_FLAG_NOOPENONLOAD);
  if (!o) return nullptr;
  Project *x = P(o);
  x->hideprojectwindow = 1;
  // Set before the two calls below that depend on it: disableTypeInHost does nothing while the
  // project has no owner patcher.
  x->ownerPatcher = patcher;
  x->collectiveVolume = patcher ? static_cast<short>(object_attr_getlong(patcher, ps_vol)) : 0;
  if (patcher) project_embed_in_existing_patcher(o, patcher);
  disableTypeInHost(x);
  return x;
}

// Collects the items flagged as top-level across all categories. The pointers are borrowed from
// the project and hold only as long as its items do. A project without items gives an empty list.
std::vector<ItemRecord *> toplevelItems(Project *x) {
  std::vector<ItemRecord *> out;
  if (x->items)
    for (Category &c : *x->items)
      for (ItemRecord *s : c.items)
        if (s->toplevel) out.push_back(s);
  return out;
}

// Writes the tag high byte first, so 0x70746368 becomes the bytes 70 74 63 68, which read "ptch"
// in the file.
void putTag(std::vector<char> &out, t_fourcc tag) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((tag >> (8 * i)) & 0xFF));
}

// Lengths go the other way round from tags, low byte first: 300 (0x12C) is written as 2C 01 00 00.
// Swapping the two helpers would corrupt the document.
void putLength(std::vector<char> &out, uint32_t n) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// Writes bytes as name in folder: beside it first, renamed over it when whole.
bool writeWhole(const char *name, short folder, t_fourcc type, const std::vector<char> &bytes) {
  char temp[MAX_PATH_CHARS];
  std::snprintf(temp, sizeof(temp), ".%s.part", name);
  t_filehandle f = nullptr;
  if (path_createsysfile(temp, folder, type, &f) != 0 || !f) return false;
  // sysfile_write takes the count by address and updates it to what was really written, so
  // comparing it afterwards catches a short write.
  t_ptr_size n = static_cast<t_ptr_size>(bytes.size());
  bool ok = sysfile_seteof(f, 0) == 0 && sysfile_write(f, &n, bytes.data()) == 0 &&
            static_cast<size_t>(n) == bytes.size();
  sysfile_close(f);
  // The existing file is removed only once the new bytes are completely on disk, so a failed write
  // leaves it as it was. Removing it first also frees the name for the rename.
  if (ok && path_exists(folder, name)) ok = path_deletefile(name, folder) == 0;
  ok = ok && path_renamefile(temp, folder, name) == 0;
  if (!ok) path_deletefile(temp, folder);
  return ok;
}

// The patcher's document text.
bool patcherBytes(t_object *patcher, std::vector<char> &out) {
  t_handle h = nullptr;
  if (jpatcher_savetohandle(patcher, &h) != KERR_NONE || !h) return false;
  const size_t n = static_cast<size_t>(sysmem_handlesize(h));
  out.assign(*h, *h + n);
  sysmem_freehandle(h);
  // The text handle may end with its zero byte: the block holds the text.
  while (!out.empty() && out.back() == 0) out.pop_back();
  // The block length in the device document has four bytes, so a text that would not fit counts as
  // a failure, as does an empty one.
  return !out.empty() && out.size() <= UINT32_MAX;
}

// The device's patcher as it is now and every item file of files that it
// finds (top-level items left out when asked: the patcher stands for them),
// packed as a collective whose main patcher is the device's, named name.
bool frozenBytes(Project *files, t_object *patcher, t_symbol *name, bool skipToplevel, std::vector<char> &out) {
  Project *x = files;
  std::vector<char> json;
  if (!patcher || !name || !patcherBytes(patcher, json)) return false;
  t_handle memory = sysmem_newhandle(0);
  t_filehandle f = nullptr;
  if (!memory || sysfile_openhandle(memory, SYSFILE_WRITABLE | SYSFILE_GROWABLE, &f) != 0 || !f) {
    if (memory) sysmem_freehandle(memory);
    return false;
  }
  t_xpcoll *coll = nullptr;
  if (xpcoll_beginwritetofilehandle(name->s_name, 0, f, &coll) != 0 || !coll) {
    sysfile_close(f);
    sysmem_freehandle(memory);
    return false;
  }
  bool ok = false;
  if (t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(json.size()))) {
    std::memcpy(*h, json.data(), json.size());
    // Flags 17: opened as a document, the main patcher.
    ok = xpcoll_addhandle(coll, h, name->s_name, fourcc("JSON"), 0, 0, 17, 0) != nullptr;
    sysmem_freehandle(h);
  }
  std::vector<std::string> added;
  if (x->items)
    for (Category &c : *x->items)
      for (ItemRecord *s : c.items) {
        // The breaks below leave only the innermost loop. Testing ok here makes the remaining
        // categories end at once as well, and also skips all items when the main patcher could not
        // be added.
        if (!ok) break;
        // Items without a folder have no file to pack, and an item with an embedded patcher is the
        // device patcher itself, already added above from its live state.
        if (s->folder == kNoFolder || s->embeddedPatcher || (skipToplevel && s->toplevel)) continue;
        char file[MAX_PATH_CHARS];
        short folder = 0;
        // An item that cannot be located is left out without failing the freeze. One that is
        // located but cannot be opened does fail it, further down.
        if (locateItemRecord(x, s, file, &folder, nullptr) != 0 || !folder || folder == kNoFolder) continue;
        // Entries in the collective go by bare file name. If two items resolve to "kick.wav" in
        // different folders, the first one met is packed and the second skipped.
        if (std::find(added.begin(), added.end(), file) != added.end()) continue;
        t_fileinfo info{};
        t_fourcc type = path_extendedfileinfo(file, folder, &info, nullptr, 0, 1) == 0 ? info.type : 0;
        t_ptr_uint created = 0, modified = 0, accessed = 0, size = 0;
        path_getfiledatesandsize(file, folder, &created, &modified, &accessed, &size);
        t_filehandle in = nullptr;
        if (path_opensysfile(file, folder, &in, READ_PERM) != 0 || !in) {
          object_error(&x->ob, "%s: could not read %s for the frozen device", name->s_name, file);
          ok = false;
          break;
        }
        ok = xpcoll_addfilehandle(coll, file, in, type, modified, 0) != nullptr;
        sysfile_close(in);
        if (!ok) object_error(&x->ob, "%s: could not freeze %s", name->s_name, file);
        added.push_back(file);
      }
  // The collective is finished and released even after an error. The memory handle is read only
  // after this, when the writing has ended.
  xpcoll_endwrite(coll);
  xpcoll_free(coll);
  const size_t n = static_cast<size_t>(sysmem_handlesize(memory));
  if (ok) out.assign(*memory, *memory + n);
  sysmem_freehandle(memory);
  return ok && n > 0 && n <= UINT32_MAX;
}

// "buildtohandle" (out handle, flags, unused): the frozen device in a new
// handle the caller frees; only a device project has one.
t_zel_err buildtohandle(Project *x, t_handle *out, long, long) {
  if (!out) return KERR_GENERIC;
  *out = nullptr;
  // The out handle was cleared first, so a caller finds null in it after any of the failures
  // below.
  if (!project_is_device(&x->ob)) {
    object_error(&x->ob, "%s: only a device can be frozen", x->name ? x->name->s_name : "");
    return KERR_GENERIC;
  }
  std::vector<char> bytes;
  if (!frozenBytes(x, x->ownerPatcher, x->name, false, bytes)) return KERR_GENERIC;
  // The bytes are copied into a handle because the vector dies with this call, while the handle
  // passes to the caller.
  t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
  if (!h) return KERR_GENERIC;
  std::memcpy(*h, bytes.data(), bytes.size());
  *out = h;
  return KERR_NONE;
}

}  // namespace

// Takes the menu index and stores the matching four-character code, which is the form the field
// keeps. Anything but exactly one argument is refused and leaves the type unchanged.
t_zel_err setTzdvtype(Project *x, t_object *, long argc, t_atom *argv) {
  if (argc != 1) return KERR_GENERIC;
  x->tzdvtype = static_cast<t_atom_long>(tzdvtype_to_fourcharcode(static_cast<long>(atom_getlong(argv))));
  scheduleSave(x);
  return KERR_NONE;
}

t_zel_err getTzdvtype(Project *x, t_object *, long *argc, t_atom **argv) {
  if (!argc || !argv) return KERR_GENERIC;
  // Uses the caller's atom when there is room for one; otherwise allocates one, which then belongs
  // to the caller.
  if (!*argv || *argc < 1) {
    *argv = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*argv) return KERR_GENERIC;
  }
  *argc = 1;
  // Turns the stored code back into its index by trying 1 to 5. With no match, as when no type is
  // set, the answer stays 0.
  long index = 0;
  for (long i = 1; i <= 5; ++i)
    if (static_cast<t_atom_long>(tzdvtype_to_fourcharcode(i)) == x->tzdvtype) index = i;
  atom_setlong(*argv, index);
  return KERR_NONE;
}

// Accepts 0 (off), 1 (path kept relative to the device) or 2 (path kept absolute). A value outside
// that range, such as 3 or -1, becomes 0, and so does any value when the project is not a device.
t_zel_err setDevpathtype(Project *x, t_object *, long argc, t_atom *argv) {
  t_atom_long v = argc ? atom_getlong(argv) : 0;
  v = project_is_device(&x->ob) && v >= 0 && v < 3 ? v : 0;
  // The autoorganize setting is saved only on the step from off to on, and restored on the step
  // back. Going from 1 to 2 touches neither, so the saved value isn't overwritten by the forced 0.
  if (v && !x->devpathtype) {
    x->savedAutoorganize = x->autoorganize;
    x->autoorganize = 0;
  } else if (!v && x->devpathtype) {
    x->autoorganize = x->savedAutoorganize;
  }
  x->devpathtype = v;
  projectOrganizeSetup(x, false);
  object_attr_setdisabled(&x->ob, ps_devpath, v ? 0 : 1);
  // Runs the current path through the setter again so that its text takes the form of the new
  // type. The type must be stored before this call, because project_set_devpath reads it.
  project_set_devpath(&x->ob, x->devpath ? x->devpath->s_name : ".", 1);
  object_attr_touch(&x->ob, ps_devpath);
  scheduleSave(x);
  return KERR_NONE;
}

// With no argument the setter gets null, which it turns into ".", the device's own folder.
t_zel_err setDevpathText(Project *x, t_object *, long argc, t_atom *argv) {
  t_symbol *s = argc ? atom_getsym(argv) : nullptr;
  project_set_devpath(&x->ob, s ? s->s_name : nullptr, 1);
  scheduleSave(x);
  return KERR_NONE;
}

namespace {

t_object *getdevice(Project *x, long *flag) { return project_get_device(&x->ob, flag); }
long isdevice(Project *x) { return project_is_device(&x->ob) ? 1 : 0; }
long isfrozendevice(Project *x, t_object **coll) { return project_is_frozendevice(&x->ob, coll) ? 1 : 0; }
// Hands out the raw table entry whatever its class, unlike project_get_device, which accepts it
// only as a "treloowner".
void getplugdevice(Project *x, t_object **out) {
  if (out) *out = x->ownerPatcher ? entry(x->ownerPatcher, ps_hashplugdevice) : nullptr;
}
// Takes the four-character code itself, not the index 1 to 5 that the attribute setter expects.
void settzdvtype(Project *x, t_ptr_int code) {
  x->tzdvtype = static_cast<t_atom_long>(code);
  scheduleSave(x);
}
t_ptr_int gettzdvtype(Project *x) { return static_cast<t_ptr_int>(x->tzdvtype); }

long ensuredevpath(Project *x) {
  short folder = project_get_devpath(&x->ob);
  if (!folder) return 0;
  if (path_exists(folder, kMarker)) return 1;
  t_filehandle f = nullptr;
  short err = path_createsysfile(kMarker, folder, 0, &f);
  if (f) sysfile_close(f);
  return err;
}

long exportInternal(Project *x) { return project_do_exporttzdv(&x->ob); }

// Checks quietly what project_do_exporttzdv checks first: exactly one top-level item, whose file
// can be located. It posts no error, so it can be used to enable a command. The file's type is not
// tested here.
long exportEnabled(Project *x) {
  std::vector<ItemRecord *> top = toplevelItems(x);
  if (top.size() != 1 || top[0]->folder == kNoFolder) return 0;
  char name[MAX_PATH_CHARS];
  short folder = 0;
  return locateItemRecord(x, top[0], name, &folder, nullptr) == 0 && folder && folder != kNoFolder ? 1 : 0;
}

}  // namespace

// The methods are registered as atomtype_cant because they exchange raw C pointers and integers,
// not atoms. Their signatures must therefore match what callers pass, as nothing converts or
// checks the arguments.
void addDeviceMethods(t_class *c) {
  class_addmethod(c, zel::asMethod(getdevice), "getdevice", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(isdevice), "isdevice", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(isfrozendevice), "isfrozendevice", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(getplugdevice), "getplugdevice", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(settzdvtype), "settzdvtype", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(gettzdvtype), "gettzdvtype", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(ensuredevpath), "ensuredevpath", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(exportInternal), "exporttzdv_internal", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(exportEnabled), "exporttzdvenable_internal", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(buildtohandle), "buildtohandle", atomtype_cant, 0);
}

long exporttzdvEnabled(Project *x) { return exportEnabled(x); }

}  // namespace zel::projects

using namespace zel::projects;

extern "C" {

// Looks first for the host's owner object, then for the device entry in the patcher's table. flag
// is set to 1 only in the second case and otherwise left untouched, so the caller must clear it
// first.
t_object *project_get_device(t_object *o, long *flag) {
  if (!o || !isProject(o)) return nullptr;
  Project *x = P(o);
  if (!x->ownerPatcher) return nullptr;
  t_object *plug = entry(x->ownerPatcher, ps_hashplugdevice);
  if (classNamed(plug, "treloowner")) return plug;
  bool present = false;
  t_object *tzdv = entry(x->ownerPatcher, ps_hashtzdv, &present);
  // Presence decides, not the value: an exported patcher carries this entry with a null value, and
  // then the result is null while flag is 1.
  if (!present) return nullptr;
  if (flag) *flag = 1;
  return tzdv;
}

// Needs both the object and the flag, since a device may be marked by an entry that holds no
// object. Much of the file relies on this test, including both development path functions.
long project_is_device(t_object *o) {
  long flag = 0;
  t_object *d = project_get_device(o, &flag);
  return d || flag ? 1 : 0;
}

long project_is_frozendevice(t_object *o, t_object **coll) {
  if (!project_is_device(o)) return 0;
  t_object *c = jpatcher_get_collective(P(o)->ownerPatcher);
  if (coll) *coll = c;
  return c ? 1 : 0;
}

// Wider than the test in project_get_device, as a plug entry of class "zft_device" counts here
// too.
long project_is_in_Trelo(t_object *o) {
  if (!o || !isProject(o) || !P(o)->ownerPatcher) return 0;
  t_object *plug = entry(P(o)->ownerPatcher, ps_hashplugdevice);
  return classNamed(plug, "treloowner") || classNamed(plug, "zft_device") ? 1 : 0;
}

long project_embed_in_existing_patcher(t_object *o, t_object *patcher) {
  if (!o || !patcher || !isProject(o)) return 0;
  Project *x = P(o);
  auto *current =
      static_cast<t_object *>(object_attr_get(patcher, ps_project) ? object_attr_getobj(patcher, ps_project) : nullptr);
  // Skipped when the patcher already refers to this project, so that it isn't embedded twice.
  if (current != o) object_method(patcher, gensym("embedproject"), o);
  ItemRecord *s = initItemRecord(x->name, "patcher", 1, 1, 1, kNoFolder);
  if (!s) return 0;
  // Ties the item to the live patcher. frozenBytes recognises it by this field and does not look
  // for a file.
  s->embeddedPatcher = patcher;
  s->openDocument = patcher;
  // Once added, the record belongs to the project. If adding fails it is still ours and must be
  // deleted here.
  if (addItemRecord(x, s) != 0) {
    delete s;
    return 0;
  }
  removeFromParents(x, s);
  ++x->openItems;
  // The patcher's end closes the item (and so the project).
  object_attach_byptr(x, patcher);
  return 0;
}

t_object *project_newfromdevicepatcher(t_symbol *s, t_object *patcher) {
  if (!s || !s->s_name[0]) {
    object_warn(patcher, "device project: device patcher has no name!");
    return nullptr;
  }
  Project *x = makeDeviceProject(s, patcher);
  return x ? &x->ob : nullptr;
}

t_object *project_newfrompatcherdictionary(t_object *patcher, t_object *d) {
  if (!patcher || !d) return nullptr;
  t_symbol *name = nullptr;
  // The name comes from the patcher's table, not from the dictionary. The export below stores it
  // there under the same key.
  object_obex_lookupsym(patcher, ps_hashdevicename, &name);
  if (!name || !name->s_name[0]) {
    object_warn(patcher, "device project: device patcher has no name!");
    return nullptr;
  }
  Project *x = makeDeviceProject(name, patcher);
  if (!x) return nullptr;
  // The saved contents are read into a project that already has its owner and embedded patcher, so
  // device tests made meanwhile give the right answer.
  project_deserialize(&x->ob, reinterpret_cast<t_dictionary *>(d));
  scheduleViewUpdate(x);
  openActionsRead(x);
  return &x->ob;
}

// Stores the path in the form devpathtype asks for, forgets the folder resolved earlier and, when
// writeMarker is set, marks the new folder and refreshes the search path. If a conversion fails,
// the text is kept as given.
void project_set_devpath(t_object *o, const char *text, long writeMarker) {
  if (!o || !isProject(o)) return;
  Project *x = P(o);
  const bool device = project_is_device(o) != 0;
  // Null or empty text becomes ".", and so does any text when the project is not a device.
  std::string t = device && text && *text ? text : ".";
  const short base = deviceFolder(x);
  char out[MAX_PATH_CHARS] = "";
  if (x->devpathtype == 2) {
    // An absolute text needs no base, and without a device folder there is nothing to resolve a
    // relative one against. In both cases the text is only conformed to the native style.
    if (absoluteText(t.c_str()) || !base) {
      x->devpath = path_nameconform(t.c_str(), out, PATH_STYLE_NATIVE, PATH_TYPE_ABSOLUTE) == 0 ? gensym(out)
                                                                                               : gensym(t.c_str());
    } else {
      char name[MAX_PATH_CHARS] = "";
      short found = 0;
      char full[MAX_PATH_CHARS] = "";
      if (path_fromrelativepath(base, t.c_str(), name, &found, 0) == 0 && found &&
          path_toabsoluteplatformpath(found, name, full, 0) == 0)
        x->devpath = gensym(full);
      else
        x->devpath = gensym(t.c_str());
    }
  } else if (x->devpathtype == 1 && base) {
    // A text that is already relative is kept as it is; only an absolute one is rewritten against
    // the device folder.
    if (!absoluteText(t.c_str()))
      x->devpath = gensym(t.c_str());
    else if (path_torelativepath(base, t.c_str(), out) == 0 && out[0])
      x->devpath = gensym(out);
    else
      x->devpath = gensym(t.c_str());
  } else {
    x->devpath = gensym(t.c_str());
  }
  // Drops the cached folder. Otherwise the project_get_devpath call below would return the folder
  // of the old path, and the marker would land there.
  if (device) x->devpathFolder = 0;
  if (writeMarker) {
    if (short folder = project_get_devpath(o)) {
      if (!path_exists(folder, kMarker)) {
        t_filehandle f = nullptr;
        if (path_createsysfile(kMarker, folder, 0, &f) == 0 && f) sysfile_close(f);
      }
      // Done even when the marker was already there, because the path may still be new to this
      // project.
      searchpathAddself(x);
      pathcacheRebuild(x);
    }
  }
}

// Resolves the path text to a folder number and caches it in devpathFolder. Returns 0 when the
// project is not a device, the type is off, the text is empty or no folder is found. Failures are
// not cached, so a later call tries again.
short project_get_devpath(t_object *o) {
  if (!o || !isProject(o)) return 0;
  Project *x = P(o);
  if (!project_is_device(o) || x->devpathtype <= 0 || !x->devpath || !x->devpath->s_name[0]) return 0;
  if (x->devpathFolder) return x->devpathFolder;
  const char *t = x->devpath->s_name;
  char name[MAX_PATH_CHARS] = "";
  short found = 0;
  if (!absoluteText(t)) {
    const short base = deviceFolder(x);
    if (!base) return 0;
    // An empty name means the text resolved straight to a folder.
    if (path_fromrelativepath(base, t, name, &found, 0) == 0 && found && !name[0]) return x->devpathFolder = found;
    // A relative text naming a folder resolves to that folder itself.
    if (found && name[0]) {
      short inner = 0;
      if (path_getpath(found, name, &inner) == 0 && inner) return x->devpathFolder = inner;
    }
  }
  // Clears what the relative attempt may have left behind before the text is tried as a full path
  // name. Relative texts that did not resolve come through here too.
  found = 0;
  name[0] = 0;
  if (path_frompathname(t, &found, name) == 0 && found) {
    if (!name[0]) return x->devpathFolder = found;
    short inner = 0;
    if (path_getpath(found, name, &inner) == 0 && inner) return x->devpathFolder = inner;
  }
  return 0;
}

// Loads a fresh copy of the top-level patcher, gives it a device project copied from this one,
// freezes both and writes the device document. Returns 0 after writing, but also when the user
// cancels or the patcher can't be located or loaded; -1 means a wrong number of top-level items or
// a failed build or write.
long project_do_exporttzdv(t_object *o) {
  if (!o || !isProject(o)) return -1;
  Project *x = P(o);
  std::vector<ItemRecord *> top = toplevelItems(x);
  if (top.size() != 1) {
    object_error(o, "Project needs to have exactly one top-level patcher.");
    return -1;
  }
  t_atom_long type = x->tzdvtype;
  if (!type) {
    object_warn(o, "No Zel for Trelo device type specified in the Project Inspector, exporting as Audio Effect");
    type = static_cast<t_atom_long>(fourcc("aaaa"));
  }
  char name[MAX_PATH_CHARS];
  short folder = 0;
  if (locateItemRecord(x, top[0], name, &folder, nullptr) != 0 || !folder || folder == kNoFolder) return 0;
  t_fourcc ftype = 0;
  t_fileinfo info{};
  if (path_extendedfileinfo(name, folder, &info, nullptr, 0, 1) == 0) ftype = info.type;
  t_fourcc documents[64];
  // The file must have one of the known document types, since fileload_type is about to open it as
  // a patcher.
  short count = 0;
  typelist_make(documents, 1, &count);
  bool isDocument = false;
  for (short i = 0; i < count; ++i) isDocument = isDocument || documents[i] == ftype;
  if (!isDocument) return 0;
  auto *patcher = static_cast<t_object *>(fileload_type(name, folder, ftype));
  if (!patcher) return 0;
  char chosen[MAX_PATH_CHARS];
  std::snprintf(chosen, sizeof(chosen), "%s.tzdv", x->name->s_name);
  // The dialog starts in the folder of the top-level patcher, and then holds the folder the user
  // chose.
  short to = folder;
  t_fourcc tzdv = fourcc("tzdv"), chosenType = tzdv;
  interface_saveas_promptset("Export as Zel for Trelo Device...");
  interface_saveas_autoextension(true);
  interface_saveas_setselectedtype(tzdv);
  interface_dialog_setkey(tzdv);
  if (interface_saveasdialog_extended(chosen, &to, &chosenType, &tzdv, 1) != 0) {
    object_free(patcher);
    return 0;
  }
  std::string file = chosen;
  // "Echo" becomes "Echo.tzdv", while "Echo.tzdv" stays. The size test comes first because size()
  // - 5 would wrap round on a shorter name.
  if (file.size() < 5 || file.compare(file.size() - 5, 5, ".tzdv") != 0) file += ".tzdv";
  // Contents and search path travel as dictionaries from this project to the new one. They stay
  // ours and are freed below whether or not the new project could be made.
  t_dictionary *contents = project_serialize_contents(o, 1);
  t_dictionary *search = project_serialize_searchpath(o);
  Project *d = makeDeviceProject(gensym(file.c_str()), patcher);
  long answer = -1;
  if (d) {
    d->folder = kNoFolder;
    d->tzdvtype = type;
    d->browsertext = x->browsertext;
    d->readonly = x->readonly;
    d->devpathtype = x->devpathtype;
    d->devpath = x->devpath;
    d->viewmode = x->viewmode;
    d->includepackages = x->includepackages;
    d->autoorganize = x->autoorganize;
    // Marks the loaded patcher as a device. The value is null, but project_is_device goes by the
    // entry's presence.
    object_obex_storeflags(patcher, ps_hashtzdv, nullptr, ownflag_reference);
    object_obex_storeflags(patcher, ps_hashdevicename, reinterpret_cast<t_object *>(gensym(file.c_str())), ownflag_reference);
    if (search) project_deserialize_searchpath(&d->ob, search);
    searchpathAddself(d);
    pathcacheRebuild(d);
    if (contents) project_deserialize_contents(&d->ob, contents);
    // The document: the device type, then the frozen device, whose main
    // patcher carries its project.
    // A mark, not an object: stored as a reference so that nothing frees it.
    object_obex_storeflags(patcher, ps_frozen, reinterpret_cast<t_object *>(static_cast<t_ptr_int>(1)),
                           ownflag_reference);
    std::vector<char> data, doc;
    // The items come from the source project, but the main patcher is the loaded copy. Top-level
    // items are skipped because that copy already takes their place.
    if (frozenBytes(x, patcher, d->name, true, data)) {
      // Each block is a tag, a four-byte length and its data. The type block takes 4 + 4 + 4 = 12
      // bytes and the next block's head 8, so the frozen data starts at byte 20; 1000 bytes of it
      // make a document of 1020.
      putTag(doc, fourcc("tzpf"));
      putLength(doc, 4);
      putTag(doc, static_cast<t_fourcc>(type));
      putTag(doc, fourcc("ptch"));
      putLength(doc, static_cast<uint32_t>(data.size()));
      doc.insert(doc.end(), data.begin(), data.end());
      if (writeWhole(file.c_str(), to, fourcc("tzdv"), doc))
        answer = 0;
      else
        object_error(o, "could not write %s", file.c_str());
    }
  }
  if (contents) object_free(contents);
  if (search) object_free(search);
  // The patcher frees the project it was given.
  object_free(patcher);
  return answer;
}

// Rebuilds the device document in the temporary folder, keeping the blocks that come before the
// patcher in the device's file and replacing the patcher with a newly frozen one, then zips it
// into folder as archive. Returns 0 on success and -1 on any failure.
long project_freezedevice_and_ziptofile(t_object *o, const char *frozen, short folder, const char *archive) {
  if (!o || !isProject(o) || !frozen || !archive || !project_is_device(o)) return -1;
  Project *x = P(o);
  if (!x->ownerPatcher) return -1;
  const short vol = static_cast<short>(object_attr_getlong(x->ownerPatcher, ps_vol));
  // The blocks are copied from the device's file on disk, so a device that was never saved cannot
  // be archived.
  if (!vol || !path_exists(vol, x->name->s_name)) return -1;
  t_filehandle f = nullptr;
  if (path_opensysfile(x->name->s_name, vol, &f, READ_PERM) != 0 || !f) return -1;
  std::vector<char> header;
  bool reached = false;
  for (;;) {
    uint64_t at = 0;
    // Only the first 128 bytes are searched. A block head takes 8 bytes, so one starting at 120 or
    // later is not considered.
    if (sysfile_getpos_64(f, &at) != 0 || at >= 120) break;
    t_fourcc tag = 0;
    uint32_t length = 0;
    t_handle h = nullptr;
    if (loader_loadtzdv_nextblock_oftype(f, &tag, &length, &h) != 0) break;
    // In 64 bits: a huge length cannot wrap round and pass.
    const uint64_t end = static_cast<uint64_t>(at) + 8 + static_cast<uint64_t>(length);
    // Tested before the size limit, because the patcher block normally reaches far beyond 128
    // bytes and only its position matters. Its old data is dropped.
    if (tag == fourcc("ptch")) {
      sysmem_freehandle(h);
      reached = true;
      break;
    }
    // A block before the patcher must end within the limit. A type block at 0 with length 4 ends
    // at 12 and is kept; a block at 12 with length 200 would end at 220 and stops the search.
    if (end > 128) {
      sysmem_freehandle(h);
      break;
    }
    putTag(header, tag);
    putLength(header, length);
    header.insert(header.end(), *h, *h + length);
    sysmem_freehandle(h);
  }
  sysfile_close(f);
  // Without a patcher block the file was not understood, and the collected head can't be trusted
  // to be complete.
  if (!reached) return -1;
  std::vector<char> data;
  if (!frozenBytes(x, x->ownerPatcher, x->name, false, data)) return -1;
  putTag(header, fourcc("ptch"));
  putLength(header, static_cast<uint32_t>(data.size()));
  header.insert(header.end(), data.begin(), data.end());
  const short temp = path_tempfolder();
  if (!writeWhole(frozen, temp, fourcc("tzdv"), header)) return -1;
  char source[MAX_PATH_CHARS] = "", dir[MAX_PATH_CHARS] = "";
  long answer = -1;
  // archive must be a bare file name: one with a slash is refused, so the result goes directly
  // into folder.
  if (path_toabsoluteplatformpath(temp, frozen, source, 0) == 0 &&
      path_toabsoluteplatformpath(folder, "", dir, 0) == 0 &&
      !std::strchr(archive, '/')) {
    const std::string target = std::string(dir) + "/" + archive;
    if (t_object *zip = static_cast<t_object *>(object_new(ps_nobox, ps_zelzlib))) {
      // The zip method answers null on success, which becomes 0 here.
      answer = object_method(zip, gensym("zip"), source, const_cast<char *>(target.c_str())) == nullptr ? 0 : -1;
      object_free(zip);
    }
  }
  // The temporary document goes whether or not the zipping worked.
  path_deletefile(frozen, temp);
  return answer;
}

}  // extern "C"
