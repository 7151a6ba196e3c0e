// The tree's messages of the patcher class: the project of the top patcher,
// the audio mixer's owner object (made once per tree, later on the main
// queue), the signal chain's processor use, refreshing file paths through the
// tree, prototypes overridden by the patcher's object defaults, the view a
// box shows its patcher in, and the registration of these and of the other
// loading, pasting and tree methods.

#include <cstdio>

#include "patcher/jpatcher_load_internal.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/qelem.h"

namespace zel::patcher {
namespace {

using zel::asMethod;

// Deeper than this is a chain that loops.
constexpr int kMaxClimb = 4096;

t_object *rootOf(t_object *patcher) {
  t_object *p = patcher;
  for (int i = 0; i < kMaxClimb; ++i) {
    t_object *up = parentOf(asPatcher(p));
    if (!up || up == patcher) break;
    p = up;
  }
  return p;
}

t_object *obexEntry(t_object *o, const char *key) {
  t_object *found = nullptr;
  if (!o || object_obex_lookup(o, sym(key), &found) != KERR_NONE) return nullptr;
  return found;
}

void domakemixerpatcherowner(Patcher *x) { jpatcher_domakemixerpatcherowner(&x->ob); }

// The key of a class in the table of overridden prototypes: classes of two
// name spaces may share a name, so the class itself is the key.
t_symbol *prototypeKey(t_class *c) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", static_cast<void *>(c));
  return gensym(text);
}

long updateFun(t_object *patcher, void *) { return jpatcher_updateobjectpaths(patcher); }

// Every subpatcher below the patcher's boxes, pre-order; a patcher whose
// file moved is not entered (its own refresh follows the move).
long updateBelow(Box *box, void *) {
  eachSubpatcherOf(box->object ? box->object : &box->ob, [](t_object *sub) -> long {
    jpatcher_traverse_flags(sub, updateFun, nullptr, nullptr, 4);
    return 0;
  });
  return 0;
}

void lockdownMessage(Patcher *x) { jpatcher_lockdown(&x->ob); }

}  // namespace

void addTreeMethods(t_class *c) {
  class_addmethod(c, asMethod(lockdownMessage), "lockdown", 0);
  struct Row {
    const char *name;
    method fn;
  };
  const Row cant[] = {
      {"candisplayview", asMethod(jpatcher_candisplayview)},
      {"getboxview", asMethod(jpatcher_getboxview)},
      {"preparetofree", asMethod(jpatcher_preparetofree)},
      {"releaseresources", asMethod(jpatcher_release_resources)},
      {"gethub", asMethod(jpatcher_gethub)},
      {"getplugdevice", asMethod(jpatcher_get_plugdevice)},
      {"getproject", asMethod(jpatcher_getproject)},
      {"showproject", asMethod(jpatcher_showproject)},
      {"makemixerpatcherowner", asMethod(jpatcher_makemixerpatcherowner)},
      {"signal_getcpuusage", asMethod(jpatcher_signal_getcpuusage)},
      {"updatepathids", asMethod(jpatcher_updatepathids)},
      {"getoverriddenprototype", asMethod(jpatcher_getoverriddenprototype)},
      {"notifypreview", asMethod(jpatcher_notifypreview)},
      {"defineattributes", asMethod(jpatcher_defineattributes)},
      {"saveattributes", asMethod(jpatcher_saveattributes)},
      {"pastefrompatcher", asMethod(jpatcher_pastefrompatcher)},
      {"getdontshowsubpatcher", asMethod(jpatcher_get_dontshowsubpatcher)},
      {"setdontshowsubpatcher", asMethod(jpatcher_set_dontshowsubpatcher)},
  };
  for (const Row &r : cant) class_addmethod(c, r.fn, r.name, atomtype_cant, 0);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

t_object *jpatcher_getproject(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  Patcher *top = x ? asPatcher(topOf(x)) : nullptr;
  return top ? top->project : nullptr;
}

void jpatcher_showproject(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (x && x->project && !object_isnogood(x->project) && zgetfn(x->project, ps_vis))
    object_method(x->project, ps_vis);
}

void jpatcher_makemixerpatcherowner(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  if (!x->mixerownerqueue) {
    x->mixerownerqueue = qelem_new(x, asMethod(domakemixerpatcherowner));
    if (!x->mixerownerqueue) return;
  }
  qelem_set(static_cast<t_qelem *>(x->mixerownerqueue));
}

void jpatcher_domakemixerpatcherowner(t_object *patcher) {
  if (!asPatcher(patcher)) return;
  t_object *engine = ps_hashmixerengineinstance->s_thing;
  if (!engine || object_isnogood(engine)) return;
  t_object *root = rootOf(patcher);
  if (obexEntry(root, "##mixerpatcherowner##")) return;
  t_atom a[2];
  atom_setobj(a, engine);
  atom_setobj(a + 1, root);
  auto *owner = static_cast<t_object *>(object_new_typed(ps_nobox, ps_mixerpatcherowner, 2, a));
  // An owner that did not file itself is kept by the root, so the tree has
  // one and it goes with the root.
  if (owner && !obexEntry(root, "##mixerpatcherowner##") &&
      object_obex_store(root, ps_hashmixerpatcherowner, owner) != KERR_NONE)
    freeobject(owner);
}

t_atom_long jpatcher_signal_getcpuusage(t_object *patcher, void *a, void *b, void *c) {
  if (!asPatcher(patcher)) return 0;
  auto *chain = static_cast<t_object *>(object_method(patcher, ps_getdspchain));
  if (!chain || object_isnogood(chain) || !zgetfn(chain, ps_getcpuusage_forpatcher)) return 0;
  return (t_atom_long)(t_ptr_int)object_method(chain, ps_getcpuusage_forpatcher, patcher, a, b, c);
}

long jpatcher_updatepathids(t_object *patcher) {
  if (!asPatcher(patcher)) return 0;
  if (long moved = jpatcher_updateobjectpaths(patcher)) return moved;
  eachBox(asPatcher(patcher), updateBelow, nullptr);
  return 0;
}

t_dictionary *jpatcher_getoverriddenprototype(t_object *patcher, t_class *c) {
  Patcher *x = asPatcher(patcher);
  if (!x || !c) return nullptr;
  t_object *defaults = obexEntry(patcher, "defaults");
  if (!defaults || object_isnogood(defaults)) return nullptr;
  auto *table = reinterpret_cast<t_hashtab *>(obexEntry(patcher, "overriddenprototypes"));
  if (!table) {
    table = hashtab_new(0);
    if (!table) return nullptr;
    hashtab_readonly(table, 1);
    if (object_obex_store(patcher, ps_overriddenprototypes, reinterpret_cast<t_object *>(table)) != KERR_NONE) {
      freeobject(reinterpret_cast<t_object *>(table));
      return nullptr;
    }
  }
  t_symbol *key = prototypeKey(c);
  t_object *found = nullptr;
  if (hashtab_lookup(table, key, &found) == KERR_NONE && found) return reinterpret_cast<t_dictionary *>(found);
  if (!zgetfn(defaults, ps_createoverriddenprototype)) return nullptr;
  auto *made = static_cast<t_object *>(object_method(defaults, ps_createoverriddenprototype, c));
  if (!made || object_isnogood(made) || object_classname(made) != ps_dictionary) return nullptr;
  auto *d = reinterpret_cast<t_dictionary *>(made);
  dictionary_deleteentry(d, ps_pound_P);
  dictionary_appendobject_flags(d, ps_pound_P, patcher, ownflag_reference);
  if (hashtab_store(table, key, made) != KERR_NONE) {
    freeobject(made);
    return nullptr;
  }
  return d;
}

t_object *jpatcher_getfirstview(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x && x->views ? static_cast<t_object *>(linklist_getindex(x->views, 0)) : nullptr;
}

long jpatcher_candisplayview(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x && asBox(x->box) && jbox_containsbpatcher(x->box) ? 1 : 0;
}

t_object *jpatcher_getboxview(t_object *patcher) {
  if (!asPatcher(patcher)) return nullptr;
  t_atom a[2];
  atom_setobj(a, patcher);
  atom_setsym(a + 1, empty());
  return static_cast<t_object *>(object_new_typed(ps_nobox, ps_patcherview, 2, a));
}

void jpatcher_release_resources(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x || !x->filewatcher) return;
  freeobject(x->filewatcher);
  x->filewatcher = nullptr;
}

long jpatcher_checkviewclass_cb(t_object *view, long *count) {
  if (view && count && view_ownswindow(view)) ++*count;
  return 0;
}

void jpatcher_dosetviewzoomfactor(t_object *view, double factor) {
  if (view) view_set_zoomfactor(view, factor);
}

}  // extern "C"
