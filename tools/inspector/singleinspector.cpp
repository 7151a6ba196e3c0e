// The single-object inspector: one window per inspected object, built like
// the inspector windows but customised by the object's "inspector_*"
// answers, and the object's menu commands. Window rectangles are kept per
// object for the run, and dropped when the object is freed, so that a new
// object made at a freed one's address never opens at the old place.
// Frees asked for from inside a notification are deferred.
#include "tools/inspector/singleinspector.h"

#include <array>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "dataview/jdataview.h"
#include "tools/font/fontpanel.h"
#include "tools/inspector/inspectorcontroller_internal.h"
#include "zel/host/owner_methods.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/external.h"
#include "zel/host/method.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jcolor.h"
#include "zel/jdataview.h"
#include "zel/jmenu.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/host/patcherview.h"
#include "zel/patcherview.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"


// Ties one inspected object to its window. singleNew builds the window and fills these fields, and
// singleNotify clears each pointer as its object is freed, so methods test them for null before
// use. Once the patcher or the inspectee goes, dieLater queues the free of x itself. Until that
// runs, x is still alive with some fields null.
struct _singleinspector {
  t_object ob;
  t_object *inspectee;  // attached both ways
  t_object *patcher;    // owned
  t_object *view;       // attached
  t_inspector *inspector;  // attached
  t_object *tab;           // attached
  t_object *line;
  // Name of the last tab reported active. It is saved with the state and chosen again after a
  // search.
  t_symbol *tabcategory;
  // A one-object list owned by x, freed in singleFree or as soon as the inspectee goes, whichever
  // comes first.
  t_objectlist *inspected;
  double tabheight;
  // Gates the "showattrs" command. It is left for outside code to set through the class attribute
  // of the same name.
  char canshowattrs;
  // The font attributes chosen through "fontmenu_attrname". While the name is set, these three
  // replace the object's own answer, and size or face may be null.
  t_symbol *fontnameattr, *fontsizeattr, *fontfaceattr;
  // Set once by dieLater, so that two frees in a row, such as patcher then inspectee, queue a
  // single freeLater.
  char dying;
  // Held by value: the font panel code is given this field's offset when the class is made.
  zel::font::FontClient font;
};

namespace zel::inspector::single {
namespace {

using X = t_singleinspector;
using Result = t_atom *;
using Rect = std::array<double, 4>;

t_class *g_class = nullptr;
t_class *g_keeperClass = nullptr;
// The one listener for kept rectangles. It is separate from the inspectors because a rectangle
// outlives the window that stored it.
t_object *g_keeper = nullptr;

using zel::asMethod;

std::unordered_map<t_object *, X *> &clients() {
  static std::unordered_map<t_object *, X *> t;
  return t;
}

std::unordered_map<t_object *, Rect> &rects() {
  static std::unordered_map<t_object *, Rect> t;
  return t;
}

// Objects the keeper listens to, so their kept rectangle goes with them.
std::unordered_set<t_object *> &watched() {
  static std::unordered_set<t_object *> t;
  return t;
}

// Erasing from the watched set first tells whether the keeper was attached, so the detach matches
// an earlier attach and is done once.
t_zel_err keeperNotify(t_object *k, t_symbol *, t_symbol *msg, void *sender, void *) {
  auto *from = static_cast<t_object *>(sender);
  if (msg != ps_free || !from) return KERR_NONE;
  rects().erase(from);
  if (watched().erase(from)) object_detach_byptr(k, from);
  return KERR_NONE;
}

// Made on first use, and null while its class has not been made. Callers must test the result.
t_object *keeper() {
  if (!g_keeper && g_keeperClass) g_keeper = static_cast<t_object *>(object_alloc(g_keeperClass));
  return g_keeper;
}

// An empty rectangle is refused, so a window with no size yet can't overwrite a good one. The
// insert reports true just the first time an object is seen, which keeps the keeper attached once
// however often the window moves.
void keepRect(t_object *object, const Rect &r) {
  if (!object || r[2] <= 0 || r[3] <= 0) return;
  rects()[object] = r;
  t_object *k = keeper();
  if (k && watched().insert(object).second) object_attach_byptr_register(k, object, ps_nobox);
}

// Reads g_keeper directly, since forgetting an object is no reason to make a keeper. keeperNotify
// may also get the same free; whichever runs second finds nothing left to erase.
void forgetRect(t_object *object) {
  rects().erase(object);
  if (g_keeper && watched().erase(object)) object_detach_byptr(g_keeper, object);
}

void attach(X *x, t_object *o, t_symbol *space = ps_nobox) {
  if (o) object_attach_byptr_register(x, o, space);
}
void detach(X *x, t_object *o) {
  if (o) object_detach_byptr(x, o);
}

// A symbol answered through an out pointer or as the result.
t_symbol *askSymbol(t_object *o, const char *message) {
  if (!o || !zgetfn(o, gensym(message))) return nullptr;
  t_symbol *out = nullptr;
  void *r = object_method(o, gensym(message), &out);
  return out ? out : static_cast<t_symbol *>(r);
}

bool hasAttr(t_object *o, t_symbol *name) { return o && name && object_attr_get(o, name); }

t_object *dataview(X *x) { return x->inspector ? jinspector_getdataview(x->inspector) : nullptr; }

// Both 0 and -1 mean that no row is selected, so the answer must be tested before it is used as a
// pointer.
t_attreditor *selectedRow(X *x) {
  if (!x->inspector) return nullptr;
  const auto r = (t_ptr_int)object_method(x->inspector, ps_getselected);
  return r == -1 || r == 0 ? nullptr : reinterpret_cast<t_attreditor *>(r);
}

// Leaves *out as it was when there is no usable view or its width is zero, so the caller must fill
// in a default first.
void viewRect(X *x, Rect *out) {
  t_rect r{0, 0, 0, 0};
  if (x->view && !object_isnogood(x->view) && patcherview_get_rect(x->view, &r) == KERR_NONE && r.width > 0)
    *out = {r.x, r.y, r.width, r.height};
}

// Does nothing once the inspectee is null. A window that moves or closes after its object was
// freed therefore can't bring back the rectangle that forgetRect dropped.
void rememberRect(X *x) {
  Rect r{0, 0, 0, 0};
  viewRect(x, &r);
  if (x->inspectee && r[2] > 0) keepRect(x->inspectee, r);
}

// Keeps x attached to one view at a time. Setting the same view again returns early, which avoids
// a second attach when an open window is brought forward.
void setView(X *x, t_object *v) {
  if (v == x->view) return;
  detach(x, x->view);
  x->view = v;
  if (v) {
    object_attr_setobj(v, ps_owner, &x->ob);
    attach(x, v);
  }
}

// The first view is asked for after the patcher is made visible, and taken again at each call
// because the view may have been replaced.
void showWindow(X *x) {
  if (!x->patcher) return;
  object_method(x->patcher, ps_vis);
  setView(x, jpatcher_get_firstview(x->patcher));
}

void freeLater(X *x, t_symbol *, short, t_atom *) { freeobject(&x->ob); }

// Frees x from the low-priority queue, since the caller may be a notification still using it. The
// client entry goes at once, so a request made before the queue runs builds a new inspector
// instead of finding this dying one. The entry is erased just when it is x's own.
void dieLater(X *x) {
  if (x->dying) return;
  x->dying = 1;
  auto it = clients().find(x->inspectee);
  if (x->inspectee && it != clients().end() && it->second == x) clients().erase(it);
  defer_low(x, zel::asMethod(freeLater), nullptr, 0, nullptr);
}

// The text travels as the message symbol of the deferred call.
void searchTextLater(X *x, t_symbol *s, short, t_atom *) { singleinspector_setsearchbartext(x, s); }

void selectTab(X *x, t_symbol *name) {
  if (x->tab && name) object_method(x->tab, ps_symbol, name);
}

// The attributes chosen from the font menu come first, then the object's "inspector_fontattr"
// answer. With neither, all three stay null and the callers skip them.
void fontAttrs(X *x, t_symbol **name, t_symbol **size, t_symbol **face) {
  *name = *size = *face = nullptr;
  if (x->fontnameattr) {
    *name = x->fontnameattr, *size = x->fontsizeattr, *face = x->fontfaceattr;
    return;
  }
  if (x->inspectee && zgetfn(x->inspectee, ps_inspector_fontattr))
    object_method(x->inspectee, ps_inspector_fontattr, name, size, face);
}

// ---- notifications

t_symbol *attrName(void *data) {
  return data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname)) : nullptr;
}

// Disclosure states are saved from the view being left before the switch, and restored for the new
// one after it. Swapping these calls would record the states of the wrong view. Indexes 0 to 3
// select by number, while index 4 and up go by category name.
void tabChanged(X *x) {
  t_symbol *name = object_attr_getsym(x->tab, ps_activetabname);
  if (name) x->tabcategory = name;
  t_inspector *insp = x->inspector;
  if (!insp) return;
  jinspector_updatedisclosurestates(insp);
  // The fixed views are known by place: their names are translated.
  const t_atom_long index = object_attr_getlong(x->tab, ps_activetab);
  if (index >= 0 && index <= 3)
    jinspector_selectview(insp, (long)index);
  else if (name)
    object_method(insp, ps_selectcategory, name);
  jinspector_restoredisclosurestates(insp);
}

// Declared early because singleNotify saves the state through it.
void patcherviewInvis(X *x);

// Handles frees first, then attribute changes, then row selection. The sender is compared with
// each pointer x holds, so a notification from an object already let go matches nothing.
t_zel_err singleNotify(X *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  auto *from = static_cast<t_object *>(sender);
  if (!from) return KERR_NONE;
  t_object *insp = x->inspector ? &x->inspector->box.ob : nullptr;
  if (msg == ps_free) {
    // The state is kept when the window goes: nothing else tells of it.
    if (from == insp) {
      // Must come before the pointer is cleared: the state is read from the inspector.
      patcherviewInvis(x);
      x->inspector = nullptr;
    } else if (from == x->tab) {
      x->tab = nullptr;
    } else if (from == x->view) {
      // The rectangle is read through x->view, so it is kept before the view is let go.
      rememberRect(x);
      detach(x, x->view);
      x->view = nullptr;
    } else if (from == x->patcher) {
      // Rectangle and state are both saved while their pointers still stand. The parts of the
      // window are then detached and cleared together, so that singleFree doesn't free the patcher
      // a second time.
      rememberRect(x);
      patcherviewInvis(x);
      detach(x, x->patcher);
      detach(x, x->tab);
      if (insp) detach(x, insp);
      x->patcher = x->tab = x->line = nullptr;
      x->inspector = nullptr;
      dieLater(x);
    } else if (from == x->inspectee) {
      // The link runs both ways and both directions are undone here. Clearing x->inspectee makes
      // singleFree skip its own unlinking, which would otherwise use a freed object.
      t_object *o = x->inspectee;
      detach(x, o);
      object_detach_byptr(o, x);
      forgetRect(o);
      auto it = clients().find(o);
      if (it != clients().end() && it->second == x) clients().erase(it);
      x->inspectee = nullptr;
      // The list holds the freed object, so it goes now and doesn't wait for the deferred free of
      // x.
      if (x->inspected) freeobject(&x->inspected->ob);
      x->inspected = nullptr;
      dieLater(x);
    }
    return KERR_NONE;
  }
  if (msg == ps_attr_modified) {
    t_symbol *name = attrName(data);
    if (from == x->tab && name == ps_activetab) {
      tabChanged(x);
    } else if (from == x->inspectee && name) {
      // The update returns 1 for the plain font attributes when they are not among the chosen
      // three. In that case the value cell is redrawn here, provided its row is shown.
      if (singleinspector_fontupdate(x, name) && x->inspector)
        if (t_attreditor *r = jinspector_getrow(x->inspector, name))
          if (r->shown)
            if (t_object *dv = dataview(x)) jdataview_redrawcell(dv, ps_value, r);
    } else if (from == x->view && name == ps_rect) {
      // A move or a resize lays out the parts again and stores the rectangle, so the kept place
      // follows the window while it is open.
      singleinspector_resized(x);
      rememberRect(x);
    }
    return KERR_NONE;
  }
  // Which commands are enabled depends on the selected row, so a new selection asks the view to
  // refresh them.
  if (from == insp && msg == ps_selectedrow && x->view) object_method(x->view, ps_commandupdate);
  return KERR_NONE;
}

// ---- creation

void *singleNew(t_symbol *, long argc, t_atom *argv) {
  t_object *o = argc > 0 && atom_gettype(argv) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  if (!o) return nullptr;
  auto *x = static_cast<X *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->tabheight = 30;
  x->inspectee = o;
  attach(x, o);
  object_register_unique(ps_nobox, symbol_unique(), &x->ob);
  // The reverse link. Both singleFree and the free branch of singleNotify must undo it.
  object_attach_byptr(o, &x->ob);

  double rect[4];
  singleinspector_getclientrect(o, rect);
  t_symbol *word = askSymbol(o, "inspector_toolbarid");
  x->patcher = inspector_makepatcher(&x->ob, rect, word ? word : gensym("\"\""));
  if (x->patcher) {
    // Black on white stands in if the named colours don't fill these.
    t_jrgba fg{0, 0, 0, 1}, bg{1, 1, 1, 1};
    jcolor_getcolor(ps_inspector_background, &fg, nullptr);
    jcolor_getcolor(ps_refbar_stripe2, &bg, nullptr);
    t_atom a;
    atom_setobj(&a, o);
    x->inspector = inspector_makeinspector(&x->ob, x->patcher, 1, &a, &fg, &bg, x->tabheight, 0, 0);
    if (t_inspector *insp = x->inspector) {
      jcolor_linkcolor(&insp->box.ob, ps_inspector_background, ps_frgba);
      jcolor_linkcolor(&insp->box.ob, ps_refbar_stripe2, ps_brgba);
      object_attr_setchar(insp, ps_objtype, 0);
      object_attr_setlong(insp, ps_top_inset, 0);
      object_attr_setlong(insp, ps_bottom_inset, 0);
      // The object changes its inspector here, before the tab is made from it. "inspector_editor"
      // takes precedence, and "inspector_customize" is tried just when the object has no editor
      // method.
      if (zgetfn(o, ps_inspector_editor))
        object_method(o, ps_inspector_editor, insp);
      else if (zgetfn(o, ps_inspector_customize))
        object_method(o, ps_inspector_customize, insp);
      if (t_symbol *clue = askSymbol(o, "inspector_clueclass")) {
        object_attr_setsym(insp, ps_clueclass, clue);
        object_attr_setchar(insp, ps_cluelookupattr, 1);
      }
    }
    x->tab = inspector_maketab(&x->ob, x->patcher, x->inspector, &x->line, nullptr, x->tabheight);
    if (x->inspector) jinspector_setowner(x->inspector, &x->ob);
    // Attached before the state is restored, so that the tab chosen there reaches tabChanged and
    // selects the view.
    attach(x, x->tab, ps_box);
    if (t_symbol *title = askSymbol(o, "inspector_title")) object_attr_setsym(x->patcher, ps_title, title);
    singleinspector_restorestate(x);
    // The view first exists after this call, so the layout that follows works on a shown window.
    showWindow(x);
    singleinspector_resized(x);
  }
  // A null attribute reads all the font fields, giving the panel a starting value.
  singleinspector_fontupdate(x, nullptr);
  clients()[o] = x;
  x->inspected = objectlist_new(1, &o);
  return x;
}

// Everything is detached and cleared before the patcher is freed, so its closing sends no
// notifications back into a half-freed x. The window rectangle is not touched: it was stored as
// the window moved and belongs to the keeper.
void singleFree(X *x) {
  if (x->inspectee) {
    auto it = clients().find(x->inspectee);
    if (it != clients().end() && it->second == x) clients().erase(it);
    detach(x, x->inspectee);
    object_detach_byptr(x->inspectee, x);
    x->inspectee = nullptr;
  }
  detach(x, x->tab);
  if (x->inspector) detach(x, &x->inspector->box.ob);
  detach(x, x->view);
  x->tab = x->line = x->view = nullptr;
  x->inspector = nullptr;
  // The field is cleared before the free, so code reached from the free finds no patcher.
  if (t_object *p = x->patcher) {
    x->patcher = nullptr;
    detach(x, p);
    freeobject(p);
  }
  if (x->inspected) freeobject(&x->inspected->ob);
  x->inspected = nullptr;
  object_unregister(&x->ob);
}

// ---- methods called by name

t_atom_long updatecommand(X *x, t_symbol *command, t_atom_long *handled) {
  if (handled) *handled = 1;
  return object_commandenabled(&x->ob, command);
}

// Stores the inspector's state in the inspectee under a fixed key, with the tab name added.
// singleinspector_restorestate reads it when the next window for that object is built. It needs
// both pointers, hence its place before they are cleared in singleNotify.
void patcherviewInvis(X *x) {
  if (!x->inspectee || !x->inspector) return;
  if (t_dictionary *state = jinspector_getcachestate(x->inspector)) {
    dictionary_appendsym(state, ps_tabcategory, x->tabcategory ? x->tabcategory : ps_);
    object_obex_store(x->inspectee, ps_inspectorstate, reinterpret_cast<t_object *>(state));
  }
}

// The filter is set first, then the current tab is selected again so that the view is filled under
// the new filter. If no tab name is known yet, tabChanged is run directly.
void performsearch(X *x, t_symbol *text) {
  if (!x->inspector) return;
  jinspector_settextfilter(x->inspector, text ? text : ps_);
  if (x->tab && x->tabcategory) selectTab(x, x->tabcategory);
  else if (x->tab) tabChanged(x);
}

void selectrow(X *x, t_symbol *name) {
  t_object *dv = dataview(x);
  t_attreditor *r = x->inspector && name ? jinspector_getrow(x->inspector, name) : nullptr;
  if (dv && r) jdataview_selectrow(dv, r, 1);
}

// The object's own name for the tab comes first, then the translated "Color".
t_symbol *commonTabName(X *x) {
  t_symbol *s = askSymbol(x->inspectee, "inspector_getcommontabname");
  return s ? s : gensym_tr("Color");
}

t_symbol *getcommontabname(X *x, t_symbol **out) {
  t_symbol *s = commonTabName(x);
  if (out) *out = s;
  return s;
}

// Pairs with the common tab name: the object may supply the filter through the out pointer or as
// the result, and the colour filter is used when it gives neither.
method getcommontabfiltermethod(X *x) {
  if (x->inspectee && zgetfn(x->inspectee, ps_inspector_getcommontabfiltermethod)) {
    method out = nullptr;
    void *r = object_method(x->inspectee, ps_inspector_getcommontabfiltermethod, &out);
    if (out) return out;
    if (r) return asMethod(r);
  }
  return asMethod(jinspector_color_filter);
}

void fontinfochanged(X *x) {
  t_object *o = x->inspectee;
  if (!o) return;
  t_symbol *name = nullptr, *size = nullptr, *face = nullptr;
  fontAttrs(x, &name, &size, &face);
  if (!name && !size && !face) return;
  // Each write reads the object's font back into these fields: the
  // panel's choice is taken first.
  const zel::font::FontClient chosen = x->font;
  // A missing name or a size of 0 means no choice was made and leaves the attribute alone. A face
  // of 0 is written, since it is a real value.
  if (name && chosen.fontname) object_attr_setsym(o, name, chosen.fontname);
  if (size && chosen.fontsize != 0) object_attr_setfloat(o, size, chosen.fontsize);
  if (face) object_attr_setlong(o, face, chosen.fontface);
}

t_object *getfontview(X *x, t_atom *out) {
  if (out) atom_setobj(out, &x->ob);
  return &x->ob;
}

void updatelookandfeel(X *x) {
  if (!x->tab) return;
  t_symbol *font = interface_preferences_getsystemfontname();
  object_attr_setsym(x->tab, ps_fontname, font ? font : systemfontsym());
}

// An index outside the tab list gives the common tab's name: with four tabs, 0 to 3 read the list
// and 4 or -1 gives the common name. The name array was allocated for the caller and is freed on
// each path.
t_symbol *viewnameforindex(X *x, t_ptr_int index) {
  if (!x->tab) return ps_;
  long n = 0;
  t_atom *names = nullptr;
  if (object_attr_getvalueof(x->tab, ps_tabs, &n, &names) != KERR_NONE || n <= 0 || !names) {
    if (names) sysmem_freeptr(names);
    return ps_;
  }
  t_symbol *out = index >= 0 && index < n ? atom_getsym(names + index) : commonTabName(x);
  sysmem_freeptr(names);
  return out ? out : ps_;
}

// Finds the size and face attributes that go with a font name attribute by its prefix.
// "label_fontname" gives the prefix "label_", then "label_fontsize" and "label_fontface". Each is
// taken just when the object has it. A name without "fontname" in it leaves size and face null.
void fontmenuAttrname(X *x, t_symbol *name) {
  if (!name) return;
  x->fontnameattr = name;
  x->fontsizeattr = x->fontfaceattr = nullptr;
  const char *at = std::strstr(name->s_name, "fontname");
  if (at) {
    const std::string prefix(name->s_name, (size_t)(at - name->s_name));
    t_symbol *size = gensym((prefix + "fontsize").c_str());
    t_symbol *face = gensym((prefix + "fontface").c_str());
    if (hasAttr(x->inspectee, size)) x->fontsizeattr = size;
    if (hasAttr(x->inspectee, face)) x->fontfaceattr = face;
  }
  singleinspector_fontupdate(x, name);
}

// ---- commands

t_zel_err handled(Result r) {
  if (r) atom_setlong(r, 1);
  return KERR_NONE;
}

// The object adds the attribute and answers with its name. The row is added just when the
// inspector has none by that name, which avoids a duplicate if the addition was already noticed.
t_zel_err addattrCmd(X *x, t_symbol *, long argc, t_atom *argv, Result res) {
  if (!x->inspectee) return KERR_GENERIC;
  t_atom out;
  atom_setlong(&out, 0);
  object_method_typed(x->inspectee, ps_addattr, argc, argv, &out);
  t_symbol *name = atom_gettype(&out) == atomtype_sym ? atom_getsym(&out) : nullptr;
  if (name && *name->s_name && x->inspector && !jinspector_getrow(x->inspector, name))
    object_method(x->inspector, ps_attr_added, name);
  return handled(res);
}

long addattrEnabler(X *x, t_symbol *) {
  return x->inspectee && zgetfn(x->inspectee, ps_addattr_enable) && object_method(x->inspectee, ps_addattr_enable) ? 1
                                                                                                                   : 0;
}

t_zel_err removeattrCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r || !x->inspectee) return KERR_GENERIC;
  // Taken before the object is called, because the row may be gone once the attribute is removed.
  t_symbol *name = r->name;
  t_atom arg, out;
  atom_setsym(&arg, name);
  atom_setlong(&out, 0);
  object_method_typed(x->inspectee, ps_removeattr, 1, &arg, &out);
  // The row goes just when the object answers with a nonzero long. The preset 0 makes no answer
  // count as a refusal.
  if (atom_gettype(&out) == atomtype_long && atom_getlong(&out) != 0 && x->inspector)
    object_method(x->inspector, ps_attr_deleted, name);
  return handled(res);
}

long removeattrEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && x->inspectee && zgetfn(x->inspectee, ps_removeattr_enable) &&
                 object_method(x->inspectee, ps_removeattr_enable, r->name)
             ? 1
             : 0;
}

// Serves several commands: the command's own name is the message sent to the object, so an object
// supports one by having a method of that name.
t_zel_err sharedCmd(X *x, t_symbol *s, long argc, t_atom *argv, Result res) {
  if (!x->inspectee || !zgetfn(x->inspectee, s)) return KERR_GENERIC;
  t_attreditor *r = selectedRow(x);
  t_atom out;
  atom_setsym(&out, r ? r->name : ps_);
  // Called directly: the typed call would clear the result atom, and the
  // object reads the selected name from it.
  using Typed = t_zel_err (*)(t_object *, t_symbol *, long, t_atom *, t_atom *);
  reinterpret_cast<Typed>(zgetfn(x->inspectee, s))(x->inspectee, s, argc, argv, &out);
  return handled(res);
}

// One method on the object decides for all the commands that share this enabler. It gets the
// command and the selected attribute's name, or null without a selection.
long sharedEnabler(X *x, t_symbol *s) {
  if (!x->inspectee || !zgetfn(x->inspectee, ps_command_enable)) return 0;
  t_attreditor *r = selectedRow(x);
  return object_method(x->inspectee, ps_command_enable, s, r ? r->name : nullptr) ? 1 : 0;
}

long always(X *, t_symbol *) { return 1; }
t_zel_err nothingCmd(X *, t_symbol *, long, t_atom *, Result) { return KERR_NONE; }

t_zel_err copyCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  if (!selectedRow(x)) return KERR_GENERIC;
  jinspector_copy(x->inspector);
  return handled(res);
}

long copyEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && r->revert ? 1 : 0;
}

// Judged by the first object in the row's list. No row or an empty list gives false.
bool userCanSet(t_attreditor *r) {
  t_object *o = r ? objectlist_getfirst(r->list) : nullptr;
  return o && object_attr_usercanset(o, r->name);
}

t_zel_err revertCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r || !r->revert) return KERR_GENERIC;
  t_inspector *insp = x->inspector;
  object_method(insp, ps_value_beginchange, ps_value, r);
  object_method(insp, ps_value_setvalue, ps_value, r, (void *)(t_ptr_int)r->revertcount, r->revert);
  // Setting the value can run code that closes the window and clears x->inspector. The row is used
  // again just when the inspector is still the same.
  if (x->inspector == insp) {
    object_method(insp, ps_value_endchange, ps_value, r);
    if (t_object *dv = dataview(x)) jdataview_redrawcell(dv, ps_value, r);
  }
  return handled(res);
}

// Needs a saved value, a current value that differs from it, and an attribute the user may set.
long revertEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && r->revert && attreditor_changed(r) && userCanSet(r) ? 1 : 0;
}

t_zel_err setdefaultCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  jinspector_tool_default(x->inspector, r);
  return handled(res);
}

long setdefaultEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  return r && r->hasprototype && userCanSet(r) ? 1 : 0;
}

t_zel_err setnameddefaultCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  t_attreditor *r = selectedRow(x);
  if (!r) return KERR_GENERIC;
  jinspector_tool_settonamedvalue(x->inspector, r);
  return handled(res);
}

long setnameddefaultEnabler(X *x, t_symbol *) {
  t_attreditor *r = selectedRow(x);
  t_object *o = r ? objectlist_getfirst(r->list) : nullptr;
  return o && userCanSet(r) && object_attr_hasdefault(o, r->name) ? 1 : 0;
}

// Undo and redo belong to the inspected patcher's view, so these commands exist just for a patcher
// that has one.
t_object *patcherView(X *x) {
  t_object *o = x->inspectee;
  return o && object_classname(o) == ps_jpatcher ? jpatcher_get_firstview(o) : nullptr;
}

t_zel_err undoCmd(X *x, t_symbol *s, long argc, t_atom *argv, Result res) {
  t_object *v = patcherView(x);
  if (!v) return KERR_GENERIC;
  object_method_typed(v, s, argc, argv, res);
  return handled(res);
}

long undoEnabler(X *x, t_symbol *s) {
  t_object *v = patcherView(x);
  return v ? object_commandenabled(v, s) : 0;
}

// Flips the attribute name column. Its width is set before it is shown, and the choice goes both
// to this inspector and to the shared settings.
t_zel_err showattrsCmd(X *x, t_symbol *, long, t_atom *, Result res) {
  if (!x->canshowattrs) return KERR_GENERIC;
  t_object *dv = dataview(x);
  t_jcolumn *c = dv ? jdataview_getnamedcolumn(dv, ps_attrname) : nullptr;
  if (!c) return KERR_GENERIC;
  const long now = jcolumn_getvisible(c) ? 0 : 1;
  if (now) jcolumn_setwidth(c, (t_atom_long)x->inspector->attrname_width);
  jcolumn_setvisible(c, now);
  x->inspector->attrvisible = (char)now;
  controller::settings().showattrs = now;
  return handled(res);
}

// Also sets the menu item's check mark from the column's visibility, before it answers whether the
// command is enabled.
long showattrsEnabler(X *x, t_symbol *s) {
  t_object *dv = dataview(x);
  t_jcolumn *c = dv ? jdataview_getnamedcolumn(dv, ps_attrname) : nullptr;
  jmenu_command_setstate(s, c && jcolumn_getvisible(c) ? 1 : 0);
  return x->inspector && x->canshowattrs ? 1 : 0;
}

struct Command {
  const char *name;
  method action, enabler;
};

}  // namespace

// Makes the keeper class first, then the inspector class. g_class is set at the end, so an earlier
// failure leaves it null and a later call tries again.
void initclass() {
  if (g_class) return;
  t_class *k = class_new("singleinspector_rects", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  if (k) class_addmethod(k, asMethod(keeperNotify), "notify", atomtype_cant, 0);
  g_keeperClass = k;

  t_class *c =
      class_new("singleinspector", asMethod(singleNew), asMethod(singleFree), sizeof(X), nullptr, atomtype_gimme, 0);
  if (!c) return;
  auto cant = [c](auto f, const char *name) { class_addmethod(c, asMethod(f), name, atomtype_cant, 0); };
  cant(singleNotify, "notify");
  zel::class_addupdatecommand(c, updatecommand);
  cant(patcherviewInvis, "patcherview_invis");
  zel::class_addperformsearch(c, performsearch);
  cant(selectrow, "selectrow");
  cant(getcommontabname, "getcommontabname");
  cant(getcommontabfiltermethod, "getcommontabfiltermethod");
  cant(fontinfochanged, "fontinfochanged");
  cant(getfontview, "getfontview");
  cant(updatelookandfeel, "updatelookandfeel");
  cant(viewnameforindex, "viewnameforindex");
  cant(fontmenuAttrname, "fontmenu_attrname");
  const long closed = attrflag_user_set_closed;
  // Both attributes expose pointers that x manages itself. The user can't set either, and the
  // patcher is also closed to setting from code.
  class_addattr(c, attr_offset_new("inspectee", ps_object, closed, nullptr, nullptr, (long)offsetof(X, inspectee)));
  class_addattr(c, attr_offset_new("inspector_patcher", ps_object, closed | attrflag_set_closed, nullptr, nullptr,
                                   (long)offsetof(X, patcher)));
  class_addattr(c, attr_offset_new("canshowattrs", ps_char, 0, nullptr, nullptr, (long)offsetof(X, canshowattrs)));
  zel::font::fontpanel_clientwindow_initclass(c, (long)offsetof(X, font));
  // Commands may share an action because the command name is passed as its symbol argument. That
  // is how undoCmd tells "undo" from "redo".
  const Command commands[] = {
      {"addattr_single", asMethod(addattrCmd), asMethod(addattrEnabler)},
      {"removeattr_single", asMethod(removeattrCmd), asMethod(removeattrEnabler)},
      {"loadskin", asMethod(sharedCmd), asMethod(sharedEnabler)},
      {"saveskin", asMethod(sharedCmd), asMethod(sharedEnabler)},
      {"loadcolorfile", asMethod(sharedCmd), asMethod(sharedEnabler)},
      {"listpaths", asMethod(sharedCmd), asMethod(sharedEnabler)},
      {"defaultdefaults", asMethod(sharedCmd), asMethod(sharedEnabler)},
      {"showprefsfolder", asMethod(sharedCmd), asMethod(sharedEnabler)},
      {"savecolors", asMethod(sharedCmd), asMethod(always)},
      {"copyattribute", asMethod(copyCmd), asMethod(copyEnabler)},
      {"revert", asMethod(revertCmd), asMethod(revertEnabler)},
      {"setdefault", asMethod(setdefaultCmd), asMethod(setdefaultEnabler)},
      {"setnameddefault", asMethod(setnameddefaultCmd), asMethod(setnameddefaultEnabler)},
      {"undo", asMethod(undoCmd), asMethod(undoEnabler)},
      {"redo", asMethod(undoCmd), asMethod(undoEnabler)},
      {"showattrs", asMethod(showattrsCmd), asMethod(showattrsEnabler)},
      {"sidebarsearchbarenabler", asMethod(nothingCmd), asMethod(always)},
  };
  for (const Command &k : commands) class_addcommand(c, k.action, k.enabler, nullptr, k.name);
  class_register(ps_nobox, c);
  g_class = c;
}

}  // namespace zel::inspector::single

using namespace zel::inspector;
using namespace zel::inspector::single;

extern "C" {

void singleinspector_initclass(void) { single::initclass(); }

t_singleinspector *singleinspector_forobject(t_object *object) {
  auto it = clients().find(object);
  return it == clients().end() ? nullptr : it->second;
}

// Looks for an existing inspector before it makes one, which keeps one window per object. The
// class must be set up first, as object_new_typed finds it by name.
t_singleinspector *singleinspector_new(t_object *object) {
  if (!object) return nullptr;
  jinspector_initclass();
  if (X *x = singleinspector_forobject(object)) {
    showWindow(x);
    return x;
  }
  t_atom a;
  atom_setobj(&a, object);
  return static_cast<X *>(object_new_typed(ps_nobox, ps_singleinspector, 1, &a));
}

void singleinspector_show(t_object *object, t_symbol *row) {
  X *x = singleinspector_new(object);
  if (x && row) selectrow(x, row);
}

// A kept rectangle wins over the object's answer. Otherwise each zero is replaced on its own: an
// answer of 0, 0, 500, 0 becomes 100, 100, 500, 400.
void singleinspector_getclientrect(t_object *object, double *rect) {
  auto it = rects().find(object);
  if (it != rects().end()) {
    for (int i = 0; i < 4; ++i) rect[i] = it->second[i];
    return;
  }
  for (int i = 0; i < 4; ++i) rect[i] = 0;
  // Answered as four doubles or as one rectangle: the block serves both.
  if (object && zgetfn(object, ps_inspector_rect))
    object_method(object, ps_inspector_rect, rect, rect + 1, rect + 2, rect + 3);
  if (rect[2] == 0) rect[2] = 300;
  if (rect[3] == 0) rect[3] = 400;
  if (rect[0] == 0) rect[0] = 100;
  if (rect[1] == 0) rect[1] = 100;
}

long singleinspector_keptrect(t_object *object, double *rect) {
  auto it = rects().find(object);
  if (it == rects().end()) return 0;
  // A null rect is allowed, for callers that just ask whether one is kept.
  for (int i = 0; rect && i < 4; ++i) rect[i] = it->second[i];
  return 1;
}

// Reads what patcherviewInvis stored. A saved filter is set before the tab is selected, so the tab
// fills already filtered. Without a saved filter or tab name, the tab at index 3 is chosen.
void singleinspector_restorestate(t_singleinspector *x) {
  t_object *kept = nullptr;
  t_dictionary *d = nullptr;
  if (x->inspectee && object_obex_lookup(x->inspectee, ps_inspectorstate, &kept) == KERR_NONE && kept &&
      object_classname(kept) == ps_dictionary)
    d = reinterpret_cast<t_dictionary *>(kept);
  if (d) {
    t_symbol *tab = nullptr, *filter = nullptr;
    if (dictionary_getsym(d, ps_tabcategory, &tab) == KERR_NONE && tab && *tab->s_name) x->tabcategory = tab;
    if (dictionary_getsym(d, ps_filtertext, &filter) == KERR_NONE && filter && *filter->s_name) {
      if (x->inspector) jinspector_settextfilter(x->inspector, filter);
      selectTab(x, x->tabcategory);
      // The search field belongs to the view, which does not exist yet while singleNew restores
      // the state. Deferring lets showWindow set x->view first.
      defer_low(x, zel::asMethod(searchTextLater), filter, 0, nullptr);
      if (x->inspector) jinspector_restorecachestate(x->inspector, d);
      return;
    }
    if (x->tabcategory) {
      selectTab(x, x->tabcategory);
      if (x->inspector) jinspector_restorecachestate(x->inspector, d);
      return;
    }
    if (x->inspector) jinspector_restorecachestate(x->inspector, d);
  }
  if (x->tab) object_method(x->tab, ps_int, (void *)(t_ptr_int)3);
}

void singleinspector_resized(t_singleinspector *x) {
  if (x && x->patcher) inspector_resized(x->patcher, x->inspector, x->tab, x->line, x->tabheight);
}

// An unrelated attribute returns 0 with nothing read. Null or one of the chosen three refreshes
// the fields and returns 0. A plain font attribute outside the chosen three refreshes them too and
// returns 1, which makes singleNotify redraw its cell.
long singleinspector_fontupdate(t_singleinspector *x, t_symbol *attr) {
  t_symbol *name = nullptr, *size = nullptr, *face = nullptr;
  fontAttrs(x, &name, &size, &face);
  long answer = 0;
  if (attr && attr != name && attr != size && attr != face) {
    if (attr != ps_fontname && attr != ps_fontsize && attr != ps_fontface) return 0;
    answer = 1;
  }
  t_object *o = x->inspectee;
  // Each field changes just when the object has that attribute, so the others keep their earlier
  // value and the panel gets a complete set.
  if (o && name && hasAttr(o, name)) x->font.fontname = object_attr_getsym(o, name);
  if (o && size && hasAttr(o, size)) x->font.fontsize = object_attr_getfloat(o, size);
  if (o && face && hasAttr(o, face)) x->font.fontface = object_attr_getlong(o, face);
  zel::font::fontpanel_clientwindow_setfontinfo(&x->ob, &x->font, x->font.fontname, x->font.fontface,
                                                 x->font.fontsize);
  return answer;
}

void singleinspector_setsearchbartext(t_singleinspector *x, t_symbol *text) {
  if (x && x->view) patcherview_setsearchbartext(x->view, text ? text->s_name : "");
}

t_object *singleinspector_getpatcher(t_singleinspector *x) { return x ? x->patcher : nullptr; }
t_object *singleinspector_getinspector(t_singleinspector *x) {
  return x && x->inspector ? &x->inspector->box.ob : nullptr;
}
t_object *singleinspector_gettab(t_singleinspector *x) { return x ? x->tab : nullptr; }

}  // extern "C"
