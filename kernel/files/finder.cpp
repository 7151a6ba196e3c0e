// The class finder: a list of category records in order of their names,
// each with a list of class names in order, both ignoring case. Lists are
// read-only (no lock): the finder lives on the main thread.

#include "zel/finder.h"

#include <strings.h>

#include "zel/linklist.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace {

// Keeps class names grouped by category and hands out copies of a group. finder_symaddclass makes
// the category list on first use, then either adds to the record that categoryOf finds or builds a
// new one. finder_getclasses copies a record's names into a fresh block, so callers never hold the
// lists themselves.
struct Category {
  t_linklist *classes;
  t_symbol *name;
};

t_linklist *g_categories = nullptr;

t_linklist *readOnlyList(long flags) {
  t_linklist *list = linklist_new_readonly(1);
  if (list) linklist_flags(list, flags);
  return list;
}

// Compares symbols as pointers, so "Audio" and "audio" are two categories although the sort order
// ignores case.
long namedCategory(void *record, void *name) { return static_cast<Category *>(record)->name == name; }

Category *categoryOf(t_symbol *name) {
  void *found = nullptr;
  if (!g_categories || linklist_findfirst(g_categories, &found, namedCategory, name) < 0) return nullptr;
  return static_cast<Category *>(found);
}

// Inserts before the first value whose name sorts after the new one.
template <typename NameOf>
void insertSorted(t_linklist *list, void *value, const char *name, NameOf nameOf) {
  long size = (long)linklist_getsize(list);
  for (long i = 0; i < size; ++i) {
    // Adding "button" to "adsr", "Buffer", "cycle" stops at "cycle" and inserts at index 2. An
    // equal name does not stop the search, so a class added twice is listed twice, the newer one
    // after the older.
    if (strcasecmp(nameOf(linklist_getindex(list, i)), name) > 0) {
      linklist_insertindex(list, value, i);
      return;
    }
  }
  linklist_append(list, value);
}

const char *symbolName(void *s) { return static_cast<t_symbol *>(s)->s_name; }
const char *categoryName(void *c) { return static_cast<Category *>(c)->name->s_name; }

}  // namespace

extern "C" {

long finder_symaddclass(t_object *, t_symbol *category, t_symbol *classname) {
  if (!category || !classname) return 0;
  if (!g_categories && !(g_categories = readOnlyList(ownflag_memory))) return 0;
  if (Category *c = categoryOf(category)) {
    insertSorted(c->classes, classname, classname->s_name, symbolName);
    return 0;
  }
  auto *c = static_cast<Category *>(sysmem_newptrclear(sizeof(Category)));
  if (!c) return 0;
  c->name = category;
  // The names are symbols and only referenced, whereas the category list owns its records' memory.
  c->classes = readOnlyList(ownflag_reference);
  if (!c->classes) {
    sysmem_freeptr(c);
    return 0;
  }
  linklist_append(c->classes, classname);
  // The record joins the list only when complete, so categoryOf never returns one without a class
  // list.
  insertSorted(g_categories, c, category->s_name, categoryName);
  return 0;
}

void finder_getclasses(t_symbol *category, long *count, t_symbol ***classes) {
  if (!count) return;
  *count = 0;
  Category *c = categoryOf(category);
  long size = c ? (long)linklist_getsize(c->classes) : 0;
  // The count is still 0 and the caller's pointer untouched here, as after a failed allocation;
  // read the pointer only when the count is above 0. The block then belongs to the caller, the
  // symbols in it do not.
  if (!size || !classes) return;
  auto *block = static_cast<t_symbol **>(sysmem_newptr((t_ptr_size)(size * sizeof(t_symbol *))));
  if (!block) return;
  for (long i = 0; i < size; ++i) block[i] = static_cast<t_symbol *>(linklist_getindex(c->classes, i));
  *classes = block;
  *count = size;
}

void finder_test(void) {
  long categories = (long)linklist_getsize(g_categories);
  for (long i = 0; i < categories; ++i) {
    auto *c = static_cast<Category *>(linklist_getindex(g_categories, i));
    post("cat: %s", c->name->s_name);
    long size = (long)linklist_getsize(c->classes);
    for (long j = 0; j < size; ++j) post(" %s", symbolName(linklist_getindex(c->classes, j)));
  }
}

void finder_addclass(const char *, const char *) {}

}  // extern "C"
