// Revealing objects: the patcher that holds an object, the view to bring
// forward (a window of its own for a patcher inside an embedded-patcher
// box), and the tinge, selection and inspector requests sent to it.

#include "tools/console/reveal.h"

#include <vector>

#include "zel/host/jpatcher.h"
#include "tools/console/console_links_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/typedmess.h"
#include "zel/zelstring.h"

namespace zel::console {

namespace {

// The tinge request carries at most this many objects.
constexpr long kMostTinged = 256;

t_object *lookup(t_object *x, t_symbol *key) {
  t_object *value = nullptr;
  return valid(x) && object_obex_lookup(x, key, &value) == 0 ? value : nullptr;
}

t_object *holderOf(t_object *view) {
  t_object *holder = nullptr;
  object_method(view, ps_getholder, &holder);
  return holder;
}

// The associated object's own "openassoc" view, or null (also when it has
// none: a catch-all "anything" does not count).
t_object *openAssoc(t_object *assoc, t_object *patcher, bool *has) {
  *has = valid(assoc) && my_object_getmethod(assoc, ps_openassoc);
  return *has ? static_cast<t_object *>(object_method(assoc, ps_openassoc, patcher)) : nullptr;
}

// A window view of a patcher inside an embedded-patcher box: the first view
// in a window of its own, else the associated object's, else a new window.
t_object *embeddedView(t_object *patcher) {
  const long count = (long)object_attr_getlong(patcher, ps_numviews);
  t_object *fallback = nullptr;
  for (long i = 0; i < count; ++i) {
    t_object *view = links::jpatcher_getnthview(patcher, i);
    if (!valid(view)) continue;
    t_object *holder = holderOf(view);
    if (valid(holder) && object_classname(holder) != ps_bpatcher_holder) return view;
    if (!fallback) fallback = view;
  }
  bool has = false;
  if (t_object *view = openAssoc(links::jpatcher_getassoc(patcher), patcher, &has)) return view;
  if (!has) {
    t_atom a;
    atom_setobj(&a, patcher);
    if (auto *view = static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 1, &a)))
      return view;
  }
  return fallback;
}

t_object *showPatcher(t_object *patcher) {
  object_method(patcher, ps_vis);
  return jpatcher_get_firstview(patcher);
}

void tinge(t_object *view, long count, t_object **objects, t_atom *text) {
  if (count > kMostTinged) {
    static bool said = false;
    if (!said) object_post(nullptr, "object_show: only the first %ld of the objects are shown", kMostTinged);
    said = true;
    count = kMostTinged;
  }
  t_atom atoms[kMostTinged];
  for (long i = 0; i < count; ++i) atom_setobj(&atoms[i], objects[i]);
  object_method(view, ps_tinge, (void *)(t_ptr_int)count, atoms, text, (void *)1, (void *)1, (void *)0);
}

void show(long count, t_object **objects, t_atom *text, long reveal) {
  if (!objects || count <= 0) return;
  if (t_object *view = object_reveal(objects[0], reveal)) tinge(view, count, objects, text);
}

}  // namespace

void postrow_reveal(const Postrow *row) {
  t_object *target = postreference_target(postrow_existingobject(row));
  if (!target) return;
  t_string *text = string_new(row->text);
  t_atom a;
  atom_setobj(&a, text);
  if (t_object *view = object_reveal(target, 1)) tinge(view, 1, &target, &a);
  if (text) freeobject(reinterpret_cast<t_object *>(text));
}

void postrow_select(const Postrow *row) {
  t_object *target = postreference_target(postrow_existingobject(row));
  if (target) object_select(nullptr, &target);
}

}  // namespace zel::console

using namespace zel::console;

extern "C" {

t_object *object_reveal(t_object *x, long show) {
  t_object *patcher = object_patcher(x);
  if (!patcher) return nullptr;
  if (!show) return jpatcher_get_firstview(patcher);
  t_object *view = jpatcher_containedwithin(patcher, ps_bpatcher, 1)
                       ? embeddedView(patcher)
                       : jpatcher_get_firstview(patcher);
  bool has = false;
  t_object *opened = openAssoc(links::jpatcher_getassoc(patcher), patcher, &has);
  if (has) return opened ? opened : showPatcher(patcher);
  if (!view) return showPatcher(patcher);
  // A view shown in a tab comes forward with its tab; any other is shown.
  t_symbol *showtab = ps_showtab;
  const bool inTab = zgetfn(view, showtab) && (t_atom_long)(t_ptr_int)object_method(view, showtab) == 0;
  if (!inTab) object_method(view, ps_vis);
  return view;
}

void object_show(long count, t_object **objects, t_atom *text) { show(count, objects, text, 1); }

void object_show_ifvisible(long count, t_object **objects, t_atom *text) { show(count, objects, text, 0); }

void object_select(void *, t_object **objects) {
  if (!objects || !objects[0]) return;
  t_object *view = object_reveal(objects[0], 1);
  t_object *box = lookup(objects[0], ps_pound_B);
  if (!view || !box) return;
  object_attr_setlong(view, ps_locked, 0);
  t_atom a;
  atom_setobj(&a, box);
  object_attr_setvalueof(view, ps_selectedboxes, 1, &a);
}

void object_inspect(long count, t_object **objects) {
  if (!objects || count <= 0) return;
  t_object *view = object_reveal(objects[0], 1);
  if (!view) return;
  std::vector<t_atom> boxes;
  for (long i = 0; i < count; ++i) {
    if (t_object *box = lookup(objects[i], ps_pound_B)) {
      boxes.emplace_back();
      atom_setobj(&boxes.back(), box);
    }
  }
  t_atom result;
  atom_setlong(&result, 0);
  object_method_typed(view, ps_inspector, (long)boxes.size(), boxes.data(), &result);
}

}  // extern "C"
