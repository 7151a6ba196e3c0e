// The database classes made by name in "nobox": "sqlite" (one connection),
// "sqlite_result" (the rows a statement gave, every value text) and
// "sqlite_view" (a query whose result is made again on each "getresult").
// The db_ API of include/zel/db.h reaches them only through their methods.
#pragma once

#include <string>
#include <vector>

#include "zel/zel.h"

namespace zel::stores {

// Registers the three classes; calling it again does nothing.
void sqlite_initclass();

// The rows of a result: names per column, values per row (null for SQL
// NULL), and the cursor of "nextrecord".
struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<char *>> rows;
  size_t cursor = 0;
  Table() = default;
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  ~Table() { clear(); }
  void clear();
};

// A new, empty "sqlite_result", or null when the class is not registered.
t_object *result_new();
// The table of a "sqlite_result"; null for anything else.
Table *tableOf(t_object *result);

}  // namespace zel::stores
