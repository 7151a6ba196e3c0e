/*
 * Converts kernel atoms and dictionaries to bridge values and back, walking nested containers with
 * a depth count that ends a structure holding itself. The exported converters are thin entries
 * that start the walk at depth 0. A vector built from a list can be swapped by
 * ReplaceObjectsWithNamedReferences for a new one, whose address becomes the key for the names
 * registered on its behalf. FreeAtomsAndObjectsInAtoms looks up that same address, so it must be
 * given the pointer exactly as it was handed out. The table of names is shared and guarded by a
 * mutex.
 */
#include "web/bridge_values.h"
#include "zel/host/symbols.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

namespace zel::web {
namespace {

// Deeper nesting (a dictionary holding itself) is left out.
constexpr int kMaxDepth = 128;

struct Syms {
  t_symbol *string = ps_string;
  t_symbol *atomarray = ps_atomarray;
  t_symbol *dictionary = ps_dictionary;
  t_symbol *array = ps_array;
  t_symbol *empty = ps_;
};
const Syms &syms() {
  // The copies are taken at the first call and kept, so the ps_ symbols must hold their final
  // values before anything is converted.
  static const Syms s;
  return s;
}

// The names ReplaceObjectsWithNamedReferences registered, by the vector
// that carries them; only these are released when the vector is freed.
std::mutex g_namesLock;
std::map<const t_atom *, std::vector<t_symbol *>> &registeredNames() {
  // Allocated and not deleted, so that a vector freed late in the process's exit still finds the
  // map.
  static auto *m = new std::map<const t_atom *, std::vector<t_symbol *>>();
  return *m;
}

// Large values wrap instead of being clamped: 4294967297 arrives as 1, and 2147483648 as
// -2147483648.
int32_t low32(t_atom_long v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

bool isClass(t_object *o, t_symbol *name) { return o && object_classname_compare(o, name); }

void listFromAtoms(long count, const t_atom *atoms, BridgeList &list, size_t start, int depth);
void dictFromZel(t_dictionary *from, BridgeDictionary &to, int depth);

// One atom as a bridge value; false for what has no counterpart.
bool valueFromAtom(const t_atom &a, BridgeValue &out, int depth) {
  switch (a.a_type) {
    case atomtype_long:
      out = BridgeValue::integer(low32(a.a_w.w_long));
      return true;
    case atomtype_float:
      out = BridgeValue::real(a.a_w.w_float);
      return true;
    case atomtype_sym:
      out = BridgeValue::string(a.a_w.w_sym ? a.a_w.w_sym->s_name : "");
      return true;
    case atomtype_obj: {
      auto *o = static_cast<t_object *>(a.a_w.w_obj);
      // The limit is tested before the class, so at depth 128 even a string object is dropped,
      // while plain numbers and symbols still convert.
      if (!o || depth >= kMaxDepth) return false;
      if (isClass(o, syms().string)) {
        const char *text = reinterpret_cast<const char *>(object_method(o, ps_getptr));
        out = BridgeValue::string(text ? text : "");
        return true;
      }
      if (isClass(o, syms().atomarray)) {
        long n = 0;
        t_atom *inner = nullptr;
        // If this leaves n at 0, the result is still a list, only an empty one.
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &n, &inner);
        auto l = BridgeList::create();
        listFromAtoms(n, inner, *l, 0, depth + 1);
        out = BridgeValue::list(l);
        return true;
      }
      if (isClass(o, syms().dictionary)) {
        auto d = BridgeDictionary::create();
        dictFromZel(reinterpret_cast<t_dictionary *>(o), *d, depth + 1);
        out = BridgeValue::dictionary(d);
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

void listFromAtoms(long count, const t_atom *atoms, BridgeList &list, size_t start, int depth) {
  if (count <= 0 || !atoms) return;
  // Grown once before the loop: 3 atoms from start 2 need 5 slots. An atom without a counterpart
  // skips its slot but does not shift the later ones, so positions keep matching.
  if (list.size() < start + static_cast<size_t>(count)) list.setSize(start + static_cast<size_t>(count));
  for (long i = 0; i < count; ++i) {
    BridgeValue v;
    if (valueFromAtom(atoms[i], v, depth)) list.set(start + static_cast<size_t>(i), std::move(v));
  }
}

void dictFromZel(t_dictionary *from, BridgeDictionary &to, int depth) {
  if (!from) return;
  long n = 0;
  t_symbol **keys = nullptr;
  // In insertion order, so that a dictionary keeps its order across the bridge.
  if (dictionary_getkeys_ordered(from, &n, &keys) != 0 || !keys) return;
  for (long i = 0; i < n; ++i) {
    t_atom a;
    atom_setlong(&a, 0);
    // A key whose atom cannot be read is passed over rather than ending the function, since the
    // key vector still has to be freed after the loop.
    if (dictionary_getatom_ext(from, keys[i], 0, &a) != 0) continue;
    BridgeValue v;
    if (valueFromAtom(a, v, depth)) to.set(keys[i]->s_name, v);
  }
  dictionary_freekeys(from, n, keys);
}

void atomFromValue(const BridgeValue &v, t_atom *atom, int depth);

void zelFromDict(const BridgeDictionary &from, t_dictionary *to, int depth) {
  dictionary_clear(to);
  for (const auto &e : from.entries()) {
    t_atom a;
    // A dictionary costs two levels in this direction, one here and one in atomFromValue, but a
    // list only one. Starting from depth 0, dictionaries sit at 0, 2, 4 and so on up to 126, so
    // the 64th nested one is the last to be made.
    atomFromValue(e.second, &a, depth + 1);
    // When the append fails nobody has taken over a newly made object, so it is freed here.
    if (dictionary_appendatom(to, gensym(e.first.c_str()), &a) != 0 && a.a_type == atomtype_obj)
      object_free(a.a_w.w_obj);
  }
}

void atomsFromList(const BridgeList &l, size_t start, long *count, t_atom **atoms, int depth) {
  *count = 0;
  *atoms = nullptr;
  // The outputs already read 0 and null and change only once the vector is full, so a start past
  // the end or a failed allocation gives an empty result.
  if (start >= l.size()) return;
  const long n = static_cast<long>(l.size() - start);
  auto *v = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n) * sizeof(t_atom)));
  if (!v) return;
  for (long i = 0; i < n; ++i) atomFromValue(l.get(start + static_cast<size_t>(i)), &v[i], depth);
  *count = n;
  *atoms = v;
}

void setNothing(t_atom *atom) {
  atom->a_type = atomtype_nothing;
  atom->a_w.w_long = 0;
}

void atomFromValue(const BridgeValue &v, t_atom *atom, int depth) {
  // Set first, so that each early return below leaves a defined atom: nesting too deep, an empty
  // list, a failed allocation and a type without a counterpart all read as nothing.
  setNothing(atom);
  if (depth >= kMaxDepth) return;
  switch (v.type()) {
    case BridgeType::Bool:
      atom_setlong(atom, v.getBool() ? 1 : 0);
      return;
    case BridgeType::Int:
      atom_setlong(atom, v.getInt());
      return;
    case BridgeType::Double:
      atom_setfloat(atom, v.getDouble());
      return;
    case BridgeType::String:
      atom_setsym(atom, gensym(v.getString().c_str()));
      return;
    case BridgeType::Dictionary: {
      t_dictionary *d = dictionary_new();
      if (!d) return;
      zelFromDict(*v.getDictionary(), d, depth + 1);
      atom_setobj(atom, d);
      return;
    }
    case BridgeType::List: {
      long n = 0;
      t_atom *inner = nullptr;
      atomsFromList(*v.getList(), 0, &n, &inner, depth + 1);
      // Here inner is null as well, so there is no vector to free.
      if (n == 0) return;
      // The array takes the atoms' objects over; the vector alone goes.
      t_atomarray *arr = atomarray_new(n, inner);
      sysmem_freeptr(inner);
      if (!arr) return;
      atomarray_flags(arr, 1);
      atom_setobj(atom, arr);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void SetListFromAtoms(long count, const t_atom *atoms, BridgeList &list, size_t start) {
  listFromAtoms(count, atoms, list, start, 0);
}

void SetDictionaryFromZelDictionary(t_dictionary *from, BridgeDictionary &to) { dictFromZel(from, to, 0); }

void SetZelDictionaryFromDictionary(const BridgeDictionary &from, t_dictionary *to) {
  if (to) zelFromDict(from, to, 0);
}

void SetAtomFromCefDictionaryValue(const BridgeDictionary &d, const std::string &key, t_atom *atom) {
  if (atom) atomFromValue(d.get(key), atom, 0);
}

void SetAtomFromCefListValue(const BridgeList &l, size_t index, t_atom *atom) {
  if (atom) atomFromValue(l.get(index), atom, 0);
}

void SetAtomsFromListOffset(const BridgeList &l, size_t start, long *count, t_atom **atoms) {
  if (count && atoms) atomsFromList(l, start, count, atoms, 0);
}

void SetAtomsFromList(const BridgeList &l, long *count, t_atom **atoms) { SetAtomsFromListOffset(l, 0, count, atoms); }

void ReplaceObjectsWithNamedReferences(long *count, t_atom **atoms) {
  if (!count || !atoms || *count <= 0 || !*atoms) return;
  const long n = *count;
  t_atom *old = *atoms;
  long objects = 0;
  // Counted first because each of these objects grows from one slot to two: 5 atoms with 2
  // dictionaries need room for 7. An object that cannot be registered takes one slot, so j may end
  // below the allocated size but not above it.
  for (long i = 0; i < n; ++i)
    if (old[i].a_type == atomtype_obj &&
        (isClass(static_cast<t_object *>(old[i].a_w.w_obj), syms().dictionary) ||
         isClass(static_cast<t_object *>(old[i].a_w.w_obj), syms().atomarray)))
      ++objects;
  if (objects == 0) return;
  auto *v = static_cast<t_atom *>(sysmem_newptr(static_cast<t_ptr_size>(n + objects) * sizeof(t_atom)));
  if (!v) return;
  std::vector<t_symbol *> names;
  long j = 0;
  for (long i = 0; i < n; ++i) {
    auto *o = old[i].a_type == atomtype_obj ? static_cast<t_object *>(old[i].a_w.w_obj) : nullptr;
    t_object *toRegister = nullptr;
    if (isClass(o, syms().dictionary)) {
      object_retain(o);
      toRegister = o;
    } else if (isClass(o, syms().atomarray)) {
      t_dictionary *wrap = dictionary_new();
      if (wrap) {
        object_retain(o);
        if (dictionary_appendatomarray(wrap, syms().array, o) == 0) {
          toRegister = reinterpret_cast<t_object *>(wrap);
        } else {
          // The wrapper did not take the array, so the reference added for it is given back before
          // the wrapper itself goes.
          object_free(o);
          object_free(wrap);
        }
      }
    } else {
      v[j++] = old[i];
      continue;
    }
    // Freeing the old vector below drops the conversion's own reference.
    if (!toRegister) {
      setNothing(&v[j++]);
      continue;
    }
    t_symbol *name = nullptr;
    t_object *registered = dictobj_register(toRegister, &name);
    if (!registered || !name) {
      // For a dictionary this returns the reference added above; for an array it frees the
      // wrapper.
      object_free(toRegister);
      setNothing(&v[j++]);
      continue;
    }
    names.push_back(name);
    atom_setsym(&v[j++], syms().dictionary);
    atom_setsym(&v[j++], name);
  }
  FreeAtomsAndObjectsInAtoms(n, old);
  if (!names.empty()) {
    std::lock_guard<std::mutex> hold(g_namesLock);
    registeredNames()[v] = std::move(names);
  }
  *count = j;
  *atoms = v;
}

void FreeAtomsAndObjectsInAtoms(long count, t_atom *atoms) {
  if (count <= 0 || !atoms) return;
  for (long i = 0; i < count; ++i)
    if (atoms[i].a_type == atomtype_obj && atoms[i].a_w.w_obj) object_free(atoms[i].a_w.w_obj);
  std::vector<t_symbol *> names;
  {
    std::lock_guard<std::mutex> hold(g_namesLock);
    auto it = registeredNames().find(atoms);
    if (it != registeredNames().end()) {
      // The names are moved out under the lock and released after it, so dictobj_release runs
      // without the mutex held. The entry has to go before the memory does, because a later vector
      // may get the same address and would inherit these names.
      names = std::move(it->second);
      registeredNames().erase(it);
    }
  }
  for (t_symbol *name : names) {
    auto *d = static_cast<t_object *>(object_findregistered(syms().dictionary, name));
    if (d) dictobj_release(d);
  }
  sysmem_freeptr(atoms);
}

long make_atom(t_atom *atom, const char *text) {
  if (!atom) return 0;
  if (!text || !*text) {
    atom_setsym(atom, syms().empty);
    return 0;
  }
  const size_t n = std::strlen(text);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Keeps a lone "-" or "." a symbol, since the scan below would let either through as a number.
  if (n == 1 && !isDigit(text[0])) {
    atom_setsym(atom, gensym(text));
    return 1;
  }
  int dots = 0;
  bool number = true;
  // The scan stops at the first character that does not fit: "-12" and "1.5" pass, "1.2.3" fails
  // at its second dot, "1-2" at the dash, and "+5" and "1e3" become symbols.
  for (size_t i = 0; i < n && number; ++i) {
    const char c = text[i];
    if (isDigit(c)) continue;
    if (c == '.' && ++dots == 1) continue;
    if (c == '-' && i == 0) continue;
    number = false;
  }
  if (!number) {
    atom_setsym(atom, gensym(text));
    return 1;
  }
  if (dots) {
    atom_setfloat(atom, std::atof(text));
    return 1;
  }
  // strtoll leaves errno alone on success, so an old ERANGE would turn a good integer into a
  // float. 9223372036854775808 is one beyond the range and does become a float.
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text, &end, 10);
  if (errno == ERANGE) atom_setfloat(atom, std::atof(text));
  else atom_setlong(atom, static_cast<t_atom_long>(v));
  return 1;
}

}  // namespace zel::web
