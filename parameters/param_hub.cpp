// The parameter hub: the registry of a patcher tree's records, the hub's
// life (made on demand for the hub holder, sub-hubs removed once), its
// reactions to notifications, and gathering and swapping of the sets that
// give records their order and host indexes.

#include "parameters/param_hub_internal.h"
#include "parameters/mapping/parameter_map.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <new>
#include <vector>

#include "parameters/param_banks_internal.h"
#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/host/jpatcher.h"
#include "zel/atom.h"
#include "zel/attribute.h"
#include <cstddef>
#include "zel/class.h"
#include "zel/class_registration.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/post.h"
#include "zel/sched.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::parameters {
namespace {

// Null until param_hub_init() has registered the class; param_hub_cast then refuses every object,
// and no hub is made.
t_class *g_hubclass = nullptr;

// The quotation marks are part of the name. parameter_get_hub_for_patcher registers under the same
// literal, and a registry filed under any other spelling would not be found.
t_symbol *spaceName() { return gensym("\"parameter\""); }

// Guards the casts from t_object to t_param_object: notifications and tables deliver plain
// objects, and only the exact record class may be cast.
bool isRecord(void *x) { return x && object_class(x) == param_object_class(); }
// Only bogus values 2 and 3 count as deleted. param_hub_automatable and hasParameters ask for 0,
// so a record with the value 1 is neither usable there nor pruned.
bool deleted(const t_param_object *r) { return r->bogus == 2 || r->bogus == 3; }

t_object *patcherOf(t_object *x) {
  t_object *p = nullptr;
  if (x) object_obex_lookup(x, ps_pound_P, &p);
  return p;
}

// Copes with a half-made table, whose missing arrays are still null, which is what lets newTable
// call it after a failed allocation.
void freeTable(ChangeTable *t) {
  if (!t) return;
  sysmem_freeptr(t->slots);
  sysmem_freeptr(t->owner);
  sysmem_freeptr(t);
}

// Makes a table with one slot per record. The owner at position i is the record to which
// param_hub_gather gives changeslot i, so both must use the same order. No records gives a valid
// table with capacity 0; null means memory failed.
ChangeTable *newTable(const std::vector<t_param_object *> &all) {
  const auto n = (t_atom_long)all.size();
  auto *t = static_cast<ChangeTable *>(sysmem_newptrclear(sizeof(ChangeTable)));
  if (!t) return nullptr;
  t->capacity = n;
  if (n > 0) {
    t->slots = static_cast<ChangeSlot *>(sysmem_newptrclear(n * (t_ptr_size)sizeof(ChangeSlot)));
    t->owner = static_cast<t_param_object **>(sysmem_newptrclear(n * (t_ptr_size)sizeof(void *)));
    if (!t->slots || !t->owner) {
      freeTable(t);
      return nullptr;
    }
    std::copy(all.begin(), all.end(), t->owner);
  }
  return t;
}

// ---- the name index of a set's list ----

void dropNames(ParamSet *s) {
  // The index is derived from the list alone, so dropping it loses nothing: namesOf builds it
  // again on the next look-up.
  delete s->names;
  s->names = nullptr;
}

// Builds the index in one pass when the list has none; null when memory
// fails, and callers then read the list itself. The first record listed
// under a name is the one found, as a walk of the list finds it.
ParamNameIndex *namesOf(ParamSet *s) {
  if (s->names || !s->list) return s->names;
  auto *index = new (std::nothrow) ParamNameIndex;
  if (!index) return nullptr;
  try {
    for (t_param_object *r : param_hub_items(s->list)) {
      if (!r) continue;
      // emplace leaves an existing entry alone, which is how the first of two records with the
      // same name stays the one found.
      index->byName.emplace(r->longname, r);
      // Remembers the name each record was filed under, since the record's own long name may have
      // changed by the time it has to be removed.
      index->byRecord.emplace(r, r->longname);
    }
  } catch (const std::bad_alloc &) {
    // A partly filled index would report listed records as missing, so it is thrown away.
    delete index;
    return nullptr;
  }
  s->names = index;
  return index;
}

// Finds the entry by the name the record was filed under, not by its present one. Without an index
// there is nothing to do.
void nameRemove(ParamSet *s, t_param_object *r) {
  if (!s->names) return;
  auto at = s->names->byRecord.find(r);
  if (at == s->names->byRecord.end()) return;
  auto named = s->names->byName.find(at->second);
  // Another record may have taken the name over since, and its entry has to stay.
  if (named != s->names->byName.end() && named->second == r) s->names->byName.erase(named);
  s->names->byRecord.erase(at);
}

// Files a listed record under its current long name, moving it from the
// name it went in under.
void nameAdd(ParamSet *s, t_param_object *r) {
  if (!s->names) return;
  nameRemove(s, r);
  try {
    // Replaces whoever held the name, unlike the first build in namesOf, because a record being
    // filed now is the one that should be found.
    s->names->byName[r->longname] = r;
    s->names->byRecord[r] = r->longname;
  } catch (const std::bad_alloc &) {
    // One of the two maps may have been changed and the other not, so the whole index goes and is
    // rebuilt later.
    dropNames(s);
  }
}

// Asks the index when there is one and walks the list otherwise, so a lack of memory makes this
// slower but does not change the answer.
bool listed(ParamSet *s, t_param_object *r) {
  if (ParamNameIndex *index = namesOf(s)) return index->byRecord.count(r) != 0;
  return s->list && linklist_objptr2index(s->list, r) >= 0;
}

// Compares pointers, which is enough because symbols are interned: equal names are the same
// symbol.
long namedAs(void *item, void *name) { return static_cast<t_param_object *>(item)->longname == name; }

long orderAtLeast(void *item, void *record) {
  return static_cast<t_param_object *>(item)->order >= static_cast<t_param_object *>(record)->order;
}

// Puts the record before the first listed one of an order at least its own.
// Records mostly share one order, so the ends answer without a walk.
void insertByOrder(t_linklist *list, t_param_object *r) {
  // Orders 0, 0, 5 show the three cases: a record of order 7 is appended, one of order 0 goes to
  // the front, and one of order 5 is placed before the 5 after a walk.
  void *first = linklist_getindex(list, 0), *last = nullptr;
  linklist_last(list, &last);
  if (!first || static_cast<t_param_object *>(last)->order < r->order) {
    linklist_append(list, r);
  } else if (static_cast<t_param_object *>(first)->order >= r->order) {
    linklist_insertindex(list, r, 0);
  } else {
    void *at = nullptr;
    // The walk is sure to find a place: the first test has shown that the last record's order is
    // not below that of the new one.
    linklist_findfirst(list, &at, orderAtLeast, r);
    linklist_insertbeforeobjptr(list, r, at);
  }
}

// Empties a set for reuse. Detaching is not done here, so detachData has to run first, while the
// list and tables still say which objects the hub is attached to.
void freeData(t_param_hub *, ParamSet *s) {
  // The registry holds the records; a list only points at them.
  if (s->list) linklist_chuck(s->list);
  s->list = nullptr;
  dropNames(s);
  sysmem_freeptr(s->indexed);
  sysmem_freeptr(s->remotes);
  sysmem_freeptr(s->modulators);
  s->indexed = nullptr;
  s->remotes = s->modulators = nullptr;
  if (s->filerefs) hashtab_chuck(s->filerefs);
  if (s->filereflist) linklist_chuck(s->filereflist);
  s->filerefs = nullptr;
  s->filereflist = nullptr;
  // -1 means not gathered, as opposed to 0 for gathered and empty. hasGathered and
  // param_hub_ensure rely on the difference, and counting loops simply do not run.
  s->indexedcount = s->remotecount = s->modulatorcount = s->filecount = -1;
  s->attached = 0;
}

// Pointers sorted by address, for membership tests without a hash set (a
// gather of thousands of records would allocate a node per record).
using SortedObjects = std::vector<t_object *>;

// Needs a vector sorted by address; param_hub_swap_data sorts both the ones it passes.
bool sortedHas(const SortedObjects &v, t_object *o) { return std::binary_search(v.begin(), v.end(), o); }

// Detaches the hub from the set's objects, all but those kept (listed again
// by the set that replaces this one).
// `items` is the set's list when the caller has read it already.
void detachData(t_param_hub *x, ParamSet *s, const SortedObjects *kept = nullptr,
                const std::vector<t_object *> *items = nullptr) {
  if (!s) return;
  if (s->list) {
    // Objects that are already gone are skipped, as are the kept ones, whose attachment carries
    // over to the next set.
    for (t_object *r : items ? *items : param_hub_items<t_object>(s->list)) {
      if (r && (!kept || !sortedHas(*kept, r)) && !object_isnogood(r)) object_detach_byptr(x, r);
    }
  }
  for (t_atom_long i = 0; i < s->remotecount; ++i)
    if (s->remotes[i] && !object_isnogood(s->remotes[i])) object_detach_byptr(x, s->remotes[i]);
  for (t_atom_long i = 0; i < s->modulatorcount; ++i)
    if (s->modulators[i] && !object_isnogood(s->modulators[i])) object_detach_byptr(x, s->modulators[i]);
  s->attached = 0;
}

// Gives the set that readers do not see. With no current set this is sets[0], so the first gather
// fills that one.
ParamSet *spare(t_param_hub *x) {
  ParamSet *c = param_hub_current(x);
  return c == &x->sets[0] ? &x->sets[1] : &x->sets[0];
}

// The release store pairs with the acquire load in param_hub_current: a thread that sees the new
// pointer also sees what was written to the set before it was published.
void publish(t_param_hub *x, ParamSet *s) { __atomic_store_n(&x->current, s, __ATOMIC_RELEASE); }

void notifyModify(t_param_hub *x, t_param_object *r, t_symbol *name, t_object *attr) {
  // Lives on the stack, so a client of the notification has to copy what it needs before it
  // returns.
  void *rec[3] = {r, name, attr};
  object_notify(x, ps_param_modify, rec);
}

// Takes a record out of every table the host's threads may read.
void forgetRecord(t_param_hub *x, t_param_object *r) {
  // The entries below are set to null rather than closed up, because the other records' index and
  // changeslot are positions in these arrays and have to stay true.
  systhread_mutex_lock(x->mutex);
  for (ChangeTable *t : x->tables) {
    if (!t) continue;
    for (t_atom_long i = 0; i < t->capacity; ++i) {
      if (t->slots[i].param == r) {
        t->slots[i].param = nullptr;
        // Keeps the table's count in step with the slots that still name a record.
        --t->count;
      }
      if (t->owner[i] == r) t->owner[i] = nullptr;
    }
  }
  // Covers both sets, since the spare one may have been gathered and be waiting for its swap with
  // this record in it.
  for (ParamSet &s : x->sets) {
    for (t_atom_long i = 0; i < s.indexedcount && s.indexed; ++i)
      if (s.indexed[i] == r) s.indexed[i] = nullptr;
    if (s.list) linklist_chuckobject(s.list, r);
    nameRemove(&s, r);
    if (s.filerefs && r->longname) {
      t_object *held = nullptr;
      // The name may by now refer to another record, so the entry goes only if it holds this one.
      if (hashtab_lookup(s.filerefs, r->longname, &held) == 0 && held == &r->ob) hashtab_chuckkey(s.filerefs, r->longname);
    }
    if (s.filereflist) linklist_chuckobject(s.filereflist, r);
  }
  systhread_mutex_unlock(x->mutex);
  if (x->focused == r) x->focused = nullptr;
}

// Blanks the entry and leaves the counts alone, so the remaining objects keep the index they were
// told in param_hub_swap_data.
void clearRemoteSlot(t_param_hub *x, t_object *sender) {
  ParamSet *s = param_hub_current(x);
  if (!s) return;
  for (t_atom_long i = 0; i < s->remotecount; ++i)
    if (s->remotes[i] == sender) s->remotes[i] = nullptr;
  for (t_atom_long i = 0; i < s->modulatorcount; ++i)
    if (s->modulators[i] == sender) s->modulators[i] = nullptr;
}

// Substitutes old by new in the list and the indexed array.
void substituteIn(ParamSet *s, t_param_object *old, t_param_object *made) {
  linklist_substitute(s->list, old, made);
  nameRemove(s, old);
  nameAdd(s, made);
  for (t_atom_long i = 0; i < s->indexedcount && s->indexed; ++i) {
    if (s->indexed[i] == old) {
      s->indexed[i] = made;
      made->index = i;
    }
  }
  // Covers a hub whose indexed array does not hold the old record: the new one then still inherits
  // its host index.
  if (made->index < 0 && old->index >= 0) made->index = old->index;
}

// Enters a record in the current set after it was filed in the registry, attaches the hub to it
// and tells the hub's clients. A record whose name is taken by another one replaces it in place
// instead of being inserted.
void addParameter(t_param_hub *x, t_param_object *r) {
  // A hub that has not gathered yet starts with an empty sets[0]. Its indexedcount stays -1, so
  // param_hub_ensure still sees that a gather is due.
  if (!param_hub_current(x)) publish(x, &x->sets[0]);
  ParamSet *s = param_hub_current(x);
  if (!s->list) s->list = linklist_new();
  if (!s->list) return;
  // A listed record filed again (renamed, or loaded twice) stays where it is.
  if (listed(s, r)) {
    nameAdd(s, r);
    object_attach_byptr_register(x, r, ps_nobox);
    return;
  }
  if (t_param_object *same = param_hub_named(s, r->longname)) {
    // Reports a clash with a live record, but the replacement goes ahead all the same.
    if (!deleted(same)) error("attempting to replace a non-bogus object in param_hub_add_parameter!");
    systhread_mutex_lock(x->mutex);
    substituteIn(s, same, r);
    systhread_mutex_unlock(x->mutex);
  } else {
    insertByOrder(s->list, r);
    nameAdd(s, r);
  }
  // Without this the hub would not hear of the record's changes or its end, and hubNotify keeps
  // the tables right from exactly those messages.
  object_attach_byptr_register(x, r, ps_nobox);
  object_notify(x, ps_param_add, r);
}

// Removes a deleted record from the current set and then from the registry. Live records and null
// are left alone, so it can be called on any record.
void doprune(t_param_hub *x, t_param_object *r) {
  if (!r || !deleted(r)) return;
  ParamSet *s = param_hub_current(x);
  systhread_mutex_lock(x->mutex);
  if (s && s->list) linklist_chuckobject(s->list, r);
  if (s) nameRemove(s, r);
  // Checks that the slot really holds this record, as its index may date from an earlier set and
  // the slot may belong to another one by now.
  if (s && s->indexed && r->index >= 0 && r->index < s->indexedcount && s->indexed[r->index] == r)
    s->indexed[r->index] = nullptr;
  systhread_mutex_unlock(x->mutex);
  t_hashtab *h = param_hub_registry(x->patcher);
  t_object *held = nullptr;
  // A new record may have been filed under the same name meanwhile; its entry must survive.
  if (h && r->longname && hashtab_lookup(h, r->longname, &held) == 0 && held == &r->ob) {
    // Comes before the unfiling, which lets go of the registry's hold: the record may end there
    // and is not touched afterwards.
    r->registryname = ps_;
    param_hub_unfile(x->patcher, r->longname);
  }
}

// Prunes the one record of that name, or all deleted ones when the name is null or empty.
void prunename(t_param_hub *x, t_symbol *name) {
  t_hashtab *h = param_hub_registry(x->patcher);
  if (!h) return;
  if (name && name != ps_) {
    t_object *r = nullptr;
    if (hashtab_lookup(h, name, &r) == 0 && isRecord(r)) doprune(x, reinterpret_cast<t_param_object *>(r));
    return;
  }
  // Walks a copy of the values, because doprune takes entries out of the registry during the loop.
  t_linklist *all = hashtab_tolinklist(h, nullptr);
  if (!all) return;
  for (t_param_object *r : param_hub_items<t_param_object>(all)) {
    if (r && deleted(r)) doprune(x, r);
  }
  linklist_chuck(all);
}

// Takes apart a patcher's registry: its obex entry, its registration, the reverse table and the
// holds on the records. The hub may be null.
void deleteHash(t_object *patcher, t_object *hub) {
  t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
  // Looked up before anything is removed, since the registry is found through its registration and
  // could not be reached after object_unregister.
  t_hashtab *h = param_hub_registry(patcher);
  if (t_hashtab *store = object_obex_get(patcher)) hashtab_chuckkey(store, ps__parameter_hash);
  if (!h) return;
  if (hub) object_detach_byptr(hub, h);
  object_unregister(h);
  if (name->s_thing) {
    hashtab_chuck(reinterpret_cast<t_hashtab *>(name->s_thing));
    name->s_thing = nullptr;
  }
  // Each record filed keeps one hold of the registry's; a deleted one ends here.
  t_linklist *all = hashtab_tolinklist(h, nullptr);
  // The table goes before the records are released, so it never holds a pointer to a record that
  // has ended. The list made just above keeps the pointers for the loop.
  hashtab_chuck(h);
  for (t_object *r : param_hub_items<t_object>(all)) object_release(r);
  if (all) linklist_chuck(all);
}

// Visits one patcher during highlander's walk. The holder itself and any patcher that holds its
// own hub are left alone; otherwise the registry goes first and the hub after it.
long deleteSubHub(t_object *patcher, void *arg) {
  if (patcher == static_cast<t_object *>(arg) || jpatcher_get_hubholder(patcher) == patcher) return 0;
  t_object *hub = nullptr;
  if (object_obex_lookup(patcher, ps__parameter_hub, &hub) != 0 || !hub) return 0;
  deleteHash(patcher, hub);
  // Removed before the hub is freed, so that a look-up during the freeing cannot return it.
  if (t_hashtab *store = object_obex_get(patcher)) hashtab_chuckkey(store, ps__parameter_hub);
  object_free(hub);
  return 0;
}

// Leaves one hub for the whole tree by removing those of the sub-patchers. The flag is set even
// when this hub's patcher is not the holder, in which case nothing is removed.
void highlander(t_param_hub *x) {
  x->highlander = 1;
  if (!x->patcher || jpatcher_get_hubholder(x->patcher) != x->patcher) return;
  t_object *stopped = nullptr;
  jpatcher_traverse_flags(x->patcher, deleteSubHub, x->patcher, &stopped, 0);
}

// Gives highlander the argument list that a deferred call passes.
void highlanderDeferred(t_param_hub *x, t_symbol *, short, t_atom *) { highlander(x); }

struct RemoteWalk {
  t_param_hub *hub;
  t_linklist *list;
  bool direct;  // only objects that lie directly in the hub's patcher
};

long lastindexOf(t_object *o) { return o ? (long)object_attr_getlong(o, ps_lastindex) : 0; }

// Nonzero when a may stand before b, equal values included, in the same manner as
// param_hub_param_sort_byorder.
long sortByLastindex(void *a, void *b) { return lastindexOf((t_object *)a) <= lastindexOf((t_object *)b); }

// Fills the set's table of remote objects (kind 0) or modulators (any other kind), sorted by their
// last index. The count stays 0 if memory fails, so it never promises entries that are not there.
void gatherRemotelike(t_param_hub *x, ParamSet *s, long pupdate, int kind) {
  t_object ***table = kind ? &s->modulators : &s->remotes;
  t_atom_long *count = kind ? &s->modulatorcount : &s->remotecount;
  *count = 0;
  t_object *registered = nullptr;
  object_obex_lookup(x->patcher, gensym(kind ? "_modulate_hash" : "_remote_hash"), &registered);
  auto *h = reinterpret_cast<t_hashtab *>(registered);
  t_linklist *list = linklist_new();
  if (!list) return;
  // The list only refers to the objects and must not free them when it is thrown away.
  linklist_flags(list, ownflag_reference);
  ParamSet *c = param_hub_current(x);
  t_object **ctable = c ? (kind ? c->modulators : c->remotes) : nullptr;
  t_atom_long ccount = c ? (kind ? c->modulatorcount : c->remotecount) : 0;
  // In a partial update, objects directly in the hub's patcher come from the current table and the
  // others from the registered ones. One newly added to the hub's own patcher thus stays out until
  // a full gather.
  if (pupdate && ctable) {
    for (t_atom_long i = 0; i < ccount; ++i)
      if (ctable[i] && patcherOf(ctable[i]) == x->patcher) linklist_append(list, ctable[i]);
    if (h) {
      t_linklist *all = hashtab_tolinklist(h, nullptr);
      for (t_object *o : param_hub_items<t_object>(all ? all : nullptr)) {
        if (o && patcherOf(o) != x->patcher) linklist_append(list, o);
      }
      if (all) linklist_chuck(all);
    }
  } else if (h) {
    t_linklist *all = hashtab_tolinklist(h, nullptr);
    for (t_object *o : param_hub_items<t_object>(all)) linklist_append(list, o);
    if (all) linklist_chuck(all);
  }
  linklist_sort(list, sortByLastindex);
  t_atom_long n = linklist_getsize(list);
  if (n > 0) {
    *table = static_cast<t_object **>(sysmem_newptrclear(n * (t_ptr_size)sizeof(t_object *)));
    if (*table) {
      linklist_makearray(list, reinterpret_cast<void **>(*table), (long)n);
      *count = n;
    }
  }
  linklist_chuck(list);
}

// Handles what the hub hears from its records, registry, patcher, windows and remote objects. The
// sender is checked against the hub's own pointers or its class before it is used, since one
// method serves all of them.
void *hubNotify(t_param_hub *x, t_symbol *, t_symbol *msg, t_object *sender, void *data) {
  if (msg == ps_attr_modified && isRecord(sender)) {
    auto *r = reinterpret_cast<t_param_object *>(sender);
    auto *attr = static_cast<t_object *>(data);
    t_symbol *name = attr ? static_cast<t_symbol *>(object_method(attr, ps_getname)) : nullptr;
    if (!name) return nullptr;
    if (name == ps_parameter_treloval) {
      // A value set from the Trelo side only updates the stored values; clients get no modify
      // message from here.
      param_hub_update_values_for_param(x, r);
      return nullptr;
    }
    if (name == ps_parameter_zelval) return nullptr;
    if (name == ps_parameter_longname) {
      // Both sets may have an index with the old name in it. Sets without an index need nothing,
      // as theirs will be built from the current names.
      for (ParamSet &each : x->sets)
        if (each.names && each.names->byRecord.count(r)) nameAdd(&each, r);
    } else if (name == ps_parameter_order) {
      param_hub_sort_current(x);
    } else if (name == ps_parameter_bogus) {
      // A record whose state has changed must not keep the focus.
      if (x->focused == r) param_hub_clear_focus(x);
      // Notes the name while deletions are being logged; pruneDeletions looks at the record again
      // later and decides then.
      if (x->deletions && r->longname) hashtab_storelong(x->deletions, r->longname, 1);
    } else if (name == ps_valueof) {
      // Queues the blob work only for a change made by the user side: not while a bracket is open,
      // a state is being applied or a blob is being written back, and only with a plug-in device
      // to receive it.
      if (param_hub_bloblike(r) && !param_hub_in_bracket(x) && !param_hub_applying(x) && r->notify_on_set &&
          x->plugdevice && !x->blobapply)
        qelem_set(x->blobqelem);
    }
    notifyModify(x, r, name, attr);
  } else if (msg == ps_hashtab_entry_new) {
    // The message data is the name just filed, so the record itself has to be fetched from the
    // registry. The sender test keeps out tables other than this hub's.
    t_hashtab *h = param_hub_registry(x->patcher);
    t_object *r = nullptr;
    if (h && sender == reinterpret_cast<t_object *>(h) && hashtab_lookup(h, static_cast<t_symbol *>(data), &r) == 0 && isRecord(r))
      addParameter(x, reinterpret_cast<t_param_object *>(r));
  } else if (msg == ps_hashtab_entry_free) {
    t_hashtab *h = param_hub_registry(x->patcher);
    t_object *r = nullptr;
    if (h && sender == reinterpret_cast<t_object *>(h) && hashtab_lookup(h, static_cast<t_symbol *>(data), &r) == 0 && isRecord(r)) {
      // The name is looked up and the client told while the entry can still be found; the lists
      // themselves are cleaned by doprune or forgetRecord.
      object_detach_byptr(x, r);
      object_notify(x, ps_param_remove, r);
    }
  } else if (msg == ps_pupdate && sender == x->patcher && sender) {
    param_hub_gather(x, 1);
    // With a plug-in device the new set is left waiting, and the swap comes through the "swap"
    // method instead.
    if (!x->plugdevice) param_hub_swap_data(x);
  } else if (msg == ps_loadbang_start && sender == x->patcher && sender) {
    // A hub made during a load clears the sub-hubs here; one made outside a load has the flag set
    // already and is passed over.
    if (!x->highlander) highlander(x);
  } else if (msg == ps_bankschanged && sender && sender == x->bankswindow) {
    param_banks_editbank_direct(&x->ob, nullptr, static_cast<const t_param_bank *>(data));
  } else if (msg == ps_free) {
    if (sender == x->patcher && sender) {
      if (jpatcher_get_hubholder(sender) == sender) x->holderfreed = 1;
      object_detach_byptr(x, sender);
      deleteHash(sender, &x->ob);
      // Comes after the registry is gone. With a null patcher, param_hub_registry answers null and
      // later calls find no registry to work on.
      x->patcher = nullptr;
    } else if (sender && (sender == x->window || sender == x->bankswindow)) {
      object_detach_byptr(x, sender);
      if (sender == x->window) x->window = nullptr;
      if (sender == x->bankswindow) x->bankswindow = nullptr;
    } else if (isRecord(sender)) {
      auto *r = reinterpret_cast<t_param_object *>(sender);
      object_detach_byptr(x, sender);
      // The record is about to end, so every raw pointer to it has to be cleared before clients
      // are told.
      forgetRecord(x, r);
      object_notify(x, ps_param_remove, r);
    } else if (sender && (object_classname(sender) == ps_trelo_remote_tilde ||
                          object_classname(sender) == ps_trelo_modulate_tilde)) {
      object_detach_byptr(x, sender);
      clearRemoteSlot(x, sender);
    }
  }
  return nullptr;
}

void *hubNew(t_symbol *, long argc, t_atom *argv);

// Releases the hub in a fixed order: the window, the attachments, the sets, the queues, and last
// the tables with their mutex.
void hubFree(t_param_hub *x) {
  if (x->window) object_free(x->window);
  x->window = nullptr;
  if (x->patcher) object_detach_byptr(x, x->patcher);
  ParamSet *c = param_hub_current(x);
  // Detaching reads the lists and tables, so it has to come before freeData empties them.
  if (c) detachData(x, c);
  // Readers of the current set get null from here on instead of a set that is being freed.
  publish(x, nullptr);
  for (ParamSet &s : x->sets) freeData(x, &s);
  if (x->deletions) hashtab_chuck(x->deletions);
  param_hub_free_saved(x);
  if (x->blobqelem) qelem_free(x->blobqelem);
  if (x->valueqelem) qelem_free(x->valueqelem);
  param_banks_free(&x->ob);
  if (x->mutex) {
    // Waits for a thread that is still inside the tables; once they are null, the mutex is
    // unlocked and then freed.
    systhread_mutex_lock(x->mutex);
    freeTable(x->tables[0]);
    freeTable(x->tables[1]);
    x->tables[0] = x->tables[1] = x->write = nullptr;
    systhread_mutex_unlock(x->mutex);
    systhread_mutex_free(x->mutex);
  }
  param_hub_free_host(x);
}

long hasGathered(t_param_hub *x) {
  ParamSet *s = param_hub_current(x);
  return s && s->indexedcount >= 0;
}

// Counts only records whose bogus value is 0, so a hub with nothing but deleted records answers 0.
long hasParameters(t_param_hub *x) {
  ParamSet *s = param_hub_current(x);
  for (t_param_object *r : param_hub_items<t_param_object>(s && s->list ? s->list : nullptr)) {
    if (r && r->bogus == 0) return 1;
  }
  return 0;
}

t_object *getOwner(t_param_hub *x) { return x->patcher; }

t_scheduler *getScheduler(t_param_hub *x) { return x->patcher ? scheduler_fromobject(x->patcher) : nullptr; }

// Searches the host-indexed records only, so a stored-only or hidden parameter is not found.
// Returns 0 with the record in out, or -1 with out set to null.
long getNamedParameter(t_param_hub *x, t_symbol *name, t_param_object **out) {
  if (out) *out = nullptr;
  ParamSet *s = param_hub_current(x);
  if (!s || !out) return -1;
  for (t_atom_long i = 0; i < s->indexedcount && s->indexed; ++i)
    if (s->indexed[i] && s->indexed[i]->longname == name) {
      *out = s->indexed[i];
      return 0;
    }
  return -1;
}

void gatherMethod(t_param_hub *x, long pupdate) { param_hub_gather(x, pupdate); }
void swapMethod(t_param_hub *x) { param_hub_swap_data(x); }

// Reads the list afresh from the registry instead of replacing one entry, so the new record has to
// be filed there first. The host index then passes from the old record to the new one.
void substituteCurdata(t_param_hub *x, t_param_object *old, t_param_object *made) {
  ParamSet *s = param_hub_current(x);
  t_hashtab *h = param_hub_registry(x->patcher);
  if (!s || !s->list || !h || !old || !made) return;
  systhread_mutex_lock(x->mutex);
  linklist_chuck(s->list);
  s->list = hashtab_tolinklist(h, nullptr);
  // The index describes the list that was just thrown away.
  dropNames(s);
  if (s->list) linklist_sort(s->list, param_hub_param_sort_byorder);
  for (t_atom_long i = 0; i < s->indexedcount && s->indexed; ++i) {
    if (s->indexed[i] == old) {
      s->indexed[i] = made;
      made->index = i;
      break;
    }
  }
  systhread_mutex_unlock(x->mutex);
}

// Starts collecting the names of records whose bogus state changes; hubNotify adds them while the
// table exists. A second call keeps the names gathered so far.
void logDeletions(t_param_hub *x) {
  if (!x->deletions) x->deletions = hashtab_new(0);
}

// Ends the logging begun by logDeletions. Each name is looked up again, and doprune leaves a
// record that is no longer marked as deleted, so a parameter brought back in between survives.
void pruneDeletions(t_param_hub *x) {
  if (!x->deletions) return;
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(x->deletions, &count, &keys);
  for (long i = 0; i < count; ++i) prunename(x, keys[i]);
  sysmem_freeptr(keys);
  hashtab_chuck(x->deletions);
  x->deletions = nullptr;
}

long bogusifyPatcher(t_object *patcher, void *) {
  for (t_object *box = jpatcher_get_firstobject(patcher); box; box = jbox_get_nextobject(box)) {
    t_object *o = jbox_get_object(box);
    t_object *r = nullptr;
    if (!o || object_obex_lookup(o, ps__parameter, &r) != 0 || !isRecord(r)) continue;
    param_object_bogusify(reinterpret_cast<t_param_object *>(r));
    // Cuts the owner's link to its record, so object_parameter_getparameter no longer finds one
    // and the next walk passes this object over.
    if (t_hashtab *store = object_obex_get(o)) hashtab_chuckkey(store, ps__parameter);
  }
  return 0;
}

// Runs bogusifyPatcher over the patcher and those below it. The hub itself is not used, and the
// result is null in every case.
void *bogusify(t_param_hub *, t_object *patcher) {
  if (!patcher) return nullptr;
  t_object *stopped = nullptr;
  jpatcher_traverse_flags(patcher, bogusifyPatcher, nullptr, &stopped, 0);
  return nullptr;
}

// Sorts first, then runs an empty restore bracket, and then gathers in full and swaps, so the new
// indexes are given after the restore is over.
void quicksetup(t_param_hub *x) {
  param_hub_sort_current(x);
  object_method(x, ps_beginrestore);
  object_method(x, ps_endrestore);
  param_hub_gather(x, 0);
  param_hub_swap_data(x);
}

}  // namespace

// The checked way from a plain object to a hub: null, an object of another class or a missing hub
// class all give null.
t_param_hub *param_hub_cast(t_object *hub) {
  return hub && g_hubclass && object_class(hub) == g_hubclass ? reinterpret_cast<t_param_hub *>(hub) : nullptr;
}

t_class *param_hub_class() { return g_hubclass; }

ParamSet *param_hub_current(t_param_hub *x) { return __atomic_load_n(&x->current, __ATOMIC_ACQUIRE); }

// Gives each patcher a name of its own, built from its address. The symbol has two uses: the
// registry is registered under it, and its s_thing holds the reverse table.
t_symbol *param_object_patcher_to_hashtab_name(t_object *patcher) {
  if (!patcher) return ps_;
  // The name follows from the address alone, so the last one asked for is
  // kept: a load asks for its holder's name several times per record.
  thread_local t_object *lastPatcher = nullptr;
  thread_local t_symbol *lastName = nullptr;
  if (patcher == lastPatcher) return lastName;
  char text[64];
  std::snprintf(text, sizeof text, "__parameter_%p", static_cast<void *>(patcher));
  lastName = gensym(text);
  lastPatcher = patcher;
  return lastName;
}

// Null when the patcher is null or has no registry, which callers have to test for.
t_hashtab *param_hub_registry(t_object *patcher) {
  if (!patcher) return nullptr;
  void *h = object_findregistered(spaceName(), param_object_patcher_to_hashtab_name(patcher));
  return h ? static_cast<t_hashtab *>(h) : nullptr;
}

void param_hub_file(t_object *patcher, t_symbol *name, t_param_object *r) {
  t_hashtab *h = param_hub_registry(patcher), *rev = param_hub_reverse(patcher);
  if (h) {
    // One hold per filed record, given back in param_hub_unfile or deleteHash. The table is told
    // to keep a mere reference, so it does not free the record itself.
    object_retain(&r->ob);
    hashtab_storeflags(h, name, &r->ob, ownflag_reference);
  }
  // The reverse table maps a record to its name. The record's address serves as the key under a
  // symbol type and must not be read as a symbol.
  if (rev) hashtab_storesym(rev, reinterpret_cast<t_symbol *>(r), name);
}

// Undoes param_hub_file for one name; an unknown or null name does nothing.
void param_hub_unfile(t_object *patcher, t_symbol *name) {
  t_hashtab *h = param_hub_registry(patcher), *rev = param_hub_reverse(patcher);
  t_object *held = nullptr;
  if (!h || !name || hashtab_lookup(h, name, &held) != 0 || !held) return;
  if (rev) hashtab_chuckkey(rev, reinterpret_cast<t_symbol *>(held));
  hashtab_chuckkey(h, name);
  // Released last, after both tables have let go, since this may end the record.
  object_release(held);
}

t_hashtab *param_hub_reverse(t_object *patcher) {
  if (!patcher) return nullptr;
  return reinterpret_cast<t_hashtab *>(param_object_patcher_to_hashtab_name(patcher)->s_thing);
}

// Sorts by order and then by name: with equal order, "Attack" comes before "Pan". A missing name
// counts as empty text. Ties answer nonzero, so equal records count as being in place.
long param_hub_param_sort_byorder(void *a, void *b) {
  auto *x = static_cast<t_param_object *>(a), *y = static_cast<t_param_object *>(b);
  if (x->order != y->order) return x->order < y->order;
  return std::strcmp(x->longname ? x->longname->s_name : "", y->longname ? y->longname->s_name : "") <= 0;
}

// Decides which records get a host index. All four conditions have to hold: an owner, a type up to
// kEnum, a bogus value of 0 and visibility for automation.
bool param_hub_automatable(const t_param_object *x) {
  return x->owner && x->type <= kEnum && x->bogus == 0 && x->invisible == kAutomatedAndStored;
}

// Tells which records travel in the stored blob instead of as host parameters. Types up to kEnum
// qualify when stored only, blobs unless hidden, and files unless hidden or owned by an object
// inside Trelo.
bool param_hub_bloblike(const t_param_object *x) {
  if (x->type <= kEnum) return x->invisible == kStoredOnly;
  if (x->invisible == kHidden) return false;
  if (x->type == kBlob) return true;
  return x->type == kFile && !object_parameter_is_in_Trelo(x->owner);
}

void param_hub_sort_current(t_param_hub *x) {
  ParamSet *s = param_hub_current(x);
  if (s && s->list) linklist_sort(s->list, param_hub_param_sort_byorder);
}

void param_hub_clear_focus(t_param_hub *x) {
  if (x->focused && x->focused->focus) {
    // The attribute is set to 0 so that listeners hear of it; the field and the pointer are
    // cleared afterwards whatever the setter did.
    t_atom a;
    atom_setlong(&a, 0);
    object_attr_setvalueof(x->focused, ps_parameter_focus, 1, &a);
    x->focused->focus = 0;
  }
  x->focused = nullptr;
}

// Finds a record by long name, through the index if possible. A hit is checked against the
// record's present name, because a record can be renamed while the index still has the old one.
t_param_object *param_hub_named(ParamSet *s, t_symbol *name) {
  if (!s || !s->list || !name) return nullptr;
  if (ParamNameIndex *index = namesOf(s)) {
    auto at = index->byName.find(name);
    if (at == index->byName.end()) return nullptr;
    if (at->second->longname == name) return at->second;
    // Renamed without a word to the hub: read the list afresh.
    dropNames(s);
    if ((index = namesOf(s))) {
      at = index->byName.find(name);
      return at != index->byName.end() ? at->second : nullptr;
    }
  }
  // Reached when memory for the index fails; a plain walk gives the same first match.
  void *found = nullptr;
  linklist_findfirst(s->list, &found, namedAs, name);
  return static_cast<t_param_object *>(found);
}

// Null for a negative index, one past the end, and for a hub that has not gathered, whose count is
// -1. A slot emptied by forgetRecord gives null as well.
t_param_object *param_hub_indexed(t_param_hub *x, long index) {
  ParamSet *s = param_hub_current(x);
  if (!s || index < 0 || index >= s->indexedcount || !s->indexed) return nullptr;
  return s->indexed[index];
}

// The registry's values in one pass, without a list node per value.
std::vector<t_param_object *> registryValues(t_hashtab *h) {
  std::vector<t_param_object *> out;
  if (!h) return out;
  out.reserve((size_t)hashtab_getsize(h));
  // The plus turns the lambda into a plain function pointer, which asMethod can take; it may
  // therefore capture nothing, and the vector comes in as the argument.
  hashtab_funall(h, asMethod(+[](t_hashtab_entry *e, std::vector<t_param_object *> *v) {
                   v->push_back(reinterpret_cast<t_param_object *>(e->value));
                 }),
                 &out);
  return out;
}

// Prepares the spare set from the registry: prunes, sorts, counts the host parameters, renews the
// change tables and collects remotes and files. The current set stays in use until
// param_hub_swap_data publishes this one.
void param_hub_gather(t_param_hub *x, long pupdate) {
  ParamSet *s = spare(x);
  t_hashtab *h = param_hub_registry(x->patcher);
  std::vector<t_param_object *> all = registryValues(h);
  // Pruning lets deleted records go; the registry is read again only then.
  bool pruned = false;
  for (t_param_object *r : all) {
    if (r && deleted(r)) {
      doprune(x, r);
      pruned = true;
    }
  }
  // Pruned records may have ended, so the pointers read before are not used again.
  if (pruned) all = registryValues(h);
  if (h) {
    // Sorting keys held side by side reads each record once.
    struct Key {
      decltype(t_param_object::order) order;
      const char *name;
      t_param_object *r;
    };
    std::vector<Key> keys(all.size());
    for (size_t i = 0; i < all.size(); ++i)
      keys[i] = {all[i]->order, all[i]->longname ? all[i]->longname->s_name : "", all[i]};
    // Gives the same order as param_hub_param_sort_byorder. Records (1, "Gain"), (0, "Pan"), (0,
    // "Attack") come out as Attack, Pan, Gain, and host indexes follow that sequence.
    std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
      return a.order != b.order ? a.order < b.order : std::strcmp(a.name, b.name) < 0;
    });
    for (size_t i = 0; i < keys.size(); ++i) all[i] = keys[i].r;
    if (s->list) linklist_chuck(s->list);
    dropNames(s);
    s->list = linklist_new();
    if (s->list)
      for (t_param_object *r : all) linklist_append(s->list, r);
    else
      all.clear();
  } else {
    // Without a registry the spare set keeps the list it has.
    all = param_hub_items(s->list);
  }
  s->indexedcount = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    t_param_object *r = all[i];
    // Must match the record's place in the change tables made from the same vector further down.
    r->changeslot = (t_atom_long)i;
    if (!param_hub_automatable(r)) continue;
    // In a partial update, a parameter directly in the hub's patcher that has no host index yet is
    // left out of the count.
    if (pupdate && r->index < 0 && patcherOf(r->owner) == x->patcher) continue;
    ++s->indexedcount;
  }
  // Both are allocated before the lock is taken, so the host's threads do not wait for the memory
  // manager.
  ChangeTable *a = newTable(all), *b = newTable(all);
  systhread_mutex_lock(x->mutex);
  ChangeTable *oldA = x->tables[0], *oldB = x->tables[1];
  x->tables[0] = a;
  x->tables[1] = b;
  x->write = a;
  systhread_mutex_unlock(x->mutex);
  // Freed after the unlock: readers take the tables under the mutex, and by now it hands them the
  // new ones.
  freeTable(oldA);
  freeTable(oldB);
  gatherRemotelike(x, s, pupdate, 0);
  gatherRemotelike(x, s, pupdate, 1);
  s->filecount = 0;
  for (t_param_object *r : all)
    if (r->type == kFile && !deleted(r)) ++s->filecount;
  if (s->filecount > 0) {
    s->filerefs = hashtab_new(0);
    if (s->filerefs) {
      // The table refers to records that the registry holds, so it must not free them.
      hashtab_flags(s->filerefs, ownflag_reference);
      for (t_param_object *r : all)
        if (r->type == kFile && !deleted(r)) hashtab_storeflags(s->filerefs, r->longname, &r->ob, ownflag_reference);
      s->filereflist = hashtab_tolinklist(s->filerefs, nullptr);
    }
  }
}

// Makes the gathered set the current one: gives out the host indexes, moves the attachments over,
// publishes the set and frees the old one. It expects param_hub_gather to have run before.
void param_hub_swap_data(t_param_hub *x) {
  ParamSet *s = spare(x), *old = param_hub_current(x);
  const std::vector<t_param_object *> now = param_hub_items(s->list);
  if (s->indexedcount > 0) {
    s->indexed = static_cast<t_param_object **>(sysmem_newptrclear(s->indexedcount * (t_ptr_size)sizeof(void *)));
    if (!s->indexed) s->indexedcount = 0;
    t_atom_long next = 0;
    for (t_param_object *r : now) {
      if (!param_hub_automatable(r)) {
        // Indexes run over the automatable records alone. For Attack (automated), Mode (stored
        // only) and Pan (automated) they are 0, -1 and 1, with an indexedcount of 2.
        r->index = -1;
      } else if (next < s->indexedcount) {
        r->index = next;
        s->indexed[next++] = r;
      }
    }
  }
  // Records listed before and after stay attached: detaching each and
  // attaching it again costs a search of the hub's clients per record.
  SortedObjects kept;
  std::vector<t_object *> before;
  // Carrying attachments over makes sense only if the old set is attached and the new one is not;
  // otherwise kept stays empty and every record is handled in full.
  if (old && old != s && old->attached && !s->attached && old->list && s->list) {
    SortedObjects listed(now.size());
    std::transform(now.begin(), now.end(), listed.begin(), [](t_param_object *r) { return &r->ob; });
    std::sort(listed.begin(), listed.end());
    before = param_hub_items<t_object>(old->list);
    for (t_object *r : before)
      if (r && sortedHas(listed, r)) kept.push_back(r);
    std::sort(kept.begin(), kept.end());
  }
  if (old) detachData(x, old, &kept, old->list && !before.empty() ? &before : nullptr);
  // The host's threads read the current set under the mutex: once it is
  // replaced here, none of them still sees the old one.
  systhread_mutex_lock(x->mutex);
  publish(x, s);
  systhread_mutex_unlock(x->mutex);
  if (!s->attached) {
    // Attaches just the records that were not listed before; the kept ones still have their
    // attachment.
    for (t_param_object *r : now)
      if (!sortedHas(kept, &r->ob)) object_attach_byptr_register(x, r, ps_nobox);
    for (t_atom_long i = 0; i < s->remotecount; ++i) {
      object_attach_byptr(x, s->remotes[i]);
      // Tells each remote its position in the table, which is the number it goes by until the next
      // swap.
      object_method(s->remotes[i], ps_index, (void *)(t_ptr_int)i);
    }
    for (t_atom_long i = 0; i < s->modulatorcount; ++i) {
      object_attach_byptr(x, s->modulators[i]);
      object_method(s->modulators[i], ps_index, (void *)(t_ptr_int)i);
    }
    s->attached = 1;
  }
  // Comes after the new set is published and the old attachments are gone, as both steps still
  // need the old set.
  if (old && old != s) freeData(x, old);
  // Put off to a later turn of the main thread, so it runs when the new set is complete and
  // current.
  if (x->plugdevice) defer_low(x, asMethod(param_hub_gather_automation_state), nullptr, 0, nullptr);
}

// Gathers and swaps on first need. A gathered hub is left as it is, even if it has no parameters,
// since its count is then 0 and not -1.
void param_hub_ensure(t_param_hub *x) {
  ParamSet *s = param_hub_current(x);
  if (s && s->indexedcount >= 0) return;
  param_hub_gather(x, 0);
  param_hub_swap_data(x);
}

namespace {

void *hubNew(t_symbol *, long argc, t_atom *argv) {
  t_object *patcher = argc > 0 ? static_cast<t_object *>(atom_getobj(argv)) : nullptr;
  auto *x = static_cast<t_param_hub *>(object_alloc(g_hubclass));
  if (!x) return nullptr;
  x->patcher = patcher;
  // Marks both sets as not gathered; a count of 0 would pass for a finished gather with no
  // parameters.
  for (ParamSet &s : x->sets)
    s.indexedcount = s.remotecount = s.modulatorcount = s.filecount = -1;
  // Brings the hub the patcher's messages that hubNotify acts on: its update, the start of its
  // loadbangs and its end.
  if (patcher) object_attach_byptr_register(x, patcher, ps_nobox);
  x->blobqelem = qelem_new(x, asMethod(param_hub_blob_qfn));
  x->valueqelem = qelem_new(x, asMethod(param_hub_value_qfn));
  // Recursive, so a thread that already holds the mutex can enter another method that locks it.
  systhread_mutex_new(&x->mutex, SYSTHREAD_MUTEX_RECURSIVE);
  t_object *iface = nullptr;
  if (patcher && object_obex_lookup(patcher, ps_hashpluginterface, &iface) == 0 && iface &&
      object_attr_getlong(iface, ps_plugcontext) == 1) {
    x->pluginterface = iface;
    object_obex_lookup(patcher, ps_hashplugdevice, &x->plugdevice);
  }
  // The registry exists by now, because parameter_get_hub_for_patcher makes it before the hub.
  // Attaching brings the messages about names filed and removed.
  if (t_hashtab *h = param_hub_registry(patcher)) object_attach_byptr(x, h);

  if (!links::loading_eventcontext()) {
    // Set at once, so that a loadbang arriving before the deferred call does not do the same work.
    // During a load, the loadbang message starts it instead.
    x->highlander = 1;
    defer_low(x, asMethod(highlanderDeferred), nullptr, 0, nullptr);
  }
  ::parameter_map_initpatcher(patcher);
  return x;
}

}  // namespace

// Registers the hub class once. The parts for saved state, host and banks add their own methods
// before the class is registered.
void param_hub_init() {
  if (g_hubclass) return;
  t_class *c = class_new("param_hub", asMethod(hubNew), asMethod(hubFree), sizeof(t_param_hub), nullptr,
                         atomtype_gimme, 0);
  class_addmethod(c, asMethod(hubNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(gatherMethod), "gather", atomtype_cant, 0);
  class_addmethod(c, asMethod(swapMethod), "swap", atomtype_cant, 0);
  class_addmethod(c, asMethod(substituteCurdata), "substitute_curdata", atomtype_cant, 0);
  class_addmethod(c, asMethod(logDeletions), "logdeletions", atomtype_cant, 0);
  class_addmethod(c, asMethod(pruneDeletions), "prunedeletions", atomtype_cant, 0);
  class_addmethod(c, asMethod(quicksetup), "quicksetup", atomtype_cant, 0);
  class_addmethod(c, asMethod(bogusify), "bogusify", atomtype_cant, 0);
  class_addmethod(c, asMethod(hasGathered), "has_gathered", atomtype_cant, 0);
  class_addmethod(c, asMethod(hasParameters), "hasparameters", atomtype_cant, 0);
  class_addmethod(c, asMethod(getOwner), "getowner", atomtype_cant, 0);
  class_addmethod(c, asMethod(getScheduler), "getscheduler", atomtype_cant, 0);
  class_addmethod(c, asMethod(getNamedParameter), "getnamedparameter", atomtype_cant, 0);
  param_hub_saved_methods(c);
  param_hub_host_methods(c);
  param_banks_methods(c);
  class_addattr(c, attr_offset_new("floatprecision", ps_char, 0, nullptr, nullptr,
                                   (long)offsetof(t_param_hub, floatprecision)));
  // The editor's windows add their methods here ("show_window").
  run_class_registration(c);
  class_register(ps_nobox, c);
  // Stored last, so no hub can be made from a class that is still being put together.
  g_hubclass = c;
}

}  // namespace zel::parameters

using namespace zel::parameters;

extern "C" {

// Returns the patcher's hub and, if create is nonzero, makes it along with its registry. With
// create 0 it is a mere look-up without side effects.
t_object *parameter_get_hub_for_patcher(t_object *patcher, long create) {
  if (!patcher) return nullptr;
  t_object *hub = nullptr;
  if (object_obex_lookup(patcher, ps__parameter_hub, &hub) == 0 && hub) return hub;
  if (!create || !param_hub_class()) return nullptr;
  t_symbol *name = param_object_patcher_to_hashtab_name(patcher);
  // Made before the hub, whose constructor looks the registry up to attach to it. If the hub then
  // fails, the registry stays and the next call uses it again.
  if (!param_hub_registry(patcher)) {
    t_hashtab *h = hashtab_new(0);
    t_hashtab *rev = hashtab_new(0);
    if (!h || !rev) {
      // Either table may be the one that failed, so the other has to be released here.
      if (h) hashtab_chuck(h);
      if (rev) hashtab_chuck(rev);
      return nullptr;
    }
    // Its values are name symbols, which the table must not free.
    hashtab_flags(rev, ownflag_reference);
    object_register(gensym("\"parameter\""), name, h);
    object_obex_storeflags(patcher, ps__parameter_hash, reinterpret_cast<t_object *>(h), ownflag_reference);
    name->s_thing = reinterpret_cast<t_object *>(rev);
  }
  t_atom a;
  atom_setobj(&a, patcher);
  hub = static_cast<t_object *>(object_new_typed(ps_nobox, ps_param_hub, 1, &a));
  if (!hub) return nullptr;
  object_obex_store(patcher, ps__parameter_hub, hub);
  object_attach_byptr_register(patcher, hub, ps_nobox);
  return hub;
}

// Needs three things: the enable attribute exists, it is nonzero, and a record is stored with the
// object. An enabled object whose record is not made yet gives 0.
long object_parameter_is_parameter(t_object *x) {
  if (!x || !object_attr_get(x, ps_parameter_enable)) return 0;
  if (!object_attr_getlong(x, ps_parameter_enable)) return 0;
  t_object *r = nullptr;
  return object_obex_lookup(x, ps__parameter, &r) == 0 && r ? 1 : 0;
}

t_object *object_parameter_getparameter(t_object *x) {
  t_object *r = nullptr;
  if (x) object_obex_lookup(x, ps__parameter, &r);
  return r;
}

// Accepts a patcher or an object inside one and searches the hub of the tree's holder. No hub is
// made for the question, so without one the answer is null.
t_object *object_parameter_get_param_object(t_object *x, t_symbol *name) {
  t_object *p = x && object_classname(x) == ps_jpatcher ? x : patcherOf(x);
  t_param_hub *hub = p ? param_hub_cast(parameter_get_hub_for_patcher(jpatcher_get_hubholder(p), 0)) : nullptr;
  t_param_object *r = hub ? param_hub_named(param_hub_current(hub), name) : nullptr;
  return r ? &r->ob : nullptr;
}

// Gives the host index of a named parameter, or -1 for an unknown name, a non-hub object or a hub
// that has not gathered.
t_atom_long param_hub_get_param_index(t_object *hubobj, t_symbol *name) {
  t_param_hub *x = param_hub_cast(hubobj);
  ParamSet *s = x ? param_hub_current(x) : nullptr;
  for (t_atom_long i = 0; s && i < s->indexedcount && s->indexed; ++i)
    if (s->indexed[i] && s->indexed[i]->longname == name && s->indexed[i]->type <= kEnum) return i;
  return -1;
}

}  // extern "C"
