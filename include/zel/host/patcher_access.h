// The patcher library's model as the rest of the program reads and writes
// it: which objects are boxes, patchers and cords, a patcher's lists and the
// settings the editor and the canvas keep on it, and a cord's ends, paint
// state and drawing block. The records stay the library's own
// (zel/host/jpatcher_record.h and its kin, patcher/ only): everything here
// takes the object. Never included by plug-ins. Main thread only.
#pragma once

#include <atomic>
#include <string>

#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/host/object.h"
#include "zel/jgraphics.h"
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

// How the patcher's cords are drawn, fixed when it is made.
struct CordStyle {
  bool outlined = true;
  double curve = 0.3;
  double width = 3.0;
  double outlinewidth = 0.5;
  double contrast = 0.4;
};
// false (and style untouched) for a non-patcher.
bool cordStyleOf(t_object *patcher, CordStyle &style);
// The default colours the patcher holds for its cords: signal cords
// (multichannel or not), matrix cords and every other cord; false for a
// non-patcher.
enum class CordKind { plain, signal, multichannel, matrix };
bool defaultCordColourOf(t_object *patcher, CordKind kind, t_jrgba &colour);

// ---- cords

// The drawing state, kept by the view layer in a block of the cord's own,
// made when the cord is first drawn, routed or animated: the cords of a
// loaded patcher have none until a view shows them.
struct CordDrawing {
  void *paths[2];          // the cached path and stroked path
  double curveused;        // curve amount the cached path was built with
  t_atom_long curvedused;  // 1 when it was built curved
  double bounds[4];        // the cached path's bounds, margin included
  void *routedata;         // obstacle lists while routing
  void *animation;         // the running animation record, or null
};

// The largest inlet or outlet index a saved cord may make a placeholder
// grow to: a damaged document could otherwise ask for any number.
constexpr t_atom_long kMaxPlaceholderIndex = 4096;

bool isCord(t_object *x);
// The cord's drawing state to read: all zero while it has none (or for a
// non-cord).
const CordDrawing &cordDrawingOf(t_object *cord);
// The same to write, made on first use; null without memory or for a non-cord.
CordDrawing *cordDrawingFor(t_object *cord);

// What the cords' paint reads of a cord on every paint, in one call; false
// (and facts untouched) for a non-cord.
struct CordPaintFacts {
  void *paintfn = nullptr;
  t_object *patcher = nullptr;
  bool hasSource = false, hasDestination = false;
  long probecounter = 0;
  bool editactive = false;
  const CordDrawing *drawing = nullptr;  // all zero while it has none
};
bool cordPaintFactsOf(t_object *cord, CordPaintFacts &facts);

// The fields as they are (0 or null for a non-cord); the setters change the
// field alone and tell no one.
t_object *cordPatcherOf(t_object *cord);
// The boxes at its ends, null while an end is loose, and their indexes.
t_object *cordSourceOf(t_object *cord);
t_object *cordDestinationOf(t_object *cord);
t_atom_long cordInletNumOf(t_object *cord);
// Fixes a loose end: the source box and its outlet, or the destination box
// and its inlet, before the cord is plugged in.
void setCordSource(t_object *cord, t_object *box, t_atom_long outlet);
void setCordDestination(t_object *cord, t_object *box, t_atom_long inlet);
bool cordConnected(t_object *cord);
// The cord's ends in the kernel: the outlet it leaves and the inlet it enters.
void *cordOutletOf(t_object *cord);
t_object *cordInletOf(t_object *cord);
// The mid-points, count (x, y) pairs, null while there are none.
t_atom_long cordMidCount(t_object *cord);
double *cordMidPoints(t_object *cord);
// The paint-method record the view layer chose, null for base painting,
// and the type the cord asks to be painted as ("defpaintmethod").
void *cordPaintFnOf(t_object *cord);
void setCordPaintFn(t_object *cord, void *fn);
t_symbol *cordPaintMethodOf(t_object *cord);
void setCordPaintMethod(t_object *cord, t_symbol *type);
// Its colour when it has one of its own rather than its patcher's.
bool cordOwnColour(t_object *cord);
t_jrgba cordColourOf(t_object *cord);
// Whether its ends are being dragged.
bool cordEditActive(t_object *cord);
// The value probe: whether one is open and its stripe phase, 0..31.
bool cordProbing(t_object *cord);
void setCordProbing(t_object *cord, bool on);
long cordProbeCounter(t_object *cord);
void setCordProbeCounter(t_object *cord, long counter);
// Whether it pulses to show a message passing.
bool cordPulsating(t_object *cord);
void setCordPulsating(t_object *cord, bool on);
// The serial of the last message it carried.
t_atom_long cordMessageMarkOf(t_object *cord);
// Its watch tap, the watchpoint's id and flags.
t_object *cordWiretapOf(t_object *cord);
void setCordWiretap(t_object *cord, t_object *tap);
t_atom_long cordWatchpointIdOf(t_object *cord);
void setCordWatchpointId(t_object *cord, t_atom_long id);
t_atom_ulong cordWatchpointFlagsOf(t_object *cord);
void setCordWatchpointFlags(t_object *cord, t_atom_ulong flags);

}  // namespace zel::patcher

extern "C" {
// Stores the text of the atoms as the whole text typed for a first word.
void substitute_set(t_symbol *name, long argc, t_atom *argv);
}
