// The view's attributes: registration, and the accessors that compute their
// value from the canvas, the frame, the owner or the patcher.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jmonitor.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "zel/zel_core.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::patcherview {
namespace {

using zel::asMethod;
namespace nb = neighbours;

// Closes the attribute to setting by both routes. Rows that carry it have no setter, apart from
// bgcolor, whose setter refuses.
constexpr long kReadOnly = attrflag_set_closed | attrflag_user_set_closed;

// Asking the attribute for its own name lets one getter or setter serve several rows of the table.
t_symbol *nameOf(t_object *attr) { return static_cast<t_symbol *>(object_method(attr, ps_getname)); }

// Room for n atoms in the getter's answer: the caller's array when it is
// big enough, else a new one. Null when n is 0 or nothing can be had.
t_atom *room(long n, long *ac, t_atom **av) {
  // The answer helpers turn any null from here into KERR_OUTOFMEM, so a null ac or av is reported
  // that way too.
  if (!ac || !av) return nullptr;
  // Null here means an empty answer, not a failure. A caller whose n can be 0 must test n as well,
  // as selectedlinesGet does.
  if (n == 0) {
    *ac = 0;
    return nullptr;
  }
  char made = 0;
  if (atom_alloc_array(n, ac, av, &made) != KERR_NONE) return nullptr;
  *ac = n;
  return *av;
}

// A null object still fills one atom, so the asker gets a count of 1 holding null, not an empty
// list.
t_zel_err answerObject(long *ac, t_atom **av, void *o) {
  t_atom *a = room(1, ac, av);
  if (!a) return KERR_OUTOFMEM;
  atom_setobj(a, o);
  return KERR_NONE;
}

t_zel_err answerLong(long *ac, t_atom **av, t_atom_long v) {
  t_atom *a = room(1, ac, av);
  if (!a) return KERR_OUTOFMEM;
  atom_setlong(a, v);
  return KERR_NONE;
}

// The four values go out in the order x, y, width, height.
t_zel_err answerRect(long *ac, t_atom **av, const double r[4]) {
  t_atom *a = room(4, ac, av);
  if (!a) return KERR_OUTOFMEM;
  for (int i = 0; i < 4; ++i) atom_setfloat(a + i, r[i]);
  return KERR_NONE;
}

bool ownerHasAttr(t_patcherview *x, t_symbol *name) { return x->owner && object_attr_get(x->owner, name); }

// ---- the selection, the edited box, the font target

BoxComponent *editedBoxView(t_patcherview *x) {
  // The edited box is asked of the outermost canvas, so a nested view reports the edit held there
  // and not one of its own. Null means no canvas or no edit under way.
  PatcherComponent *outer = outermostCanvas(x);
  return outer ? outer->getCurrentEditBox() : nullptr;
}

// Serves two attributes. Under the name selectedboxes it is the plain selection, which the owner
// may answer instead; under fonttarget it skips the owner and must end with some object, the
// patcher if no box is selected.
t_zel_err selectedboxesAs(t_patcherview *x, t_symbol *name, long *ac, t_atom **av) {
  if (!ac || !av) return KERR_GENERIC;
  const bool font = name == ps_fonttarget;
  // The owner's result is final here, errors included; there is no second try on the canvas as
  // ownerOrPatcherGet makes on the patcher.
  if (!font && ownerHasAttr(x, name)) return object_attr_getvalueof(x->owner, name, ac, av);
  t_zel_err err = KERR_NONE;
  // While mapping is enabled the selection is hidden: selectedboxes answers empty with an error,
  // and fonttarget goes on to the patcher.
  if (x->ismappingenabled) {
    *ac = 0;
    err = KERR_GENERIC;
  } else if (x->canvas) {
    // The canvas hands over a list that this function must free, so each way out of this branch
    // calls sysmem_freeptr.
    long n = 0;
    t_atom *list = nullptr;
    x->canvas->getSelectedBoxes(&n, &list);
    // Unlike room, this refuses a caller's array that is too small instead of replacing it: with 3
    // boxes selected and room for 2, the answer is KERR_GENERIC and nothing is copied.
    if (*ac != 0 && *av && *ac < n) {
      sysmem_freeptr(list);
      return KERR_GENERIC;
    }
    if (n > 0) {
      if (*ac == 0 || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(n * (long)sizeof(t_atom)));
        if (!*av) {
          sysmem_freeptr(list);
          return KERR_OUTOFMEM;
        }
      }
      std::memcpy(*av, list, (size_t)n * sizeof(t_atom));
    }
    *ac = n;
    sysmem_freeptr(list);
  } else {
    *ac = 0;
  }
  // With no box selected the patcher takes the font. The error set in the mapping branch is
  // dropped for this name, since an empty selection is no failure here.
  if (font && *ac == 0) return answerObject(ac, av, x->patcher);
  return font ? KERR_NONE : err;
}

t_zel_err selectedboxesGet(t_patcherview *x, t_object *attr, long *ac, t_atom **av) {
  return selectedboxesAs(x, nameOf(attr), ac, av);
}

// The selection lives in the canvas, so without one there is nothing to set and the call fails.
t_zel_err selectedboxesSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (!x->canvas) return KERR_GENERIC;
  x->canvas->setSelectedBoxes(ac, av);
  return KERR_NONE;
}

t_zel_err selectedlinesGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  if (!x->canvas || !ac || !av) return KERR_GENERIC;
  long n = 0;
  t_atom *list = nullptr;
  // As with the boxes, the list belongs to this function: it is copied into the answer and then
  // freed, also when room found no memory.
  x->canvas->getSelectedLines(&n, &list);
  t_atom *a = room(n, ac, av);
  if (a) std::memcpy(a, list, (size_t)n * sizeof(t_atom));
  sysmem_freeptr(list);
  // room gives null for an empty list as well, so only a null with n above 0 counts as out of
  // memory.
  return n && !a ? KERR_OUTOFMEM : KERR_NONE;
}

t_zel_err selectedlinesSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (!x->canvas) return KERR_GENERIC;
  x->canvas->setSelectedLines(ac, av);
  return KERR_NONE;
}

// With no box being edited the answer is zero atoms and success, unlike topviewGet, which answers
// one null atom.
t_zel_err editboxGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  BoxComponent *b = editedBoxView(x);
  if (b && b->getObject()) return answerObject(ac, av, b->getObject());
  if (ac) *ac = 0;
  return KERR_NONE;
}

// The font target is looked for in three steps: the box being edited, then the selected boxes,
// then the patcher.
t_zel_err fonttargetGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  if (editedBoxView(x)) return editboxGet(x, nullptr, ac, av);
  return selectedboxesAs(x, ps_fonttarget, ac, av);
}

t_zel_err topviewGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  PatcherComponent *outer = outermostCanvas(x);
  return answerObject(ac, av, outer ? outer->getView() : nullptr);
}

// ---- titles

t_zel_err titleGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_atom *a = nullptr;
  // The owner's title comes first, then the one stored in the view, then the text computed from
  // the patcher. An owner that has the attribute but returns a null symbol falls through to the
  // next step.
  if (x->owner && object_attr_get(x->owner, ps_title)) {
    if (t_symbol *t = object_attr_getsym(x->owner, ps_title)) {
      if (!(a = room(1, ac, av))) return KERR_OUTOFMEM;
      atom_setsym(a, t);
      return KERR_NONE;
    }
  }
  if (x->title) {
    if (!(a = room(1, ac, av))) return KERR_OUTOFMEM;
    atom_setsym(a, x->title);
    return KERR_NONE;
  }
  // The computed text is not stored in x->title. It is built afresh for each request, so it
  // follows later changes to the patcher's title or the view's lock.
  if (!(a = room(1, ac, av))) return KERR_OUTOFMEM;
  atom_setsym(a, gensym(patcherview_title_text(x).c_str()));
  return KERR_NONE;
}

t_zel_err titleoverrideGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_atom_long v;
  // The order of the tests matters: an owner that enables the proxy icon forces 0 even if it also
  // has a title attribute. The patcher's own explicit title is asked about last.
  if (x->owner && zgetfn(x->owner, ps_enableproxyicon) && object_method(x->owner, ps_enableproxyicon))
    v = 0;
  else if (ownerHasAttr(x, ps_title))
    v = 1;
  else if (x->title)
    v = 1;
  else
    v = pvlinks::patcher_windowtitle(x->patcher).isExplicit ? 1 : 0;
  return answerLong(ac, av, v);
}

// The owner's answer for a name, else the patcher's.
t_zel_err ownerOrPatcherGet(t_patcherview *x, t_object *attr, long *ac, t_atom **av) {
  t_symbol *name = nameOf(attr);
  // An owner that has the attribute but fails to answer does not end the search; the patcher is
  // asked next, and its result is returned.
  if (ownerHasAttr(x, name) && object_attr_getvalueof(x->owner, name, ac, av) == KERR_NONE) return KERR_NONE;
  return object_attr_getvalueof(x->patcher, name, ac, av);
}

// Follows the same path as the getter, so a value is read back from where it was written: the
// owner if it accepts the flag, else the patcher.
t_zel_err dirtySet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  if (ownerHasAttr(x, ps_dirty) && object_attr_setvalueof(x->owner, ps_dirty, ac, av) == KERR_NONE)
    return KERR_NONE;
  return object_attr_setvalueof(x->patcher, ps_dirty, ac, av);
}

// ---- the shown view, its background

t_patcherview *shownView(t_patcherview *x) {
  // A view outside a frame stands for itself. A frame that shows no view gives null, which the
  // callers must check.
  if (!x->frame) return x;
  t_object *v = pvlinks::frame_shownview(x->frame);
  return v ? reinterpret_cast<t_patcherview *>(v) : nullptr;
}

t_zel_err bgcolorGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_patcherview *shown = x->patcher ? shownView(x) : nullptr;
  if (!shown || !shown->patcher) return KERR_GENERIC;
  // Both the patcher and the lock state come from the shown view, not from x. If x is unlocked but
  // its frame shows a locked view, the answer is that view's locked_bgcolor.
  return object_attr_getvalueof(shown->patcher, shown->locked ? ps_locked_bgcolor : ps_editing_bgcolor, ac, av);
}

t_zel_err transparentbgGet(t_patcherview *x, t_object *attr, long *ac, t_atom **av) {
  t_patcherview *shown = x->patcher ? shownView(x) : nullptr;
  if (!shown || !shown->patcher) return KERR_GENERIC;
  return object_attr_getvalueof(shown->patcher, nameOf(attr), ac, av);
}

// Setter for rows that must not be written. Naming it in the row keeps the kernel's default store
// from reaching a field such as drawercontroller.
t_zel_err refuse(t_patcherview *, t_object *, long, t_atom *) { return KERR_GENERIC; }

// ---- modes

// The editor edition lets the lock change after creation; with the
// run-time bit set the view keeps the lock it took at creation.
t_zel_err lockedSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  // Success is returned although nothing changes, so a caller that must know reads the attribute
  // back.
  if (zel_target_flags_get() & 0x10) return KERR_NONE;
  // Any nonzero value becomes 1, so setting 5 on a view already locked counts as no change and
  // skips the refresh.
  const char v = atom_getlong(av) != 0;
  if (v == x->locked) return KERR_NONE;
  // Stored before the refresh calls, so whatever they read from the view is the new state.
  x->locked = v;
  if (x->canvas) {
    // The edit is ended first, before content visibility and the selections are brought up to date
    // for the new lock. It is ended on the outermost canvas, which is where editedBoxView finds
    // it.
    if (PatcherComponent *outer = outermostCanvas(x)) outer->endEditBox();
    x->canvas->updateVisibilityOfContent(true);
    x->canvas->getSelectedBoxSet().updateSelectionForView();
    x->canvas->getSelectedLineSet().updateSelectionForView();
    if (auto *content = x->canvas->getContentComponent()) content->repaint();
    if (auto *vp = x->canvas->getViewport()) vp->repaint();
  }
  // Runs for a view without a canvas too, but not when the lock stayed as it was.
  commandUpdate(x);
  return KERR_NONE;
}

// Neither the field nor the old value is looked at here; both belong to the two functions called,
// which run even when the view is already in the wanted state.
t_zel_err visibleSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  if (atom_getlong(av))
    patcherview_dovisible(x, 1);
  else
    patcherview_doinvis(x);
  return KERR_NONE;
}

// The raw number is passed on, not reduced to 0 or 1, and the field itself is left to
// patcherview_setpresentation.
t_zel_err presentationSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  patcherview_setpresentation(x, atom_getlong(av));
  return KERR_NONE;
}

t_zel_err zoomGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_atom *a = room(1, ac, av);
  if (!a) return KERR_OUTOFMEM;
  // Without a canvas the factor reads as 1.0, though zoomSet fails in that state.
  atom_setfloat(a, x->canvas ? x->canvas->getZoomFactor() : 1.0);
  return KERR_NONE;
}

// The canvas refuses a factor that would make its transform singular.
t_zel_err zoomSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av || !x->canvas) return KERR_GENERIC;
  return x->canvas->ZoomTo(atom_getfloat(av)) ? KERR_NONE : KERR_GENERIC;
}

t_zel_err nextviewGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  // The answer is one atom even when next_view returns null, so a walk over the views ends on a
  // null object, not on an empty list.
  return answerObject(ac, av, pvlinks::next_view(x->patcher, &x->ob));
}

t_zel_err viewownswindowGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  // All three must hold: the view is marked as owning its window, there is a window, and that
  // window is of the class jwind.
  return answerLong(ac, av, x->ownswindow && x->window && object_classname(x->window) == ps_jwind ? 1 : 0);
}

t_zel_err ownerSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  // Only the pointer is stored. Setting null detaches the owner, and the title, name, file and
  // dirty accessors then answer from the view or its patcher.
  x->owner = static_cast<t_object *>(atom_getobj(av));
  return KERR_NONE;
}

// Only a single integer atom: a float 1.0 is refused.
t_zel_err scrollSet(t_patcherview *x, t_object *attr, long ac, t_atom *av) {
  if (ac != 1 || !av || atom_gettype(av) != atomtype_long) return KERR_GENERIC;
  t_symbol *name = nameOf(attr);
  const char v = atom_getlong(av) != 0;
  // Four rows share this setter, and two names stand for each field: enablehscroll and
  // hashorizscroll both write enablehscroll. Any other name is taken as vertical.
  if (name == ps_enablehscroll || name == ps_hashorizscroll)
    x->enablehscroll = v;
  else
    x->enablevscroll = v;
  // Both fields are brought to 0 or 1, not just the one set, because both are handed to the
  // viewport.
  x->enablehscroll = x->enablehscroll != 0;
  x->enablevscroll = x->enablevscroll != 0;
  // JUCE takes the vertical flag first, then the horizontal. The two false arguments stop
  // scrolling in a direction whose bar is hidden. Without a canvas the values are only stored.
  if (x->canvas)
    if (auto *vp = x->canvas->getViewport()) vp->setScrollBarsShown(x->enablevscroll, x->enablehscroll, false, false);
  return KERR_NONE;
}

t_zel_err gridSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  const char v = atom_getlong(av) != 0;
  // An unchanged value returns early and saves the repaint of the whole content.
  if (v == x->grid) return KERR_NONE;
  x->grid = v;
  if (x->canvas)
    if (auto *content = x->canvas->getContentComponent()) content->repaint();
  return KERR_NONE;
}

t_zel_err toolbaridGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_atom *a = room(1, ac, av);
  if (!a) return KERR_OUTOFMEM;
  // An id that was never set is answered with ps_, so the atom does not carry a null symbol.
  atom_setsym(a, x->toolbarid ? x->toolbarid : ps_);
  return KERR_NONE;
}

t_zel_err toolbaridSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  t_symbol *previous = x->toolbarid;
  x->toolbarid = atom_getsym(av);
  // The frame is told only if an earlier id was replaced by a different one while its toolbars
  // show. Giving the first id is silent. Symbols are interned, so comparing pointers is enough.
  if (previous && previous != x->toolbarid && x->toolbarvisible && x->frame) pvlinks::frame_toolbarsChanged(x->frame);
  return KERR_NONE;
}

t_zel_err toolbarvisibleSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  // A full-screen kiosk window keeps its toolbars as they are.
  if (auto *kiosk = juce::Desktop::getInstance().getKioskModeComponent())
    if (x->canvas && (kiosk == x->canvas || kiosk->isParentOf(x->canvas))) return KERR_NONE;
  const char v = atom_getlong(av) != 0;
  if (v == x->toolbarvisible) return KERR_NONE;
  // The frame is called before the field is stored, so code that runs inside these calls still
  // reads the old toolbarvisible. Without a frame the value is just kept.
  if (x->frame) {
    pvlinks::frame_setToolbarMode(x->frame, v ? 2 : 0);
    if (v) pvlinks::frame_toolbarsChanged(x->frame);
  }
  x->toolbarvisible = v;
  return KERR_NONE;
}

t_zel_err fitinwindowSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  x->fitinwindow = atom_getlong(av) != 0;
  return KERR_NONE;
}

// Answers the stored width, unless the window reports that it cannot grow; then the width is
// worked out from the space left on the display.
t_zel_err drawerwidthGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_atom_long width = x->drawerwidth;
  t_object *w = &x->ob;
  // Without a window the view itself is asked for hasgrow. A window that has no getwind method
  // leaves w null, and the stored width stands.
  if (x->window) w = zgetfn(x->window, ps_getwind) ? static_cast<t_object *>(object_method(x->window, ps_getwind))
                                                   : nullptr;
  // The attribute's presence is tested first, so that an object without hasgrow is not taken for
  // one that has it set to 0.
  if (w && object_attr_get(w, ps_hasgrow) && object_attr_getlong(w, ps_hasgrow) == 0) {
    double r[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(&x->ob, ps_rect, 4, r);
    const t_atom_long right = (t_atom_long)(r[0] + r[2]);
    t_rect display{0, 0, 0, 0};
    // The display is chosen by the view's top right corner, so on several monitors the one under
    // the right edge counts.
    jmonitor_getdisplayrect_forpoint(1, &display, (double)right, r[1]);
    // The space from the right edge to the end of the display, less 40. With x 100 and width 800,
    // right is 900; on a display from 0 to 1920 the answer is 1920 - 940 = 980.
    width = (t_atom_long)(display.x + display.width - (double)(right + 40));
  }
  return answerLong(ac, av, width);
}

t_zel_err inhibitSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  // As in scrollSet, one integer atom is required, and a float or a longer list is refused.
  if (ac != 1 || !av || atom_gettype(av) != atomtype_long) return KERR_GENERIC;
  x->inhibitosboundsconstraints = atom_getlong(av) != 0;
  // JUCE gives a component a peer only once it is on the desktop, so without one the setting is
  // only remembered in the field.
  if (x->frame)
    if (auto *peer = x->frame->getPeer()) peer->setInhibitOsBoundsConstraints(x->inhibitosboundsconstraints);
  return KERR_NONE;
}

t_zel_err patcherframeGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  PatcherFrameComponent *f = x->frame;
  // A view with no frame of its own answers with the frame of its root view, or with a null object
  // if that has none either.
  if (!f) {
    auto *root = reinterpret_cast<t_patcherview *>(rootPatcherView(x));
    f = root ? root->frame : nullptr;
  }
  return answerObject(ac, av, f);
}

// ---- rectangles

bool readRect(long ac, t_atom *av, double r[4]) {
  // Fewer than four atoms fail before the setter has changed anything; further atoms are ignored.
  // The array is filled only when the result is true.
  if (ac < 4 || !av) return false;
  for (int i = 0; i < 4; ++i) r[i] = atom_getfloat(av + i);
  return true;
}

t_zel_err rectGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  // Zeroed first, so the answer is defined even if the call below leaves a value unwritten.
  double r[4] = {0, 0, 0, 0};
  patcherview_get_rect(x, r);
  return answerRect(ac, av, r);
}

t_zel_err rectSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  double r[4];
  if (!readRect(ac, av, r)) return KERR_GENERIC;
  patcherview_set_rect(x, r);
  return KERR_NONE;
}

t_zel_err visiblecanvasrectGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_rect r{0, 0, 0, 0};
  patcherview_visiblecanvasrect(x, &r);
  const double d[4] = {r.x, r.y, r.width, r.height};
  return answerRect(ac, av, d);
}

t_zel_err visiblecanvasrectSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  double r[4];
  if (!readRect(ac, av, r) || !x->canvas) return KERR_GENERIC;
  // The rectangle is not stored: setting it asks the view to zoom until this area fits, and the
  // getter computes its answer anew.
  const t_rect rect{r[0], r[1], r[2], r[3]};
  patcherview_zoomtofit(x, &rect);
  return KERR_NONE;
}

t_zel_err viewspanGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  t_rect span{0, 0, 0, 0};
  patcherview_viewspan(x, &span);
  const double d[4] = {span.x, span.y, span.width, span.height};
  return answerRect(ac, av, d);
}

t_zel_err windowrectGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  double r[4] = {0, 0, 0, 0};
  patcherview_get_windowrect(x, r);
  return answerRect(ac, av, r);
}

t_zel_err windowrectSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  double r[4];
  if (!readRect(ac, av, r)) return KERR_GENERIC;
  patcherview_set_windowrect(x, r);
  return KERR_NONE;
}

// ---- registration

struct Row {
  // One row describes one attribute; addAttributes picks the constructor from offset and size.
  const char *name;
  const char *type;
  long flags;
  // Null leaves reading to the kernel, straight from the field at offset. Rows with offset -1 have
  // no field behind them, so each of them names a getter.
  method get;
  // Null leaves writing to the kernel's plain store, so a field whose change needs a repaint or a
  // call to the frame must name its own setter.
  method set;
  long offset;  // -1: computed
  long size;    // > 0: an array of that many
};

// The type named in the row must match the field's C type, since the kernel reads and writes at
// this offset by that type alone.
#define OFF(f) (long)offsetof(t_patcherview, f)

}  // namespace

std::string patcherview_title_text(t_patcherview *x) {
  const pvlinks::WindowTitle t = pvlinks::patcher_windowtitle(x->patcher);
  // Stands in for an empty title, so an untitled patcher inside a box shows as "[sub patch]" where
  // no translation applies.
  const std::string fallback = str_tr("sub patch");
  const std::string title = t.text.empty() ? fallback : t.text;
  // Brackets mark a patcher that sits in a box, unless its title was set explicitly or it is an
  // abstraction being edited. A title text of "mixer" then gives "[mixer]".
  t_object *box = jpatcher_get_box(x->patcher);
  // Built in a string of its own size: a long title is never cut.
  if (!t.isExplicit && box && !object_attr_getlong(x->patcher, ps_editedabstraction)) return "[" + title + "]";
  if (x->locked && !x->presentation) return t.text;
  return title;
}

void addAttributes(t_class *c) {
  // A new attribute is added here as one row. Several rows may share a getter, a setter or a
  // field, as long as the shared function tells them apart by name where it matters.
  const Row rows[] = {
      {"visible", "char", 0, nullptr, asMethod(visibleSet), OFF(visible), 0},
      {"locked", "char", 0, nullptr, asMethod(lockedSet), OFF(locked), 0},
      {"autolockunselected", "char", 0, nullptr, nullptr, OFF(autolockunselected), 0},
      {"operateselected", "char", 0, nullptr, nullptr, OFF(operateselected), 0},
      {"unlockedinteraction", "char", 0, nullptr, nullptr, OFF(unlockedinteraction), 0},
      {"presentation", "char", 0, nullptr, asMethod(presentationSet), OFF(presentation), 0},
      {"zoomfactor", "float64", 0, asMethod(zoomGet), asMethod(zoomSet), -1, 0},
      {"nextview", "object", kReadOnly, asMethod(nextviewGet), nullptr, -1, 0},
      {"rect", "float64", 0, asMethod(rectGet), asMethod(rectSet), -1, 4},
      {"windowrect", "float64", 0, asMethod(windowrectGet), asMethod(windowrectSet), -1, 4},
      {"viewspan", "float64", kReadOnly, asMethod(viewspanGet), nullptr, -1, 4},
      {"minimumviewspan", "float64", 0, nullptr, nullptr, OFF(minimumviewspan), 4},
      {"visiblecanvasrect", "float64", 0, asMethod(visiblecanvasrectGet), asMethod(visiblecanvasrectSet), -1, 4},
      {"unclippedcanvasrect", "float64", kReadOnly, asMethod(visiblecanvasrectGet), nullptr, -1, 4},
      {"patcher", "object", kReadOnly, nullptr, nullptr, OFF(patcher), 0},
      {"topview", "object", kReadOnly, asMethod(topviewGet), nullptr, -1, 0},
      {"viewownswindow", "object", kReadOnly, asMethod(viewownswindowGet), nullptr, -1, 0},
      {"owner", "object", 0, nullptr, asMethod(ownerSet), OFF(owner), 0},
      {"listwindow", "char", 0, nullptr, nullptr, OFF(listwindow), 0},
      {"enablehscroll", "char", 0, nullptr, asMethod(scrollSet), OFF(enablehscroll), 0},
      {"enablevscroll", "char", 0, nullptr, asMethod(scrollSet), OFF(enablevscroll), 0},
      {"hashorizscroll", "char", 0, nullptr, asMethod(scrollSet), OFF(enablehscroll), 0},
      {"hasvertscroll", "char", 0, nullptr, asMethod(scrollSet), OFF(enablevscroll), 0},
      {"selectedboxes", "object", 0, asMethod(selectedboxesGet), asMethod(selectedboxesSet), -1, 0},
      {"fonttarget", "object", kReadOnly, asMethod(fonttargetGet), nullptr, -1, 0},
      {"selectedlines", "object", 0, asMethod(selectedlinesGet), asMethod(selectedlinesSet), -1, 0},
      {"editbox", "object", kReadOnly, asMethod(editboxGet), nullptr, -1, 0},
      {"dirty", "char", 0, asMethod(ownerOrPatcherGet), asMethod(dirtySet), -1, 0},
      {"title", "symbol", 0, asMethod(titleGet), nullptr, OFF(title), 0},
      {"titleoverride", "char", kReadOnly, asMethod(titleoverrideGet), nullptr, -1, 0},
      {"name", "symbol", kReadOnly, asMethod(ownerOrPatcherGet), nullptr, -1, 0},
      {"filepath", "symbol", kReadOnly, asMethod(ownerOrPatcherGet), nullptr, -1, 0},
      {"savefilepath", "symbol", kReadOnly, asMethod(ownerOrPatcherGet), nullptr, -1, 0},
      {"filename", "symbol", kReadOnly, asMethod(ownerOrPatcherGet), nullptr, -1, 0},
      {"enabletransparentbgwithtitlebar", "char", kReadOnly, asMethod(transparentbgGet), nullptr, -1, 0},
      {"bgcolor", "float64", kReadOnly, asMethod(bgcolorGet), asMethod(refuse), -1, 4},
      {"active", "char", 0, nullptr, nullptr, OFF(active), 0},
      {"showcpuusage", "char", 0, nullptr, nullptr, OFF(showcpuusage), 0},
      {"grid", "char", 0, nullptr, asMethod(gridSet), OFF(grid), 0},
      {"gridsnap", "char", 0, nullptr, nullptr, OFF(gridsnap), 0},
      {"snaptoobjects", "char", 0, nullptr, nullptr, OFF(snaptoobjects), 0},
      {"toolbarid", "symbol", 0, asMethod(toolbaridGet), asMethod(toolbaridSet), OFF(toolbarid), 0},
      {"toolbarvisible", "char", 0, nullptr, asMethod(toolbarvisibleSet), OFF(toolbarvisible), 0},
      {"keydelegate", "object", 0, nullptr, nullptr, OFF(keydelegate), 0},
      {"captionowner", "object", 0, nullptr, nullptr, OFF(captionowner), 0},
      {"fitinwindow", "char", 0, nullptr, asMethod(fitinwindowSet), OFF(fitinwindow), 0},
      {"drawerwidth", "long", 0, asMethod(drawerwidthGet), nullptr, OFF(drawerwidth), 0},
      {"overridelockedcommandenable", "char", 0, nullptr, nullptr, OFF(overridelockedcommandenable), 0},
      {"drawer_cantresize", "char", 0, nullptr, nullptr, OFF(drawer_cantresize), 0},
      {"inhibitosboundsconstraints", "char", 0, nullptr, asMethod(inhibitSet), OFF(inhibitosboundsconstraints), 0},
      {"ismappingenabled", "char", kReadOnly, nullptr, nullptr, OFF(ismappingenabled), 0},
      {"mapping_ctx_box", "object", kReadOnly, nullptr, nullptr, OFF(mapping_ctx_box), 0},
      {"findmaster", "object", 0, nullptr, nullptr, OFF(findmaster), 0},
      // The view owns and frees both: a set would leak one and free a
      // stranger later.
      {"drawercontroller", "object", 0, nullptr, asMethod(refuse), OFF(drawercontroller), 0},
      {"patcherframe", "object", 0, asMethod(patcherframeGet), asMethod(refuse), -1, 0},
  };
  for (const Row &r : rows) {
    t_object *attr;
    // Three cases: minimumviewspan has an offset and size 4 and becomes an array over the field;
    // locked has an offset and size 0 and becomes a single value; rect has offset -1 and goes to
    // attribute_new, where its size is not used and the getter sets the count. Offset 0 is a valid
    // field, hence the test for >= 0.
    if (r.offset >= 0 && r.size > 0)
      attr = attr_offset_array_new(r.name, gensym(r.type), r.size, r.flags, r.get, r.set, 0, r.offset);
    else if (r.offset >= 0)
      attr = attr_offset_new(r.name, gensym(r.type), r.flags, r.get, r.set, r.offset);
    else
      attr = attribute_new(r.name, gensym(r.type), r.flags, r.get, r.set);
    class_addattr(c, attr);
  }
}

}  // namespace zel::patcherview
