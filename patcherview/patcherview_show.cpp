// Filling a fresh view's canvas, showing and hiding the view, switching
// presentation and announcing the title.
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_lines.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "patcherview/patcherview_links_internal.h"

namespace pvlinks = zel::patcherview::links;

namespace zel::patcherview {
namespace {

using zel::asMethod;
namespace nb = neighbours;

// Boxes whose class has no method by this name are passed over, so a box class takes part in
// showing and hiding by adding the method.
void eachBox(t_object *patcher, const char *message, t_object *view) {
  for (t_object *b : pvlinks::patcher_boxes(patcher))
    if (zgetfn(b, gensym(message))) object_method(b, gensym(message), view);
}

// The candidate for the keyboard focus when the window has none to give.
juce::Component *focusCandidate(t_patcherview *x) {
  // The canvas is the fallback: it stays the answer when no default box is set, when the name
  // finds no box, or when the box has no component on this canvas.
  juce::Component *candidate = x->canvas;
  t_symbol *name = object_attr_getsym(x->patcher, ps_defaultfocusbox);
  if (name && name->s_name[0]) {
    // The text is tried as a box's name first and as an id second, so a name wins over an id
    // spelled the same.
    t_object *box = jpatcher_getnamedbox(x->patcher, name);
    if (!box) box = jpatcher_getboxfromid(x->patcher, name);
    if (BoxComponent *view = box ? x->canvas->boxComponentFromBox(box) : nullptr) candidate = view;
  }
  return candidate;
}

// Both show the view; only this one asks for the keyboard focus.
void vis(t_patcherview *x) { patcherview_dovisible(x, 1); }
void makevisible(t_patcherview *x) { patcherview_dovisible(x, 0); }
void invis(t_patcherview *x) { patcherview_doinvis(x); }
void recreateVis(t_patcherview *x) { eachBox(x->patcher, "recreate_vis", &x->ob); }
void recreateInvis(t_patcherview *x) { eachBox(x->patcher, "recreate_invis", &x->ob); }

}  // namespace

void patcherview_init(t_patcherview *x) {
  PatcherComponent *c = x->canvas;
  if (!c || !x->patcher) return;
  // All boxes are announced before the first line, so no cord reaches the canvas ahead of the
  // boxes it may join.
  for (t_object *b : pvlinks::patcher_boxes(x->patcher)) c->boxnotify_newobject(b);
  for (t_object *l : pvlinks::patcher_lines(x->patcher)) c->linenotify_newobject(l);
  c->doUpdateBounds(true);
  // The layer never takes a click itself. Its children do when the view is locked or the patcher's
  // background is not: an unlocked view with bglocked 1 lets clicks pass through to what lies
  // behind.
  if (auto *layer = c->getBackgroundLayer())
    layer->setInterceptsMouseClicks(false, x->locked || !object_attr_getlong(x->patcher, ps_bglocked));
}

// Also runs for a view that is already visible, for instance to raise its window or move the focus
// again. A view without a canvas is ignored.
void patcherview_dovisible(t_patcherview *x, long focus) {
  if (!x || !x->canvas) return;
  // The flag keeps the patcher's count of visible views right: showing twice adds 1 once, and
  // patcherview_doinvis takes it back under the same flag.
  if (!x->visible) {
    x->visible = 1;
    pvlinks::patcher_visibleviews_add(x->patcher, 1);
  }
  // Boxes are brought up to date and pending redraws done before the window appears.
  jpatcher_update_boxes_before_vis(x->patcher);
  jpatcher_redrawpendingnow(x->patcher);
  juce::Component *given = nullptr;
  if (x->window) {
    object_method(x->window, ps_vis, (void *)(t_ptr_int)focus);
    // The window answers through the pointer; given stays null when no focus is wanted or the
    // window lacks the method.
    if (focus && zgetfn(x->window, ps_getdefaultfocuscomponent))
      object_method(x->window, ps_getdefaultfocuscomponent, &given);
    // A component has a peer only once it is on the desktop, so this has to follow the window's
    // vis.
    if (x->inhibitosboundsconstraints && x->frame)
      if (auto *peer = x->frame->getPeer()) peer->setInhibitOsBoundsConstraints(true);
  }
  eachBox(x->patcher, "patcherview_vis", &x->ob);
  x->canvas->doUpdateBounds(true);
  if (focus && x->window) {
    // A component named by the window settles the matter: if it is not showing, no other candidate
    // is tried. JUCE expects a component to be showing when it grabs the focus.
    if (given) {
      if (given->isShowing()) given->grabKeyboardFocus();
    } else {
      const bool wants = zgetfn(x->window, ps_focusonvis) && object_method(x->window, ps_focusonvis);
      if (!wants) return;
      juce::Component *candidate = focusCandidate(x);
      if (candidate && candidate->isShowing()) candidate->grabKeyboardFocus();
    }
  }
  if (x->frame && jpatcher_obtrusiveerror_count(x->patcher) > 0) pvlinks::frame_updateObtrusiveErrors(x->frame);
  notifyAttr(x, ps_visible);
  if (zgetfn(x->patcher, ps_notifyzelworkspacechange)) object_method(x->patcher, ps_notifyzelworkspacechange);
  commandUpdate(x);
}

// Does nothing for a view that is not visible, so a repeated call neither lowers the count again
// nor sends the box messages twice.
void patcherview_doinvis(t_patcherview *x) {
  if (!x || !x->visible) return;
  // The patcher's default rectangle follows its last window view only, and is read before the
  // window is hidden. With two window views open, closing the first leaves it alone.
  if (x->patcher && object_attr_getlong(x->patcher, ps_numwindowviews) == 1) {
    t_rect r{};
    patcherview_getsaverect(x, &r);
    const double rect[4] = {r.x, r.y, r.width, r.height};
    jpatcher_set_defrect(x->patcher, rect);
  }
  if (x->owner && zgetfn(x->owner, ps_patcherview_invis)) object_method(x->owner, ps_patcherview_invis, &x->ob);
  const bool trelowind = x->window && object_classname(x->window) == ps_trelowind;
  // A window being rebuilt comes straight back: its patcher is not closing.
  if (x->patcher && !x->windowrebuild && !trelowind) object_method(x->patcher, ps_closebang);
  // The owner and the patcher have been told by now, so their methods still find the view marked
  // visible; the boxes' messages come after the change.
  x->visible = 0;
  pvlinks::patcher_visibleviews_add(x->patcher, -1);
  eachBox(x->patcher, "patcherview_will_invis", &x->ob);
  // A view sharing another view's window must not hide it. The bounds are taken before the hiding,
  // and an empty rectangle means there is nothing to put back.
  if (x->window && x->ownswindow) {
    juce::Component *top = x->canvas ? x->canvas->getTopLevelComponent() : nullptr;
    const juce::Rectangle<int> bounds = top && !trelowind ? top->getScreenBounds() : juce::Rectangle<int>();
    object_method(x->window, ps_invis, (void *)(t_ptr_int)x->closing);
    // Hiding neither moves nor resizes the window.
    if (top && !trelowind && !bounds.isEmpty()) top->setBounds(bounds);
  }
  eachBox(x->patcher, "patcherview_invis", &x->ob);
  notifyAttr(x, ps_visible);
  // The temporary windows belong to one showing.
  if (x->tempwindows) linklist_chuck(x->tempwindows);
  // With null here, addtempwindow starts a new list at the next showing and processactive has
  // nothing to do.
  x->tempwindows = nullptr;
  if (x->frame && x->patcher)
    object_attr_setlong(x->patcher, ps_toolbars_unpinned_last_save, unpinnedToolbarBits(x->frame));
  if (x->patcher && zgetfn(x->patcher, ps_notifyzelworkspacechange))
    object_method(x->patcher, ps_notifyzelworkspacechange);
}

void patcherview_setpresentation(t_patcherview *x, long flag) {
  if (!x || !x->patcher) return;
  // Any non-zero flag is stored as 1.
  x->presentation = flag != 0;
  if (x->canvas) x->canvas->updateVisibilityOfContent(true);
  notifyAttr(x, ps_title);
  if (zgetfn(x->patcher, ps_notifyzelworkspacechange)) object_method(x->patcher, ps_notifyzelworkspacechange);
  commandUpdate(x);
}

void patcherview_updatetitle(t_patcherview *x) {
  notifyAttr(x, ps_title);
  if (zgetfn(x->patcher, ps_notifyzelworkspacechange)) object_method(x->patcher, ps_notifyzelworkspacechange);
}

void addShowMethods(t_class *c) {
  class_addmethod(c, asMethod(vis), "vis", atomtype_cant, 0);
  class_addmethod(c, asMethod(makevisible), "makevisible", atomtype_cant, 0);
  class_addmethod(c, asMethod(invis), "invis", atomtype_cant, 0);
  class_addmethod(c, asMethod(recreateVis), "recreate_vis", atomtype_cant, 0);
  class_addmethod(c, asMethod(recreateInvis), "recreate_invis", atomtype_cant, 0);
}

}  // namespace zel::patcherview

// The cast would accept any object, so the class name is checked first; null and objects of other
// classes are ignored.
extern "C" void patcherview_invis(t_object *view) {
  if (view && object_classname(view) == ps_patcherview)
    zel::patcherview::patcherview_doinvis(reinterpret_cast<t_patcherview *>(view));
}
