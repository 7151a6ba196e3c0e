// The mapping table, its records, the source registry and the operations
// the module's files share. The table's maps are plain C++ containers
// guarded by the table lock; records are kernel blocks owned by the table.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "parameters/mapping/parameter_map.h"
#include "zel/host/parameter_map.h"
#include "zel/clock.h"
#include "zel/dictionary.h"
#include "zel/qelem.h"
#include "zel/systhread.h"
#include "zel/zel.h"

namespace zel::mapping {

constexpr double kEpsilon = 2.220446049250313e-16;

// A read-write lock over the kernel's lite lock that a thread may take for
// reading again while it holds it, also while a writer waits (the lite lock
// alone would make the second read wait for that writer, which waits for
// the first). A thread that holds it for writing reads without locking.
class MapLock {
 public:
  MapLock();
  ~MapLock();
  void rdlock();
  void rdunlock();
  // False when the calling thread holds it for reading: taking it for
  // writing then would wait for ever.
  bool wrlock();
  void wrunlock();
  bool writing() const { return writer_.load(std::memory_order_acquire) == std::this_thread::get_id(); }

 private:
  t_systhread_rwlock rw_ = nullptr;
  std::atomic<std::thread::id> writer_{};
  int writes_ = 0;
};

// Holds a table's read lock for a scope.
class ReadLock {
 public:
  explicit ReadLock(MapLock &l) : l_(l) { l_.rdlock(); }
  ~ReadLock() { l_.rdunlock(); }
  ReadLock(const ReadLock &) = delete;
  ReadLock &operator=(const ReadLock &) = delete;

 private:
  MapLock &l_;
};

using Targets = std::vector<std::pair<t_symbol *, t_parameter_mapinfo *>>;

struct MapControl {
  t_symbol *srcname;
  Targets targets;  // parameter name -> record, by reference
};

struct MapType {
  t_symbol *srctype;
  Targets params;  // parameter name -> record, owned, in filing order
  std::vector<std::unique_ptr<MapControl>> controls;
  MapControl *control(t_symbol *srcname) const;
  t_parameter_mapinfo *param(t_symbol *dstname) const;
};

// The look-up cache: swapped as one pointer, never changed in place.
struct CacheEntry {
  t_symbol *srctype;
  t_symbol *srcname;
  MapControl *control;
};

// The source record of one registered source.
struct t_parameter_map_source {
  t_object ob;
  t_object *provider;
  t_symbol *name;
  method getreadablename;
  method setreadablename;
  method custommap;
  method isequal;
  long flags;
  double color[3];
};

// An event offered to the tables; one per dispatch, on the stack.
struct t_parameter_map_sourceevent {
  t_symbol *srctype;
  t_symbol *srcname;
  t_midi_eventnotification *raw;
  t_atom value;
  double normalised;
  t_parameter_map_source *source;
  int32_t flags;
  unsigned char handled;
};

// ---- records (parameter_map_record.cpp) ----
t_parameter_mapinfo *mapinfo_new(t_object *owner, t_symbol *srctype, t_symbol *srcname, t_symbol *dstname);
t_dictionary *parameter_mapinfo_todictionary(const t_parameter_mapinfo *r, bool full);
t_parameter_mapinfo *parameter_mapinfo_fromdictionary(t_object *patcher, t_symbol *srctype, t_symbol *dstname,
                                                      t_dictionary *d);

// ---- the table and the registry (parameter_map.cpp) ----
t_parameter_map *parameter_map_new(t_object *toppatcher);
void parameter_map_free(t_parameter_map *x);
MapType *parameter_map_type(t_parameter_map *x, t_symbol *srctype, bool create);
t_parameter_mapinfo *parameter_map_lookup_dst(t_parameter_map *x, t_symbol *srctype, t_symbol *dstname);
void parameter_map_cache_set(t_parameter_map *x, t_symbol *srctype, MapControl *c);
void parameter_map_cache_reset(t_parameter_map *x);
void parameter_map_cache_reset_if(t_parameter_map *x, t_symbol *srctype, t_symbol *srcname);
// The control's targets from the cache, or looked up and cached.
MapControl *parameter_map_cache_find(t_parameter_map *x, t_symbol *srctype, t_symbol *srcname);
void parameter_map_clear_locked(t_parameter_map *x);
void parameter_map_setrefresh(t_parameter_map *x);
void parameter_map_qfn(t_parameter_map *x);
void parameter_map_updatewindow(t_parameter_map *x, t_object *window);

t_object *parameter_map_global_instance();
t_parameter_map_source *parameter_map_global_source(t_symbol *srctype);
// 0, or -1 with the error posted.
long parameter_map_global_register_source(t_object *provider, t_symbol *name, long flags);
t_symbol *parameter_map_srcname_fromreadable(t_symbol *srctype, t_symbol *readable);
bool parameter_map_source_isequal(t_parameter_map_source *s, t_symbol *a, t_symbol *b);
// Runs fn(table) for every table of the process.
void parameter_map_foreach_table(void (*fn)(t_parameter_map *, void *), void *arg);
long parameter_map_ismapping_table(t_parameter_map *x, t_symbol **srctype);

// ---- sources (parameter_map_source_midi.cpp, parameter_map_source_key.cpp) ----
void parameter_map_source_midi_initclass();
void parameter_map_source_key_initclass();
void parameter_map_source_key_inittables();
t_symbol *parameter_map_source_midi_getreadablename(t_object *provider, t_symbol *srcname);
t_symbol *parameter_map_source_midi_setreadablename(t_object *provider, t_symbol *text);
long parameter_map_source_midi_isequal(t_object *provider, t_symbol *a, t_symbol *b);
t_symbol *parameter_map_source_key_getreadablename(t_object *provider, t_symbol *srcname);
t_symbol *parameter_map_source_keycode_readablesym(long code, long modifiers);
t_symbol *parameter_map_source_key_readablesym(long character);
// The UTF-8 text of a character of one UTF-16 unit; empty for any other.
std::string parameter_map_source_key_utf8(long character);
// The code form and the character form of a key.
t_symbol *parameter_map_source_key_codename(long modifiers, long code);
t_symbol *parameter_map_source_key_charname(long character);

// ---- editing (parameter_map_edit.cpp) ----
long parameter_map_enablemapping(t_parameter_map *x, t_symbol *srctype, long on);
t_object *parameter_map_getlearning(t_parameter_map *x);
long parameter_map_docreate_direct_imp(t_parameter_map *x, t_parameter_mapinfo *r, bool lock);
long parameter_map_dodelete_direct_imp(t_parameter_map *x, const t_parameter_mapinfo *r, bool lock);
long parameter_map_create(t_parameter_map *x, const t_parameter_mapinfo *r);
long parameter_map_docreate(t_parameter_map *x, const t_parameter_mapinfo *r);
long parameter_map_delete(t_parameter_map *x, const t_parameter_mapinfo *r, bool refresh);
long parameter_map_dodeletemaps(t_parameter_map *x, t_linklist *records);
// Learning's look at an event in mapping mode: true when it ends the
// table's handling.
bool parameter_map_learn(t_parameter_map *x, t_parameter_map_sourceevent *e);
void *parameter_map_notify(t_parameter_map *x, t_symbol *sendername, t_symbol *msg, void *sender, void *data);

// ---- events (parameter_map_event.cpp) ----
void parameter_map_event(t_parameter_map *x, t_parameter_map_sourceevent *e);
void parameter_map_dispatch(t_parameter_map_sourceevent *e);
void *parameter_map_global_notify(t_object *registry, t_symbol *sendername, t_symbol *msg, void *sender, void *data);
double parameter_map_default_mapping(const t_parameter_mapinfo *r, double v);
long parameter_map_default_trigger(const t_parameter_mapinfo *r, double *out, double v);
long parameter_map_custommap_continuous(t_object *provider, const t_parameter_mapinfo *r, double *out, double v);
long parameter_map_custommap_trigger(t_object *provider, const t_parameter_mapinfo *r, double *out, double v);
void parameter_map_reset_fourteenbit();

// ---- feedback (parameter_map_outgoing.cpp) ----
void parameter_map_outgoing_initclass();
void parameter_map_outgoing_arm_incoming(t_parameter_map *x, const t_parameter_mapinfo *r,
                                         const t_midi_eventnotification *raw);
void parameter_map_outgoing_freeall(t_parameter_map *x);

// ---- saved forms, files and the box (parameter_map_saved.cpp) ----
t_zel_err parameter_map_doappendtodictionary(t_parameter_map *x, t_dictionary *d);
long parameter_map_dofromdictionary(t_parameter_map *x, t_dictionary *d);
void parameter_map_dosavemappings(t_parameter_map *x, t_symbol *name);
void parameter_map_doloadmappings(t_parameter_map *x, t_symbol *name);
void parameter_mapobj_initclass();

}  // namespace zel::mapping
