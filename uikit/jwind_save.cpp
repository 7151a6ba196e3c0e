// Saving through the owner: the window object picks the file (the owner's
// "filepath" or "savefilepath", else the save dialog) and the owner writes
// itself ("rawsave", "saveto"). Every failure on the way falls back to
// save-as; a cancelled save-as changes nothing. The proposed name is built
// in the path system's file-name size and never written past.
#include <cstdio>
#include <cstring>

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jwind_internal.h"
#include "uikit/uikit_links_shell_internal.h"
#include "zel/filedialog.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/recent.h"

namespace zel::uikit {
namespace {

constexpr size_t kNameBytes = MAX_FILENAME_CHARS;
constexpr size_t kExtBytes = 64;

constexpr t_fourcc fourcc(const char (&c)[5]) {
  return ((t_fourcc)(unsigned char)c[0] << 24) | ((t_fourcc)(unsigned char)c[1] << 16) |
         ((t_fourcc)(unsigned char)c[2] << 8) | (t_fourcc)(unsigned char)c[3];
}
constexpr t_fourcc kDeviceType = fourcc("tzdv");
constexpr t_fourcc kSaveKey = fourcc("zsav");

// Copies at most size - 1 bytes and ends the text on a whole character.
void copyBounded(char *dst, size_t size, const char *src) {
  strncpy_zero(dst, src, (long)size);
  cutAtCharacter(dst);
}

t_object *currentProject() { return zelcore_event_getproject(nullptr); }

bool isReadOnlyDevice(t_object *project) {
  if (!project || !hasMethod(project, "isdevice")) return false;
  return object_method(project, ps_isdevice) && object_attr_getlong(project, ps_readonly);
}

bool inExamples(short vol) {
  const short examples = path_examplesfolder();
  return examples && vol && path_inpath(vol, examples);
}

long sendSaveTo(t_jwind *w, const char *name, short vol, long fromSavePath) {
  return (long)(intptr_t)object_method(w->owner, ps_saveto, (void *)name, (void *)(intptr_t)vol,
                                       (void *)(intptr_t)fromSavePath);
}

// Step 5: the file inside the project's plug-in volume when the path is no
// path the system knows.
bool resolveInProject(t_object *project, const char *text, short *vol, char *name) {
  if (!project) return false;
  const short pluginvol = (short)object_attr_getlong(project, ps_pluginvol);
  if (!pluginvol) return false;
  copyBounded(name, kNameBytes, text);
  short out = 0;
  if (path_resolvefile(name, pluginvol, &out)) return false;
  *vol = out;
  return true;
}

// What the dialog is given: a file-type list, or a default type, a type
// array and a default extension.
struct SaveTypes {
  t_filetypelist list{};
  bool useList = false;
  t_fourcc deftype = 0;
  short count = 0;
  t_fourcc *types = nullptr;
  char ext[kExtBytes] = "";
  ~SaveTypes() {
    if (types) sysmem_freeptr(types);
  }
};

bool firstEntryIsDevice(const t_filetypelist &list) {
  const t_filetypelist_entry &e = list.entries[0];
  if (e.kind == FILETYPELIST_TYPE) return e.value.type == kDeviceType;
  return e.kind == FILETYPELIST_SUFFIX && e.value.suffix == ps_dot_tzdv;
}

t_fourcc askTypes(t_jwind *w, SaveTypes &t) {
  if (hasMethod(w->owner, "getfiletypelist") &&
      (long)(intptr_t)object_method(w->owner, ps_getfiletypelist, &t.list) == 0 && t.list.count > 0) {
    t.useList = true;
    if (t.list.count > FILETYPELIST_MAX) t.list.count = FILETYPELIST_MAX;
    if (firstEntryIsDevice(t.list)) t.deftype = kDeviceType;
    return t.deftype == kDeviceType ? kDeviceType : kSaveKey;
  }
  if (hasMethod(w->owner, "getdeftype")) object_method(w->owner, ps_getdeftype, &t.deftype);
  if (hasMethod(w->owner, "gettypelist")) object_method(w->owner, ps_gettypelist, &t.count, &t.types);
  if (hasMethod(w->owner, "getdefext")) object_method(w->owner, ps_getdefext, t.ext);
  t.ext[kExtBytes - 1] = 0;
  if (!t.types) t.count = 0;
  return t.deftype == kDeviceType ? kDeviceType : kSaveKey;
}

// Step 5: the owner's name with the default extension unless it already
// ends in a suffix of its types.
void proposeName(t_jwind *w, const SaveTypes &t, char (&name)[kNameBytes]) {
  t_symbol *given = ownerText(w->owner, "filename");
  if (!given) given = ownerText(w->owner, "name");
  const char *base = given ? given->s_name : "Untitled";
  char suffix[kNameBytes] = "";
  if (given && t.types) fileformat_typesuffix(base, suffix, t.types, t.count);
  const char *ext = suffix[0] ? "" : t.ext;
  const size_t extLen = std::strlen(ext);
  if (extLen >= kNameBytes) return copyBounded(name, kNameBytes, base);
  copyBounded(name, kNameBytes - extLen, base);
  std::strcat(name, ext);
}

// The menu's "Save" and "Save As..." (and their shortcuts) send the
// command with its id as an atom list; the C methods cannot take that.
void saveTyped(t_object *x, t_symbol *, long, t_atom *) { jwind_save(x); }
void saveasTyped(t_object *x, t_symbol *, long, t_atom *) { jwind_saveas(x); }

}  // namespace

void jwind_addsavemethods(t_class *c) {
  class_addmethod(c, asMethod(jwind_save), "save", atomtype_cant, 0);
  class_addmethod(c, asMethod(jwind_saveas), "saveas", atomtype_cant, 0);
  class_addtypedwrapper(c, asMethod(saveTyped), "save", atomtype_gimme, 0);
  class_addtypedwrapper(c, asMethod(saveasTyped), "saveas", atomtype_gimme, 0);
}

}  // namespace zel::uikit

using namespace zel::uikit;

extern "C" {

long jwind_save(t_object *x) {
  auto *w = reinterpret_cast<t_jwind *>(x);
  if (!w || !w->owner) return -1;
  t_object *project = currentProject();
  const bool readOnlyDevice = isReadOnlyDevice(project);
  if (hasMethod(w->owner, "rawsave")) {
    t_atom_long handled = 0;
    const long r = (long)(intptr_t)object_method(w->owner, ps_rawsave, &handled);
    if (handled) return r;
  }
  if (readOnlyDevice) return jwind_saveas(x);
  long fromSavePath = 0;
  t_symbol *path = ownerText(w->owner, "filepath");
  if (!path && (path = ownerText(w->owner, "savefilepath"))) fromSavePath = 1;
  if (!path) return jwind_saveas(x);
  short vol = 0;
  char name[kNameBytes] = "";
  if (path_frompathname(path->s_name, &vol, name) && !resolveInProject(project, path->s_name, &vol, name))
    return jwind_saveas(x);
  if (inExamples(vol)) {
    warn("Please save Examples to a new location");
    return jwind_saveas(x);
  }
  if (!name[0]) return jwind_saveas(x);
  return sendSaveTo(w, name, vol, fromSavePath) == 0 ? 0 : jwind_saveas(x);
}

long jwind_saveas(t_object *x) {
  auto *w = reinterpret_cast<t_jwind *>(x);
  if (!w || !w->owner) return -1;
  SaveTypes t;
  interface_dialog_setkey(askTypes(w, t));

  char name[kNameBytes] = "";
  short vol = 0;
  t_symbol *path = ownerText(w->owner, "filepath");
  char resolved[kNameBytes] = "";
  if (path && !path_frompathname(path->s_name, &vol, resolved)) {
    if (inExamples(vol)) {
      saveasdialog_pathset(path_userzelfolder(), 0);
      vol = 0;
    } else {
      saveasdialog_pathset(vol, 0);
    }
    if (resolved[0]) copyBounded(name, sizeof name, resolved);
  } else {
    proposeName(w, t, name);
    vol = 0;
  }

  short chosen = vol;
  t_fourcc type = t.deftype;
  t_filetypelist_entry entry{};
  const short cancelled = t.useList ? interface_saveasdialog_extended_filetypelist(name, &chosen, &entry, &t.list)
                                    : interface_saveasdialog_extended(name, &chosen, &type, t.types, t.count);
  if (cancelled) return -1;
  name[kNameBytes - 1] = 0;
  // Recorded once saved: a new file has no path before.
  const long r = sendSaveTo(w, name, chosen, 0);
  if (r == 0) zelpatcher_recent_add(name, chosen, type, 0);
  recent_save();
  return r;
}

}  // extern "C"
