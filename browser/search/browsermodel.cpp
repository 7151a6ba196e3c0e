// The browser model and query kinds.

#include "browser/search/browsermodel.h"

#include <algorithm>
#include <cstring>

#include "browser/categories/categoryowner.h"
#include "browser/search/unibrowser_search_internal.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"

namespace zel::search {

using zel::categories::categoryowner_lookup;
using zel::categories::kMaxFields;
using zel::categories::Selection;

namespace {

// Runs a category owner's search and turns its rows into a results dictionary. A query is copied
// and put on a clock; the tick defers to browsermodel_results, which finds the owner, runs its
// selection or asks it for rows of its own, passes each row through the owner's filter and
// notifies with the finished list. Base queries use the same owner lookup but run at once, pass
// after pass, between two finalize calls. Query kinds stand apart: a stored callback's database
// result becomes symbol arrays. Both class pointers are filled by the init functions on first
// need, before the first object is allocated.
t_class *s_browsermodel_class = nullptr;
t_class *s_querykind_class = nullptr;

// A method the owner really has, or null.
method ownerMethod(t_object *owner, const char *name) {
  // object_getmethod can answer method_false instead of null for a name the owner lacks; folding
  // the two together lets callers test the pointer before they invoke it.
  method m = object_getmethod(owner, gensym(name));
  return m == asMethod(method_false) ? nullptr : m;
}

// The name as the dictionary text would read it: a number when the whole
// name is one number, otherwise the name itself, however long.
void appendFilename(t_dictionary *row, const char *name) {
  // A zero count and a null array ask atom_setparse to allocate the atoms itself, hence the
  // sysmem_freeptr below.
  long count = 0;
  t_atom *atoms = nullptr;
  bool number = false;
  // Separators and quoting characters rule a name out before parsing, so "12 34" stays one symbol,
  // while "120" is stored as the integer 120 and "1.5" as a float.
  if (name && *name && std::strpbrk(name, " \t\r\n\"'\\;,{}[]@") == nullptr &&
      atom_setparse(&count, &atoms, name) == KERR_NONE && count == 1 &&
      (atom_gettype(atoms) == atomtype_long || atom_gettype(atoms) == atomtype_float)) {
    dictionary_appendatom(row, ps_filename, atoms);
    number = true;
  }
  // Done on both paths: a name that parses to a plain symbol leaves an array behind too.
  if (atoms) sysmem_freeptr(atoms);
  if (!number) dictionary_appendsym(row, ps_filename, gensym(name ? name : ""));
}

// The search and the notification do not run in the clock's own callback but from the low-priority
// queue. closequery can therefore arrive between the tick and the results step, which tests closed
// again.
void tick(t_browsermodel *x) {
  defer_low(x, asMethod(+[](t_browsermodel *m, t_symbol *, short, t_atom *) { browsermodel_results(m); }), nullptr,
            0, nullptr);
}

// Null when there is no category or the lookup sets no owner; a null name space is looked up as
// ps_.
t_object *ownerFor(t_symbol *category, t_symbol *classnamespace) {
  t_object *owner = nullptr;
  if (!category) return nullptr;
  categoryowner_lookup(category, classnamespace ? classnamespace : ps_, &owner);
  return owner;
}

}  // namespace

t_browsermodel *browsermodel_new() {
  if (!s_browsermodel_class) browsermodel_initclass();
  auto *x = static_cast<t_browsermodel *>(object_alloc(s_browsermodel_class));
  if (!x) return nullptr;
  x->query = nullptr;
  x->results = nullptr;
  x->closed = 0;
  x->clock = clock_new(x, asMethod(tick));
  // Registration is what lets a panel attach to the model and receive its object_notify.
  object_register(ps_nobox, symbol_unique(), x);
  return x;
}

void browsermodel_free(t_browsermodel *x) {
  // The clock goes first because its tick uses the model.
  if (x->clock) {
    clock_unset(x->clock);
    freeobject(reinterpret_cast<t_object *>(x->clock));
    x->clock = nullptr;
  }
  if (x->query) object_release(reinterpret_cast<t_object *>(x->query));
  if (x->results) object_release(reinterpret_cast<t_object *>(x->results));
  x->query = x->results = nullptr;
  object_unregister(x);
}

void browsermodel_query(t_browsermodel *x, t_dictionary *query) {
  if (x->query) object_release(reinterpret_cast<t_object *>(x->query));
  // A clone keeps later changes to the caller's dictionary out of the delayed run. A null query
  // leaves nothing to run, and the results step then returns early.
  x->query = query ? dictionary_clone(query) : nullptr;
  x->closed = 0;
  // Setting the clock again replaces the earlier delay: queries at 0, 4 and 8 ms give one run, at
  // 18 ms, with the last query.
  if (x->clock) clock_fdelay(x->clock, 10.0);
}

void browsermodel_closequery(t_browsermodel *x) {
  // Unsetting the clock cannot recall a step already deferred, so the flag stops that one. The
  // next query clears it.
  x->closed = 1;
  if (x->clock) clock_unset(x->clock);
}

void browsermodel_results(t_browsermodel *x) {
  if (x->closed || !x->query) return;
  // Preset to null because a key missing from the query leaves its variable untouched.
  t_symbol *category = nullptr, *text = nullptr, *classnamespace = nullptr;
  t_object *extraObject = nullptr;
  dictionary_getsym(x->query, ps_category, &category);
  dictionary_getsym(x->query, ps_text, &text);
  dictionary_getsym(x->query, ps_classnamespace, &classnamespace);
  dictionary_getdictionary(x->query, ps_extra, &extraObject);
  auto *extra = reinterpret_cast<t_dictionary *>(extraObject);
  t_object *owner = ownerFor(category, classnamespace);
  if (!owner) return;

  Selection *selection = nullptr;
  // The owner either fills in a selection, which is deleted here after the run, or leaves it null
  // to say that it supplies the rows itself.
  object_method(owner, ps_query, text ? text : ps_, extra, &selection);
  t_db_result *result = nullptr;
  long rows = 0, fields = 0;
  method nthresult = nullptr;
  if (selection) {
    if (unibrowser_search_run(*selection, &result) == 0 && result) {
      rows = db_result_numrecords(result);
      fields = db_result_numfields(result);
      db_result_reset(result);
    } else {
      result = nullptr;
    }
    delete selection;
  } else {
    // The owner reports its row and field counts first; rows are then fetched one by one through
    // nthresult. Without that method there is no way to read them, so the count drops to 0.
    object_method(owner, ps_results, &rows, &fields);
    nthresult = ownerMethod(owner, "nthresult");
    if (!nthresult) rows = 0;
  }
  // Held between 0 and kMaxFields, the number of slots in row: a count of -1 becomes 0, and
  // columns past the limit are dropped.
  const long count = std::min(std::max(fields, 0L), kMaxFields);
  method filter = ownerMethod(owner, "filter");

  // Made even for 0 rows, so an empty search still replaces the previous results and notifies the
  // panel.
  t_atomarray *list = atomarray_new(0, nullptr);
  // The list owns its entries: freeing it frees the row dictionaries, so they are not freed here.
  atomarray_flags(list, ATOMARRAY_FLAG_FREECHILDREN);
  for (long i = 0; i < rows; ++i) {
    // Cleared for each row, so columns the record lacks are null, and row[0] may be null too.
    char *row[kMaxFields] = {};
    if (result) {
      char **record = db_result_nextrecord(result);
      if (!record) break;
      std::copy(record, record + count, row);
    } else {
      invoke(nthresult, owner, i, row);
    }
    // These defaults stand when the owner has no filter: the row is kept, without metadata or
    // kind, and shown under its first column.
    char *displayname = nullptr;
    char skip = 0;
    t_dictionary *metadata = nullptr;
    t_symbol *kind = nullptr;
    if (filter) invoke(filter, owner, i, count, row, extra, &displayname, &skip, &metadata, &kind);
    if (skip) {
      // A skipped row has no entry to take over its metadata, so it is freed here.
      if (metadata) object_free(metadata);
      continue;
    }
    t_dictionary *entry = dictionary_new();
    appendFilename(entry, row[0]);
    dictionary_appendsym(entry, ps_kind, kind ? kind : ps_);
    dictionary_appendsym(entry, ps_displayname, gensym(displayname ? displayname : (row[0] ? row[0] : "")));
    if (metadata) dictionary_appenddictionary(entry, ps_metadata, reinterpret_cast<t_object *>(metadata));
    t_atom a;
    atom_setobj(&a, entry);
    atomarray_appendatom(list, &a);
  }
  // Waits until the loop is over, because the row pointers refer to the result's own records.
  if (result) object_free(result);

  t_dictionary *results = dictionary_new();
  dictionary_appendatomarray(results, ps_results, reinterpret_cast<t_object *>(list));
  // The new dictionary is complete and stored before anyone is notified, so a listener that reads
  // x->results sees the current list.
  if (x->results) object_release(reinterpret_cast<t_object *>(x->results));
  x->results = results;
  object_notify(x, ps_results, results);
}

void browsermodel_basequery(t_browsermodel *x, t_symbol *category, t_symbol *classnamespace) {
  (void)x;
  t_object *owner = ownerFor(category, classnamespace);
  if (!owner) return;
  object_method(owner, ps_finalize, reinterpret_cast<void *>(0));
  // The owner ends the loop by leaving selection null: with two selections it is asked for passes
  // 0, 1 and 2. A search that fails only skips its baseresult calls, and the next pass still runs.
  for (long pass = 0;; ++pass) {
    Selection *selection = nullptr;
    object_method(owner, ps_basequery, reinterpret_cast<void *>(pass), &selection);
    if (!selection) break;
    t_db_result *result = nullptr;
    if (unibrowser_search_run(*selection, &result) == 0 && result) {
      db_result_reset(result);
      const long fields = std::min(db_result_numfields(result), kMaxFields);
      const long records = db_result_numrecords(result);
      for (long i = 0; i < records; ++i) {
        char **record = db_result_nextrecord(result);
        if (!record) break;
        char *row[kMaxFields] = {};
        std::copy(record, record + fields, row);
        object_method(owner, ps_baseresult, reinterpret_cast<void *>(pass), reinterpret_cast<void *>(i),
                      reinterpret_cast<void *>(fields), row);
      }
      object_free(result);
    }
    delete selection;
  }
  object_method(owner, ps_finalize, reinterpret_cast<void *>(1));
}

t_querykind *querykind_new(t_symbol *category, t_symbol *label, t_querykind_callback callback, void *spare) {
  if (!s_querykind_class) querykind_initclass();
  auto *x = static_cast<t_querykind *>(object_alloc(s_querykind_class));
  if (!x) return nullptr;
  x->category = category;
  x->label = label;
  x->callback = callback;
  x->spare = spare;
  return x;
}

void querykind_execute(t_querykind *x, long *count, t_symbol ***names, t_symbol ***labels) {
  // Past this test, count is 0 and the arrays are null until everything has succeeded, so a caller
  // may free whatever is not null after any outcome.
  if (!count) return;
  *count = 0;
  if (names) *names = nullptr;
  if (labels) *labels = nullptr;
  if (!x || !x->callback || !names) return;
  t_db_result *result = nullptr;
  if (x->callback(x, &result) != 0 || !result) {
    if (result) object_free(result);
    return;
  }
  const long n = db_result_numrecords(result);
  if (n > 0) {
    // Column 0 holds the names and column 1 the labels; a result with one column gives empty
    // labels.
    const long fields = db_result_numfields(result);
    *names = static_cast<t_symbol **>(sysmem_newptr(n * static_cast<long>(sizeof(t_symbol *))));
    if (labels) *labels = static_cast<t_symbol **>(sysmem_newptr(n * static_cast<long>(sizeof(t_symbol *))));
    // All or nothing: if either array cannot be allocated, the other is freed and the count stays
    // 0.
    if (!*names || (labels && !*labels)) {
      if (*names) sysmem_freeptr(*names);
      if (labels && *labels) sysmem_freeptr(*labels);
      *names = nullptr;
      if (labels) *labels = nullptr;
      object_free(result);
      return;
    }
    for (long i = 0; i < n; ++i) {
      const char *name = fields > 0 ? db_result_string(result, i, 0) : nullptr;
      (*names)[i] = gensym(name ? name : "");
      if (labels) {
        const char *label = fields > 1 ? db_result_string(result, i, 1) : nullptr;
        (*labels)[i] = gensym(label ? label : "");
      }
    }
    *count = n;
  }
  object_free(result);
}

void querykind_getlabel(t_querykind *x, t_symbol **label) {
  if (label) *label = x ? x->label : nullptr;
}

}  // namespace zel::search

using namespace zel::search;
using zel::asMethod;

extern "C" {

void browsermodel_initclass(void) {
  // Makes repeated calls harmless: the class is registered once, whether init is called directly
  // or by browsermodel_new.
  if (s_browsermodel_class) return;
  t_class *c = class_new("browsermodel", asMethod(browsermodel_new), asMethod(browsermodel_free),
                         sizeof(t_browsermodel), nullptr, 0);
  class_addmethod(c, asMethod(browsermodel_basequery), "basequery", atomtype_cant, 0);
  class_addmethod(c, asMethod(browsermodel_query), "query", atomtype_cant, 0);
  class_addmethod(c, asMethod(browsermodel_closequery), "closequery", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_browsermodel_class = c;
}

void querykind_initclass(void) {
  if (s_querykind_class) return;
  t_class *c = class_new("querykind", asMethod(querykind_new), nullptr, sizeof(t_querykind), nullptr, 0);
  class_addmethod(c, asMethod(querykind_execute), "execute", atomtype_cant, 0);
  class_addmethod(c, asMethod(querykind_getlabel), "getlabel", atomtype_cant, 0);
  class_register(ps_nobox, c);
  s_querykind_class = c;
}

}  // extern "C"
