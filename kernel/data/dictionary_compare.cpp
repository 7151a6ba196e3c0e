// Equivalence of dictionaries and atom lists. Keys must come in the same
// hash-table order in both dictionaries (walked once each, so the values
// need no look-up); values compare by type: integers
// exactly, floats within kFloatTolerance, symbols by pointer, texts by
// bytes, atom arrays and dictionaries recursively. Every function answers
// 0 for a match and 1 for a difference.

#include <cstring>

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/nesting_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/string_internal.h"
#include "zel/atomarray.h"
#include "zel/dictionary_compare.h"
#include "zel/fuzzy.h"
#include "zel/object.h"
#include "zel/post.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

using namespace zel::dictionary;

// The relative tolerance under which two floats count as equal.
constexpr double kFloatTolerance = 0.000001;

constexpr long kMatch = 0;
constexpr long kDiffer = 1;

// The entries of a dictionary in hash-table order (the order of
// dictionary_getkeys), taken in one walk so that values need no look-up.
struct Entries {
  long count = 0;
  long room = 0;
  t_dictionary_entry **at = nullptr;
  ~Entries() { sysmem_freeptr(at); }
  bool take(t_dictionary *d);
};

bool Entries::take(t_dictionary *d) {
  Lock hold(d);
  if (!entriesInTableOrder(d, &at, &count)) return false;
  room = count;
  return true;
}

bool sameText(t_string *a, t_string *b) {
  zel::sys::RwHold readingA(zel::string::lockOf(a), zel::sys::RwHold::Read);
  zel::sys::RwHold readingB(zel::string::lockOf(b), zel::sys::RwHold::Read);
  const char *ta = string_getptr(a);
  const char *tb = string_getptr(b);
  return std::strcmp(ta ? ta : "", tb ? tb : "") == 0;
}

long compareArrays(t_atomarray *a, t_atomarray *b, long unordered) {
  zel::sys::RwHold readingA(zel::atomarray::lockOf(a), zel::sys::RwHold::Read);
  zel::sys::RwHold readingB(zel::atomarray::lockOf(b), zel::sys::RwHold::Read);
  return dictionary_atoms_compare((long)a->count, a->atoms, (long)b->count, b->atoms, unordered);
}

// Whether two atoms of one type match; objects by the unordered switch.
bool sameValue(const t_atom &a, const t_atom &b, long unordered) {
  switch (a.a_type) {
    case atomtype_long:
      return a.a_w.w_long == b.a_w.w_long;
    case atomtype_float:
      return fuzzy_floatcmp(a.a_w.w_float, b.a_w.w_float, kFloatTolerance) != 0;
    case atomtype_sym:
      return a.a_w.w_sym == b.a_w.w_sym;
    case atomtype_obj:
      return dictionary_atoms_compare_objatom(&a, &b, unordered) == kMatch;
    default:
      // Nothing, separators and dollar atoms never match.
      return false;
  }
}

// One level of a comparison; the outermost tells when a level past the
// limit was met, which then counts as a difference.
struct Depth {
  zel::nesting::Level level;
  ~Depth() {
    if (level.outermost() && level.refused())
      error("dictionary_compare: nested deeper than %ld levels, taken as different", zel::nesting::kMaxDepth);
  }
};

}  // namespace

extern "C" {

long dictionary_compare(t_dictionary *a, t_dictionary *b, long unordered) {
  if (a == b) return kMatch;
  if (!a || !b) return kDiffer;
  Depth depth;
  if (!depth.level.ok()) return kDiffer;
  Entries ea, eb;
  if (!ea.take(a) || !eb.take(b) || ea.count != eb.count) return kDiffer;
  for (long i = 0; i < ea.count; ++i)
    if (ea.at[i]->key != eb.at[i]->key) return kDiffer;
  for (long i = 0; i < ea.count; ++i) {
    long na = 0, nb = 0;
    t_atom *va = nullptr, *vb = nullptr;
    {
      Lock hold(a);
      dictionary_entry_getvalues_ext(ea.at[i], 1, &na, &va);
    }
    {
      Lock hold(b);
      dictionary_entry_getvalues_ext(eb.at[i], 1, &nb, &vb);
    }
    if (dictionary_atoms_compare(na, va, nb, vb, unordered) != kMatch) return kDiffer;
  }
  return kMatch;
}

long dictionary_atoms_compare(long count1, const t_atom *atoms1, long count2, const t_atom *atoms2,
                              long unordered) {
  if (count1 != count2) return kDiffer;
  if (count1 <= 0) return kMatch;
  if (!atoms1 || !atoms2) return kDiffer;
  if (unordered) return dictionary_atoms_compare_unordered(count1, atoms1, count2, atoms2);
  for (long i = 0; i < count1; ++i)
    if (atoms1[i].a_type != atoms2[i].a_type || !sameValue(atoms1[i], atoms2[i], 0)) return kDiffer;
  return kMatch;
}

long dictionary_atoms_compare_objatom(const t_atom *atom1, const t_atom *atom2, long unordered) {
  if (!atom1 || !atom2) return atom1 == atom2 ? kMatch : kDiffer;
  bool firstHolds = atom1->a_type == atomtype_obj && atom1->a_w.w_obj;
  if (atom2->a_type != atomtype_obj) return firstHolds ? kDiffer : kMatch;
  t_object *o1 = atom1->a_type == atomtype_obj ? atom1->a_w.w_obj : nullptr;
  t_object *o2 = atom2->a_w.w_obj;
  if (o1 == o2) return kMatch;
  if (!o1 || !o2) return kDiffer;
  t_symbol *name = object_classname(o1);
  if (name != object_classname(o2)) return kDiffer;
  if (name == symString())
    return sameText(reinterpret_cast<t_string *>(o1), reinterpret_cast<t_string *>(o2)) ? kMatch : kDiffer;
  if (name == symAtomarray()) {
    Depth depth;
    if (!depth.level.ok()) return kDiffer;
    return compareArrays(reinterpret_cast<t_atomarray *>(o1), reinterpret_cast<t_atomarray *>(o2), unordered);
  }
  if (name == symDictionary())
    return dictionary_compare(reinterpret_cast<t_dictionary *>(o1), reinterpret_cast<t_dictionary *>(o2), unordered);
  return kMatch;
}

long dictionary_atoms_compare_unordered(long count1, const t_atom *atoms1, long count2, const t_atom *atoms2) {
  if (count1 != count2) return kDiffer;
  if (count1 <= 0) return kMatch;
  if (!atoms1 || !atoms2) return kDiffer;
  // Marks of the second list's atoms already matched; without them nothing
  // can be shown to match.
  auto *used = static_cast<char *>(sysmem_newptrclear((t_ptr_size)count2));
  if (!used) return kDiffer;
  long result = kMatch;
  for (long i = 0; i < count1 && result == kMatch; ++i) {
    long found = -1;
    for (long j = 0; j < count2 && found < 0; ++j)
      if (!used[j] && atoms2[j].a_type == atoms1[i].a_type && sameValue(atoms1[i], atoms2[j], 1)) found = j;
    if (found < 0)
      result = kDiffer;
    else
      used[found] = 1;
  }
  sysmem_freeptr(used);
  return result;
}

}  // extern "C"
