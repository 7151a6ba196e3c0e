// The help category tables: each maps a key to an atom array of symbols
// that definitions append to, and is made on its first definition.

#include <cstring>
#include <string>

#include "kernel/core/common_symbols_internal.h"
#include "zel/atom.h"
#include "zel/atomarray.h"
#include "zel/nametab.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/zelcore_interface.h"

namespace {

// Finds help in two steps: a box's class name, general help name, first word or first tag leads to
// categories, and each category leads to help files and help items. Definitions go through define,
// which makes a table when needed and appends to it, while lookups read the tables as they stand.
// The file and item tables are filled by the same call, so equal positions in the two result lists
// belong together. All tables are static and shared by every call.
enum Table { kClassNames, kTexts, kTags, kGeneral, kHelpFiles, kHelpItems, kTables };

t_hashtab *g_tables[kTables] = {};

// Only definitions come through here. Lookups test g_tables directly, so asking for help makes no
// table.
t_hashtab *tableMade(Table which) {
  if (!g_tables[which]) g_tables[which] = hashtab_new(9);
  return g_tables[which];
}

void define(Table which, t_symbol *key, t_symbol *category) {
  if (t_hashtab *table = tableMade(which)) nametab_appendsym(table, key, category);
}

// Symbols arrive in definition order, repeats included. A null table is normal here: the help
// tables stay null until the first help name is defined.
void appendAll(t_hashtab *table, t_symbol *key, t_linklist *to) {
  t_object *found = nullptr;
  if (!table || !to || hashtab_lookup(table, key, &found) != 0) return;
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(found), &count, &atoms);
  for (long i = 0; i < count; ++i) linklist_append(to, atom_getsym(atoms + i));
}

// Adds the help entries of every category the key has in the table.
void addCategoriesOf(Table which, t_symbol *key, t_linklist *files, t_linklist *items) {
  t_object *found = nullptr;
  // The null test on the key serves firstWordOf and firstTagOf, which return null when they find
  // nothing.
  if (!g_tables[which] || !key || hashtab_lookup(g_tables[which], key, &found) != 0) return;
  long count = 0;
  t_atom *atoms = nullptr;
  atomarray_getatoms(reinterpret_cast<t_atomarray *>(found), &count, &atoms);
  // If the key has categories A and B, with two help entries under A and one under B, each list
  // grows by three, A's first.
  for (long i = 0; i < count; ++i) nametab_entriesforcategory(atom_getsym(atoms + i), files, items);
}

// The first word of an object box's text, or null.
t_symbol *firstWordOf(t_object *box) {
  auto *field = static_cast<t_object *>(object_attr_getobj(box, ps_textfield));
  char *text = nullptr;
  if (!field || !object_getmethod(field, ps_gettextptr)) return nullptr;
  object_method(field, ps_gettextptr, &text, nullptr);
  if (!text) return nullptr;
  size_t n = 0;
  while (n < 1024 && text[n] && !std::strchr(" \t\r\n", text[n])) ++n;
  // The text "cycle 440" stops at n = 5 and gives "cycle". Text that starts with a blank stops at
  // n = 0 and gives null, since leading blanks are not skipped.
  return n ? gensym(std::string(text, n).c_str()) : nullptr;
}

// The first symbol of a patcher's "tags", or null.
t_symbol *firstTagOf(t_object *patcher) {
  long count = 0;
  t_atom *atoms = nullptr;
  t_symbol *tag = nullptr;
  if (object_attr_getvalueof(patcher, ps_tags, &count, &atoms) == 0 && count > 0) tag = atom_getsym(atoms);
  // The symbol was taken out above, so the atoms can go. They are freed even when the call failed
  // or gave a count of 0.
  if (atoms) sysmem_freeptr(atoms);
  return tag && tag->s_name[0] ? tag : nullptr;
}

t_symbol **blockOf(t_linklist *list, long count) {
  // An empty list still gets room for one pointer, so a null block means that the allocation
  // failed, not that there was no help.
  auto *block = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(count ? count : 1) * (t_ptr_size)sizeof(t_symbol *)));
  if (block)
    for (long i = 0; i < count; ++i) block[i] = static_cast<t_symbol *>(linklist_getindex(list, i));
  return block;
}

}  // namespace

extern "C" {

// Entries come in a fixed order: class name, general name, first word, tag. On an early return the
// count is 0 and files and items are not written, so callers must look at the count first.
void nametab_generalhelpforbox(t_object *box, long *count, t_symbol ***files, t_symbol ***items) {
  if (count) *count = 0;
  if (!box) return;
  t_linklist *fileList = linklist_new(), *itemList = linklist_new();
  if (!fileList || !itemList) {
    if (fileList) object_free(fileList);
    if (itemList) object_free(itemList);
    return;
  }
  // The lists only refer to symbols, so freeing them below must not free what they hold.
  linklist_flags(fileList, ownflag_reference);
  linklist_flags(itemList, ownflag_reference);
  t_object *x = zelcore_jbox_get_object(box);
  if (!x) x = box;
  addCategoriesOf(kClassNames, object_classname(x), fileList, itemList);
  if (g_tables[kGeneral] && object_getmethod(x, ps_generalhelpname))
    addCategoriesOf(kGeneral, static_cast<t_symbol *>(object_method(x, ps_generalhelpname)), fileList,
                    itemList);
  // This tests the class of the box, not of the object in it, because the typed text belongs to
  // the box.
  if (g_tables[kTexts] && object_classname(box) == ps_newobj)
    addCategoriesOf(kTexts, firstWordOf(box), fileList, itemList);
  if (g_tables[kTags] && object_classname(x) == ps_jpatcher)
    addCategoriesOf(kTags, firstTagOf(x), fileList, itemList);
  long n = (long)linklist_getsize(fileList);
  if (count) *count = n;
  if (files && items) {
    *files = blockOf(fileList, n);
    *items = blockOf(itemList, n);
  }
  object_free(fileList);
  object_free(itemList);
}

void nametab_appendsym(t_hashtab *table, t_symbol *key, t_symbol *symbol) {
  if (!table || !key) return;
  t_atom a;
  atom_setsym(&a, symbol);
  t_object *found = nullptr;
  // The first symbol for a key creates its array, later ones are appended. Nothing checks for
  // repeats.
  if (hashtab_lookup(table, key, &found) == 0 && found) {
    atomarray_appendatom(reinterpret_cast<t_atomarray *>(found), &a);
    return;
  }
  t_atomarray *list = atomarray_new(1, &a);
  // A stored array belongs to the table. One that could not be stored has no other owner and is
  // freed here.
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

// Either list may be null, in which case appendAll skips it.
void nametab_entriesforcategory(t_symbol *category, t_linklist *files, t_linklist *items) {
  appendAll(g_tables[kHelpFiles], category, files);
  appendAll(g_tables[kHelpItems], category, items);
}

}  // extern "C"
