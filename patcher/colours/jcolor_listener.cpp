// Colour listeners: an object's colour attributes bound to theme colours.
// A listener keeps colour ids and attribute names only and looks the colour
// up at each change, so a colour replaced under its id is never reached
// through a listener.

#include "patcher/colours/jcolor_internal.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/sysmem.h"

namespace zel::colours {
namespace {

// Keeps an object's attributes equal to the theme colours they are linked to. jcolor_linkcolor
// finds or makes the owner's listener, files the attribute name under the colour id and applies
// the colour at once. Later, each ps_color_modified message from the id table carries an id, and
// the listener sets the attributes filed under it. The listener is stored in the owner's obex and
// detaches from the id table when freed.
struct Listener {
  t_object ob;
  t_object *owner;
  t_hashtab *links;  // colour id -> { attribute name: 1 }
};

t_class *g_class = nullptr;

void setFromColour(t_object *owner, t_symbol *attr, t_symbol *id) {
  t_jrgba c;
  // When the lookup fails, the attribute keeps its present value.
  if (jcolor_getcolor(id, &c, nullptr) != KERR_NONE) return;
  const double v[4] = {c.red, c.green, c.blue, c.alpha};
  object_attr_setdouble_array(owner, attr, 4, v);
}

void listener_free(Listener *x) {
  if (idTable()) object_detach_byptr(x, idTable());
  if (x->links) freeobject(reinterpret_cast<t_object *>(x->links));
  x->links = nullptr;
}

struct Apply {
  t_object *owner;
  t_symbol *id;
};

void applyOne(t_hashtab_entry *e, void *arg) {
  auto *a = static_cast<Apply *>(arg);
  setFromColour(a->owner, e->key, a->id);
}

void *listener_notify(Listener *x, t_symbol *, t_symbol *msg, void *, void *data) {
  if (msg != ps_color_modified || !data || !x->links) return nullptr;
  auto *id = static_cast<t_symbol *>(data);
  t_object *set = nullptr;
  // An id this owner has not linked ends here. If the only link is bg -> {bgcolor, textcolor}, a
  // change of bg sets both attributes and a change of another id sets none.
  if (hashtab_lookup(x->links, id, &set) != KERR_NONE || !set) return nullptr;
  Apply a{x->owner, id};
  hashtab_funall(reinterpret_cast<t_hashtab *>(set), zel::asMethod(applyOne), &a);
  return nullptr;
}

Listener *listenerOf(t_object *owner, bool create) {
  t_object *found = nullptr;
  object_obex_lookup(owner, ps_colorlistener, &found);
  if (found || !create) return reinterpret_cast<Listener *>(found);
  jcolorlistener_initclass();
  auto *x = static_cast<Listener *>(object_alloc(g_class));
  if (!x) return nullptr;
  x->owner = owner;
  x->links = hashtab_new(3);
  // The store comes before the attach, so a failed store leaves no listener attached;
  // listener_free accepts null links for this path.
  if (!x->links || object_obex_store(owner, ps_colorlistener, &x->ob) != KERR_NONE) {
    freeobject(&x->ob);
    return nullptr;
  }
  object_attach_byptr(x, idTable());
  return x;
}

}  // namespace
}  // namespace zel::colours

using namespace zel::colours;

extern "C" {

void jcolorlistener_initclass(void) {
  if (g_class) return;
  g_class = class_new("jcolorlistener", nullptr, zel::asMethod(listener_free), sizeof(Listener), nullptr, 0);
  class_addmethod(g_class, zel::asMethod(listener_notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, g_class);
}

void jcolor_linkcolor(t_object *x, t_symbol *id, t_symbol *attr) {
  if (!x || !id || !attr) return;
  jcolor_initclass();
  Listener *l = listenerOf(x, true);
  if (!l) return;
  t_object *set = nullptr;
  if (hashtab_lookup(l->links, id, &set) != KERR_NONE || !set) {
    t_hashtab *made = hashtab_new(3);
    if (!made) return;
    hashtab_flags(made, ownflag_data);
    hashtab_store(l->links, id, reinterpret_cast<t_object *>(made));
    set = reinterpret_cast<t_object *>(made);
  }
  // The inner table is a set of names: its value is the number 1 cast to a pointer, not an object,
  // and must not be dereferenced.
  hashtab_storeflags(reinterpret_cast<t_hashtab *>(set), attr, reinterpret_cast<t_object *>(1), 2);
  setFromColour(x, attr, id);
}

void jcolor_linkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attr) { jcolor_linkcolor(x, id, attr); }

void jcolor_unlinkcolor_fromdynamic(t_object *x, t_symbol *id, t_symbol *attr) {
  Listener *l = x ? listenerOf(x, false) : nullptr;
  t_object *set = nullptr;
  if (!l || !l->links || hashtab_lookup(l->links, id, &set) != KERR_NONE || !set) return;
  // The inner table stays under its id even when its last name goes, and a later link reuses it.
  // The attribute keeps the colour last applied.
  hashtab_chuckkey(reinterpret_cast<t_hashtab *>(set), attr);
}

}  // extern "C"
