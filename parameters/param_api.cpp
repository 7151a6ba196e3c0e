// Parameters by name: the listener that watches one named parameter, the
// info provider that lists and describes the parameters of a patcher tree
// and reports which came and went, the "param.api" box, and the
// parameter_api_ functions of the mapping table and the patcher view.

#include "parameters/param_api_internal.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <cstring>
#include <vector>

#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/atom.h"
#include "zel/class.h"
#include "zel/dictionary.h"
#include "zel/filekind.h"
#include "zel/hashtab.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/outlet.h"
#include "zel/parameter_object.h"
#include "zel/post.h"
#include "zel/qelem.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/value_registry.h"

namespace zel::parameters {
namespace {

// Also tells parameter_api_init that it has already run.
t_class *g_listener = nullptr;
t_class *g_provider = nullptr;
t_class *g_apibox = nullptr;
bool g_warned = false;
// Names compared on every notification, made once.
t_symbol *g_valuemodified = nullptr;  // "parameter_valuemodified"
t_symbol *g_parammodify = nullptr;    // "param_modify"
t_symbol *g_bogus = nullptr;          // "parameter_bogus"

// Look-ups return plain objects, so the class is checked before a pointer is cast to a record.
bool isRecord(void *x) { return x && object_class(x) == param_object_class(); }

// The record filed under the name with an owner, or null.
t_param_object *ownedRecord(t_hashtab *registry, t_symbol *name) {
  t_object *r = nullptr;
  if (!registry || !name || hashtab_lookup(registry, name, &r) != 0 || !isRecord(r)) return nullptr;
  auto *p = reinterpret_cast<t_param_object *>(r);
  return p->owner ? p : nullptr;
}

// The hub and registry of the patcher's tree, the hub made when missing.
void bindTo(t_object *patcher, t_object **hub, t_hashtab **registry) {
  // Fills in what is missing and leaves an existing hub or registry alone, so it can be called
  // before every use. Both stay null while the patcher has no holder for a hub.
  t_object *top = links::hubholder(patcher);
  if (!*hub) *hub = top ? parameter_get_hub_for_patcher(top, 1) : nullptr;
  if (!*registry && *hub) *registry = param_hub_registry(top);
}

// ---- "paramlistener" ----

struct t_paramlistener;

// The one client of a hub through which its listeners hear value changes.
// The hub may report a change on its scheduler thread while the main thread
// frees a listener; the kernel does not hold a client alive across such a
// report, so listeners are no clients of the hub themselves: the relay
// sets their queue elements under its lock, and a listener leaves the relay
// under that lock before its element is freed.
struct t_listenerrelay {
  t_object ob;
  t_object *hub;
  // Guards members, and through it the queue element of every listener in the list.
  std::mutex *lock;
  // Borrowed pointers: a listener takes itself out in listenerFree.
  std::vector<t_paramlistener *> *members;
};

t_class *g_relay = nullptr;
t_symbol *g_relaykey = nullptr;  // "_paramlistener_relay", in the hub's store

// Watches one name, not one record. The record is looked up again at each access, so the parameter
// may appear, go and come back while the listener lives.
struct t_paramlistener {
  t_object ob;
  t_object *patcher;
  t_qelem *qelem;
  t_symbol *name;
  t_hashtab *registry;
  t_object *hub;
  t_listenerrelay *relay;
  char pending;  // atomic: the queue element is set and has not run yet
};

// Sets the queue element once until it runs: changes before the main
// thread runs cost no further queue work.
void listenerPoke(t_paramlistener *l) {
  // The exchange returns the old value, so when several threads report at once, just the one that
  // turned 0 into 1 sets the queue element.
  if (!__atomic_exchange_n(&l->pending, 1, __ATOMIC_ACQ_REL)) qelem_set(l->qelem);
}

// Handles two reports: a value change, passed to the listeners of that name, and the end of the
// hub, which ends the relay too. It may run off the main thread, so the list is touched under the
// lock.
void *relayNotify(t_listenerrelay *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == g_valuemodified) {
    std::lock_guard<std::mutex> hold(*x->lock);
    // data is the parameter's name, compared by pointer. The poke happens while the lock is held,
    // so listenerFree cannot free the element in between.
    for (t_paramlistener *l : *x->members)
      if (l->name == data) listenerPoke(l);
  } else if (msg == ps_free && sender && sender == x->hub) {
    {
      std::lock_guard<std::mutex> hold(*x->lock);
      for (t_paramlistener *l : *x->members) {
        // With hub and registry cleared the listener can bind afresh at its next access. With
        // relay cleared, listenerFree will not try to lock a mutex that is gone.
        l->hub = nullptr;
        l->registry = nullptr;
        l->relay = nullptr;
      }
      x->members->clear();
    }
    // The inner block has released the lock by now. It must, because object_free below ends in
    // relayFree, which deletes the mutex.
    object_detach_byptr(x, x->hub);
    x->hub = nullptr;
    object_free(x);
  }
  return nullptr;
}

void relayFree(t_listenerrelay *x) {
  delete x->members;
  delete x->lock;
}

// One relay serves all listeners of a hub: the first listener makes it and later ones find it
// under the key in the hub's store.
t_listenerrelay *relayOf(t_object *hub) {
  t_object *found = nullptr;
  if (object_obex_lookup(hub, g_relaykey, &found) == 0 && found) return reinterpret_cast<t_listenerrelay *>(found);
  auto *x = static_cast<t_listenerrelay *>(object_alloc(g_relay));
  if (!x) return nullptr;
  x->lock = new std::mutex;
  x->members = new std::vector<t_paramlistener *>;
  x->hub = hub;
  // The relay frees itself when the hub goes; the store only points at it.
  object_obex_storeflags(hub, g_relaykey, &x->ob, 2);
  // Comes after lock, members and hub are set, because relayNotify uses them and may be called
  // once the relay is attached.
  object_attach_byptr_register(x, hub, ps_nobox);
  return x;
}

// Safe to repeat: the listener joins a relay just when its hub has changed, so it does not stand
// in the list twice. The first call goes from null to the hub and joins; a second call finds the
// same hub and returns.
void listenerBind(t_paramlistener *x) {
  t_object *before = x->hub;
  bindTo(x->patcher, &x->hub, &x->registry);
  if (!x->hub || x->hub == before) return;
  x->relay = relayOf(x->hub);
  // Without a relay the listener can still read and set the value, but hears no changes from the
  // hub.
  if (x->relay) {
    std::lock_guard<std::mutex> hold(*x->relay->lock);
    x->relay->members->push_back(x);
  }
}

void listenerModified(t_paramlistener *x) {
  // Cleared before the notification, so a change that arrives while clients are being told sets
  // the element again and is not lost.
  __atomic_store_n(&x->pending, 0, __ATOMIC_RELEASE);
  object_notify(x, ps_modified, nullptr);
}

// Expects the patcher object and then the parameter's name. If either is missing or of another
// type, no listener is made.
void *listenerNew(t_symbol *, long argc, t_atom *argv) {
  t_object *patcher = argc > 0 && atom_gettype(argv) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  t_symbol *name = argc > 1 && atom_gettype(argv + 1) == atomtype_sym ? atom_getsym(argv + 1) : nullptr;
  if (!patcher || !name || name == ps_) return nullptr;
  auto *x = static_cast<t_paramlistener *>(object_alloc(g_listener));
  if (!x) return nullptr;
  x->patcher = patcher;
  x->name = name;
  // Must exist before listenerBind, since a report can poke the listener as soon as it is in the
  // relay's list.
  x->qelem = qelem_new(x, asMethod(listenerModified));
  // Told when the patcher goes, so that no later use binds through it.
  object_attach_byptr_register(x, patcher, ps_nobox);
  listenerBind(x);
  // Registered under a unique name, so that others can attach to the listener and receive the
  // notification sent by listenerModified.
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

void listenerFree(t_paramlistener *x) {
  // Out of the relay first: no later report sets an element that is gone.
  if (t_listenerrelay *r = x->relay) {
    std::lock_guard<std::mutex> hold(*r->lock);
    auto &m = *r->members;
    m.erase(std::remove(m.begin(), m.end(), x), m.end());
  }
  x->relay = nullptr;
  // Forgotten without a detach, because the relay and not the listener is the hub's client.
  x->hub = nullptr;
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->patcher = nullptr;
  if (x->qelem) qelem_free(x->qelem);
  x->qelem = nullptr;
}

void *listenerNotify(t_paramlistener *x, t_symbol *, t_symbol *msg, void *sender, void *) {
  if (msg != ps_free || !sender) return nullptr;
  if (sender == reinterpret_cast<void *>(x->registry)) x->registry = nullptr;
  if (sender == x->patcher) {
    object_detach_byptr(x, x->patcher);
    // Cleared so that listenerFree does not detach from a patcher that is gone.
    x->patcher = nullptr;
    x->registry = nullptr;
  }
  return nullptr;
}

// Binds again before each look-up, so a hub made after the listener is still found. The result has
// an owner or is null.
t_param_object *listenerRecord(t_paramlistener *x) {
  listenerBind(x);
  return ownedRecord(x->registry, x->name);
}

t_zel_err listenerGetValue(t_paramlistener *x, long *count, t_atom **atoms) {
  t_param_object *r = listenerRecord(x);
  if (!r || !count || !atoms) return -1;
  // The owner's valueof attribute is tried first. If that fails, the extended call is made with
  // the record's address as an extra integer argument.
  if (object_attr_getvalueof(r->owner, ps_valueof, count, atoms) == KERR_NONE) return 0;
  return object_getvalueof_ext(r->owner, count, atoms, (long)(t_ptr_int)r) == KERR_NONE ? 0 : -1;
}

t_zel_err listenerSet(t_paramlistener *x, long count, t_atom *atoms, bool silent) {
  t_param_object *r = listenerRecord(x);
  if (!r) return -1;
  t_zel_err e = object_attr_setvalueof(r->owner, ps_valueof, count, atoms);
  if (e != KERR_NONE) e = object_setvalueof_ext(r->owner, count, atoms, (long)(t_ptr_int)r);
  // Silent leaves out just this poke. A change that the hub reports for the name still reaches the
  // listener through the relay.
  if (e == KERR_NONE && !silent) listenerPoke(x);
  return e;
}

t_zel_err listenerSetValue(t_paramlistener *x, long count, t_atom *atoms) { return listenerSet(x, count, atoms, false); }
t_zel_err listenerSetSilent(t_paramlistener *x, long count, t_atom *atoms) { return listenerSet(x, count, atoms, true); }

// ---- "paraminfoprovider" ----

struct t_paraminfoprovider {
  // Unlike the listener, the provider is itself a client of both hub and registry, so it detaches
  // from both when freed.
  t_object ob;
  t_object *patcher;
  t_qelem *qelem;
  t_hashtab *registry;
  t_object *hub;
  t_hashtab *names;  // long names of the last "getchanges"
};

// Remembers the old pointers so that it attaches once to each hub and registry, however often it
// is called. The registry is watched because its new and freed entries are what providerNotify
// reports.
void providerBind(t_paraminfoprovider *x) {
  t_object *hub = x->hub;
  t_hashtab *registry = x->registry;
  bindTo(x->patcher, &x->hub, &x->registry);
  if (x->hub && x->hub != hub) object_attach_byptr_register(x, x->hub, ps_nobox);
  if (x->registry && x->registry != registry) object_attach_byptr(x, x->registry);
}

void providerModified(t_paraminfoprovider *x) { object_notify(x, ps_modified, nullptr); }

void *providerNew(t_symbol *, long argc, t_atom *argv) {
  t_object *patcher = argc > 0 && atom_gettype(argv) == atomtype_obj ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  if (!patcher) return nullptr;
  auto *x = static_cast<t_paraminfoprovider *>(object_alloc(g_provider));
  if (!x) return nullptr;
  x->patcher = patcher;
  // Made before any attachment, because providerNotify sets this element. The names table starts
  // empty, so the first "getchanges" reports every current name as added.
  x->qelem = qelem_new(x, asMethod(providerModified));
  x->names = hashtab_new(0);
  object_attach_byptr_register(x, patcher, ps_nobox);
  providerBind(x);
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

void providerFree(t_paraminfoprovider *x) {
  // All attachments are undone before the queue element is freed, so no notification can set an
  // element that is gone.
  if (x->registry) object_detach_byptr(x, x->registry);
  if (x->hub) object_detach_byptr(x, x->hub);
  x->registry = nullptr;
  x->hub = nullptr;
  if (x->patcher) object_detach_byptr(x, x->patcher);
  x->patcher = nullptr;
  if (x->qelem) qelem_free(x->qelem);
  if (x->names) hashtab_chuck(x->names);
}

// Turns events into one queued "modified" notification, so a burst of new parameters does not tell
// the clients once for each. When hub or registry goes, its pointer is cleared and the next
// request binds again.
void *providerNotify(t_paraminfoprovider *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  if (msg == ps_free) {
    if (sender && sender == x->hub) {
      object_detach_byptr(x, x->hub);
      x->hub = nullptr;
    } else if (sender && sender == reinterpret_cast<void *>(x->registry)) {
      object_detach_byptr(x, x->registry);
      x->registry = nullptr;
    } else if (sender && sender == x->patcher) {
      // No later use binds through a patcher that is gone.
      object_detach_byptr(x, x->patcher);
      x->patcher = nullptr;
      return nullptr;
    } else {
      return nullptr;
    }
    qelem_set(x->qelem);
  } else if (msg == ps_hashtab_entry_new || msg == ps_hashtab_entry_free) {
    qelem_set(x->qelem);
  } else if (msg == g_parammodify && data) {
    // data points to two slots, the record and the name of the field that changed. Just a change
    // of g_bogus that leaves the value at 2 counts as a change of the parameter list.
    void **rec = static_cast<void **>(data);
    auto *r = static_cast<t_param_object *>(rec[0]);
    if (rec[1] == g_bogus && isRecord(r) && r->bogus == 2) qelem_set(x->qelem);
  }
  return nullptr;
}

// The long names of the records with an owner, sorted by name.
bool currentNames(t_paraminfoprovider *x, std::vector<t_symbol *> &out) {
  providerBind(x);
  // False means there is no registry; a registry without owned records gives true and an empty
  // list. providerGetNames turns the first into -1 and the second into success with a count of 0.
  if (!x->registry) return false;
  long n = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(x->registry, &n, &keys);
  if (n > 0 && keys) {
    symbolarray_sort(n, keys);
    for (long i = 0; i < n; ++i)
      if (ownedRecord(x->registry, keys[i])) out.push_back(keys[i]);
  }
  sysmem_freeptr(keys);
  return true;
}

// On success the caller owns the new array. No names gives 0 with a null array; failed memory
// gives -4, also with count 0 and a null array.
t_zel_err symbolAtoms(const std::vector<t_symbol *> &names, long *count, t_atom **atoms) {
  *count = 0;
  *atoms = nullptr;
  if (names.empty()) return 0;
  *atoms = static_cast<t_atom *>(sysmem_newptr((t_ptr_size)(names.size() * sizeof(t_atom))));
  if (!*atoms) return -4;
  for (size_t i = 0; i < names.size(); ++i) atom_setsym(*atoms + i, names[i]);
  *count = (long)names.size();
  return 0;
}

t_zel_err providerGetNames(t_paraminfoprovider *x, long *count, t_atom **atoms) {
  if (!count || !atoms) return -1;
  std::vector<t_symbol *> names;
  if (!currentNames(x, names)) return -1;
  return symbolAtoms(names, count, atoms);
}

// The texts are indexed by the type number, so their order must follow the type constants, with
// kFile last. Numbers outside the range give "<unknown>".
const char *typeText(int32_t type) {
  static const char *const kTypes[] = {"float", "int", "enum", "blob", "file"};
  return type >= 0 && type <= kFile ? kTypes[type] : "<unknown>";
}

// Indexed like the types, so the texts must stay in the order of the visibility constants.
const char *visibilityText(char v) {
  static const char *const kShown[] = {"automated", "storedonly", "hidden"};
  return v >= kAutomatedAndStored && v <= kHidden ? kShown[(int)v] : "<unknown>";
}

// The result belongs to the caller, or is null when no dictionary could be made. The box may be
// null; the script name is then ps_, as for a box without one.
t_dictionary *describe(t_param_object *r, t_object *box) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  t_symbol *script = box && object_attr_get(box, ps_varname) ? object_attr_getsym(box, ps_varname) : nullptr;
  dictionary_appendsym(d, ps_longname, r->longname ? r->longname : ps_);
  dictionary_appendsym(d, ps_shortname, r->shortname ? r->shortname : ps_);
  dictionary_appendsym(d, ps_scriptname, script ? script : ps_);
  dictionary_appendsym(d, ps_type, gensym(typeText(r->type)));
  dictionary_appendsym(d, ps_visibility, gensym(visibilityText(r->invisible)));
  if (r->type == kEnum) dictionary_appendatoms(d, ps_enumvals, (long)r->enum_count, r->enum_items);
  // The initial value is duplicated, so the dictionary does not share the array with the live
  // record.
  if (r->initial_enable && r->initial)
    dictionary_appendatomarray(d, ps_initial, reinterpret_cast<t_object *>(atomarray_duplicate(r->initial)));
  // Range and exponent are given for float, int and enum, not for blob and file. An enum's range
  // comes from its item count: four items give 0 to 3.
  if (r->type <= kEnum) {
    bool isEnum = r->type == kEnum;
    dictionary_appendfloat(d, ps_min, isEnum ? 0 : param_object_parameter_do_mmin_get(r));
    dictionary_appendfloat(d, ps_max, isEnum ? (double)(r->enum_count - 1) : param_object_parameter_do_mmax_get(r));
    dictionary_appendfloat(d, ps_exponent, r->exponent);
  }
  return d;
}

// Both outputs are optional. A name without an owned record gives -1 and leaves them unset; an
// owner without a box entry gives a null box.
t_zel_err providerGetInfo(t_paraminfoprovider *x, t_symbol *name, t_dictionary **out, t_object **boxout) {
  providerBind(x);
  t_param_object *r = ownedRecord(x->registry, name);
  if (!r) return -1;
  t_object *box = nullptr;
  object_obex_lookup(r->owner, ps_pound_B, &box);
  if (out) *out = describe(r, box);
  if (boxout) *boxout = box;
  return 0;
}

// Compares the current names with those of the previous call and then remembers the current ones.
// After a and b, a tree that now has b and c reports c as added and a as removed.
t_zel_err providerGetChanges(t_paraminfoprovider *x, long *addedcount, t_atom **added, long *removedcount,
                             t_atom **removed) {
  std::vector<t_symbol *> now;
  if (!currentNames(x, now) || !x->names) return -1;
  std::vector<t_symbol *> in, out;
  long oldcount = 0;
  t_symbol **oldkeys = nullptr;
  hashtab_getkeys(x->names, &oldcount, &oldkeys);
  // Nothing was stored, so every name is new and none can have been removed.
  if (oldcount == 0) {
    in = now;
  } else {
    // The current names go into a table so that both directions of the comparison are look-ups:
    // new names against the old table, old names against this one.
    t_hashtab *fresh = hashtab_new(0);
    for (t_symbol *s : now) hashtab_storelong(fresh, s, 1);
    long n = 0;
    t_symbol **keys = nullptr;
    hashtab_getkeys(fresh, &n, &keys);
    t_atom_long v = 0;
    for (long i = 0; i < n; ++i)
      if (hashtab_lookuplong(x->names, keys[i], &v) != 0) in.push_back(keys[i]);
    for (long i = 0; i < oldcount; ++i)
      if (hashtab_lookuplong(fresh, oldkeys[i], &v) != 0) out.push_back(oldkeys[i]);
    sysmem_freeptr(keys);
    hashtab_chuck(fresh);
  }
  sysmem_freeptr(oldkeys);
  t_zel_err e = 0;
  if (addedcount && added && symbolAtoms(in, addedcount, added) != 0) e = -4;
  if (removedcount && removed && symbolAtoms(out, removedcount, removed) != 0) e = -4;
  // Replaced last, once both lists have been worked out from the old names, so the next call
  // reports changes since this one.
  hashtab_clear(x->names);
  for (t_symbol *s : now) hashtab_storelong(x->names, s, 1);
  return e;
}

// ---- "param.api" ----

struct t_paramapi {
  t_object ob;
  void *outlet;
  t_symbol *name;
  t_object *patcher;
};

void *apiNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_paramapi *>(object_alloc(g_apibox));
  if (!x) return nullptr;
  if (argc > 0 && atom_gettype(argv) == atomtype_sym) x->name = atom_getsym(argv);
  // The symbol points at the patcher just while that patcher is making the box, so it has to be
  // read here and kept.
  x->patcher = ps_pound_P->s_thing;
  x->outlet = outlet_new(x, nullptr);
  if (!g_warned) {
    g_warned = true;
    warn("the param.api object is unsupported and subject to change.");
  }
  return x;
}

void parameter_api_free(t_paramapi *) {}

void apiGetInfo(t_paramapi *x, t_symbol *, long argc, t_atom *argv) {
  t_symbol *name = argc > 0 && atom_gettype(argv) == atomtype_sym ? atom_getsym(argv) : nullptr;
  // A name in the message wins over the box's own argument; with neither, the message does
  // nothing.
  if (!name || name == ps_) name = x->name;
  if (!name || name == ps_ || !x->patcher) return;
  t_object *hub = static_cast<t_object *>(object_method(x->patcher, ps_gethub));
  if (!hub) return;
  ParamApiInfo info{};
  method m = object_getmethod(hub, ps_api_getinfo);
  // The method is fetched first because a hub may not have it. A missing method or a nonzero
  // result ends the message without output.
  if (!m || (t_atom_long)(t_ptr_int)zel::invoke<void *>(m, hub, name, &info) != 0) return;
  t_dictionary *d = dictionary_new();
  if (!d) return;
  dictionary_appendstring(d, ps_longname, info.longname ? info.longname->s_name : "");
  dictionary_appendstring(d, ps_shortname, info.shortname ? info.shortname->s_name : "");
  // The type goes out as a number here, whereas describe gives it as a word.
  dictionary_appendlong(d, ps_type, info.type);
  dictionary_appendfloat(d, ps_min, info.min);
  dictionary_appendfloat(d, ps_max, info.max);
  t_symbol *registered = nullptr;
  // Receivers get the dictionary by name, so it needs one before it is sent. If registration
  // fails, d is freed here and nothing goes out.
  t_object *o = dictobj_register(reinterpret_cast<t_object *>(d), &registered);
  if (!o || !registered) {
    object_free(d);
    return;
  }
  t_atom a;
  atom_setsym(&a, registered);
  outlet_anything(x->outlet, ps_dictionary, 1, &a);
  // Released after the outlet call has returned. A receiver has to read or copy the dictionary
  // during that call, as the name stops being valid here.
  dictobj_unregister(o);
  object_free(o);
}

// ---- the functions ----

t_object *objectOf(t_object *box) {
  // Accepts a box or the object inside it: something without an inner object is returned as it is.
  if (!box) return nullptr;
  t_object *o = jbox_get_object(box);
  return o ? o : box;
}

t_param_object *apiRecord(t_object *box) {
  t_object *o = objectOf(box);
  t_object *r = o ? object_parameter_getparameter(o) : nullptr;
  if (!isRecord(r)) return nullptr;
  auto *p = reinterpret_cast<t_param_object *>(r);
  // Admits float, int and enum parameters whose bogus field is 0; blob and file parameters do not
  // count for the mapping functions.
  return p->type <= kEnum && p->bogus == 0 ? p : nullptr;
}

t_object *hubOf(t_object *patcher) {
  return patcher ? static_cast<t_object *>(object_method(patcher, ps_gethub)) : nullptr;
}

// The hub's record of that name among its parameters, or null.
t_param_object *namedRecord(t_object *patcher, t_symbol *name) {
  // Goes from the name to the box, then to its object and that object's record. Unlike apiRecord
  // it does not test type or bogus, and the record may lack an owner, so callers check that
  // themselves.
  t_object *box = parameter_api_box_fromparamname(patcher, name);
  t_object *o = objectOf(box);
  t_object *r = o ? object_parameter_getparameter(o) : nullptr;
  return isRecord(r) ? reinterpret_cast<t_param_object *>(r) : nullptr;
}

// True for an object that has the parameter_enable attribute switched off and declares a minimum
// and maximum. An object already enabled gives false.
bool canBecomeParameter(t_object *o) {
  return object_attr_get(o, ps_parameter_enable) && !object_attr_getlong(o, ps_parameter_enable) &&
         object_attr_get(o, ps_hashparameter_hasminmax) && object_attr_getlong(o, ps_hashparameter_hasminmax);
}

t_zel_err readValue(t_object *patcher, t_symbol *name, long *count, t_atom **atoms, bool normalised) {
  t_param_object *r = namedRecord(patcher, name);
  if (!r || !r->owner || !count || !atoms) return -1;
  double norm = 0, real = 0;
  // One call fills both the normalised and the real value, and the flag picks one. The atoms are
  // obtained after the read has worked, so a failed read leaves the caller's count and atoms as
  // they were.
  if (object_parameter_value_set(r->owner, 2, &norm, &real, 0) != KERR_NONE) return -1;
  char made = 0;
  if (atom_alloc(count, atoms, &made) != KERR_NONE) return -1;
  atom_setfloat(*atoms, normalised ? norm : real);
  *count = 1;
  return 0;
}

}  // namespace

void parameter_api_init() {
  // Makes repeated calls harmless. The symbols and the relay class are set up before the listener
  // class, because a listener needs them as soon as it binds.
  if (g_listener) return;
  g_valuemodified = ps_parameter_valuemodified;
  g_relaykey = ps__paramlistener_relay;
  g_relay = class_new("paramlistener_relay", nullptr, asMethod(relayFree), sizeof(t_listenerrelay), nullptr, 0);
  class_addmethod(g_relay, asMethod(relayNotify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, g_relay);
  g_parammodify = ps_param_modify;
  g_bogus = ps_parameter_bogus;
  t_class *c = class_new("paramlistener", asMethod(listenerNew), asMethod(listenerFree), sizeof(t_paramlistener),
                         nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(listenerNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(listenerGetValue), "getvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(listenerSetValue), "setvalue", atomtype_cant, 0);
  class_addmethod(c, asMethod(listenerSetSilent), "setvalue_silent", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_listener = c;

  c = class_new("paraminfoprovider", asMethod(providerNew), asMethod(providerFree), sizeof(t_paraminfoprovider),
                nullptr, atomtype_gimme, 0);
  class_addmethod(c, asMethod(providerNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(providerGetNames), "getnames", atomtype_cant, 0);
  class_addmethod(c, asMethod(providerGetInfo), "getinfo", atomtype_cant, 0);
  class_addmethod(c, asMethod(providerGetChanges), "getchanges", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_provider = c;

  c = class_new("param.api", asMethod(apiNew), asMethod(parameter_api_free), sizeof(t_paramapi), nullptr,
                atomtype_gimme, 0);
  class_addmethod(c, asMethod(apiGetInfo), "getinfo", atomtype_gimme, 0);
  class_register(ps_box, c);
  g_apibox = c;
}

// Returns -1 without a hub, a matching hub method or an info to fill; otherwise the hub's own
// result is passed on.
t_zel_err parameter_api_getinfo(t_object *patcher, t_symbol *name, ParamApiInfo *info) {
  t_object *hub = hubOf(patcher);
  method m = hub ? object_getmethod(hub, ps_api_getinfo) : nullptr;
  if (!m || !info) return -1;
  return (t_zel_err)(t_ptr_int)zel::invoke<void *>(m, hub, name, info);
}

long parameter_api_verify_paramname(t_object *patcher, t_symbol *name) {
  t_object *hub = hubOf(patcher);
  return hub ? (long)(t_ptr_int)object_method(hub, ps_api_verify_paramname, name) : 0;
}

t_object *parameter_api_box_fromparamname(t_object *patcher, t_symbol *name) {
  t_object *hub = hubOf(patcher);
  return hub && name ? static_cast<t_object *>(object_method(hub, ps_api_box_fromparamname, name)) : nullptr;
}

t_zel_err parameter_api_setvalue(t_object *patcher, t_symbol *name, long count, t_atom *atoms) {
  t_param_object *r = namedRecord(patcher, name);
  if (!r || !r->owner || count < 1 || !atoms) return -1;
  double v = atom_getfloat(atoms);
  // Rounds to the nearest whole number: the cast cuts towards zero, so the half is subtracted for
  // negative values. It is just under a half so that 0.49999999999999994 does not become 1.
  double whole = (double)(t_atom_long)(v + (v < 0 ? -0.49999999999999994 : 0.49999999999999994));
  // Removes tiny float errors and leaves real fractions alone: 2.99999999 becomes 3, while 2.5 is
  // half away from its whole number and stays.
  if (std::fabs(whole - v) < 1.1920928955078125e-7) v = whole;
  double norm = 0;
  object_parameter_value_set(r->owner, 1, &norm, &v, 0);
  return 0;
}

t_zel_err parameter_api_getvalue(t_object *patcher, t_symbol *name, long *count, t_atom **atoms) {
  return readValue(patcher, name, count, atoms, false);
}

t_zel_err parameter_api_getnormalizedvalue(t_object *patcher, t_symbol *name, long *count, t_atom **atoms) {
  return readValue(patcher, name, count, atoms, true);
}

long parameter_api_objectisparameter(t_object *patcher, t_object *box) {
  return patcher && box && apiRecord(box) ? 1 : 0;
}

long parameter_api_objectismappable(t_object *patcher, t_object *box, long allowenable) {
  t_object *o = objectOf(box);
  if (!o) return 0;
  // Starts at 1, so an object without the entry counts as mappable. A stored 0 overrules
  // everything that follows, even for a working parameter.
  t_atom_long mappable = 1;
  if (object_obex_lookuplong(o, ps_parameter_mappable, &mappable) == KERR_NONE && mappable == 0) return 0;
  if (patcher && apiRecord(box)) return 1;
  // With allowenable set, an object that is no parameter yet but could be switched on is accepted
  // too.
  return allowenable && canBecomeParameter(o) ? 1 : 0;
}

// Gives 0 for an object that is no parameter and cannot become one, 1 for a parameter without a
// visible enable attribute, 2 for one that could be enabled, and 3 for an enabled one whose
// attribute is visible.
long parameter_api_getparameterenablestate(t_object *, t_object *box) {
  t_object *o = objectOf(box);
  if (!o) return 0;
  if (apiRecord(box))
    return !object_attr_get(o, ps_parameter_enable) || object_attr_getinvisible(o, ps_parameter_enable) ? 1 : 3;
  return canBecomeParameter(o) ? 2 : 0;
}

// Gives the long name, the one the registry and the mapping functions look up, or null when the
// box has no suitable record.
t_symbol *parameter_api_getparamname(t_object *patcher, t_object *box) {
  t_param_object *r = patcher && box ? apiRecord(box) : nullptr;
  return r ? r->longname : nullptr;
}

}  // namespace zel::parameters
