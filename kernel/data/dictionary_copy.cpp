// Copying entries between dictionaries. Every copied entry follows one rule:
// a reference (flags 1 or 2) stays the same object with the same flags, any
// other object is cloned and the clone owned by the target (a null object
// when it gives none, logged), and plain values are copied with flags 0.
// Stores go through dictionary_appendatom_flags, so a key the target holds
// keeps its place and new keys follow the source's order.

#include "kernel/core/atomarray_internal.h"
#include "kernel/core/nesting_internal.h"
#include "kernel/core/object_method_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "kernel/data/hashtab_internal.h"
#include "zel/object.h"
#include "zel/post.h"

namespace {

using namespace zel::dictionary;

enum class Which { All, Present, Absent, Listed };

struct Copy {
  t_dictionary *target;
  Which which;
  t_symbol **keys;   // Listed: null-terminated
  const char *who;   // names the log line of a failed clone
};

bool listed(t_symbol **keys, t_symbol *key) {
  for (t_symbol **k = keys; k && *k; ++k)
    if (*k == key) return true;
  return false;
}

bool wanted(const Copy &c, t_symbol *key) {
  switch (c.which) {
    case Which::Present:
      return dictionary_hasentry(c.target, key) != 0;
    case Which::Absent:
      // Under the target's lock: its key index may grow meanwhile.
      return dictionary_hasentry(c.target, key) == 0;
    case Which::Listed:
      return listed(c.keys, key);
    default:
      return true;
  }
}

void copyValue(const Copy &c, t_symbol *key, const t_atom &value, t_atom_long flags) {
  if (value.a_type != atomtype_obj) {
    dictionary_appendatom_flags(c.target, key, &value, 0);
    return;
  }
  if (flags & (ownflag_reference | ownflag_data)) {
    dictionary_appendatom_flags(c.target, key, &value, (long)flags);
    return;
  }
  t_object *o = value.a_w.w_obj;
  t_atom copy = value;
  copy.a_w.w_obj = zel::atomarray::cloneOf(o);
  if (!copy.a_w.w_obj)
    cpost("%s: non-clonable entity for key %s; class is %s\n", c.who, key ? key->s_name : "",
          zel::atomarray::classText(o));
  if (dictionary_appendatom_flags(c.target, key, &copy, 0) != KERR_NONE && copy.a_w.w_obj)
    freeobject(copy.a_w.w_obj);
}

void *copyEntry(t_dictionary_entry *e, Copy *c) {
  if (wanted(*c, e->key)) copyValue(*c, e->key, e->value, e->flags);
  return nullptr;
}

// Walks the source in order under its lock. False when the source nests
// too deeply: the level past the limit copies nothing, and the outermost
// copy reports it and fails as a whole.
bool copyAll(t_dictionary *source, const Copy &c) {
  zel::nesting::Level level;
  if (!level.ok()) return false;
  {
    Lock hold(source);
    linklist_funall(source->order, zel::asMethod(copyEntry), const_cast<Copy *>(&c));
  }
  if (level.outermost() && level.refused()) {
    error("dictionary: nested deeper than %ld levels, not copied", zel::nesting::kMaxDepth);
    return false;
  }
  return true;
}

t_zel_err copyBetween(t_dictionary *source, t_dictionary *target, Which which, t_symbol **keys = nullptr) {
  if (!source || !target || source == target) return KERR_GENERIC;
  return copyAll(source, Copy{target, which, keys, "dictionary_clone_cb"}) ? KERR_NONE : KERR_GENERIC;
}

}  // namespace

extern "C" {

t_dictionary *dictionary_clone(t_dictionary *d) {
  if (!d) return nullptr;
  t_dictionary *copy = dictionary_new_hashsize(0);
  if (copy && dictionary_clone_to_existing(d, copy) != KERR_NONE) {
    freeobject(&copy->ob);
    return nullptr;
  }
  return copy;
}

t_zel_err dictionary_clone_to_existing(t_dictionary *source, t_dictionary *target) {
  if (!source || !target || source == target) return KERR_GENERIC;
  Lock hold(target);
  dictionary_clear(target);
  // The cleared target has no table: the one it may make takes the count.
  long slots = 0;
  {
    Lock reading(source);
    slots = slotCountOf(source);
  }
  target->slotcount = slots;
  if (!copyAll(source, Copy{target, Which::All, nullptr, "dictionary_clone_cb"})) {
    // Nothing half copied stays behind.
    dictionary_clear(target);
    return KERR_GENERIC;
  }
  return KERR_NONE;
}

t_zel_err dictionary_copy_to_existing(t_dictionary *source, t_dictionary *target) {
  return copyBetween(source, target, Which::All);
}

t_zel_err dictionary_merge_to_existing(t_dictionary *source, t_dictionary *target) {
  return copyBetween(source, target, Which::All);
}

t_zel_err dictionary_copy_nonunique_to_existing(t_dictionary *source, t_dictionary *target) {
  return copyBetween(source, target, Which::Present);
}

t_zel_err dictionary_copyunique(t_dictionary *target, t_dictionary *source) {
  if (!source || !target) return KERR_GENERIC;
  if (source != target && !copyAll(source, Copy{target, Which::Absent, nullptr, "dictionary_copyunique_cb"}))
    return KERR_GENERIC;
  return KERR_NONE;
}

t_zel_err dictionary_copyentries(t_dictionary *source, t_dictionary *target, t_symbol **keys) {
  if (!source || !target) return KERR_GENERIC;
  if (source != target) return copyBetween(source, target, Which::Listed, keys);
  return KERR_NONE;
}

}  // extern "C"
