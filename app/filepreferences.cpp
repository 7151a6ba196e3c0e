// The window object "filepreferences": builds the window's patcher and its
// "fpviewer" box, keeps the rows in step with the slots, stores the slots
// (through the provider, or the path layer's list 1 keeping the search path
// in step with each folder), and answers the window's commands.
#include "app/filepreferences_internal.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include "app/interface_commands_internal.h"
#include "zel/host/owner_methods.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jdataview.h"
#include "zel/jpatcher_document.h"
#include "zel/patcherview.h"
#include "zel/searchpath.h"

namespace zel::app::filepreferences {
namespace {

using zel::asMethod;

constexpr t_rect kWindowRect{200, 100, 585, 380};
constexpr long kReadOnlySlots = 4;  // the application's own slots 1 to 4

t_class *g_class = nullptr;
t_filepreferences *g_application = nullptr;

t_symbol *none() { return ps_bracket_none; }
bool emptyPath(t_symbol *s) { return !s || !s->s_name[0] || s == none(); }

void *arg(long n) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(n)); }

// The provider's answer as a number.
long ask(t_object *provider, const char *message, long slot) {
  return static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(provider, gensym(message), arg(slot))));
}

// ---- slots of the path layer

struct Slot {
  t_symbol *name, *path;
  long flags;
};

Slot appSlot(long slot) {
  Slot s{none(), none(), 0};
  path_getpreflabel(PATH_PREF_SEARCH, slot, &s.name);
  path_getprefstring(PATH_PREF_SEARCH, slot, &s.path);
  path_getprefflags(PATH_PREF_SEARCH, slot, &s.flags);
  if (!s.name) s.name = none();
  if (emptyPath(s.path)) s.path = none();
  return s;
}

void storeAppSlot(long slot, const Slot &s) {
  path_setprefstring(PATH_PREF_SEARCH, slot, s.path, s.flags, s.name, 0);
}

void leaveSearchPath(t_symbol *path) {
  if (!emptyPath(path)) path_removenamed(PATH_PREF_SEARCH, path->s_name);
}

void joinSearchPath(t_symbol *path, long flags) {
  if (!emptyPath(path)) path_addnamed(PATH_PREF_SEARCH, path->s_name, (flags & PATH_SLOT_SUBFOLDERS) ? 1 : 0);
}

// ---- the window's patcher and box

t_dictionary *patcherAttributes(t_symbol *title) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_atom place[4], colour[4];
  atom_setfloat(&place[0], kWindowRect.x);
  atom_setfloat(&place[1], kWindowRect.y);
  atom_setfloat(&place[2], kWindowRect.width);
  atom_setfloat(&place[3], kWindowRect.height);
  for (t_atom &a : colour) atom_setfloat(&a, 1);
  dictionary_appendatoms(d, ps_defrect, 4, place);
  // One value, whatever the title holds: never parsed as attribute text.
  dictionary_appendsym(d, ps_title, title ? title : ps_);
  dictionary_appendatoms(d, ps_bgcolor, 4, colour);
  dictionary_appendlong(d, ps_presentation, 0);
  dictionary_appendlong(d, ps_noedit, 1);
  dictionary_appendsym(d, ps_toolbarid, ps_filepreferenceswindow);
  return d;
}

t_object *newPatcher(t_symbol *title) {
  t_dictionary *d = patcherAttributes(title);
  if (!d) return nullptr;
  t_atom a;
  atom_setobj(&a, d);
  // Made outside whatever patcher is being built now.
  t_object *building = ps_pound_P->s_thing;
  ps_pound_P->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 1, &a));
  ps_pound_P->s_thing = building;
  freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, ps_enablehscroll, 0);
  object_attr_setlong(p, ps_enablevscroll, 0);
  return p;
}

t_object *newViewer(t_object *patcher) {
  t_dictionary *wrapper = dictionary_new();
  t_dictionary *box = dictionary_new();
  if (!wrapper || !box) {
    if (wrapper) freeobject(reinterpret_cast<t_object *>(wrapper));
    if (box) freeobject(reinterpret_cast<t_object *>(box));
    return nullptr;
  }
  t_atom rect[4];
  atom_setfloat(&rect[0], 0);
  atom_setfloat(&rect[1], 0);
  atom_setfloat(&rect[2], kWindowRect.width);
  atom_setfloat(&rect[3], kWindowRect.height);
  dictionary_appendsym(box, ps_zelclass, ps_fpviewer);
  dictionary_appendatoms(box, ps_patching_rect, 4, rect);
  dictionary_appendsym(box, ps_fontname, systemfontsym());
  dictionary_appendfloat(box, ps_fontsize, 14);
  dictionary_appendfloat(box, ps_rowheight, 22);
  dictionary_appenddictionary(wrapper, ps_box, reinterpret_cast<t_object *>(box));
  t_object *made = newobject_fromdictionary(patcher, wrapper);
  freeobject(reinterpret_cast<t_object *>(wrapper));
  return made;
}

void buildWindow(t_filepreferences *x) {
  x->patcher = newPatcher(x->title);
  if (!x->patcher) return;
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  t_object *box = newViewer(x->patcher);
  t_fpviewer *v = viewerCast(box);
  if (!v) {
    object_error(&x->ob, "could not make fpviewer");
    return;
  }
  x->viewer = box;
  object_attr_setobj(box, ps_owner, &x->ob);
  fpviewer_builddataview(v, x->showincludeincollective != 0);
  object_attach_byptr_register(x, box, ps_nobox);
}

t_object *firstView(t_filepreferences *x) { return x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr; }

t_object *dataview(t_filepreferences *x) {
  t_fpviewer *v = viewerCast(x->viewer);
  return v ? v->dv : nullptr;
}

// ---- rows

void addRow(t_filepreferences *x, t_object *dv, long slot) {
  void *row = slotRow(slot);
  jdataview_addrow(dv, row);
  jdataview_enablerow(dv, row, slotReadOnly(x, slot) ? 0 : 1);
  jdataview_showrow(dv, row);
  if (x->owner) jdataview_enablecell(dv, ps_recursive, row, (slotFlags(x, slot) & PATH_SLOT_COLLECTIVE) ? 0 : 1);
}

std::vector<long> rowSlots(t_object *dv) {
  std::vector<long> out;
  t_atom_long n = 0;
  void **rows = jdataview_section_getallrows(dv, jdataview_getnthsection(dv, 0), &n);
  for (t_atom_long i = 0; rows && i < n; ++i) out.push_back(rowSlot(rows[i]));
  sysmem_freeptr(rows);
  return out;
}

// The selected slots of the window's view, in row order.
std::vector<long> selectedSlots(t_filepreferences *x) {
  std::vector<long> out;
  t_object *dv = dataview(x);
  void **rows = dv ? jdataview_getselectedrowsforview(dv, nullptr) : nullptr;
  for (void **r = rows; r && *r; ++r) out.push_back(rowSlot(*r));
  sysmem_freeptr(rows);
  return out;
}

// ---- commands

t_zel_err addPath(t_filepreferences *x, t_symbol *, long, t_atom *, t_atom *) {
  const long slot = slotCount(x) + 1;
  if (x->owner) {
    object_method(x->owner, ps_pathslot_addslot, arg(slot), nullptr, arg(1), nullptr);
    if (x->patcher) updatePaths(x);
    return KERR_NONE;
  }
  char name[64];
  std::snprintf(name, sizeof name, "userpath_%ld", slot);
  storeAppSlot(slot, Slot{gensym(name), none(), PATH_SLOT_SUBFOLDERS});
  afterEdit(x);
  return KERR_NONE;
}

void removeAppSlot(t_filepreferences *x, long slot) {
  Slot s = appSlot(slot);
  leaveSearchPath(s.path);
  if (slot == path_getprefsize(PATH_PREF_SEARCH)) {
    if (t_object *dv = dataview(x)) jdataview_deleterow(dv, slotRow(slot));
    storeAppSlot(slot, Slot{none(), none(), 0});
  } else {
    s.path = none();
    storeAppSlot(slot, s);
    if (t_object *dv = dataview(x)) jdataview_redrawrow(dv, slotRow(slot));
  }
}

t_zel_err removePath(t_filepreferences *x, t_symbol *, long, t_atom *, t_atom *) {
  std::vector<long> slots = selectedSlots(x);
  // From the last: a provider renumbers the slots after the one removed.
  std::sort(slots.rbegin(), slots.rend());
  for (long slot : slots) {
    if (slotReadOnly(x, slot)) continue;
    if (x->owner) {
      object_method(x->owner, ps_pathslot_removeslot, arg(slot));
      if (x->patcher) updatePaths(x);
    } else {
      removeAppSlot(x, slot);
    }
  }
  if (!x->owner) afterEdit(x);
  return KERR_NONE;
}

t_zel_err listPaths(t_filepreferences *x, t_symbol *, long, t_atom *, t_atom *) {
  std::unique_ptr<char, void (*)(char *)> block(nullptr, [](char *p) { sysmem_freeptr(p); });
  t_handle handle = nullptr;
  const char *text = nullptr;
  if (x->owner) {
    block.reset(static_cast<char *>(object_method(x->owner, ps_pathslot_listpaths)));
    text = block.get();
  } else {
    auto **list = reinterpret_cast<t_pathlink **>(ps___pathlist_search__->s_thing);
    handle = path_tobuffer(list ? *list : nullptr);
    text = handle ? *handle : nullptr;
  }
  if (t_object *editor = static_cast<t_object *>(object_new(ps_nobox, ps_jed, (void *)nullptr, (void *)0))) {
    object_method(editor, ps_settext, (void *)(text ? text : ""), ps_utf_8);
    object_attr_setsym(editor, ps_title, gensym_tr("Path List"));
  }
  if (handle) sysmem_freehandle(handle);
  return KERR_NONE;
}

t_zel_err revealInFinder(t_filepreferences *x, t_symbol *, long, t_atom *, t_atom *) {
  for (long slot : selectedSlots(x)) {
    t_symbol *path = slotPath(x, slot);
    if (emptyPath(path)) continue;
    char native[MAX_PATH_CHARS], name[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (path_nameconform(path->s_name, native, PATH_STYLE_NATIVE, PATH_TYPE_NATIVE) != 0) continue;
    if (path_frompathname(native, &folder, name) != 0 || !folder) continue;
    auto *workspace = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
    if (!workspace) continue;
    object_method(workspace, ps_revealinfinder, arg(folder), name);
    freeobject(workspace);
  }
  return KERR_NONE;
}

long alwaysEnabled(t_filepreferences *, t_symbol *) { return 1; }
long removeEnabled(t_filepreferences *x, t_symbol *) {
  const std::vector<long> slots = selectedSlots(x);
  return !slots.empty() && !slotReadOnly(x, slots.front()) ? 1 : 0;
}
long listEnabled(t_filepreferences *x, t_symbol *) { return slotCount(x) >= 1 ? 1 : 0; }
long revealEnabled(t_filepreferences *x, t_symbol *) { return selectedSlots(x).empty() ? 0 : 1; }

// ---- messages

void *updateCommand(t_filepreferences *x, t_symbol *command, t_atom_long *flag) {
  if (flag) *flag = 1;
  return reinterpret_cast<void *>(static_cast<t_ptr_int>(object_commandenabled(x, command)));
}

void refreshCommands(t_filepreferences *x) {
  t_object *view = firstView(x);
  if (!view) return;
  object_method(view, ps_commandupdate);
  // The toolbar's buttons ask their enable functions again.
  if (zgetfn(view, ps_invalidatetoolbar)) object_method(view, ps_invalidatetoolbar);
}

void doShow(t_filepreferences *x) {
  if (!x->patcher) buildWindow(x);
  if (!x->patcher) return;
  object_method(x->patcher, ps_vis);
  t_object *view = firstView(x);
  if (view) object_attr_setobj(view, ps_owner, &x->ob);
  updatePaths(x);
  if (view) object_method(view, ps_commandupdate);
}

void forgetPatcher(t_filepreferences *x) {
  if (x->viewer) object_detach_byptr(x, x->viewer);
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->viewer = x->patcher = nullptr;
}

t_zel_err notify(t_filepreferences *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (!sender || (msg != ps_free && msg != ps_willfree)) return KERR_NONE;
  if (sender == x->patcher) {
    object_notify(x, ps_wclose, nullptr);
    forgetPatcher(x);
  } else if (sender == x->viewer) {
    object_detach_byptr(x, x->viewer);
    x->viewer = nullptr;
  }
  return KERR_NONE;
}

void *newWindow(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_filepreferences *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->patcher = x->viewer = nullptr;
  x->owner = argc > 0 && argv && atom_gettype(argv) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  x->title = gensym_tr("File Preferences");
  x->showincludeincollective = 0;
  // Registered, so that a creator can attach and hear "wclose".
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

void freeWindow(t_filepreferences *x) {
  t_object *p = x->patcher;
  forgetPatcher(x);
  if (p) freeobject(p);
  if (g_application == x) g_application = nullptr;
  object_unregister(x);
}

void initWindowClass() {
  t_class *c = class_new("filepreferences", asMethod(newWindow), asMethod(freeWindow), sizeof(t_filepreferences),
                         nullptr, atomtype_gimme, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  zel::class_addupdatecommand(c, updateCommand);
  cant(refreshCommands, "refreshcommands");
  cant(doShow, "doshow");
  class_addcommand(c, asMethod(addPath), asMethod(alwaysEnabled), nullptr, "addpath");
  class_addcommand(c, asMethod(removePath), asMethod(removeEnabled), nullptr, "removepath");
  class_addcommand(c, asMethod(listPaths), asMethod(listEnabled), nullptr, "listpaths");
  class_addcommand(c, asMethod(revealInFinder), asMethod(revealEnabled), nullptr, "revealinfinder");
  class_addattr(c,
                attr_offset_new("owner", ps_object, 0x200, nullptr, nullptr, (long)offsetof(t_filepreferences, owner)));
  class_addattr(c, attr_offset_new("title", ps_symbol, 0, nullptr, nullptr, (long)offsetof(t_filepreferences, title)));
  class_addattr(c, attr_offset_new("showincludeincollective", ps_char, 0x200, nullptr, nullptr,
                                   (long)offsetof(t_filepreferences, showincludeincollective)));
  class_attr_addattr_parse(c, "showincludeincollective", "default", ps_char, 0, "0");
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace

t_filepreferences *windowCast(t_object *x) {
  return x && g_class && object_class(x) == g_class ? reinterpret_cast<t_filepreferences *>(x) : nullptr;
}

// ---- the slot store

long slotCount(t_filepreferences *x) {
  if (x->owner)
    return std::max(0L,
                    static_cast<long>(reinterpret_cast<t_ptr_int>(object_method(x->owner, ps_pathslot_getprefsize))));
  return path_getprefsize(PATH_PREF_SEARCH);
}

bool slotReadOnly(t_filepreferences *x, long slot) {
  if (x->owner) return ask(x->owner, "pathslot_isreadonly", slot) != 0;
  return slot <= kReadOnlySlots;
}

t_symbol *slotName(t_filepreferences *x, long slot) {
  if (!x->owner) return appSlot(slot).name;
  t_symbol *name = nullptr;
  object_method(x->owner, ps_pathslot_getname, arg(slot), &name);
  return name ? name : ps_;
}

t_symbol *slotPath(t_filepreferences *x, long slot) {
  if (!x->owner) return appSlot(slot).path;
  t_symbol *path = nullptr;
  object_method(x->owner, ps_pathslot_getpath, arg(slot), &path);
  return emptyPath(path) ? none() : path;
}

long slotFlags(t_filepreferences *x, long slot, bool *written) {
  if (written) *written = true;
  if (!x->owner) return appSlot(slot).flags;
  // A value no provider writes tells whether it wrote one.
  constexpr long kUnwritten = -0x7fff;
  long flags = kUnwritten;
  object_method(x->owner, ps_pathslot_getflags, arg(slot), &flags);
  if (flags != kUnwritten) return flags;
  if (written) *written = false;
  return 0;
}

bool slotValid(t_filepreferences *x, long slot) {
  if (!x->owner || !zgetfn(x->owner, ps_pathslot_isvalid)) return true;
  return ask(x->owner, "pathslot_isvalid", slot) != 0;
}

bool setSlotName(t_filepreferences *x, long slot, t_symbol *name) {
  if (slot < 1 || slotReadOnly(x, slot)) return false;
  if (!name) name = ps_;
  if (x->owner) {
    object_method(x->owner, ps_pathslot_setname, arg(slot), name);
    return true;
  }
  Slot s = appSlot(slot);
  s.name = name;
  storeAppSlot(slot, s);
  return true;
}

bool setSlotPath(t_filepreferences *x, long slot, t_symbol *path) {
  if (slot < 1 || slotReadOnly(x, slot)) return false;
  if (emptyPath(path)) path = none();
  if (x->owner) {
    object_method(x->owner, ps_pathslot_setpath, arg(slot), path);
    return true;
  }
  Slot s = appSlot(slot);
  if (path != s.path) {
    leaveSearchPath(s.path);
    joinSearchPath(path, s.flags);
  }
  s.path = path;
  storeAppSlot(slot, s);
  return true;
}

bool setSlotFlags(t_filepreferences *x, long slot, long flags) {
  if (slot < 1 || slotReadOnly(x, slot)) return false;
  if (x->owner) {
    object_method(x->owner, ps_pathslot_setflags, arg(slot), arg(flags));
    return true;
  }
  Slot s = appSlot(slot);
  if (flags != s.flags && !emptyPath(s.path)) {
    leaveSearchPath(s.path);
    joinSearchPath(s.path, flags);
  }
  s.flags = flags;
  storeAppSlot(slot, s);
  return true;
}

// ---- rows

void updatePaths(t_filepreferences *x) {
  t_object *dv = dataview(x);
  if (!dv) return;
  const long count = slotCount(x);
  const std::vector<long> rows = rowSlots(dv);
  const std::set<long> shown(rows.begin(), rows.end());
  for (long slot : rows)
    if (slot > count) jdataview_deleterow(dv, slotRow(slot));
  // What stays may hold other slots' contents now (a provider renumbers).
  for (long slot : rows)
    if (slot <= count) jdataview_redrawrow(dv, slotRow(slot));
  for (long slot = 1; slot <= count; ++slot)
    if (!shown.count(slot)) addRow(x, dv, slot);
}

void afterEdit(t_filepreferences *x) {
  // The path layer's update call refreshes only the application's window.
  if (x->patcher && (x->owner || x != g_application)) updatePaths(x);
}

t_object *applicationWindow() { return g_application ? &g_application->ob : nullptr; }

t_object *patcherOf(t_object *window) {
  t_filepreferences *x = windowCast(window);
  return x ? x->patcher : nullptr;
}

t_object *viewerOf(t_object *window) {
  t_filepreferences *x = windowCast(window);
  return x ? x->viewer : nullptr;
}

t_object *dataviewOf(t_object *window) {
  t_filepreferences *x = windowCast(window);
  return x ? dataview(x) : nullptr;
}

void zel_filepreferences(t_object *, t_symbol *, long, t_atom *) {
  if (!zel::app::commands::editorEdition() || !g_class) return;
  if (!g_application)
    g_application = static_cast<t_filepreferences *>(object_new_typed(ps_nobox, ps_filepreferences, 0, nullptr));
  if (g_application) doShow(g_application);
}

}  // namespace zel::app::filepreferences

extern "C" {

void filepreferences_initclass(void) {
  using namespace zel::app::filepreferences;
  if (!g_class) initWindowClass();
  fpviewer_initclass();
}

void filepreferences_update(void) {
  using namespace zel::app::filepreferences;
  if (g_application && g_application->patcher) updatePaths(g_application);
}

}  // extern "C"
