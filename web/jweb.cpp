// The jweb class: creation, views, attributes, the client's notices, the
// page's outlet, commands and freeing.
#include "web/jweb.h"

#include <new>
#include <vector>

#include "patcherview/PatcherComponent.h"
#include "web/CefComponent.h"
#include "web/CefComponentOffscreen.h"
#include "web/CefJuceImageRenderer.h"
#include "web/ZelCefClient.h"
#include "web/ZelCefEventLoopHandler.h"
#include "web/cef_startup.h"
#include "web/zelcefbrowser.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/patcherview.h"

namespace zel::web {
namespace {

// Null until cweb_initclass has finished, which also makes it the guard against a second
// registration.
t_class *s_cweb_class = nullptr;

using zel::asMethod;

// The application object is whatever the ps_zel symbol is bound to. It can be null, so cwebNew and
// cwebFree test it before attaching or detaching.
t_object *app() { return static_cast<t_object *>(ps_zel->s_thing); }

// Null when the box has no patcher; callers test the result.
t_object *firstView(t_cweb *x) {
  t_object *patcher = jbox_get_patcher(&x->box.ob);
  return patcher ? jpatcher_get_firstview(patcher) : nullptr;
}

// Null both when the view is not in the list and when its component has already been deleted,
// since the list holds SafePointers that clear themselves.
CefComponent *componentIn(t_cweb *x, t_object *view) {
  for (const t_cweb_view &v : *x->components)
    if (v.view == view) return v.component.getComponent();
  return nullptr;
}

// Entries whose component is gone are skipped, so a stale first entry does not hide a live later
// one.
CefComponent *firstComponent(t_cweb *x) {
  for (const t_cweb_view &v : *x->components)
    if (CefComponent *c = v.component.getComponent()) return c;
  return nullptr;
}

// The only place that attaches to an owner, so attach and detach stay paired. Setting the same
// owner again returns early and makes no second attachment; a null owner just lets go of the old
// one.
void setOwner(t_cweb *x, t_object *owner) {
  if (x->owner == owner) return;
  if (x->owner) object_detach_byptr(x, x->owner);
  x->owner = owner;
  // Attached, so that the owner's free clears the pointer.
  if (owner) object_attach_byptr_register(x, owner, ps_nobox);
}

// ---- creation and freeing

void *cwebNew(t_symbol *, long argc, t_atom *argv) {
  // Availability and the dictionary are checked before object_alloc, so these early returns leave
  // no half-built box behind.
  if (!zel_cef_isavailable()) {
    object_error(nullptr, "cweb: CEF is not available!");
    return nullptr;
  }
  zel_cef_startup();
  auto *d = reinterpret_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
  if (!d) return nullptr;
  auto *x = static_cast<t_cweb *>(object_alloc(s_cweb_class));
  if (!x) return nullptr;
  zellogger_log(nullptr, 0, "cweb_new: x=%p\n", static_cast<void *>(x));
  // Other methods dereference components and findtext without a null check, so both exist before
  // the box base or the attributes are set up.
  x->components = new std::vector<t_cweb_view>();
  x->findtext = new std::string();
  const t_zel_err made = jbox_new(&x->box.ob, 323, argc, argv);
  x->box.object = &x->box.ob;
  x->outlet = outlet_new(x, nullptr);
  x->url = ps_;
  x->title = ps_;
  x->client = nullptr;
  x->renderer = nullptr;
  x->rendermode = 0;
  x->owner = nullptr;
  x->findview = nullptr;
  x->patcher_title_prefix = ps_;
  x->patcher_title = 0;
  x->findrestart = 1;
  // The defaults above must come first: values saved in the patcher replace them here. The url and
  // rendermode setters hand their work to defer rather than writing the fields themselves.
  attr_dictionary_process(x, d);
  // This attachment brings the application's attribute changes to cwebNotify, which forwards the
  // color theme to the page.
  if (t_object *zel = app()) object_attach_byptr_register(x, zel, ps_nobox);
  if (made == KERR_NONE) jbox_ready(&x->box.ob);
  return x;
}

// Links to other objects are cut first, then the client and renderer are released, then the box
// base goes, and the containers last.
void cwebFree(t_cweb *x) {
  zellogger_log(nullptr, 0, "cweb_free: x=%p\n", static_cast<void *>(x));
  if (t_object *zel = app()) object_detach_byptr(x, zel);
  setOwner(x, nullptr);
  if (x->client) {
    // The browser is closed while the client still knows its box; only then is the owner cleared
    // and the reference taken in newpatcherview given back.
    x->client->CloseBrowser();
    // Under the client's lock: a late engine notice then finds no box.
    x->client->setOwner(nullptr);
    x->client->Release();
    x->client = nullptr;
  }
  if (x->renderer) x->renderer->Release();
  x->renderer = nullptr;
  // Only the attachments are undone here. The components belong to the views and are not deleted.
  for (const t_cweb_view &v : *x->components) object_detach_byptr(x, v.view);
  if (x->findview) object_attr_setobj(x->findview, ps_findmaster, nullptr);
  x->findview = nullptr;
  // The box's views go with the box base and still tell it so.
  jbox_free(&x->box.ob);
  // Has to follow jbox_free: views going away with the base reach freepatcherview or cwebNotify,
  // and both walk this list.
  delete x->components;
  delete x->findtext;
}

// ---- views

void newpatcherview(t_cweb *x, t_object *view) {
  // Gives one view its own component. The client and renderer are made with the first view and
  // shared by later ones, so a box that was never shown has neither, which is why other methods
  // test x->client.
  zellogger_log(nullptr, 0, "cweb_newpatcherview: x=%p patcherview=%p x->s_client=%p\n", static_cast<void *>(x),
                static_cast<void *>(view), static_cast<void *>(x->client));
  if (!view) return;
  // A render handler is made holding its maker's reference.
  if (!x->renderer) x->renderer = new CefJuceImageRenderer();
  if (!x->client) {
    x->client = new ZelCefClient(x->renderer, &x->box.ob);
    x->client->AddRef();
  }
  // A view that already shows the box gets a new component in place of
  // the old, which its box view then no longer holds: the old one goes.
  std::vector<juce::Component::SafePointer<CefComponent>> before;
  // The old components are remembered as SafePointers, so one that the view deletes itself during
  // the swap turns null and is not deleted twice.
  auto &list = *x->components;
  for (auto it = list.begin(); it != list.end();) {
    if (it->view == view) {
      before.push_back(it->component);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  auto *c = new CefComponent(x->client, x->renderer);
  // Mode 1 is the only on-screen mode, so 0 and 2 both render off-screen. Mode 2 alone gets a
  // transparent background; 0 and 1 get white.
  c->setRenderOffscreen(x->rendermode != 1);
  c->setBackgroundColour(x->rendermode == 2 ? juce::Colours::transparentWhite : juce::Colours::white);
  // From here the view holds the new component. The old ones are deleted only after this handover,
  // so the view is not left pointing at a freed one.
  object_method(view, ps_setcontainedcomponent, &x->box.ob, c);
  for (auto &old : before)
    if (CefComponent *o = old.getComponent(); o && o != c) delete o;
  // The entry must be in the list before cwebApplyVisibility runs, because that finds the
  // component through componentIn.
  x->components->push_back({view, c});
  cwebApplyVisibility(x, view);
  cwebLoadInto(x, c);
  // Makes the view's notices, such as a change of its locked attribute or its freeing, arrive in
  // cwebNotify.
  object_attach_byptr_register(x, view, ps_nobox);
}

// Drops the view's entries without deleting components or detaching. If the view was the find
// master's view, the role is freed, so patcherviewVis can give it to the next view shown.
void forgetView(t_cweb *x, t_object *view) {
  auto &list = *x->components;
  for (auto it = list.begin(); it != list.end();) {
    if (it->view == view) it = list.erase(it);
    else ++it;
  }
  if (x->findview == view) {
    object_attr_setobj(view, ps_findmaster, nullptr);
    x->findview = nullptr;
  }
}

void freepatcherview(t_cweb *x, t_object *view) {
  forgetView(x, view);
  object_detach_byptr(x, view);
}

// In on-screen mode the first view shown gets this box as its find master. Later views do not take
// the role over while findview is set.
void patcherviewVis(t_cweb *x, t_object *view) {
  cwebApplyVisibility(x, view);
  if (x->rendermode == 1 && !x->findview && view) {
    object_attr_setobj(view, ps_findmaster, &x->box.ob);
    x->findview = view;
  }
}

// Hides without consulting cwebShownIn; patcherviewVis applies that rule again when the view comes
// back.
void patcherviewInvis(t_cweb *x, t_object *view) {
  if (CefComponent *c = componentIn(x, view)) c->setVisible(false);
}

// ---- attributes

t_zel_err urlSet(t_cweb *x, t_object *, long argc, t_atom *argv) {
  // A non-empty address is not stored here: cwebDoRead shortens, stores and loads it. An empty one
  // only clears the field, and the page on display is left alone.
  t_symbol *s = argc > 0 && argv ? atom_getsym(argv) : ps_;
  if (s && s != ps_) {
    t_atom a;
    atom_setsym(&a, s);
    defer(x, asMethod(cwebDoRead), nullptr, 1, &a);
  } else {
    x->url = ps_;
  }
  return KERR_NONE;
}

// Second half of rendermodeSet. Components that already exist are switched here; later ones read
// x->rendermode when newpatcherview makes them.
void doRendermode(t_cweb *x, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  x->rendermode = atom_getlong(argv);
  for (const t_cweb_view &v : *x->components) {
    CefComponent *c = v.component.getComponent();
    if (!c) continue;
    c->setRenderOffscreen(x->rendermode != 1);
    if (x->client && x->client->owner() && object_class(x->client->owner()) == s_cweb_class) {
      // Visibility depends on the mode as well as the lock. Going from 0 to 1 in an unlocked
      // patcher, for example, hides the page.
      if (t_object *view = cwebViewOfComponent(c)) cwebApplyVisibility(x, view);
    }
  }
}

// The field keeps its old value until doRendermode runs, and setting the current mode again does
// nothing.
t_zel_err rendermodeSet(t_cweb *x, t_object *, long argc, t_atom *argv) {
  if (argc < 1 || !argv) return KERR_NONE;
  const t_atom_long mode = atom_getlong(argv);
  if (mode == x->rendermode) return KERR_NONE;
  t_atom a;
  atom_setlong(&a, mode);
  defer(x, asMethod(doRendermode), nullptr, 1, &a);
  return KERR_NONE;
}

// Without an argument the owner is cleared. The field is written through setOwner so that the
// attachment follows it.
t_zel_err ownerSet(t_cweb *x, t_object *, long argc, t_atom *argv) {
  setOwner(x, argc > 0 && argv ? static_cast<t_object *>(atom_getobj(argv)) : nullptr);
  return KERR_NONE;
}

// ---- notices

t_zel_err cwebNotify(t_cweb *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The owner's end is handled before the views', and the pointer is cleared so that
  // onaddresschange does not call a freed object.
  if (sender && sender == x->owner && (msg == ps_free || msg == ps_willfree)) {
    object_detach_byptr(x, x->owner);
    x->owner = nullptr;
    return KERR_NONE;
  }
  if (msg == ps_free || msg == ps_willfree) {
    for (const t_cweb_view &v : *x->components)
      if (v.view == sender) {
        // forgetView erases from the vector being walked, so the loop's iterators are invalid
        // afterwards and the function must return at once.
        forgetView(x, static_cast<t_object *>(sender));
        return KERR_NONE;
      }
  }
  if (msg != ps_attr_modified || !data) return KERR_NONE;
  // For an attribute change, data is the attribute object, which is asked for its name. A view's
  // lock re-applies the visibility rule, and the application's theme is passed on to the page.
  t_symbol *name = static_cast<t_symbol *>(object_method(data, ps_getname));
  if (name == ps_locked) {
    for (const t_cweb_view &v : *x->components)
      if (v.view == sender) cwebApplyVisibility(x, v.view);
  } else if (name == ps_colortheme && sender && sender == app()) {
    if (x->client) x->client->bindings()->SendCurrentTheme(false);
  }
  return KERR_NONE;
}

void onloadstart(t_cweb *x) { outlet_anything(x->outlet, ps_onloadstart, 0, nullptr); }

// The status is an integer carried in the pointer argument, not an address. A status of 404 leaves
// the outlet as "onloadend 404", and objects attached to the box get the same raw value.
void onloadend(t_cweb *x, void *status) {
  const t_atom_long code = reinterpret_cast<t_ptr_int>(status);
  t_atom a;
  atom_setlong(&a, code);
  outlet_anything(x->outlet, ps_onloadend, 1, &a);
  object_notify(x, ps_onloadend, status);
}

// A null text goes out as the empty symbol. The owner is told without the address, after the
// outlet has sent it.
void onaddresschange(t_cweb *x, const char *text) {
  t_atom a;
  atom_setsym(&a, gensym(text ? text : ""));
  outlet_anything(x->outlet, ps_url, 1, &a);
  if (x->owner) object_method(x->owner, ps_addresschange);
}

// Stores the title, sends it out and redraws in every case. The patcher is renamed only when
// patcher_title is set: prefix "Docs" and title "Home" give "Docs: Home", and an empty prefix
// gives just "Home".
void doTitle(t_cweb *x, t_symbol *, short argc, t_atom *argv) {
  if (argc < 1 || !argv) return;
  x->title = atom_getsym(argv);
  t_atom a;
  atom_setsym(&a, x->title);
  outlet_anything(x->outlet, ps_title, 1, &a);
  jbox_redraw(&x->box.ob);
  if (!x->patcher_title) return;
  std::string text;
  if (x->patcher_title_prefix && *x->patcher_title_prefix->s_name)
    text = std::string(x->patcher_title_prefix->s_name) + ": ";
  text += x->title->s_name;
  t_symbol *t = gensym(text.c_str());
  if (t_object *patcher = jbox_get_patcher(&x->box.ob)) {
    jpatcher_set_title(patcher, t);
    if (t_object *view = jpatcher_get_firstview(patcher)) object_attr_setsym(view, ps_title, t);
  }
}

// The text is turned into a symbol before deferring, so doTitle does not depend on how long the
// caller's buffer lives.
void ontitlechange(t_cweb *x, const char *text) {
  t_atom a;
  atom_setsym(&a, gensym(text ? text : ""));
  defer(x, asMethod(doTitle), nullptr, 1, &a);
}

// Applies to on-screen pages only. The component takes the keyboard first, then the patcher's
// first view is activated unless it already is.
void ongotfocus(t_cweb *x) {
  if (x->rendermode != 1) return;
  CefComponent *c = firstComponent(x);
  if (!c) return;
  c->grabKeyboardFocus();
  if (t_object *view = firstView(x))
    if (!object_attr_getlong(view, ps_active)) object_method_long(view, ps_activate, 1, nullptr);
}

// The cursor argument is a JUCE standard cursor number carried in a pointer. A result of 1 means
// the box has set the cursor; null, returned in modes 1 and 2, means it has not.
void *oncursorchange(t_cweb *x, void *cursor) {
  if (x->rendermode != 0) return nullptr;
  const auto type = static_cast<juce::MouseCursor::StandardCursorType>(reinterpret_cast<t_ptr_int>(cursor));
  for (const t_cweb_view &v : *x->components) {
    CefComponent *c = v.component.getComponent();
    if (!c) continue;
    c->setMouseCursor(type);
    // The component's child gets the same cursor, since the mouse may be over the child rather
    // than the component around it.
    if (juce::Component *child = c->child()) child->setMouseCursor(type);
  }
  return reinterpret_cast<void *>(1);
}

// An on-screen page answers with its own native view, an off-screen one with the patcher view's
// window. The result stays null when there is no view or component.
void nativewindow(t_cweb *x, void **out) {
  if (!out) return;
  *out = nullptr;
  t_object *view = firstView(x);
  if (!view) return;
  if (x->rendermode == 1) {
    if (CefComponent *c = componentIn(x, view)) *out = c->nativeView();
  } else {
    object_method(view, ps_nativewindow, out);
  }
}

// Accepts mousedown and onloadingstatechange and does nothing with them.
void ignored(t_cweb *) {}

// ---- the page's outlet

void doV8Outlet(t_cweb *x, t_symbol *, short argc, t_atom *argv) {
  // Several atoms go out as a list. A single one goes out by its type: 7 as an int, 0.5 as a
  // float, a symbol as a message without arguments. Other types are dropped.
  if (argc <= 0 || !argv) return;
  if (argc > 1) {
    outlet_list(x->outlet, nullptr, argc, argv);
    return;
  }
  switch (atom_gettype(argv)) {
    case atomtype_long: outlet_int(x->outlet, atom_getlong(argv)); break;
    case atomtype_float: outlet_float(x->outlet, atom_getfloat(argv)); break;
    case atomtype_sym: outlet_anything(x->outlet, atom_getsym(argv), 0, nullptr); break;
    default: break;
  }
}

void v8Outlet(t_cweb *x, long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return;
  // The deferred call takes a short count. Unclamped, 40000 would turn negative and doV8Outlet
  // would drop everything; clamped, the first 32767 atoms go out.
  if (argc > 32767) argc = 32767;
  defer(x, asMethod(doV8Outlet), nullptr, static_cast<short>(argc), argv);
}

// ---- messages to the page and commands

void anything(t_cweb *x, t_symbol *s, long argc, t_atom *argv) {
  // Receives messages that match no other method and passes them to the page's bindings. They are
  // dropped while no view has made a client.
  if (x->client) x->client->bindings()->OnAnything(s, argc, argv);
}

// The id is narrowed to 32 bits, so only values that fit an int32_t arrive unchanged.
void sendMessage(t_cweb *x, t_atom_long id, t_symbol *s, long argc, t_atom *argv) {
  if (x->client) x->client->SendMessage(static_cast<int32_t>(id), s, argc, argv);
}

void executejavascript(t_cweb *x, t_symbol *s) {
  // The client can exist without a browser, so both are tested; a script sent at such a time is
  // dropped, not queued.
  if (!x->client || !x->client->browser() || !s) return;
  // The engine gives the frame's address as the script's, at line 0.
  engine().run_script(x->client->browser(), s->s_name);
}

void back(t_cweb *x) {
  if (x->client) x->client->GoBack();
}
void forward(t_cweb *x) {
  if (x->client) x->client->GoForward();
}
void reload(t_cweb *x) {
  if (x->client) x->client->Reload();
}
// Answers 0 while there is no client, as if the history were empty.
long canback(t_cweb *x) { return x->client && x->client->CanGoBack() ? 1 : 0; }
long canforward(t_cweb *x) { return x->client && x->client->CanGoForward() ? 1 : 0; }
long canAlways(t_cweb *) { return 1; }

void bcut(t_cweb *x) {
  if (x->client) x->client->Cut();
}
void copyPage(t_cweb *x) {
  if (x->client) x->client->Copy();
}
void bpaste(t_cweb *x) {
  if (x->client) x->client->Paste();
}
void bclear(t_cweb *x) {
  if (x->client) x->client->Delete();
}
void bundo(t_cweb *x) {
  if (x->client) x->client->Undo();
}
void bredo(t_cweb *x) {
  if (x->client) x->client->Redo();
}
void selectall(t_cweb *x) {
  if (x->client) x->client->SelectAll();
}

void zelurlcallback(t_cweb *x, const char *scheme, const char *path) { cwebUrlCallback(x, scheme, path); }

void paint(t_cweb *x, t_object *view) { cwebPaint(x, view); }

}  // namespace

t_class *cwebClass() { return s_cweb_class; }

bool cwebShownIn(t_cweb *x, t_object *view) {
  t_object *top = view ? patcherview_get_topview(view) : nullptr;
  // Without a top view the patcher counts as unlocked, so an on-screen page stays hidden while
  // off-screen modes are still shown.
  const bool locked = top ? patcherview_get_locked(top) != 0 : false;
  return locked || x->rendermode != 1;
}

void cwebApplyVisibility(t_cweb *x, t_object *view) {
  if (CefComponent *c = componentIn(x, view)) c->setVisible(cwebShownIn(x, view));
}

// Goes from a component up to the patcher canvas around it. Null when the component is not inside
// a canvas.
t_object *cwebViewOfComponent(juce::Component *c) {
  auto *canvas = c ? c->findParentComponentOfClass<PatcherComponent>() : nullptr;
  return canvas ? canvas->getView() : nullptr;
}

}  // namespace zel::web

extern "C" void cweb_initclass(void) {
  using namespace zel::web;
  if (s_cweb_class) return;
  t_class *c = class_new("jweb", asMethod(cwebNew), asMethod(cwebFree), sizeof(t_cweb), nullptr, atomtype_gimme, 0);
  if (!c) return;
  c->flags |= CLASS_FLAG_NEWDICTIONARY;
  jbox_initclass(c, 0x100000);
  // Handlers added this way are registered without argument types, so nothing checks them: each
  // signature must match what the sender passes.
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  class_addmethod(c, asMethod(cwebRead), "read", atomtype_gimme, 0);
  class_addmethod(c, asMethod(cwebReadfile), "readfile", atomtype_gimme, 0);
  class_addmethod(c, asMethod(back), "back", 0);
  class_addmethod(c, asMethod(forward), "forward", 0);
  class_addmethod(c, asMethod(reload), "reload", 0);
  class_addmethod(c, asMethod(executejavascript), "executejavascript", atomtype_sym, 0);
  class_addmethod(c, asMethod(anything), "anything", atomtype_gimme, 0);
  cant(cwebNotify, "notify");
  cant(paint, "paint");
  cant(newpatcherview, "newpatcherview");
  cant(freepatcherview, "freepatcherview");
  cant(patcherviewVis, "patcherview_vis");
  cant(patcherviewInvis, "patcherview_invis");
  cant(nativewindow, "nativewindow");
  cant(ignored, "mousedown");
  cant(ignored, "onloadingstatechange");
  cant(oncursorchange, "oncursorchange");
  cant(ongotfocus, "ongotfocus");
  cant(onloadstart, "onloadstart");
  cant(onloadend, "onloadend");
  cant(onaddresschange, "onaddresschange");
  cant(ontitlechange, "ontitlechange");
  cant(canback, "canback");
  cant(canforward, "canforward");
  // These edit commands count as available at any time, with or without a client.
  for (const char *n : {"cancut", "cancopy", "canpaste", "canselectall"}) cant(canAlways, n);
  cant(bcut, "bcut");
  cant(copyPage, "bcopy");
  cant(bpaste, "bpaste");
  cant(bclear, "bclear");
  cant(bundo, "bundo");
  cant(bredo, "bredo");
  cant(selectall, "selectall");
  cant(v8Outlet, "v8_outlet");
  cant(sendMessage, "send_message");
  cant(zelurlcallback, "zelurlcallback");
  addFindMethods(c);

  t_symbol *atom = ps_atom;
  class_addattr(c, attr_offset_new("url", ps_symbol, 0, nullptr, asMethod(urlSet), (long)offsetof(t_cweb, url)));
  class_attr_addattr_format(c, "url", "label", ps_symbol, 0, "s", gensym_tr("Initial URL"));
  class_attr_addattr_parse(c, "url", "save", ps_long, 0, "1");
  class_attr_addattr_parse(c, "url", "basic", ps_long, 0, "1");
  class_addattr(c, attr_offset_new("rendermode", ps_long, 0, nullptr, asMethod(rendermodeSet),
                                   (long)offsetof(t_cweb, rendermode)));
  class_attr_addattr_parse(c, "rendermode", "save", ps_long, 0, "1");
  class_attr_addattr_format(c, "rendermode", "style", ps_symbol, 0, "s", ps_enumindex);
  {
    // The position of each name is the stored rendermode value, 0 to 2. Reordering them would
    // change the meaning of saved patchers and of the mode tests in this code.
    t_atom vals[3];
    atom_setsym(vals, gensym_tr("Offscreen"));
    atom_setsym(vals + 1, gensym_tr("Onscreen"));
    atom_setsym(vals + 2, gensym_tr("Offscreen with Transparent Background"));
    class_attr_addattr_atoms(c, "rendermode", "enumvals", atom, 0, 3, vals);
  }
  class_addattr(c,
                attr_offset_new("owner", ps_object, 768, nullptr, asMethod(ownerSet), (long)offsetof(t_cweb, owner)));
  // No setter is given, so the value goes straight into the field; the declared type has to match
  // the char in t_cweb.
  class_addattr(c,
                attr_offset_new("patcher_title", ps_char, 0, nullptr, nullptr, (long)offsetof(t_cweb, patcher_title)));
  class_attr_addattr_parse(c, "patcher_title", "invisible", ps_long, 0, "1");
  class_addattr(c, attr_offset_new("patcher_title_prefix", ps_symbol, 0, nullptr, nullptr,
                                   (long)offsetof(t_cweb, patcher_title_prefix)));
  class_attr_addattr_parse(c, "patcher_title_prefix", "invisible", ps_long, 0, "1");
  class_attr_addattr_parse(c, "ignoreclick", "invisible", ps_long, 0, "1");
  class_attr_addattr_parse(c, "patching_rect", "default", atom, 0, "0. 0. 320. 240.");
  class_register(ps_box, c);
  // Set only after registration is complete. If class_new fails, the pointer stays null and a
  // later call tries again.
  s_cweb_class = c;

  // The engine starts with the first page box (cwebNew), not here: started
  // at every program start, WebKit ran its processes for patchers without
  // pages, and its threads left at quit broke the sanitizer build's leak
  // check of the program.
  ZelCefEventLoopHandler::getInstance();
  zelcefbrowser_initclass();
}
