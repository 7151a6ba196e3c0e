// The chooser's test seam: a query function put in place of the file
// database's search, which fails in the program. Included by tests and by
// the files that define these (chooser_population.cpp, dataview_links.cpp),
// never by other program code.
#pragma once

#include "zel/dictionary.h"

// Fills the dictionary and answers 0, or fails with -1. Null puts the
// failing search back.
using ChooserQueryFn = long (*)(const char *text, t_dictionary *result);
void chooser_setqueryfunction(ChooserQueryFn fn);

namespace zel::dataview::links {
// What chooser_setqueryfunction binds behind the chooser's search.
using SearchStandIn = long (*)(const char *text, t_dictionary *result);
void setSearchStandIn(SearchStandIn fn);
}  // namespace zel::dataview::links
