// The load function: a record becomes a working parameter under its hub
// holder, filed in the registry under a long name unique there, taking back
// what the hub remembers for its box (names, order, overrides, and the value
// or the whole state of a deleted record it replaces).

#include <charconv>
#include <cstring>

#include "parameters/param_hub_internal.h"
#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/host/jpatcher.h"
#include "zel/atom.h"
#include "zel/clock.h"
#include "zel/jpatcher_names.h"
#include "zel/object_register.h"
#include "zel/atomarray.h"
#include "zel/clock.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/post.h"
#include "zel/sched.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace zel::parameters {
namespace {

// Both values mark a record whose parameter is gone while its name is still filed. They differ in
// what a successor may take: from 2 the whole state during undo or redo, from 3 only the value the
// hub remembered.
bool deleted(const t_param_object *r) { return r->bogus == 2 || r->bogus == 3; }

t_object *patcherOf(t_object *x) {
  t_object *p = nullptr;
  if (x) object_obex_lookup(x, ps_pound_P, &p);
  return p;
}

// A null table, an unknown name and an entry of another class all give null, so the load can go on
// after merely posting that a table is missing.
t_param_object *lookup(t_hashtab *h, t_symbol *name) {
  t_object *o = nullptr;
  if (!h || hashtab_lookup(h, name, &o) != 0 || !o || object_class(o) != param_object_class()) return nullptr;
  return reinterpret_cast<t_param_object *>(o);
}

// The name under which the record is filed in the reverse table, or null.
t_symbol *filedName(t_hashtab *rev, t_param_object *x) {
  // The reverse table is keyed by the record's own address, cast to a symbol pointer; that key is
  // never read as a symbol here.
  t_symbol *name = nullptr;
  if (rev && hashtab_lookupsym(rev, reinterpret_cast<t_symbol *>(x), &name) == 0) return name;
  return nullptr;
}

// Keeps a record under one name at most: an entry under any name but `keep` is dropped, and an
// entry already under `keep` stays.
void unfileOther(t_object *holder, t_hashtab *rev, t_param_object *x, t_symbol *keep) {
  t_symbol *other = filedName(rev, x);
  if (other && other != keep) param_hub_unfile(holder, other);
}

// Takes a name from the registry without letting its record go.
void takeName(t_object *holder, t_symbol *name, t_param_object *o) {
  // The registry's hold ends with the unfiling, which would end a deleted record, so a hold is
  // taken first. The caller owns it and must release it once done with the record.
  object_retain(&o->ob);
  param_hub_unfile(holder, name);
  o->registryname = ps_;
}

// Null when the fixed atom is not a symbol; the caller then keeps the name it had.
t_symbol *atomName(t_param_object *x, t_atom *a) {
  t_atom fixed;
  param_object_fix_atom(x, a, &fixed, 0);
  return fixed.a_type == atomtype_sym ? fixed.a_w.w_sym : nullptr;
}

// Null stands both for an empty list and for a failed allocation, so a caller must take its count
// from the result. The copy is freed with sysmem_freeptr.
t_atom *copyAtoms(long count, const t_atom *atoms) {
  if (count <= 0) return nullptr;
  auto *c = static_cast<t_atom *>(sysmem_newptr(count * (t_ptr_size)sizeof(t_atom)));
  if (c) std::memcpy(c, atoms, count * sizeof(t_atom));
  return c;
}

t_atom *copyAtomsOut(t_atom_long count, const t_atom *atoms) { return copyAtoms((long)count, atoms); }

// The whole parameter state of a deleted record, for undo and redo.
void takeState(t_param_object *x, t_param_object *o) {
  x->longname = o->longname;
  x->shortname = o->shortname;
  x->order = o->order;
  x->index = o->index;
  x->automation_state = o->automation_state;
  x->dirty = o->dirty;
  x->assign_midi = o->assign_midi;
  x->assign_key = o->assign_key;
  x->assign_macro = o->assign_macro;
  x->mapping_index = o->mapping_index;
  x->learning_mode = o->learning_mode;
  x->fileref_path = o->fileref_path;
  x->fileref_displaypath = o->fileref_displaypath;
  x->fileref_displayname = o->fileref_displayname;
  x->in_abstraction = o->in_abstraction;
  x->type = o->type;
  x->type_enable = o->type_enable;
  x->mmin = o->mmin;
  x->mmax = o->mmax;
  // Lists, initial value, blob and overrides are replaced only when the deleted record has them;
  // otherwise x keeps its own. The count follows the copy, so a failed allocation leaves a count
  // of 0 beside the null pointer.
  if (o->enum_count > 0) {
    sysmem_freeptr(x->enum_items);
    x->enum_items = copyAtomsOut(o->enum_count, o->enum_items);
    x->enum_count = x->enum_items ? o->enum_count : 0;
  }
  if (o->icon_count > 0) {
    sysmem_freeptr(x->enum_icons);
    x->enum_icons = copyAtomsOut(o->icon_count, o->enum_icons);
    x->icon_count = x->enum_icons ? o->icon_count : 0;
  }
  x->lmin = o->lmin;
  x->lmax = o->lmax;
  x->modmode = o->modmode;
  x->modmin = o->modmin;
  x->modmax = o->modmax;
  x->initial_enable = o->initial_enable;
  if (o->initial) {
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(o->initial, &n, &a);
    if (x->initial) object_free(x->initial);
    x->initial = atomarray_new(n, a);
  }
  x->unitstyle = o->unitstyle;
  x->exponent = o->exponent;
  x->steps = o->steps;
  x->speedlim = o->speedlim;
  x->defer = o->defer;
  x->units = o->units;
  x->info = o->info;
  x->invisible = o->invisible;
  if (o->blob) {
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(o->blob, &n, &a);
    // The old blob is freed and the new one put in place under the record's mutex, so a thread
    // that reads it under the same mutex never meets the freed array.
    systhread_mutex_lock(x->mutex);
    if (x->blob) object_free(x->blob);
    x->blob = atomarray_new(n, a);
    systhread_mutex_unlock(x->mutex);
  }
  if (o->overrides) {
    if (x->overrides) object_free(x->overrides);
    // A clone, because the deleted record keeps its own dictionary and is released at the end of
    // the load.
    x->overrides = dictionary_clone(o->overrides);
  }
  x->notify_on_set = 1;
  x->loaded = 1;
}

bool undoingOrRedoing(t_object *holder) {
  t_object *controller = holder ? jpatcher_get_controller(holder) : nullptr;
  if (!param_answers(controller, ps_isundoingorredoing)) return false;
  return object_method(controller, ps_isundoingorredoing) != nullptr;
}


void setZelval(t_param_object *x, long count, t_atom *atoms) {
  if (count <= 0 || !atoms) return;
  // The guard lives until the function returns, so the restore and notify flags cover the whole
  // attribute call.
  SettingState state(x, kStateRestore | kNotifyBit);
  object_attr_setvalueof(x, ps_parameter_zelval, count, atoms);
}

// Brings the value into the range of its type. An enum with 4 items turns 7.2 into 3 and -1 into
// 0, and one without items gives 0. An int is rounded after stepping, so a fractional step still
// ends on a whole number. Types above kInt, the enum apart, are left alone.
void normaliseLinear(t_param_object *x) {
  double v = x->linear;
  if (x->type == kEnum) {
    double hi = x->enum_count > 0 ? (double)(x->enum_count - 1) : 0;
    v = param_round(v < 0 ? 0 : v > hi ? hi : v);
  } else if (x->type <= kInt) {
    v = param_object_clip_and_step(x, v);
    if (x->type == kInt) v = param_round(v);
  }
  x->linear = v;
}

// The stem of a taken name, before any "[n]", for the suffix search. A
// search formats a name per probe; built by hand, not through printf, which
// took a third of a load's time.
struct SuffixBase {
  // Room for the longest case: 255 bytes of stem, a bracket, up to 20 characters for a 64-bit
  // number, the closing bracket and the terminator make 278 of 280.
  char text[256 + 24];
  size_t length;
};

// Cuts at the first bracket, so "gain[3]" gives "gain" and a new suffix replaces the old one
// instead of piling up. The text has no terminator until suffixed() writes one.
SuffixBase suffixBase(const char *name) {
  SuffixBase b;
  const char *cut = std::strchr(name, '[');
  size_t n = cut ? (size_t)(cut - name) : std::strlen(name);
  b.length = n < 255 ? n : 255;
  std::memcpy(b.text, name, b.length);
  return b;
}

// Writes from the end of the stem each time, so one base serves every probe: "gain" with 12 gives
// "gain[12]", then with 3 "gain[3]".
t_symbol *suffixed(SuffixBase &b, long n) {
  char *p = b.text + b.length;
  *p++ = '[';
  p = std::to_chars(p, b.text + sizeof b.text - 2, n).ptr;
  *p++ = ']';
  *p = 0;
  return gensym(b.text);
}

}  // namespace

// Runs in a fixed order: find the holder, read what the hub remembers, settle a free name, file
// the record, apply overrides, then the value, and only then tell listeners. An early return after
// the cache is read must free both `cvalue` and `attrs`.
void param_object_loadfn(t_param_object *x) {
  t_object *patcher = x->owner ? patcherOf(x->owner) : nullptr;
  if (x->owner && object_classname(x->owner) == ps_jpatcher) patcher = x->owner;
  t_object *holder = patcher ? jpatcher_get_hubholder(patcher) : nullptr;
  if (!holder) return;
  if (x->registryname == ps_ || !x->registryname) x->registryname = param_object_patcher_to_hashtab_name(holder);
  if (x->bogus != 0 && !x->loaded) return;
  // A record new to this holder is attached to it, leaving any former one. One already loaded
  // under the same holder has nothing left to do, which makes a repeated call harmless.
  if (x->hubpatcher != holder) {
    if (x->hubpatcher) object_detach_byptr(x, x->hubpatcher);
    object_attach_byptr_register(x, holder, ps_nobox);
    x->hubpatcher = holder;
  } else if (x->loaded) {
    return;
  }
  t_object *hub = parameter_get_hub_for_patcher(holder, 1);
  if (!hub) cpost("missing phub in loadfn\n");
  param_object_make_speedlim_clock(x);
  x->registryname = param_object_patcher_to_hashtab_name(holder);
  t_hashtab *h = param_hub_registry(holder);
  if (!h) cpost("missing htab in loadfn\n");
  t_hashtab *rev = param_hub_reverse(holder);
  if (!rev) cpost("missing rtab in loadfn\n");

  t_object *box = nullptr;
  object_obex_lookup(x->owner, ps_pound_B, &box);
  t_symbol *path = links::boxpath(box);
  t_dictionary *attrs = nullptr;
  auto *cached =
      hub ? static_cast<t_atomarray *>(object_method(hub, ps_getcachedvalsforboxpath, path, &attrs)) : nullptr;
  t_symbol *candidate = x->longname, *cshort = nullptr;
  // Stays negative when the hub remembers no order, and the record's own order is then kept.
  t_atom_long corder = -1;
  t_atom *cvalue = nullptr;
  long cvaluecount = 0;
  if (cached) {
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(cached, &n, &a);
    // The overrides may come as a trailing dictionary instead of through `attrs`. It is taken off
    // the count first, so five atoms become the four read below: long name, short name, order,
    // value. It is cloned because the array is freed afterwards.
    if (!attrs && n > 0 && a[n - 1].a_type == atomtype_obj && object_classname(a[n - 1].a_w.w_obj) == ps_dictionary) {
      attrs = dictionary_clone(reinterpret_cast<t_dictionary *>(a[n - 1].a_w.w_obj));
      --n;
    }
    if (n > 0)
      if (t_symbol *s = atomName(x, &a[0])) candidate = s;
    if (n >= 2 && n <= 4) cshort = atomName(x, &a[1]);
    if (n >= 3 && n <= 4) corder = atom_getlong(&a[2]);
    if (n == 4 && a[3].a_type == atomtype_obj && a[3].a_w.w_obj) {
      long vn = 0;
      t_atom *va = nullptr;
      atomarray_getatoms(reinterpret_cast<t_atomarray *>(a[3].a_w.w_obj), &vn, &va);
      // Copied out because the array that holds the value is freed just below.
      cvalue = copyAtoms(vn, va);
      cvaluecount = cvalue ? vn : 0;
    }
    object_free(cached);
  }
  bool longChanged = false, shortChanged = false;
  if (x->longname == ps_ || !x->longname) {
    t_symbol *varname = box ? jbox_get_varname(box) : nullptr;
    candidate = varname && varname != ps_ ? varname : jpatcher_uniqueboxname(holder, object_classname(x->owner));
    // Set at once, so when the name turns out to be free the record counts as unrenamed and no old
    // name is stored for it.
    x->longname = candidate;
    longChanged = true;
  }

  t_param_object *replaced = nullptr;
  t_symbol *final = candidate;
  t_param_object *found = lookup(h, candidate);
  // Already filed under this name, so there is nothing to file or replace.
  if (found == x) {
    x->loaded = 1;
    sysmem_freeptr(cvalue);
    if (attrs) object_free(attrs);
    return;
  }
  if (found && deleted(found)) {
    unfileOther(holder, rev, x, candidate);
    // Only a record marked 2 gives its state, and only while the controller reports undo or redo;
    // in other cases x takes over just the name.
    if (found->bogus == 2 && undoingOrRedoing(holder)) takeState(x, found);
    x->bogus = 0;
    takeName(holder, candidate, found);
    object_obex_storeflags(x->owner, ps__parameter, &x->ob, ownflag_reference);
    replaced = found;
  } else if (found) {
    // A live record has the name, so a numbered one is sought by halving the range, which takes
    // few probes when the numbers in use run on from 1. With "gain" and "gain[1]" as the only
    // entries the range is 1 to 3: 2 is free, so 1 is tried; it is taken, and 2 is settled on.
    // With gaps the result is free but not always the lowest: if only 3 is used among four
    // entries, the search gives 4.
    SuffixBase base = suffixBase(candidate->s_name);
    long lo = 1, hi = (h ? (long)hashtab_getsize(h) : 0) + 1;
    if (hi < 2) hi = 2;
    for (;;) {
      long probe = (long)((lo + hi) / 2.0 + 0.5);
      t_symbol *name = suffixed(base, probe);
      t_param_object *at = lookup(h, name);
      if (!at) {
        // A free number ends the search only at the lower bound; above it, the lower half is still
        // tried.
        if (lo >= probe) {
          final = name;
          break;
        }
        hi = probe - 1;
        continue;
      }
      // The record already has a numbered name from this stem and keeps it, so loading again does
      // not move it to another number.
      if (at == x) {
        if (x->longname != name) {
          x->longname = name;
          object_attr_touch(x, ps_parameter_longname);
        }
        x->loaded = 1;
        sysmem_freeptr(cvalue);
        if (attrs) object_free(attrs);
        return;
      }
      // A deleted record's name is as good as a free one, and x becomes its successor.
      if (deleted(at)) {
        takeName(holder, name, at);
        replaced = at;
        final = name;
        break;
      }
      hi = hi > lo + 1 ? hi : lo + 1;
      lo = probe + 1;
    }
    unfileOther(holder, rev, x, final);
  } else {
    unfileOther(holder, rev, x, candidate);
  }

  t_symbol *oldname = nullptr;
  if (final != x->longname) {
    object_obex_lookupsym(x, ps_old_longname, &oldname);
    // Only the first old name is stored, so several changes before the rename notice still report
    // the earliest one.
    if (!oldname) {
      object_obex_storesym(x, ps_old_longname, x->longname);
    } else if (oldname != ps_ && lookup(h, oldname) == x) {
      param_hub_unfile(holder, oldname);
    }
    x->longname = final;
    longChanged = true;
  }
  if (cshort && cshort != ps_) {
    if (cshort != x->shortname) shortChanged = true;
    x->shortname = cshort;
  } else if (!x->shortname || x->shortname == ps_) {
    x->shortname = x->longname;
    shortChanged = true;
  }
  if (corder >= 0 && corder != x->order) x->order = corder;
  x->in_abstraction = 0;
  // Climbs from the owner's patcher and stops short of the holder, so the holder's own file path
  // does not count.
  for (t_object *p = patcher; p && p != holder; p = jpatcher_get_parentpatcher(p)) {
    t_symbol *fp = object_attr_get(p, ps_filepath) ? object_attr_getsym(p, ps_filepath) : nullptr;
    if (fp && fp != ps_) {
      x->in_abstraction = 1;
      break;
    }
  }
  // Must follow the name search and the removal of a deleted record, since the name has to be free
  // by now.
  param_hub_file(holder, x->longname, x);
  if (replaced && hub) object_method(hub, ps_substitute_curdata, replaced, x);
  if (attrs) {
    long count = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys(attrs, &count, &keys);
    for (long i = 0; i < count; ++i) {
      // Both were settled above; setting the remembered long name again would undo a numbered one.
      if (keys[i] == ps_parameter_longname || keys[i] == ps_parameter_order) continue;
      long n = 0;
      t_atom *a = nullptr;
      if (dictionary_getatoms(attrs, keys[i], &n, &a) == 0 && n > 0) object_attr_setvalueof(x, keys[i], n, a);
    }
    if (keys) dictionary_freekeys(attrs, count, keys);
    if (x->overrides) object_free(x->overrides);
    // The record owns the dictionary from here on, so it is not freed below.
    x->overrides = attrs;
  }
  x->loaded = 1;
  // Comes after the overrides, which can change the type or range that the value is fitted to.
  normaliseLinear(x);
  if (cvalue && replaced && replaced->bogus == 3) {
    setZelval(x, cvaluecount, cvalue);
  } else if (x->initial && x->initial_enable) {
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(x->initial, &n, &a);
    // Outside a top-level load and zeltilde the initial value is set at once; otherwise only when
    // the hub has already gathered.
    bool editing = !jpatcher_in_toplevel_load(holder) && !jpatcher_is_in_zeltilde(holder);
    if (n > 0 && (editing || (hub && object_method(hub, ps_has_gathered)))) setZelval(x, n, a);
  }
  sysmem_freeptr(cvalue);
  // Taken after any restored or initial value is set, so automation starts from the value the
  // parameter ends up with.
  x->automation_value = x->linear;
  // Gives back the hold from takeName; the record may end here, so nothing below may use it.
  if (replaced) object_release(&replaced->ob);
  if (x->owner && x->index >= 0) {
    if (t_object *device = param_object_get_plugdevice(x)) {
      t_atom arg, rv;
      atom_setlong(&arg, x->index);
      atom_setlong(&rv, 0);
      // Marked as empty so that a device that leaves no long in it gives state 0.
      rv.a_type = atomtype_nothing;
      object_method_typed(device, ps_getparameterstate, 1, &arg, &rv);
      x->automation_state = rv.a_type == atomtype_long ? (int32_t)rv.a_w.w_long : 0;
    }
  }
  if (longChanged) {
    object_attr_touch(x, ps_parameter_longname);
    t_symbol *old = nullptr;
    if (object_obex_lookupsym(x, ps_old_longname, &old) == 0 && old && old != ps_) {
      // Removed before the notice goes out, so the next rename stores a fresh old name.
      if (t_hashtab *store = object_obex_get(x)) hashtab_chuckkey(store, ps_old_longname);
      object_notify(x, ps_rename, old);
    }
  }
  if (shortChanged) object_attr_touch(x, ps_parameter_shortname);
}

}  // namespace zel::parameters
