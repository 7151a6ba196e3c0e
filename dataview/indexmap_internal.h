// The index map's record, for its tests (see indexmap.h).
#pragma once

#include <unordered_map>

#include "dataview/indexmap.h"
#include "zel/systhread.h"

namespace zel::dataview {

struct IndexEntry {
  t_atom_long index;  // its position
  void *data;
  t_atom_long mark;  // only inside indexmap_delete_multi
};

// The look-up table grows with the map (a fixed table would walk long
// chains at tens of thousands of rows).
using IndexTable = std::unordered_map<void *, IndexEntry *>;

}  // namespace zel::dataview

struct _indexmap {
  t_object ob;
  zel::dataview::IndexTable *table;
  zel::dataview::IndexEntry **entries;
  t_atom_long capacity;
  t_atom_long size;
  t_systhread_mutex lock;
};

namespace zel::dataview {
// Room for this many entries at first and after a clear.
constexpr t_atom_long kIndexMapRoom = 100;
t_atom_long indexmap_getcapacity(t_indexmap *x);
}  // namespace zel::dataview
