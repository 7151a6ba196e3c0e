// The model's notifications turned into work on the canvas, the frame, the
// window and the view's own clients, and the kernel's "notify" for what the
// view is attached to.
#include "patcheredit/jboxview.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::patcherview {
namespace {

using zel::asMethod;
namespace nb = neighbours;

// Sends through the view's own object, so whoever is attached to the view hears it, with the box
// or cord concerned as the data.
void tellClients(t_patcherview *x, t_symbol *what, t_object *about) { object_notify(&x->ob, what, about); }

// Reads the canvas without a check, so callers must have made sure there is one.
void repaintContent(t_patcherview *x) {
  if (auto *content = x->canvas->getContentComponent()) content->repaint();
}

// ---- the patcher

void patchernotify(t_patcherview *x, t_symbol *msg, t_object *) {
  if (!x->canvas || !msg) return;
  if (msg == ps_free) {
    // The patcher's bookkeeping of the view ends with the view's freeing.
    object_free(&x->ob);
    // The view is gone after the free, so nothing below may touch it, not even to reset the
    // notifying flag.
    return;
  }
  PatcherComponent *c = x->canvas;
  // Stays set through the whole dispatch and is cleared on the last line. A branch that returned
  // early would leave the canvas marked as notifying.
  c->setPatcherNotifying(true);
  if (msg == ps_redraw || msg == ps_snaptogrid) {
    repaintContent(x);
  } else if (msg == ps_title) {
    patcherview_updatetitle(x);
  } else if (msg == ps_bgcolor || msg == ps_locked_bgcolor) {
    repaintContent(x);
    // Both colour messages touch the same attribute, and on the root view, which need not be this
    // one.
    object_attr_touch(rootPatcherView(x), ps_bgcolor);
  } else if (msg == ps_vis) {
    patcherview_dovisible(x, 1);
  } else if (msg == ps_invis) {
    patcherview_doinvis(x);
  } else if (msg == ps_bglocked) {
    c->updateVisibilityOfContent(false);
  } else if (msg == ps_jpatcheranimator_begin) {
    c->setSuspendBounds(true);
  } else if (msg == ps_jpatcheranimator_end) {
    c->setSuspendBounds(false);
    // Bounds work held back during the animation is asked for once here, after the suspension is
    // lifted.
    if (c->isBoundsPending()) c->requestBoundsUpdate();
  } else if (msg == ps_imbed) {
    if (x->window && zgetfn(x->window, ps_imbed)) object_method(x->window, ps_imbed);
    patcherview_updatetitle(x);
  } else if (msg == ps_toolbarvisible) {
    object_attr_setlong(&x->ob, ps_toolbarvisible, object_attr_getlong(x->patcher, ps_toolbarvisible));
  } else if (msg == ps_enablehscroll || msg == ps_enablevscroll) {
    // The message name is also the attribute name, so one branch serves both scroll bars; any
    // nonzero value is stored as 1.
    object_attr_setlong(&x->ob, msg, object_attr_getlong(x->patcher, msg) != 0);
    c->requestBoundsUpdate();
  } else if (msg == ps_obtrusiveerror) {
    if (x->frame) pvlinks::frame_updateObtrusiveErrors(x->frame);
  } else if (msg == ps_dirty) {
    object_attr_touch(&x->ob, ps_dirty);  // the window shows the edited mark from it
  } else if (msg == ps_toolbarid) {
    object_attr_setsym(&x->ob, ps_toolbarid, object_attr_getsym(x->patcher, ps_toolbarid));
  } else if (msg == ps_tabschanged) {
    if (x->frame) pvlinks::frame_updateTabs(x->frame);
  } else if (msg == ps_refresh) {
    c->sendLookAndFeelChange();
  }
  c->setPatcherNotifying(false);
}

// ---- one box

void layOutAfterContainedView(PatcherComponent *c) {
  c->resized();
  c->updateVisibilityOfContent(false);
}

// Looks the method up before calling it, so a box without it counts as no. The method's result
// comes back as a pointer, and zero reads as null.
bool answersNonZero(t_object *box, t_symbol *name) {
  return zgetfn(box, name) && object_method(box, name) != nullptr;
}

// Symbols are compared by pointer. Where both are involved, the canvas is brought up to date
// before the view's clients or the box hear of the change, so they find the canvas already
// changed.
void boxnotify(t_patcherview *x, t_symbol *msg, t_object *box) {
  PatcherComponent *c = x->canvas;
  if (!c || !msg || !box) return;
  if (msg == ps_newobject) {
    c->boxnotify_newobject(box);
    tellClients(x, ps_boxnotify_newobject, box);
    if (::jboxview_display_containingview(box)) {
      ::jboxview_viewvisibilitychanged(box);
      layOutAfterContainedView(c);
    }
    if (x->findqelem) qelem_set(x->findqelem);
    commandUpdate(x);
  } else if (msg == ps_free) {
    c->boxnotify_free(box);
    tellClients(x, ps_boxnotify_freeobject, box);
    if (x->findqelem) qelem_set(x->findqelem);
  } else if (msg == ps_patching_rect) {
    c->boxnotify_rect(box);
    c->requestBoundsUpdate();
    object_notify(box, ps_moved_or_resized, x);
  } else if (msg == ps_presentation_rect) {
    c->boxnotify_presentation_rect(box);
    object_notify(box, ps_moved_or_resized, x);
  } else if (msg == ps_hidden) {
    c->boxnotify_hidden(box);
  } else if (msg == ps_canhilite) {
    c->boxnotify_canhilite(box);
  } else if (msg == ps_background) {
    c->boxnotify_zorder(box);
    c->requestBoundsUpdate();
  } else if (msg == ps_ignoreclick) {
    c->boxnotify_ignoreclick(box);
  } else if (msg == ps_freecontainedview) {
    if (answersNonZero(box, ps_displaycontainingview)) {
      // The box lets go of its contained view first, then this view forgets the component that
      // showed it.
      if (zgetfn(box, ps_freepatcherview)) object_method(box, ps_freepatcherview, x);
      object_method(&x->ob, ps_forgetcontainedcomponent, box);
    }
  } else if (msg == ps_rebuildcontainedview) {
    if (answersNonZero(box, ps_displaycontainingview) && zgetfn(box, ps_internalnewpatcherview))
      object_method(box, ps_internalnewpatcherview, x);
  } else if (msg == ps_viewvisibilitychanged) {
    if (!::jboxview_can_display_containingview(box)) return;
    long n = 0;
    t_atom *kept = nullptr;
    // The rebuild below discards the box's component and its place in the selection with it, so
    // the selected boxes are noted first.
    c->getSelectedBoxes(&n, &kept);
    // Removing and adding the box again makes the canvas build a new component for it; the box
    // itself is not freed.
    c->boxnotify_free(box);
    c->boxnotify_newobject(box);
    ::jboxview_viewvisibilitychanged(box);
    // Has to follow the rebuild, since selecting needs the new component to exist.
    c->setSelectedBoxes(n, kept);
    // The list filled in by getSelectedBoxes belongs to this function.
    if (kept) sysmem_freeptr(kept);
    layOutAfterContainedView(c);
  } else if (msg == ps_redraw) {
    c->boxnotify_redraw(box);
  } else if (msg == ps_redrawcontents) {
    c->boxnotify_redrawcontents(box);
  } else if (msg == ps_color) {
    c->boxnotify_color(box);
  } else if (msg == ps_grabfocus) {
    c->boxnotify_grabfocus(box);
  } else if (msg == ps_zorder) {
    c->boxnotify_zorder(box);
    tellClients(x, ps_boxnotify_zorder, box);
  } else if (msg == ps_outline) {
    jbox_redraw(box);
  } else if (msg == ps_inletoutlet) {
    c->boxnotify_inletoutlet(box);
  } else if (msg == ps_presentation) {
    c->boxnotify_presentation(box);
  } else if (msg == ps_opaque) {
    c->boxnotify_opaque(box);
  } else if (msg == ps_useimagebuffer) {
    c->boxnotify_useimagebuffer(box);
  } else if (msg == ps_annotation) {
    c->boxnotify_annotation(box);
  } else {
    // The text notifications ("textchanged", "textmargins" and kin); any
    // other name does nothing.
    c->boxnotify_text(msg, box);
  }
}

// ---- one cord

void linenotify(t_patcherview *x, t_symbol *msg, t_object *cord) {
  // Unlike the box and patcher handlers, this one also accepts a null view.
  PatcherComponent *c = x ? x->canvas : nullptr;
  if (!c || !msg || !cord) return;
  if (msg == ps_linechanged)
    c->linenotify_linechanged(cord);
  else if (msg == ps_color)
    c->linenotify_color(cord);
  else if (msg == ps_hidden)
    c->linenotify_hidden(cord);
  else if (msg == ps_newobject)
    c->linenotify_newobject(cord);
  else if (msg == ps_free)
    c->linenotify_free(cord);
  else if (msg == ps_addwiretap)
    c->linenotify_addwiretap(cord);
  else if (msg == ps_removewiretap)
    c->linenotify_removewiretap(cord);
  else if (msg == ps_pulsate)
    c->linenotify_pulsate(cord);
  else if (msg == ps_watchpoint_gotmessage)
    c->linenotify_watchpoint_gotmessage(cord);
  else if (msg == ps_lineconnected || msg == ps_linedisconnected)
    tellClients(x, msg, cord);
}

// ---- what the view is attached to

void notify(t_patcherview *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free) {
    // A borrowed window freed by its owner: the view keeps no dangling pointer.
    if (sender == x->window && !x->ownswindow) x->window = nullptr;
    // Done for any freed sender, whether or not it was the window.
    object_detach_byptr(x, sender);
  } else if (msg == ps_begintransaction || msg == ps_endtransaction) {
    PatcherFrameComponent *frame = x->frame;
    // A view without a frame of its own, such as a nested one, uses its root view's frame.
    if (!frame)
      if (t_patcherview *root = asView(rootPatcherView(x)); root && root != x) frame = root->frame;
    if (!frame) return;
    for (auto *t : {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(),
                    frame->getRightToolbar()})
      if (t) t->updateTimer();
    // Commands are refreshed when the transaction ends, not when it begins; the toolbars' timers
    // are updated both times.
    if (msg == ps_endtransaction) commandUpdate(x);
  } else if (msg == ps_attr_modified) {
    auto *attr = static_cast<t_object *>(data);
    // The data is the attribute object, asked for its name. Without one the name stays null and
    // nothing is refreshed.
    t_symbol *name = attr && zgetfn(attr, ps_getname) ? static_cast<t_symbol *>(object_method(attr, ps_getname))
                                                         : nullptr;
    if (name == ps_selectedboxes || name == ps_selectedlines) commandUpdate(x);
  } else if (msg == ps_zelwindow_updated) {
    // References into the view's badge, so the assignments below store straight into it.
    char &rows = x->consolebadge[0], &errors = x->consolebadge[1], &warnings = x->consolebadge[2];
    // Here the data is a number carried in the pointer, not an object.
    const long what = (long)(t_ptr_int)data;
    if (what == 0) {
      const bool any = rows || errors || warnings;
      rows = errors = warnings = 0;
      // Clearing an already empty badge refreshes nothing.
      if (any) commandUpdate(x);
    } else if (what == -1 || what == -2) {
      // The badge shows the latest kind only: -1 gives 1, 1, 0 and -2 gives 1, 0, 1, so a warning
      // after an error replaces it.
      rows = 1, errors = what == -1, warnings = what == -2;
      commandUpdate(x);
    } else {
      const bool had = rows != 0;
      rows = 1, errors = 0, warnings = 0;
      // For any other value, commands are refreshed only when the badge goes from no rows to some.
      if (!had) commandUpdate(x);
    }
  }
}

}  // namespace

// The handlers above are reached only by these names. Their argument lists must match what the
// senders pass, as the untyped registration describes no arguments to check.
void addNotifyMethods(t_class *c) {
  class_addmethod(c, asMethod(patchernotify), "patchernotify", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxnotify), "boxnotify", atomtype_cant, 0);
  class_addmethod(c, asMethod(linenotify), "linenotify", atomtype_cant, 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
}

}  // namespace zel::patcherview
