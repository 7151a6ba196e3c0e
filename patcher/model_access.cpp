// The model's accessors for the rest of the program (zel/host/patcher_access.h):
// each reads or writes one field of the record behind the object.
#include "patcher/jpatchline_internal.h"
#include "zel/host/jbox_record.h"
#include "zel/host/jpatcher_record.h"
#include "zel/host/jpatchline_record.h"
#include "zel/host/patcher_access.h"

namespace zel::patcher {

namespace {
const CordDrawing kNoDrawing{};

// A field as it is, its zero for a non-patcher; a field set, nothing for one.
template <typename M>
M field(t_object *patcher, M Patcher::*member) {
  // The member pointer picks the field, so one check of the object serves all the one-line getters
  // below. The zero is M{}: null for pointers, 0 for numbers.
  const Patcher *x = asPatcher(patcher);
  return x ? x->*member : M{};
}
template <typename M, typename V>
void put(t_object *patcher, M Patcher::*member, V v) {
  // The cast converts the value to the field's own type, so callers may pass a wider integer than
  // the record stores.
  if (Patcher *x = asPatcher(patcher)) x->*member = static_cast<M>(v);
}
// The cord x is, as asPatchline answers, the class read in place: the
// cords' paint asks a dozen fields of every cord it paints.
Patchline *cordRecord(t_object *x) {
  t_class *c = patchlineClass();
  // The order of the tests matters: null first, then that the cord class exists, then the magic
  // number that marks a live object, and only then the class. Reading the class of something
  // without the magic number would follow a meaningless pointer.
  return x && c && x->o_magic == OBJECT_MAGIC && zel::classOf(x) == c ? reinterpret_cast<Patchline *>(x) : nullptr;
}
template <typename M, typename V>
void putCord(t_object *cord, M Patchline::*member, V v) {
  // An object that is not a cord is ignored without a sign, so a caller that needs to know must
  // ask isCord.
  if (Patchline *x = cordRecord(cord)) x->*member = static_cast<M>(v);
}
template <typename M>
M cordField(t_object *cord, M Patchline::*member) {
  const Patchline *x = cordRecord(cord);
  // The fallback can equal a real value: cordInletNumOf answers 0 both for inlet 0 and for an
  // object that is no cord.
  return x ? x->*member : M{};
}
}  // namespace

bool boxLayoutDeferred(t_object *box) {
  const Box *b = asBox(box);
  // Tests one bit of the state word; a null result from asBox gives false.
  return b && (b->state & kStateLayoutDeferred);
}

// Hands out the patcher's own list, not a copy, so changes made through it are changes to the
// patcher. Null is the answer for a non-patcher as well as for a patcher whose list is not set.
// The three functions after it work alike.
t_linklist *boxesOf(t_object *patcher) {
  const Patcher *x = asPatcher(patcher);
  return x ? x->boxes : nullptr;
}
t_linklist *linesOf(t_object *patcher) {
  const Patcher *x = asPatcher(patcher);
  return x ? x->lines : nullptr;
}
t_linklist *viewsOf(t_object *patcher) {
  const Patcher *x = asPatcher(patcher);
  return x ? x->views : nullptr;
}
t_linklist *boxListenersOf(t_object *patcher) {
  const Patcher *x = asPatcher(patcher);
  return x ? x->boxlisteners : nullptr;
}
// Converts the object to its record and passes on to the overload that takes a Patcher, which does
// the walking.
long eachBox(t_object *patcher, long (*fn)(t_jbox *box, void *arg), void *arg) {
  return eachBox(asPatcher(patcher), fn, arg);
}
t_object *nextBox(t_object *patcher, t_object *box) {
  Patcher *x = asPatcher(patcher);
  // The list is tested too, so a patcher without one answers null, just as a non-patcher does.
  return x && x->boxes ? boxlist::next(x, box) : nullptr;
}
void setHoldingBox(t_object *patcher, t_object *box) { setHoldingBox(asPatcher(patcher), box); }
void addVisibleViews(t_object *patcher, long delta) {
  // Added atomically, so counts from several threads are not lost; delta is negative when views go
  // away. Other code must use these two functions and not the plain field, or the guarantee is
  // gone.
  if (Patcher *x = asPatcher(patcher)) __atomic_add_fetch(&x->visibleviews, delta, __ATOMIC_SEQ_CST);
}
long visibleViews(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  // The atomic load pairs with the addition in addVisibleViews. The value may be out of date as
  // soon as it is returned, so use it as a snapshot.
  return x ? (long)__atomic_load_n(&x->visibleviews, __ATOMIC_SEQ_CST) : 0;
}

// The getters from here on read the field through field(), without running an attribute getter.
// The bool ones turn any nonzero flag or non-null pointer into true and answer false for a
// non-patcher.
t_object *assocOf(t_object *patcher) { return field(patcher, &Patcher::assoc); }
t_symbol *fileNameOf(t_object *patcher) { return field(patcher, &Patcher::filename); }
short pathOf(t_object *patcher) { return field(patcher, &Patcher::path); }
t_symbol *classNamespaceOf(t_object *patcher) { return field(patcher, &Patcher::classnamespace); }
bool inCollective(t_object *patcher) { return field(patcher, &Patcher::collective) != nullptr; }
bool isAbstraction(t_object *patcher) { return field(patcher, &Patcher::abstraction) != 0; }
bool editedAbstraction(t_object *patcher) { return field(patcher, &Patcher::editedabstraction) != 0; }
// False also for an object that is no patcher, so false alone does not prove that a patcher
// refuses saving.
bool canSave(t_object *patcher) { return field(patcher, &Patcher::cansave) != 0; }
bool lockedFlag(t_object *patcher) { return field(patcher, &Patcher::locked) != 0; }
bool noEditFlag(t_object *patcher) { return field(patcher, &Patcher::noedit) != 0; }
bool bgLockedFlag(t_object *patcher) { return field(patcher, &Patcher::bglocked) != 0; }
bool hasArguments(t_object *patcher) { return field(patcher, &Patcher::argv) != nullptr; }
bool imported(t_object *patcher) { return field(patcher, &Patcher::imported) != 0; }
t_symbol *sourceFileNameOf(t_object *patcher) { return field(patcher, &Patcher::sourcefilename); }
bool outletsDisabled(t_object *patcher) { return field(patcher, &Patcher::outletsdisabled) != 0; }
bool workspaceDisabled(t_object *patcher) { return field(patcher, &Patcher::workspacedisabled) != 0; }
t_symbol *toolbarIdOf(t_object *patcher) { return field(patcher, &Patcher::toolbarid); }
char statusBarVisible(t_object *patcher) { return field(patcher, &Patcher::statusbarvisible); }
t_object *tabOf(t_object *patcher) { return field(patcher, &Patcher::tab); }
t_linklist *tabsOf(t_object *patcher) { return field(patcher, &Patcher::tabs); }
bool showRootOnTab(t_object *patcher) { return field(patcher, &Patcher::showrootpatcherontab) != 0; }
// The setters from here on store the value and do nothing else: no attribute setter runs and no
// client is told. A caller that wants views to follow must see to that itself.
void setPath(t_object *patcher, short v) { put(patcher, &Patcher::path, v); }
// The bool is stored as exactly 1 or 0, here and in the other flag setters.
void setEditedAbstraction(t_object *patcher, bool v) { put(patcher, &Patcher::editedabstraction, v ? 1 : 0); }
void setLockedFlag(t_object *patcher, bool v) { put(patcher, &Patcher::locked, v ? 1 : 0); }
void setLineCount(t_object *patcher, t_atom_long v) { put(patcher, &Patcher::linecount, v); }
void setOutletsDisabled(t_object *patcher, bool v) { put(patcher, &Patcher::outletsdisabled, v ? 1 : 0); }
void setWorkspaceDisabled(t_object *patcher, bool v) { put(patcher, &Patcher::workspacedisabled, v ? 1 : 0); }
void setToolbarId(t_object *patcher, t_symbol *v) { put(patcher, &Patcher::toolbarid, v); }
void setStatusBarVisible(t_object *patcher, char v) { put(patcher, &Patcher::statusbarvisible, v); }
void setToolbarVisible(t_object *patcher, char v) { put(patcher, &Patcher::toolbarvisible, v); }
void setTab(t_object *patcher, t_object *v) { put(patcher, &Patcher::tab, v); }
// Stores the pointer alone; a list held before is neither freed nor emptied here, so the caller
// must deal with it first.
void setTabs(t_object *patcher, t_linklist *v) { put(patcher, &Patcher::tabs, v); }
void setShowRootOnTab(t_object *patcher, bool v) { put(patcher, &Patcher::showrootpatcherontab, v ? 1 : 0); }

// Gives the address of the field instead of its value, so the caller can create, replace or clear
// the list in place. The address points into the patcher's record and must not be kept beyond the
// patcher's life. Check for null before following it; the list it leads to may be null as well.
t_linklist **toolbarAdditionsSlot(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? &x->toolbaradditions : nullptr;
}
t_linklist **toolbarExclusionsSlot(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? &x->toolbarexclusions : nullptr;
}
t_linklist **pendingInvocationsSlot(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? &x->pendinginvocations : nullptr;
}

// Copies the five drawing settings in one go, after a single check of the object. On false, style
// is untouched and keeps whatever the caller put there.
bool cordStyleOf(t_object *patcher, CordStyle &style) {
  const Patcher *x = asPatcher(patcher);
  if (!x) return false;
  style.outlined = x->outlinedcords != 0;
  style.curve = x->curveamount;
  style.width = x->cordwidth;
  style.outlinewidth = x->outlinewidth;
  style.contrast = x->outlinecontrast;
  return true;
}
// Picks the patcher's default colour for one kind of cord. For a non-patcher the result is false
// and colour keeps its value, so a caller can preset a fallback.
bool defaultCordColourOf(t_object *patcher, CordKind kind, t_jrgba &colour) {
  const Patcher *x = asPatcher(patcher);
  if (!x) return false;
  switch (kind) {
    case CordKind::signal:
      colour = x->default_sigplcolor;
      break;
    case CordKind::multichannel:
      colour = x->default_multichannelplcolor;
      break;
    case CordKind::matrix:
      colour = x->default_matrixplcolor;
      break;
    case CordKind::plain:
      colour = x->default_plcolor;
      break;
  }
  return true;
}

bool isCord(t_object *x) { return cordRecord(x) != nullptr; }
// Read-only view of the cord's drawing data. The reference is into data kept for the cord, or to
// the shared empty value, so it must not outlive the cord.
const CordDrawing &cordDrawingOf(t_object *cord) {
  const Patchline *x = cordRecord(cord);
  return x ? drawingOf(x) : kNoDrawing;
}
// The writable counterpart of cordDrawingOf. It answers null for a non-cord instead of the shared
// empty value, which must stay unchanged.
CordDrawing *cordDrawingFor(t_object *cord) {
  Patchline *x = cordRecord(cord);
  return x ? drawingFor(x) : nullptr;
}
// Gathers what painting needs with one check of the object instead of one for each field. On
// false, facts is left as it was.
bool cordPaintFactsOf(t_object *cord, CordPaintFacts &facts) {
  const Patchline *x = cordRecord(cord);
  if (!x) return false;
  facts.paintfn = x->paintfn;
  facts.patcher = x->patcher;
  facts.hasSource = x->box1 != nullptr;
  facts.hasDestination = x->box2 != nullptr;
  facts.probecounter = x->probecounter;
  facts.editactive = x->editactive != 0;
  // A borrowed address, not a copy: facts is good only while the cord lives and its drawing data
  // stays in place.
  facts.drawing = &drawingOf(x);
  return true;
}
t_object *cordPatcherOf(t_object *cord) { return cordField(cord, &Patchline::patcher); }
t_object *cordSourceOf(t_object *cord) { return cordField(cord, &Patchline::box1); }
t_object *cordDestinationOf(t_object *cord) { return cordField(cord, &Patchline::box2); }
t_atom_long cordInletNumOf(t_object *cord) { return cordField(cord, &Patchline::inletnum); }
// Box and outlet number are set together, since the start point is worked out from the pair.
// Nothing else follows: the kernel connection, the trail and the cached paths stay as they are, so
// the caller must bring those up to date.
void setCordSource(t_object *cord, t_object *box, t_atom_long outlet) {
  if (Patchline *x = cordRecord(cord)) {
    x->box1 = box;
    x->outletnum = outlet;
  }
}
void setCordDestination(t_object *cord, t_object *box, t_atom_long inlet) {
  if (Patchline *x = cordRecord(cord)) {
    x->box2 = box;
    x->inletnum = inlet;
  }
}
bool cordConnected(t_object *cord) { return cordField(cord, &Patchline::connected) != 0; }
void *cordOutletOf(t_object *cord) { return cordField(cord, &Patchline::outlet); }
t_object *cordInletOf(t_object *cord) { return cordField(cord, &Patchline::inlet); }
// Counts the points stored in the trail. On a cord with a loose end this includes the point that
// stands for that end.
t_atom_long cordMidCount(t_object *cord) {
  const Patchline *x = cordRecord(cord);
  return x && x->trail ? x->trail->count : 0;
}
// Points straight into the trail as x, y pairs: a count of 3 means six doubles. The pointer goes
// stale when the block is replaced, as jpatchline_insertsegment and jpatchline_settrail may do.
// Writing through it neither snaps the points nor tells the views.
double *cordMidPoints(t_object *cord) {
  Patchline *x = cordRecord(cord);
  return x && x->trail && x->trail->count > 0 ? x->trail->points() : nullptr;
}
void *cordPaintFnOf(t_object *cord) { return cordField(cord, &Patchline::paintfn); }
// Stores the function pointer alone; the paint method's name is a separate field, set by
// setCordPaintMethod.
void setCordPaintFn(t_object *cord, void *fn) { putCord(cord, &Patchline::paintfn, fn); }
t_symbol *cordPaintMethodOf(t_object *cord) { return cordField(cord, &Patchline::paintmethod); }
void setCordPaintMethod(t_object *cord, t_symbol *type) { putCord(cord, &Patchline::paintmethod, type); }
bool cordOwnColour(t_object *cord) { return cordField(cord, &Patchline::owncolor) != 0; }
// For a non-cord all four components are 0, which is fully transparent black. Ask cordOwnColour as
// well to learn whether the cord's own-colour flag is set.
t_jrgba cordColourOf(t_object *cord) { return cordField(cord, &Patchline::color); }
bool cordEditActive(t_object *cord) { return cordField(cord, &Patchline::editactive) != 0; }
bool cordProbing(t_object *cord) { return cordField(cord, &Patchline::probing) != 0; }
void setCordProbing(t_object *cord, bool on) { putCord(cord, &Patchline::probing, on ? 1 : 0); }
long cordProbeCounter(t_object *cord) { return cordField(cord, &Patchline::probecounter); }
void setCordProbeCounter(t_object *cord, long counter) { putCord(cord, &Patchline::probecounter, counter); }
bool cordPulsating(t_object *cord) { return cordField(cord, &Patchline::pulsate) != 0; }
void setCordPulsating(t_object *cord, bool on) { putCord(cord, &Patchline::pulsate, on ? 1 : 0); }
t_atom_long cordMessageMarkOf(t_object *cord) { return cordField(cord, &Patchline::messagemark); }
t_object *cordWiretapOf(t_object *cord) { return cordField(cord, &Patchline::wiretap); }
// Stores the pointer without touching a wiretap held before, so releasing the old one is the
// caller's affair.
void setCordWiretap(t_object *cord, t_object *tap) { putCord(cord, &Patchline::wiretap, tap); }
t_atom_long cordWatchpointIdOf(t_object *cord) { return cordField(cord, &Patchline::wpid); }
void setCordWatchpointId(t_object *cord, t_atom_long id) { putCord(cord, &Patchline::wpid, id); }
t_atom_ulong cordWatchpointFlagsOf(t_object *cord) { return cordField(cord, &Patchline::wpflags); }
// The watchpoint's id and flags are separate fields; setting one leaves the other as it was, so a
// caller changing both must make both calls.
void setCordWatchpointFlags(t_object *cord, t_atom_ulong flags) { putCord(cord, &Patchline::wpflags, flags); }

}  // namespace zel::patcher
