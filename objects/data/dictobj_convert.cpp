// Atoms and registered values: atoms naming values turned into copies of
// them, values sent by name out of outlets, the type name of an atom, and a
// dictionary checked against a schema.

#include <cstring>

#include "objects/data/data_internal.h"
#include "objects/data/dictobj_internal.h"
#include "zel/host/symbols.h"
#include "zel/host/values.h"

using namespace zel::data;

namespace {

// The value a wrapper holds, or the value itself. (The dictionary and text
// wrappers answer here once they exist.)
t_object *valueOf(t_object *o) {
  if (isClass(o, ps_arraywrap)) return reinterpret_cast<t_object *>(arrayOfObject(o));
  if (isClass(o, ps_dictwrap)) return reinterpret_cast<t_object *>(asDict(o)->dict);
  return o;
}

// The three namespaces whose registered objects count as dictionary values. A name that resolves
// in another namespace is kept as a plain symbol.
bool isSpace(t_symbol *s) { return s == ps_dictionary || s == ps_array || s == ps_string; }

// An object atom written as a copy of the value it is or wraps; any other
// object stays as it is.
void writeTaken(t_object *o, t_atom *out) {
  t_object *value = valueOf(o);
  bool copyable = isArrayValue(value) || isDictionaryValue(value) || isTextValue(value);
  t_object *copy = copyable ? object_clone(value) : nullptr;
  // When there is no copy, the original object goes out. Callers compare pointers with their input
  // to see which object atoms are copies and which still belong to the sender.
  atom_setobj(out, copy ? copy : o);
}

// Outlet calls take a short count, so longer lists are cut: 40000 becomes 32767.
long kernelCount(long count) { return count > 0x7fff ? 0x7fff : count; }

}  // namespace

extern "C" {

// Writes at most one atom for each one read, so room for count atoms in out is enough. With pairs
// set, a namespace word and the name after it become one value: if foo is registered, "dictionary
// foo 5" gives a copy of foo and then 5, and the result is 2.
long dictobj_convertatoms_impl(long count, t_atom *atoms, t_atom *out, long pairs) {
  if (count <= 0 || !atoms || !out) return 0;
  long written = 0;
  for (long i = 0; i < count; ++i) {
    const t_atom &a = atoms[i];
    // The slot is claimed here, and every path through the loop body fills it exactly once.
    t_atom &o = out[written++];
    if (a.a_type == atomtype_obj && a.a_w.w_obj) {
      writeTaken(static_cast<t_object *>(a.a_w.w_obj), &o);
      continue;
    }
    if (a.a_type == atomtype_sym) {
      t_symbol *space = nullptr, *name = nullptr;
      t_object *found = nullptr;
      // First tries the symbol alone, as one that carries both namespace and name.
      if (reg_object_singlesym_split_resolve(a.a_w.w_sym, &space, &name, &found) == KERR_NONE && found) {
        if (isSpace(space))
          writeTaken(found, &o);
        else
          o = a;
        continue;
      }
      // The test of i + 1 keeps a namespace word at the end of the list from reading past it. If
      // nothing is registered under the pair, the word stays a symbol and the next atom is
      // converted on its own.
      if (pairs && isSpace(a.a_w.w_sym) && i + 1 < count && atoms[i + 1].a_type == atomtype_sym) {
        if (auto *v = static_cast<t_object *>(object_findregistered(a.a_w.w_sym, atoms[i + 1].a_w.w_sym))) {
          writeTaken(v, &o);
          // Skips the name, which was used up together with its namespace.
          ++i;
          continue;
        }
      }
    }
    o = a;
  }
  return written;
}

long dictobj_convertatoms(long count, t_atom *atoms, long, t_atom *out) {
  return dictobj_convertatoms_impl(count, atoms, out, 0);
}

long dictobj_convertatoms2(long count, t_atom *atoms, t_atom *out) {
  return dictobj_convertatoms_impl(count, atoms, out, 1);
}

// Arrays report ps_array and other objects their class name. A null atom, a null object and an
// unknown atom type give ps_, which dictGettype treats as no answer.
t_symbol *dictobj_atomtotype(const t_atom *a) {
  if (!a) return ps_;
  switch (a->a_type) {
    case atomtype_nothing: return ps_null;
    case atomtype_long: return ps_int;
    case atomtype_float: return ps_float;
    case atomtype_sym: return ps_symbol;
    case atomtype_obj: {
      t_object *o = objectOf(a);
      if (!o) return ps_;
      return isArrayValue(o) ? ps_array : object_classname(o);
    }
    default: return ps_;
  }
}

// Sends an object by name, since receivers get symbols and not pointers. For a dictionary
// registered as foo, prefix k gives "k dictionary foo" and no prefix gives "dictionary foo".
void *dictobj_outlet_atoms_prefix_regob(void *outlet, t_symbol *prefix, t_object *x, t_symbol *space) {
  if (!outlet || !x || !space) return nullptr;
  // Holds a reference until the send is over, so that the object outlives whatever the receivers
  // do with it.
  if (object_retain(x) != KERR_NONE) return nullptr;
  t_symbol *registeredIn = nullptr, *name = nullptr;
  // An object that already has a name is sent under it. Only an unregistered one gets a generated
  // name in the given space.
  if (object_findregisteredbyptr(&registeredIn, &name, x) != KERR_NONE || !name) {
    name = symbol_unique();
    registeredIn = space;
    object_register(space, name, x);
  }
  t_atom pair[2];
  atom_setsym(&pair[0], registeredIn ? registeredIn : space);
  atom_setsym(&pair[1], name);
  void *sent;
  if (prefix && prefix != ps_)
    sent = outlet_anything(outlet, prefix, 2, pair);
  else
    sent = outlet_anything(outlet, pair[0].a_w.w_sym, 1, pair + 1);
  object_release(x);
  return sent;
}

// The first atom picks the form. A lone object is sent by name, a longer list that starts with an
// object goes out as names or as one array depending on legacy, and everything else is sent as
// plain atoms.
void *dictobj_outlet_atoms_prefix_ext(void *outlet, t_symbol *prefix, long count, t_atom *atoms, long legacy) {
  if (!outlet) return nullptr;
  // ps_ counts as no prefix, so the tests below need only look for null.
  if (prefix == ps_) prefix = nullptr;
  if (count == 1 && atoms && atoms[0].a_type == atomtype_obj) {
    t_object *o = objectOf(atoms);
    if (isDictionaryValue(o)) return dictobj_outlet_atoms_prefix_regob(outlet, prefix, o, ps_dictionary);
    if (isArrayValue(o)) return dictobj_outlet_atoms_prefix_regob(outlet, prefix, o, ps_array);
    if (isTextValue(o)) return dictobj_outlet_atoms_prefix_regob(outlet, prefix, o, ps_string);
    // Works on a copy, because the call below rewrites the atom: afterwards its symbol field is
    // what gets sent.
    t_atom safe = atoms[0];
    dictobj_atom_safety_flags(&safe, 0);
    return prefix ? outlet_anything(outlet, prefix, 1, &safe) : outlet_anything(outlet, safe.a_w.w_sym, 0, nullptr);
  }
  if (count >= 2 && atoms && atoms[0].a_type == atomtype_obj) {
    if (legacy) {
      auto *copy = static_cast<t_atom *>(sysmem_newptr(count * (long)sizeof(t_atom)));
      if (!copy) return nullptr;
      // The flags call overwrites the atoms of the copy, so the caller's list stays intact. The
      // release loop after the send depends on that, as it finds the objects again through the
      // original atoms.
      std::memcpy(copy, atoms, (size_t)count * sizeof(t_atom));
      for (long i = 0; i < count; ++i) dictobj_atom_safety_flags(&copy[i], 1);
      void *sent = outlet_atoms_prefix(outlet, prefix, kernelCount(count), copy);
      sysmem_freeptr(copy);
      // The references the names took last for the send only.
      for (long i = 0; i < count; ++i)
        if (zel::values::spaceOf(objectOf(&atoms[i]))) object_release(objectOf(&atoms[i]));
      return sent;
    }
    // Outside legacy mode the whole list is wrapped in one array and sent as a single value.
    t_atomarray *all = atomarray_new(count, atoms);
    if (!all) return nullptr;
    t_atom one;
    atom_setobj(&one, all);
    dictobj_atom_safety_flags(&one, 1);
    void *sent =
        prefix ? outlet_anything(outlet, prefix, 1, &one) : outlet_anything(outlet, one.a_w.w_sym, 0, nullptr);
    // Registered for the time of the send: the naming's reference, then ours.
    object_release(reinterpret_cast<t_object *>(all));
    object_release(reinterpret_cast<t_object *>(all));
    return sent;
  }
  if (prefix) return outlet_atoms_prefix(outlet, prefix, count, atoms);
  return outlet_atoms(outlet, (short)kernelCount(count), atoms);
}

void *dictobj_outlet_atoms_prefix(void *outlet, t_symbol *prefix, long count, t_atom *atoms) {
  return dictobj_outlet_atoms_prefix_ext(outlet, prefix, count, atoms, 0);
}

void *dictobj_outlet_atoms(void *outlet, long count, t_atom *atoms) {
  return dictobj_outlet_atoms_prefix_ext(outlet, nullptr, count, atoms, 0);
}

// Compares by characters, so a symbol and a text object with the same content match. Returns 0
// when either side is not text.
long dictobj_validate_stringtest(const t_atom *a, const t_atom *b) {
  bool texts = a && b && (a->a_type == atomtype_sym || isTextValue(objectOf(a))) &&
               (b->a_type == atomtype_sym || isTextValue(objectOf(b)));
  if (!texts) return 0;
  const char *p = textOf(a), *q = textOf(b);
  return p && q && std::strcmp(p, q) == 0 ? 1 : 0;
}

// Returns 1 when every schema key is matched in the candidate. Keys found only in the candidate
// are not looked at, so an empty schema accepts any dictionary, while a null on either side gives
// 0.
long dictobj_validate(t_dictionary *schema, t_dictionary *candidate) {
  if (!schema || !candidate) return 0;
  long keyCount = 0;
  t_symbol **keys = nullptr;
  dictionary_getkeys_ordered(schema, &keyCount, &keys);
  long ok = 1;
  for (long k = 0; k < keyCount && ok; ++k) {
    long want = 0, have = 0;
    t_atom *wanted = nullptr, *held = nullptr;
    // Runs before the schema's value is read, so even a "*" key must be present with at least one
    // value.
    if (dictionary_getatoms_ext(candidate, keys[k], 0, &have, &held) != KERR_NONE || have < 1 || !held) {
      ok = 0;
      // Failures leave the loop and do not return, because the key array still has to be freed at
      // the end.
      break;
    }
    if (dictionary_getatoms_ext(schema, keys[k], 0, &want, &wanted) != KERR_NONE || want < 1) continue;
    const char *first = textOf(&wanted[0]);
    // A first value of "*" accepts whatever the candidate holds under the key.
    if (first && std::strcmp(first, "*") == 0) continue;
    t_object *ws = objectOf(&wanted[0]), *hs = objectOf(&held[0]);
    if (want == 1 && isDictionaryValue(ws) && isDictionaryValue(hs)) {
      // The nested result goes into ok, so a mismatch at any depth ends the loops above it too.
      ok = dictobj_validate(reinterpret_cast<t_dictionary *>(ws), reinterpret_cast<t_dictionary *>(hs));
      continue;
    }
    // A candidate with fewer values than the schema fails the key.
    if (have < want) {
      ok = 0;
      break;
    }
    // Only the first want values are compared: schema 1 2 accepts 1 2 3 but not 1 3.
    for (long i = 0; i < want && ok; ++i) {
      const t_atom &w = wanted[i], &h = held[i];
      // Type and raw value must both agree, so integer 1 does not match float 1.0.
      if (w.a_type == h.a_type && std::memcmp(&w.a_w, &h.a_w, sizeof w.a_w) == 0) continue;
      // At least one side must be an object here. Two symbols were already compared by pointer
      // above, and comparing their text would add nothing.
      bool textual = (w.a_type == atomtype_sym || isTextValue(objectOf(&w))) &&
                     (h.a_type == atomtype_sym || isTextValue(objectOf(&h))) &&
                     (w.a_type == atomtype_obj || h.a_type == atomtype_obj);
      if (textual && dictobj_validate_stringtest(&w, &h)) continue;
      ok = 0;
    }
  }
  if (keys) dictionary_freekeys(schema, keyCount, keys);
  return ok;
}

}  // extern "C"
