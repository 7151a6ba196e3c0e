// The search's own helpers that reach other subsystems (the recent lists,
// the collections, the documentation kinds); no least forms.
#pragma once

#include <string>
#include <vector>

#include "browser/search/unibrowser_search_internal.h"

namespace zel::search {

// The file names of the recent files and projects.
std::vector<std::string> recentFileNames();
// The condition of a "collection:" term; empty when there is none.
Sql collectionCondition(const char *value, t_unibrowser_queryinfo &info);
// A saved search's condition, with its order, limit and flag passed out.
Sql collectionConditionOfQuery(const std::string &search, t_unibrowser_queryinfo &outer);
// _kind outside the documentation kinds.
Sql unibrowser_search_docexclusion();

}  // namespace zel::search
