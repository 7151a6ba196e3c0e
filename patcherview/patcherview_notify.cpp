// The model's notifications turned into work on the canvas, the frame, the
// window and the view's own clients, and the kernel's "notify" for what the
// view is attached to.
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "patcherview/patcherview_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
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

t_symbol *S(const char *s) { return gensym(s); }

void tellClients(t_patcherview *x, t_symbol *what, t_object *about) { object_notify(&x->ob, what, about); }

void repaintContent(t_patcherview *x) {
  if (auto *content = x->canvas->getContentComponent()) content->repaint();
}

// ---- the patcher

void patchernotify(t_patcherview *x, t_symbol *msg, t_object *) {
  if (!x->canvas || !msg) return;
  if (msg == S("free")) {
    // The patcher's bookkeeping of the view ends with the view's freeing.
    object_free(&x->ob);
    return;
  }
  PatcherComponent *c = x->canvas;
  c->setPatcherNotifying(true);
  if (msg == S("redraw") || msg == S("snaptogrid")) {
    repaintContent(x);
  } else if (msg == S("title")) {
    patcherview_updatetitle(x);
  } else if (msg == S("bgcolor") || msg == S("locked_bgcolor")) {
    repaintContent(x);
    object_attr_touch(rootPatcherView(x), S("bgcolor"));
  } else if (msg == S("vis")) {
    patcherview_dovisible(x, 1);
  } else if (msg == S("invis")) {
    patcherview_doinvis(x);
  } else if (msg == S("bglocked")) {
    c->updateVisibilityOfContent(false);
  } else if (msg == S("jpatcheranimator_begin")) {
    c->setSuspendBounds(true);
  } else if (msg == S("jpatcheranimator_end")) {
    c->setSuspendBounds(false);
    if (c->isBoundsPending()) c->requestBoundsUpdate();
  } else if (msg == S("imbed")) {
    if (x->window && zgetfn(x->window, S("imbed"))) object_method(x->window, S("imbed"));
    patcherview_updatetitle(x);
  } else if (msg == S("toolbarvisible")) {
    object_attr_setlong(&x->ob, S("toolbarvisible"), object_attr_getlong(x->patcher, S("toolbarvisible")));
  } else if (msg == S("enablehscroll") || msg == S("enablevscroll")) {
    object_attr_setlong(&x->ob, msg, object_attr_getlong(x->patcher, msg) != 0);
    c->requestBoundsUpdate();
  } else if (msg == S("obtrusiveerror")) {
    if (x->frame) pvlinks::frame_updateObtrusiveErrors(x->frame);
  } else if (msg == S("dirty")) {
    object_attr_touch(&x->ob, S("dirty"));  // the window shows the edited mark from it
  } else if (msg == S("toolbarid")) {
    object_attr_setsym(&x->ob, S("toolbarid"), object_attr_getsym(x->patcher, S("toolbarid")));
  } else if (msg == S("tabschanged")) {
    if (x->frame) pvlinks::frame_updateTabs(x->frame);
  } else if (msg == S("refresh")) {
    c->sendLookAndFeelChange();
  }
  c->setPatcherNotifying(false);
}

// ---- one box

void layOutAfterContainedView(PatcherComponent *c) {
  c->resized();
  c->updateVisibilityOfContent(false);
}

bool answersNonZero(t_object *box, const char *name) {
  return zgetfn(box, S(name)) && object_method(box, S(name)) != nullptr;
}

void boxnotify(t_patcherview *x, t_symbol *msg, t_object *box) {
  PatcherComponent *c = x->canvas;
  if (!c || !msg || !box) return;
  if (msg == S("newobject")) {
    c->boxnotify_newobject(box);
    tellClients(x, S("boxnotify_newobject"), box);
    if (nb::jboxview_display_containingview(box)) {
      nb::jboxview_viewvisibilitychanged(box);
      layOutAfterContainedView(c);
    }
    if (x->findqelem) qelem_set(x->findqelem);
    commandUpdate(x);
  } else if (msg == S("free")) {
    c->boxnotify_free(box);
    tellClients(x, S("boxnotify_freeobject"), box);
    if (x->findqelem) qelem_set(x->findqelem);
  } else if (msg == S("patching_rect")) {
    c->boxnotify_rect(box);
    c->requestBoundsUpdate();
    object_notify(box, S("moved_or_resized"), x);
  } else if (msg == S("presentation_rect")) {
    c->boxnotify_presentation_rect(box);
    object_notify(box, S("moved_or_resized"), x);
  } else if (msg == S("hidden")) {
    c->boxnotify_hidden(box);
  } else if (msg == S("canhilite")) {
    c->boxnotify_canhilite(box);
  } else if (msg == S("background")) {
    c->boxnotify_zorder(box);
    c->requestBoundsUpdate();
  } else if (msg == S("ignoreclick")) {
    c->boxnotify_ignoreclick(box);
  } else if (msg == S("freecontainedview")) {
    if (answersNonZero(box, "displaycontainingview")) {
      if (zgetfn(box, S("freepatcherview"))) object_method(box, S("freepatcherview"), x);
      object_method(&x->ob, S("forgetcontainedcomponent"), box);
    }
  } else if (msg == S("rebuildcontainedview")) {
    if (answersNonZero(box, "displaycontainingview") && zgetfn(box, S("internalnewpatcherview")))
      object_method(box, S("internalnewpatcherview"), x);
  } else if (msg == S("viewvisibilitychanged")) {
    if (!nb::jboxview_can_display_containingview(box)) return;
    long n = 0;
    t_atom *kept = nullptr;
    c->getSelectedBoxes(&n, &kept);
    c->boxnotify_free(box);
    c->boxnotify_newobject(box);
    nb::jboxview_viewvisibilitychanged(box);
    c->setSelectedBoxes(n, kept);
    if (kept) sysmem_freeptr(kept);
    layOutAfterContainedView(c);
  } else if (msg == S("redraw")) {
    c->boxnotify_redraw(box);
  } else if (msg == S("redrawcontents")) {
    c->boxnotify_redrawcontents(box);
  } else if (msg == S("color")) {
    c->boxnotify_color(box);
  } else if (msg == S("grabfocus")) {
    c->boxnotify_grabfocus(box);
  } else if (msg == S("zorder")) {
    c->boxnotify_zorder(box);
    tellClients(x, S("boxnotify_zorder"), box);
  } else if (msg == S("outline")) {
    jbox_redraw(box);
  } else if (msg == S("inletoutlet")) {
    c->boxnotify_inletoutlet(box);
  } else if (msg == S("presentation")) {
    c->boxnotify_presentation(box);
  } else if (msg == S("opaque")) {
    c->boxnotify_opaque(box);
  } else if (msg == S("useimagebuffer")) {
    c->boxnotify_useimagebuffer(box);
  } else if (msg == S("annotation")) {
    c->boxnotify_annotation(box);
  } else {
    // The text notifications ("textchanged", "textmargins" and kin); any
    // other name does nothing.
    c->boxnotify_text(msg, box);
  }
}

// ---- one cord

void linenotify(t_patcherview *x, t_symbol *msg, t_object *cord) {
  PatcherComponent *c = x ? x->canvas : nullptr;
  if (!c || !msg || !cord) return;
  if (msg == S("linechanged"))
    c->linenotify_linechanged(cord);
  else if (msg == S("color"))
    c->linenotify_color(cord);
  else if (msg == S("hidden"))
    c->linenotify_hidden(cord);
  else if (msg == S("newobject"))
    c->linenotify_newobject(cord);
  else if (msg == S("free"))
    c->linenotify_free(cord);
  else if (msg == S("addwiretap"))
    c->linenotify_addwiretap(cord);
  else if (msg == S("removewiretap"))
    c->linenotify_removewiretap(cord);
  else if (msg == S("pulsate"))
    c->linenotify_pulsate(cord);
  else if (msg == S("watchpoint_gotmessage"))
    c->linenotify_watchpoint_gotmessage(cord);
  else if (msg == S("lineconnected") || msg == S("linedisconnected"))
    tellClients(x, msg, cord);
}

// ---- what the view is attached to

void notify(t_patcherview *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == S("free")) {
    object_detach_byptr(x, sender);
  } else if (msg == S("begintransaction") || msg == S("endtransaction")) {
    PatcherFrameComponent *frame = x->frame;
    if (!frame)
      if (t_patcherview *root = asView(rootPatcherView(x)); root && root != x) frame = root->frame;
    if (!frame) return;
    for (auto *t : {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(),
                    frame->getRightToolbar()})
      if (t) t->updateTimer();
    if (msg == S("endtransaction")) commandUpdate(x);
  } else if (msg == S("attr_modified")) {
    auto *attr = static_cast<t_object *>(data);
    t_symbol *name = attr && zgetfn(attr, S("getname")) ? static_cast<t_symbol *>(object_method(attr, S("getname")))
                                                         : nullptr;
    if (name == S("selectedboxes") || name == S("selectedlines")) commandUpdate(x);
  } else if (msg == S("zelwindow_updated")) {
    char &rows = x->consolebadge[0], &errors = x->consolebadge[1], &warnings = x->consolebadge[2];
    const long what = (long)(t_ptr_int)data;
    if (what == 0) {
      const bool any = rows || errors || warnings;
      rows = errors = warnings = 0;
      if (any) commandUpdate(x);
    } else if (what == -1 || what == -2) {
      rows = 1, errors = what == -1, warnings = what == -2;
      commandUpdate(x);
    } else {
      const bool had = rows != 0;
      rows = 1, errors = 0, warnings = 0;
      if (!had) commandUpdate(x);
    }
  }
}

}  // namespace

void addNotifyMethods(t_class *c) {
  class_addmethod(c, asMethod(patchernotify), "patchernotify", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxnotify), "boxnotify", atomtype_cant, 0);
  class_addmethod(c, asMethod(linenotify), "linenotify", atomtype_cant, 0);
  class_addmethod(c, asMethod(notify), "notify", atomtype_cant, 0);
}

}  // namespace zel::patcherview
