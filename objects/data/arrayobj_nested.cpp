// Nested values in atom lists: how two elements compare (numbers of one
// type, special symbols against empty values, symbols against texts, and
// values named by "obj:" names), the form in which an element leaves an
// object, and an array's JSON text in both directions.

#include <cstring>

#include "objects/data/data_internal.h"
#include "zel/host/atomarray.h"
#include "zel/host/symbols.h"

using namespace zel::data;

namespace {

// Reached only when two floats are not exactly equal; longs are compared exactly.
constexpr double kFloatTolerance = 1e-6;
// A text longer than this is named rather than sent as a symbol.
constexpr size_t kMaxSymbolText = 32767;
// The buffer of this size sits on the stack of arrayobj_parse_impl, so raising it raises that
// function's stack need.
constexpr size_t kReadBuffer = 32768;

t_atom_long arraySize(t_object *o) { return atomarray_getsize(reinterpret_cast<t_atomarray *>(o)); }

// Step 2 of the element comparison: a symbol against a nested value.
// 0 equal, 1 unequal, -1 when no rule applies.
long symbolAgainstObject(t_symbol *s, t_object *o) {
  // An array without elements gives 0 and one with three gives 1. An array against another symbol
  // falls through to -1.
  if (s == ps_emptyarray && isArrayValue(o)) return arraySize(o) == 0 ? 0 : 1;
  if (isTextValue(o)) {
    auto *t = reinterpret_cast<t_string *>(o);
    string_rdlock(t);
    const char *text = string_getptr(t);
    long result;
    // A null text counts as empty here and in the strcmp below.
    if (s == ps_emptystring)
      result = (!text || !*text) ? 0 : 1;
    else
      result = std::strcmp(text ? text : "", s->s_name) == 0 ? 0 : 1;
    // Unlocked only after the comparison, because text points at bytes the string owns.
    string_rdunlock(t);
    return result;
  }
  if (s == ps_emptydict && isDictionaryValue(o))
    return dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)) == 0 ? 0 : 1;
  // The caller then goes on to its type check, where a symbol and an object are unequal.
  return -1;
}

// The symbol's "obj:" value with one more reference, or null.
t_object *resolveRetain(t_symbol *s, t_symbol **space) {
  t_symbol *name = nullptr;
  t_object *o = nullptr;
  if (reg_object_singlesym_split_resolve(s, space, &name, &o) != KERR_NONE || !o) return nullptr;
  // A failed retain is treated as if the symbol named nothing. On success the caller owes one
  // object_release.
  return object_retain(o) == KERR_NONE ? o : nullptr;
}

// A text-naming symbol (resolved) compared with a plain atom, as in step 2.
long namedTextAgainst(t_object *text, t_symbol *space, const t_atom *plain) {
  // Names in spaces other than ps_string do not match a plain symbol, not even the one for an
  // empty array or dictionary.
  if (space != ps_string || plain->a_type != atomtype_sym) return 1;
  long r = symbolAgainstObject(plain->a_w.w_sym, text);
  // Folds -1 (no rule applies) into 1, since callers expect a plain equal or unequal.
  return r == 0 ? 0 : 1;
}

bool textsEqual(t_object *a, t_object *b) {
  auto *x = reinterpret_cast<t_string *>(a);
  auto *y = reinterpret_cast<t_string *>(b);
  string_rdlock(x);
  string_rdlock(y);
  const char *p = string_getptr(x), *q = string_getptr(y);
  bool same = std::strcmp(p ? p : "", q ? q : "") == 0;
  string_rdunlock(y);
  string_rdunlock(x);
  return same;
}

// Both read locks are held for the whole comparison because count and atoms are read straight from
// the structures.
bool arraysEqual(t_object *a, t_object *b) {
  auto *x = reinterpret_cast<t_atomarray *>(a);
  auto *y = reinterpret_cast<t_atomarray *>(b);
  atomarray_rdlock(x);
  atomarray_rdlock(y);
  bool same = dictionary_atoms_compare((long)x->count, x->atoms, (long)y->count, y->atoms, 0) == 0;
  atomarray_rdunlock(y);
  atomarray_rdunlock(x);
  return same;
}

}  // namespace

namespace zel::data {

void valueChanged(t_object *x) {
  object_attr_touch(x, ps_size);
  object_notify(x, ps_modified, nullptr);
}

}  // namespace zel::data

extern "C" {

long arrayobj_compare_objects(t_object *a, t_object *b) {
  // Also makes two null pointers equal; a single null is caught on the next line and is unequal.
  if (a == b) return 0;
  if (!a || !b || object_classname(a) != object_classname(b)) return 1;
  if (isArrayValue(a)) return arraysEqual(a, b) ? 0 : 1;
  if (isTextValue(a) && isTextValue(b)) return textsEqual(a, b) ? 0 : 1;
  if (isDictionaryValue(a))
    return dictionary_compare(reinterpret_cast<t_dictionary *>(a), reinterpret_cast<t_dictionary *>(b), 0) == 0 ? 0
                                                                                                               : 1;
  // Two distinct objects of the same class with no content rule are unequal, whatever they hold.
  return 1;
}

// The symbol-against-object rules run in both directions before the type check, which would
// otherwise reject such pairs: symbol foo equals a nested text "foo". Long 1 and float 1.0 have
// different types and are unequal.
long arrayobj_compare_atoms(const t_atom *a, const t_atom *b) {
  if (!a || !b) return 1;
  if (a->a_type == atomtype_obj && b->a_type == atomtype_obj) return arrayobj_compare_objects(objectOf(a), objectOf(b));
  if (a->a_type == atomtype_obj && b->a_type == atomtype_sym) {
    long r = symbolAgainstObject(b->a_w.w_sym, objectOf(a));
    if (r >= 0) return r;
  }
  if (b->a_type == atomtype_obj && a->a_type == atomtype_sym) {
    long r = symbolAgainstObject(a->a_w.w_sym, objectOf(b));
    if (r >= 0) return r;
  }
  if (a->a_type != b->a_type) return 1;
  switch (a->a_type) {
    case atomtype_long: return a->a_w.w_long == b->a_w.w_long ? 0 : 1;
    // Symbols are interned, so equal names share one pointer.
    case atomtype_sym: return a->a_w.w_sym == b->a_w.w_sym ? 0 : 1;
    case atomtype_float:
      if (a->a_w.w_float == b->a_w.w_float) return 0;
      return fuzzy_floatcmp(a->a_w.w_float, b->a_w.w_float, kFloatTolerance) ? 0 : 1;
    default: return std::memcmp(&a->a_w, &b->a_w, sizeof a->a_w) == 0 ? 0 : 1;
  }
}

long arrayobj_compare_atoms_complex(const t_atom *a, const t_atom *b) {
  if (!a || !b || a->a_type != atomtype_sym || b->a_type != atomtype_sym) return arrayobj_compare_atoms(a, b);
  t_symbol *sa = nullptr, *sb = nullptr;
  // The references taken here keep both values alive until the comparison is done; each non-null
  // one is released at the end.
  t_object *oa = resolveRetain(a->a_w.w_sym, &sa);
  t_object *ob = resolveRetain(b->a_w.w_sym, &sb);
  long result;
  // Neither symbol names a value: they are compared as plain symbols. If one does, its value is
  // tested against the other symbol; if both do, the spaces must match before the contents are
  // compared.
  if (!oa && !ob)
    result = a->a_w.w_sym == b->a_w.w_sym ? 0 : 1;
  else if (!oa)
    result = namedTextAgainst(ob, sb, a);
  else if (!ob || sa != sb)
    result = ob ? 1 : namedTextAgainst(oa, sa, b);
  else
    result = arrayobj_compare_objects(oa, ob);
  if (oa) object_release(oa);
  if (ob) object_release(ob);
  return result;
}

// Tries the forms in order: a plain atom is copied, a short text becomes a symbol if preferred,
// another object becomes its registered name, and failing that its class name.
t_zel_err arrayobj_prep_atom_for_output(const t_atom *element, t_atom *result, t_object **retained,
                                        long prefersymbols) {
  // Cleared before any return, so a non-null value afterwards means that a reference was handed
  // over.
  if (retained) *retained = nullptr;
  if (!element || !result) return KERR_GENERIC;
  t_object *o = objectOf(element);
  if (!o) {
    *result = *element;
    return KERR_NONE;
  }
  if (prefersymbols && isTextValue(o)) {
    auto *t = reinterpret_cast<t_string *>(o);
    string_rdlock(t);
    const char *text = string_getptr(t);
    // A text of 32767 bytes still becomes a symbol; one of 32768 takes the naming path below.
    bool fits = !text || std::strlen(text) <= kMaxSymbolText;
    t_symbol *s = fits ? gensym(text ? text : "") : nullptr;
    string_rdunlock(t);
    if (s) {
      atom_setsym(result, s);
      return KERR_NONE;
    }
  }
  // The naming call rewrites the atom in place, so it gets a copy and the element keeps its
  // object.
  t_atom named = *element;
  long r = dictobj_atom_safety_flags_regob(&named, 1);
  if (r == 0 && named.a_type == atomtype_sym) {
    *result = named;
    if (retained)
      *retained = o;
    // Without a place to hand it over, the reference stays: the value stays
    // alive and registered.
    return KERR_NONE;
  }
  t_symbol *cls = object_classname(o);
  atom_setsym(result, cls && cls != ps_ ? cls : ps_bracket_unknown);
  return KERR_NONE;
}

t_zel_err arrayobj_parse_impl(t_object *x, const t_atom *text, long notify) {
  t_atomarray *array = arrayOfObject(x);
  if (!array) return KERR_GENERIC;
  // Used when text is null, is neither symbol nor text, or cannot be copied: the array then
  // becomes empty.
  const char *src = "[]";
  char *owned = nullptr;
  if (text && text->a_type == atomtype_sym) {
    src = text->a_w.w_sym->s_name;
  } else if (text && isTextValue(objectOf(text))) {
    // A private copy, so the bytes stay valid while the array is rebuilt; it is freed near the
    // end.
    owned = string_copycstr(reinterpret_cast<t_string *>(objectOf(text)));
    if (owned) src = owned;
  }
  t_atom parsed;
  atom_setobj(&parsed, nullptr);
  // If the reader leaves the atom unwritten, objectOf gives null and the type matches no accepted
  // form.
  parsed.a_type = atomtype_nothing;
  t_jsonreader *reader = jsonreader_new();
  t_zel_err err = reader ? jsonreader_parse(reader, src, &parsed) : KERR_GENERIC;
  if (reader) freeobject(reinterpret_cast<t_object *>(reader));
  t_zel_err result = KERR_NONE;
  bool changed = false;
  t_object *value = objectOf(&parsed);
  if (err != KERR_NONE) {
    // Not JSON: message text, atom by atom.
    atomarray_dispose(array);
    char buffer[kReadBuffer];
    char *cursor = const_cast<char *>(src);
    t_atom_long pos = 0, length = (t_atom_long)std::strlen(src);
    t_atom a;
    while (readatom_flags(buffer, &cursor, &pos, length, &a, 11)) atomarray_appendatom(array, &a);
    // The error reports that the text was not JSON, although the array has been refilled: foo 1
    // 2.5 becomes three atoms, and listeners are still told.
    result = KERR_GENERIC;
    changed = true;
  } else if (parsed.a_type == atomtype_long || parsed.a_type == atomtype_float || parsed.a_type == atomtype_sym) {
    // A bare JSON value such as 5 becomes an array of one element.
    atomarray_setatoms(array, 1, &parsed);
    changed = true;
  } else if (isArrayValue(value)) {
    // The contents move into the existing array, so pointers to it stay valid; the parsed array is
    // just a source and is freed.
    atomarray_clone_to_existing(reinterpret_cast<t_atomarray *>(value), array);
    atomarray_flags(array, ATOMARRAY_FLAG_FREECHILDREN | ATOMARRAY_FLAG_USELOCK);
    freeobject(value);
    changed = true;
  } else if (isTextValue(value) || isDictionaryValue(value)) {
    // The parsed object itself becomes the sole element, so it must not be freed here as the array
    // branch does.
    atomarray_setatoms(array, 1, &parsed);
    changed = true;
  } else {
    // Any other result leaves the array as it was, and no change is announced.
    if (value) freeobject(value);
    object_error(x, "could not parse text to arrayobj");
    result = KERR_GENERIC;
  }
  if (owned) sysmem_freeptr(owned);
  // Sent last, when the array has its final contents and the temporary values are gone.
  if (notify && changed) valueChanged(x);
  return result;
}

t_zel_err arraywrap_stringify(t_object *x, t_atom *result) {
  t_atomarray *array = arrayOfObject(x);
  if (!array || !result) return KERR_GENERIC;
  t_jsonwriter *w = jsonwriter_new();
  t_string *text = nullptr;
  if (w) {
    t_atom a;
    atom_setobj(&a, array);
    t_handle out = nullptr;
    jsonwriter_writeatom(w, &a);
    if (jsonwriter_getoutput(w, &out) == KERR_NONE && out && *out) text = string_new(*out);
    freeobject(reinterpret_cast<t_object *>(w));
  }
  // Covers a missing writer and empty output alike, so the result is still a text.
  if (!text) text = string_new("[ ]");
  atom_setobj(result, text);
  return KERR_NONE;
}

t_zel_err arraywrap_parse(t_object *x, const t_atom *text) { return arrayobj_parse_impl(x, text, 1); }

}  // extern "C"
