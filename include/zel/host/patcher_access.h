// The patcher library's model as the rest of the program reads and writes
// it: which objects are boxes, patchers and cords, a patcher's lists and the
// settings the editor and the canvas keep on it, and a cord's ends. The records stay the library's own
// (zel/host/jpatcher_record.h and its kin, patcher/ only): everything here
// takes the object. Never included by plug-ins. Main thread only.
#pragma once

#include <atomic>
#include <string>

#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/object.h"
#include "zel/jbox.h"
#include "zel/linklist.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/zel_types.h"

namespace zel::patcher {

namespace detail {
// The box class answered last on any thread: a class once set up as a box
// class stays one, so a match needs no further look.
extern std::atomic<t_class *> g_lastBoxClass;
// Whether the class was set up as a box class, remembered per thread.
bool isBoxClassAsked(t_class *c);
// The patcher class, once jpatcher_initclass has made it.
extern t_class *g_patcherClass;
}  // namespace detail

// The name of an attribute object, or null.
inline t_symbol *attrName(t_object *attr) { return attr ? reinterpret_cast<t_attribute *>(attr)->name : nullptr; }

// ---- boxes

// The box of x when x's class was set up by jbox_initclass, else null.
// Asked some sixty times per box made: inline, the class read in place (null
// for an object without methods).
inline t_jbox *asBox(t_object *x) {
  t_class *c = zel::classOf(x);
  // Every box class is set up as a user-interface class first.
  if (!c || x->o_magic != OBJECT_MAGIC || !(c->flags & CLASS_FLAG_UI)) return nullptr;
  return c == detail::g_lastBoxClass.load(std::memory_order_relaxed) || detail::isBoxClassAsked(c)
             ? reinterpret_cast<t_jbox *>(x)
             : nullptr;
}
inline t_jbox *asBox(void *x) { return asBox(static_cast<t_object *>(x)); }
// The rectangle a view shows of the box, read in place for callers that
// hold the box list's lock; every other caller asks jbox_rectname_for_view.
inline const double *rectShown(const t_jbox *b, bool presentationView) {
  return presentationView && b->presentation ? b->presentation_rect : b->patching_rect;
}
// Box flags given to jbox_initclass for the class (0 for a class that has none).
t_atom_ulong boxClassFlags(t_class *c);
// The text of the box: its text field's, else its text atoms as text.
std::string boxText(t_jbox *b);
// Whether the box put its layout off until it is ready (false for a non-box).
bool boxLayoutDeferred(t_object *box);

// ---- patchers

// Whether x is a patcher. Inline, the class read in place (false for an
// object without methods).
inline bool isPatcher(t_object *x) {
  t_class *c = detail::g_patcherClass;
  return x && c && x->o_magic == OBJECT_MAGIC && zel::classOf(x) == c;
}

// The patcher's lists, null for a non-patcher or while it has none: its
// boxes (back-most first), cords (newest first), views and box listeners.
// Read them; the patcher alone adds and removes.
t_linklist *boxesOf(t_object *patcher);
t_linklist *linesOf(t_object *patcher);
t_linklist *viewsOf(t_object *patcher);
t_linklist *boxListenersOf(t_object *patcher);
// Walks the boxes: non-zero from fn stops and is returned. The list's walk
// guard keeps a box freed by fn from invalidating the walk.
long eachBox(t_object *patcher, long (*fn)(t_jbox *box, void *arg), void *arg);
// The box after box in the list (emptied elements skipped), or null.
t_object *nextBox(t_object *patcher, t_object *box);
// Puts the patcher into a box and watches the box, so that a freed box is
// never answered as the patcher's (null clears both).
void setHoldingBox(t_object *patcher, t_object *box);
// The number of views shown on screen, changed from any thread.
void addVisibleViews(t_object *patcher, long delta);
long visibleViews(t_object *patcher);

// The fields as they are, without the attribute machinery (0 or null for a
// non-patcher); the setters change the field alone and tell no one.
t_object *assocOf(t_object *patcher);
t_symbol *fileNameOf(t_object *patcher);
short pathOf(t_object *patcher);
void setPath(t_object *patcher, short path);
t_symbol *classNamespaceOf(t_object *patcher);
// Whether the patcher was loaded from a collective.
bool inCollective(t_object *patcher);
bool isAbstraction(t_object *patcher);
bool editedAbstraction(t_object *patcher);
void setEditedAbstraction(t_object *patcher, bool edited);
bool canSave(t_object *patcher);
// The locked flag; the setter does not relock the views.
bool lockedFlag(t_object *patcher);
void setLockedFlag(t_object *patcher, bool locked);
bool noEditFlag(t_object *patcher);
bool bgLockedFlag(t_object *patcher);
// Whether the patcher was made with creation arguments.
bool hasArguments(t_object *patcher);
void setLineCount(t_object *patcher, t_atom_long count);
// Whether the patcher was read from another program's file, and that file.
bool imported(t_object *patcher);
t_symbol *sourceFileNameOf(t_object *patcher);
bool outletsDisabled(t_object *patcher);
void setOutletsDisabled(t_object *patcher, bool disabled);
bool workspaceDisabled(t_object *patcher);
void setWorkspaceDisabled(t_object *patcher, bool disabled);

// The window's toolbar and status bar: the toolbar's id, the status bar's
// and toolbar's visibility (0 hidden, 1 shown, 2 as the toolbar decides).
t_symbol *toolbarIdOf(t_object *patcher);
void setToolbarId(t_object *patcher, t_symbol *id);
char statusBarVisible(t_object *patcher);
void setStatusBarVisible(t_object *patcher, char visible);
void setToolbarVisible(t_object *patcher, char visible);
// The editor's lists kept on the patcher, made on first use by their
// owner: the toolbar's additions and exclusions (symbols) and the
// invocations held until a view shows. Null for a non-patcher.
t_linklist **toolbarAdditionsSlot(t_object *patcher);
t_linklist **toolbarExclusionsSlot(t_object *patcher);
t_linklist **pendingInvocationsSlot(t_object *patcher);

// The tabs of the patcher's window: its own tab entry, the entries shown
// (box order, referenced) and whether the root patcher shows as a tab.
t_object *tabOf(t_object *patcher);
void setTab(t_object *patcher, t_object *tab);
t_linklist *tabsOf(t_object *patcher);
void setTabs(t_object *patcher, t_linklist *tabs);
bool showRootOnTab(t_object *patcher);
void setShowRootOnTab(t_object *patcher, bool on);

// ---- cords

bool isCord(t_object *x);
// The cord's ends in the kernel, null for a non-cord: the outlet it leaves
// and the inlet it enters.
void *cordOutletOf(t_object *cord);
t_object *cordInletOf(t_object *cord);

}  // namespace zel::patcher

extern "C" {
// Stores the text of the atoms as the whole text typed for a first word.
void substitute_set(t_symbol *name, long argc, t_atom *argv);
}
