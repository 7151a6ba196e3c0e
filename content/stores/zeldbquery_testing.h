// The file database's test seam: a query function put behind
// zeldb_query_direct that runs selections on a database of the test's own.
// The program never sets it, so its file database keeps answering -1.
// Included by tests and by zeldb.cpp only.
#pragma once

#include "zel/zeldb.h"

namespace zel::stores {

using ZeldbQuery = long (*)(t_db_result **result, const char *selection, t_atomarray *values);

// Null puts the fixed answer back.
void zeldb_setqueryfortests(ZeldbQuery query);

}  // namespace zel::stores
