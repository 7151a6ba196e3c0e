// The sidebar's drawer controller: the tabs of a patcher window's sidebar,
// the tool views behind them (made on first use) and the drawer's width.
// Every view it keeps it also watches, so that a view freed by its own
// owner is forgotten rather than sent "close" later.
#include "tools/inspector/drawercontroller.h"

#include <cstdio>
#include <cstring>

#include "parameters/mapping/parameter_map.h"
#include "tools/console/zelwindowcontroller.h"
#include "tools/inspector/drawercontroller_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/external.h"
#include "zel/fileformat.h"
#include "zel/host/inspector.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/preferences.h"
#include "zel/sysmem.h"
#include "zel/symbol.h"

namespace zel::inspector::drawer {
namespace {

using zel::asMethod;

// Turns a click on a sidebar tab into a view shown in the patcher window's drawer. clicked() first
// lets the patcher's associated object take the title, then finds or makes the matching view,
// mostly storing it through keep() and showing it through open(). The slots rely on notify() to
// clear them when a watched view is freed, because controllerFree() sends close to what is left in
// them. The width is not stored per controller: it comes from the view, or from a value all
// controllers share.
struct t_drawercontroller {
  t_object ob;
  t_object *view;
  t_object *consoleview;
  t_object *inspectorview;
  t_object *referenceview;
  t_object *mappingsview;
  t_object *searchview;
  t_object *snapshotwindow;
  t_object *activeview;
  t_symbol *activeviewname;
  t_atom_long drawerwidth;  // the value lives in the view or the preference
};

t_class *g_class = nullptr;
char g_newPatcherShowsDrawer = 1;
char g_helpPatcherShowsDrawer = 1;
// Shared by the controllers whose view has no width of its own.
t_atom_long g_drawerWidth = 400;

t_zel_err widthPrefGet(t_object *, t_object *, long *ac, t_atom **av) {
  // A caller that brings both a count and an array has its atom reused. Otherwise one is allocated
  // and handed over.
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*av) return KERR_OUTOFMEM;
  }
  *ac = 1;
  atom_setlong(*av, g_drawerWidth);
  return KERR_NONE;
}

t_zel_err widthPrefSet(t_object *, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  g_drawerWidth = atom_getlong(av);
  return KERR_NONE;
}

t_symbol *sym(const char *s) { return gensym(s); }
// Translated first, then interned, so clicked() can compare titles by pointer. A title has to come
// from the same translation to match.
t_symbol *tr(const char *s) { return gensym(str_tr(s)); }

// Kept in English and in tab order. tabsGet() translates them each time it is asked.
const char *const kTitles[] = {"Inspector", "Reference", "Zel", "Lessons", "Snapshots", "Mappings", "Search"};

void watch(t_drawercontroller *x, t_object *o) {
  if (o) object_attach_byptr_register(x, o, ps_nobox);
}
void unwatch(t_drawercontroller *x, t_object *o) {
  if (o) object_detach_byptr(x, o);
}

// Keeps o in the slot, watching it; the slot's old object is let go.
void keep(t_drawercontroller *x, t_object **slot, t_object *o) {
  // Storing the same object again must not attach to it a second time.
  if (*slot == o) return;
  t_object *old = *slot;
  *slot = o;
  // The same object may sit in another slot too (the active view).
  if (old && old != x->activeview && old != x->view) unwatch(x, old);
  watch(x, o);
}

t_object *askObject(t_object *o, const char *message) {
  if (!o || !zgetfn(o, sym(message))) return nullptr;
  t_object *out = nullptr;
  // Some objects write the answer through the pointer and others return it. The written one wins
  // when both are present.
  void *r = object_method(o, sym(message), &out);
  return out ? out : static_cast<t_object *>(r);
}

t_object *currentTabView(t_drawercontroller *x) {
  t_object *v = askObject(x->view, "currenttabpatcherview");
  // A window that names no current tab is treated as its own single tab.
  return v ? v : x->view;
}

t_object *patcherOf(t_object *view) {
  return view ? static_cast<t_object *>(object_attr_getobj(view, ps_patcher)) : nullptr;
}

t_object *assocOf(t_object *patcher) {
  if (!patcher || !zgetfn(patcher, sym("getassoc"))) return nullptr;
  // The patcher answers it as the result; a view writes it through the pointer.
  t_object *out = nullptr;
  void *r = object_method(patcher, sym("getassoc"), &out);
  return out ? out : static_cast<t_object *>(r);
}

void open(t_drawercontroller *x, t_object *view) {
  // A null view is ignored, so a view that could not be made leaves the drawer as it was.
  if (x->view && view) object_method(x->view, ps_opendrawerwithpatcherview, view);
}

t_symbol *classNamespace(t_object *patcher) {
  t_symbol *s = patcher ? object_attr_getsym(patcher, ps_classnamespace) : nullptr;
  // A patcher without a namespace, or no patcher at all, counts as the ordinary box namespace.
  return s && s != ps_ ? s : ps_box;
}

// ---- the tabs

void openReference(t_drawercontroller *x) {
  x->activeviewname = tr("Reference");
  // The page name is taken from the first selected box of the current tab or, with no selection,
  // from the file of the window's patcher. It stays empty if neither gives one.
  t_object *tab = currentTabView(x);
  t_symbol *space = classNamespace(patcherOf(tab));
  char name[MAX_PATH_CHARS] = "";
  t_object *selected = nullptr;
  long n = 0;
  t_atom *boxes = nullptr;
  if (tab && object_attr_getvalueof(tab, ps_selectedboxes, &n, &boxes) == KERR_NONE && boxes && n > 0) {
    t_object *box = static_cast<t_object *>(atom_getobj(boxes));
    selected = box ? jbox_get_object(box) : nullptr;
    if (selected) {
      // Box objects are looked up by their help file name, objects of other namespaces by their
      // class name.
      if (space == ps_box)
        neighbours::helpFileName(selected, name, sizeof name);
      else
        std::snprintf(name, sizeof name, "%s", object_classname(selected)->s_name);
    }
  } else if (t_object *p = patcherOf(x->view)) {
    t_symbol *file = jpatcher_get_filename(p);
    if (file && file != ps_) {
      std::snprintf(name, sizeof name, "%s", file->s_name);
      t_fourcc types[16];
      short ntypes = 0;
      typelist_make(types, 1, &ntypes);
      // The suffix is removed so that the page is looked up by the bare patcher name.
      fileformat_stripsuffixnosub(name, types, ntypes, 0);
    }
  }
  // Frees only the array. The selected object is still needed below for its reference page.
  if (boxes) sysmem_freeptr(boxes);
  // With nothing to look up, a page that is already open is shown again instead of being replaced
  // by an empty one.
  if (!name[0] && x->referenceview) {
    open(x, x->referenceview);
    return;
  }
  if (t_object *old = x->referenceview) {
    // The slot is emptied before the close, which may free the view, so the old pointer cannot be
    // used again.
    x->referenceview = nullptr;
    // Still watched while it closes: its "free" also clears the active view.
    object_method(old, ps_close);
  }
  // Stays null without a selected object or a page file for it, and is passed on like that.
  t_symbol *page = nullptr;
  if (selected) {
    char buffer[MAX_PATH_CHARS] = "";
    neighbours::refpageFileName(selected, space, buffer, sizeof buffer);
    if (buffer[0]) page = gensym(buffer);
  }
  t_object *sidebar =
      static_cast<t_object *>(object_new(ps_nobox, sym("refbarwindow"), gensym(name), page, nullptr, x->view));
  t_object *view = sidebar ? static_cast<t_object *>(object_method(sidebar, ps_makepatcherview, (void *)(t_atom_long)1))
                           : nullptr;
  if (!view) {
    // With no view the sidebar object would be left without a user, so it is freed here and the
    // drawer is told to deactivate.
    if (sidebar) freeobject(sidebar);
    if (x->view) object_method(x->view, gensym("deactivatedrawerview"), x->view);
    return;
  }
  keep(x, &x->referenceview, view);
  open(x, view);
}

void openMappings(t_drawercontroller *x) {
  // Made once and then reused until notify() clears the slot.
  if (!x->mappingsview) {
    t_object *p = patcherOf(currentTabView(x));
    t_object *window = p ? parameter_map_showmappings(p) : nullptr;
    t_object *view =
        window ? static_cast<t_object *>(object_method(window, ps_makepatcherview, (void *)(t_atom_long)1)) : nullptr;
    // Leaves before the active name is set, so a failed attempt does not mark Mappings as the
    // active tab.
    if (!view) return;
    keep(x, &x->mappingsview, view);
    // Stored with the view under this key, as the controller keeps no field for the window.
    object_obex_store(view, sym("##mappingswindow##"), window);
  }
  x->activeviewname = tr("Mappings");
  open(x, x->mappingsview);
}

void openSearch(t_drawercontroller *x) {
  x->activeviewname = tr("Search");
  if (!x->searchview) keep(x, &x->searchview, neighbours::sidebarsearchView());
  open(x, x->searchview);
}

void clicked(t_drawercontroller *x, t_symbol *title) {
  if (!title) return;
  t_object *tab = currentTabView(x);
  // The associated object goes first. If it sets done the built-in tabs are skipped, and the
  // active name has by then already been set to the title.
  if (t_object *assoc = assocOf(patcherOf(tab))) {
    x->activeviewname = title;
    if (zgetfn(assoc, sym("drawertabclicked"))) {
      t_atom_long done = 0;
      object_method(assoc, sym("drawertabclicked"), x->view, title, &done);
      if (done) return;
    }
  }
  if (title == tr("Inspector")) {
    x->activeviewname = title;
    // Opened for the current tab, not the whole window. A null answer leaves the earlier pointer
    // in place.
    if (t_object *v = inspectorcontroller_open(tab, 0, 1)) x->inspectorview = v;
  } else if (title == tr("Reference")) {
    openReference(x);
  } else if (title == tr("Zel")) {
    if (!x->consoleview) keep(x, &x->consoleview, zel::console::zelwindowcontroller_drawer());
    x->activeviewname = title;
    open(x, x->consoleview);
  } else if (title == tr("Lessons")) {
    x->activeviewname = title;
    neighbours::showLessons(x->view);
  } else if (title == tr("Snapshots")) {
    x->activeviewname = title;
    // An existing snapshot window is only brought back through its view, and none is shown if that
    // view is gone.
    if (x->snapshotwindow) {
      if (t_object *v = static_cast<t_object *>(object_attr_getobj(x->snapshotwindow, ps_patcherview))) open(x, v);
    } else {
      // It shows itself in the drawer through the view's "setdocwindowview".
      keep(x, &x->snapshotwindow,
           static_cast<t_object *>(object_new(ps_nobox, sym("snapshotwindow"), nullptr, x->view)));
    }
  }
}

// ---- attributes

t_zel_err activeviewSet(t_drawercontroller *x, t_object *, long ac, t_atom *av) {
  // No atoms, or an atom that is not an object, clears the active view.
  t_object *v = ac > 0 && av && atom_gettype(av) == atomtype_obj ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
  if (v == x->activeview) return KERR_NONE;
  t_object *old = x->activeview;
  x->activeview = v;
  // Objects in these slots are already watched on the slot's behalf. Detaching one when it stops
  // being active would lose its free message and leave a dead pointer in the slot. inspectorview
  // is not listed because its slot is filled without watch(), so it is watched only while active.
  const auto kept = [x](t_object *o) {
    return o == x->view || o == x->consoleview || o == x->referenceview || o == x->mappingsview ||
           o == x->searchview || o == x->snapshotwindow;
  };
  if (old && !kept(old)) unwatch(x, old);
  if (v && !kept(v)) watch(x, v);
  return KERR_NONE;
}

t_zel_err tabsGet(t_drawercontroller *x, t_object *, long *ac, t_atom **av) {
  t_object *assoc = assocOf(patcherOf(currentTabView(x)));
  if (assoc && object_attr_get(assoc, sym("drawertabs"))) {
    long n = 0;
    t_atom *a = nullptr;
    if (object_attr_getvalueof(assoc, sym("drawertabs"), &n, &a) == KERR_NONE && a) {
      // The caller's array is replaced by the one just fetched, so the old one has to go first.
      if (*ac && *av) sysmem_freeptr(*av);
      *ac = n;
      *av = a;
      return KERR_NONE;
    }
  }
  const long n = (long)(sizeof kTitles / sizeof kTitles[0]);
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n));
    if (!*av) return KERR_OUTOFMEM;
  } else if (*ac < n) {
    // An array with room for 3 is replaced by one for the 7 titles. A larger one is reused and
    // only its count changes.
    sysmem_freeptr(*av);
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom) * n));
    if (!*av) return KERR_OUTOFMEM;
  }
  *ac = n;
  for (long i = 0; i < n; ++i) atom_setsym(*av + i, tr(kTitles[i]));
  return KERR_NONE;
}

t_zel_err refuse(t_drawercontroller *, t_object *, long, t_atom *) { return KERR_GENERIC; }

t_atom_long viewOwnWidth(t_drawercontroller *x) {
  return x->view ? object_attr_getlong(x->view, ps_drawerwidth) : 0;
}

t_zel_err drawerwidthGet(t_drawercontroller *x, t_object *, long *ac, t_atom **av) {
  t_atom_long w = viewOwnWidth(x);
  // Zero means that the view has no width of its own, so the shared preference answers.
  if (w == 0) w = g_drawerWidth;
  if (!*ac || !*av) {
    *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    if (!*av) return KERR_OUTOFMEM;
  }
  *ac = 1;
  atom_setlong(*av, w);
  return KERR_NONE;
}

t_zel_err drawerwidthSet(t_drawercontroller *x, t_object *, long ac, t_atom *av) {
  if (ac < 1 || !av) return KERR_GENERIC;
  // A view with its own width keeps it: the new value is ignored, yet the call reports success.
  if (viewOwnWidth(x) != 0) return KERR_NONE;
  // Through the application, so that the preference is saved; the value
  // is kept even where the application holds no such preference.
  if (preferences_setlong("drawerwidth", atom_getlong(av)) != KERR_NONE) g_drawerWidth = atom_getlong(av);
  return KERR_NONE;
}

// ---- life

t_object **slotOf(t_drawercontroller *x, void *o) {
  // view and activeview are missing here because notify() clears them itself.
  t_object **slots[] = {&x->consoleview, &x->inspectorview, &x->referenceview, &x->mappingsview, &x->searchview,
                        &x->snapshotwindow};
  for (t_object **s : slots)
    if (*s && *s == o) return s;
  return nullptr;
}

t_zel_err notify(t_drawercontroller *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != ps_free || !sender) return KERR_NONE;
  // The sender is going away, so the link is dropped first and then each field that names it. One
  // object can be both active and in a slot, which is why the checks do not stop at the first
  // match.
  object_detach_byptr(x, sender);
  if (sender == x->activeview) x->activeview = nullptr;
  if (sender == x->view) x->view = nullptr;
  while (t_object **s = slotOf(x, sender)) *s = nullptr;
  return KERR_NONE;
}

void *controllerNew(t_object *view) {
  auto *x = static_cast<t_drawercontroller *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->view = x->consoleview = x->inspectorview = x->referenceview = x->mappingsview = x->searchview =
      x->snapshotwindow = x->activeview = nullptr;
  x->activeviewname = ps_;
  x->drawerwidth = 0;
  // Set after the fields are cleared, so a notification that follows watch() meets only null or
  // valid pointers.
  x->view = view;
  watch(x, view);
  return x;
}

void controllerFree(t_drawercontroller *x) {
  // Links are cut before anything is closed, so that closing a view cannot send notifications to a
  // controller that is being freed.
  unwatch(x, x->activeview);
  x->activeview = nullptr;
  if (x->view) unwatch(x, x->view);
  x->view = nullptr;
  // The snapshot sidebar goes with its patcher, which its view's close frees.
  if (t_object *w = x->snapshotwindow) {
    x->snapshotwindow = nullptr;
    unwatch(x, w);
    // The view is asked for while the window still exists, since closing it may take the window
    // along.
    if (t_object *v = static_cast<t_object *>(object_attr_getobj(w, ps_patcherview))) object_method(v, ps_close);
  }
  // Only forgotten: the inspector's view is not closed from here.
  x->inspectorview = nullptr;
  // Only views still alive are closed: each one freed since was forgotten.
  t_object **made[] = {&x->consoleview, &x->referenceview, &x->mappingsview, &x->searchview};
  for (t_object **s : made) {
    t_object *v = *s;
    *s = nullptr;
    if (!v) continue;
    // Unwatched before the close for the same reason as the snapshot window. The slot is already
    // empty by then.
    unwatch(x, v);
    object_method(v, ps_close);
  }
}

// ---- the private messages

t_symbol *defaulttabMessage(t_drawercontroller *x) { return drawercontroller_defaulttab(&x->ob); }
void clickedMessage(t_drawercontroller *x, t_symbol *title) { clicked(x, title); }
void referenceMessage(t_drawercontroller *x) { openReference(x); }
void mappingsMessage(t_drawercontroller *x) { openMappings(x); }
void searchMessage(t_drawercontroller *x) { openSearch(x); }

// Guards the public functions below: null, an object of another class, or a call before the class
// exists is ignored.
bool isController(t_object *o) { return o && g_class && object_class(o) == g_class; }

}  // namespace
}  // namespace zel::inspector::drawer

using namespace zel::inspector::drawer;

void drawercontroller_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("drawercontroller", asMethod(controllerNew), asMethod(controllerFree),
                         sizeof(t_drawercontroller), nullptr, atomtype_cant, 0);
  if (!c) return;
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(notify, "notify");
  cant(defaulttabMessage, "defaulttab");
  cant(clickedMessage, "clicked");
  cant(referenceMessage, "reference");
  cant(mappingsMessage, "mappings");
  cant(searchMessage, "search");
  class_addattr(c, attr_offset_new("activeview", ps_object, 0, nullptr, asMethod(activeviewSet),
                                   (long)offsetof(t_drawercontroller, activeview)));
  class_addattr(c, attr_offset_new("activeviewname", ps_symbol, 0, nullptr, nullptr,
                                   (long)offsetof(t_drawercontroller, activeviewname)));
  // The tab list is worked out on each read and cannot be set. Both accessors are supplied, so the
  // offset given here is not used to store tabs.
  class_addattr(c, attr_offset_new("tabs", ps_symbol, 0, asMethod(tabsGet), asMethod(refuse),
                                   (long)offsetof(t_drawercontroller, activeviewname)));
  class_addattr(c, attr_offset_new("drawerwidth", ps_long, 0, asMethod(drawerwidthGet), asMethod(drawerwidthSet),
                                   (long)offsetof(t_drawercontroller, drawerwidth)));
  class_register(ps_nobox, c);
  g_class = c;
  preferences_defineoption("newpatchershowsdrawer", "New Patcher Shows Sidebar", "Interface",
                           &g_newPatcherShowsDrawer, nullptr, PREFERENCES_HIDDEN);
  preferences_defineoption("helppatchershowsdrawer", "Help Patcher Shows Sidebar", "Interface",
                           &g_helpPatcherShowsDrawer, nullptr, PREFERENCES_HIDDEN);
  // The preference has its own getter and setter over g_drawerWidth, so a change reaches the
  // controllers that fall back on it without being copied into them.
  preferences_define("drawerwidth", "long", "Patcher Drawer Width", nullptr, "Drawer", 0, asMethod(widthPrefGet),
                     asMethod(widthPrefSet), PREFERENCES_HIDDEN);
}

t_object *drawercontroller_new(t_object *view) {
  // The class is looked up by name on the next line, so it must be registered by then. Repeated
  // calls return at once.
  drawercontroller_initclass();
  return static_cast<t_object *>(object_new(ps_nobox, gensym("drawercontroller"), view));
}

t_symbol *drawercontroller_defaulttab(t_object *controller) {
  if (!isController(controller)) return nullptr;
  auto *x = reinterpret_cast<t_drawercontroller *>(controller);
  // A view that answers nonzero to "dialog" starts on the Inspector tab, any other on Zel. A
  // controller whose view is gone also answers Zel.
  const bool dialog = x->view && object_method(x->view, ps_updatecommand, gensym("dialog"), nullptr);
  return tr(dialog ? "Inspector" : "Zel");
}

void drawercontroller_clicked(t_object *controller, t_symbol *title) {
  if (isController(controller)) clicked(reinterpret_cast<t_drawercontroller *>(controller), title);
}

void drawercontroller_reference(t_object *controller) {
  if (isController(controller)) openReference(reinterpret_cast<t_drawercontroller *>(controller));
}

void drawercontroller_mappings(t_object *controller) {
  if (isController(controller)) openMappings(reinterpret_cast<t_drawercontroller *>(controller));
}

void drawercontroller_search(t_object *controller) {
  if (isController(controller)) openSearch(reinterpret_cast<t_drawercontroller *>(controller));
}
