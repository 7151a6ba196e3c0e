// freebang, savebang, closebang and active: boxes that report events of
// their patcher's life. freebang and savebang answer the patcher's own
// lifecycle messages, active is called by the patcher view, and closebang
// follows the patcher and each of its views itself.

#include <map>

#include "objects/message/message_internal.h"
#include "zel/host/method.h"
#include "zel/host/outlet.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"

namespace zel::message {
namespace {

// Four small boxes share one shape: a constructor that allocates the box and makes its outlet, a
// handler that sends through that outlet, and an initclass that registers the class and stores it
// in the global the constructor allocates from. Three of them use t_bangobj and keep nothing else,
// so a message goes straight to the outlet. closebang attaches itself to its patcher and to the
// views it learns of, keeps their last known visibility in a map, and closebangNotify decides
// which hide, unlink or free counts as a close. A view already recorded as hidden gives no second
// bang when it is later unlinked or freed.
struct t_bangobj {
  t_object ob;
  void *outlet;
};

// The map is held by pointer because object_alloc runs no C++ constructor. closebangNew creates it
// and closebangFree deletes it.
struct t_closebang {
  t_object ob;
  void *outlet;
  t_object *patcher;  // null once it is freed
  // Each followed view: 0 while shown, 1 while hidden.
  std::map<t_object *, long> *views;
};

t_class *g_freebang = nullptr, *g_savebang = nullptr, *g_closebang = nullptr, *g_active = nullptr;

void *bangNew(t_class *c) {
  auto *x = static_cast<t_bangobj *>(object_alloc(c));
  // A failed allocation is passed on as null, with no outlet made.
  if (x) x->outlet = outlet_new(x, "bang");
  return x;
}
void *freebangNew() { return bangNew(g_freebang); }
void *savebangNew() { return bangNew(g_savebang); }

void bangOut(t_bangobj *x) { zel::outlet::sendBang(x->outlet); }

void assistText(const char *text, char *dst) { assistf(dst, "%s", text); }
void freebangAssist(t_object *, void *, long, long, char *dst) { assistText(" Sends bang When Patcher Is Freed", dst); }
void savebangAssist(t_object *, void *, long, long, char *dst) { assistText(" Sends bang When Patcher Is Saved", dst); }
void closebangAssist(t_object *, void *, long, long, char *dst) {
  assistText(" Sends bang When Patcher Window Is Closed", dst);
}
void activeAssist(t_object *, void *, long, long, char *dst) {
  assistText(" 1 When Window Active, O When Window Inactive", dst);
}

void *activeNew() {
  auto *x = static_cast<t_bangobj *>(object_alloc(g_active));
  if (x) x->outlet = outlet_new(x, "int");
  return x;
}
// Any nonzero number becomes 1, so -3 and 7 both send 1.
void activeInt(t_bangobj *x, t_atom_long n) { zel::outlet::sendInt(x->outlet, n != 0 ? 1 : 0); }

// The "dblclick" record carries its menu label.
void addRetrigger(t_class *c, method m) {
  // The label sticks to every method added until it is cleared, so exactly one method is added in
  // between. Without the clear, the "assist" method that follows would carry it too.
  class_sticky(c, ps_sticky_method, ps_label, attribute_new_parse("label", ps_symbol, 0, "Retrigger"));
  class_addmethod(c, m, "dblclick", atomtype_cant, 0);
  class_sticky_clear(c, ps_sticky_method, nullptr);
}

// ---- closebang ----

t_object *viewAttr(t_object *o, t_symbol *name) {
  // Null and dead objects give null, which lets a walk along the views simply end.
  return o && !object_isnogood(o) ? static_cast<t_object *>(object_attr_getobj(o, name)) : nullptr;
}

// The first view of the patcher's top-level patcher: its removal is the
// window closing, heard as the patcher's "free".
bool isTopFirstView(t_closebang *x, t_object *view) {
  // Once the patcher is gone there is no top patcher to compare with, so the view counts as an
  // ordinary one.
  if (!x->patcher) return false;
  t_object *top = jpatcher_get_toppatcher(x->patcher);
  return top && viewAttr(top, ps_firstview) == view;
}

void follow(t_closebang *x, t_object *view) {
  // A known view keeps its recorded state and is not attached twice, so followViews can run again
  // without turning a hidden view back into a shown one.
  if (!view || x->views->count(view)) return;
  object_attach_byptr(x, view);
  (*x->views)[view] = 0;
}

void followViews(t_closebang *x) {
  if (!x->patcher) return;
  // Bounds the walk at 4096 views, so a chain that loops back on itself still ends.
  int guard = 0;
  for (t_object *v = viewAttr(x->patcher, ps_firstview); v && guard < 4096; v = viewAttr(v, ps_nextview), ++guard)
    follow(x, v);
}

// Forgets the view; true when it was followed and shown.
bool forget(t_closebang *x, t_object *view) {
  auto it = x->views->find(view);
  if (it == x->views->end()) return false;
  // Read before the erase, which invalidates the iterator.
  const bool shown = it->second == 0;
  x->views->erase(it);
  return shown;
}

void *closebangNew() {
  auto *x = static_cast<t_closebang *>(object_alloc(g_closebang));
  if (!x) return nullptr;
  x->outlet = outlet_new(x, "bang");
  // Must exist before followViews below, since follow writes into it.
  x->views = new std::map<t_object *, long>;
  x->patcher = nullptr;
  t_object *patcher = nullptr;
  // A box without a patcher is still valid: it follows nothing and sends only when banged or
  // double-clicked.
  if (object_obex_lookup(x, ps_pound_P, &patcher) == KERR_NONE && patcher) {
    object_attach_byptr(x, patcher);
    x->patcher = patcher;
    followViews(x);
  }
  return x;
}

void closebangFree(t_closebang *x) {
  // No view or patcher may tell a freed closebang anything.
  if (x->patcher) object_detach_byptr(x, x->patcher);
  if (x->views) {
    for (const auto &v : *x->views) object_detach_byptr(x, v.first);
    delete x->views;
  }
  x->views = nullptr;
  x->patcher = nullptr;
}

void closebangBang(t_closebang *x) { zel::outlet::sendBang(x->outlet); }
// Picks up views that appeared after the box was made; those already followed are skipped.
void closebangLoadbang(t_closebang *x) { followViews(x); }
// Accepted without effect, because closings are heard through closebangNotify and a bang from here
// would come on top of that one.
void closebangClosebang(t_closebang *) {}

t_symbol *attrNameOf(void *data) {
  auto *attr = static_cast<t_object *>(data);
  // Anything that cannot give its name yields null, which the caller treats as some attribute
  // other than visible.
  if (!attr || object_isnogood(attr) || !zgetfn(attr, ps_getname)) return nullptr;
  return static_cast<t_symbol *>(object_method(attr, ps_getname));
}

// The sender selects the branch: the patcher reports views coming and going and its own end, and
// any other sender is taken as a view. Example: a second view is hidden, so its entry goes from 0
// to 1 and a bang is sent; when it is then unlinked, forget finds 1 and returns false, so nothing
// more is sent.
void closebangNotify(t_closebang *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (!msg) return;
  if (sender && sender == x->patcher) {
    if (msg == ps_linkview) {
      follow(x, static_cast<t_object *>(data));
    } else if (msg == ps_unlinkview) {
      auto *view = static_cast<t_object *>(data);
      if (!view) return;
      const bool topFirst = isTopFirstView(x, view);
      object_detach_byptr(x, view);
      // forget stands first so that it runs for the top-level window's view too; the other way
      // round, that view's pointer would stay in the map.
      if (forget(x, view) && !topFirst) closebangBang(x);
    } else if (msg == ps_free) {
      t_object *patcher = x->patcher;
      object_detach_byptr(x, patcher);
      // A subpatcher freed with its box no longer finds its parent through
      // the box (it is going too), but it still names it.
      const bool top = jpatcher_get_toppatcher(patcher) == patcher && !object_attr_getobj(patcher, ps_box);
      // Cleared before the bang, which runs whatever is connected: from here on no method may
      // reach for the patcher.
      x->patcher = nullptr;
      if (top) closebangBang(x);
    }
    return;
  }
  auto *view = static_cast<t_object *>(sender);
  if (msg == ps_attr_modified) {
    // The count test also keeps the assignment below from adding a view that was never followed.
    if (attrNameOf(data) != ps_visible || !view || !x->views->count(view)) return;
    const bool hidden = object_attr_getlong(view, ps_visible) == 0;
    (*x->views)[view] = hidden ? 1 : 0;
    if (hidden && !isTopFirstView(x, view)) closebangBang(x);
  } else if (msg == ps_free) {
    if (view) object_detach_byptr(x, view);
    if (view && forget(x, view)) closebangBang(x);
  }
}

}  // namespace

void freebang_initclass() {
  t_class *c = class_new("freebang", asMethod(freebangNew), nullptr, sizeof(t_bangobj), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(bangOut), "bang", 0);
  class_addmethod(c, asMethod(bangOut), "freebang", 0);
  addRetrigger(c, asMethod(bangOut));
  class_addmethod(c, asMethod(freebangAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  // Stored last, so the global stays null if the class could not be made.
  g_freebang = c;
}

void savebang_initclass() {
  t_class *c = class_new("savebang", asMethod(savebangNew), nullptr, sizeof(t_bangobj), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(bangOut), "bang", 0);
  class_addmethod(c, asMethod(bangOut), "savebang", 0);
  addRetrigger(c, asMethod(bangOut));
  class_addmethod(c, asMethod(savebangAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_savebang = c;
}

void closebang_initclass() {
  t_class *c = class_new("closebang", asMethod(closebangNew), asMethod(closebangFree), sizeof(t_closebang), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(closebangBang), "bang", 0);
  addRetrigger(c, asMethod(closebangBang));
  class_addmethod(c, asMethod(closebangClosebang), "closebang", atomtype_cant, 0);
  class_addmethod(c, asMethod(closebangLoadbang), "loadbang", atomtype_cant, 0);
  // Attaching to the patcher and its views is what brings their notifications to this method.
  class_addmethod(c, asMethod(closebangNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(closebangAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_closebang = c;
}

void active_initclass() {
  t_class *c = class_new("active", asMethod(activeNew), nullptr, sizeof(t_bangobj), nullptr, 0);
  if (!c) return;
  class_addmethod(c, asMethod(activeInt), "int", atomtype_long, 0);
  class_addmethod(c, asMethod(activeAssist), "assist", atomtype_cant, 0);
  class_register(ps_box, c);
  g_active = c;
}

}  // namespace zel::message
