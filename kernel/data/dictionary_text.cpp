// Dictionaries from text: "@key values ..." argument text, printf-style
// construction, JSON text, and the replacement of "#1"-style placeholders
// in a stored value.

#include <cstdio>
#include <cstring>

#include "kernel/core/atom_internal.h"
#include "kernel/data/dictionary_access_internal.h"
#include "kernel/data/dictionary_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

using namespace zel::dictionary;

// The room dictionary_sprintf formats into.
constexpr size_t kSprintfBytes = 4096;

// The text of a stored atom for comparing it with the value it replaced.
const char *replacedText(const t_atom &a) {
  if (holdsClass(a, symString())) {
    const char *text = string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
    return text ? text : "";
  }
  return atom_string(&a);
}

t_symbol *textSymbol(const t_atom &a) {
  const char *text = string_getptr(reinterpret_cast<t_string *>(a.a_w.w_obj));
  return gensym(text ? text : "");
}

}  // namespace

extern "C" {

t_dictionary *dictionary_fromtext(const char *text) {
  t_dictionary *d = dictionary_new();
  if (!d || !text) return d;
  long count = 0;
  t_atom *atoms = nullptr;
  atom_setparse(&count, &atoms, text);
  if (atoms) {
    attr_args_dictionary(d, count, atoms);
    sysmem_freeptr(atoms);
  }
  return d;
}

int vsnprintf_zero(char *buffer, size_t size, const char *fmt, va_list args) {
  if (size == 0 || !buffer) return 0;
  int n = std::vsnprintf(buffer, size, fmt ? fmt : "", args);
  if (n < 0) buffer[size - 1] = '\0';
  return n;
}

t_dictionary *dictionary_vsprintf(const char *fmt, va_list args) {
  char text[kSprintfBytes];
  text[0] = '\0';
  vsnprintf_zero(text, sizeof text, fmt, args);
  return dictionary_fromtext(text);
}

t_dictionary *dictionary_sprintf(const char *fmt, ...) {
  va_list args;
  va_start(args, fmt);
  t_dictionary *d = dictionary_vsprintf(fmt, args);
  va_end(args);
  return d;
}

t_dictionary *dictionary_fromjson(const char *text) {
  if (!text) return nullptr;
  t_object *parsed = nullptr;
  if (zel::json::parse(text, &parsed) != KERR_NONE || !parsed) {
    if (parsed) freeobject(parsed);
    return nullptr;
  }
  if (object_classname(parsed) == symDictionary()) return reinterpret_cast<t_dictionary *>(parsed);
  freeobject(parsed);
  return nullptr;
}

long dictionary_replaceargs(t_dictionary *d, t_symbol *key, long count, t_atom *atoms, char marker,
                            long keepnumber, long *oldcount, t_atom **oldatoms) {
  if (!d || !oldcount || !oldatoms) return 0;
  // The value is rewritten in place, so no other thread may change it meanwhile.
  Lock hold(d, true);
  long n = 0;
  t_atom *stored = nullptr;
  if (dictionary_getatoms_ext(d, key, 0, &n, &stored) != KERR_NONE) return 0;
  long copied = 0;
  t_atom *copy = nullptr;
  if (n <= 0 || copyatoms(n, stored, &copied, &copy) != KERR_NONE || !copy) return 0;
  long changed = 0;
  for (long i = 0; i < n; ++i) {
    if (!atom_replacearg(stored + i, count, atoms, marker, keepnumber != 0, true)) continue;
    if (holdsClass(copy[i], symString())) {
      // The dictionary let go of the text it held; the copy keeps its symbol.
      t_object *old = copy[i].a_w.w_obj;
      atom_setsym(copy + i, textSymbol(copy[i]));
      freeobject(old);
    }
    if (copy[i].a_type != atomtype_sym || std::strcmp(replacedText(stored[i]), copy[i].a_w.w_sym->s_name) != 0)
      changed = 1;
  }
  if (!changed) {
    sysmem_freeptr(copy);
    *oldatoms = nullptr;
    *oldcount = 0;
    return 0;
  }
  // Texts the dictionary still holds appear in the copy as symbols.
  for (long i = 0; i < n; ++i)
    if (holdsClass(copy[i], symString())) atom_setsym(copy + i, textSymbol(copy[i]));
  *oldatoms = copy;
  *oldcount = n;
  return 1;
}

}  // extern "C"
