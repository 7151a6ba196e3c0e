// The console controller (see zelwindowcontroller.h): its class, building
// and showing the console patcher, the layout, notifications and the
// stand-alone window's place. The commands are in
// zelwindowcontroller_commands.cpp, the preferences in
// zelwindowcontroller_prefs.cpp.

#include "tools/console/zelwindowcontroller.h"

#include <cstdio>

#include "tools/console/consoleview.h"
#include "tools/console/searchrow.h"
#include "tools/console/zelviewerbox.h"
#include "tools/console/zelwindowcontroller_internal.h"
#include "tools/toplevelpatcher.h"
#include "zel/jpatcher_script.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/preferences.h"
#include "zel/symbol.h"
#include "zel/external.h"
#include "zel/obex.h"
#include "zel/typedmess.h"
#include "zel/zel_core.h"

namespace zel::console {

namespace controller {

// Builds, shows and tears down console patchers, each run by a controller object that hears from
// its patcher and view through notifications. A controller is allocated, filled by initController,
// which also builds the patcher, and then passed to show, which makes the view or brings up the
// one it has. Window moves go from the component listener into the shared settings, and a clock
// then saves them. Closing the stand-alone window only hides it and queues the patcher's free; the
// resulting "free" notification makes the controller release itself. g_standalone is cleared
// before its controller is freed, so a later show never finds a dying one.
t_class *g_class = nullptr;
// Null while no stand-alone console is open, and already null between a window's close and the
// deferred free of its patcher.
t_zelwindowcontroller *g_standalone = nullptr;
// Shared by all controllers: a sidebar console also takes its font and its initial size from here,
// while the window listener writes the rectangle back.
ConsoleSettings g_settings;

// Looked up afresh on each call, since the object bound to the symbol can go away; callers have to
// handle null.
t_object *application() {
  t_object *app = ps_zel->s_thing;
  return valid(app) ? app : nullptr;
}

// Without an application object the answer is false.
bool quitting() {
  t_object *app = application();
  return app && object_attr_getlong(app, ps_quitting) != 0;
}

// Records whether the console should be open at the next start: 1 after a show, 0 after a close by
// the user. Nothing is written without an application object.
void setAtStartup(char value) {
  if (application()) preferences_setchar("zelatstartup", value);
}

}  // namespace controller

using namespace controller;

namespace {

using zel::asMethod;

// ---- building the console patcher ----

// A name with blanks or quotes is written quoted.
std::string quotedWhenNeeded(const char *name) {
  std::string s = name;
  // An empty name goes on to be quoted as well, so that it still stands as a value in the
  // attribute text instead of vanishing between two keys.
  if (s.find_first_of(" \t\";,") == std::string::npos && !s.empty()) return s;
  std::string out = "\"";
  for (char c : s) {
    // Quotes and backslashes inside the quoted form get a backslash: a "b" becomes "a \"b\"",
    // while Zel Console is merely wrapped in quotes.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Returns null and leaves the controller's patcher and viewer unset when no patcher could be made;
// show then has nothing to show. On success the controller owns the patcher and frees it in
// controllerFree.
t_object *makePatcher(t_zelwindowcontroller *x, bool sidebar) {
  juce::String title = juce::String::fromUTF8(str_tr("Zel Console"));
  if (sidebar) title = title.toLowerCase();
  const double *r = g_settings.rect;
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
      "@toolbarid %s @defaultfocusbox thezelviewer",
      r[0], r[1], r[2], r[3], quotedWhenNeeded(title.toRawUTF8()).c_str(), 0.999, 0.999, 0.999, 1.0,
      sidebar ? "sidebarzelwindow" : "standalonezelwindow");
  t_object *p = zel::tools::toplevelpatcher_new(d);
  // The dictionary stays ours after the call, so it is freed whether or not a patcher came back.
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  // The saved width and height serve as a fallback; the patcher's real rectangle overwrites them
  // when it can be read, so the viewer box starts at the size the patcher actually got.
  double rect[4] = {0, 0, r[2], r[3]};
  object_attr_getdouble_array(p, ps_rect, 4, rect);
  char size[32];
  std::snprintf(size, sizeof size, "%.2f", g_settings.fontsize);
  t_object *box = newobject_sprintf(
      p,
      "@zelclass zelviewerbox @patching_rect 0 0 %.6f %.6f @fontname %s @fontsize %s @globalzelwindow 1 "
      "@showcontextmenu 1 @varname thezelviewer",
      rect[2], rect[3], quotedWhenNeeded(g_settings.fontname->s_name).c_str(), size);
  links::fontpanel_clientwindow_setfontinfo(&x->ob, &x->font, g_settings.fontname, 0, g_settings.fontsize);
  x->patcher = p;
  // Attaching needs a registered object. When the first try fails, the patcher is registered under
  // a unique name and attached again; without the attachment its "free" would not reach
  // controllerNotify and the controller would keep a dangling pointer.
  if (object_attach_byptr(x, p) != KERR_NONE) {
    object_register(ps_nobox, symbol_unique(), p);
    object_attach_byptr(x, p);
  }
  t_object *viewer = box ? jbox_get_object(box) : nullptr;
  if (!viewer) viewer = box;
  // The class is checked before the cast, so the viewer pointer is set only for a real viewer box.
  // The link back lets the viewer read its controller's options, and must be cleared before either
  // side goes.
  if (viewer && object_classname(viewer) == ps_zelviewerbox) {
    x->viewer = reinterpret_cast<t_zelviewerbox *>(viewer);
    x->viewer->controller = &x->ob;
  }
  return p;
}

// Without fromPreferences the error filter and the timestamps start switched off, whatever the
// user has saved; sidebars are made that way.
void initController(t_zelwindowcontroller *x, bool sidebar, bool fromPreferences) {
  x->sidebar = sidebar;
  x->onlyerrors = fromPreferences ? g_settings.onlyerrors : 0;
  x->showtimestamps = fromPreferences ? g_settings.showtime : 0;
  x->sidebarpatcher = 0;
  x->now = 1;
  x->searchrows = linklist_new();
  x->saveclock = clock_new(x, asMethod(savePreferencesLater));
  makePatcher(x, sidebar);
}

void *controllerNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_zelwindowcontroller *>(object_alloc(g_class));
  if (!x) return nullptr;
  // The first argument picks the form: 1 gives a sidebar console without the saved options, 0 or
  // no argument gives the window form with them. An object made here does not become g_standalone.
  const bool sidebar = argc > 0 && atom_getlong(argv) != 0;
  initController(x, sidebar, !sidebar);
  return x;
}

// The listener's destructor takes it off the window if that still exists. Setting the field to
// null makes a second call harmless and lets show create a new listener.
void removeListener(t_zelwindowcontroller *x) {
  delete x->listener;
  x->listener = nullptr;
}

// The controller lets its view go: the view keeps no owner that is about
// to be freed.
void forgetView(t_zelwindowcontroller *x) {
  t_object *v = x->patcherview;
  if (!v) return;
  // The field is cleared before detaching, so nothing called from here on can find the old view
  // through the controller.
  x->patcherview = nullptr;
  removeListener(x);
  object_detach_byptr(x, v);
  // The owner is reset only while it is still this controller; an owner set by someone else is
  // left alone.
  if (view::owner(v) == &x->ob) view::setowner(v, nullptr);
}

// The stand-alone console is closed: a later show makes a new controller.
void stopBeingStandalone(t_zelwindowcontroller *x) {
  if (g_standalone != x) return;
  removeListener(x);
  if (t_object *app = application()) object_detach_byptr(x, app);
  g_standalone = nullptr;
  // A close during quitting leaves the stored value as it is, so a console open at quit still
  // counts as open at the next start.
  if (!quitting()) setAtStartup(0);
}

void controllerFree(t_zelwindowcontroller *x) {
  if (g_standalone == x) g_standalone = nullptr;
  removeListener(x);
  if (x->saveclock) freeobject(reinterpret_cast<t_object *>(x->saveclock));
  x->saveclock = nullptr;
  searchrows_free(x);
  if (x->rootpatcherview) object_detach_byptr(x, x->rootpatcherview);
  x->rootpatcherview = nullptr;
  // Freeing the patcher frees its views, and each view its window.
  forgetView(x);
  // The field is cleared and the attachment dropped before the free, so the patcher's "free" does
  // not come back through controllerNotify and free the controller a second time. When
  // forgetPatcher led here the field is already null and the block is skipped, as that patcher is
  // already being freed.
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    if (x->viewer) x->viewer->controller = nullptr;
    x->viewer = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
}

// Runs when the patcher is freed from outside, including by the deferred free after a close. It
// ends by freeing the controller, so the caller must not touch x afterwards.
void forgetPatcher(t_zelwindowcontroller *x) {
  object_detach_byptr(x, x->patcher);
  forgetView(x);
  x->patcher = nullptr;
  if (x->viewer) x->viewer->controller = nullptr;
  x->viewer = nullptr;
  // Cleared before the free, so a later show makes a new controller.
  stopBeingStandalone(x);
  freeobject(&x->ob);
}

bool isStandaloneWindow(t_object *window) {
  if (!g_standalone || !g_standalone->patcherview || !window) return false;
  return view::window(g_standalone->patcherview) == window;
}

void freePatcherLater(t_object *patcher, t_symbol *, long, t_atom *) { freeobject(patcher); }

// Until the view's own "close" frees the patcher of its only view, the
// console's view closes through this one (the window's close protocol sends
// its owner, the view, "close"). The window hides now; the patcher, its
// view and the view's window go once the close is over, as the close may
// come from the window's own title bar or a command the view is running.
void consoleViewClose(t_object *v) {
  auto *x = reinterpret_cast<t_zelwindowcontroller *>(view::owner(v));
  // The view is trusted to lead to a controller only if its owner is alive, has the controller
  // class and still names this view as its own; otherwise the view is just hidden.
  if (!x || !valid(&x->ob) || object_class(&x->ob) != g_class || x->patcherview != v) {
    object_method(v, ps_invis);
    return;
  }
  // Comes before the deferred free, so a show in between builds a new controller instead of
  // reviving this one, and hiding the window is not recorded as a move.
  stopBeingStandalone(x);
  object_method(v, ps_invis);
  // Dropped when the patcher goes first (the quit task).
  if (x->patcher) defer_low(x->patcher, asMethod(freePatcherLater), nullptr, 0, nullptr);
}

t_zel_err controllerNotify(t_zelwindowcontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // The sender is tested for null in these branches because the fields may be null too, and two
  // nulls would otherwise match.
  if (msg == ps_free && sender && sender == x->patcher) {
    forgetPatcher(x);
    return KERR_NONE;
  }
  if (msg == ps_free && sender && sender == x->patcherview) {
    removeListener(x);
    // A view outside a window is its own root.
    if (x->rootpatcherview == x->patcherview) x->rootpatcherview = nullptr;
    x->patcherview = nullptr;
    return KERR_NONE;
  }
  if (msg == ps_free && sender && sender == x->rootpatcherview) {
    x->rootpatcherview = nullptr;
    return KERR_NONE;
  }
  if (msg == ps_activetabviewchanged && sender && sender == x->rootpatcherview) {
    searchrows_followtab(x, static_cast<t_object *>(data));
    return KERR_NONE;
  }
  if (msg == ps_attr_modified && data) {
    // For this message data is the changed attribute, which is asked for its name; a new view
    // rectangle needs a new layout.
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (name == ps_rect && sender == x->patcherview) {
      zelwindowcontroller_layout(x);
    } else if (name == ps_activewindow && sender == application()) {
      auto *window = static_cast<t_object *>(object_attr_getobj(application(), ps_activewindow));
      if (isStandaloneWindow(window))
        if (t_object *model = zelwindow_global()) object_notify(model, ps_zelwindow_updated, nullptr);
    }
    return KERR_NONE;
  }
  if (msg == ps_indrawer) {
    x->rootpatcher = static_cast<t_object *>(data);
    // The old root is detached before the field is overwritten, since afterwards nothing would
    // remember that attachment.
    if (x->rootpatcherview) object_detach_byptr(x, x->rootpatcherview);
    // The view answers "rootpatcherview" as a message.
    x->rootpatcherview = x->patcherview && zgetfn(x->patcherview, ps_rootpatcherview)
                             ? static_cast<t_object *>(object_method(x->patcherview, ps_rootpatcherview))
                             : nullptr;
    if (x->rootpatcherview) object_attach_byptr(x, x->rootpatcherview);
    zelwindowcontroller_layout(x);
  }
  return KERR_NONE;
}

// ---- showing ----

// Showing again shows the view the controller has (its window comes to the
// front); the patcher's own "vis" would make it a second window view.
t_object *show(t_zelwindowcontroller *x, bool sidebar) {
  if (x->patcherview) {
    view::show(x->patcherview);
    return x->patcherview;
  }
  if (!x->patcher) return nullptr;
  t_object *v = view::make(x->patcher, sidebar);
  if (!v) return nullptr;
  x->patcherview = v;
  view::setowner(v, &x->ob);
  object_attr_setlong(v, ps_listwindow, 0);
  object_attach_byptr(x, v);
  if (!sidebar) {
    // Added to this one view, so only the window form closes through consoleViewClose; a sidebar's
    // view keeps its own behaviour.
    object_addmethod(v, asMethod(consoleViewClose), "close", atomtype_cant, 0);
    view::show(v);
    juce::Component *c = view::windowcomponent(v);
    // Made after the window is shown, because it needs the window's component; moves made during
    // the show itself do not reach it.
    if (c && !x->listener) x->listener = new ZelWindowControllerComponentListener(x, *c);
  }
  zelwindowcontroller_layout(x);
  return v;
}

// A run without JUCE's message loop has no user interface to show in.
bool withoutInterface() { return juce::MessageManager::getInstanceWithoutCreating() == nullptr; }

void showStandalone(bool fromInterface) {
  if (withoutInterface()) return;
  if (!g_standalone) {
    auto *x = static_cast<t_zelwindowcontroller *>(object_alloc(g_class));
    if (!x) return;
    initController(x, false, true);
    g_standalone = x;
    // The attachment brings in the application's active-window changes, which controllerNotify
    // passes on to the model. It is undone in stopBeingStandalone and in the shutdown.
    if (t_object *app = application()) object_attach_byptr(x, app);
  }
  t_zelwindowcontroller *x = g_standalone;
  if (fromInterface && x->patcherview && juce::ModifierKeys::currentModifiers.isAltDown())
    if (t_object *window = view::window(x->patcherview)) object_method(window, ps_movetomainscreen);
  show(x, false);
  setAtStartup(1);
}

void clearLater(t_object *, t_symbol *, long, t_atom *) {
  // The model is looked up again here, as it may have gone between the request and this call.
  if (t_object *model = zelwindow_global()) zelwindow_clear(reinterpret_cast<t_zelwindow *>(model));
}

// ---- attributes ----

t_zel_err selectedboxesGet(t_zelwindowcontroller *x, t_object *, long *argc, t_atom **argv) {
  t_object *object = selectedObject(x);
  t_object *box = nullptr;
  // Fails when no row is selected, when the row's object no longer exists, or when that object has
  // no box.
  if (!object || object_obex_lookup(object, ps_pound_B, &box) != KERR_NONE || !box) return KERR_GENERIC;
  char made = 0;
  if (!argc || !argv || atom_alloc(argc, argv, &made) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setobj(*argv, box);
  *argc = 1;
  return KERR_NONE;
}

void addObjectAttribute(t_class *c, const char *name, long offset) {
  class_addattr(c, attr_offset_new(name, ps_object, attrflag_user_set_closed, nullptr, nullptr, offset));
}

}  // namespace

namespace controller {

void savePreferencesNow(t_object *, t_symbol *, long, t_atom *) { preferences_savenow(); }

// The clock only queues the save, so the preferences are written from the main-thread queue and
// not inside the clock's callback.
void savePreferencesLater(t_zelwindowcontroller *x) { defer_low(x, asMethod(savePreferencesNow), nullptr, 0, nullptr); }

Postrow *selectedRow(t_zelwindowcontroller *x) {
  t_zelviewerbox *v = x->viewer;
  if (!v || !v->list || !v->model) return nullptr;
  auto &list = v->list->getListBox();
  if (list.getNumSelectedRows() < 1) return nullptr;
  // With several rows selected, the first one counts.
  return v->model->rowAt(list.getSelectedRow(0));
}

t_object *selectedObject(t_zelwindowcontroller *x) {
  Postrow *r = selectedRow(x);
  return r ? postrow_existingobject(r) : nullptr;
}

}  // namespace controller

void ZelWindowControllerComponentListener::componentMovedOrResized(juce::Component &, bool, bool wasResized) {
  if (wasResized) zelwindowcontroller_layout(controller);
  if (controller->patcherview) view::rect(controller->patcherview, g_settings.rect);
  // Each move or resize sets the clock to 500 ms from now, so dragging the window does not write
  // the preferences at every step.
  if (controller->saveclock) clock_fdelay(controller->saveclock, 500);
}

void zelwindowcontroller_initclass() {
  // Later calls return at once, so the class, the preferences and the quit task are set up a
  // single time.
  if (g_class) return;
  t_class *c = class_new("zelwindowcontroller", asMethod(controllerNew), asMethod(controllerFree),
                         sizeof(t_zelwindowcontroller), nullptr, atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(controllerNotify), "notify", atomtype_cant, 0);
  addObjectAttribute(c, "patcher", offsetof(t_zelwindowcontroller, patcher));
  addObjectAttribute(c, "patcherview", offsetof(t_zelwindowcontroller, patcherview));
  addObjectAttribute(c, "rootpatcher", offsetof(t_zelwindowcontroller, rootpatcher));
  addObjectAttribute(c, "rootpatcherview", offsetof(t_zelwindowcontroller, rootpatcherview));
  class_addattr(c, attr_offset_new("now", ps_long, 0, nullptr, nullptr, offsetof(t_zelwindowcontroller, now)));
  class_addattr(c, attr_offset_new("showtimestamps", ps_long, 0, nullptr, nullptr,
                                   offsetof(t_zelwindowcontroller, showtimestamps)));
  class_addattr(c, attribute_new("selectedboxes", ps_object, attrflag_user_set_closed | attrflag_set_closed,
                                 asMethod(selectedboxesGet), nullptr));
  addControllerCommands(c);
  addControllerMethods(c);
  searchrow_addcontrollermethods(c);
  links::fontpanel_clientwindow_initclass(c, offsetof(t_zelwindowcontroller, font));
  class_register(ps_nobox, c);
  g_class = c;
  // The font defaults are in place before definePreferences runs.
  g_settings.fontname = ps_Arial;
  g_settings.fontsize = 12;
  definePreferences();
  quittask_install(asMethod(+[](void *) { zelwindowcontroller_shutdown(); }), nullptr);
}

void zelwindowcontroller_showstandalone() { showStandalone(false); }

void zelwindowcontroller_showstandalone_frominterface() { showStandalone(true); }

t_object *zelwindowcontroller_getstandalonepatcher() { return g_standalone ? g_standalone->patcher : nullptr; }

t_zelwindowcontroller *zelwindowcontroller_standalone() { return g_standalone; }

void zelwindowcontroller_clearall() {
  if (t_object *model = zelwindow_global()) defer(model, asMethod(clearLater), nullptr, 0, nullptr);
}

// Needs the class registered first. The new controller is not kept in any global; it lives until
// its patcher is freed.
t_object *zelwindowcontroller_drawer() {
  if (!g_class) return nullptr;
  auto *x = static_cast<t_zelwindowcontroller *>(object_alloc(g_class));
  if (!x) return nullptr;
  initController(x, true, false);
  return show(x, true);
}

void zelwindowcontroller_shutdown() {
  t_zelwindowcontroller *x = g_standalone;
  if (!x) return;
  if (t_object *app = application()) object_detach_byptr(x, app);
  // Cleared before the free. The startup preference is not touched here, so an open console stays
  // recorded as open.
  g_standalone = nullptr;
  freeobject(&x->ob);
}

void zelwindowcontroller_layout(t_zelwindowcontroller *x) {
  if (!x || !x->patcherview || !x->viewer) return;
  double r[4] = {0, 0, 0, 0};
  // A view without a usable rectangle, or less than one unit high, leaves the previous layout in
  // place.
  if (!view::rect(x->patcherview, r) || r[3] < 1) return;
  const long n = x->searchrows ? (long)linklist_getsize(x->searchrows) : 0;
  for (long i = 0; i < n; ++i)
    searchrow_layout(static_cast<t_object *>(linklist_getindex(x->searchrows, i)), r[2], kSearchRowHeight * (double)i);
  // Rows stack from the top and the viewer takes the rest: in a view 400 high with two rows of
  // height h, the rows start at 0 and h, and the viewer starts at 2h with a height of 400 - 2h.
  const double top = kSearchRowHeight * (double)n;
  t_atom rect[4];
  atom_setfloat(rect + 0, 0);
  atom_setfloat(rect + 1, top);
  atom_setfloat(rect + 2, r[2]);
  atom_setfloat(rect + 3, r[3] - top);
  object_attr_setvalueof(&x->viewer->box.ob, ps_patching_rect, 4, rect);
}

void zelwindowcontroller_filter_helper(t_object *controller, long criterion, t_object *object) {
  auto *x = reinterpret_cast<t_zelwindowcontroller *>(controller);
  // The order matters: the object must be valid before its class is asked for, and of the right
  // class before the viewer field is read.
  if (!valid(controller) || object_classname(controller) != ps_zelwindowcontroller || !x->viewer) return;
  searchrows_replace(x, criterion, object);
}

// This and the readers below accept null but do not check the class, so any other pointer passed
// in must be a controller.
bool zelwindowcontroller_onlyerrors(t_object *c) {
  return c && reinterpret_cast<t_zelwindowcontroller *>(c)->onlyerrors != 0;
}
bool zelwindowcontroller_showtimestamps(t_object *c) {
  return c && reinterpret_cast<t_zelwindowcontroller *>(c)->showtimestamps != 0;
}
bool zelwindowcontroller_now(t_object *c) { return c && reinterpret_cast<t_zelwindowcontroller *>(c)->now != 0; }
t_object *zelwindowcontroller_rootpatcherview(t_object *c) {
  return c ? reinterpret_cast<t_zelwindowcontroller *>(c)->rootpatcherview : nullptr;
}

// Falls back to Arial, and the size below to 12, when the settings hold no font or a size that is
// not positive.
t_symbol *zelwindowcontroller_fontname() { return g_settings.fontname ? g_settings.fontname : ps_Arial; }
double zelwindowcontroller_fontsize() { return g_settings.fontsize > 0 ? g_settings.fontsize : 12; }
void zelwindowcontroller_savedrect(double rect[4]) {
  for (int i = 0; i < 4; ++i) rect[i] = g_settings.rect[i];
}

}  // namespace zel::console
