// The mapping table as the mapping window reads and edits it: the table
// record, copies of mapping records, and the edits, files and names of a
// tree's mappings by any patcher of it. Records are kernel blocks owned by
// the table; its maps are guarded by the table lock. Never included by
// plug-ins. Main thread only.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "zel/linklist.h"
#include "zel/qelem.h"
#include "zel/zel_types.h"

extern "C" {
typedef struct _parameter_map t_parameter_map;
typedef struct _parameter_mapinfo t_parameter_mapinfo;
}

namespace zel::mapping {
class MapLock;
struct MapType;
struct CacheEntry;
struct Outgoing;
}  // namespace zel::mapping

// A tree's mapping table, kept by its top patcher.
struct _parameter_map {
  t_object ob;
  t_object *owner;  // the top patcher
  std::vector<std::unique_ptr<zel::mapping::MapType>> *maps;
  zel::mapping::MapLock *lock;
  t_qelem *refresh;
  char mappingenabled;
  t_symbol *mappingsrctype;
  std::mutex *outgoinglock;
  std::unordered_map<t_symbol *, zel::mapping::Outgoing *> *outgoing;
  std::shared_ptr<const zel::mapping::CacheEntry> *cache;
  void *store;  // extension store ("##mappingswindow##")
};

namespace zel::mapping {

// ---- records ----
t_parameter_mapinfo *mapinfo_copy(const t_parameter_mapinfo *r);
void mapinfo_free(t_parameter_mapinfo *r);

// ---- the table and the registry ----
// The tree's table; made and stored when `create` and missing.
t_parameter_map *parameter_map_get(t_object *patcher, bool create);
t_object *parameter_map_toppatcher(t_object *patcher);
long parameter_map_global_verify_srctype(t_symbol *srctype);
t_symbol *parameter_map_readablesrcname_fromsrcname(t_symbol *srctype, t_symbol *srcname);

// ---- editing ----
long parameter_map_deletemaps(t_object *patcher, t_linklist *records);
long parameter_map_updatemap(t_object *patcher, const t_parameter_mapinfo *oldr, const t_parameter_mapinfo *newr);
long parameter_map_updatesrcdst(t_object *patcher, const t_parameter_mapinfo *r, t_symbol *name, long which,
                                t_parameter_mapinfo **result);
long parameter_map_active(t_object *patcher, const t_parameter_mapinfo *r, long on);

// ---- files ----
void parameter_map_savemappings(t_object *patcher, t_symbol *name);
void parameter_map_loadmappings(t_object *patcher, t_symbol *name);

}  // namespace zel::mapping
