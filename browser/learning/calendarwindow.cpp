// See calendarwindow.h. The table of open pop-ups holds exactly the windows
// built and not yet freed; the window detaches from its owner before it
// leaves the table, so no notification reaches a freed window.
#include "browser/learning/calendarwindow.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "browser/learning/boxtext_internal.h"
#include "browser/learning/calendar.h"
#include "patcherview/JPopupHolderComponent.h"
#include "tools/toplevelpatcher.h"
#include "uikit/theme.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jcolor.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_script.h"
#include "zel/host/jpopupmenu.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/path.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"

// Opens a small pop-up patcher beside an owner view, with a month grid and a stream of entries
// behind two tabs, and closes it again. calendarwindow_show is the toggle: it frees the owner's
// existing window, or creates one and has build make the patcher, the view and the boxes. The
// window acts as the grid's model, answering day states and building day menus from the store, and
// remembers which menu number stands for which entry. It also goes away when its click screen
// reports a click, when the owner is freed or when the owner's locked state changes. The chosen
// tab is shared by all windows.
struct t_calendarwindow {
  t_object ob;
  // The window frees the patcher itself; the owner is borrowed, and a notification tells when it
  // goes.
  t_object *patcher, *view, *owner;
  t_object *grid, *stream;
  t_object *gridtab, *streamtab, *gridlabel, *streamlabel, *gridicon, *streamicon;
  // Menu number to entry for the day menu built last. The entries are borrowed from the store.
  std::map<long, t_datedevent *> *items;
  // Set for the length of calendarwindowFree, so that messages arriving during the teardown
  // neither touch half-freed fields nor free the window twice.
  char freeing;
};

namespace {

using zel::asMethod;

// The height is a 30-high tab strip plus the 240 by 240 content area that layout fills; kBelowTop
// is the distance from the owner's top edge.
constexpr double kWidth = 240, kHeight = 270, kBelowTop = 35;

t_class *g_class = nullptr;
std::map<t_object *, t_calendarwindow *> g_windows;
// 0 shows the grid, 1 the stream. It outlives the windows, so a new pop-up opens with the view
// chosen last.
long g_viewtype = 0;

struct Section {
  const char *kind, *header;
};
// The order here is the order of the sections in the day menu. The first row is special: its
// entries get the success colour. Entries of a kind not listed do not appear in the menu.
const Section kSections[] = {{"completed_lesson", "Completed Lessons"},
                             {"lesson", "Lessons"},
                             {"document", "Documents"},
                             {"project", "Projects"},
                             {"helpfile", "Help Files"}};

using zel::learning::boxtext::format;
using zel::learning::boxtext::quoted;
using zel::uikit::themeRgba;

bool ok(t_object *o) { return o && !object_isnogood(o); }

// The owner's rectangle on the screen.
t_rect ownerRect(t_object *owner) {
  juce::Component *c = nullptr;
  object_method(owner, ps_getcomponent, &c);
  // The component's bounds are preferred as they are true screen coordinates; an owner without a
  // component falls back to its view rectangle.
  if (c) {
    const juce::Rectangle<int> r = c->getScreenBounds();
    return {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
  }
  t_rect r{0, 0, 0, 0};
  patcherview_get_rect(owner, &r);
  return r;
}

// Lines the pop-up's right edge up with the owner's: for an owner at x 100 and 800 wide, the left
// edge is 100 + 800 - 240 = 660. The title is quoted so that a translation with spaces stays one
// value. Answers null when no patcher could be made.
t_object *makePatcher(t_object *owner) {
  const t_rect o = ownerRect(owner);
  const t_jrgba bg = themeRgba("browser_background");
  t_dictionary *d = dictionary_sprintf(
      "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @toolbarvisible 0 @noedit 1",
      o.x + o.width - kWidth, o.y + kBelowTop, kWidth, kHeight, quoted(gensym_tr("Palette")->s_name).c_str(), bg.red,
      bg.green, bg.blue, bg.alpha);
  t_object *p = zel::tools::toplevelpatcher_new(d);
  if (d) freeobject(reinterpret_cast<t_object *>(d));
  if (!p) return nullptr;
  // The view in its holder takes the patcher's rectangle.
  const double rect[4] = {o.x + o.width - kWidth, o.y + kBelowTop, kWidth, kHeight};
  // makeView reads this rectangle back to position the holder, so it has to be set before the view
  // is made.
  jpatcher_set_defrect(p, rect);
  object_attr_setlong(p, ps_locked, 1);
  object_attr_setlong(p, gensym("enablehscroll"), 0);
  object_attr_setlong(p, gensym("enablevscroll"), 0);
  return p;
}

t_object *makeView(t_calendarwindow *x) {
  t_dictionary *d = dictionary_sprintf(
      "@followownerview 1 @bordercolor 0.85 0.85 0.85 1.0 @borderthickness 0 @bordercornersize 0 "
      "@candragbackground 0 @toolbaroffset 0 @animationtime 500 @animationgrowpos 1 @positioninsidetoolbar 1 "
      "@followedges 6");
  if (!d) return nullptr;
  dictionary_appendobject_flags(d, gensym("ownerview"), x->owner, 1);
  t_atom a[3];
  atom_setobj(a, x->patcher);
  atom_setsym(a + 1, gensym("jpopupholder"));
  atom_setobj(a + 2, d);
  auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 3, a));
  // The dictionary served only to pass the options and is freed whether or not a view was made.
  freeobject(reinterpret_cast<t_object *>(d));
  if (!view) return nullptr;
  object_attr_setobj(view, ps_owner, x);
  // The holder starts where the view's canvas starts: put it at the
  // patcher's rectangle on the screen.
  double r[4] = {0, 0, 0, 0};
  jpatcher_get_defrect(x->patcher, r);
  if (auto *h = zel::patcherview::jpopupholder_component(static_cast<t_object *>(object_method(view, gensym("getholder"))))) {
    // The follower is remade after setRect, so it is created with the holder already in its final
    // place.
    h->setRect(r[0], r[1], r[2], r[3]);
    h->deleteFollower();
    h->makeFollower();
  }
  return view;
}

// The text goes through "%s", so a percent sign in a font name or a translation is not read as a
// format.
t_object *make(t_calendarwindow *x, const std::string &text) { return newobject_sprintf(x->patcher, "%s", text.c_str()); }

// Skips boxes that could not be made, which lets layout run without checking each one.
void place(t_object *box, double l, double t, double w, double h) {
  if (!ok(box)) return;
  const t_rect r{l, t, w, h};
  jbox_set_patching_rect(box, &r);
}

// Sends eight atoms, the colour to replace followed by its replacement: the icon's black becomes
// the named theme colour.
void remap(t_object *icon, const char *message, const char *colour) {
  t_atom a[8];
  const t_jrgba black{0, 0, 0, 1}, to = themeRgba(colour);
  jrgba_to_atoms(&black, a);
  jrgba_to_atoms(&to, a + 4);
  object_method_typed(icon, gensym(message), 8, a, nullptr);
}

// Boxes start outside the visible area and get their real places from layout. One that fails to
// appear leaves a null or unusable pointer, which the later steps check for with ok.
void makeBoxes(t_calendarwindow *x) {
  const char *systemFont = systemfontname();
  const std::string font = quoted(systemFont && systemFont[0] ? systemFont : "Arial");
  for (t_object **tab : {&x->gridtab, &x->streamtab}) {
    *tab = make(x, "@zelclass clickscreen @patching_rect -100 -100 1 1");
    // As the listener, the window receives a tab's press in calendarwindowClickscreenMousedown.
    if (*tab) object_attr_setobj(*tab, ps_listener, x);
  }
  auto label = [&](const char *text) {
    t_object *b = make(x, format("@zelclass comment @patching_rect -100 -100 1 1 @fontsize 11 @fontname %s @text %s",
                                 font.c_str(), quoted(gensym_tr(text)->s_name).c_str()));
    if (b) jcolor_linkcolor(b, ps_zelwindow_posttext, ps_textcolor);
    return b;
  };
  x->gridlabel = label("Grid View");
  x->streamlabel = label("Stream View");
  auto icon = [&](const char *file) {
    t_object *b = make(x, format("@zelclass svgcolor @patching_rect -100 -100 1 1 @filename %s @draggable 0 "
                                 "@togglemode 1",
                                 file));
    if (b) {
      remap(b, "remap_on", "toolbar_active_unique");
      remap(b, "remap_off", "zelwindow_posttext");
    }
    return b;
  };
  x->gridicon = icon("viewbygrid.svg");
  x->streamicon = icon("viewbylist.svg");
  x->grid = make(x, format("@zelclass calendargrid @patching_rect -10 -10 100 100 @fontname %s", font.c_str()));
  // From here on the grid sends "getdaystate", "calendarmenu" and "menuresult" to this window.
  if (x->grid) object_attr_setobj(x->grid, gensym("model"), x);
  t_object *store = reinterpret_cast<t_object *>(zel::learning::calendar_get());
  // Must come before the stream is made: its constructor looks for the store under this symbol and
  // gives up when there is none.
  gensym("##calhack##")->s_thing = store;
  x->stream = make(x, "@zelclass calendarstream @patching_rect -10 -10 100 100");
  if (x->stream) object_attr_setobj(x->stream, gensym("calendar"), store);
}

// Grid and stream share one rectangle, as only one of them is visible at a time. The two tabs
// split the 240 width in halves, and each half holds an icon and a label: on the right, the icon
// at 127 and the label from 142 to 240.
void layout(t_calendarwindow *x) {
  place(x->grid, 0, 30, 240, 240);
  place(x->stream, 0, 30, 240, 240);
  place(x->gridlabel, 22, 6, 98, 24);
  place(x->streamlabel, 142, 6, 98, 24);
  place(x->gridicon, 7, 10, 12, 12);
  place(x->streamicon, 127, 10, 12, 12);
  place(x->gridtab, 0, 0, 120, 30);
  place(x->streamtab, 120, 0, 120, 30);
}

// Brings content, icons and label colours in line with g_viewtype. It sets both sides each time,
// so it works for the first display as well as for a switch.
void applyViewType(t_calendarwindow *x) {
  const bool stream = g_viewtype == 1;
  if (ok(x->grid)) jbox_set_hidden(x->grid, stream ? 1 : 0);
  if (ok(x->stream)) jbox_set_hidden(x->stream, stream ? 0 : 1);
  for (auto [icon, on] : {std::pair{x->gridicon, !stream}, std::pair{x->streamicon, stream}}) {
    if (!ok(icon)) continue;
    t_atom a;
    atom_setlong(&a, on ? 1 : 0);
    object_method_typed(icon, ps_int, 1, &a, nullptr);
  }
  for (auto [label, on] : {std::pair{x->gridlabel, !stream}, std::pair{x->streamlabel, stream}})
    if (ok(label)) jcolor_linkcolor(label, on ? ps_toolbar_active_unique : ps_zelwindow_posttext, ps_textcolor);
}

// On false the caller frees the window. The table entry is made near the end, after the owner is
// attached, so its presence tells calendarwindowFree that the owner's side must be undone too.
bool build(t_calendarwindow *x) {
  x->patcher = makePatcher(x->owner);
  if (!x->patcher) return false;
  object_attach_byptr_register(x, x->patcher, ps_nobox);
  x->view = makeView(x);
  makeBoxes(x);
  layout(x);
  applyViewType(x);
  if (!x->view) return false;
  object_method(x->view, ps_vis, nullptr, nullptr, nullptr, nullptr);
  object_attach_byptr_register(x, x->view, ps_nobox);
  object_attach_byptr_register(x, x->owner, ps_nobox);
  g_windows[x->owner] = x;
  // Makes the window a click screen of the owner's top view, which lets
  // calendarwindowClickinscreen close it; calendarwindowFree takes the click screen away again.
  if (t_object *root = patcherview_get_topview(x->owner))
    object_method(root, gensym("addclickscreen"), x, (void *)0, (void *)0, (void *)0, (void *)1);
  return true;
}

// Clears every pointer first, so that calendarwindowFree can run on a window that build left half
// done.
void *calendarwindowNew(t_object *owner) {
  auto *x = static_cast<t_calendarwindow *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->patcher = x->view = nullptr;
  x->owner = owner;
  x->grid = x->stream = x->gridtab = x->streamtab = nullptr;
  x->gridlabel = x->streamlabel = x->gridicon = x->streamicon = nullptr;
  x->items = new std::map<long, t_datedevent *>;
  x->freeing = 0;
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

// Undoes what build got done, at whatever point it stopped. A window missing from the table was
// never attached to its owner, so that part is skipped.
void calendarwindowFree(t_calendarwindow *x) {
  x->freeing = 1;
  auto it = g_windows.find(x->owner);
  if (it != g_windows.end() && it->second == x) {
    if (t_object *root = patcherview_get_topview(x->owner)) object_method(root, ps_removeclickscreen);
    object_detach_byptr(x, x->owner);
    g_windows.erase(it);
  }
  // Both attachments are dropped before the patcher is freed, so its end is not reported back
  // here. A patcher that died earlier has already been cleared by calendarwindowNotify and is not
  // freed twice.
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    if (x->view) object_detach_byptr(x, x->view);
    x->view = nullptr;
    object_detach_byptr(x, p);
    freeobject(p);
  }
  // Deleted after the patcher, because the grid inside it has this window as its model and
  // "calendarmenu" uses the map.
  delete x->items;
  object_unregister(x);
}

// With "attr_modified" the data is the attribute object, which is asked for its name. Null data
// gives null, which matches no attribute.
t_symbol *attrName(void *data) {
  return data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname)) : nullptr;
}

// x no longer exists after the freeobject in the owner's branch, so nothing may use it after that.
// When the view or the patcher goes first, its pointer is merely cleared; losing the patcher
// clears the view as well.
t_zel_err calendarwindowNotify(t_calendarwindow *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (x->freeing) return KERR_NONE;
  auto *from = static_cast<t_object *>(sender);
  if (from == x->owner) {
    if (msg == ps_free || (msg == ps_attr_modified && attrName(data) == ps_locked)) freeobject(&x->ob);
  } else if (msg == ps_free && from == x->view) {
    x->view = nullptr;
  } else if (msg == ps_free && from == x->patcher) {
    x->patcher = nullptr;
    x->view = nullptr;
  }
  return KERR_NONE;
}

void calendarwindowClickinscreen(t_calendarwindow *x) {
  if (!x->freeing) freeobject(&x->ob);
}

void calendarwindowGetdaystate(t_calendarwindow *, long year, long month, long day, long *state) {
  if (state) *state = calendar_getdaystate(year, month, day);
}

// Builds the menu for one day and leaves null in *out when there is nothing to show. The caller
// must destroy the menu; the numbers in it stay valid until the next call.
void calendarwindowCalendarmenu(t_calendarwindow *x, long year, long month, long day, t_jpopupmenu **out) {
  if (!out) return;
  *out = nullptr;
  // Emptied before the day is looked up, so numbers from an earlier menu cannot open anything,
  // even if this day has no entries.
  x->items->clear();
  const std::vector<t_datedevent *> *entries = zel::learning::calendar_dayentries(year, month, day);
  if (!entries) return;
  t_jpopupmenu *menu = jpopupmenu_create();
  jpopupmenu_setstandardstyle(menu, 1, 0, 0);
  const t_jrgba header = themeRgba("patcher_circle_fill"), success = themeRgba("calendar_success");
  jpopupmenu_setheadercolor(menu, &header);
  // Numbering starts at 1 because the popup answers 0 when nothing is chosen.
  long number = 0;
  // One pass over the day for each section groups the entries by kind and keeps recording order
  // within each group. For lesson A, document B, lesson C and completed lesson D the numbers are D
  // 1, A 2, C 3, B 4.
  for (const Section &s : kSections) {
    bool headed = false;
    for (t_datedevent *e : *entries) {
      if (e->kind != gensym(s.kind)) continue;
      // The header is added at the first match, so a section without entries leaves no empty
      // heading.
      if (!headed) jpopupmenu_addheader(menu, gensym_tr(s.header)->s_name);
      headed = true;
      (*x->items)[++number] = e;
      t_jrgba colour = success;
      jpopupmenu_additem(menu, int(number), e->name.c_str(), s.kind == kSections[0].kind ? &colour : nullptr, 0, 0,
                         nullptr);
    }
  }
  // The day had entries, but none of a listed kind: the menu is dropped and the grid opens
  // nothing.
  if (number == 0) {
    jpopupmenu_destroy(menu);
    return;
  }
  *out = menu;
}

// Looks the number up in the map filled by the last day menu; an unknown number is ignored.
void calendarwindowMenuresult(t_calendarwindow *x, long item) {
  auto it = x->items->find(item);
  if (it == x->items->end()) return;
  zel::learning::calendar_openentry(it->second);
}

// Acts only when the tab pressed belongs to the view that is not current, so pressing the active
// tab changes nothing.
void calendarwindowClickscreenMousedown(t_calendarwindow *x, t_object *tab) {
  if (tab == x->gridtab && g_viewtype == 1) {
    g_viewtype = 0;
    applyViewType(x);
  } else if (tab == x->streamtab && g_viewtype == 0) {
    g_viewtype = 1;
    applyViewType(x);
  }
}

}  // namespace

namespace zel::learning {

t_object *calendarwindow_find(t_object *owner) {
  auto it = g_windows.find(owner);
  return it == g_windows.end() ? nullptr : &it->second->ob;
}

long calendarwindow_viewtype() { return g_viewtype; }

}  // namespace zel::learning

extern "C" {

// calendarwindow_show calls this on each opening; after the first success the guard makes it free
// of effect.
void calendarwindow_initclass(void) {
  if (g_class) return;
  t_class *c = class_new("calendarwindow", asMethod(calendarwindowNew), asMethod(calendarwindowFree),
                         sizeof(t_calendarwindow), nullptr, atomtype_cant, 0);
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(calendarwindowNotify, "notify");
  cant(calendarwindowClickinscreen, "clickinscreen");
  cant(calendarwindowGetdaystate, "getdaystate");
  cant(calendarwindowCalendarmenu, "calendarmenu");
  cant(calendarwindowMenuresult, "menuresult");
  cant(calendarwindowClickscreenMousedown, "clickscreen_mousedown");
  class_register(ps_nobox, c);
  g_class = c;
}

// Answers 1 only when a window was opened. A second call for the same owner closes the window and
// answers 0, as do a null owner and a failed build. Freeing the window also erases its table
// entry, so the iterator is not used afterwards.
long calendarwindow_show(t_object *owner) {
  if (!owner) return 0;
  auto it = g_windows.find(owner);
  if (it != g_windows.end()) {
    freeobject(&it->second->ob);
    return 0;
  }
  calendarwindow_initclass();
  auto *x = static_cast<t_calendarwindow *>(calendarwindowNew(owner));
  if (!x) return 0;
  if (!build(x)) {
    freeobject(&x->ob);
    return 0;
  }
  return 1;
}

long calendarwindow_isshowing(t_object *owner) { return g_windows.count(owner) ? 1 : 0; }

}  // extern "C"
