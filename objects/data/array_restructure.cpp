// Operators that restructure arrays: array.flatten expands nested arrays,
// array.routepass sends an array out of the outlet its first element
// chooses, array.group cuts a stream of elements into arrays of one length.

#include <cstring>
#include <vector>

#include "objects/data/array_ops_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// The bang handlers read the stored input under a LockedArrays, build their result in an output
// array and send it after the locks are released. Flatten starts from nothing at each bang.
// Routepass also keeps a list of match values, guarded by its own mutex, which its extra inlets
// rewrite while the object runs. Group keeps an incomplete group in its output array between
// messages, so that array has to be restored after complete groups have been sent through it.
t_class *g_flatten, *g_routepass, *g_group;

// ---- array.flatten

struct t_flatten {
  t_object ob;
  // 0 expands nested arrays down to kMaxNestingExpanded levels, 1 expands one level.
  t_atom_long mode;
};

void *flattenNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_flatten *>(object_alloc(g_flatten));
  if (!x) return nullptr;
  // Set before the attributes are processed, so a mode typed as an argument overrides it.
  x->mode = 0;
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  attr_args_process(x, argc, argv);
  return x;
}

// Appends the elements, expanding nested arrays down to depth levels.
void expand(t_atomarray *out, t_atomarray *a, int depth, int limit) {
  for (t_atom_long i = 0; i < a->count; ++i) {
    t_object *o = objectOf(&a->atoms[i]);
    // The limit also ends the descent when arrays contain each other in a circle. The two pointer
    // tests stop an array from being opened inside itself and the output from being read while it
    // grows.
    if (isArrayValue(o) && depth < limit && o != &a->ob && o != &out->ob) {
      auto *nested = reinterpret_cast<t_atomarray *>(o);
      // LockedArrays covers the object's own arrays, not those nested in them, so a nested array
      // is read-locked for as long as it is walked.
      atomarray_rdlock(nested);
      expand(out, nested, depth + 1, limit);
      atomarray_rdunlock(nested);
    } else {
      appendHeld(out, 1, &a->atoms[i]);
    }
  }
}

void *flattenBang(t_flatten *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (in && out) {
    // expand appends, so without this the results of successive bangs would pile up.
    atomarray_dispose_nolock(out);
    expand(out, in, 0, x->mode == 0 ? kMaxNestingExpanded : 1);
  }
  l.release();
  sendOutput(&x->ob, 0);
  return nullptr;
}

void flattenAssist(t_flatten *, void *, long io, long, char *s) {
  assistf(s, "%s", io == 1 ? "array in" : "flattened array out");
}

// ---- array.routepass

struct t_routepass {
  t_object ob;
  // The values to compare with, one for each creation argument. Match i belongs to inlet i + 1 and
  // outlet i.
  t_atomarray *matches;
  // Guards matches, which the input, bang and assist handlers all use.
  t_systhread_mutex mutex;
};

void *routepassNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<t_routepass *>(object_alloc(g_routepass));
  if (!x) return nullptr;
  x->mutex = nullptr;
  systhread_mutex_new(&x->mutex, 0);
  x->matches = atomarray_new(0, nullptr);
  if (x->matches) {
    atomarray_flags(x->matches, ATOMARRAY_FLAG_FREECHILDREN);
    // Cloned, since the array outlives the constructor's arguments and frees its children itself.
    atomarray_setatoms_clone(x->matches, argc, argv);
  }
  long n = x->matches ? (long)x->matches->count : 0;
  // One more than the matches: inlet 0 takes the data and the last outlet gets what nothing
  // matched. Arguments a and b give three inlets and three outlets. Without a match array there is
  // one of each.
  arrayobj_setupobject_direct(&x->ob, n + 1, n + 1);
  return x;
}

void routepassFree(t_routepass *x) {
  if (x->mutex) systhread_mutex_free(x->mutex);
  if (x->matches) freeobject(reinterpret_cast<t_object *>(x->matches));
  x->mutex = nullptr;
  x->matches = nullptr;
}

bool readsEmptyMarker(const t_atom &a) {
  const char *text = textOf(&a);
  return text && std::strcmp(text, ps_bracket_empty->s_name) == 0;
}

// The symbol an empty nested value stands for, or null.
t_symbol *emptySymbolFor(const t_atom &a) {
  t_object *o = objectOf(&a);
  if (isArrayValue(o) && atomarray_getsize(reinterpret_cast<t_atomarray *>(o)) == 0) return ps_emptyarray;
  if (isTextValue(o)) {
    const char *text = textOf(&a);
    if (!text || !*text) return ps_emptystring;
  }
  if (isDictionaryValue(o) && dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)) == 0)
    return ps_emptydict;
  return nullptr;
}

t_atom_long routepassAtomproc(t_object *ob, long count, t_atom *atoms, long kind) {
  auto *x = reinterpret_cast<t_routepass *>(ob);
  long inlet = currentInlet(&x->ob);
  // The first inlet carries data and takes the normal path; the others replace a match value and
  // trigger no output here.
  if (inlet < 1) return arrayobj_atomproc_default(&x->ob, count, atoms, kind);
  if (x->mutex) systhread_mutex_lock(x->mutex);
  if (x->matches && inlet - 1 < x->matches->count) {
    t_atom value;
    bool set = true;
    if (count > 0 && atoms) {
      if (t_symbol *s = emptySymbolFor(atoms[0]))
        atom_setsym(&value, s);
      else
        value = atoms[0];
    } else if (kind == ARRAYOBJ_KIND_ARRAY) {
      atom_setsym(&value, ps_emptyarray);
    } else {
      set = false;
    }
    if (set) {
      // The new value is retained before the old one is released; if both are the same object, it
      // would otherwise lose its last hold in between.
      if (t_object *o = objectOf(&value)) object_retain(o);
      t_atom old = x->matches->atoms[inlet - 1];
      x->matches->atoms[inlet - 1] = value;
      if (t_object *o = objectOf(&old)) object_release(o);
    }
  }
  if (x->mutex) systhread_mutex_unlock(x->mutex);
  return 1;
}

void *routepassBang(t_routepass *x) {
  // Taken before the object's array locks and held until a match is chosen, so the values can't be
  // replaced during the comparison. Keep this order of locks.
  if (x->mutex) systhread_mutex_lock(x->mutex);
  long n = x->matches ? (long)x->matches->count : 0;
  long chosen = n;
  {
    LockedArrays l(&x->ob, 1, n + 1);
    t_atomarray *in = l.in(0);
    if (in) {
      // The first match wins, so of two equal match values the second is never chosen. If none
      // fits, chosen stays n, the index of the last outlet.
      for (long i = 0; i < n && chosen == n; ++i) {
        const t_atom &m = x->matches->atoms[i];
        // An empty input has no first element to compare, so it is tested against the empty marker
        // instead; atoms[0] is read only when there is one.
        bool hit = in->count == 0 ? readsEmptyMarker(m) : arrayobj_compare_atoms_complex(&m, &in->atoms[0]) == 0;
        if (hit) chosen = i;
      }
      if (t_atomarray *out = l.out(chosen)) fillHeld(out, (long)in->count, in->atoms);
    }
  }
  // Unlocked before sending, so that a receiver can set a match value in this object without
  // blocking on the mutex.
  if (x->mutex) systhread_mutex_unlock(x->mutex);
  sendOutput(&x->ob, chosen);
  return nullptr;
}

void routepassAssist(t_routepass *x, void *, long io, long index, char *s) {
  if (io == 1) {
    assistf(s, "array in");
    return;
  }
  if (x->mutex) systhread_mutex_lock(x->mutex);
  long n = x->matches ? (long)x->matches->count : 0;
  if (index >= 0 && index < n) {
    long size = 0;
    char *text = nullptr;
    // Allocates the text it returns, which is why it is freed below once copied into s.
    atom_gettext(1, &x->matches->atoms[index], &size, &text, 386);
    assistf(s, "array out if comparison matches '%s'", text ? text : "<invalid>");
    if (text) sysmem_freeptr(text);
  } else {
    assistf(s, "array out if there are no matches");
  }
  if (x->mutex) systhread_mutex_unlock(x->mutex);
}

// ---- array.group

struct t_group {
  t_object ob;
  t_atom_long size;
};

void *groupNew(t_atom_long size) {
  auto *x = static_cast<t_group *>(object_alloc(g_group));
  if (!x) return nullptr;
  // At least 1, because with a size of 0 groupBang would take no elements in a round and its loop
  // would never end.
  x->size = size < 1 ? 1 : size;
  intin(x, 1);
  arrayobj_setupobject_direct(&x->ob, 1, 1);
  return x;
}

// A list of held atoms, giving its holds back when it goes.
struct HeldAtoms {
  std::vector<t_atom> atoms;
  ~HeldAtoms() {
    for (t_atom &a : atoms)
      if (t_object *o = objectOf(&a)) object_release(o);
  }
  void add(const t_atom &a) {
    if (t_object *o = objectOf(&a)) object_retain(o);
    atoms.push_back(a);
  }
};

void emptyInput(t_object *x) {
  arrayobj_lock_direct(x, nullptr, 0, 0);
  if (t_arrayobj_inlet *r = inletRecord(x, 0)) atomarray_dispose(r->array);
  arrayobj_unlock(x, nullptr);
}

void setOutput(t_object *x, long count, const t_atom *atoms) {
  t_arrayobj_outlet *r = outletRecord(x, 0);
  if (!r) return;
  // The array's own write lock is taken here, so callers must have released their LockedArrays
  // first.
  atomarray_wrlock(r->array);
  fillHeld(r->array, count, atoms);
  atomarray_wrunlock(r->array);
}

// Fills the output array up to the group size, sets finished groups aside and sends them once
// unlocked. With size 3, [1 2] pending and 3 4 5 6 7 arriving, the rounds take 1, 3 and 1
// elements: [1 2 3] and [4 5 6] are sent and [7] stays pending.
void *groupBang(t_group *x) {
  LockedArrays l(&x->ob);
  t_atomarray *in = l.in(0), *out = l.out(0);
  if (!in || !out) return nullptr;
  long c = (long)in->count, g = (long)x->size;
  // A bang without new elements sends the incomplete group as it is and then empties it.
  if (c == 0) {
    l.release();
    sendOutput(&x->ob, 0);
    setOutput(&x->ob, 0, nullptr);
    return nullptr;
  }
  std::vector<HeldAtoms> full;
  for (long i = 0; i < c;) {
    long p = (long)out->count;
    // The smaller of the room left in the group and the elements left in the input. The pending
    // group is shorter than the size at this point, so take is at least 1.
    long take = std::min<long>(g - p, c - i);
    appendHeld(out, take, in->atoms + i);
    i += take;
    if (out->count >= g) {
      full.emplace_back();
      for (t_atom_long k = 0; k < out->count; ++k) full.back().add(out->atoms[k]);
      atomarray_dispose_nolock(out);
    }
  }
  HeldAtoms pending;
  for (t_atom_long k = 0; k < out->count; ++k) pending.add(out->atoms[k]);
  l.release();
  for (HeldAtoms &group : full) {
    setOutput(&x->ob, (long)group.atoms.size(), group.atoms.data());
    sendOutput(&x->ob, 0);
  }
  full.clear();
  // The output array was overwritten by the groups just sent; the pending elements are put back so
  // the next message continues from them.
  setOutput(&x->ob, (long)pending.atoms.size(), pending.atoms.data());
  emptyInput(&x->ob);
  return nullptr;
}

void groupClear(t_group *x) {
  arrayobj_lock_direct(&x->ob, nullptr, 0, 0);
  if (t_arrayobj_inlet *r = inletRecord(&x->ob, 0)) atomarray_dispose(r->array);
  if (t_arrayobj_outlet *r = outletRecord(&x->ob, 0)) atomarray_dispose(r->array);
  arrayobj_unlock(&x->ob, nullptr);
}

void groupIn1(t_group *x, t_atom_long size) {
  // The clear that follows matters: four elements pending with a new size of 2 would make the room
  // left in groupBang negative.
  x->size = size < 1 ? 1 : size;
  groupClear(x);
}

void groupAssist(t_group *x, void *, long io, long index, char *s) {
  if (io == 1 && index == 0)
    assistf(s, "array in");
  else if (io == 1)
    assistf(s, "number of elements to group (currently %ld)", (long)x->size);
  else
    assistf(s, "grouped array");
}

}  // namespace

namespace zel::data {

void array_restructure_init() {
  g_flatten = operatorClass("array.flatten", asMethod(flattenNew), nullptr, sizeof(t_flatten), atomtype_gimme);
  if (g_flatten) {
    arrayobj_setupclass(g_flatten, 1, 1, 0);
    class_addmethod(g_flatten, asMethod(flattenBang), "bang", 0);
    class_addmethod(g_flatten, asMethod(flattenAssist), "assist", atomtype_cant, 0);
    t_object *mode = attr_offset_new("mode", ps_long, 0, nullptr, nullptr, offsetof(t_flatten, mode));
    // Limits the attribute to 0 and 1, the two entries of the menu below, whose order must follow
    // the values.
    if (mode) attr_addfilter_clip(mode, 0, 1, 1, 1);
    class_addattr(g_flatten, mode);
    attrText(g_flatten, "mode", "style", "enumindex");
    class_attr_addattr_format(g_flatten, "mode", "enumvals", ps_symbol, 0, "ss",
                              gensym_tr("Recursive Sequential"), gensym_tr("Simple Sequential"));
    attrLabel(g_flatten, "mode", "Flatten Mode");
  }
  registerOperator(g_flatten);
  g_routepass = operatorClass("array.routepass", asMethod(routepassNew), asMethod(routepassFree), sizeof(t_routepass),
                              atomtype_gimme);
  if (g_routepass) {
    // Zero inlets and outlets for the class, because their number depends on the arguments of the
    // single object and is set in routepassNew.
    arrayobj_setupclass(g_routepass, 0, 0, 0);
    class_addmethod(g_routepass, asMethod(routepassBang), "bang", 0);
    class_addmethod(g_routepass, asMethod(routepassAtomproc), "atomproc", atomtype_cant, 0);
    class_addmethod(g_routepass, asMethod(routepassAssist), "assist", atomtype_cant, 0);
  }
  registerOperator(g_routepass);
  // The size argument is optional; left out it arrives as 0, which groupNew raises to 1.
  g_group = operatorClass("array.group", asMethod(groupNew), nullptr, sizeof(t_group), atomtype_deflong);
  if (g_group) {
    arrayobj_setupclass(g_group, 1, 1, 0);
    class_addmethod(g_group, asMethod(groupBang), "bang", 0);
    class_addmethod(g_group, asMethod(groupClear), "clear", 0);
    class_addmethod(g_group, asMethod(groupIn1), "in1", atomtype_long, 0);
    class_addmethod(g_group, asMethod(groupAssist), "assist", atomtype_cant, 0);
  }
  registerOperator(g_group);
}

}  // namespace zel::data
