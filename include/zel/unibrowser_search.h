/* The search of the file browser: a search string of words, key:value
   terms, quoted phrases, AND, OR, NOT and parentheses becomes one selection
   over the file table, in which every typed value is a bound parameter, run
   through the file database. Main thread. */
#ifndef ZEL_UNIBROWSER_SEARCH_H
#define ZEL_UNIBROWSER_SEARCH_H

#include "zel/dictionary.h"
#include "zel/zel_types.h"

ZEL_BEGIN_DECLS

/* Registers the class "searchterm_token" and binds the object of the day to
   "##unibrowser_search_ootd##"; start-up calls it once. */
ZEL_API void unibrowser_search_initclass(void);
/* 0 with "sqlresult", "optimized" and "elements" appended to result; -1 with
   result unchanged for an empty string, no term or condition, a key over
   255 or a value over 2047 characters, or a failed query (always, while no
   file database is present). */
ZEL_API long unibrowser_search_dosearch(const char *text, t_dictionary *result);


/* Completions of the term being typed (the piece after the last comma) for
   a search field. Mode 0 files: "sqlresult" holds the records (_filename,
   _desc, _kind); mode 1 tags: "sqlresult" holds the matching tags as they
   stand; both 0, or -1 with d unchanged (always, while no file database
   is present). Mode 2 collections: "sqlresult" holds a dictionary of the
   matching names under "collections" (the user's), "tarvo" (the factory's)
   and "packages" (one dictionary per package folder); answers 1. An empty
   text, one without pieces, or another mode: -1, d untouched. */
ZEL_API long unibrowser_search_autocomplete_dosearch(long mode, const char *text, t_dictionary *d);
/* "factory", "collections" (the collection objects, each when there is
   one) and "packages" (container dictionaries); always -1. */
ZEL_API long unibrowser_search_collection_getall(t_dictionary *d);
/* Snippet files by database id (text ignored) or by name and references;
   each found file's "snippetinfo" copy stored under its file name, with
   "id", "readonly" and "gensnippet". 0 when one was stored, else -1. */
ZEL_API long unibrowser_search_snippets_dosearch(t_atom_ulong id, const char *text, t_dictionary *d, long exact);
/* A new copy of the named snippet file's "snippetinfo" with its database
   id, or null when the file, the entry or its database row is missing. */
ZEL_API t_dictionary *unibrowser_search_getsnippetdictionary(const char *filename);

ZEL_END_DECLS

#endif
