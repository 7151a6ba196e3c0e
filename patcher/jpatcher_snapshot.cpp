// The patcher's snapshot list and its part of the snapshot protocol: what a
// snapshot of a patcher holds (its parameter hub's values) and restoring
// one (the hub's values, then the child snapshots of its boxes, then the
// after-restore steps every restore runs). The hub is never made here.

#include "patcher/jpatcher_internal.h"
#include "patcher/jpatcher_load_internal.h"
#include "zel/class_registration.h"
#include "zel/defer.h"
#include "zel/dictionary.h"
#include "zel/hashtab.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_names.h"
#include "zel/obex.h"
#include "zel/snapshot.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_register.h"
#include "zel/object_method.h"
#include "zel/typedmess.h"
#include "zel/zel_core.h"

namespace zel::patcher {
namespace {

// A bit of zel_target_flags_get(). When it is set, jpatcher_init_snapshotlist returns at once,
// leaving the patcher with no list and none of the instance methods.
constexpr long kDeviceEdition = 8;
// The store keeps a reference; the record owns the list.
constexpr long kStoreKeepsReference = 2;

// Storing and removing the list both go through this key, so they can't drift apart.
t_symbol *listKey() { return ps_jpatcher_snapshotlist; }

// The answer can be null, so callers must test it before sending the hub a message.
t_object *hubOf(t_object *patcher) { return jpatcher_gethub(patcher, 0); }

// Has the argument shape of a deferred message; nothing but the patcher is used. A patcher without
// the attribute is left alone.
void setValid(Patcher *x, t_symbol *, short, t_atom *) {
  if (object_attr_get(&x->ob, ps_snapshotvalid)) object_attr_setlong(&x->ob, ps_snapshotvalid, 1);
}

// Each key of "childsnapshots" whose value is a dictionary naming its box
// by "boxpath" goes to that box; anything else is passed over.
void applyChildren(t_object *patcher, t_dictionary *children) {
  // Every skipped entry stays inside the loop, so the key array is freed on each path after it was
  // obtained.
  long n = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(children, &n, &keys) != KERR_NONE) return;
  for (long i = 0; i < n; ++i) {
    t_object *child = nullptr;
    if (dictionary_getdictionary(children, keys[i], &child) != KERR_NONE || !child) continue;
    auto *cd = reinterpret_cast<t_dictionary *>(child);
    t_symbol *path = nullptr;
    if (dictionary_getsym(cd, ps_boxpath, &path) != KERR_NONE || !path || path == ps_) continue;
    t_object *box = jpatcher_resolveobj_boxpath(patcher, path);
    // The whole child dictionary is sent, "boxpath" included, and the box takes from it what it
    // needs.
    if (box && !object_isnogood(box)) object_method(box, ps_applysnapshot, cd);
  }
  dictionary_freekeys(children, n, keys);
}

// ---- the instance methods

void *canSnapshotMethod(t_object *patcher) { return jpatcher_cansnapshot(patcher); }
t_symbol *snapshotNameMethod(t_object *patcher) { return jpatcher_snapshotname(patcher); }
t_zel_err createPayloadMethod(t_object *patcher, t_symbol **type, t_symbol **subtype, t_symbol **name,
                              t_dictionary **payload) {
  return jpatcher_createsnapshotpayload(patcher, type, subtype, name, payload);
}
void applyPayloadMethod(t_object *patcher, t_dictionary *payload) { jpatcher_applysnapshotpayload(patcher, payload); }
void searchDataMethod(t_object *patcher, t_object **first, t_symbol **name, t_symbol **type) {
  jpatcher_getsearchdata(patcher, first, name, type);
}
t_object *snapshotListMethod(t_object *patcher) { return jpatcher_get_snapshotlist(patcher); }

void backToDefaultMethod(t_object *patcher, t_symbol *) { jpatcher_backtodefault(patcher); }

// The variable exists for its initialiser, which runs when the program or library is loaded and
// ties jpatcher_register_snapshotlist to the "jpatcher" class.
const bool g_hooked = [] {
  register_class_registration_hook("jpatcher", jpatcher_register_snapshotlist);
  return true;
}();

}  // namespace
}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

// The methods are added to this one patcher object and not to its class, so a patcher answers the
// snapshot messages after this call has run for it.
void jpatcher_init_snapshotlist(t_object *patcher, t_dictionary *d) {
  Patcher *x = asPatcher(patcher);
  if (!x || (zel_target_flags_get() & kDeviceEdition)) return;
  using zel::asMethod;
  object_addmethod(patcher, asMethod(canSnapshotMethod), "cansnapshot", atomtype_cant, 0);
  object_addmethod(patcher, asMethod(snapshotNameMethod), "snapshotname", atomtype_cant, 0);
  object_addmethod(patcher, asMethod(createPayloadMethod), "createsnapshotpayload", atomtype_cant, 0);
  object_addmethod(patcher, asMethod(applyPayloadMethod), "applysnapshotpayload", atomtype_cant, 0);
  object_addmethod(patcher, asMethod(searchDataMethod), "getsearchdata", atomtype_cant, 0);
  object_addmethod(patcher, asMethod(snapshotListMethod), "getsnapshotlist", atomtype_cant, 0);
  // A repeated call keeps the list it has, and the dictionary passed with that call is not read.
  if (x->snapshots) return;
  // A patcher's list holds snapshots of itself and lists of its subpatchers'.
  t_symbol *types[] = {ps_patcher, ps_list};
  const char autosave = (zel_target_flags_get() & ZEL_TARGET_HOSTEDITION) ? 1 : 0;
  x->snapshots = snapshotlist_setup(patcher, nullptr, nullptr, 2, types, d, autosave);
  // The field and the object's store now both point at the list, which is why
  // jpatcher_free_snapshotlist has two places to clear.
  if (x->snapshots) object_obex_storeflags(patcher, listKey(), x->snapshots, kStoreKeepsReference);
}

void jpatcher_free_snapshotlist(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  if (!x || !x->snapshots) return;
  if (t_hashtab *store = object_obex_get(patcher)) {
    t_object *held = nullptr;
    // The entry goes just when it still holds this very list. Chucking the key drops the entry
    // without freeing the object, so the list is freed once, by snapshotlist_free.
    if (hashtab_lookup(store, listKey(), &held) == KERR_NONE && held == x->snapshots)
      hashtab_chuckkey(store, listKey());
  }
  t_object *list = x->snapshots;
  // Cleared before the free, so a call that asks for the list meanwhile gets null and not a list
  // being torn down.
  x->snapshots = nullptr;
  snapshotlist_free(list);
}

t_object *jpatcher_get_snapshotlist(t_object *patcher) {
  Patcher *x = asPatcher(patcher);
  return x ? x->snapshots : nullptr;
}

void jpatcher_snapshot_appendtodictionary(t_object *patcher, t_dictionary *d) {
  Patcher *x = asPatcher(patcher);
  if (x && d && x->snapshots) snapshotlist_appendtodictionary(x->snapshots, d);
}

// Null stands for an object that is not a patcher, a patcher without a hub, or a hub that answers
// zero.
void *jpatcher_cansnapshot(t_object *patcher) {
  t_object *hub = asPatcher(patcher) ? hubOf(patcher) : nullptr;
  return hub ? object_method(hub, ps_hasparameters) : nullptr;
}

t_symbol *jpatcher_snapshotname(t_object *patcher) {
  return asPatcher(patcher) ? object_attr_getsym(patcher, ps_name) : nullptr;
}

// The second argument is never written, so a caller must set it beforehand if it means to read it.
void jpatcher_getsearchdata(t_object *patcher, t_object **, t_symbol **name, t_symbol **type) {
  if (!asPatcher(patcher)) return;
  if (name) *name = object_attr_getsym(patcher, ps_name);
  if (type) *type = ps_patcher;
}

// Without a hub the result is KERR_NONE, a null payload and untouched labels, so callers must test
// the payload and not the error alone. A null payload argument is allowed and fetches just the
// labels.
t_zel_err jpatcher_createsnapshotpayload(t_object *patcher, t_symbol **type, t_symbol **subtype, t_symbol **name,
                                         t_dictionary **payload) {
  if (payload) *payload = nullptr;
  t_object *hub = asPatcher(patcher) ? hubOf(patcher) : nullptr;
  if (!hub) return KERR_NONE;
  if (type) *type = ps_patcher;
  if (subtype) *subtype = ps_Undefined;
  if (name) *name = object_attr_getsym(patcher, ps_name);
  if (!payload) return KERR_NONE;
  t_dictionary *values = dictionary_new();
  // Made just when the first dictionary was, so a null p covers both failures and at most values
  // is left to free.
  t_dictionary *p = values ? dictionary_new() : nullptr;
  if (!p) {
    if (values) freeobject(reinterpret_cast<t_object *>(values));
    return KERR_OUTOFMEM;
  }
  object_method(hub, ps_getvaluedictionary, values);
  // From here p owns values, and the caller gets p and with it the duty to free both.
  dictionary_appenddictionary(p, ps_valuedictionary, reinterpret_cast<t_object *>(values));
  *payload = p;
  return KERR_NONE;
}

// A null payload skips the restoring but still runs the after-restore steps. The hub's values go
// in before the child snapshots, and both are done before the patcher's listeners and the boxes
// are told.
void jpatcher_applysnapshotpayload(t_object *patcher, t_dictionary *payload) {
  Patcher *x = asPatcher(patcher);
  if (!x) return;
  if (payload) {
    t_object *values = nullptr;
    if (t_object *hub = hubOf(patcher))
      if (dictionary_getdictionary(payload, ps_valuedictionary, &values) == KERR_NONE && values)
        object_method(hub, ps_setvaluedictionary, values);
    t_object *children = nullptr;
    if (dictionary_getdictionary(payload, ps_childsnapshots, &children) == KERR_NONE && children)
      applyChildren(patcher, reinterpret_cast<t_dictionary *>(children));
  }
  object_notify(x, ps_aftersnapshotrestore, nullptr);
  eachBox(
      x,
      [](Box *b, void *) -> long {
        // The box's answer is dropped and 0 returned, so one box that handles the step does not
        // end the walk.
        jpatcher_aftersnapshotrestorefun(&b->ob);
        return 0;
      },
      nullptr);
  // Deferred to the low-priority queue, so the valid flag is set after the steps above and not in
  // the middle of them.
  defer_low(x, zel::asMethod(setValid), nullptr, 0, nullptr);
}

// The box is asked first, and its object just when the box has no such method, so one of the two
// at most gets the message. The answer is 1 when either did.
long jpatcher_aftersnapshotrestorefun(t_object *box) {
  if (!box || object_isnogood(box)) return 0;
  if (zgetfn(box, ps_aftersnapshotrestore)) {
    object_method(box, ps_aftersnapshotrestore);
    return 1;
  }
  t_object *o = jbox_get_object(box);
  if (o && o != box && !object_isnogood(o) && zgetfn(o, ps_aftersnapshotrestore)) {
    object_method(o, ps_aftersnapshotrestore);
    return 1;
  }
  return 0;
}

// Goes on the class, unlike the methods added per patcher in jpatcher_init_snapshotlist, so it
// does not depend on a list having been set up.
void jpatcher_register_snapshotlist(t_class *c) {
  if (c) class_addmethod(c, zel::asMethod(backToDefaultMethod), "backtodefault", atomtype_defsym, 0);
}

// Does nothing for a patcher without a hub.
void jpatcher_backtodefault(t_object *patcher) {
  if (t_object *hub = asPatcher(patcher) ? hubOf(patcher) : nullptr) object_method(hub, ps_backtodefault);
}

}  // extern "C"
