// The category-owner protocol of the file browser: every category's owner is
// a nobox object answering a fixed set of messages (see the table below),
// made once per (category, name space) by the registry here. Main thread only.
//
// Messages, with what the callers pass (besides the owner):
//   "finalize"        long flag (0 before base passes, 1 after)
//   "basequery"       long pass, Selection **out (null ends the cycle)
//   "baseresult"      long pass, long row, long fieldcount, char **fields
//   "query"           t_symbol *text, t_dictionary *options, Selection **out
//   "filter"          (function) owner, long row, long fieldcount, char **fields,
//                     t_dictionary *options, char **displayname, char *skip,
//                     t_dictionary **metadata, t_symbol **kind
//   "makedetails"     t_dictionary *result, char **text, char *mustfree
//   "filtertab"       t_dictionary **out
//   "ouc_dictionary"  long tab, long subtab, t_dictionary **out
//   "createpreviewcomponent" t_object *panel, void **out
//   "results"         long *rows, long *fields
//   "nthresult"       (function) owner, long row, char **fields
//   "close", "viewcontrol", "getname", "getcontextmenu", "contextmenu", ...
// A Selection is a new object the owner makes and the caller deletes.
#pragma once

#include <string>

#include "browser/search/unibrowser_search_internal.h"
#include "zel/zel.h"

namespace zel::categories {

using Selection = zel::search::Sql;

// A row holds at most this many fields; a longer record is cut.
constexpr long kMaxFields = 100;

using t_categoryowner_creator = t_object *(*)(t_symbol *category, t_symbol *subkey);

// Stores the constructor under the category name (replacing an earlier one).
void categoryowner_register(t_symbol *category, t_categoryowner_creator creator);
// The owner for the pair, made on first use; null without a creator.
t_zel_err categoryowner_lookup(t_symbol *category, t_symbol *subkey, t_object **owner);
// Builds the membership tests once; drop throws them away.
void categoryowner_setupcollections();
void categoryowner_dropcollections();
// Collection name -> test dictionary (file name -> non-zero for members).
t_hashtab *categoryowner_colltesters();
long categoryowner_collectionsinited();

// linklist_sort order of symbol lists: byte-wise a <= b.
long categoryowner_symsort(void *a, void *b);

struct t_categoryowner_membertest {
  t_linklist *list;
  t_symbol *filename;
};
void categoryowner_membertest_cb(t_hashtab_entry *entry, t_categoryowner_membertest *test);
// Adds the names of the collections holding the file to the list, each once.
void categoryowner_memberwalk(t_symbol *filename, t_linklist *list);
// The "category" option's collection holds the file (no category: true).
bool categoryowner_collectioncheck(t_dictionary *options, const char *filename);

// "description" of a "## words ##" clipping text.
void categoryowner_append_description(const char *text, t_dictionary *d);

// An empty search matches all; else begins-with, or for 3 characters or
// more, contains.
bool categoryowner_matches(const char *search, const char *name);

// The file name without the part from its last ".".
std::string categoryowner_stripext(const char *filename);
// "&", "<" and ">" as character references.
std::string categoryowner_escape(const char *text);

// The text condition (begins with or contains the search text) on a column;
// nothing for an empty text.
void categoryowner_textcondition(Selection &s, const char *column, t_symbol *text);
// The built-in content exclusion.
void categoryowner_excludebuiltin(Selection &s);


}  // namespace zel::categories

extern "C" {
void browsercategories_initclass(void);
}

namespace zel::categories {
// Attaches the owner to the collection manager; every owner attached so is
// detached at quit, so no notification reaches an owner after the program's
// panels are gone.
void categoryowner_attachmanager(t_object *owner);
// The detach step that quit runs (also for tests).
void categoryowner_detachall();
}  // namespace zel::categories
