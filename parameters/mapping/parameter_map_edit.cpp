// Mapping mode, the learning focus, learning from events, creating,
// changing and deleting mappings as undoable steps of the editing
// controller, and the table following its parameters.

#include <cmath>
#include <cstring>

#include "parameters/mapping/parameter_map_internal.h"
#include "parameters/param_api_internal.h"
#include "zel/defer.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/interface.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/parameter_object.h"

namespace zel::mapping {

using zel::parameters::ParamApiInfo;

namespace {

// Null when the table has no owner or the patcher has no controller; callers treat that as "no
// undoable change possible" and give up. Accepts a null table, which parameter_map_dodeletemaps
// relies on, since it calls this before testing x.
t_object *controllerOf(t_parameter_map *x) { return x && x->owner ? jpatcher_get_controller(x->owner) : nullptr; }

t_object *asObject(t_dictionary *d) { return reinterpret_cast<t_object *>(d); }

struct ViewArgs {
  t_symbol *msg;
  void *a, *b, *c;
  t_object *found;  // "getlearningfocusbox": the first box answered
};

// Sends one message to the views of a single patcher, skipping views that have no method for it.
// The count limit ends the walk even if the chain of views should loop. Returns 1 as soon as a
// view has answered with a learning focus box, otherwise 0.
long eachView(t_object *patcher, void *arg) {
  auto *v = static_cast<ViewArgs *>(arg);
  int guard = 0;
  for (auto *view = static_cast<t_object *>(object_attr_getobj(patcher, ps_firstview)); view && guard < 4096;
       view = static_cast<t_object *>(object_attr_getobj(view, ps_nextview)), ++guard) {
    if (!zgetfn(view, v->msg)) continue;
    void *r = object_method(view, v->msg, v->a, v->b, v->c);
    if (v->msg == ps_getlearningfocusbox && r) {
      v->found = static_cast<t_object *>(r);
      return 1;
    }
  }
  return 0;
}

// Runs eachView over the patcher tree from top. The result has a meaning just for
// "getlearningfocusbox"; with other messages it is null whatever the views answered.
t_object *traverseViews(t_object *top, t_symbol *msg, void *a = nullptr, void *b = nullptr, void *c = nullptr) {
  if (!top) return nullptr;
  ViewArgs args{msg, a, b, c, nullptr};
  jpatcher_traverse_flags(top, eachView, &args, nullptr, 0);
  return args.found;
}

// The table hears the parameter's notifications while any source type
// maps it.
void attachParam(t_parameter_map *x, t_symbol *dstname) {
  if (t_object *p = object_parameter_get_param_object(x->owner, dstname)) object_attach_byptr_register(x, p, ps_nobox);
}

// Takes no lock itself: it walks the table's types, so the caller must already hold the lock, as
// the filing functions do.
bool mappedByAnyType(t_parameter_map *x, t_symbol *dstname) {
  for (const auto &t : *x->maps)
    if (t->param(dstname)) return true;
  return false;
}

// Must run after the record has left its type's params, or mappedByAnyType would still find it and
// the attachment would stay. A parameter mapped by both "midi" and "key" stays attached when one
// of the two mappings goes and is detached with the second.
void detachParam(t_parameter_map *x, t_symbol *dstname) {
  if (mappedByAnyType(x, dstname)) return;
  if (t_object *p = object_parameter_get_param_object(x->owner, dstname)) object_detach_byptr(x, p);
}

// A controller step with one dictionary; the controller records copies.
long controllerCreate(t_object *c, const t_parameter_mapinfo *r, bool apply) {
  // With apply set the controller carries out the step as well as recording it; without it the
  // step is just recorded, for a table that has been changed already. The temporary dictionary is
  // freed here either way, and -1 means it could not be made.
  t_dictionary *d = parameter_mapinfo_todictionary(r, true);
  if (!d) return -1;
  long result = interface_jpatchercontroller_mapping_create(c, asObject(d), apply ? 1 : 0);
  object_free(d);
  return result;
}

long controllerDelete(t_object *c, const t_parameter_mapinfo *r, bool apply) {
  t_dictionary *d = parameter_mapinfo_todictionary(r, true);
  if (!d) return -1;
  long result = interface_jpatchercontroller_mapping_delete(c, asObject(d), apply ? 1 : 0);
  object_free(d);
  return result;
}

// The undo step of a mapping learnt off the main thread, for the table that
// learnt it: queued on the registry, which outlives every table, since the
// table may be freed before the main thread gets to it.
struct DeferredStep {
  // Allocated in parameter_map_docreate and freed by createDeferredTransaction, which also frees
  // d. The table pointer is no proof that the table still exists: it may be compared, but not
  // followed, until the table has been found again.
  t_parameter_map *table;
  t_dictionary *d;
};

struct StillThere {
  t_parameter_map *table;
  bool found;
};

// Runs on the main thread; s is really the DeferredStep, passed through the symbol argument. The
// dictionary holds "create" and, if a mapping was replaced, "delete".
void createDeferredTransaction(t_object *, t_symbol *s, short, t_atom *) {
  auto *step = reinterpret_cast<DeferredStep *>(s);
  t_parameter_map *x = step->table;
  t_dictionary *d = step->d;
  sysmem_freeptr(step);
  StillThere there{x, false};
  // Looks for the table by address among the living ones before controllerOf follows the pointer.
  // If it is gone, no step is recorded and just the dictionary is freed.
  parameter_map_foreach_table(
      [](t_parameter_map *t, void *arg) {
        auto *w = static_cast<StillThere *>(arg);
        if (t == w->table) w->found = true;
      },
      &there);
  t_object *c = there.found ? controllerOf(x) : nullptr;
  t_object *create = nullptr, *del = nullptr;
  dictionary_getdictionary(d, ps_create, &create);
  dictionary_getdictionary(d, ps_delete, &del);
  if (c) {
    // A replacement is two controller steps wrapped into one, so a single undo brings the old
    // mapping back. Both pass 0 for apply, because the table was changed when the event arrived;
    // applying again would file the mapping a second time.
    bool wrapped = del && create;
    if (wrapped) {
      interface_jpatchercontroller_wrapper_begin(c, "mapping_create_wrapper");
      interface_jpatchercontroller_mapping_delete(c, del, 0);
    }
    long result = create ? interface_jpatchercontroller_mapping_create(c, create, 0) : -1;
    if (wrapped) interface_jpatchercontroller_wrapper_end(c, result != 0);
  }
  object_free(d);
}

// The copy of a record that the table files under a new control or name.
t_parameter_mapinfo *renamed(const t_parameter_mapinfo *r, t_symbol *srcname, t_symbol *dstname) {
  // A null srcname or dstname keeps the one in r. The takeover state is reset because the last
  // position seen belongs to the old pairing and says nothing about the new one. The caller owns
  // the copy.
  t_parameter_mapinfo *c = mapinfo_copy(r);
  if (!c) return nullptr;
  if (srcname) c->srcname = srcname;
  if (dstname) c->dstname = dstname;
  c->pickupreset = 1;
  return c;
}

// Moves a mapping to another control or parameter by deleting the old one and creating the changed
// copy. Takes over copy and frees it on every path, including the early return.
long updateWith(t_parameter_map *x, const t_parameter_mapinfo *r, t_parameter_mapinfo *copy,
                t_parameter_mapinfo **result) {
  t_object *c = controllerOf(x);
  if (!c || !copy) {
    mapinfo_free(copy);
    return -1;
  }
  // Delete and create share one wrapper, so they undo together. If the new name already has a
  // mapping from the same source type, parameter_map_docreate replaces that too, with its own
  // wrapper nested in this one.
  interface_jpatchercontroller_wrapper_begin(c, "mapping_update_wrapper");
  long answer = controllerDelete(c, r, true);
  if (answer == 0) answer = parameter_map_docreate(x, copy);
  // Hands back a copy made under the lock, which the caller must free, as the filed record can be
  // replaced once the lock is released. On failure *result is left as it was.
  if (answer == 0 && result) {
    ReadLock l(*x->lock);
    *result = mapinfo_copy(parameter_map_lookup_dst(x, copy->srctype, copy->dstname));
  }
  interface_jpatchercontroller_wrapper_end(c, answer != 0);
  mapinfo_free(copy);
  return answer;
}

// Drops the mappings of a parameter that is going away, for each source type. It files directly,
// not through the controller, so no undo step arises.
void removeParamMappings(t_parameter_map *x, t_object *sender) {
  t_symbol *name = object_attr_getsym(sender, ps_parameter_longname);
  object_detach_byptr(x, sender);
  // Every source type that maps something.
  std::vector<t_symbol *> types;
  {
    // The types are listed first and the lock released, for two reasons: the deletion below takes
    // the write lock itself, and it may erase a type from the table, which would break a loop over
    // the live list.
    ReadLock l(*x->lock);
    for (const auto &t : *x->maps) types.push_back(t->srctype);
  }
  for (t_symbol *type : types) {
    // Source type and long name are enough to find the record. The deletion reads the real control
    // from the filed record; the srcname given here merely names a cache entry to reset.
    t_parameter_mapinfo key{};
    key.srctype = type;
    key.dstname = name;
    key.srcname = ps_;
    parameter_map_dodelete_direct_imp(x, &key, true);
  }
  parameter_map_setrefresh(x);
}

// Keeps mapping ranges inside the parameter's range after that has changed. If either end lies
// outside, both ends are set to the parameter's limits with the direction kept: a mapping from 100
// down to 20 on a parameter now 0 to 50 becomes 50 down to 0. A mapping that still fits is left
// alone, so widening the parameter does not widen its mappings.
void followRange(t_parameter_map *x, t_object *sender) {
  t_symbol *name = object_attr_getsym(sender, ps_parameter_longname);
  double pmin = object_attr_getfloat(sender, ps_parameter_mmin);
  double pmax = object_attr_getfloat(sender, ps_parameter_mmax);
  bool changed = false;
  if (!x->lock->wrlock()) return;
  for (const auto &t : *x->maps) {
    t_parameter_mapinfo *r = t->param(name);
    if (!r) continue;
    double lo = std::fmin(r->min, r->max), hi = std::fmax(r->min, r->max);
    if (lo < pmin || hi > pmax) {
      bool inverted = r->min > r->max;
      r->min = inverted ? pmax : pmin;
      r->max = inverted ? pmin : pmax;
      changed = true;
    }
  }
  x->lock->wrunlock();
  if (changed) parameter_map_setrefresh(x);
}

// Refiles the mappings of a renamed parameter under its new name, which the sender already
// carries; old is the name they are still filed under. If the same rename is reported twice, the
// second call finds nothing left under old and moves nothing.
void followRename(t_parameter_map *x, t_object *sender, t_symbol *old) {
  t_symbol *name = object_attr_getsym(sender, ps_parameter_longname);
  if (!old || !old->s_name[0] || !name || name == old) return;
  if (!x->lock->wrlock()) return;
  // Copies are gathered before anything is refiled, because deleting and creating change the very
  // lists this loop walks. The write lock is held from here to the end, so no event can see the
  // mapping missing between the two steps.
  std::vector<t_parameter_mapinfo *> moved;
  for (const auto &t : *x->maps)
    if (t_parameter_mapinfo *r = t->param(old)) moved.push_back(renamed(r, nullptr, name));
  for (t_parameter_mapinfo *r : moved) {
    if (!r) continue;
    // The copy in r already has the new name, so the deletion needs a key with the old one. Both
    // calls pass false for lock because it is held here, and the create call takes over r.
    t_parameter_mapinfo key = *r;
    key.dstname = old;
    parameter_map_dodelete_direct_imp(x, &key, false);
    parameter_map_docreate_direct_imp(x, r, false);
  }
  x->lock->wrunlock();
  parameter_map_setrefresh(x);
}

}  // namespace

// ---- mapping mode and the learning focus ----

long parameter_map_enablemapping(t_parameter_map *x, t_symbol *srctype, long on) {
  // Turns mapping mode on for one source type, or off. A table learns from one type at a time, so
  // turning on another type simply replaces the first. Turning on fails with -1, and changes
  // nothing, if the type is not registered.
  if (!x) return -1;
  t_parameter_map_source *s = on ? parameter_map_global_source(srctype) : nullptr;
  if (on && !s) return -1;
  x->mappingenabled = on ? 1 : 0;
  x->mappingsrctype = on ? srctype : nullptr;
  if (on && srctype == ps_midi) sysmidi_openports(nullptr);
  // The views get a pointer to this local array, valid only during the call. The source's own
  // colour replaces the first three components when mapping is on; the fourth stays 1.
  double colour[4] = {1, 0, 0, 1};
  if (on)
    for (int i = 0; i < 3; ++i) colour[i] = s->color[i];
  traverseViews(x->owner, ps_mappingenabled, (void *)(t_ptr_int)(on ? 1 : 0), on ? srctype : nullptr, colour);
  if (on) object_notify(x, ps_updatefilter, srctype);
  return 0;
}

t_object *parameter_map_getlearning(t_parameter_map *x) { return traverseViews(x->owner, ps_getlearningfocusbox); }

// Returns true when learning has used up the event, in which case parameter_map_event drives no
// mapping with it. False lets the event go on to the mappings as usual.
bool parameter_map_learn(t_parameter_map *x, t_parameter_map_sourceevent *e) {
  // This key name deletes the mapping of the focused box whichever source type is being learnt, so
  // it is let through while learning "midi" too. It is the name parameter_map_global_notify builds
  // for program key -7 without modifiers.
  bool deleting = e->srctype == ps_key && e->srcname == ps_0_modifiers__7_code_key;
  if (!deleting && e->srctype != x->mappingsrctype) return false;
  t_object *box = parameter_map_getlearning(x);
  t_symbol *param = box ? zel::parameters::parameter_api_getparamname(x->owner, box) : nullptr;
  if (!param || !param->s_name[0]) return false;
  t_parameter_mapinfo *existing = nullptr;
  {
    // Looks up by the type being learnt, not by the event's type, since the deleting event is a
    // "key" even when "midi" is learnt. A copy is taken so that the lock is free again when the
    // delete or create below needs it for writing.
    ReadLock l(*x->lock);
    existing = mapinfo_copy(parameter_map_lookup_dst(x, x->mappingsrctype, param));
  }
  if (deleting) {
    if (!existing) return true;
    long r = parameter_map_delete(x, existing, true);
    mapinfo_free(existing);
    if (r == 0) e->handled |= 1;
    return true;
  }
  if (existing) {
    // The control is already mapped to this parameter, so there is nothing to learn. Returning
    // false passes the event on, and the control just learnt moves its parameter while mapping
    // mode is still on.
    if (parameter_map_source_isequal(e->source, existing->srcname, e->srcname)) {
      mapinfo_free(existing);
      return false;
    }
    // Learning another control keeps the range, curve and modes that were set for the parameter;
    // the control, its flags and the takeover state change. parameter_map_docreate then replaces
    // the old record because source type and long name are the same.
    existing->srcname = e->srcname;
    existing->flags = e->flags;
    existing->pickupreset = 1;
    parameter_map_docreate(x, existing);
    mapinfo_free(existing);
    e->handled |= 1;
    return true;
  }
  t_parameter_mapinfo r{};
  r.owner = x->owner;
  r.srctype = e->srctype;
  r.srcname = e->srcname;
  r.dstname = param;
  r.flags = e->flags;
  r.max = 1;
  r.exponent = 1;
  r.active = 1;
  r.pickupreset = 1;
  parameter_map_create(x, &r);
  e->handled |= 1;
  return true;
}

// ---- filing ----

long parameter_map_docreate_direct_imp(t_parameter_map *x, t_parameter_mapinfo *r, bool lock) {
  // Files r in the table without an undo step. It takes over r on every path: filed on success,
  // freed on failure. Pass lock as false only when the caller already holds the write lock.
  if (!x || !r) {
    mapinfo_free(r);
    return -1;
  }
  if (lock && !x->lock->wrlock()) {
    mapinfo_free(r);
    return -1;
  }
  long answer = -1;
  if (parameter_map_global_verify_srctype(r->srctype) && r->srcname && r->dstname) {
    MapType *t = parameter_map_type(x, r->srctype, true);
    if (t->param(r->dstname)) {
      // A parameter has at most one mapping per source type, so an existing one goes first. The
      // key is copied because the deletion frees the filed record, and the type is fetched again
      // because the deletion erases it if this was its last mapping.
      t_parameter_mapinfo key = *t->param(r->dstname);
      parameter_map_dodelete_direct_imp(x, &key, false);
      t = parameter_map_type(x, r->srctype, true);
    }
    // One control can drive several parameters, so an existing entry is shared. Entries are held
    // by unique_ptr, which keeps their address fixed while the container grows; the cache is
    // handed that address below.
    MapControl *c = t->control(r->srcname);
    if (!c) {
      t->controls.push_back(std::make_unique<MapControl>());
      c = t->controls.back().get();
      c->srcname = r->srcname;
    }
    // The same record is entered twice: under its control, where events find it, and under its
    // parameter name, where lookups and deletion find it. The two entries must come and go
    // together; the type's params do not own a second copy.
    c->targets.emplace_back(r->dstname, r);
    t->params.emplace_back(r->dstname, r);
    parameter_map_setrefresh(x);
    parameter_map_cache_set(x, r->srctype, c);
    attachParam(x, r->dstname);
    answer = 0;
    // The table owns the record from here on; clearing r keeps the mapinfo_free at the end from
    // freeing it.
    r = nullptr;
  }
  if (lock) x->lock->wrunlock();
  mapinfo_free(r);
  return answer;
}

// Removes and frees the record filed under r's source type and long name, without an undo step; r
// itself is just read and stays the caller's. Returns -1 when there is no such mapping.
long parameter_map_dodelete_direct_imp(t_parameter_map *x, const t_parameter_mapinfo *r, bool lock) {
  if (!x || !r) return -1;
  if (lock && !x->lock->wrlock()) return -1;
  long answer = -1;
  t_symbol *srctype = r->srctype, *dstname = r->dstname, *given = r->srcname;
  MapType *t = parameter_map_type(x, srctype, false);
  if (t) {
    parameter_map_cache_reset_if(x, srctype, given);
    t_parameter_mapinfo *rec = nullptr;
    for (auto it = t->params.begin(); it != t->params.end(); ++it)
      if (it->first == dstname) {
        rec = it->second;
        t->params.erase(it);
        break;
      }
    if (rec) {
      // Uses the control the record is filed under, not the one in r, which may be another, as
      // when removeParamMappings asks.
      t_symbol *control = rec->srcname;
      MapControl *c = t->control(control);
      bool found = false;
      if (c)
        for (auto it = c->targets.begin(); it != c->targets.end(); ++it)
          if (it->first == dstname) {
            c->targets.erase(it);
            found = true;
            break;
          }
      if (!found) {
        cpost("parameter_map: error deleting REF %s -> %s (%s)\n", control->s_name, dstname->s_name,
              srctype->s_name);
      } else {
        // The cache may point at the control about to go.
        parameter_map_cache_reset_if(x, srctype, control);
        // Empty containers are removed at once: the last target takes its control with it, and the
        // last control its type. Neither c nor t may be used after this. Each loop breaks right
        // after the erase, which has invalidated its iterator.
        if (c->targets.empty())
          for (auto it = t->controls.begin(); it != t->controls.end(); ++it)
            if (it->get() == c) {
              t->controls.erase(it);
              break;
            }
        if (t->controls.empty())
          for (auto it = x->maps->begin(); it != x->maps->end(); ++it)
            if (it->get() == t) {
              x->maps->erase(it);
              break;
            }
        detachParam(x, dstname);
        answer = 0;
      }
      mapinfo_free(rec);
    }
  }
  if (lock) x->lock->wrunlock();
  return answer;
}

// Creates a mapping or replaces the one with the same source type and long name; r is copied,
// never kept. On the main thread the controller makes the change. On other threads, such as when
// learning from incoming events, the table is changed directly and the undo step follows later.
long parameter_map_docreate(t_parameter_map *x, const t_parameter_mapinfo *r) {
  if (!x || !r) return -1;
  t_parameter_mapinfo *old = nullptr;
  {
    ReadLock l(*x->lock);
    old = mapinfo_copy(parameter_map_lookup_dst(x, r->srctype, r->dstname));
  }
  long result = -1;
  if (systhread_ismainthread()) {
    t_object *c = controllerOf(x);
    if (c) {
      // A replacement is wrapped so that one undo both removes the new mapping and restores the
      // old one.
      if (old) {
        interface_jpatchercontroller_wrapper_begin(c, "mapping_create_wrapper");
        controllerDelete(c, old, true);
        result = controllerCreate(c, r, true);
        interface_jpatchercontroller_wrapper_end(c, result != 0);
      } else {
        result = controllerCreate(c, r, true);
      }
      parameter_map_setrefresh(x);
    }
  } else {
    // Filed now, so the next event already finds it; only the undo step
    // waits for the main thread.
    t_dictionary *d = dictionary_new();
    t_parameter_mapinfo *copy = mapinfo_copy(r);
    if (d && copy) {
      dictionary_appenddictionary(d, ps_create, asObject(parameter_mapinfo_todictionary(r, true)));
      if (old) {
        dictionary_appenddictionary(d, ps_delete, asObject(parameter_mapinfo_todictionary(old, true)));
        parameter_map_dodelete_direct_imp(x, old, true);
      }
      // The filing call takes over copy even if it fails, so it is not freed here, unlike in the
      // branch below where it was never handed on.
      result = parameter_map_docreate_direct_imp(x, copy, true);
      parameter_map_setrefresh(x);
      auto *step = static_cast<DeferredStep *>(sysmem_newptr(sizeof(DeferredStep)));
      // Once queued, the step and its dictionary belong to createDeferredTransaction; without a
      // step the dictionary is freed here.
      if (step) {
        *step = {x, d};
        defer_low(parameter_map_global_instance(), asMethod(createDeferredTransaction),
                  reinterpret_cast<t_symbol *>(step), 0, nullptr);
      } else {
        object_free(d);
      }
    } else {
      mapinfo_free(copy);
      if (d) object_free(d);
    }
  }
  mapinfo_free(old);
  return result;
}

// Makes a mapping with default settings: from r it reads the source type, control, long name and
// flags, and the range comes from the parameter. The zeroed remainder means continuous, no
// relative mode, toggle trigger and no takeover. For a parameter from 0 to 127, a source value of
// 0.5 then gives 63.5.
long parameter_map_create(t_parameter_map *x, const t_parameter_mapinfo *r) {
  if (!x || !r || !parameter_map_global_verify_srctype(r->srctype)) return -1;
  if (!r->srcname || !r->srcname->s_name[0] || !r->dstname || !r->dstname->s_name[0]) return -1;
  if (!zel::parameters::parameter_api_verify_paramname(x->owner, r->dstname)) return -1;
  ParamApiInfo info{};
  if (zel::parameters::parameter_api_getinfo(x->owner, r->dstname, &info) != KERR_NONE) return -1;
  t_parameter_mapinfo n{};
  n.owner = x->owner;
  n.srctype = r->srctype;
  n.srcname = r->srcname;
  n.dstname = r->dstname;
  n.flags = r->flags;
  n.min = info.min;
  n.max = info.max;
  n.exponent = 1;
  n.active = 1;
  n.pickupreset = 1;
  return parameter_map_docreate(x, &n);
}

long parameter_map_delete(t_parameter_map *x, const t_parameter_mapinfo *r, bool refresh) {
  if (!x || !r || !parameter_map_global_verify_srctype(r->srctype)) return -1;
  t_object *c = controllerOf(x);
  if (!c) return -1;
  long result = controllerDelete(c, r, true);
  if (refresh && result == 0) parameter_map_setrefresh(x);
  return result;
}

// Deletes the listed mappings, or the whole table when records is null, as one undoable step. The
// list and its records stay the caller's; null entries and records of unregistered source types
// are passed over.
long parameter_map_dodeletemaps(t_parameter_map *x, t_linklist *records) {
  t_object *c = controllerOf(x);
  if (!x || !c) return -1;
  interface_jpatchercontroller_wrapper_begin(c, "mapping_delete_wrapper");
  if (records) {
    t_atom_long n = linklist_getsize(records);
    for (t_atom_long i = 0; i < n; ++i) {
      auto *r = static_cast<t_parameter_mapinfo *>(linklist_getindex(records, (long)i));
      if (r && parameter_map_global_verify_srctype(r->srctype)) controllerDelete(c, r, true);
    }
  } else {
    if (!x->maps) {
      interface_jpatchercontroller_wrapper_end(c, 1);
      return -1;
    }
    // For the whole table the controller is given an empty mapping dictionary as the state,
    // instead of one deletion per mapping, and the table is then cleared here under the write
    // lock.
    t_dictionary *d = dictionary_new();
    dictionary_appenddictionary(d, ps_parameter_map, asObject(dictionary_new()));
    interface_jpatchercontroller_mapping_state(c, asObject(d));
    object_free(d);
    if (x->lock->wrlock()) {
      parameter_map_clear_locked(x);
      x->lock->wrunlock();
    }
  }
  interface_jpatchercontroller_wrapper_end(c, 0);
  parameter_map_setrefresh(x);
  return 0;
}

long parameter_map_deletemaps(t_object *patcher, t_linklist *records) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  return x ? parameter_map_dodeletemaps(x, records) : -1;
}

// Changes the settings of a mapping, not its identity: owner, source type, control and long name
// must be equal in o and n, otherwise -1. New names go through parameter_map_updatesrcdst, which
// has to refile the record.
long parameter_map_updatemap(t_object *patcher, const t_parameter_mapinfo *o, const t_parameter_mapinfo *n) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x || !o || !n) return -1;
  {
    ReadLock l(*x->lock);
    if (o->owner != n->owner || o->srctype != n->srctype || o->srcname != n->srcname || o->dstname != n->dstname)
      return -1;
    // Equal settings also give -1, so that an edit that changes nothing leaves no undo step. Range
    // and exponent are compared within kEpsilon.
    if (o->steps == n->steps && o->relative == n->relative && o->trigger == n->trigger && o->pickup == n->pickup &&
        std::fabs(o->min - n->min) <= kEpsilon && std::fabs(o->max - n->max) <= kEpsilon &&
        std::fabs(o->exponent - n->exponent) <= kEpsilon && o->flags == n->flags && o->active == n->active)
      return -1;
  }
  t_object *c = controllerOf(x);
  if (!c) return -1;
  t_dictionary *od = parameter_mapinfo_todictionary(o, true);
  t_dictionary *nd = parameter_mapinfo_todictionary(n, true);
  long result = od && nd ? interface_jpatchercontroller_mapping_update(c, asObject(od), asObject(nd)) : -1;
  if (od) object_free(od);
  if (nd) object_free(nd);
  return result;
}

// Changes one end of a mapping. A non-zero which takes name as the parameter's long name; 0 takes
// it as a readable control name, which is first turned into the internal one. A name that cannot
// be resolved gives -1 before anything is deleted.
long parameter_map_updatesrcdst(t_object *patcher, const t_parameter_mapinfo *r, t_symbol *name, long which,
                                t_parameter_mapinfo **result) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x || !r || !name) return -1;
  if (which) {
    if (!zel::parameters::parameter_api_verify_paramname(x->owner, name)) return -1;
    return updateWith(x, r, renamed(r, nullptr, name), result);
  }
  t_symbol *srcname = parameter_map_srcname_fromreadable(r->srctype, name);
  if (!srcname) return -1;
  return updateWith(x, r, renamed(r, srcname, nullptr), result);
}

// Switches the filed record in place, without an undo step. The mapping stays filed and findable
// while off; parameter_map_event just passes over it.
long parameter_map_active(t_object *patcher, const t_parameter_mapinfo *r, long on) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x || !r || !zel::parameters::parameter_api_verify_paramname(x->owner, r->dstname)) return -1;
  if (!x->lock->wrlock()) return -1;
  t_parameter_mapinfo *rec = parameter_map_lookup_dst(x, r->srctype, r->dstname);
  if (rec) rec->active = on ? 1 : 0;
  x->lock->wrunlock();
  parameter_map_setrefresh(x);
  return rec ? 0 : -1;
}

// ---- following the parameters ----

void *parameter_map_notify(t_parameter_map *x, t_symbol *, t_symbol *msg, void *sender, void *data) {
  // Events arrive from the registry and are told apart by their sender; everything else of
  // interest comes from attached parameter objects.
  if (msg == ps_event && sender == parameter_map_global_instance()) {
    parameter_map_event(x, static_cast<t_parameter_map_sourceevent *>(data));
    return nullptr;
  }
  auto *s = static_cast<t_object *>(sender);
  if (!s || object_classname(s) != ps_param_object) return nullptr;
  // While the owner is being freed its parameters go too. Detaching alone is enough then; removing
  // mappings one by one would strip a table that is about to go as a whole.
  if (x->owner && zgetfn(x->owner, ps_getfreed) && object_method(x->owner, ps_getfreed)) {
    object_detach_byptr(x, s);
    return nullptr;
  }
  if (msg == ps_free || msg == ps_willfree) {
    t_symbol *name = object_attr_getsym(s, ps_parameter_longname);
    // If another object now answers to the same long name, the attachment moves to it and the
    // mappings stay. Otherwise the parameter is really gone and its mappings go with it.
    t_object *other =
        object_attr_getlong(s, ps_parameter_bogus) == 3 ? object_parameter_get_param_object(x->owner, name) : nullptr;
    if (other && other != s) {
      object_detach_byptr(x, s);
      object_attach_byptr_register(x, other, ps_nobox);
    } else {
      removeParamMappings(x, s);
    }
  } else if (msg == ps_attr_modified && data) {
    auto *name = static_cast<t_symbol *>(object_method(data, ps_getname));
    if (name == ps_parameter_bogus) {
      t_atom_long bogus = object_attr_getlong(s, ps_parameter_bogus);
      if (bogus != 0 && bogus != 3) removeParamMappings(x, s);
    } else if (name == ps_parameter_range) {
      followRange(x, s);
    } else if (name == ps_parameter_longname) {
      // The record keeps the name it had until the hub gathers again; the
      // mappings follow at once, so events keep reaching the parameter.
      t_symbol *old = nullptr;
      if (object_obex_lookupsym(s, ps_old_longname, &old) == KERR_NONE) followRename(x, s, old);
    }
  } else if (msg == ps_rename) {
    followRename(x, s, static_cast<t_symbol *>(data));
  }
  return nullptr;
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" {

// Passes true so that a tree without a table gets one and learning can start; the other calls
// below do nothing when there is no table.
long parameter_map_mappingenabled(t_object *patcher, t_symbol *srctype, long on) {
  t_parameter_map *x = parameter_map_get(patcher, true);
  return x ? parameter_map_enablemapping(x, srctype, on) : -1;
}

// Ignored outside mapping mode. With a null name the views are sent a null box.
void parameter_map_setlearning_forparameter(t_object *patcher, t_symbol *paramname) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x || !x->mappingenabled) return;
  t_object *box = paramname ? zel::parameters::parameter_api_box_fromparamname(x->owner, paramname) : nullptr;
  traverseViews(x->owner, ps_setlearningfocusbox, box);
}

long parameter_map_deletemap_forsource(t_object *patcher, t_symbol *srctype, t_symbol *paramname) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) return -1;
  t_parameter_mapinfo *r = nullptr;
  {
    // The record is copied under the lock and deleted after it is released, since the deletion
    // ends in the write lock. 255 means that nothing was mapped, as distinct from -1 for a
    // failure.
    ReadLock l(*x->lock);
    r = mapinfo_copy(parameter_map_lookup_dst(x, srctype, paramname));
  }
  if (!r) return 255;
  long result = parameter_map_delete(x, r, true);
  mapinfo_free(r);
  return result;
}

// Applies a step to the table. It must not go through the controller, which is what calls it, or
// applying a step would record another. The filing call takes over r, so there is no free here, in
// contrast to the deletion below.
t_zel_err parameter_map_docreate_direct(t_object *patcher, t_dictionary *d) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) return -1;
  t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(x->owner, nullptr, nullptr, d);
  if (!r) return -1;
  long result = parameter_map_docreate_direct_imp(x, r, true);
  parameter_map_setrefresh(x);
  return result;
}

t_zel_err parameter_map_dodelete_direct(t_object *patcher, t_dictionary *d) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) return -1;
  t_parameter_mapinfo *r = parameter_mapinfo_fromdictionary(x->owner, nullptr, nullptr, d);
  if (!r) return -1;
  long result = parameter_map_dodelete_direct_imp(x, r, true);
  mapinfo_free(r);
  parameter_map_setrefresh(x);
  return result;
}

// Finds the record by the source type and long name in olddict and overwrites it with the settings
// in newdict. The record keeps its address, so the entries under its control and its parameter
// stay valid without refiling.
t_zel_err parameter_map_doupdate_direct(t_object *patcher, t_dictionary *olddict, t_dictionary *newdict) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x || !olddict) return -1;
  t_symbol *srctype = nullptr, *dstname = nullptr;
  if (dictionary_getsym(olddict, ps_srctype, &srctype) != KERR_NONE ||
      dictionary_getsym(olddict, ps_dstname, &dstname) != KERR_NONE)
    return -1;
  t_parameter_mapinfo *n = parameter_mapinfo_fromdictionary(x->owner, srctype, dstname, newdict);
  if (!n) return -1;
  ParamApiInfo info{};
  bool haveInfo = zel::parameters::parameter_api_getinfo(x->owner, dstname, &info) == KERR_NONE;
  long result = -1;
  if (x->lock->wrlock()) {
    t_parameter_mapinfo *r = parameter_map_lookup_dst(x, srctype, dstname);
    // The record stays filed under its control: an update names the same one.
    if (r && r->srcname == n->srcname) {
      bool rangeChanged = std::fabs(r->min - n->min) > kEpsilon || std::fabs(r->max - n->max) > kEpsilon;
      n->owner = r->owner;
      *r = *n;
      // Only a changed range is limited to the parameter's: 20 to 150 on a parameter from 0 to 100
      // becomes 20 to 100. If the parameter's information could not be read, the new range is kept
      // as given.
      if (rangeChanged && haveInfo) {
        r->min = std::fmin(std::fmax(r->min, info.min), info.max);
        r->max = std::fmin(std::fmax(r->max, info.min), info.max);
      }
      result = 0;
    }
    x->lock->wrunlock();
  }
  mapinfo_free(n);
  parameter_map_setrefresh(x);
  return result;
}

}  // extern "C"
