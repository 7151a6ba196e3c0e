// The editing side of the patcher document class, added when the class
// registers: the "dirty" reading of a patcher tree, the toolbar set and the
// per-patcher toolbar changes with their saved form, scripting messages
// that need a view (held until one exists), progress forwarding, the new
// untitled patcher and the look-up of an open patcher file.

#include "patcheredit/jpatcher_editor.h"

#include <cstring>
#include <vector>

#include "zel/host/patcher_access.h"
#include "patcheredit/jpatchercontroller.h"
#include "zel/class_registration.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_names.h"
#include "zel/loadbang.h"
#include "zel/jwind.h"
#include "zel/object_attr.h"
#include "zel/parameter.h"
#include "zel/zelcore_interface.h"

namespace zel::patcheredit {
namespace {

// Null and an object of another class both give null, so one test of the result covers both. The
// handlers below get an untyped object and pass it through here first.
t_object *patcherOf(t_object *o) { return o && object_classname(o) == ps_jpatcher ? o : nullptr; }

// A patcher with no view list and one whose list is empty both give null, since an index past the
// end of a linklist yields null.
t_object *firstView(t_object *x) {
  t_linklist *views = zel::patcher::viewsOf(x);
  return views ? static_cast<t_object *>(linklist_getindex(views, 0)) : nullptr;
}

// A message kept for the first view, replayed by the document model when
// the patcher first shows.
void holdForView(t_object *x, t_symbol *msg, long ac, t_atom *av) {
  t_object *inv = invocation_new(x, msg, ac, av);
  if (!inv) return;
  t_linklist **pending = zel::patcher::pendingInvocationsSlot(x);
  if (!pending) return;
  // The list is made with the first held message. Appending keeps the messages in the order they
  // arrived.
  if (!*pending) *pending = linklist_new();
  linklist_append(*pending, inv);
}

// ---- dirty

long visitDirty(t_object *patcher, void *found) {
  t_object *p = patcherOf(patcher);
  // A patcher without a controller counts as unchanged. The flag is only ever set to true, so an
  // unchanged patcher visited afterwards cannot undo an earlier find.
  if (p && jpatcher_get_controller(p) && jpatchercontroller_haschanges(jpatcher_get_controller(p))) {
    *static_cast<bool *>(found) = true;
    return 1;
  }
  return 0;
}

// Nothing is stored for this attribute: each read walks the tree again through
// jpatcher_editor_isdirty. atom_alloc provides room for one atom when the caller brings none.
t_zel_err dirtyGet(t_object *patcher, t_object *, long *ac, t_atom **av) {
  char allocated = 0;
  if (!ac || !av || atom_alloc(ac, av, &allocated) != KERR_NONE) return KERR_GENERIC;
  atom_setlong(*av, jpatcher_editor_isdirty(patcher));
  return KERR_NONE;
}

// Reports success and drops the value, so code that writes the attribute gets no error and the
// computed reading stays the only source.
t_zel_err ignoreSet(t_object *, t_object *, long, t_atom *) { return KERR_NONE; }

// ---- the toolbar set

t_zel_err toolbaridGet(t_object *patcher, t_object *, long *ac, t_atom **av) {
  char allocated = 0;
  if (!ac || !av || atom_alloc(ac, av, &allocated) != KERR_NONE) return KERR_GENERIC;
  atom_setsym(*av, zel::patcher::toolbarIdOf(patcher));
  return KERR_NONE;
}

t_zel_err toolbaridSet(t_object *patcher, t_object *, long ac, t_atom *av) {
  t_object *x = patcherOf(patcher);
  if (!x || ac < 1 || !av) return KERR_GENERIC;
  t_symbol *id = atom_getsym(av);
  // Symbols are unique per string, so comparing pointers compares names. Setting the same id again
  // ends here, with no notification and no change to the status bar.
  if (id == zel::patcher::toolbarIdOf(x)) return KERR_NONE;
  zel::patcher::setToolbarId(x, id);
  // A window without its own toolbar set shows no status bar unless chosen.
  if ((!id || id == ps_) && zel::patcher::statusBarVisible(x) == 2) zel::patcher::setStatusBarVisible(x, 0);
  // Sent last, so a listener that reads the patcher back finds both the new id and the adjusted
  // status bar.
  jpatcher_patchernotify(x, ps_toolbarid);
  return KERR_NONE;
}

// Lists are made on first need, so a patcher without toolbar changes keeps null slots. Code that
// only reads must test the slot instead of calling this, or it would create empty lists.
t_linklist *listOf(t_linklist **slot) {
  if (!*slot) {
    *slot = linklist_new();
    linklist_flags(*slot, ownflag_reference);  // symbols are not freed
  }
  return *slot;
}

// Takes the item out of one list when it is there, else adds it to the other.
void moveToolbarItem(t_object *x, t_symbol *item, t_linklist **from, t_linklist **to) {
  if (!x || !item) return;
  // Undoing an opposite change comes before recording a new one. With "grid" in the additions, a
  // first exclude only takes it out of them, which returns it to the toolbar set's own state; a
  // second exclude finds nothing there and appends it to the exclusions.
  if (*from && linklist_objptr2index(*from, item) >= 0) {
    linklist_chuckobject(*from, item);
    return;
  }
  linklist_append(listOf(to), item);
}

void excludeToolbarItem(t_object *patcher, t_symbol *item) {
  t_object *x = patcherOf(patcher);
  if (x) moveToolbarItem(x, item, zel::patcher::toolbarAdditionsSlot(x), zel::patcher::toolbarExclusionsSlot(x));
}

// The mirror of excludeToolbarItem: the same two slots with their roles swapped, so an include
// first cancels an earlier exclusion.
void includeToolbarItem(t_object *patcher, t_symbol *item) {
  t_object *x = patcherOf(patcher);
  if (x) moveToolbarItem(x, item, zel::patcher::toolbarExclusionsSlot(x), zel::patcher::toolbarAdditionsSlot(x));
}

void appendList(t_dictionary *d, const char *key, t_linklist *list) {
  const long n = list ? (long)linklist_getsize(list) : 0;
  // An empty or missing list writes no key at all, so a patcher without changes adds nothing to
  // its saved form.
  if (n == 0) return;
  std::vector<t_atom> atoms(n);
  for (long i = 0; i < n; ++i) atom_setsym(&atoms[i], static_cast<t_symbol *>(linklist_getindex(list, i)));
  dictionary_appendatoms(d, gensym(key), n, atoms.data());
}

void readList(t_dictionary *d, const char *key, t_linklist **slot) {
  long n = 0;
  t_atom *atoms = nullptr;
  // A missing key leaves the slot untouched, null included. Entries that are not symbols are
  // skipped, and the rest are appended after whatever the list already holds.
  if (dictionary_getatoms(d, gensym(key), &n, &atoms) != KERR_NONE) return;
  for (long i = 0; i < n; ++i)
    if (atom_gettype(&atoms[i]) == atomtype_sym) linklist_append(listOf(slot), atom_getsym(&atoms[i]));
}

// ---- progress and scripting

void startProgress(t_object *patcher, t_object *box, double *value) {
  t_object *x = patcherOf(patcher);
  if (!x || !zel::patcher::viewsOf(x)) return;
  // The loop needs no count because the index past the last view yields null. Views whose class
  // has no such method are passed over, and the value is handed on as a pointer, not read here.
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(zel::patcher::viewsOf(x), i)); ++i)
    if (zgetfn(v, ps_startprogress)) object_method(v, ps_startprogress, box, value);
}

void stopProgress(t_object *patcher, t_object *box) {
  t_object *x = patcherOf(patcher);
  if (!x || !zel::patcher::viewsOf(x)) return;
  for (long i = 0; auto *v = static_cast<t_object *>(linklist_getindex(zel::patcher::viewsOf(x), i)); ++i)
    if (zgetfn(v, ps_stopprogress)) object_method(v, ps_stopprogress, box);
}

long nothing(t_object *) { return 0; }
// Accepts the message and does nothing, so that sending it finds a handler.
void setUndoRedoPos(t_object *, long) {}

void objectName(t_object *, t_symbol *, long ac, t_atom *av) {
  if (ac < 1 || atom_gettype(av) != atomtype_sym) return;
  // The receiving patcher plays no part: the name goes to the box this symbol currently points at.
  // The isnogood test guards against a pointer to an object that has already been freed.
  t_object *newest = static_cast<t_object *>(ps_g_zel_newest_box->s_thing);
  if (newest && !object_isnogood(newest)) jbox_set_varname(newest, atom_getsym(av));
}

void selectBox(t_object *patcher, t_symbol *, long ac, t_atom *av) {
  t_object *x = patcherOf(patcher);
  // A box, or the id a request held for the first view names it by.
  t_object *box = x && ac > 0 ? jpatcher_boxfromatom(x, av) : nullptr;
  if (!box) return;
  if (t_object *view = firstView(x)) {
    object_method(view, ps_begineditbox, box);
    t_atom range[2];
    atom_setlong(range, 0);
    atom_setlong(range + 1, -1);
    object_method_typed(view, ps_seteditboxhighlightedregion, 2, range, nullptr);
    return;
  }
  // The request is held with the box's id instead of its pointer, because the box may be gone
  // before a view exists. On replay this method looks the id up again and drops the request if no
  // box is found.
  t_atom id;
  atom_setsym(&id, jbox_get_id(box));
  holdForView(x, ps_selectbox, 1, &id);
}

void windowMessage(t_object *patcher, t_symbol *, long ac, t_atom *av) {
  t_object *x = patcherOf(patcher);
  if (!x || ac < 1 || atom_gettype(av) != atomtype_sym) return;
  t_symbol *word = atom_getsym(av);
  // Handled by the patcher itself, with or without a view, so it is neither forwarded nor held.
  // Without a number after it the message has no effect.
  if (word == ps_linecount) {
    if (ac > 1) zel::patcher::setLineCount(x, atom_getlong(av + 1));
    return;
  }
  // The view's "window" is private: sender, count and atoms.
  if (t_object *view = firstView(x)) {
    // An untyped call passes pointer-sized arguments, so the count is widened through t_ptr_int
    // first.
    object_method(view, ps_window, x, (void *)(t_ptr_int)ac, av);
    return;
  }
  holdForView(x, ps_window, ac, av);
  // The message itself waits for a view, but this part takes effect at once. The scan starts after
  // the first word: in "window flags nogrow" the atom at index 1 matches and both bars are hidden,
  // provided the patcher has arguments.
  for (long i = 1; i < ac; ++i)
    if (zel::patcher::hasArguments(x) && atom_gettype(av + i) == atomtype_sym && atom_getsym(av + i) == ps_nogrow) {
      zel::patcher::setStatusBarVisible(x, 0);
      zel::patcher::setToolbarVisible(x, 0);
    }
}

void doSelect(t_object *patcher, t_symbol *, long, t_atom *) {
  t_object *w = jwind_gettopwindow();
  t_object *view = w ? jwind_getassoc(w) : nullptr;
  // This runs later than the request, so the top window is looked up now and must be active. The
  // next test then checks that it shows this very patcher; otherwise nothing is selected.
  if (!view || object_attr_getlong(w, ps_active) == 0) return;
  if (object_attr_getobj(view, ps_patcher) == patcher && zgetfn(view, ps_select))
    object_method(view, ps_select);
}

// defer_low puts the call at the back of the main thread's queue, so events already waiting there
// run before the top window is examined.
void selectLater(t_object *patcher) { defer_low(patcher, zel::asMethod(doSelect), nullptr, 0, nullptr); }

void registerEditor(t_class *c) {
  t_object *dirty = attribute_new("dirty", ps_char, zel_target_flags_get() & 4 ? 514 : 0, zel::asMethod(dirtyGet),
                                  zel::asMethod(ignoreSet));
  class_addattr(c, dirty);
  class_attr_addattr_format(c, "dirty", "invisible", ps_long, 0, "l", (t_atom_long)1);
  t_object *toolbarid =
      attribute_new("toolbarid", ps_symbol, 0, zel::asMethod(toolbaridGet), zel::asMethod(toolbaridSet));
  class_addattr(c, toolbarid);
  class_attr_addattr_format(c, "toolbarid", "invisible", ps_long, 0, "l", (t_atom_long)1);
  class_attr_addattr_parse(c, "toolbarid", "label", ps_symbol, 0, "\"Toolbar ID\"");
  class_attr_addattr_parse(c, "toolbarid", "category", ps_symbol, 0, "View");
  // Methods marked atomtype_cant take plain C arguments with no type checking and cannot be
  // reached by a message typed in a patcher. Their signatures must match what C callers pass.
  class_addmethod(c, zel::asMethod(excludeToolbarItem), "excludetoolbaritem", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(includeToolbarItem), "includetoolbaritem", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(nothing), "buildtohandle", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(startProgress), "startprogress", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(stopProgress), "stopprogress", atomtype_cant, 0);
  class_addmethod(c, zel::asMethod(setUndoRedoPos), "setundoredopos", atomtype_long, 0);
  class_addmethod(c, zel::asMethod(objectName), "objectname", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(selectBox), "selectbox", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(windowMessage), "window", atomtype_gimme, 0);
  class_addmethod(c, zel::asMethod(selectLater), "select", 0);
  jpatcher_editor_addboxed(c);
}

// The initialiser runs when the program or library holding this code is loaded, which is how
// registerEditor gets hooked in without a setup call. The bool exists only to carry it.
const bool g_hooked = [] {
  register_class_registration_hook("jpatcher", registerEditor);
  return true;
}();

// ---- open files

struct OpenFile {
  const char *name;
  // Zero means any folder will do.
  short path;
  t_object *found;
};

long matchOpenFile(t_object *, void *arg, t_object *window) {
  auto *want = static_cast<OpenFile *>(arg);
  t_object *view = jwind_getassoc(window);
  auto *p = view ? patcherOf(static_cast<t_object *>(object_attr_getobj(view, ps_patcher))) : nullptr;
  t_symbol *file = zel::patcher::fileNameOf(p);
  // A patcher that sits in a box is passed over, so only top-level ones match. The name comparison
  // is exact, case included.
  if (!p || jpatcher_get_box(p) || !file || std::strcmp(file->s_name, want->name) != 0) return 0;
  // With a wanted path of 5, a patcher of the same name at path 7 is refused; with 0 it is
  // accepted.
  if (want->path != 0 && zel::patcher::pathOf(p) != want->path) return 0;
  want->found = p;
  return 1;
}

}  // namespace
}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

long jpatcher_editor_isdirty(t_object *patcher) {
  t_object *x = patcherOf(patcher);
  // A patcher that cannot be saved, or that belongs to a collective, reads as unchanged whatever
  // its controllers say, and the tree is not walked.
  if (!x || !zel::patcher::canSave(x) || zel::patcher::inCollective(x)) return 0;
  bool found = false;
  jpatcher_traverse_flags(x, visitDirty, &found, nullptr, 1);
  return found ? 1 : 0;
}

void jpatcher_toolbarmods_appendtodictionary(t_object *patcher, t_object *d) {
  t_object *x = patcherOf(patcher);
  if (!x || !d) return;
  appendList(reinterpret_cast<t_dictionary *>(d), "toolbaradditions", *zel::patcher::toolbarAdditionsSlot(x));
  appendList(reinterpret_cast<t_dictionary *>(d), "toolbarexclusions", *zel::patcher::toolbarExclusionsSlot(x));
}

// Reads the two keys that jpatcher_toolbarmods_appendtodictionary writes. Entries are added to the
// existing lists and do not replace them.
void jpatcher_toolbarmods_fromdictionary(t_object *patcher, t_object *d) {
  t_object *x = patcherOf(patcher);
  if (!x || !d) return;
  readList(reinterpret_cast<t_dictionary *>(d), "toolbaradditions", zel::patcher::toolbarAdditionsSlot(x));
  readList(reinterpret_cast<t_dictionary *>(d), "toolbarexclusions", zel::patcher::toolbarExclusionsSlot(x));
}

long jpatcher_toolbarmods_contains(t_object *patcher, long additions, t_symbol *item) {
  t_object *x = patcherOf(patcher);
  t_linklist **slot = additions ? zel::patcher::toolbarAdditionsSlot(x) : zel::patcher::toolbarExclusionsSlot(x);
  t_linklist *list = slot ? *slot : nullptr;
  return list && item && linklist_objptr2index(list, item) >= 0 ? 1 : 0;
}

t_object *jpatcher_newdefault(void) {
  t_object *p = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jpatcher, 0, nullptr));
  if (!p) return nullptr;
  // The title and the unlocked state are set before the patcher is made visible, so its window
  // first appears with both. The loadbang follows once it is showing.
  object_attr_setsym(p, ps_name, jwind_nextuntitled());
  object_attr_setchar(p, ps_locked, 0);
  object_method(p, ps_vis);
  loadbang_patcher(p);
  return p;
}

// Entries 3 ("control_fg") and 13 ("contrast_frame") of the host colours.
void jpatcher_register_zft_colorlink(t_class *c) {
  if (!c) return;
  const struct {
    const char *attr;
    long entry;
  } links[] = {{"default_plcolor", 3}, {"locked_iocolor", 13}, {"unlocked_iocolor", 13}};
  for (const auto &link : links) {
    const char *colour = trelo_default_dynamic_color_string(link.entry);
    // Each link is skipped on its own when the host has no such colour or the class lacks the
    // attribute, so the attributes must be on the class before this call.
    if (!colour || !*colour || !class_attr_get(c, gensym(link.attr))) continue;
    class_attr_addattr_parse(c, link.attr, "dynamiccolor_default", ps_symbol, 0, colour);
    zelcore_class_attr_dynamiccolor_init(c, link.attr, 2);
  }
}

// The box's "bgmode": 1 keeps the patcher's colour, 2 takes the box's
// "bgcolor", anything else keeps it transparent.
void jpatcher_bgcolor_override(t_object *patcher, t_jrgba *colour) {
  t_object *box = patcher && colour ? jpatcher_get_box(patcher) : nullptr;
  // The colour is both input and output: without a box, or with the box's view hidden, the
  // caller's value stays as it was.
  if (!box || !object_attr_getlong(box, ps_viewvisibility)) return;
  const t_atom_long mode = object_attr_getlong(box, ps_bgmode);
  if (mode == 1) return;
  if (mode == 2) {
    // The read goes into a copy, so a failed read cannot leave the caller with a half-written
    // colour.
    t_jrgba boxColour = *colour;
    if (object_attr_getcolor(box, ps_bgcolor, &boxColour) == KERR_NONE) *colour = boxColour;
    return;
  }
  // Only alpha changes: 0.2, 0.4, 0.6, 1 becomes 0.2, 0.4, 0.6, 0.
  colour->alpha = 0;
}

t_object *jpatcher_windowalreadyopen(const char *filename, short path) {
  if (!filename) return nullptr;
  OpenFile want{filename, path, nullptr};
  // The search goes through windows, so a patcher that is loaded but has no window is not found
  // and the result is null.
  jwind_iterate(nullptr, matchOpenFile, &want);
  return want.found;
}

}  // extern "C"
