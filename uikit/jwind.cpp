// The window object: one per top-level window, made by its owner with
// itself as argument, holding the owner, a command target and the
// ZelTopLevelWindow it owns. It is attached to the owner (and to a separate
// command target) and forgets either when it is freed. Main thread only.
#include <cstring>
#include <memory>

#include "uikit/ZelTopLevelWindow.h"
#include "uikit/jwind_internal.h"
#include "uikit/uikit_links_shell_internal.h"
#include "uikit/windoworder_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::uikit {

namespace {

t_class *s_jwind_class = nullptr;

// The flag symbols and notification names, interned once with the class.
const char *const kFlagNames[] = {"nogrow",     "grow",          "nofloat",    "float",    "notitle", "title",
                                  "nozoom",     "zoom",          "noclose",    "close",    "minimize",
                                  "nominimize", "menu",          "nomenu",     "window",   "maximize",
                                  "restore",    "hud",           "nohud",      "invalidatetoolbar",
                                  "processactive", "activetabviewchanged"};

void repaintNow(t_jwind *w) {
  if (w->window) w->window->repaint();
}

t_object *attachedTarget(t_jwind *w) {
  return w->commandtarget && w->commandtarget != w->owner ? w->commandtarget : nullptr;
}

// ---- life

void *jwind_new(t_symbol *, long argc, t_atom *argv) {
  if (argc < 1 || !argv || atom_gettype(argv) != atomtype_obj || !atom_getobj(argv)) return nullptr;
  auto *owner = static_cast<t_object *>(atom_getobj(argv));
  auto *w = static_cast<t_jwind *>(object_alloc(s_jwind_class));
  if (!w) return nullptr;
  object_register(ps_nobox, symbol_unique(), w);
  w->owner = owner;
  w->commandtarget = owner;
  w->window = nullptr;
  w->refcount = 0;
  w->pendingflagcount = 0;
  w->pendingrectkind = 0;
  w->active = 0;
  std::memset(w->contentlimits, 0, sizeof w->contentlimits);
  w->savedfloating = w->savedfixedsize = w->savedplainborder = 0;
  w->closing = 0;
  w->userwantsmenu = 1;
  w->repaintqelem = qelem_new(w, asMethod(repaintNow));
  object_attach_byptr_register(w, owner, ps_nobox);
  w->window = new ZelTopLevelWindow(w, owner);
  return w;
}

void jwind_free(t_jwind *w) {
  if (w->repaintqelem) qelem_free(w->repaintqelem);
  w->repaintqelem = nullptr;
  jmenu_cleartargetwind(&w->ob);
  if (t_object *t = attachedTarget(w)) object_detach_byptr(w, t);
  if (w->owner) object_detach_byptr(w, w->owner);
  w->commandtarget = nullptr;
  w->owner = nullptr;
  std::unique_ptr<ZelTopLevelWindow> window(w->window);
  w->window = nullptr;
  if (window) window->forgetOwner();
  object_unregister(w);
}

// ---- notifications

void ownerAttrChanged(t_jwind *w, void *attr) {
  if (!w->window || !attr) return;
  auto *name = static_cast<t_symbol *>(object_method(attr, ps_getname));
  if (name == ps_dirty)
    w->window->updateDirty();
  else if (name == ps_title)
    w->window->updateTitle();
  else if (name == ps_bgcolor)
    w->window->updateBackgroundColor();
}

void jwind_notify(t_jwind *w, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free) {
    if (sender && sender == w->owner) {
      if (w->commandtarget == w->owner) w->commandtarget = nullptr;
      object_detach_byptr(w, w->owner);
      w->owner = nullptr;
      if (w->window) w->window->forgetOwner();
    } else if (sender && sender == w->commandtarget) {
      object_detach_byptr(w, w->commandtarget);
      w->commandtarget = nullptr;
    }
    return;
  }
  if (sender != w->owner || !w->owner) return;
  if (msg == ps_attr_modified)
    ownerAttrChanged(w, data);
  else if (msg == ps_activetabviewchanged && w->window)
    w->window->updateBackgroundColor();
}

// ---- private messages

void vis(t_jwind *w) {
  if (w->window) w->window->makeVisible();
}
void invis(t_jwind *w) {
  if (w->window) w->window->makeInvisible();
}
void updatecomponent(t_jwind *w) {
  if (w->window) w->window->updateComponent();
}
void scrollto(t_jwind *w, void *a, void *b) {
  if (w->owner) object_method(w->owner, ps_scrollto, a, b);
}

// The content's screen rectangle: "rect", "getrect" and "savewindow" read it.
juce::Rectangle<int> contentScreenBounds(ZelTopLevelWindow &window) {
  juce::Component *c = window.getContentComponent();
  return c ? c->getScreenBounds() : window.getScreenBounds();
}

long getrect(t_jwind *w, double *r) {
  if (!w->window || !r) return 0;
  const auto b = contentScreenBounds(*w->window);
  r[0] = b.getX();
  r[1] = b.getY();
  r[2] = b.getWidth();
  r[3] = b.getHeight();
  return -1;
}

long setrect(t_jwind *w, double *r) {
  if (!w->window || !r) return 0;
  const juce::Rectangle<int> content((int)std::lround(r[0]), (int)std::lround(r[1]), (int)std::lround(r[2]),
                                     (int)std::lround(r[3]));
  w->window->setBoundsForContent(content);
  return -1;
}

void retain(t_jwind *w) { ++w->refcount; }
void release(t_jwind *w) { --w->refcount; }

long externaleditor_enabled(t_jwind *w) { return w->window && w->window->externalEditorEnabled() ? 1 : 0; }

// "showinfinder" and "openexternaleditor": the owner's file handed to a
// "workspace" object; nothing when the file or the class is missing.
void toWorkspace(t_jwind *w, bool open) {
  t_symbol *path = ownerText(w->owner, "filepath");
  short vol = 0;
  char name[MAX_FILENAME_CHARS] = "";
  if (!path || path_frompathname(path->s_name, &vol, name)) return;
  auto *ws = static_cast<t_object *>(object_new(ps_nobox, ps_workspace));
  if (!ws) return;
  if (open) {
    t_symbol *editor = links::externalEditorPreference();
    object_method(ws, ps_open, (void *)(intptr_t)vol, name, editor ? editor : emptySym());
  } else {
    object_method(ws, ps_revealinfinder, (void *)(intptr_t)vol, name);
  }
  object_free(ws);
}
void showinfinder(t_jwind *w) { toWorkspace(w, false); }
void openexternaleditor(t_jwind *w) { toWorkspace(w, true); }

void fullscreenMessage(t_jwind *w, long flag) { setLong(w, "fullscreen", flag != 0); }
void *getassoc(t_jwind *w) { return w->commandtarget; }
void *getowner(t_jwind *w) { return w->owner; }
void *getwind(t_jwind *w) { return w; }
void *getsyswind(t_jwind *w) {
  auto *peer = w->window ? w->window->getPeer() : nullptr;
  return peer ? peer->getNativeHandle() : nullptr;
}
void getcomponentpeer(t_jwind *w, juce::ComponentPeer **out) {
  if (out) *out = w->window ? w->window->getPeer() : nullptr;
}
void getcomponent(t_jwind *w, juce::Component **out) {
  if (out) *out = w->window;
}
void repaintMessage(t_jwind *w) { qelem_set(w->repaintqelem); }

void screentocanvas(t_jwind *w, long x, long y, double *ox, double *oy) {
  if (!w->window) return;
  const auto p = w->window->getLocalPoint(nullptr, juce::Point<int>((int)x, (int)y));
  if (ox) *ox = p.x;
  if (oy) *oy = p.y;
}
void canvastoscreen(t_jwind *w, double x, double y, double *ox, double *oy) {
  if (!w->window) return;
  const auto p = w->window->localPointToGlobal(juce::Point<int>((int)std::lround(x), (int)std::lround(y)));
  if (ox) *ox = p.x;
  if (oy) *oy = p.y;
}
void moveifoffdisplay(t_jwind *w) {
  if (w->window) w->window->moveIfOffDisplay();
}
long answerOne(t_jwind *) { return 1; }
void topmost(t_jwind *w, long flag) {
  if (w->window) w->window->setTopmost(flag != 0);
}
long closeall(t_jwind *) { return jwind_closeall(); }
void *withnativehandle(t_jwind *w, void *handle) { return jwind_withnativehandle(&w->ob, handle); }
// Its callers (the loader, the alerts) call it through the class as
// (visit, arg), with no window object. Visitors take (owner, arg) or
// (owner, arg, window): each is called through zel::invoke, so that none is
// called through a type that is not its own.
struct Visit {
  method f;
  void *arg;
};
long visitOwner(t_object *owner, void *visit, t_object *window) {
  auto *v = static_cast<Visit *>(visit);
  return zel::invoke<long>(v->f, owner, v->arg, window);
}
long iterate(method f, void *arg) {
  if (!f) return 0;
  Visit v{f, arg};
  return jwind_iterate(nullptr, visitOwner, &v);
}
void movetomainscreen(t_jwind *w) {
  if (w->window) jwind_movecomponenttomainscreen(w->window, nullptr, nullptr);
}
void bringtofront(t_jwind *w) {
  if (w->window) w->window->bringToFrontWithFocus();
}
long canclose(t_jwind *w) {
  return w->window && (w->window->getDesktopWindowStyleFlags() & juce::ComponentPeer::windowHasCloseButton) ? 128 : 0;
}
void closeMessage(t_jwind *w, t_symbol *, long, t_atom *) { jwind_close(&w->ob); }

void reference(t_jwind *w) {
  t_object *t = w->commandtarget;
  if (t && object_getmethod(t, ps_reference))
    object_method(t, ps_reference, t);
  else if (t_object *app = application())
    object_method(app, ps_showunibrowser);
}

long reference_enable(t_jwind *w) {
  t_object *t = w->commandtarget;
  if (!t || !object_getmethod(t, ps_reference_enable)) return 1;
  return (long)(intptr_t)object_method(t, ps_reference_enable, t, ps_reference);
}

void addPrivateMethods(t_class *c) {
  struct Row {
    method m;
    const char *name;
  };
  const Row rows[] = {
      {asMethod(scrollto), "scrollto"},
      {asMethod(jwind_notify), "notify"},
      {asMethod(vis), "vis"},
      {asMethod(invis), "invis"},
      {asMethod(updatecomponent), "updatecomponent"},
      {asMethod(getrect), "getrect"},
      {asMethod(setrect), "setrect"},
      {asMethod(retain), "imbed"},
      {asMethod(retain), "retain"},
      {asMethod(release), "release"},
      {asMethod(externaleditor_enabled), "externaleditor_enabled"},
      {asMethod(showinfinder), "showinfinder"},
      {asMethod(openexternaleditor), "openexternaleditor"},
      {asMethod(fullscreenMessage), "fullscreen"},
      {asMethod(getassoc), "getassoc"},
      {asMethod(getowner), "getowner"},
      {asMethod(getwind), "getwind"},
      {asMethod(getsyswind), "getsyswind"},
      {asMethod(getcomponentpeer), "getcomponentpeer"},
      {asMethod(getcomponent), "getcomponent"},
      {asMethod(repaintMessage), "repaint"},
      {asMethod(screentocanvas), "screentocanvas"},
      {asMethod(canvastoscreen), "canvastoscreen"},
      {asMethod(moveifoffdisplay), "moveifoffdisplay"},
      {asMethod(answerOne), "focusonvis"},
      {asMethod(answerOne), "paintsbackground"},
      {asMethod(topmost), "topmost"},
      {asMethod(closeall), "closeall"},
      {asMethod(withnativehandle), "withnativehandle"},
      {asMethod(iterate), "iterate"},
      {asMethod(movetomainscreen), "movetomainscreen"},
      {asMethod(bringtofront), "bringtofront"},
      {asMethod(canclose), "canclose"},
      {asMethod(reference), "reference"},
      {asMethod(reference_enable), "reference_enable"},
  };
  for (const Row &r : rows) class_addmethod(c, r.m, r.name, atomtype_cant, 0);
  class_addmethod(c, asMethod(closeMessage), "close", atomtype_gimme, 0);
}

}  // namespace

// ---- shared helpers

t_jwind *jwindOf(juce::Component *c) {
  auto *tlw = dynamic_cast<ZelTopLevelWindow *>(c);
  return tlw ? tlw->getWindowObject() : nullptr;
}

bool hasMethod(t_object *x, const char *name) {
  method m = x ? object_getmethod(x, gensym(name)) : nullptr;
  return m && m != asMethod(method_false);
}

t_symbol *ownerText(t_object *owner, const char *name) {
  if (!owner) return nullptr;
  t_symbol *s = object_attr_getsym(owner, gensym(name));
  return s && s->s_name[0] ? s : nullptr;
}

bool ownerRect(t_object *owner, const char *name, double r[4]) {
  double v[4];
  if (!owner || object_attr_getdouble_array(owner, gensym(name), 4, v) < 4) return false;
  std::memcpy(r, v, sizeof v);
  return true;
}

t_object *application() { return ps_zel->s_thing; }

void setLong(t_jwind *w, const char *attr, t_atom_long v) { object_attr_setlong(w, gensym(attr), v); }

void cutAtCharacter(char *text) {
  const size_t len = std::strlen(text);
  if (len == 0) return;
  size_t lead = len - 1;
  while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
  const unsigned char c = static_cast<unsigned char>(text[lead]);
  const size_t need = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (lead + need > len) text[lead] = 0;
}

}  // namespace zel::uikit

using namespace zel::uikit;

extern "C" {

void jwind_initclass(void) {
  if (s_jwind_class) return;
  for (const char *name : kFlagNames) gensym(name);
  t_class *c =
      class_new("jwind", asMethod(jwind_new), asMethod(jwind_free), sizeof(t_jwind), nullptr, atomtype_gimme, 0);
  addPrivateMethods(c);
  jwind_addattributes(c);
  jwind_addsavemethods(c);
  jwind_addwindowmethods(c);
  jwind_addordermethods(c);
  class_register(ps_nobox, c);
  s_jwind_class = c;
  workspace_initclass();
}

t_object *jwind_getowner(t_object *w) { return w ? reinterpret_cast<t_jwind *>(w)->owner : nullptr; }
t_object *jwind_getassoc(t_object *w) { return w ? reinterpret_cast<t_jwind *>(w)->commandtarget : nullptr; }

}  // extern "C"
