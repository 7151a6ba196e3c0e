// Named sets of object defaults ("<name>.zeldefaults" in the support
// folder's "default-settings"), saved and loaded by "saveskin" and
// "loadskin", and the inspector's hooks of the class "defaults". A set's
// name comes from the user or a message: one with a path separator or ".."
// is refused, so no set lands outside its folder; a file is written beside
// its target and renamed over it.

#include <cstdio>
#include <cstring>
#include <string>

#include "patcher/styles/defaults_internal.h"
#include "zel/class_registration.h"
#include "zel/defaults.h"
#include "zel/external.h"
#include "zel/geometry.h"
#include "zel/host/files.h"
#include "zel/host/method.h"
#include "zel/host/patcher_links.h"
#include "zel/host/symbols.h"
#include "zel/object_attr.h"
#include "zel/post.h"
#include "zel/preferences.h"
#include "zel/searchpath.h"
#include "zel/symbol.h"
#include "zel/sysfile.h"
#include "zel/sysmem.h"
#include "zel/zelpatcher_interface.h"

namespace zel::styles {
namespace {

short g_folder = 0;
// Tells "not searched yet" apart from "searched and not found", which both leave the folder at 0.
bool g_looked = false;

using zel::asMethod;

// The file name of a set, or empty when the name is refused.
std::string fileFor(const char *name) {
  // Both kinds of slash are refused on every platform, and ".." is refused anywhere in the name,
  // so "take..2" fails too. The limit of 511 characters applies before the ending is added: "dark"
  // becomes "dark.zeldefaults".
  if (!name || !*name || std::strlen(name) > 511) return {};
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strstr(name, "..")) return {};
  return std::string(name) + ".zeldefaults";
}

// Asks for a name, turns the defaults into text in a handle and writes that to the folder. Without
// a folder nothing happens, not even the dialog.
void defaultsSaveskin(t_object *x) {
  const short folder = skinFolder();
  if (!folder) return;
  char *text = nullptr;
  const long button = zelpatcher_jdialog_showtext("Settings Filename", "untitled", 0, &text);
  // Copied into a string so that the dialog's buffer can be freed before the first of the returns
  // below.
  const std::string typed = text ? text : "";
  if (text) sysmem_freeptr(text);
  if (button != 1 || typed.empty()) return;
  const std::string file = fileFor(typed.c_str());
  if (file.empty()) {
    object_error(x, "saveskin: %s is not a settings name", typed.c_str());
    return;
  }
  t_handle h = nullptr;
  if (preferences_savetohandle(x, ps_defaults, &h, PREFERENCES_SAVE_ALL) != KERR_NONE || !h) return;
  // The steps form one chain, so commit(), which puts the new file in place of the target, is
  // reached only after the whole text was written. A failed open or write leaves an existing set
  // of that name as it was.
  zel::files::Replacement out;
  if (short err = out.open(file.c_str(), folder)) {
    error("error %d writing %s", err, file.c_str());
  } else if (sysfile_writetextfile(out.file(), h, TEXT_LB_NATIVE) != KERR_NONE) {
    error("error %d writing %s", -1, file.c_str());
  } else if (short err2 = out.commit()) {
    error("error %d writing %s", err2, file.c_str());
  }
  // Reached from each branch of the chain, so a failed write frees the handle as well.
  sysmem_freehandle(h);
  zel::patcher::links::command_invalidate(ps_loadskin);
}

// Takes the bare name, without the ending, and checks it by the same rules as saving, since it can
// come from any message.
void defaultsLoadskin(t_object *x, t_symbol *name) {
  const short folder = skinFolder();
  if (!folder || !name) return;
  const std::string file = fileFor(name->s_name);
  if (file.empty()) {
    object_error(x, "loadskin: %s is not a settings name", name->s_name);
    return;
  }
  preferences_restore(x, file.c_str(), ps_defaults, folder, nullptr, nullptr);
}

// ---- the inspector's hooks

t_symbol *inspectorTitle(t_object *) { return gensym(str_tr("Object Defaults")); }

void inspectorColor(t_object *, t_jrgba *c) {
  if (c) *c = {0.9, 0.9, 0.9, 1.0};
}

// Sets just the size; the position in the rectangle stays as the caller had it.
t_zel_err inspectorRect(t_object *, t_rect *r) {
  if (!r) return KERR_BADPTR;
  r->width = 500;
  r->height = 400;
  return KERR_NONE;
}

t_symbol *inspectorClueClass(t_object *) { return ps_defaults; }
t_atom_long inspectorTabHeight(t_object *) { return 30; }
t_symbol *inspectorTabExtras(t_object *) { return gensym("@scrollmode 1 @tabcolor 0.9 0.9 0.9 1."); }
t_symbol *inspectorToolbarId(t_object *) { return ps_defaultswindow; }
void inspectorCustomize(t_object *, t_object *inspector) {
  if (inspector) object_attr_setlong(inspector, ps_name_width, 240);
}
t_symbol *inspectorCommonTab(t_object *) { return gensym(str_tr("Patcher")); }

// Accepts the attributes of the category "Patcher".
long commonTabFilter(t_object *, t_object *attr) {
  // defaults_register gives that category to the attributes of the class jpatcher, so those are
  // the ones on the common tab. The test compares symbols, not text.
  return attr && object_attr_getsym(attr, ps_category) == ps_Patcher ? 1 : 0;
}
void *inspectorCommonTabFilter(t_object *) { return reinterpret_cast<void *>(asMethod(commonTabFilter)); }

// Called by run_class_registration while defaultsClass() builds the class, which adds these two
// messages before the class is registered.
void defaults_register_editor(t_class *c) {
  class_addmethod(c, asMethod(defaultsLoadskin), "loadskin", atomtype_sym, 0);
  class_addmethod(c, asMethod(defaultsSaveskin), "saveskin", 0);
}

// Its one global instance installs the hook during static initialization. The hook has to be in
// place before defaultsClass() first runs, because the class is built once.
struct HookInstaller {
  HookInstaller() { register_class_registration_hook("defaults", defaults_register_editor); }
} g_installer;

}  // namespace

short skinFolder() {
  if (!g_looked) {
    // Set before the search, so a missing folder is remembered as well and the path is searched
    // once. A folder created later is not noticed unless setSkinFolder() names it.
    g_looked = true;
    short found = 0;
    if (path_sysnameinpath("default-settings", &found) == 0) g_folder = found;
  }
  return g_folder;
}

// Marking the search as done keeps skinFolder() from replacing this path. With 0, saving and
// loading do nothing.
void setSkinFolder(short path) {
  g_looked = true;
  g_folder = path;
}

void addInspectorHooks(t_class *c) {
  class_addmethod(c, asMethod(inspectorTitle), "inspector_title", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorColor), "inspector_color", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorRect), "inspector_rect", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorClueClass), "inspector_clueclass", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorTabHeight), "inspector_tabheight", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorTabExtras), "inspector_tabextras", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorToolbarId), "inspector_toolbarid", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorCustomize), "inspector_customize", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorCommonTab), "inspector_getcommontabname", atomtype_cant, 0);
  class_addmethod(c, asMethod(inspectorCommonTabFilter), "inspector_getcommontabfiltermethod", atomtype_cant, 0);
}

}  // namespace zel::styles
