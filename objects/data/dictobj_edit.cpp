// The changing and querying work that the "dict" box and its wrapper share.
// Each runs under the dictionary's transaction lock, so that the walk, the
// conversion, the store and the change notice of one message are not
// interleaved with another thread's message; the lock is recursive.

#include <algorithm>
#include <cstring>
#include <vector>

#include "objects/data/dictobj_internal.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Where a key leads: the dictionary that directly holds the entry, the key inside it, and the
// element index, with -1 meaning the whole entry.
struct Path {
  t_dictionary *dict = nullptr;
  t_symbol *key = nullptr;
  long index = -1;
};

// Splits a key atom into a Path. Without withIndex the parser gets a null index pointer and
// p->index keeps its -1, so the caller works on the whole entry.
bool resolve(t_dictobj *x, t_atom *key, bool create, bool withIndex, Path *p) {
  return x->dict && dictobj_key_parse(&x->ob, x->dict, key, create, &p->dict, &p->key,
                                      withIndex ? &p->index : nullptr) == 0;
}

// Frees what a conversion copied (objects it did not take from the input).
void releaseCopies(long inCount, const t_atom *in, long outCount, t_atom *out) {
  for (long i = 0; i < outCount; ++i) {
    t_object *o = objectOf(&out[i]);
    if (!o) continue;
    bool given = false;
    // Identity is judged by pointer: with object A in the input and A and B in the output, only B
    // is freed.
    for (long j = 0; j < inCount && !given; ++j) given = objectOf(&in[j]) == o;
    if (!given) freeobject(o);
  }
}

// The buffer starts at argc atoms, which is enough because conversion never lengthens a list, and
// is then cut to the number written. Pairs are on, so "dictionary foo" can shrink to one atom.
std::vector<t_atom> converted(long argc, t_atom *argv) {
  std::vector<t_atom> out(argc > 0 ? (size_t)argc : 0);
  long n = argc > 0 ? dictobj_convertatoms_impl(argc, argv, out.data(), 1) : 0;
  out.resize((size_t)n);
  return out;
}

// One value by its type; an object that was not copied stays the sender's
// and is stored as a reference.
bool storeOne(t_dictionary *d, t_symbol *key, const t_atom &v, long argc, const t_atom *argv) {
  switch (v.a_type) {
    case atomtype_long: return dictionary_appendlong(d, key, v.a_w.w_long) == KERR_NONE;
    case atomtype_float: return dictionary_appendfloat(d, key, v.a_w.w_float) == KERR_NONE;
    case atomtype_sym: return dictionary_appendsym(d, key, v.a_w.w_sym) == KERR_NONE;
    case atomtype_obj: {
      bool given = false;
      for (long j = 0; j < argc && !given; ++j) given = objectOf(&argv[j]) == v.a_w.w_obj;
      auto *o = static_cast<t_object *>(v.a_w.w_obj);
      // Flag 1 marks the sender's own object as a reference. A copy is appended without it and
      // becomes the dictionary's.
      return (given ? dictionary_appendobject_flags(d, key, o, 1) : dictionary_appendobject(d, key, o)) == KERR_NONE;
    }
    default: return false;
  }
}

// Overwrites element index of the key's values in place. false when
// nothing changed.
bool setElement(t_dictobj *x, const Path &p, const t_atom &v, const std::string &keytext) {
  long count = 0;
  t_atom *stored = nullptr;
  if (dictionary_getatoms_ext(p.dict, p.key, 0, &count, &stored) != KERR_NONE || count <= 0 || !stored) return false;
  if (p.index >= count) {
    if (!threadQuiet()) object_error(&x->ob, "index out of range for key %s", keytext.c_str());
    return false;
  }
  t_object *array = nullptr;
  // An entry that is not kept as an atom array has no element to overwrite, so the value is stored
  // under the key itself.
  if (!dictionary_entryisatomarray(p.dict, p.key) || dictionary_getatomarray(p.dict, p.key, &array) != KERR_NONE)
    return storeOne(p.dict, p.key, v, 0, nullptr);
  auto *a = reinterpret_cast<t_atomarray *>(array);
  // Taken before the overwrite, since stored gives access to the values being changed. The old
  // object is freed only after the new value is in place, and only if the array owns its children.
  t_atom old = stored[p.index];
  t_atom value = v;
  if (atomarray_setindex(a, p.index, &value) != KERR_NONE) return false;
  if (old.a_type == atomtype_obj && (atomarray_getflags(a) & ATOMARRAY_FLAG_FREECHILDREN) && old.a_w.w_obj)
    freeobject(static_cast<t_object *>(old.a_w.w_obj));
  return true;
}

// True for a u followed by exactly nine digits: u123456789 passes, u12345 and u12345678a do not. A
// null symbol is treated as having no characters and fails the length test.
bool isUniqueName(t_symbol *s) {
  const char *n = s ? s->s_name : "";
  if (std::strlen(n) != 10 || n[0] != 'u') return false;
  for (int i = 1; i < 10; ++i)
    if (n[i] < '0' || n[i] > '9') return false;
  return true;
}

}  // namespace

namespace zel::data {

// Stores argv[1] onward under the key in argv[0]. Several values become a list, one value is
// stored by its type, and a key with an index changes one element. dictobj_modify runs only after
// a successful store.
void dictSet(t_dictobj *x, long argc, t_atom *argv, bool create) {
  if (argc <= 0 || !argv) return;
  Transaction hold(x->dict);
  Path p;
  if (!resolve(x, argv, create, true, &p)) return;
  std::string keytext;
  keyText(argv, &keytext);
  // An element takes exactly one value, so argc must be 2, the key and the value. The check comes
  // before the conversion, when there are no copies to free yet.
  if (p.index >= 0 && argc != 2) {
    object_error(&x->ob, "wrong number of values for setting array member %s", keytext.c_str());
    return;
  }
  // A key without values still creates or overwrites the entry, with ps_ as its value.
  if (argc == 1) {
    dictionary_appendsym(p.dict, p.key, ps_);
    dictobj_modify(&x->ob, p.dict);
    return;
  }
  std::vector<t_atom> v = converted(argc - 1, argv + 1);
  bool changed = false;
  if (v.size() > 1) {
    changed = dictionary_appendatoms(p.dict, p.key, (long)v.size(), v.data()) == KERR_NONE;
  } else if (v.size() == 1 && p.index < 0) {
    changed = storeOne(p.dict, p.key, v[0], argc - 1, argv + 1);
    if (!changed) object_error(&x->ob, "can't set key with this data type");
  } else if (v.size() == 1) {
    changed = setElement(x, p, v[0], keytext);
  }
  if (!changed) {
    // Nothing was stored, so no one else owns the copies made by converted(). Objects that came
    // from the sender are left alone.
    releaseCopies(argc - 1, argv + 1, (long)v.size(), v.data());
    return;
  }
  dictobj_modify(&x->ob, p.dict);
}

// Adds values behind those the key already has: 1 2 with 3 appended becomes 1 2 3. A key that
// cannot be resolved or has no values is handed to dictSet, which takes the same lock again.
void dictAppend(t_dictobj *x, long argc, t_atom *argv) {
  if (argc <= 0 || !argv) return;
  Transaction hold(x->dict);
  Path p;
  long count = 0;
  t_atom *stored = nullptr;
  bool resolved = resolve(x, argv, true, false, &p);
  if (!resolved || dictionary_getatoms_ext(p.dict, p.key, 0, &count, &stored) != KERR_NONE || count <= 0) {
    dictSet(x, argc, argv, false);
    return;
  }
  std::vector<t_atom> added = converted(argc - 1, argv + 1);
  t_object *array = nullptr;
  if (dictionary_entryisatomarray(p.dict, p.key) && dictionary_getatomarray(p.dict, p.key, &array) == KERR_NONE) {
    // An existing array grows in place, so its present elements are neither copied nor moved to a
    // new entry.
    atomarray_appendatoms(reinterpret_cast<t_atomarray *>(array), (long)added.size(), added.data());
  } else {
    // The old values are converted to copies first, because storing the new array under the same
    // key replaces the entry that holds them.
    std::vector<t_atom> all = converted(count, stored);
    all.insert(all.end(), added.begin(), added.end());
    t_atomarray *fresh = atomarray_new((long)all.size(), all.data());
    if (!fresh) return;
    // Makes the new array responsible for freeing the copies collected in it.
    atomarray_flags(fresh, ATOMARRAY_FLAG_FREECHILDREN);
    dictionary_appendatomarray(p.dict, p.key, reinterpret_cast<t_object *>(fresh));
  }
  dictobj_modify(&x->ob, p.dict);
}

// Parsing happens before the lock is taken, into a temporary dictionary, so text that cannot be
// parsed leaves the current contents untouched. The temporary is freed once its contents are
// cloned.
void dictParse(t_dictobj *x, long argc, t_atom *argv) {
  t_dictionary *d = nullptr;
  if (dictobj_dictionaryfromatoms_extended(&d, nullptr, argc, argv) != KERR_NONE || !d) return;
  {
    Transaction hold(x->dict);
    dictionary_clone_to_existing(d, x->dict);
    dictobj_modify(&x->ob, nullptr);
  }
  freeobject(reinterpret_cast<t_object *>(d));
}

void dictSetparse(t_dictobj *x, long argc, t_atom *argv) {
  if (argc < 1) return;
  t_dictionary *d = nullptr;
  if (dictobj_dictionaryfromatoms_extended(&d, nullptr, argc - 1, argv + 1) != KERR_NONE || !d) return;
  t_atom args[2] = {argv[0], {}};
  atom_setobj(&args[1], d);
  // Create is false here, as for a plain "set". The temporary d can be freed afterwards because
  // the conversion in dictSet clones dictionary values.
  dictSet(x, 2, args, false);  // stores a copy
  freeobject(reinterpret_cast<t_object *>(d));
}

// The index from the path decides the extent: -1 removes the whole entry, 0 or more addresses one
// element.
void dictRemove(t_dictobj *x, long argc, t_atom *argv) {
  if (argc < 1) return;
  Transaction hold(x->dict);
  Path p;
  if (!resolve(x, argv, false, true, &p)) return;
  if (dictionary_deleteentry_ex(p.dict, p.key, p.index) == KERR_NONE || threadQuiet()) {
    dictobj_modify(&x->ob, p.dict);
    return;
  }
  std::string keytext;
  keyText(argv, &keytext);
  object_error(&x->ob, "failed to remove key named '%s'", keytext.c_str());
}

void dictClear(t_dictobj *x) {
  Transaction hold(x->dict);
  dictionary_clear(x->dict);
  dictobj_modify(&x->ob, nullptr);
}

// Returns false only for the object's own name. An unknown name returns true with nothing copied
// and no message, so true does not prove that the contents changed.
bool dictClone(t_dictobj *x, t_symbol *name) {
  if (name == x->name) {
    object_warn(&x->ob, "cannot clone dictionary '%s' to itself.", name ? name->s_name : "");
    return false;
  }
  t_object *source = name ? dictobj_findregistered_retain(name) : nullptr;
  if (!source) return true;
  // Compares the dictionaries too, so that one found under another name is not cloned onto itself.
  if (source != reinterpret_cast<t_object *>(x->dict)) {
    Transaction hold(x->dict);
    dictionary_clone_to_existing(reinterpret_cast<t_dictionary *>(source), x->dict);
    dictobj_modify(&x->ob, nullptr);
  }
  // Gives back the reference taken by the lookup, which kept the source alive during the copy.
  dictobj_release(source);
  return true;
}

// Hands the caller an array to free with sysmem_freeptr, or null and 0 when the names cannot be
// had. The filter works in place: kept never passes i, so no name is overwritten before it is
// read.
long dictNames(bool withUnique, t_symbol ***names) {
  long count = 0;
  t_symbol **all = nullptr;
  *names = nullptr;
  if (object_register_getnames(ps_dictionary, &count, &all) != KERR_NONE || !all) return 0;
  long kept = 0;
  for (long i = 0; i < count; ++i)
    if (withUnique || !isUniqueName(all[i])) all[kept++] = all[i];
  symbolarray_sort(kept, all);
  *names = all;
  return kept;
}

// Without an index the size is the number of values, so 5 6 7 gives 3. With one it is the entry
// count of the dictionary at that element, and 0 for any other element or an index out of range.
// False means only that the key did not resolve.
bool dictSize(t_dictobj *x, const t_atom *key, long *size) {
  Transaction hold(x->dict);
  Path p;
  if (!resolve(x, const_cast<t_atom *>(key), false, true, &p)) return false;
  long count = 0;
  t_atom *stored = nullptr;
  *size = 0;
  if (dictionary_getatoms_ext(p.dict, p.key, 0, &count, &stored) != KERR_NONE || !stored) return true;
  if (p.index < 0) {
    *size = count;
  } else if (p.index < count && isDictionaryValue(objectOf(&stored[p.index]))) {
    *size = (long)dictionary_getentrycount(reinterpret_cast<t_dictionary *>(objectOf(&stored[p.index])));
  }
  return true;
}

// More than one value counts as an array: 5 gives int and 5 6 gives array. An index asks about one
// element, so index 1 of 5 6.5 gives float.
t_symbol *dictType(t_dictobj *x, const t_atom *key) {
  Transaction hold(x->dict);
  Path p;
  if (!resolve(x, const_cast<t_atom *>(key), false, true, &p)) return nullptr;
  long count = 0;
  t_atom *stored = nullptr;
  if (dictionary_getatoms_ext(p.dict, p.key, 0, &count, &stored) != KERR_NONE || !stored || count <= 0) return nullptr;
  if (p.index >= 0) return p.index < count ? dictobj_atomtotype(&stored[p.index]) : nullptr;
  return count == 1 ? dictobj_atomtotype(stored) : ps_array;
}

bool dictContains(t_dictobj *x, const t_atom *key) {
  // Forces quiet whatever the box's own setting, since a key that is not there is a normal answer
  // here and not an error.
  QuietScope quiet(true);
  Transaction hold(x->dict);
  Path p;
  if (!resolve(x, const_cast<t_atom *>(key), false, false, &p)) return false;
  return dictionary_hasentry(p.dict, p.key) != 0;
}

}  // namespace zel::data
