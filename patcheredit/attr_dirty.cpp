// Whether an attribute was changed from what its class's constructor gives
// it (zel/attr_dirty.h). The constructor values come from
// "transform-defaults.json", read once from the search path or else from the
// support folder's "init", where the build writes the one for the built-in
// classes: {"<class>": {"<attribute>": [atoms...]}}.

#include "zel/attr_dirty.h"

#include <cmath>
#include <cstdio>
#include <mutex>

#include "zel/atom.h"
#include "zel/attribute.h"
#include "zel/dictionary.h"
#include "zel/dictionary_access.h"
#include "zel/host/object_attr.h"
#include "zel/host/symbols.h"
#include "zel/locatefile.h"
#include "zel/path.h"
#include "zel/searchpath.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelstring.h"

namespace {

// Floats equal within this are the same value written and read back.
constexpr double kFloatSlack = 1e-7;

t_dictionary *g_defaults = nullptr;

t_dictionary *defaults() {
  static std::once_flag once;
  std::call_once(once, [] {
    char found[MAX_PATH_CHARS] = "";
    short path = 0;
    const char *name = "transform-defaults.json";
    t_fileinfo info;
    if (locateanyfile(name, found, &path) != 0) {
      if (path_sysnameinpath("init", &path) != 0 || path_fileinfo(name, path, &info) != 0) return;
      std::snprintf(found, sizeof found, "%s", name);
    }
    t_dictionary *d = nullptr;
    if (dictionary_read(found, path, &d) == KERR_NONE) g_defaults = d;
  });
  return g_defaults;
}

bool touched(void *x, t_symbol *name) {
  auto *a = reinterpret_cast<t_attribute *>(object_attr_get(x, name));
  return a && (a->flags & attrflag_modified);
}

bool sameAtom(t_atom listed, const t_atom *value) {
  // A listed text may stand for a number ("0.5" read as a string).
  string_toatom(&listed);
  if (atom_gettype(&listed) == atomtype_sym && atom_getsym(&listed) == ps_hashuniqueid)
    return atom_gettype(value) == atomtype_sym && symbol_is_unique(atom_getsym(value));
  if (atom_gettype(&listed) == atomtype_float &&
      (atom_gettype(value) == atomtype_float || atom_gettype(value) == atomtype_long))
    return std::fabs(atom_getfloat(&listed) - atom_getfloat(value)) <= kFloatSlack;
  return atom_equal(&listed, value) != 0;
}

// 1 when the value differs from the class's listed constructor value (or
// nothing is listed), else 0.
long differsFromListed(void *x, t_symbol *name, long n, const t_atom *value) {
  t_dictionary *all = defaults();
  t_object *cls = nullptr;
  if (!all || dictionary_getdictionary(all, object_classname(x), &cls) != KERR_NONE || !cls) return 1;
  long ln = 0;
  t_atom *listed = nullptr;
  if (dictionary_getatoms(reinterpret_cast<t_dictionary *>(cls), name, &ln, &listed) != KERR_NONE || ln <= 0 ||
      ln != n)
    return 1;
  for (long i = 0; i < n; ++i)
    if (!sameAtom(listed[i], value + i)) return 1;
  return 0;
}

}  // namespace

extern "C" long object_attr_getdirty(void *x, t_symbol *name) {
  defaults();
  if (!x || !name || !touched(x, name)) return 0;
  long n = 0;
  t_atom *value = nullptr;
  if (object_attr_getvalueof(x, name, &n, &value) != KERR_NONE || n <= 0) {
    sysmem_freeptr(value);
    return 0;
  }
  long dirty = object_attr_attr_getlong(x, name, ps_frozen) ? 1 : differsFromListed(x, name, n, value);
  sysmem_freeptr(value);
  return dirty;
}
