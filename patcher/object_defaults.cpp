// Default values and saved attribute attributes: whether an attribute still
// holds its default, stripping defaults from a dictionary before it is
// saved, and writing and reading the changed attribute attributes under
// "saved_attribute_attributes". Main thread.

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "zel/host/attr.h"
#include "zel/host/class_attrmarks.h"
#include "zel/host/dictionary.h"
#include "zel/host/object_attr.h"
#include "patcher/jpatcher_internal.h"
#include "zel/defaults.h"
#include "zel/host/symbols.h"
#include "zel/style.h"
#include "zel/jpatcher_document.h"
#include "patcher/patcher_neighbours_internal.h"
#include "zel/atom.h"
#include "zel/dictionary_access.h"
#include "zel/hashtab.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/sysmem.h"

namespace zel::patcher {
namespace {

// Marks one walk answers at once; the callers ask one or two.
constexpr size_t kMostMarks = 4;

struct Atoms {
  long n = 0;
  t_atom *av = nullptr;
  ~Atoms() { sysmem_freeptr(av); }
};

// Atoms equal in type and value (a long 0 is not the float 0).
bool sameAtom(const t_atom &a, const t_atom &b) {
  if (a.a_type != b.a_type) return false;
  switch (a.a_type) {
    case atomtype_long:
      return a.a_w.w_long == b.a_w.w_long;
    case atomtype_float:
      return a.a_w.w_float == b.a_w.w_float;
    case atomtype_sym:
      return a.a_w.w_sym == b.a_w.w_sym;
    case atomtype_obj:
      return a.a_w.w_obj == b.a_w.w_obj;
    default:
      return true;
  }
}

using zel::classes::AttrMarks;
using zel::classes::MarkedAttribute;

bool markedLive(t_object *x, t_symbol *name, t_symbol *mark) {
  t_object *attr = object_attr_get(x, name);
  return attr && object_attr_get(attr, mark) && object_attr_getlong(attr, mark);
}

// The names carrying each mark asked, in the order asked; a fixed array, so
// that a walk that finds none makes no block.
using MarkedNames = std::array<std::vector<t_symbol *>, kMostMarks>;

void sortByName(MarkedNames &out) {
  for (std::vector<t_symbol *> &marked : out)
    std::sort(marked.begin(), marked.end(),
              [](t_symbol *a, t_symbol *b) { return std::strcmp(a->s_name, b->s_name) < 0; });
}

// Every attribute of x asked for each mark.
void walkMarks(t_object *x, std::initializer_list<t_symbol *> marks, MarkedNames &out) {
  long count = 0;
  t_symbol **names = nullptr;
  if (object_attr_getnames(x, &count, &names) != KERR_NONE || !names) return;
  for (long i = 0; i < count; ++i) {
    t_object *attr = object_attr_get(x, names[i]);
    if (!attr) continue;
    size_t k = 0;
    for (t_symbol *mark : marks) {
      if (object_attr_get(attr, mark) && object_attr_getlong(attr, mark)) out[k].push_back(names[i]);
      ++k;
    }
  }
  sysmem_freeptr(names);
}

// The class's record answers for the names x's own table lacks; the others,
// and the own names the class lacks (listed after the class's, as
// object_attr_getnames lists them), are asked.
bool recordedMarks(t_object *x, std::initializer_list<t_symbol *> marks, MarkedNames &out) {
  const AttrMarks *rec = zel::classes::class_attrmarks(x);
  // Asked for every written box: the bits stay off the heap.
  uint32_t bits[kMostMarks] = {};
  const size_t nbits = marks.size();
  if (nbits > kMostMarks) return false;
  size_t b = 0;
  for (t_symbol *mark : marks) bits[b++] = zel::classes::class_attrmark_bit(mark);
  if (!rec || rec->listedOtherwise || std::find(bits, bits + nbits, 0u) != bits + nbits) return false;
  const std::vector<t_symbol *> own = ownAttributeNames(x);
  auto ask = [&](t_symbol *name) {
    size_t k = 0;
    for (t_symbol *mark : marks)
      if (markedLive(x, name, mark)) out[k++].push_back(name);
      else ++k;
  };
  uint32_t wanted = zel::classes::kMarkUnsure;
  for (size_t k = 0; k < nbits; ++k) wanted |= bits[k];
  // Most attributes carry none of the marks and x holds no copy of its own.
  const bool anyOwn = !own.empty();
  for (long i = anyOwn ? 0 : rec->firstMarked; i < rec->count; i = anyOwn ? i + 1 : rec->attributes[i].nextMarked) {
    const MarkedAttribute &e = rec->attributes[i];
    if (!anyOwn && !(e.marks & wanted)) continue;
    if ((e.marks & zel::classes::kMarkUnsure) || isOwnName(own, e.name)) {
      if (object_attr_get(x, e.name)) ask(e.name);
      continue;
    }
    for (size_t k = 0; k < nbits; ++k)
      if (e.marks & bits[k]) out[k].push_back(e.name);
  }
  for (t_symbol *name : own)
    if (!class_attr_get(object_class(x), name)) ask(name);
  return true;
}

// The names of x's attributes that carry each of at most kMostMarks marks
// (more answer none), sorted. Most carry none, so the few marked ones are
// sorted rather than every name of every box.
MarkedNames markedNames(t_object *x, std::initializer_list<t_symbol *> marks) {
  MarkedNames out;
  if (marks.size() > kMostMarks) return out;
  if (!recordedMarks(x, marks, out)) walkMarks(x, marks, out);
  sortByName(out);
  return out;
}

void sortKeysOf(t_dictionary *d) {
  zel::dictionary::Lock lock(d);
  linklist_sort(d->order, reinterpret_cast<t_cmpfn>(object_sortdictionary_bykeys_cmpfn));
}

// The saved attribute attributes of the marked attributes of x, under key.
void appendMarkedAttrAttributes(t_object *x, t_dictionary *d, const std::vector<t_symbol *> &marked, t_symbol *key) {
  if (marked.empty()) return;
  t_dictionary *saved = dictionary_new();
  if (!saved) return;
  for (t_symbol *name : marked)
    if (t_object *attr = object_attr_get(x, name)) object_appendobjectattributes(attr, saved, ps_save, 0, name);
  object_removedefaultattributes(x, saved);
  if (dictionary_getentrycount(saved) == 0) {
    freeobject(reinterpret_cast<t_object *>(saved));
    return;
  }
  dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(saved));
}

// The marked attributes of x (at their frozen values with frozen), sorted by
// name, under key; none when all hold their defaults.
void appendMarkedAttributes(t_object *x, t_dictionary *d, const std::vector<t_symbol *> &marked, long frozen,
                            t_symbol *key) {
  // Most objects mark nothing: no dictionary is made for them.
  if (marked.empty()) return;
  t_dictionary *own = dictionary_new();
  if (!own) return;
  for (t_symbol *name : marked) dictionary_appendattribute_frozen(own, name, name, frozen, x);
  object_removedefaultattributes(x, own);
  if (dictionary_getentrycount(own) == 0) {
    freeobject(reinterpret_cast<t_object *>(own));
    return;
  }
  sortKeysOf(own);
  dictionary_appenddictionary(d, key, reinterpret_cast<t_object *>(own));
}

}  // namespace

std::vector<t_symbol *> ownAttributeNames(t_object *x) {
  t_object *table = nullptr;
  std::vector<t_symbol *> out;
  if (object_obex_lookup(x, ps_attributes, &table) != 0 || !table) return out;
  long n = 0;
  t_symbol **names = nullptr;
  if (hashtab_getkeys(reinterpret_cast<t_hashtab *>(table), &n, &names) == KERR_NONE && names) out.assign(names, names + n);
  sysmem_freeptr(names);
  return out;
}

long isDefaultWithMarks(t_object *x, t_symbol *name, t_object *attr, uint32_t present, bool own,
                        const zel::classes::MarkedAttribute *recorded) {
  using namespace zel::classes;
  if (attribute_isstyleattr_named(attr, name) && object_attr_getinherited(x, name)) return 1;
  t_symbol *alias = (present & kMarkHasStylealias) ? object_attr_attr_getsym(x, name, ps_stylealias) : nullptr;
  if (alias && alias != empty() && object_attr_getinherited(x, alias)) return 1;
  if (present & kMarkHasDefaultname) return defaults_comparevalue(x, name);
  if (!(present & kMarkHasDefault)) return 0;
  // The record's copy spares a locked read of the attribute's own value.
  zel::attr::ValueRead def, value;
  const bool kept = recorded && (present & kMarkDefaultRecorded);
  if (!kept && zel::attr::readValue(attr, ps_default, nullptr, def) != KERR_NONE) return 0;
  const long count = kept ? recorded->defaultCount : def.count;
  const t_atom *atoms = kept ? recorded->defaultAtoms : def.atoms;
  if (zel::attr::readValue(x, name, own ? attr : nullptr, value) != KERR_NONE) return 0;
  if (count != value.count) return 0;
  for (long i = 0; i < count; ++i)
    if (!sameAtom(atoms[i], value.atoms[i])) return 0;
  return 1;
}

bool isOwnName(const std::vector<t_symbol *> &own, t_symbol *name) {
  return std::find(own.begin(), own.end(), name) != own.end();
}

void appendSavedAttrAttributes(t_object *x, t_dictionary *d, t_symbol *key) {
  if (!x || !d || !key) return;
  appendMarkedAttrAttributes(x, d, markedNames(x, {ps_attr_attr_save})[0], key);
}

void appendHeldObjectAttributes(t_object *held, t_dictionary *d) {
  if (!held || !d) return;
  const auto marked = markedNames(held, {ps_save, ps_attr_attr_save});
  appendMarkedAttributes(held, d, marked[0], 0, ps_saved_object_attributes);
  appendMarkedAttributes(held, d, marked[0], 1, ps_frozen_object_attributes);
  appendMarkedAttrAttributes(held, d, marked[1], ps_saved_attribute_attributes);
}

}  // namespace zel::patcher

using namespace zel::patcher;

extern "C" {

long object_isdefaultattribute(t_object *x, t_symbol *name) {
  t_object *attr = x && name ? object_attr_get(x, name) : nullptr;
  if (!attr) return 0;
  // Asked of every saved attribute of every box: the marks are looked up on
  // the attribute found once, and read in full only when present.
  using namespace zel::classes;
  const uint32_t present = (object_attr_get(attr, ps_stylealias) ? kMarkHasStylealias : 0) |
                           (object_attr_get(attr, ps_defaultname) ? kMarkHasDefaultname : 0) |
                           (object_attr_get(attr, ps_default) ? kMarkHasDefault : 0);
  // attr may be the attribute of the object a box holds: the value is
  // looked up again.
  return zel::patcher::isDefaultWithMarks(x, name, attr, present, false);
}

void object_removedefaultattributes(t_object *x, t_dictionary *d) {
  if (!x || !d) return;
  long count = 0;
  t_symbol **keys = nullptr;
  if (dictionary_getkeys_ordered(d, &count, &keys) != KERR_NONE) return;
  for (long i = 0; i < count; ++i) {
    t_object *inner = nullptr;
    t_object *attr = object_attr_get(x, keys[i]);
    if (dictionary_entryisdictionary(d, keys[i]) && attr &&
        dictionary_getdictionary(d, keys[i], &inner) == KERR_NONE && inner) {
      auto *sub = reinterpret_cast<t_dictionary *>(inner);
      long n = 0;
      t_symbol **subkeys = nullptr;
      if (dictionary_getkeys_ordered(sub, &n, &subkeys) == KERR_NONE) {
        for (long k = 0; k < n; ++k)
          if (object_attr_get(attr, subkeys[k]) && object_isdefaultattribute(attr, subkeys[k]))
            dictionary_deleteentry(sub, subkeys[k]);
        dictionary_freekeys(sub, n, subkeys);
      }
      if (dictionary_getentrycount(sub) == 0) dictionary_deleteentry(d, keys[i]);
    } else if (object_isdefaultattribute(x, keys[i])) {
      dictionary_deleteentry(d, keys[i]);
    }
  }
  dictionary_freekeys(d, count, keys);
}

void object_appendobjectattributes(t_object *x, t_dictionary *d, t_symbol *flag, long frozen, t_symbol *key) {
  if (!x || !d || !flag || !key) return;
  appendMarkedAttributes(x, d, markedNames(x, {flag})[0], frozen, key);
}

void object_append_saved_attr_attributes(t_object *x, t_dictionary *d) {
  zel::patcher::appendSavedAttrAttributes(x, d, ps_saved_attribute_attributes);
}

long object_process_saved_attr_attributes(t_object *x, t_dictionary *d) {
  t_object *found = nullptr;
  if (!x || !d || dictionary_getdictionary(d, ps_saved_attribute_attributes, &found) != KERR_NONE || !found)
    return 0;
  auto *saved = reinterpret_cast<t_dictionary *>(found);
  dynamiccolor_process_saved_attr_attributes(x, saved);
  long count = 0;
  t_symbol **names = nullptr;
  if (dictionary_getkeys_ordered(saved, &count, &names) != KERR_NONE) return 1;
  for (long i = 0; i < count; ++i) {
    t_object *inner = nullptr;
    if (dictionary_getdictionary(saved, names[i], &inner) != KERR_NONE || !inner || !object_attr_get(x, names[i]))
      continue;
    // The object's own copy takes the values, never its class's attribute.
    if (object_attr_enforcelocal(x, names[i]) != KERR_NONE) continue;
    t_object *attr = object_attr_get(x, names[i]);
    auto *entries = reinterpret_cast<t_dictionary *>(inner);
    long n = 0;
    t_symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(entries, &n, &keys) != KERR_NONE) continue;
    for (long k = 0; k < n; ++k) dictionary_getattribute(entries, keys[k], keys[k], attr);
    dictionary_freekeys(entries, n, keys);
  }
  dictionary_freekeys(saved, count, names);
  return 1;
}

long object_sortdictionary_bykeys_cmpfn(void *a, void *b) {
  auto *ea = static_cast<t_dictionary_entry *>(a), *eb = static_cast<t_dictionary_entry *>(b);
  return jpatcher_string_cmpfn(ea->key->s_name, eb->key->s_name);
}

}  // extern "C"
