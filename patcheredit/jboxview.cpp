// See jboxview.h. The record keeps its contained views in a table keyed by
// the outer view; the contained views are freed by the record (when their
// outer view says "freepatcherview", or with the record), never by the
// table.
#include "patcheredit/jboxview.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <unordered_map>

#include "patcheredit/patcheredit_links_internal.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jmouse.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace zel::patcheredit {
namespace {

using zel::asMethod;

// Lets a box show a patcher view inside each outer view that displays the box. One such record
// sits in the box's obex; jboxview_can_display_containingview creates it on demand, and creating
// it also adds the view attributes to the box. internalnewpatcherview then fills the table and
// attaches the record to the outer view, so that recordNotify hears of zoom, presentation and
// freeing. Attribute setters write the record, and the offset setter also pushes to the live
// views. The functions must therefore cope with a box that has no record yet.
struct JBoxView {
  t_object ob;
  t_object *box;
  // The box's own growboth and drawinlast as they stood when the record was made;
  // jboxview_viewvisibilitychanged puts them back when the view is hidden.
  char savedgrowboth;
  char saveddrawinlast;
  char viewvisibility;
  std::unordered_map<t_object *, t_object *> *containedviews;  // outer -> contained, not owned by the table
  // One offset for the box, shared by all its contained views, however many outer views show it.
  double offsetx, offsety;
  char dragging;
  // The pointer position at the last mousedown or mousedrag; each drag step adds only the distance
  // moved since then.
  double lastx, lasty;
  char lockeddragscroll;
  char clickthrough;
  char enablehscroll, enablevscroll;
  // An index into the "enumvals" of addContainedViewAttrs, counted from 0, so it runs to 2 and is
  // not a flag like its neighbours.
  char bgmode;
  char border;
  // Width and height in patching, then width and height in presentation, while the view is shown.
  // -1 means not known yet.
  double shownsize[4];
  // The box's sizes with the view hidden, one pair for each of the two rectangles, with the same
  // -1 convention.
  double hiddenpatchingsize[2];
  double hiddenpresentationsize[2];
};

// Null until jboxview_init has run. recordNew refuses to build without it, and recordOf compares
// against it.
t_class *g_class = nullptr;

// The nine attributes, in the order they are saved, restored and enabled.
const char *const kAttrs[] = {"viewvisibility", "offset",        "lockeddragscroll", "clickthrough", "enablehscroll",
                              "enablevscroll",  "lockedsize",    "bgmode",           "border"};

t_jbox *jb(t_object *box) { return reinterpret_cast<t_jbox *>(box); }

// Null for a null box, for a box without a record, and for an object of another class stored under
// the same name. Callers treat null as "no view here" and do nothing or answer 0.
JBoxView *recordOf(t_object *box) {
  t_object *r = nullptr;
  if (!box || object_obex_lookup(box, ps_jboxview, &r) != KERR_NONE || !r || object_class(r) != g_class) return nullptr;
  return reinterpret_cast<JBoxView *>(r);
}

// Some boxes have no separate object; for those the box itself answers the messages meant for the
// object.
t_object *objectOf(t_object *box) {
  t_object *o = jbox_get_object(box);
  return o ? o : box;
}

// Class names are interned symbols, so comparing the pointers compares the names.
bool holds(t_object *box, const char *classname) {
  t_object *o = jbox_get_object(box);
  return o && object_classname(o) == gensym(classname);
}

// Answers 0 both for a null object and for one without the method, which lets recordNew ask about
// an object that may not exist.
long askLong(t_object *o, const char *message) {
  return o && zgetfn(o, gensym(message)) ? (long)(t_ptr_int)object_method(o, gensym(message)) : 0;
}

// Fills a one-atom answer for the getters. A caller that passes a null atom pointer, as
// jboxview_dictionary_appendattributes does, has to free the result with sysmem_freeptr.
t_zel_err one(long *ac, t_atom **av, t_atom_long v) {
  char alloc = 0;
  if (!ac || !av || atom_alloc(ac, av, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setlong(*av, v);
  *ac = 1;
  return KERR_NONE;
}

// An empty list reads as off and any nonzero number as on: 5 is stored as 1. The setters thus keep
// their fields at 0 or 1, and set_viewvisibility can compare old and new directly.
char onoff(long ac, t_atom *av) { return ac > 0 && av && atom_getlong(av) ? 1 : 0; }

// Goes through a typed call because x and y are doubles and must reach the method as such. A null
// view, or one without the method, is skipped.
void callUpdateOffset(t_object *view, double x, double y) {
  if (method m = view ? zgetfn(view, ps_updateoffset) : nullptr) zel::invoke<void>(m, view, x, y);
}

// The table is null while recordFree is releasing the views, so a call arriving then has nothing
// to update.
void setScrollbars(JBoxView *r) {
  if (!r->containedviews) return;
  for (auto &kv : *r->containedviews) {
    object_attr_setlong(kv.second, ps_enablehscroll, r->enablehscroll);
    object_attr_setlong(kv.second, ps_enablevscroll, r->enablevscroll);
  }
}

// ---- the box attributes

#define CHAR_ACCESSORS(field)                                                              \
  t_zel_err get_##field(t_object *box, t_object *, long *ac, t_atom **av) {                \
    JBoxView *r = recordOf(box);                                                           \
    return one(ac, av, r ? r->field : 0);                                                  \
  }                                                                                        \
  t_zel_err set_##field(t_object *box, t_object *, long ac, t_atom *av) {                  \
    if (JBoxView *r = recordOf(box)) r->field = onoff(ac, av);                             \
    return KERR_NONE;                                                                      \
  }
// These setters only change the record. A new scrollbar flag reaches the live views through
// jboxview_updatescrollbars, or the next time internalnewpatcherview runs.
CHAR_ACCESSORS(clickthrough)
CHAR_ACCESSORS(lockeddragscroll)
CHAR_ACCESSORS(enablehscroll)
CHAR_ACCESSORS(enablevscroll)
CHAR_ACCESSORS(border)
#undef CHAR_ACCESSORS

t_zel_err get_viewvisibility(t_object *box, t_object *, long *ac, t_atom **av) {
  JBoxView *r = recordOf(box);
  return one(ac, av, r ? r->viewvisibility : 0);
}

t_zel_err set_viewvisibility(t_object *box, t_object *, long ac, t_atom *av) {
  JBoxView *r = recordOf(box);
  if (!r) return KERR_NONE;
  const char v = onoff(ac, av);
  // Setting the same value again stops here, so the enabling of the other attributes is redone
  // only on a real change. The box's size is not touched here; jboxview_viewvisibilitychanged
  // swaps it.
  if (v == r->viewvisibility) return KERR_NONE;
  r->viewvisibility = v;
  jboxview_enable_containedviewattrs(box, v);
  return KERR_NONE;
}

t_zel_err get_bgmode(t_object *box, t_object *, long *ac, t_atom **av) {
  JBoxView *r = recordOf(box);
  return one(ac, av, r ? r->bgmode : 0);
}

t_zel_err set_bgmode(t_object *box, t_object *, long ac, t_atom *av) {
  // Stored as it comes, without onoff, because the modes go up to 2. An empty list leaves the old
  // mode.
  if (JBoxView *r = recordOf(box); r && ac > 0 && av) r->bgmode = (char)atom_getlong(av);
  return KERR_NONE;
}

// Kept in the box's own nogrow field, not in the record, so it reads and writes correctly even
// before a record exists.
t_zel_err get_lockedsize(t_object *box, t_object *, long *ac, t_atom **av) { return one(ac, av, jb(box)->nogrow); }

t_zel_err set_lockedsize(t_object *box, t_object *, long ac, t_atom *av) {
  jb(box)->nogrow = onoff(ac, av);
  return KERR_NONE;
}

t_zel_err get_offset(t_object *box, t_object *, long *ac, t_atom **av) {
  JBoxView *r = recordOf(box);
  if (!ac || !av) return KERR_GENERIC;
  char alloc = 0;
  // Room for exactly the two atoms written below; a box without a record reads as 0, 0.
  if (atom_alloc_array(2, ac, av, &alloc) != KERR_NONE) return KERR_OUTOFMEM;
  atom_setfloat(*av, r ? r->offsetx : 0);
  atom_setfloat(*av + 1, r ? r->offsety : 0);
  *ac = 2;
  return KERR_NONE;
}

t_zel_err set_offset(t_object *box, t_object *, long ac, t_atom *av) {
  JBoxView *r = recordOf(box);
  // Anything but exactly two numbers is ignored without an error, so a lone x never moves the
  // contents.
  if (!r || ac != 2 || !av) return KERR_NONE;
  const double x = atom_getfloat(av), y = atom_getfloat(av + 1);
  // A drag far enough leaves the doubles' range; the contents stay put.
  if (!std::isfinite(x) || !std::isfinite(y)) return KERR_NONE;
  r->offsetx = x;
  r->offsety = y;
  // The record is updated first, then every live view gets the same pair, so a view opened later
  // starts from the same place as those already open.
  if (r->containedviews)
    for (auto &kv : *r->containedviews) callUpdateOffset(kv.second, x, y);
  return KERR_NONE;
}

void addAttr(t_object *box, const char *name, t_symbol *type, method get, method set,
             std::initializer_list<std::pair<const char *, const char *>> attrs) {
  // The describing attributes below are attached by name, so they can be added only once the
  // attribute itself is on the box.
  t_object *a = attribute_new(name, type, 0, get, set);
  if (!a || object_addattr(box, a) != KERR_NONE) return;
  for (auto &kv : attrs) {
    // The type decides how the text is parsed: "save" and "invisible" are numbers, "default" and
    // "enumvals" may hold several atoms (such as "0. 0."), and the rest are single symbols. That
    // is why labels with spaces carry inner quotes.
    t_symbol *t = ps_symbol;
    if (!std::strcmp(kv.first, "save") || !std::strcmp(kv.first, "invisible")) t = ps_long;
    if (!std::strcmp(kv.first, "default") || !std::strcmp(kv.first, "enumvals")) t = ps_atom;
    object_attr_addattr_parse(box, name, kv.first, t, 0, kv.second);
  }
}

void addContainedViewAttrs(t_object *box) {
  const bool vst = holds(box, "vst~");
  t_object *o = jbox_get_object(box);
  // A bpatcher is recognised by being its own object, unlike a box that merely contains something.
  const bool bpatcher = o == box && object_classname(box) == ps_bpatcher;
  addAttr(box, "viewvisibility", ps_char, asMethod(get_viewvisibility), asMethod(set_viewvisibility),
          {{"save", "1"},
           {"style", "onoff"},
           {"label", vst ? "\"Show Controls in Patcher\"" : "\"Show View in Patcher\""},
           {"category", "Appearance"}});
  // Hidden from the user for a bpatcher, yet still present and marked for saving.
  if (bpatcher) object_attr_addattr_parse(box, "viewvisibility", "invisible", ps_long, 0, "1");
  addAttr(box, "offset", ps_float64, asMethod(get_offset), asMethod(set_offset),
          {{"default", "0. 0."}, {"save", "1"}, {"category", "Appearance"}, {"label", "Offset"}});
  addAttr(box, "clickthrough", ps_char, asMethod(get_clickthrough), asMethod(set_clickthrough),
          {{"category", "Behavior"}, {"style", "onoff"}, {"default", "0"}, {"save", "1"}, {"label", "Click-through"}});
  if (vst) object_attr_addattr_parse(box, "clickthrough", "invisible", ps_long, 0, "1");
  // A vst~ box does not get these four at all, so code that walks kAttrs has to test with
  // object_attr_get before using a name.
  if (!vst) {
    addAttr(box, "lockeddragscroll", ps_char, asMethod(get_lockeddragscroll), asMethod(set_lockeddragscroll),
            {{"category", "Behavior"},
             {"style", "onoff"},
             {"default", "0"},
             {"save", "1"},
             {"label", "\"Enable Drag-Scrolling when Locked\""}});
    addAttr(box, "enablehscroll", ps_char, asMethod(get_enablehscroll), asMethod(set_enablehscroll),
            {{"category", "Behavior"},
             {"style", "onoff"},
             {"label", "\"Enable Horizontal Scrollbar\""},
             {"default", "0"},
             {"save", "1"}});
    addAttr(box, "enablevscroll", ps_char, asMethod(get_enablevscroll), asMethod(set_enablevscroll),
            {{"category", "Behavior"},
             {"style", "onoff"},
             {"label", "\"Enable Vertical Scrollbar\""},
             {"default", "0"},
             {"save", "1"}});
    addAttr(box, "lockedsize", ps_char, asMethod(get_lockedsize), asMethod(set_lockedsize),
            {{"category", "Behavior"}, {"style", "onoff"}, {"label", "\"Disable resizing\""}, {"default", "0"},
             {"save", "1"}});
  }
  // For these two classes the default has to agree with the mode recordNew starts them in, which
  // is 1.
  const bool host = holds(box, "zel~") || holds(box, "tzdv~");
  addAttr(box, "bgmode", ps_char, asMethod(get_bgmode), asMethod(set_bgmode),
          {{"style", "enumindex"},
           {"enumvals", "Transparent \"Patcher Background Color\" \"Override Background Color\""},
           {"label", "\"Background Mode\""},
           {"category", "Appearance"},
           {"default", host ? "1" : "0"},
           {"save", "1"}});
  if (vst) object_attr_addattr_parse(box, "bgmode", "invisible", ps_long, 0, "1");
  addAttr(box, "border", ps_char, asMethod(get_border), asMethod(set_border),
          {{"default", "0"}, {"save", "1"}, {"style", "onoff"}, {"label", "Border"}, {"category", "Appearance"}});
}

// ---- the record

void *recordNew(t_symbol *, long argc, t_atom *argv) {
  // The one argument is the box, passed as an object atom by jboxview_can_display_containingview;
  // anything else makes no record.
  t_object *box = argc > 0 && argv && argv[0].a_type == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv))
                                                                      : nullptr;
  if (!box || !g_class) return nullptr;
  auto *x = static_cast<JBoxView *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->box = box;
  x->savedgrowboth = jb(box)->growboth;
  x->saveddrawinlast = jb(box)->drawinlast;
  t_object *o = jbox_get_object(box);
  // The box is asked first; its object's answer counts only when the box has no such method.
  if (zgetfn(box, ps_defaultvisibility))
    x->viewvisibility = askLong(box, "defaultvisibility") ? 1 : 0;
  else if (o && zgetfn(o, ps_defaultvisibility))
    x->viewvisibility = askLong(o, "defaultvisibility") ? 1 : 0;
  x->bgmode = (holds(box, "zel~") || holds(box, "tzdv~") || askLong(o, "istzdvtilde")) ? 1 : 0;
  x->containedviews = new std::unordered_map<t_object *, t_object *>();
  // Marks every size as unknown, so the first showing asks the object for its default size.
  for (double &v : x->shownsize) v = -1;
  x->hiddenpatchingsize[0] = x->hiddenpatchingsize[1] = -1;
  x->hiddenpresentationsize[0] = x->hiddenpresentationsize[1] = -1;
  // The record is not in the obex yet, since the caller stores it after this returns. Until then
  // recordOf finds nothing, and an accessor run from here would not reach the new record.
  addContainedViewAttrs(box);
  return x;
}

// Expects the table entry to be gone already, so that a call coming back during the release cannot
// find the view again. The holder is let go before the view is freed, because the view has to be
// alive to name it. A null outer means there is nothing to detach from.
void releaseView(JBoxView *x, t_object *outer, t_object *inner) {
  t_object *holder = zgetfn(inner, ps_getholder) ? static_cast<t_object *>(object_method(inner, ps_getholder)) : nullptr;
  if (holder && zgetfn(holder, ps_release)) object_method(holder, ps_release);
  if (outer) object_detach_byptr(x, outer);
  freeobject(inner);
}

void recordFree(JBoxView *x) {
  if (!x->containedviews) return;
  // Take the table first: freeing a view may call back here.
  auto *views = x->containedviews;
  x->containedviews = nullptr;
  // Passing the key undoes the attachment that internalnewpatcherview made for each outer view.
  for (auto &kv : *views) releaseView(x, kv.first, kv.second);
  delete views;
}

// The sender is an outer view and serves as the key into the table; a message from anything else
// finds no entry and is dropped.
t_zel_err recordNotify(JBoxView *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!x->containedviews) return KERR_NONE;
  auto *outer = static_cast<t_object *>(sender);
  auto found = x->containedviews->find(outer);
  if (found == x->containedviews->end()) return KERR_NONE;
  if (msg == ps_free) {
    // An outer view going without "freepatcherview": its contained view
    // goes with it, and no key is left naming it.
    t_object *inner = found->second;
    x->containedviews->erase(found);
    // No outer is given: the sender is itself being freed, so the record does not detach from it.
    releaseView(x, nullptr, inner);
    return KERR_NONE;
  }
  if (msg != ps_attr_modified) return KERR_NONE;
  // The data of an attribute change is the attribute object, which is asked for its name.
  t_symbol *name = data ? static_cast<t_symbol *>(object_method(static_cast<t_object *>(data), ps_getname)) : nullptr;
  if (name == ps_zoomfactor) {
    const double z = object_attr_getfloat(outer, ps_zoomfactor);
    object_attr_setfloat(found->second, ps_zoomfactor, z);
    // After a zoom change the stored offset is sent again, to all contained views and not just the
    // one that zoomed.
    for (auto &kv : *x->containedviews) callUpdateOffset(kv.second, x->offsetx, x->offsety);
  } else if (name == ps_presentation) {
    t_object *o = objectOf(x->box);
    if (zgetfn(o, ps_notify_presentation))
      object_method(o, ps_notify_presentation, (void *)(t_ptr_int)object_attr_getlong(outer, ps_presentation),
                    found->second);
  }
  return KERR_NONE;
}

// ---- the box's methods

bool canShow(t_object *box) { return jboxview_can_display_containingview(box); }

void internalnewpatcherview(t_object *box, t_object *outer) {
  JBoxView *r = nullptr;
  // The order matters: canShow creates the record when there is none, so recordOf can only be
  // relied on after it. Its result is still tested, because creation can fail.
  if (!outer || !canShow(box) || !(r = recordOf(box)) || !r->viewvisibility) return;
  t_object *inner = nullptr;
  // A second call for the same outer view reuses its contained view and only refreshes the
  // settings below.
  if (auto found = r->containedviews->find(outer); found != r->containedviews->end()) inner = found->second;
  if (!inner) {
    t_object *o = objectOf(box);
    if (zgetfn(o, ps_getboxview)) inner = static_cast<t_object *>(object_method(o, ps_getboxview, outer));
    // The object gave no view: the box may adjust its width instead, and neither a table entry nor
    // an attachment is left behind.
    if (!inner) {
      if (zgetfn(box, ps_bfixwidth)) object_method(box, ps_bfixwidth, outer);
      return;
    }
    // Attached only when the view is new, once for each table entry, and undone by releaseView.
    // Without it recordNotify would hear nothing of the outer view's zoom or freeing.
    object_attach_byptr(r, outer);
  }
  object_attr_setlong(inner, ps_locked, 1);
  object_attr_setlong(inner, ps_enablehscroll, r->enablehscroll);
  object_attr_setlong(inner, ps_enablevscroll, r->enablevscroll);
  object_attr_setfloat(inner, ps_zoomfactor, object_attr_getfloat(outer, ps_zoomfactor));
  (*r->containedviews)[outer] = inner;
  // Filled in by the contained view through the pointer; it stays null when the view has no such
  // method, and then nothing is placed in the outer view.
  void *canvas = nullptr;
  if (zgetfn(inner, ps_patchercomponent)) object_method(inner, ps_patchercomponent, &canvas);
  if (canvas) object_method(outer, ps_setcontainedcomponentnotransform, box, canvas);
  // A view created after the contents were dragged would otherwise not know the offset the record
  // holds.
  callUpdateOffset(inner, r->offsetx, r->offsety);
  t_object *o = objectOf(box);
  if (zgetfn(o, ps_notify_presentation))
    object_method(o, ps_notify_presentation, (void *)(t_ptr_int)object_attr_getlong(outer, ps_presentation), inner);
  if (zgetfn(inner, ps_vis)) object_method(inner, ps_vis);
  if (object_attr_getobj(inner, ps_patcher) != nullptr && r->viewvisibility) setScrollbars(r);
}

void freepatcherview(t_object *box, t_object *outer) {
  JBoxView *r = recordOf(box);
  // The record is tested before canShow, so freeing never creates a record on a box that had none.
  if (!r || !r->containedviews || !canShow(box)) return;
  auto found = r->containedviews->find(outer);
  if (found == r->containedviews->end()) return;
  t_object *inner = found->second;
  // Erased before the release, so a nested "freepatcherview" for the same outer view finds nothing
  // and cannot free the view twice.
  r->containedviews->erase(found);
  releaseView(r, outer, inner);
}

long displaycontainingview(t_object *box) { return jboxview_display_containingview(box) ? 1 : 0; }

void boxviewMousedown(t_object *box, t_object *view, t_pt pt, long modifiers) {
  JBoxView *r = recordOf(box);
  if (!r || !canShow(box) || !jboxview_find_containedview(box, view)) return;
  // Both of the two lowest modifier bits must be set: 3 or 7 starts a drag, 1 or 2 does not.
  if ((modifiers & 3) != 3) return;
  // An unlocked view can be dragged whatever the attribute says; a locked one needs
  // lockeddragscroll.
  if (object_attr_getlong(view, ps_locked) && !r->lockeddragscroll) return;
  r->lastx = pt.x;
  r->lasty = pt.y;
  r->dragging = 1;
  jmouse_setcursor(view, box, (t_jmouse_cursortype)7);
}

void boxviewMousedrag(t_object *box, t_object *, t_pt pt, long) {
  JBoxView *r = recordOf(box);
  // A drag that boxviewMousedown did not accept has no effect, since only it sets this flag.
  if (!r || !r->dragging) return;
  t_atom a[2];
  // With offset 10 and the last pointer x at 100, a pointer at 104 gives 14. The last position
  // then becomes 104, so the next step counts only the further movement.
  atom_setfloat(a, r->offsetx + (pt.x - r->lastx));
  atom_setfloat(a + 1, r->offsety + (pt.y - r->lasty));
  // Goes through the attribute and not straight to the fields, so set_offset rejects values that
  // are not finite and updates every contained view.
  object_attr_setvalueof(box, ps_offset, 2, a);
  char text[128];
  const auto trunc = [](double v) { return std::isfinite(v) ? (long)std::trunc(std::fmax(std::fmin(v, 1e18), -1e18)) : 0L; };
  // Shows the offset as stored after the set, not the one requested, with fractions cut toward
  // zero: -3.7 reads as -3.
  std::snprintf(text, sizeof text, "X Offset %ld, Y Offset %ld", trunc(r->offsetx), trunc(r->offsety));
  links::clueWritetext("Move bpatcher Contents", text);
  r->lastx = pt.x;
  r->lasty = pt.y;
}

void boxviewMouseup(t_object *box, t_object *view, t_pt, long) {
  JBoxView *r = recordOf(box);
  // Without a drag in progress the cursor is left as it is.
  if (!r || !r->dragging) return;
  jmouse_setcursor(view, box, (t_jmouse_cursortype)1);
  r->dragging = 0;
}

// Forgets both sets of sizes. The next showing asks the object for its default size again, and a
// hiding with no known hidden size falls back to the current width and height 0.
void clearsizecache(t_object *box) {
  if (JBoxView *r = recordOf(box)) {
    for (double &v : r->shownsize) v = -1;
    r->hiddenpatchingsize[0] = r->hiddenpatchingsize[1] = -1;
    r->hiddenpresentationsize[0] = r->hiddenpresentationsize[1] = -1;
  }
}

// Reads the rectangle first so that the box keeps its position; only width and height are
// replaced.
void setSize(t_object *box, t_symbol *which, double w, double h) {
  t_rect rect{0, 0, 0, 0};
  jbox_get_rect_for_sym(box, which, &rect);
  rect.width = w;
  rect.height = h;
  jbox_set_rect_for_sym(box, which, &rect);
}

}  // namespace

void jboxview_newcontainedview(t_object *box, t_object *outer) { internalnewpatcherview(box, outer); }
void jboxview_freecontainedview(t_object *box, t_object *outer) { freepatcherview(box, outer); }

// Puts the handlers on a box class. They are registered as atomtype_cant because they take raw
// pointers and points, not atoms a user could type in a message.
void jboxview_addmethods(t_class *c) {
  class_addmethod(c, asMethod(internalnewpatcherview), "internalnewpatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(freepatcherview), "freepatcherview", atomtype_cant, 0);
  class_addmethod(c, asMethod(displaycontainingview), "displaycontainingview", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxviewMousedown), "mousedown", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxviewMousedrag), "mousedrag", atomtype_cant, 0);
  class_addmethod(c, asMethod(boxviewMouseup), "mouseup", atomtype_cant, 0);
  class_addmethod(c, asMethod(clearsizecache), "clearsizecache", atomtype_cant, 0);
}

// Counts the outer views that currently have a contained view; 0 without a record or while the
// record is being freed.
long jboxview_containedcount(t_object *box) {
  JBoxView *r = recordOf(box);
  return r && r->containedviews ? (long)r->containedviews->size() : 0;
}

}  // namespace zel::patcheredit

using namespace zel::patcheredit;

extern "C" {

void jboxview_init(void) {
  // Can be called repeatedly: a class already registered under this name is adopted instead of
  // being registered twice.
  if (g_class || class_findbyname(ps_nobox, ps_jboxview)) {
    if (!g_class) g_class = class_findbyname(ps_nobox, ps_jboxview);
    return;
  }
  t_class *c = class_new("jboxview", asMethod(recordNew), asMethod(recordFree), sizeof(JBoxView), nullptr,
                         atomtype_gimme, 0);
  if (!c) return;
  class_addmethod(c, asMethod(recordNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_class = c;
}

// More than a question: the first time the answer is yes, it also creates the box's record and
// with it the attributes. The object, or the box standing in for it, decides by answering
// "candisplayview" with nonzero.
bool jboxview_can_display_containingview(t_object *box) {
  t_object *o = box ? objectOf(box) : nullptr;
  if (!o || !zgetfn(o, ps_candisplayview) || !object_method(o, ps_candisplayview)) return false;
  if (!recordOf(box)) {
    // The class has to exist before object_new_typed can find it, and recordNew returns null while
    // g_class is unset.
    jboxview_init();
    t_atom a;
    atom_setobj(&a, box);
    if (t_object *r = static_cast<t_object *>(object_new_typed(ps_nobox, ps_jboxview, 1, &a)))
      object_obex_store(box, ps_jboxview, r);
  }
  // True even if the record could not be made, so callers still check recordOf before using it.
  return true;
}

bool jboxview_display_containingview(t_object *box) {
  if (!jboxview_can_display_containingview(box)) return false;
  JBoxView *r = recordOf(box);
  return r && r->viewvisibility;
}

void jboxview_enable_containedviewattrs(t_object *box, long flag) {
  for (const char *name : kAttrs)
    if (object_attr_get(box, gensym(name))) object_attr_setdisabled(box, gensym(name), flag ? 0 : 1);
  // viewvisibility is in kAttrs, so the loop has just disabled it along with the others when flag
  // is 0. It is enabled again because it is the switch that brings the view back.
  if (object_attr_get(box, ps_viewvisibility)) object_attr_setdisabled(box, ps_viewvisibility, 0);
}

// Swaps the box between its shown and hidden sizes. Say it is 100 by 20 when hidden and the
// object's default is 300 by 200: showing keeps 100, 20 and sets 300, 200; if it is then resized
// to 320 by 210, hiding keeps that and returns to 100 by 20. Call it once for each change, since a
// second call while shown would store the shown size as the hidden one.
void jboxview_viewvisibilitychanged(t_object *box) {
  JBoxView *r = recordOf(box);
  if (!r || !box) return;
  t_rect pr{0, 0, 0, 0}, sr{0, 0, 0, 0};
  jbox_get_rect_for_sym(box, ps_patching_rect, &pr);
  jbox_get_rect_for_sym(box, ps_presentation_rect, &sr);
  const bool shown = jboxview_display_containingview(box);
  if (shown) {
    // The default size is asked for only when all four values are unknown; a size remembered from
    // an earlier showing wins.
    if (r->shownsize[0] == -1 && r->shownsize[1] == -1 && r->shownsize[2] == -1 && r->shownsize[3] == -1) {
      t_object *o = objectOf(box);
      if (zgetfn(o, ps_boxview_getdefaultsize))
        object_method(o, ps_boxview_getdefaultsize, r->shownsize, r->shownsize + 2);
    }
    r->hiddenpatchingsize[0] = pr.width;
    r->hiddenpatchingsize[1] = pr.height;
    // An object that supplied no default leaves -1 here, and the box then keeps its present size.
    if (r->shownsize[0] != -1 && r->shownsize[1] != -1)
      setSize(box, ps_patching_rect, r->shownsize[0], r->shownsize[1]);
    r->hiddenpresentationsize[0] = sr.width;
    r->hiddenpresentationsize[1] = sr.height;
    if (r->shownsize[2] != -1 && r->shownsize[3] != -1)
      setSize(box, ps_presentation_rect, r->shownsize[2], r->shownsize[3]);
  } else {
    jb(box)->growboth = r->savedgrowboth;
    jb(box)->drawinlast = r->saveddrawinlast;
    r->shownsize[0] = pr.width;
    r->shownsize[1] = pr.height;
    // A box that has never been shown has no hidden size to return to: it keeps its width and is
    // given height 0.
    const bool hiddenKnown = r->hiddenpatchingsize[0] != -1 && r->hiddenpatchingsize[1] != -1;
    setSize(box, ps_patching_rect, hiddenKnown ? r->hiddenpatchingsize[0] : pr.width,
            hiddenKnown ? r->hiddenpatchingsize[1] : 0);
    r->shownsize[2] = sr.width;
    r->shownsize[3] = sr.height;
    const bool presKnown = r->hiddenpresentationsize[0] != -1 && r->hiddenpresentationsize[1] != -1;
    setSize(box, ps_presentation_rect, presKnown ? r->hiddenpresentationsize[0] : sr.width,
            presKnown ? r->hiddenpresentationsize[1] : 0);
  }
  jboxview_enable_containedviewattrs(box, shown ? 1 : 0);
}

// The contained view belongs to the record, so the result must not be freed and does not outlive
// its outer view.
t_object *jboxview_find_containedview(t_object *box, t_object *view) {
  JBoxView *r = recordOf(box);
  if (!r || !r->containedviews || !view) return nullptr;
  auto found = r->containedviews->find(view);
  return found == r->containedviews->end() ? nullptr : found->second;
}

// Keeps a copy of the view attributes found in a saved dictionary, for
// jboxview_restorejboxviewattributes to apply later.
t_zel_err jboxview_cachejboxviewattributes(t_object *box, t_object *dictionary) {
  auto *from = reinterpret_cast<t_dictionary *>(dictionary);
  if (!box || !from) return KERR_GENERIC;
  t_dictionary *kept = dictionary_new();
  if (!kept) return KERR_OUTOFMEM;
  for (const char *name : kAttrs) {
    long ac = 0;
    t_atom *av = nullptr;
    if (!dictionary_hasentry(from, gensym(name))) continue;
    if (dictionary_getatoms(from, gensym(name), &ac, &av) == KERR_NONE && ac > 0)
      dictionary_appendatoms(kept, gensym(name), ac, av);
  }
  // Nothing relevant was found: the empty copy is dropped, and a set cached earlier stays in
  // place.
  if (dictionary_getentrycount(kept) == 0) {
    freeobject(reinterpret_cast<t_object *>(kept));
    return KERR_NONE;
  }
  t_object *old = nullptr;
  if (object_obex_lookup(box, ps_cached_jboxview_attributes, &old) == KERR_NONE && old) {
    // The earlier set is taken out of the obex before it is freed, so the box never refers to a
    // freed dictionary.
    object_obex_chuck(box, ps_cached_jboxview_attributes);
    freeobject(old);
  }
  object_obex_store(box, ps_cached_jboxview_attributes, reinterpret_cast<t_object *>(kept));
  return KERR_NONE;
}

void jboxview_restorejboxviewattributes(t_object *box) {
  if (!box) return;
  t_object *kept = nullptr;
  if (object_obex_lookup(box, ps_cached_jboxview_attributes, &kept) == KERR_NONE && kept) {
    auto *d = reinterpret_cast<t_dictionary *>(kept);
    // Applied through the attributes, so each setter's own checks run. viewvisibility comes first
    // in kAttrs.
    for (const char *name : kAttrs) {
      long ac = 0;
      t_atom *av = nullptr;
      if (dictionary_hasentry(d, gensym(name)) && dictionary_getatoms(d, gensym(name), &ac, &av) == KERR_NONE)
        object_attr_setvalueof(box, gensym(name), ac, av);
    }
    // The cached set is used once; a later restore without a new cache only refreshes which
    // attributes are enabled.
    object_obex_chuck(box, ps_cached_jboxview_attributes);
    freeobject(kept);
  }
  JBoxView *r = recordOf(box);
  // Done last and even without a cached set, so the enabled state matches the visibility that was
  // finally set. Without a record everything but viewvisibility is disabled.
  jboxview_enable_containedviewattrs(box, r && r->viewvisibility ? 1 : 0);
}

t_zel_err jboxview_dictionary_appendattributes(t_object *box, t_object *dictionary) {
  auto *d = reinterpret_cast<t_dictionary *>(dictionary);
  if (!box || !d) return KERR_GENERIC;
  for (const char *name : kAttrs) {
    if (!object_attr_get(box, gensym(name))) continue;
    long ac = 0;
    t_atom *av = nullptr;
    if (object_attr_getvalueof(box, gensym(name), &ac, &av) == KERR_NONE && ac > 0) {
      // Removes an entry of the same name first, so the dictionary ends up with the current value
      // alone.
      dictionary_deleteentry(d, gensym(name));
      dictionary_appendatoms(d, gensym(name), ac, av);
    }
    // av starts null on each pass, so the atoms were allocated for this call and are freed here,
    // even when the value was not written.
    if (av) sysmem_freeptr(av);
  }
  return KERR_NONE;
}

void jboxview_updatescrollbars(t_object *box) {
  JBoxView *r = recordOf(box);
  // A hidden view is left alone; internalnewpatcherview applies the flags when the view is next
  // made.
  if (r && r->viewvisibility) setScrollbars(r);
}

void jboxview_notifybgcolor(t_object *box) {
  t_object *o = box ? jbox_get_object(box) : nullptr;
  if (!o || !jboxview_display_containingview(box)) return;
  // The patcher to redraw is the object itself when it is one, otherwise whatever it names as its
  // subpatcher.
  t_object *patcher = object_classname(o) == ps_jpatcher ? o : nullptr;
  if (!patcher && zgetfn(o, ps_subpatcher)) patcher = static_cast<t_object *>(object_method(o, ps_subpatcher));
  if (patcher) jpatcher_patchernotify(patcher, ps_redraw);
  JBoxView *r = recordOf(box);
  // The background colour can be edited only in mode 2, "Override Background Color"; in modes 0
  // and 1 the attribute is disabled.
  object_attr_setdisabled(box, ps_bgcolor, r && r->bgmode == 2 ? 0 : 1);
}

}  // extern "C"
