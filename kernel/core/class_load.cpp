// Class look-ups that never load, and loading a class by name: the file is
// found among the loadable types in the search order and, when it is a
// plug-in bundle, handed to the application's loader.

#include <strings.h>

#include <cstring>

#include "kernel/core/class_internal.h"
#include "zel/atom_text.h"
#include "zel/locatefile.h"
#include "zel/nametab.h"
#include "zel/symbol.h"
#include "zel/zelcore_interface.h"
#include "zel/sysmem.h"

namespace zel::classes {
namespace {

// Plug-in bundles carry this suffix, compared ignoring case.
constexpr char kPluginSuffix[] = ".zlo";
constexpr size_t kNameBytes = 512;
// The loadable types: the plug-in bundle first, then the documents.
constexpr long kLoadableKinds = 0x2 | 0x1;
constexpr int kLoadableTypes = 16;
constexpr t_fourcc kPluginType = 0x694C6158;  // 'iLaX'


}  // namespace

t_symbol *stripPluginSuffix(t_symbol *name) {
  char text[kNameBytes];
  std::strncpy(text, name->s_name, kNameBytes - 1);
  text[kNameBytes - 1] = 0;
  size_t len = std::strlen(text), suffix = sizeof kPluginSuffix - 1;
  if (len <= suffix || strcasecmp(text + len - suffix, kPluginSuffix) != 0) return nullptr;
  text[len - suffix] = 0;
  return gensym(text);
}

}  // namespace zel::classes

namespace {

using namespace zel::classes;

t_class *exact(t_hashtab *table, t_symbol *name) {
  t_object *c = nullptr;
  hashtab_lookup(table, name, &c);
  return reinterpret_cast<t_class *>(c);
}

// The first class whose name equals the name ignoring case.
t_class *ignoringCase(t_hashtab *table, t_symbol *name) {
  long count = 0;
  t_symbol **keys = nullptr;
  hashtab_getkeys(table, &count, &keys);
  t_class *found = nullptr;
  for (long i = 0; i < count && !found; ++i) {
    if (strcasecmp(keys[i]->s_name, name->s_name) != 0) continue;
    found = exact(table, keys[i]);
    if (!found) break;
  }
  sysmem_freeptr(keys);
  return found;
}

// Looks the name up with `find`, then without a plug-in suffix.
t_class *lookUp(t_symbol *space, t_symbol *name, t_class *(*find)(t_hashtab *, t_symbol *)) {
  if (!name) return nullptr;
  t_hashtab *table = class_namespace_fromsym(space);
  if (!table) return nullptr;
  if (t_class *c = find(table, name)) return c;
  t_symbol *stripped = stripPluginSuffix(name);
  return stripped ? find(table, stripped) : nullptr;
}

}  // namespace

extern "C" {

t_class *class_getifloaded(t_symbol *space, t_symbol *name) { return lookUp(space, name, exact); }

t_class *class_getifloaded_casefree(t_symbol *space, t_symbol *name) {
  if (t_class *c = class_getifloaded(space, name)) return c;
  return lookUp(space, name, ignoringCase);
}

t_zel_err class_load(t_symbol *name) {
  if (!name) return KERR_GENERIC;
  // The name table may say which file defines the class.
  char file[kNameBytes];
  strncpy_zero(file, name->s_name, kNameBytes);
  nametab_filename(file, name);
  t_fourcc types[kLoadableTypes];
  short count = 0;
  typelist_make(types, kLoadableKinds, &count);
  short path = 0;
  t_fourcc type = 0;
  if (locatefile_extended(file, &path, &type, types, count) != 0) return KERR_GENERIC;
  // Patchers and other documents found by the name are no classes.
  if (type != kPluginType) return KERR_GENERIC;
  return (t_zel_err)(short)zelcore_external_load(file, path, name);
}

long class_symcompare_casefree(void *entry, t_symbol *s) {
  auto *e = static_cast<t_hashtab_entry *>(entry);
  if (!e || !e->key || !s) return 0;
  return strcasecmp(e->key->s_name, s->s_name) == 0;
}

}  // extern "C"
