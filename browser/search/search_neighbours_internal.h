// What the search needs of parts not built yet, in its least form; the
// search's own helpers that reach other subsystems are in
// search_links_internal.h.
//
//   object of the day      appends nothing and answers -1
#pragma once

#include "browser/search/unibrowser_search_internal.h"

namespace zel::search {

// least form until the object of the day comes with the search
// completions: appends nothing and answers -1.
inline long unibrowser_search_ootd(t_dictionary *) { return -1; }

}  // namespace zel::search
