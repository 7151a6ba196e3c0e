// The view object's least form; see patcherview_internal.h.
#include "patcherview/patcherview_internal.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "patcherview/PatcherComponent.h"
#include "kernel/core/object_method_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jpatchline.h"
#include "zel/object.h"
#include "zel/symbol.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace zel::patcherview {
namespace {

using zel::asMethod;

t_class *g_class = nullptr;

t_symbol *S(const char *s) { return gensym(s); }

// Copies a new block of atoms into the getter's answer.
t_zel_err answerList(long n, t_atom *list, long *ac, t_atom **av) {
  char made = 0;
  if (!ac || !av) return KERR_GENERIC;
  if (n == 0) {
    *ac = 0;
    return KERR_NONE;
  }
  if (atom_alloc_array(n, ac, av, &made) != KERR_NONE) return KERR_OUTOFMEM;
  std::memcpy(*av, list, (size_t)n * sizeof(t_atom));
  *ac = n;
  return KERR_NONE;
}

t_zel_err selectedGet(t_patcherview *x, t_object *attr, long *ac, t_atom **av) {
  if (!x->canvas) return KERR_GENERIC;
  auto *name = static_cast<t_symbol *>(object_method(attr, S("getname")));
  long n = 0;
  t_atom *list = nullptr;
  if (name == S("selectedboxes"))
    x->canvas->getSelectedBoxes(&n, &list);
  else
    x->canvas->getSelectedLines(&n, &list);
  const t_zel_err err = answerList(n, list, ac, av);
  if (list) sysmem_freeptr(list);
  return err;
}

t_zel_err selectedSet(t_patcherview *x, t_object *attr, long ac, t_atom *av) {
  if (!x->canvas) return KERR_GENERIC;
  auto *name = static_cast<t_symbol *>(object_method(attr, S("getname")));
  if (name == S("selectedboxes"))
    x->canvas->setSelectedBoxes(ac, av);
  else
    x->canvas->setSelectedLines(ac, av);
  return KERR_NONE;
}

t_zel_err modeSet(t_patcherview *x, t_object *attr, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  auto *name = static_cast<t_symbol *>(object_method(attr, S("getname")));
  (name == S("locked") ? x->locked : x->presentation) = atom_getlong(av) != 0;
  if (x->canvas) x->canvas->updateVisibilityOfContent(true);
  return KERR_NONE;
}

t_zel_err zoomGet(t_patcherview *x, t_object *, long *ac, t_atom **av) {
  char made = 0;
  if (!ac || !av || atom_alloc(ac, av, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setfloat(*av, x->canvas ? x->canvas->getZoomFactor() : 1.0);
  *ac = 1;
  return KERR_NONE;
}

// The canvas refuses a factor that would make its transform singular.
t_zel_err zoomSet(t_patcherview *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av || !x->canvas) return KERR_GENERIC;
  return x->canvas->ZoomTo(atom_getfloat(av)) ? KERR_NONE : KERR_GENERIC;
}

void tellClients(t_patcherview *x, const char *what, t_object *about) { object_notify(&x->ob, S(what), about); }

void boxnotify(t_patcherview *x, t_symbol *msg, t_object *box) {
  PatcherComponent *c = x->canvas;
  if (!c || !msg || !box) return;
  const char *m = msg->s_name;
  if (msg == S("newobject")) {
    c->boxnotify_newobject(box);
    tellClients(x, "boxnotify_newobject", box);
    ++x->commandupdates;
  } else if (msg == S("free")) {
    c->boxnotify_free(box);
    tellClients(x, "boxnotify_freeobject", box);
  } else if (msg == S("hidden")) {
    c->boxnotify_hidden(box);
  } else if (msg == S("presentation")) {
    c->boxnotify_presentation(box);
  } else if (msg == S("presentation_rect")) {
    c->boxnotify_presentation_rect(box);
    object_notify(box, S("moved_or_resized"), x);
  } else if (msg == S("patching_rect")) {
    c->boxnotify_rect(box);
    object_notify(box, S("moved_or_resized"), x);
  } else if (msg == S("zorder")) {
    c->boxnotify_zorder(box);
    tellClients(x, "boxnotify_zorder", box);
  } else if (msg == S("background")) {
    c->boxnotify_zorder(box);
    c->requestBoundsUpdate();
  } else if (msg == S("canhilite")) {
    c->boxnotify_canhilite(box);
  } else if (msg == S("ignoreclick")) {
    c->boxnotify_ignoreclick(box);
  } else if (msg == S("redraw")) {
    c->boxnotify_redraw(box);
  } else if (msg == S("redrawcontents")) {
    c->boxnotify_redrawcontents(box);
  } else if (msg == S("color")) {
    c->boxnotify_color(box);
  } else if (msg == S("grabfocus")) {
    c->boxnotify_grabfocus(box);
  } else if (msg == S("inletoutlet")) {
    c->boxnotify_inletoutlet(box);
  } else if (msg == S("annotation")) {
    c->boxnotify_annotation(box);
  } else if (msg == S("opaque")) {
    c->boxnotify_opaque(box);
  } else if (msg == S("useimagebuffer")) {
    c->boxnotify_useimagebuffer(box);
  } else if (msg == S("outline")) {
    jbox_redraw(box);
  } else {
    c->boxnotify_text(msg, box);
  }
  (void)m;
}

void linenotify(t_patcherview *x, t_symbol *msg, t_object *cord) {
  PatcherComponent *c = x->canvas;
  if (!c || !msg || !cord) return;
  if (msg == S("newobject"))
    c->linenotify_newobject(cord);
  else if (msg == S("hidden"))
    c->linenotify_hidden(cord);
  else if (msg == S("free"))
    c->linenotify_free(cord);
  else if (msg == S("linechanged"))
    c->linenotify_linechanged(cord);
  else if (msg == S("color"))
    c->linenotify_color(cord);
  else if (msg == S("addwiretap"))
    c->linenotify_addwiretap(cord);
  else if (msg == S("removewiretap"))
    c->linenotify_removewiretap(cord);
  else if (msg == S("pulsate"))
    c->linenotify_pulsate(cord);
  else if (msg == S("watchpoint_gotmessage"))
    c->linenotify_watchpoint_gotmessage(cord);
  else if (msg == S("lineconnected") || msg == S("linedisconnected"))
    tellClients(x, msg->s_name, cord);
}

void patchernotify(t_patcherview *x, t_symbol *, t_object *) {
  // Bounds wait while the view handles a patcher notification.
  if (!x->canvas) return;
  x->canvas->setPatcherNotifying(true);
  x->canvas->setPatcherNotifying(false);
}

void patchercomponent(t_patcherview *x, PatcherComponent **out) {
  if (out) *out = x->canvas;
}

void patchercontentcomponent(t_patcherview *x, juce::Component **out) {
  if (out) *out = x->canvas ? x->canvas->getContentComponent() : nullptr;
}

void disableui(t_patcherview *x, t_atom_long on) {
  if (x->canvas) x->canvas->getDisableScreen()->setVisible(on != 0);
}

void commandupdate(t_patcherview *x) { ++x->commandupdates; }

void patcherviewFree(t_patcherview *x) {
  if (x->patcher) jpatcher_unlinkview(x->patcher, &x->ob);
  delete x->canvas;
  x->canvas = nullptr;
}

template <typename F>
void add(t_class *c, F fn, const char *name) {
  class_addmethod(c, asMethod(fn), name, atomtype_cant, 0);
}

}  // namespace

void patcherview_initclass() {
  if (g_class) return;
  t_class *c = class_new("patcherview", nullptr, asMethod(patcherviewFree), sizeof(t_patcherview), nullptr, 0);
  add(c, boxnotify, "boxnotify");
  add(c, linenotify, "linenotify");
  add(c, patchernotify, "patchernotify");
  add(c, patchercomponent, "patchercomponent");
  add(c, patchercontentcomponent, "patchercontentcomponent");
  class_addmethod(c, asMethod(disableui), "disableui", atomtype_long, 0);
  class_addmethod(c, asMethod(commandupdate), "commandupdate", 0);
  class_addattr(c, attr_offset_new("locked", S("long"), 0, nullptr, asMethod(modeSet),
                                   offsetof(t_patcherview, locked)));
  class_addattr(c, attr_offset_new("presentation", S("long"), 0, nullptr, asMethod(modeSet),
                                   offsetof(t_patcherview, presentation)));
  class_addattr(c, attribute_new("zoomfactor", S("float64"), 0, asMethod(zoomGet), asMethod(zoomSet)));
  class_addattr(c, attr_offset_new("ismappingenabled", S("long"), 0, nullptr, nullptr,
                                   offsetof(t_patcherview, ismappingenabled)));
  class_addattr(c, attr_offset_new("autolockunselected", S("long"), 0, nullptr, nullptr,
                                   offsetof(t_patcherview, autolockunselected)));
  class_addattr(c, attr_offset_array_new("minimumviewspan", S("float64"), 4, 0, nullptr, nullptr, 0,
                                         offsetof(t_patcherview, minimumviewspan)));
  class_addattr(c, attribute_new("selectedboxes", S("atom"), 0, asMethod(selectedGet), asMethod(selectedSet)));
  class_addattr(c, attribute_new("selectedlines", S("atom"), 0, asMethod(selectedGet), asMethod(selectedSet)));
  class_register(S("nobox"), c);
  g_class = c;
}

t_patcherview *patcherview_new(t_object *patcher) {
  patcherview_initclass();
  auto *x = static_cast<t_patcherview *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->patcher = patcher;
  x->locked = patcher ? jpatcher_get_locked(patcher) : 0;
  x->canvas = new PatcherComponent(patcher, &x->ob);
  if (!patcher) return x;
  jpatcher_linkview(patcher, &x->ob);
  for (t_object *b : neighbours::patcher_boxes(patcher)) x->canvas->boxnotify_newobject(b);
  for (t_object *l = jpatcher_get_firstline(patcher); l; l = jpatchline_get_nextline(l))
    x->canvas->linenotify_newobject(l);
  x->canvas->updateVisibilityOfContent(false);
  return x;
}

}  // namespace zel::patcherview
