// Key paths: "a::b::c" walks sub-dictionaries, and "name[N]" picks element
// N of a part's value. Only the first kKeyPathChars characters of a key are
// read; parts are interned as they are cut, so a path read allocates nothing
// beyond the symbols. Error texts go into the caller's buffer only.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atomarray.h"
#include "zel/symbol.h"

namespace {

using namespace zel::dictionary;

// The longest key text a path read looks at.
constexpr size_t kKeyPathChars = 2047;

void report(char *errortext, const char *fmt, long index, const char *name) {
  if (!errortext) return;
  if (index < 0)
    std::snprintf(errortext, DICTIONARY_KEYPATH_ERRORSIZE, fmt, name);
  else
    std::snprintf(errortext, DICTIONARY_KEYPATH_ERRORSIZE, fmt, index, name);
}

// Reads the decimal number of text[begin, end) as a whole; false unless it
// is one.
bool readIndex(const char *begin, const char *end, long *index) {
  if (begin == end) return false;
  char digits[32];
  size_t n = (size_t)(end - begin);
  if (n >= sizeof digits) return false;
  std::memcpy(digits, begin, n);
  digits[n] = '\0';
  char *stop = nullptr;
  long value = std::strtol(digits, &stop, 10);
  if (*stop) return false;
  *index = value;
  return true;
}

// A part "name[N]" whose index opens at `open` and ends with a final "]".
// The name is cut in place; the index is -1 when the part has none (or a
// negative one).
long cutIndex(char *part, size_t length, char *open) {
  if (length < 2 || part[length - 1] != ']') return -1;
  long index = -1;
  if (!open || !readIndex(open + 1, part + length - 1, &index)) return -1;
  *open = '\0';
  return index < 0 ? -1 : index;
}

// An inner part: the last "[" before a final "]".
long cutInnerIndex(char *part, size_t length) { return cutIndex(part, length, std::strrchr(part, '[')); }

// The final part: its first "[" and a final "]". A key that is not of that
// form is read whole, so "a]" or "a[x]" stay keys of their own.
long cutFinalIndex(char *part, size_t length) { return cutIndex(part, length, std::strchr(part, '[')); }

struct PathRead {
  void *extra;
  char *errortext;
  bool expanding() const { return extra != nullptr; }
};

// One inner part: the sub-dictionary it names becomes *current; false after
// writing the error.
bool enter(t_dictionary **current, char *part, const PathRead &how) {
  long index = cutInnerIndex(part, std::strlen(part));
  t_symbol *name = gensym(part);
  if (index < 0) {
    t_object *sub = nullptr;
    if (dictionary_getdictionary(*current, name, &sub) != KERR_NONE) {
      report(how.errortext, "no dictionary named %s, cannot get value", -1, part);
      return false;
    }
    *current = reinterpret_cast<t_dictionary *>(sub);
    return true;
  }
  long count = 0;
  t_atom *atoms = nullptr;
  if (dictionary_getatoms_ext2(*current, name, how.expanding(), &count, &atoms, how.extra) != KERR_NONE) {
    report(how.errortext, "no dictionary named %s, cannot get value", -1, part);
    return false;
  }
  if (!atoms || index >= count) {
    report(how.errortext, "index %ld out of range for dictionary named %s", index, part);
    return false;
  }
  if (!holdsClass(atoms[index], symDictionary())) {
    report(how.errortext, "index %ld for dictionary named %s is not itself a dictionary", index, part);
    return false;
  }
  *current = reinterpret_cast<t_dictionary *>(atoms[index].a_w.w_obj);
  return true;
}

// The element at index of what the final read gave.
void pick(long index, bool expanding, long *count, t_atom **atoms) {
  if (!expanding && *count == 1 && holdsClass(**atoms, symAtomarray())) {
    auto *array = reinterpret_cast<t_atomarray *>((*atoms)->a_w.w_obj);
    long n = 0;
    t_atom *inner = nullptr;
    atomarray_getatoms(array, &n, &inner);
    *count = n;
    *atoms = inner;
  }
  if (*atoms && index < *count) {
    *atoms += index;
    *count = 1;
  } else {
    *count = 0;
    *atoms = nullptr;
  }
}

t_zel_err readPath(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, const PathRead &how) {
  if (!d || !key || !count || !atoms) return KERR_GENERIC;
  char text[kKeyPathChars + 1];
  int length = std::snprintf(text, sizeof text, "%s", key->s_name ? key->s_name : "");
  t_dictionary *current = d;
  char *part = text;
  for (char *sep = std::strstr(part, "::"); sep; sep = std::strstr(part, "::")) {
    *sep = '\0';
    if (!enter(&current, part, how)) return KERR_GENERIC;
    part = sep + 2;
  }
  long index = cutFinalIndex(part, std::strlen(part));
  // The key symbol itself serves when nothing was cut from it.
  bool whole = part == text && length <= (int)kKeyPathChars && std::strlen(part) == (size_t)length;
  t_symbol *last = whole ? key : gensym(part);
  t_zel_err err = dictionary_getatoms_ext2(current, last, how.expanding(), count, atoms, how.extra);
  if (err != KERR_NONE || *count == 0 || !*atoms || index < 0) return err;
  pick(index, how.expanding(), count, atoms);
  return err;
}

}  // namespace

extern "C" {

t_zel_err dictionary_get_ex(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, char *errortext) {
  return readPath(d, key, count, atoms, PathRead{nullptr, errortext});
}

t_zel_err dictionary_get_ext2(t_dictionary *d, t_symbol *key, long *count, t_atom **atoms, char *errortext,
                              void *extra) {
  return readPath(d, key, count, atoms, PathRead{extra, errortext});
}

}  // extern "C"
