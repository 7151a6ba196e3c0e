// The hub's saved forms: the "parameters" dictionary a patcher saves with
// itself, the value dictionary and its JSON text, the blob, the remote and
// modulator dictionaries; and the restore bracket that records what every
// parameter falls back to and then applies all values in one pass.

#include <cstring>

#include "parameters/param_hub_internal.h"
#include "parameters/param_banks_internal.h"
#include "parameters/param_owner_internal.h"
#include "parameters/parameters_links_internal.h"
#include "zel/host/jpatcher.h"
#include "zel/atom.h"
#include "zel/clock.h"
#include "zel/jpatcher_document.h"
#include "zel/jpatcher_names.h"
#include "zel/trelo.h"
#include "zel/object_register.h"
#include "zel/atomarray.h"
#include "zel/dictionary.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jbox.h"
#include "zel/jpatcher.h"
#include "zel/jsonreader.h"
#include "zel/jsonwriter.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/systhread.h"

namespace zel::parameters {
namespace {

// Packs an integer status into the pointer-sized value that hub methods return. Callers such as
// saveParamsJson compare against ret(0), so 0 is success and -1 a refusal.
void *ret(long v) { return reinterpret_cast<void *>((t_ptr_int)v); }
// Records with bogus 2 or 3 count as deleted but can still sit in the hub's set. cachedVals takes
// names and values from them, and setValueDictionary treats one in the indexed table as a sign
// that the table must be rebuilt.
bool deleted(const t_param_object *r) { return r->bogus == 2 || r->bogus == 3; }

// Calls f for the non-null records of the set that is current when the walk starts. The pointers
// are first collected into a vector, so f may cause the list to change without disturbing the
// loop. Records without an owner are passed too, so f must test r->owner before using it. With no
// current set nothing is called.
template <typename F>
void eachRecord(t_param_hub *x, F f) {
  ParamSet *s = param_hub_current(x);
  if (!s || !s->list) return;
  for (t_param_object *r : param_hub_items(s->list))
    if (r) f(r);
}

// An enabled initial value with no atoms does not count as one.
bool hasInitial(const t_param_object *r) {
  return r->initial_enable && r->initial && atomarray_getsize(r->initial) > 0;
}

bool automated(const t_param_object *r) { return param_object_is_automated(r); }

t_object *patcherDevice(t_param_hub *x) { return param_hub_patcher_device(x); }

// 1 inside the host application, 2 inside the program's own plug-in, else 0.
int setting(t_param_hub *x) {
  // The result steers both halves of the bracket: beginRestore uses it to choose which fallbacks
  // to record, applyRecord to choose what a parameter without a recorded value gets. The two must
  // see the same answer within one bracket.
  if (param_plugdevice_is_Trelo(patcherDevice(x))) return 1;
  t_object *d = nullptr;
  if (x->patcher) object_parameter_getplugdevice(x->patcher, &d);
  return d && object_classname(d) == ps_zeltilde_plugdevice ? 2 : 0;
}

long sortKeys(void *a, void *b) {
  return jpatcher_string_cmpfn(static_cast<t_symbol *>(a)->s_name, static_cast<t_symbol *>(b)->s_name);
}

// The keys of a dictionary in jpatcher_string_cmpfn order, into a new one.
t_dictionary *sortedCopy(t_dictionary *d) {
  t_dictionary *out = dictionary_new();
  long count = 0;
  t_symbol **keys = nullptr;
  if (!out || dictionary_getkeys(d, &count, &keys) != 0) return out;
  t_linklist *l = linklist_new();
  // The list only borrows the symbols, which belong to the symbol table, so it must never free
  // them.
  linklist_flags(l, ownflag_reference);
  for (long i = 0; i < count; ++i) linklist_append(l, keys[i]);
  linklist_sort(l, sortKeys);
  const std::vector<t_symbol *> sorted = param_hub_items<t_symbol>(l);
  for (t_symbol *k : sorted) {
    t_atom a;
    // The order of the tests matters: a sub-dictionary has to be recursed into and an array copied
    // whole before the plain single-atom read is tried.
    if (dictionary_entryisdictionary(d, k)) {
      t_object *sub = nullptr;
      dictionary_getdictionary(d, k, &sub);
      dictionary_appenddictionary(out, k, reinterpret_cast<t_object *>(sortedCopy(reinterpret_cast<t_dictionary *>(sub))));
    } else if (dictionary_entryisatomarray(d, k)) {
      long n = 0;
      t_atom *av = nullptr;
      dictionary_getatoms(d, k, &n, &av);
      dictionary_appendatoms(out, k, n, av);
    } else if (dictionary_getatom(d, k, &a) == 0) {
      dictionary_appendatom(out, k, &a);
    }
  }
  linklist_chuck(l);
  dictionary_freekeys(d, count, keys);
  return out;
}

t_atomarray *arrayOf(long n, t_atom *a) {
  t_atomarray *arr = atomarray_new(n, a);
  return arr;
}

// Replaces whatever the table holds under this name, so the last writer wins. That is how a saved
// value takes the place of the fallback capture put there earlier in the same bracket. Without a
// table, as when no bracket is open, the call does nothing.
void storeIn(t_hashtab *h, t_symbol *name, long count, t_atom *atoms) {
  if (!h || !name) return;
  hashtab_delete(h, name);
  if (t_atomarray *a = arrayOf(count, atoms)) hashtab_store(h, name, reinterpret_cast<t_object *>(a));
}

// The owner's value, with the first atom as its linear value when automated.
void capture(t_param_hub *x, t_param_object *r) {
  long n = 0;
  t_atom *a = nullptr;
  // Atoms from r->initial belong to that array, while those from getvalueof are allocated for this
  // call and must be freed here. The flag keeps the two apart on each way out.
  bool ownAtoms = false;
  if (r->initial_enable && r->initial) {
    atomarray_getatoms(r->initial, &n, &a);
  } else {
    object_attr_getvalueof(r->owner, ps_valueof, &n, &a);
    ownAtoms = true;
  }
  if (n <= 0 || !a) {
    if (ownAtoms) sysmem_freeptr(a);
    return;
  }
  // The conversion below writes into the atoms, so it works on a copy; done in place it would turn
  // the stored initial value into a linear one, and the next restore would convert it again.
  t_atom *c = static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom)));
  if (c) {
    std::memcpy(c, a, n * sizeof(t_atom));
    if (automated(r)) atom_setfloat(c, param_object_real2linear(r, atom_getfloat(c)));
    for (long i = 0; i < n; ++i) param_object_fix_atom(r, &c[i], &c[i], 0);
    storeIn(x->restore, r->longname, n, c);
    sysmem_freeptr(c);
  }
  if (ownAtoms) sysmem_freeptr(a);
}

// Sets an automated parameter from a linear value. The running ramp is stopped first so that it
// cannot move the value on afterwards, and automation_value is updated so that saveParams reports
// the new one. suppress is a counter, not a flag: it must go down once for each time it went up,
// and overlapping calls keep it above zero until the last one is done.
void applyHost(t_param_object *r, double v) {
  r->automation_ramp.rate = 0;
  r->automation_value = v;
  __atomic_add_fetch(&r->suppress, 1, __ATOMIC_ACQ_REL);
  {
    SettingState state(r, kStateRestore | kNotifyBit);
    param_object_parameter_settreloval(r, v);
  }
  __atomic_sub_fetch(&r->suppress, 1, __ATOMIC_ACQ_REL);
}

// True while the record's ps_fileref_indecode entry is nonzero. applyRecord then leaves the file
// parameter alone.
bool decoding(t_param_object *r) {
  t_atom_long v = 0;
  return object_obex_lookuplong(r, ps_fileref_indecode, &v) == 0 && v;
}

// An empty value is dropped here, so callers may pass n as 0.
void setValueof(t_param_object *r, long n, t_atom *a) {
  if (r->owner && n > 0) object_attr_setvalueof(r->owner, ps_valueof, n, a);
}

// Brings a file parameter to a new path. The record's path, display path and display name are set
// before the owner receives the path, so an owner that looks at its record while taking the value
// finds the new names.
void applyFile(t_param_object *r, t_symbol *path) {
  SettingState state(r, kStateFileRef | kNotifyBit);
  char folder[4096] = "", name[4096] = "";
  path_splitnames(path->s_name, folder, name);
  t_atom a;
  atom_setsym(&a, path);
  object_attr_setvalueof(r, ps_parameter_fileref_path, 1, &a);
  object_attr_setvalueof(r, ps_parameter_fileref_displaypath, 1, &a);
  // The display name is the last part of the path, or the folder when the split leaves no name.
  // For "/sounds/kick.wav" it is "kick.wav".
  atom_setsym(&a, gensym(name[0] ? name : folder));
  object_attr_setvalueof(r, ps_parameter_fileref_displayname, 1, &a);
  atom_setsym(&a, path);
  setValueof(r, 1, &a);
}

// Gives one parameter its value at the end of a bracket. A value in x->applied, saved or fallback,
// wins, and the route depends on the record: file, automated, hidden or plain. Only without such a
// value does where count: 0 leaves the parameter as it is, 1 asks the device for automated ones,
// and 2 applies the record's own linear value again.
void applyRecord(t_param_hub *x, t_param_object *r, int where) {
  // Set even if no value is applied below; endRestore reads it to decide whether the views need a
  // refresh.
  r->restored = 1;
  t_object *found = nullptr;
  long n = 0;
  t_atom *a = nullptr;
  if (x->applied && hashtab_lookup(x->applied, r->longname, &found) == 0 && found)
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(found), &n, &a);
  // Such a file parameter keeps its path on the record, so a new path has to go through applyFile,
  // not just to the owner.
  bool fileHere = r->type == kFile && (r->invisible == kHidden || object_parameter_is_in_Trelo(r->owner));
  if (found && n > 0) {
    if (fileHere) {
      if (!decoding(r) && a[0].a_type == atomtype_sym) applyFile(r, a[0].a_w.w_sym);
    } else if (automated(r)) {
      applyHost(r, atom_getfloat(a));
    } else if (r->invisible == kHidden) {
      SettingState state(r, kStateRestore | kNotifyBit);
      object_attr_setvalueof(r, ps_parameter_zelval, n, a);
    } else {
      setValueof(r, n, a);
    }
    return;
  }
  if (where == 0) return;
  if (r->type == kFile) {
    if (!decoding(r)) {
      t_atom p;
      atom_setsym(&p, r->fileref_path);
      setValueof(r, 1, &p);
    }
  } else if (where == 1 && automated(r)) {
    t_object *device = param_object_get_plugdevice(r);
    t_atom arg, rv;
    atom_setlong(&arg, r->index);
    // Typed as nothing beforehand, so that a missing device or an unanswered call is not mistaken
    // for a float reply.
    rv.a_type = atomtype_nothing;
    if (device) object_method_typed(device, ps_getparamvalue_typemanual, 1, &arg, &rv);
    if (rv.a_type == atomtype_float) {
      // The device's answer is kept as the record's linear value as well, so the record agrees
      // with what is applied.
      r->linear = rv.a_w.w_float;
      applyHost(r, rv.a_w.w_float);
    }
  } else if (where == 2 && r->type <= kEnum && r->invisible != kHidden) {
    applyHost(r, r->linear);
  }
}

void beginRestore(t_param_hub *x);
void endRestore(t_param_hub *x);

// Opens the bracket: creates x->restore and fills it with fallbacks, which later calls overwrite
// by name and endRestore applies. A begin that arrives while a bracket is open or being applied
// opens no second one; it sets nesting to 1, which asks endRestore for one more pass. During that
// extra pass nesting is 2, and a further begin only posts a message, so the passes cannot go on
// without end.
void beginRestore(t_param_hub *x) {
  if (!systhread_ismainthread()) cpost("param_hub_beginrestore should only be called from the main thread\n");
  if (x->restore || x->applied) {
    if (x->nesting == 2)
      cpost(x->restore ? "param hub restore -- recursive restore: THIS IS BAD\n"
                       : "param hub restore -- recursive restore (inrestore): THIS IS BAD\n");
    else
      x->nesting = 1;
    return;
  }
  x->restore = hashtab_new(0);
  int where = setting(x);
  t_object *tzdv = nullptr;
  bool processing = false;
  if (x->patcher && object_obex_lookup(x->patcher, ps_hashtzdvtype, &tzdv) == 0) {
    // The lookup above only tells whether the entry exists; the type itself is read here as an
    // integer.
    t_atom_long type = 0;
    object_obex_lookuplong(x->patcher, ps_hashtzdvtype, &type);
    processing = is_processing_tzdv_type((t_fourcc)type) != 0;
  }
  eachRecord(x, [&](t_param_object *r) {
    if (!r->owner) return;
    // Cleared for each owned record, so that blobValue reports the pending value until the
    // parameter has been restored.
    r->restored = 0;
    bool take = false;
    if (where == 0) {
      take = hasInitial(r);
    } else if (where == 1) {
      // Under setting 1 only the first bracket records fallbacks. Once restoredonce is set, a
      // parameter for which no value arrives has no entry, and applyRecord asks the device or
      // leaves it alone instead of going back to the initial value.
      if (x->restoredonce) return;
      if (param_hub_bloblike(r))
        take = true;
      else if (processing && r->invisible != kHidden)
        take = false;
      else
        take = hasInitial(r);
    } else {
      // Under setting 2 visible parameters are recorded even without an initial value. capture
      // then takes the owner's current value, so one that the saved data does not mention keeps
      // what it has.
      take = hasInitial(r) || r->invisible != kHidden;
    }
    if (take) capture(x, r);
  });
}

// Closes the bracket and applies the recorded values in one pass. An end that arrives with no
// table open returns at once; it posts a message only if no nested begin was noted, so a begin and
// end pair run by an owner while values go in passes quietly.
void endRestore(t_param_hub *x) {
  if (!systhread_ismainthread()) cpost("param_hub_endrestore should only be called from the main thread\n");
  if (!x->restore) {
    if (x->nesting == 0) cpost("param_hub_endrestore called without begin: THIS IS BAD\n");
    return;
  }
  // The table moves to applied before any owner is called. From here param_hub_in_bracket is false
  // and param_hub_applying true, a nested begin is recognised by applied, and a late
  // param_hub_restore_store finds no table and stores nothing.
  x->applied = x->restore;
  x->restore = nullptr;
  // Set before the optional second pass below, so under setting 1 that pass records no fallbacks.
  x->restoredonce = 1;
  int where = setting(x);
  eachRecord(x, [&](t_param_object *r) {
    if (r->owner) applyRecord(x, r, where);
  });
  object_free(x->applied);
  x->applied = nullptr;
  // The owners' reports of their new values were set aside while they went
  // in: the views hear of them now, so a window shows the restored value,
  // not the one before.
  bool shown = false;
  eachRecord(x, [&](t_param_object *r) {
    if (r->owner && r->restored && param_hub_bloblike(r) && r->invisible != kHidden) shown = true;
  });
  if (shown && x->valueqelem) {
    // The flag must be raised before the qelem is set, because the deferred callback may run as
    // soon as it is scheduled.
    __atomic_store_n(&x->visiblechanged, 1, __ATOMIC_RELEASE);
    qelem_set(x->valueqelem);
  }
  // The copy of the host's bytes holds only for the bracket. Afterwards getBlob builds the blob
  // from the parameters themselves.
  sysmem_freeptr(x->blobcopy);
  x->blobcopy = nullptr;
  x->blobcopysize = 0;
  // A begin came in during the bracket, for example from an owner that restored its own state. One
  // more pass runs over the newly sorted set: nesting goes 1, 2, 0, and the inner endRestore sees
  // 2 and so does not start a third.
  if (x->nesting == 1) {
    x->nesting = 2;
    param_hub_sort_current(x);
    beginRestore(x);
    endRestore(x);
    x->nesting = 0;
  }
}

// Runs endRestore inside a parameter event context that names the device, or the hub itself if
// there is none. isInEndrestorepreset asks about the same object, so the two choices must stay
// alike. The context has to be ended after the values are in.
void endRestorePreset(t_param_hub *x) {
  t_object *device = x->plugdevice ? x->plugdevice : reinterpret_cast<t_object *>(x);
  eventcontext_begin(EVENTCONTEXT_CLASS_PARAMETER, kStatePresetRestore | kNotifyBit, 0, device);
  endRestore(x);
  eventcontext_end();
}

// Gives up an open bracket: the recorded values are thrown away and no owner is called, so
// parameters keep what they have. Without an open bracket nothing happens.
void endRestorePresetInvalid(t_param_hub *x) {
  if (!x->restore) return;
  object_free(x->restore);
  x->restore = nullptr;
  x->applied = nullptr;
  sysmem_freeptr(x->blobcopy);
  x->blobcopy = nullptr;
}

long isInEndrestorepreset(t_param_hub *x) {
  return object_parameter_is_in_endrestorepreset(x->plugdevice ? x->plugdevice : reinterpret_cast<t_object *>(x));
}

// ---- "parameters" ----

void *appendToDictionary(t_param_hub *x, t_dictionary *d) {
  t_hashtab *h = param_hub_registry(x->patcher);
  if (!h || !d) return ret(0);
  t_dictionary *params = dictionary_new(), *overrides = dictionary_new();
  t_linklist *all = hashtab_tolinklist(h, nullptr);
  for (t_param_object *r : param_hub_items<t_param_object>(all ? all : nullptr)) {
    if (!r || !r->owner || !object_attr_get(r->owner, ps_valueof)) continue;
    t_symbol *path = param_box_path(r->owner);
    t_atom a[3];
    atom_setsym(&a[0], r->longname);
    atom_setsym(&a[1], r->shortname);
    atom_setlong(&a[2], r->order);
    dictionary_appendatoms(params, path, 3, a);
    if (r->overrides) dictionary_appenddictionary(overrides, path, reinterpret_cast<t_object *>(sortedCopy(r->overrides)));
    if (r->index >= 0) r->dirty = 0;
  }
  if (all) linklist_chuck(all);
  // The set is rebuilt before the banks are turned into a dictionary below, so that they are
  // written against the current parameters.
  if (!x->plugdevice) {
    param_hub_gather(x, 0);
    param_hub_swap_data(x);
  }
  bool any = dictionary_getentrycount(params) > 0;
  if (any) {
    // Only the box entries are sorted. Banks, overrides and the mark are appended afterwards and
    // so follow them. out belongs to d once appended, while params and overrides are working
    // copies freed at the end.
    t_dictionary *out = sortedCopy(params);
    t_dictionary *banks = param_banks_todictionary(&x->ob);
    if (banks && dictionary_getentrycount(banks) > 0)
      dictionary_appenddictionary(out, ps_parameterbanks, reinterpret_cast<t_object *>(banks));
    else if (banks)
      object_free(banks);
    if (dictionary_getentrycount(overrides) > 0)
      dictionary_appenddictionary(out, ps_parameter_overrides, reinterpret_cast<t_object *>(sortedCopy(overrides)));
    dictionary_appendlong(out, ps_inherited_shortname, 1);
    dictionary_appenddictionary(d, ps_parameters, reinterpret_cast<t_object *>(out));
  }
  object_free(params);
  object_free(overrides);
  return ret(0);
}

// Keeps a clone because cachedVals removes entries as it hands them out; the caller's dictionary
// stays whole. A null d just drops the earlier state.
void *restoreFromDictionary(t_param_hub *x, t_dictionary *d) {
  if (x->state) object_free(x->state);
  x->state = d ? dictionary_clone(d) : nullptr;
  return ret(0);
}

// The transaction is known by its displayed name, so the comparison uses the localized text, not
// the English one.
bool inPasteReplace(t_param_hub *x) {
  t_symbol *open = links::open_transaction_name(x->patcher);
  return open && std::strcmp(open->s_name, links::localize(ps_transactions, "Paste Replace")) == 0;
}

// Answers a box that asks for its saved names by path. The state kept by restoreFromDictionary
// comes first, and each entry is removed when served, so a second box with the same path does not
// get it as well. Failing that, a deleted record with that path may supply its names, order and
// last value. The caller owns the returned array and the dictionary in *out.
t_atomarray *cachedVals(t_param_hub *x, t_symbol *path, t_dictionary **out) {
  if (!path) return nullptr;
  bool inherited = x->state && dictionary_hasentry(x->state, ps_inherited_shortname);
  if (x->state && out) {
    t_object *ov = nullptr;
    if (dictionary_getdictionary(x->state, ps_parameter_overrides, &ov) == 0 && ov) {
      auto *od = reinterpret_cast<t_dictionary *>(ov);
      t_object *entry = nullptr;
      if (dictionary_getdictionary(od, path, &entry) == 0 && entry) {
        // *out must be null or an owned dictionary on entry, since an earlier one is freed before
        // it is replaced.
        if (*out) object_free(*out);
        *out = dictionary_clone(reinterpret_cast<t_dictionary *>(entry));
        dictionary_deleteentry(od, path);
        // The overrides entry goes once its last path is taken, so later calls find no empty
        // dictionary there.
        if (dictionary_getentrycount(od) == 0) dictionary_deleteentry(x->state, ps_parameter_overrides);
      }
    }
  }
  if (x->state && dictionary_hasentry(x->state, path)) {
    long n = 0;
    t_atom *a = nullptr;
    t_atomarray *answer = nullptr;
    if (dictionary_getatoms(x->state, path, &n, &a) == 0 && n > 0) {
      answer = atomarray_new(n, a);
      if (answer && n > 1 && inherited) {
        long an = 0;
        t_atom *aa = nullptr;
        atomarray_getatoms(answer, &an, &aa);
        // With the inherited mark present the stored short name is not passed on; ps_ takes its
        // place. The deleted-record branch below does the same.
        atom_setsym(&aa[1], ps_);
      }
    }
    dictionary_deleteentry(x->state, path);
    if (answer) atomarray_flags(answer, 1);
    return answer;
  }
  // Deleted records are consulted only while a patcher loads or during a paste-replace. At other
  // times a new box that happens to get an old path would take on the names and value of the
  // deleted one.
  if (!jpatcher_loading_eventcontext() && !inPasteReplace(x)) return nullptr;
  t_param_object *found = nullptr;
  eachRecord(x, [&](t_param_object *r) {
    // Symbols are unique per text, so comparing pointers compares paths. The first match is kept.
    if (!found && deleted(r) && r->saved_boxpath == path) found = r;
  });
  if (!found) return nullptr;
  t_atom a[4];
  atom_setsym(&a[0], found->longname);
  atom_setsym(&a[1], inherited ? ps_ : found->shortname);
  atom_setlong(&a[2], found->order);
  long n = 3;
  if (found->last_value && found->last_count > 0) {
    // The last value travels as a nested array in a fourth atom, so a value of five atoms still
    // gives an answer of four.
    atom_setobj(&a[3], reinterpret_cast<t_object *>(atomarray_new((long)found->last_count, found->last_value)));
    n = 4;
  }
  t_atomarray *answer = atomarray_new(n, a);
  if (answer) atomarray_flags(answer, 1);
  if (out && found->overrides) {
    if (*out) object_free(*out);
    *out = dictionary_clone(found->overrides);
  }
  return answer;
}

void *getCachedVals(t_param_hub *x, t_symbol *path, t_dictionary **out) { return cachedVals(x, path, out); }

// ---- values and blobs ----

void blobValue(t_param_hub *x, t_param_object *r, t_dictionary *blob) {
  t_object *pending = nullptr;
  long n = 0;
  t_atom *a = nullptr;
  if (x->restore && !r->restored && hashtab_lookup(x->restore, r->longname, &pending) == 0 && pending) {
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(pending), &n, &a);
    if (n > 0) dictionary_appendatoms(blob, r->longname, n, a);
    return;
  }
  systhread_mutex_lock(r->mutex);
  bool have = r->blob && !r->noblobcache;
  // The lock is dropped before the owner is asked, so the owner's code does not run with this
  // mutex held. r->blob is therefore tested again under the lock below.
  systhread_mutex_unlock(r->mutex);
  if (!have) {
    long vn = 0;
    t_atom *va = nullptr;
    if (object_getvalueof_ext(r->owner, &vn, &va, (long)(t_ptr_int)r) == 0 && vn > 0)
      param_object_parameter_setblobval(r, vn, va);
    sysmem_freeptr(va);
  }
  systhread_mutex_lock(r->mutex);
  if (r->blob) {
    atomarray_getatoms(r->blob, &n, &a);
    if (n > 0) {
      // The atoms are fixed into a copy, so the cached blob stays unchanged. The last argument is
      // 0 here and in capture, and 1 when setblobDictionary reads a blob back.
      t_atom *c = static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom)));
      if (c) {
        for (long i = 0; i < n; ++i) param_object_fix_atom(r, &a[i], &c[i], 0);
        dictionary_appendatoms(blob, r->longname, n, c);
        sysmem_freeptr(c);
      }
    }
  }
  systhread_mutex_unlock(r->mutex);
}

// Collects the values of blob-like parameters that have an owner and a bogus of 0. The caller owns
// the dictionary, which may be empty; null means that it could not be created.
t_dictionary *blobDictionary(t_param_hub *x) {
  t_dictionary *blob = dictionary_new();
  if (!blob) return nullptr;
  eachRecord(x, [&](t_param_object *r) {
    if (param_hub_bloblike(r) && r->owner && r->bogus == 0) blobValue(x, r, blob);
  });
  return blob;
}

// Takes blob values in by long name. In an open bracket they go into x->restore, over the
// fallbacks, and endRestore applies them. Outside one they go into a temporary table and straight
// to the owners. Names missing from d are left alone.
void setblobDictionary(t_param_hub *x, t_dictionary *d) {
  t_hashtab *into = x->restore ? x->restore : hashtab_new(0);
  if (!into) return;
  eachRecord(x, [&](t_param_object *r) {
    if (!param_hub_bloblike(r) || !dictionary_hasentry(d, r->longname)) return;
    long n = 0;
    t_atom *a = nullptr;
    if (dictionary_getatoms(d, r->longname, &n, &a) != 0 || n <= 0) return;
    t_atom *c = static_cast<t_atom *>(sysmem_newptr(n * (t_ptr_size)sizeof(t_atom)));
    if (!c) return;
    for (long i = 0; i < n; ++i) {
      param_object_fix_atom(r, &a[i], &c[i], 1);
      if ((r->type == kInt || r->type == kEnum) && c[i].a_type == atomtype_float) {
        // Rounded half away from zero, then saturated as atom_getlong does:
        // a saved value beyond the integer range becomes its end.
        float f = (float)c[i].a_w.w_float;
        // For 2.6 the sum is 3.1 and the integer 3; for -2.5 it is -3.0 and -3.
        atom_setfloat(&c[i], f + (f < 0 ? -0.5f : 0.5f));
        atom_setlong(&c[i], atom_getlong(&c[i]));
      }
    }
    // The fixed atoms hold copies of the blob's objects: the stored array
    // owns them.
    storeIn(into, r->longname, n, c);
    t_object *stored = nullptr;
    if (hashtab_lookup(into, r->longname, &stored) == 0 && stored)
      atomarray_flags(reinterpret_cast<t_atomarray *>(stored), ATOMARRAY_FLAG_FREECHILDREN);
    sysmem_freeptr(c);
  });
  if (into == x->restore) return;
  // A second walk starts only after all values have been read, so no owner is called while the
  // blob is still being taken apart.
  eachRecord(x, [&](t_param_object *r) {
    t_object *v = nullptr;
    if (!param_hub_bloblike(r) || !r->owner || hashtab_lookup(into, r->longname, &v) != 0 || !v) return;
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(v), &n, &a);
    setValueof(r, n, a);
  });
  object_free(into);
}

// Writes the automation values as floats by long name, then the blob and the file paths under keys
// of their own, each only if it has entries. The set is rebuilt first so that the indexed table
// matches the present parameters. An indexed record without an owner is written as 0.
void *saveParams(t_param_hub *x, t_dictionary *d) {
  if (!d) return ret(-1);
  param_hub_gather(x, 0);
  param_hub_swap_data(x);
  ParamSet *s = param_hub_current(x);
  for (t_atom_long i = 0; s && s->indexed && i < s->indexedcount; ++i)
    if (t_param_object *r = s->indexed[i]) dictionary_appendfloat(d, r->longname, r->owner ? r->automation_value : 0);
  if (t_dictionary *blob = blobDictionary(x)) {
    if (dictionary_getentrycount(blob) > 0)
      dictionary_appenddictionary(d, ps_blob, reinterpret_cast<t_object *>(blob));
    else
      object_free(blob);
  }
  t_dictionary *files = nullptr;
  eachRecord(x, [&](t_param_object *r) {
    if (r->type != kFile || !(r->invisible == kHidden || object_parameter_is_in_Trelo(r->owner))) return;
    if (!files) files = dictionary_new();
    if (files) dictionary_appendsym(files, r->longname, r->fileref_path);
  });
  if (files) dictionary_appenddictionary(d, ps_fileref, reinterpret_cast<t_object *>(files));
  return ret(0);
}

// Runs a whole bracket over a dictionary written by saveParams. A name that is missing, or whose
// value is not a number, is skipped, so that parameter ends up with the fallback from beginRestore
// if there is one.
void *restoreParams(t_param_hub *x, t_dictionary *d) {
  if (!d) return ret(-1);
  beginRestore(x);
  ParamSet *s = param_hub_current(x);
  for (t_atom_long i = 0; s && s->indexed && i < s->indexedcount; ++i) {
    t_param_object *r = s->indexed[i];
    t_atom a;
    if (!r || dictionary_getatom(d, r->longname, &a) != 0 || (a.a_type != atomtype_float && a.a_type != atomtype_long))
      continue;
    param_hub_set_automation_value_imp(x, (long)i, atom_getfloat(&a), 0, 0, 0, 0);
  }
  t_object *blob = nullptr;
  if (dictionary_getdictionary(d, ps_blob, &blob) == 0 && blob && object_classname(blob) == ps_dictionary)
    setblobDictionary(x, reinterpret_cast<t_dictionary *>(blob));
  t_object *files = nullptr;
  // x->restore is null when this runs from an owner while another bracket is being applied. File
  // paths then have no table to go to, and setblobDictionary above takes its direct route.
  if (x->restore && dictionary_getdictionary(d, ps_fileref, &files) == 0 && files &&
      object_classname(files) == ps_dictionary) {
    auto *fd = reinterpret_cast<t_dictionary *>(files);
    eachRecord(x, [&](t_param_object *r) {
      t_atom a;
      if (r->type == kFile && dictionary_getatom(fd, r->longname, &a) == 0) storeIn(x->restore, r->longname, 1, &a);
    });
  }
  endRestore(x);
  return ret(0);
}

// Returns a dictionary the caller must free, or null if the text is null, does not parse or holds
// something other than a dictionary at the top.
t_dictionary *parseJson(const char *text) {
  if (!text) return nullptr;
  t_jsonreader *reader = jsonreader_new();
  if (!reader) return nullptr;
  t_atom result;
  // Starts as a null object, so a parse that fails without a result leaves nothing to free below.
  atom_setobj(&result, nullptr);
  t_dictionary *d = nullptr;
  if (jsonreader_parse(reader, text, &result) == 0 && result.a_type == atomtype_obj && result.a_w.w_obj &&
      object_classname(result.a_w.w_obj) == ps_dictionary)
    d = reinterpret_cast<t_dictionary *>(result.a_w.w_obj);
  else if (result.a_type == atomtype_obj && result.a_w.w_obj)
    object_free(result.a_w.w_obj);
  object_free(reader);
  return d;
}

// Writes d into a new handle that the caller then owns. *out must be null on entry; a handle
// already there is refused with -1, not overwritten.
void *toJson(t_dictionary *d, t_handle *out) {
  if (!out || *out) return ret(-1);
  t_jsonwriter *w = jsonwriter_new();
  if (!w) return ret(-1);
  t_zel_err err = jsonwriter_writedictionary(w, d);
  if (err == 0) err = jsonwriter_getoutput(w, out);
  // Detached so that the text outlives the writer freed on the next line.
  if (err == 0) jsonwriter_detachoutput(w, 1);
  object_free(w);
  return ret(err == 0 ? 0 : -1);
}

void *saveParamsJson(t_param_hub *x, t_handle *out) {
  if (!out || *out) return ret(-1);
  t_dictionary *d = dictionary_new();
  void *r = saveParams(x, d);
  if (r == ret(0)) r = toJson(d, out);
  object_free(d);
  return r;
}

void *restoreParamsJson(t_param_hub *x, const char *text) {
  t_dictionary *d = parseJson(text);
  if (!d) return ret(-1);
  void *r = restoreParams(x, d);
  object_free(d);
  return r;
}

// ---- remotes and modulators ----

void *saveRemotelike(t_param_hub *x, t_dictionary *d, int kind) {
  ParamSet *s = param_hub_current(x);
  if (!s) return ret(0);
  if (!d) return ret(-1);
  t_object **table = kind ? s->modulators : s->remotes;
  t_atom_long count = kind ? s->modulatorcount : s->remotecount;
  for (t_atom_long i = 0; i < count; ++i) {
    t_object *o = table[i], *box = nullptr;
    if (!o || object_obex_lookup(o, ps_pound_B, &box) != 0 || !box) continue;
    t_dictionary *e = dictionary_new();
    dictionary_appendlong(e, ps_index, object_attr_getlong(o, ps_lastindex));
    dictionary_appendlong(e, ps_normalized, object_attr_getlong(o, ps_normalized));
    dictionary_appenddictionary(d, jbox_get_boxpath(box), reinterpret_cast<t_object *>(e));
  }
  return ret(0);
}

long byLastindex(void *a, void *b) {
  return object_attr_getlong(a, ps_lastindex) <= object_attr_getlong(b, ps_lastindex);
}

// Works in three steps: all registered objects are sent index -1, those named in d get their saved
// index and normalized flag, and the table is then packed and renumbered. The first step makes
// sure that an object not mentioned in d does not keep an old index.
void *restoreRemotelike(t_param_hub *x, t_dictionary *d, int kind) {
  if (!d) return ret(-1);
  t_object *registered = nullptr;
  if (x->patcher) object_obex_lookup(x->patcher, gensym(kind ? "_modulate_hash" : "_remote_hash"), &registered);
  if (registered) {
    t_linklist *all = hashtab_tolinklist(reinterpret_cast<t_hashtab *>(registered), nullptr);
    for (t_object *o : param_hub_items<t_object>(all)) object_method(o, ps_index, ret(-1));
    if (all) linklist_chuck(all);
  }
  long count = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys(d, &count, &keys);
  for (long i = 0; i < count; ++i) {
    t_object *o = x->patcher ? jpatcher_resolveobj_boxpath(x->patcher, keys[i]) : nullptr;
    t_object *e = nullptr;
    // A saved path may no longer lead to an object, or its entry may not be a dictionary; such
    // keys are passed over and the rest still restored.
    if (!o || dictionary_getdictionary(d, keys[i], &e) != 0 || !e || object_classname(e) != ps_dictionary) continue;
    auto *ed = reinterpret_cast<t_dictionary *>(e);
    t_atom_long v = 0;
    if (dictionary_getlong(ed, ps_index, &v) == 0) object_method(o, ps_index, ret((long)v));
    if (dictionary_getlong(ed, ps_normalized, &v) == 0) object_attr_setlong(o, ps_normalized, v);
  }
  if (keys) dictionary_freekeys(d, count, keys);
  ParamSet *s = param_hub_current(x);
  t_object **table = s ? (kind ? s->modulators : s->remotes) : nullptr;
  t_atom_long n = s ? (kind ? s->modulatorcount : s->remotecount) : 0;
  if (table && n > 0) {
    // The pointers are gathered into a list of their own because the table is rewritten below
    // while the sorted order is read.
    t_linklist *l = linklist_new();
    linklist_flags(l, ownflag_reference);
    for (t_atom_long i = 0; i < n; ++i)
      if (table[i]) linklist_append(l, table[i]);
    linklist_sort(l, byLastindex);
    const std::vector<t_object *> sorted = param_hub_items<t_object>(l);
    const auto m = (t_atom_long)sorted.size();
    // Closes the gaps left by missing objects. Last indices 0, 2 and 5 in a table of six become
    // slots 0, 1 and 2, with null in the other three.
    for (t_atom_long i = 0; i < n; ++i) table[i] = i < m ? sorted[(size_t)i] : nullptr;
    // The new positions are sent only once the whole table is in place, so an object that reads
    // the table on the message finds the final order.
    for (t_atom_long i = 0; i < m; ++i) object_method(table[i], ps_index, ret((long)i));
    linklist_chuck(l);
  }
  return ret(0);
}

void *saveRemotes(t_param_hub *x, t_dictionary *d) { return saveRemotelike(x, d, 0); }
void *saveModulators(t_param_hub *x, t_dictionary *d) { return saveRemotelike(x, d, 1); }
void *restoreRemotes(t_param_hub *x, t_dictionary *d) { return restoreRemotelike(x, d, 0); }
void *restoreModulators(t_param_hub *x, t_dictionary *d) { return restoreRemotelike(x, d, 1); }

void *jsonOf(t_param_hub *x, t_handle *out, int kind) {
  if (!out || *out) return ret(-1);
  t_dictionary *d = dictionary_new();
  void *r = saveRemotelike(x, d, kind);
  if (r == ret(0)) r = toJson(d, out);
  object_free(d);
  return r;
}

void *fromJson(t_param_hub *x, const char *text, int kind) {
  t_dictionary *d = parseJson(text);
  if (!d) return ret(-1);
  void *r = restoreRemotelike(x, d, kind);
  object_free(d);
  return r;
}

void *saveRemotesJson(t_param_hub *x, t_handle *out) { return jsonOf(x, out, 0); }
void *saveModulatorsJson(t_param_hub *x, t_handle *out) { return jsonOf(x, out, 1); }
void *restoreRemotesJson(t_param_hub *x, const char *text) { return fromJson(x, text, 0); }
void *restoreModulatorsJson(t_param_hub *x, const char *text) { return fromJson(x, text, 1); }

// Stores parameters and remotes side by side under two keys; modulators are not included. A part
// that fails is freed and left out, and the answer is still 0.
void *saveBoth(t_param_hub *x, t_dictionary *d) {
  if (!d) return ret(-1);
  t_dictionary *p = dictionary_new(), *r = dictionary_new();
  if (saveParams(x, p) == ret(0))
    dictionary_appenddictionary(d, ps_parameters, reinterpret_cast<t_object *>(p));
  else
    object_free(p);
  if (saveRemotelike(x, r, 0) == ret(0))
    dictionary_appenddictionary(d, ps_remotes, reinterpret_cast<t_object *>(r));
  else
    object_free(r);
  return ret(0);
}

// Each part is optional, and a missing one is no error. Parameters go in before remotes.
void *restoreBoth(t_param_hub *x, t_dictionary *d) {
  if (!d) return ret(-1);
  t_object *sub = nullptr;
  if (dictionary_getdictionary(d, ps_parameters, &sub) == 0 && sub)
    restoreParams(x, reinterpret_cast<t_dictionary *>(sub));
  sub = nullptr;
  if (dictionary_getdictionary(d, ps_remotes, &sub) == 0 && sub)
    restoreRemotelike(x, reinterpret_cast<t_dictionary *>(sub), 0);
  return ret(0);
}

void *getValueDictionary(t_param_hub *x, t_dictionary *d) {
  if (!d) return ret(-1);
  t_dictionary *v = dictionary_new();
  void *r = saveParams(x, v);
  dictionary_appenddictionary(d, ps_parameter_values, reinterpret_cast<t_object *>(v));
  return r;
}

// Counterpart of getValueDictionary; -1 means that there was no value dictionary to read. The set
// is checked first because restoreParams reaches automated parameters through its indexed table.
void *setValueDictionary(t_param_hub *x, t_dictionary *d) {
  t_object *v = nullptr;
  if (!d || dictionary_getdictionary(d, ps_parameter_values, &v) != 0 || !v) return ret(-1);
  ParamSet *s = param_hub_current(x);
  // The table is rebuilt when there is no set, when its count is negative or when a slot holds a
  // deleted record. Otherwise the gathering is saved.
  bool stale = !s || s->indexedcount < 0;
  for (t_atom_long i = 0; s && s->indexed && i < s->indexedcount; ++i)
    if (s->indexed[i] && deleted(s->indexed[i])) stale = true;
  if (stale) {
    param_hub_gather(x, 0);
    param_hub_swap_data(x);
  }
  return restoreParams(x, reinterpret_cast<t_dictionary *>(v));
}

// Hands out the blob as bytes in a buffer that the hub keeps. The pointer is good only until the
// next getBlob, which frees it first, or until param_hub_free_saved. -1 means that there is no
// blob, and an empty dictionary counts as none.
void *getBlob(t_param_hub *x, char **out, t_atom_long *size) {
  sysmem_freeptr(x->blobbuffer);
  x->blobbuffer = nullptr;
  x->blobsize = 0;
  if (!out || !size) return ret(-1);
  *out = nullptr;
  *size = 0;
  // Within a bracket that has already received a blob, the same bytes go back unchanged, since the
  // parameters do not hold those values yet.
  if (x->restore && x->blobcopy) {
    x->blobbuffer = static_cast<char *>(sysmem_newptr(x->blobcopysize));
    if (!x->blobbuffer) return ret(-1);
    std::memcpy(x->blobbuffer, x->blobcopy, x->blobcopysize);
    x->blobsize = x->blobcopysize;
  } else {
    t_dictionary *blob = blobDictionary(x);
    if (!blob) return ret(-1);
    t_handle h = nullptr;
    bool empty = dictionary_getentrycount(blob) == 0;
    if (!empty && dictionary_serializeblob(blob, &h) == 0 && h && *h) {
      t_atom_long n = (t_atom_long)sysmem_handlesize(h);
      x->blobbuffer = static_cast<char *>(sysmem_newptr(n));
      if (x->blobbuffer) {
        std::memcpy(x->blobbuffer, *h, n);
        x->blobsize = n;
      }
    }
    if (h) sysmem_freehandle(h);
    object_free(blob);
  }
  if (!x->blobbuffer || x->blobsize <= 0) return ret(-1);
  *out = x->blobbuffer;
  *size = x->blobsize;
  return ret(0);
}

// Takes in bytes as getBlob gives them. Null or empty input changes nothing and still answers 0,
// as does text that does not parse. During a bracket the bytes are also kept for getBlob to
// return.
void *setBlob(t_param_hub *x, const char *bytes, t_atom_long size) {
  if (!bytes || size <= 0) return ret(0);
  if (x->restore) {
    sysmem_freeptr(x->blobcopy);
    x->blobcopy = static_cast<char *>(sysmem_newptr(size));
    if (x->blobcopy) std::memcpy(x->blobcopy, bytes, size);
    x->blobcopysize = x->blobcopy ? size : 0;
  }
  // The reader takes text: a copy with an end, whatever the host sent.
  char *text = static_cast<char *>(sysmem_newptr(size + 1));
  if (!text) return ret(0);
  std::memcpy(text, bytes, size);
  text[size] = 0;
  t_dictionary *d = parseJson(text);
  sysmem_freeptr(text);
  if (d) {
    // Raised only while the values are handed on, and lowered again before the dictionary is
    // freed.
    x->blobapply = 1;
    setblobDictionary(x, d);
    x->blobapply = 0;
    object_free(d);
  }
  return ret(0);
}

// Sends the current blob out and back in within one bracket, so the values take the same path as
// in a real restore.
void *blobTest(t_param_hub *x) {
  beginRestore(x);
  char *bytes = nullptr;
  t_atom_long size = 0;
  if (getBlob(x, &bytes, &size) == ret(0)) {
    // The bytes belong to the hub and go away with the next getBlob, so a copy is passed on.
    char *copy = static_cast<char *>(sysmem_newptr(size));
    if (copy) {
      std::memcpy(copy, bytes, size);
      setBlob(x, copy, size);
      sysmem_freeptr(copy);
    }
  }
  endRestore(x);
  return ret(0);
}

// Puts parameters back to their initial values, either all of them when count is 0 or those whose
// owner or box is among the atoms. Parameters without an enabled initial value keep what they
// have. No bracket is opened; each value goes in at once.
void backToDefault(t_param_hub *x, long count, t_atom *atoms) {
  param_hub_sort_current(x);
  eachRecord(x, [&](t_param_object *r) {
    if (!r->owner) return;
    if (count > 0 && atoms) {
      t_object *box = nullptr;
      object_obex_lookup(r->owner, ps_pound_B, &box);
      bool hit = false;
      for (long i = 0; i < count && !hit; ++i) {
        // Atoms that are not objects, or whose object is no longer valid, are skipped before the
        // pointer is compared.
        if (atoms[i].a_type != atomtype_obj || object_isnogood(atoms[i].a_w.w_obj)) continue;
        hit = atoms[i].a_w.w_obj == r->owner || (box && atoms[i].a_w.w_obj == box);
      }
      if (!hit) return;
    }
    if (!r->initial_enable || !r->initial) return;
    long n = 0;
    t_atom *a = nullptr;
    atomarray_getatoms(r->initial, &n, &a);
    if (n > 0) object_attr_setvalueof(r, ps_parameter_zelval, n, a);
  });
}

void backToDefaultAll(t_param_hub *x) { backToDefault(x, 0, nullptr); }

}  // namespace

bool param_hub_in_bracket(const t_param_hub *x) { return x->restore != nullptr; }

// True from beginRestore until the values are applied. It covers both tables because endRestore
// moves the one into the other, and either test alone would miss half of the time.
bool param_hub_restoring(t_object *hub) {
  t_param_hub *h = param_hub_cast(hub);
  return h && (param_hub_in_bracket(h) || param_hub_applying(h));
}
bool param_hub_applying(const t_param_hub *x) { return x->applied != nullptr; }

// Lets code outside this namespace block put a value into the open bracket. Without one the value
// is dropped.
void param_hub_restore_store(t_param_hub *x, t_symbol *name, long count, t_atom *atoms) {
  storeIn(x->restore, name, count, atoms);
}

// Releases what the restore bracket, the blob calls and restoreFromDictionary keep on the hub. The
// pointers are set to null, so a second call finds nothing to free.
void param_hub_free_saved(t_param_hub *x) {
  if (x->restore) object_free(x->restore);
  if (x->applied) object_free(x->applied);
  x->restore = x->applied = nullptr;
  sysmem_freeptr(x->blobbuffer);
  sysmem_freeptr(x->blobcopy);
  x->blobbuffer = x->blobcopy = nullptr;
  if (x->state) object_free(x->state);
  x->state = nullptr;
}

// Binds the functions above to the message names under which other objects reach them.
void param_hub_saved_methods(t_class *c) {
  struct M {
    method m;
    const char *name;
  };
  const M table[] = {
      {asMethod(appendToDictionary), "appendtodictionary"},
      {asMethod(restoreFromDictionary), "restorefromdictionary"},
      {asMethod(getValueDictionary), "getvaluedictionary"},
      {asMethod(setValueDictionary), "setvaluedictionary"},
      {asMethod(saveParams), "saveparamstodictionary"},
      {asMethod(saveParamsJson), "saveparamstojson"},
      {asMethod(restoreParams), "restoreparamsfromdictionary"},
      {asMethod(restoreParamsJson), "restoreparamsfromjson"},
      {asMethod(saveRemotes), "saveremotestodictionary"},
      {asMethod(saveRemotesJson), "saveremotestojson"},
      {asMethod(restoreRemotes), "restoreremotesfromdictionary"},
      {asMethod(restoreRemotesJson), "restoreremotesfromjson"},
      {asMethod(saveModulators), "savemodulatorstodictionary"},
      {asMethod(saveModulatorsJson), "savemodulatorstojson"},
      {asMethod(restoreModulators), "restoremodulatorsfromdictionary"},
      {asMethod(restoreModulatorsJson), "restoremodulatorsfromjson"},
      {asMethod(saveBoth), "save_params_and_remotes_todictionary"},
      {asMethod(restoreBoth), "restore_params_and_remotes_fromdictionary"},
      {asMethod(getBlob), "getblob"},
      {asMethod(setBlob), "setblob"},
      {asMethod(blobTest), "blobtest"},
      {asMethod(beginRestore), "beginrestore"},
      {asMethod(endRestore), "endrestore"},
      {asMethod(endRestorePreset), "endrestorepreset"},
      {asMethod(endRestorePresetInvalid), "endrestorepreset_invalid"},
      {asMethod(isInEndrestorepreset), "is_in_endrestorepreset"},
      {asMethod(backToDefaultAll), "backtodefault"},
      {asMethod(backToDefault), "backtodefault_selected"},
      {asMethod(getCachedVals), "getcachedvalsforboxpath"},
  };
  // atomtype_cant keeps these messages out of reach of patchers and turns off argument checks, so
  // a caller must pass exactly the arguments that the function's signature names.
  for (const M &m : table) class_addmethod(c, m.m, m.name, atomtype_cant, 0);
}

}  // namespace zel::parameters
