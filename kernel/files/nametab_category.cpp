// The help category tables: each maps a key to an atom array of symbols
// that definitions append to, and is made on its first definition.

#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/object.h"
#include "zel/nametab.h"

namespace {

enum Table { kClassNames, kTexts, kTags, kGeneral, kHelpFiles, kHelpItems, kTables };

t_hashtab *g_tables[kTables] = {};

t_hashtab *tableMade(Table which) {
  if (!g_tables[which]) g_tables[which] = hashtab_new(9);
  return g_tables[which];
}

void define(Table which, t_symbol *key, t_symbol *category) {
  if (t_hashtab *table = tableMade(which)) nametab_appendsym(table, key, category);
}

void appendAll(t_hashtab *table, t_symbol *key, t_linklist *to) {
  t_object *found = nullptr;
  if (!table || !to || hashtab_lookup(table, key, &found) != 0) return;
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(found), &count, &atoms);
  for (long i = 0; i < count; ++i) linklist_append(to, atom_getsym(atoms + i));
}

}  // namespace

extern "C" {

void nametab_appendsym(t_hashtab *table, t_symbol *key, t_symbol *symbol) {
  if (!table || !key) return;
  t_atom a;
  atom_setsym(&a, symbol);
  t_object *found = nullptr;
  if (hashtab_lookup(table, key, &found) == 0 && found) {
    atomarray_appendatom(reinterpret_cast<t_atomarray *>(found), &a);
    return;
  }
  t_atomarray *list = atomarray_new(1, &a);
  if (list && hashtab_store(table, key, reinterpret_cast<t_object *>(list)) != 0)
    object_free(list);
}

void nametab_defineclassnamehelpcategory(t_object *, t_symbol *classname, t_symbol *category) {
  define(kClassNames, classname, category);
}

void nametab_definetexthelpcategory(t_object *, t_symbol *word, t_symbol *category) {
  define(kTexts, word, category);
}

void nametab_definetaghelpcategory(t_object *, t_symbol *tag, t_symbol *category) { define(kTags, tag, category); }

void nametab_definegeneralhelpcategory(t_object *, t_symbol *name, t_symbol *category) {
  define(kGeneral, name, category);
}

void nametab_definehelpnameforcategory(t_object *, t_symbol *category, t_symbol *helpfile, t_symbol *helpitem) {
  define(kHelpFiles, category, helpfile);
  define(kHelpItems, category, helpitem);
}

void nametab_entriesforcategory(t_symbol *category, t_linklist *files, t_linklist *items) {
  appendAll(g_tables[kHelpFiles], category, files);
  appendAll(g_tables[kHelpItems], category, items);
}

}  // extern "C"
