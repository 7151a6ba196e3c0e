// Small pieces the owners share: tab dictionaries, quoting of tab labels,
// symbol lists and the result dictionary's fields.
#pragma once

#include <cstdio>
#include <string>

#include "browser/categories/owners_internal.h"
#include "zel/host/symbols.h"

namespace zel::categories {

// The text of a result dictionary's key (a number as its digits).
inline std::string resultText(t_dictionary *d, const char *key) {
  long n = 0;
  t_atom *atoms = nullptr;
  if (!d || dictionary_getatoms(d, gensym(key), &n, &atoms) != KERR_NONE || n < 1) return "";
  char buffer[64];
  switch (atom_gettype(atoms)) {
    case atomtype_sym: return atom_getsym(atoms)->s_name;
    case atomtype_long:
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(atom_getlong(atoms)));
      return buffer;
    case atomtype_float:
      std::snprintf(buffer, sizeof buffer, "%g", atom_getfloat(atoms));
      return buffer;
    default: return "";
  }
}

inline t_dictionary *metadataOf(t_dictionary *result) {
  t_object *meta = nullptr;
  if (!result || dictionary_getdictionary(result, ps_metadata, &meta) != KERR_NONE) return nullptr;
  return reinterpret_cast<t_dictionary *>(meta);
}

// A label in double quotes when it holds a blank, as a symbol.
inline t_symbol *quotedLabel(t_symbol *name) {
  const std::string text = name ? name->s_name : "";
  for (char c : text)
    if (c == ' ' || (c >= 9 && c <= 13)) return gensym(("\"" + text + "\"").c_str());
  return gensym(text.c_str());
}

inline t_linklist *symbolList() {
  t_linklist *l = linklist_new();
  linklist_flags(l, ownflag_data);
  return l;
}

// {"tabs": [...], "defaultvalue": 0} from tab dictionaries appended by add.
struct TabsBuilder {
  t_atomarray *tabs = atomarray_new(0, nullptr);
  TabsBuilder() { atomarray_flags(tabs, ATOMARRAY_FLAG_FREECHILDREN); }
  t_dictionary *add(t_symbol *label) {
    t_dictionary *tab = dictionary_new();
    dictionary_appendsym(tab, ps_label, label);
    t_atom a;
    atom_setobj(&a, tab);
    atomarray_appendatom(tabs, &a);
    return tab;
  }
  t_dictionary *finish() {
    t_dictionary *d = dictionary_new();
    dictionary_appendatomarray(d, ps_tabs, reinterpret_cast<t_object *>(tabs));
    dictionary_appendlong(d, ps_defaultvalue, 0);
    tabs = nullptr;
    return d;
  }
};

inline t_dictionary *categoryOptions(t_symbol *name) {
  t_dictionary *d = dictionary_new();
  dictionary_appendsym(d, ps_category, name);
  return d;
}

}  // namespace zel::categories
