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

ZEL_END_DECLS

#endif
