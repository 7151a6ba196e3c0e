// The mapping table of a patcher tree, the process-wide registry of mapping
// sources, start-up, and the small queries others ask of the table.

#include <cstring>

#include "parameters/mapping/parameter_map_internal.h"
#include "parameters/param_api_internal.h"
#include "zel/class_registration.h"
#include "zel/eventcontext.h"
#include "zel/host/method.h"
#include "zel/host/symbols.h"
#include "zel/jpatcher.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/parameter.h"

namespace zel::mapping {

namespace {

// Keeps one mapping table for each patcher tree and one process-wide registry of the sources that
// can drive mappings. parameter_map_init makes the classes and then the registry; tables are made
// on demand and stored with the top patcher, where any patcher, box or object of the tree finds
// them. A table's lock guards its maps, while a separate process-wide mutex guards the list of
// tables. Lookups by source go through a one-entry cache that has to be emptied when its control
// goes away. Window updates are deferred through a queue element.
t_class *g_tableClass = nullptr;
t_class *g_sourceClass = nullptr;
t_class *g_globalClass = nullptr;
// Null until makeGlobal has run; the functions that use the registry test for that.
t_object *g_global = nullptr;
long g_otherSources = 0;  // sources other than "midi" and "key" so far

// Every table of the process. Dispatch holds the mutex while it walks, so
// a table cannot be freed under it; the same thread may make or free a
// table from inside a dispatch.
std::recursive_mutex g_tablesLock;
// Made with the first table and deleted with the last, so null means that there are no tables.
std::vector<t_parameter_map *> *g_tables = nullptr;

// Handed out in turn to sources other than midi and key; the tenth such source gets the first
// colour again.
const double kSourceColors[9][3] = {{1, 0, 0},     {0, 1, 0},     {0, 0, 1},     {1, 1, 0},    {1, 0, 1},
                                    {0, 1, 1},     {1, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0.5, 1}};

// The registry owns its source records and the two built-in providers. Providers registered by
// others are only pointed at and are not freed here.
struct t_parameter_map_global {
  t_object ob;
  std::vector<t_parameter_map_source *> *sources;  // in registration order
  t_object *midi;
  t_object *key;
};

// The cast relies on ob being the first member. Gives null before makeGlobal.
t_parameter_map_global *global() { return reinterpret_cast<t_parameter_map_global *>(g_global); }

void *tableNotify(t_parameter_map *x, t_symbol *sendername, t_symbol *msg, void *sender, void *data) {
  return parameter_map_notify(x, sendername, msg, sender, data);
}

void tableUpdatewindow(t_parameter_map *x, t_object *window) { parameter_map_updatewindow(x, window); }

void tableFree(t_parameter_map *x) { parameter_map_free(x); }

void globalFree(t_parameter_map_global *x) {
  if (x->sources) {
    for (t_parameter_map_source *s : *x->sources) object_free(s);
    delete x->sources;
  }
  if (x->midi) object_free(x->midi);
  if (x->key) object_free(x->key);
}

// Registers the classes that the rest needs. The midi and key classes must be registered before
// makeGlobal, which finds them by name.
void makeClasses() {
  t_class *c = class_new("_parameter_map", nullptr, asMethod(tableFree), sizeof(t_parameter_map), nullptr, 0);
  // Tells the host where the object's storage pointer lies, as a table is no box with a standard
  // place for it.
  class_obexoffset_set(c, offsetof(t_parameter_map, store));
  class_addmethod(c, asMethod(tableNotify), "notify", atomtype_cant, 0);
  class_addmethod(c, asMethod(tableUpdatewindow), "updatewindow", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_tableClass = c;

  parameter_mapobj_initclass();

  c = class_new("parameter_map_source", nullptr, nullptr, sizeof(t_parameter_map_source), nullptr, 0);
  class_register(ps_nobox, c);
  g_sourceClass = c;

  parameter_map_source_midi_initclass();
  parameter_map_source_key_initclass();

  c = class_new("parameter_map_global", nullptr, asMethod(globalFree), sizeof(t_parameter_map_global), nullptr, 0);
  class_addmethod(c, asMethod(parameter_map_global_notify), "notify", atomtype_cant, 0);
  class_register(ps_nobox, c);
  g_globalClass = c;

  parameter_map_outgoing_initclass();
}

void makeGlobal() {
  auto *x = static_cast<t_parameter_map_global *>(object_alloc(g_globalClass));
  if (!x) return;
  x->sources = new std::vector<t_parameter_map_source *>();
  // Must be set before the sources are registered: registration reaches the registry through
  // global() and refuses when it is null.
  g_global = &x->ob;
  x->midi = static_cast<t_object *>(object_alloc(class_findbyname(ps_nobox, ps_parameter_map_source_midi)));
  parameter_map_global_register_source(x->midi, ps_midi, 2);
  x->key = static_cast<t_object *>(object_alloc(class_findbyname(ps_nobox, ps_parameter_map_source_key)));
  parameter_map_global_register_source(x->key, ps_key, 1);
  t_symbol *notifier = ps_hasheventnotifier;
  // The notifier hangs on its symbol's s_thing and is started here if nobody has done so.
  // Attaching to it brings its notifications to parameter_map_global_notify.
  if (!notifier->s_thing) global_eventnotifier_init();
  if (notifier->s_thing) object_attach_byptr_register(x, notifier->s_thing, ps_nobox);
}

void tellViews(t_object *top, t_symbol *msg, void *a, void *b, void *c);

// Carries one message and its arguments through the single void pointer of the traversal. It lives
// on the stack of tellViews, so nobody may keep it.
struct ViewCall {
  t_symbol *msg;
  void *a, *b, *c;
};

// Sends the call to each view of one patcher that has the method. The guard ends the walk after
// 4096 views, so a chain linked into a circle cannot hang it.
long visitViews(t_object *patcher, void *arg) {
  auto *call = static_cast<ViewCall *>(arg);
  int guard = 0;
  for (auto *v = static_cast<t_object *>(object_attr_getobj(patcher, ps_firstview)); v && guard < 4096;
       v = static_cast<t_object *>(object_attr_getobj(v, ps_nextview)), ++guard)
    if (zgetfn(v, call->msg)) object_method(v, call->msg, call->a, call->b, call->c);
  return 0;
}

void tellViews(t_object *top, t_symbol *msg, void *a, void *b, void *c) {
  if (!top) return;
  ViewCall call{msg, a, b, c};
  jpatcher_traverse_flags(top, visitViews, &call, nullptr, 0);
}

}  // namespace

// ---- the table ----

MapControl *MapType::control(t_symbol *srcname) const {
  // Symbols are unique per name, so comparing pointers compares names. The control still belongs
  // to the MapType.
  for (const auto &c : controls)
    if (c->srcname == srcname) return c.get();
  return nullptr;
}

t_parameter_mapinfo *MapType::param(t_symbol *dstname) const {
  for (const auto &p : params)
    if (p.first == dstname) return p.second;
  return nullptr;
}

// Builds an empty table for a top patcher, or gives null if parameter_map_init has not run. The
// C++ members are made with new because object_alloc runs no constructors.
t_parameter_map *parameter_map_new(t_object *toppatcher) {
  if (!g_tableClass) return nullptr;
  auto *x = static_cast<t_parameter_map *>(object_alloc(g_tableClass));
  if (!x) return nullptr;
  x->owner = toppatcher;
  x->maps = new std::vector<std::unique_ptr<MapType>>();
  x->lock = new MapLock();
  x->refresh = qelem_new(x, asMethod(parameter_map_qfn));
  x->outgoinglock = new std::mutex();
  x->outgoing = new std::unordered_map<t_symbol *, Outgoing *>();
  x->cache = new std::shared_ptr<const CacheEntry>();
  {
    std::lock_guard<std::recursive_mutex> g(g_tablesLock);
    if (!g_tables) g_tables = new std::vector<t_parameter_map *>();
    // Listed only once its members exist, so a dispatch on another thread cannot meet a half-built
    // table.
    g_tables->push_back(x);
  }
  if (g_global) object_attach_byptr_register(x, g_global, ps_nobox);
  return x;
}

void parameter_map_free(t_parameter_map *x) {
  {
    // Unlisting comes first. Taking the mutex waits for a dispatch on another thread to end, and
    // later ones no longer find the table.
    std::lock_guard<std::recursive_mutex> g(g_tablesLock);
    if (g_tables) {
      for (auto it = g_tables->begin(); it != g_tables->end(); ++it)
        if (*it == x) {
          g_tables->erase(it);
          break;
        }
      if (g_tables->empty()) {
        delete g_tables;
        g_tables = nullptr;
      }
    }
  }
  if (g_global) object_detach_byptr(x, g_global);
  // Freed before the data so that no queued refresh runs on a dying table. The null then turns a
  // later parameter_map_setrefresh into a no-op.
  if (x->refresh) qelem_free(x->refresh);
  x->refresh = nullptr;
  parameter_map_outgoing_freeall(x);
  if (x->maps) {
    // The write lock waits for readers still inside the maps.
    x->lock->wrlock();
    parameter_map_clear_locked(x);
    x->lock->wrunlock();
    delete x->maps;
    x->maps = nullptr;
  }
  // The cache goes after the clearing, which still writes to it, and the lock goes last.
  delete x->cache;
  delete x->outgoing;
  delete x->outgoinglock;
  delete x->lock;
}

// Accepts a patcher, a box or an object in a box. Null means that no patcher was found.
t_object *parameter_map_toppatcher(t_object *patcher) {
  if (!patcher) return nullptr;
  if (object_classname(patcher) != ps_jpatcher) {
    // A box or an object in a box: its patcher.
    t_object *p = nullptr;
    if (object_obex_lookup(patcher, ps_pound_P, &p) != KERR_NONE || !p) return nullptr;
    patcher = p;
  }
  t_object *top = jpatcher_get_toppatcher(patcher);
  return top ? top : patcher;
}

// The table is kept under a symbol of the top patcher, so a subpatcher and its parent get the same
// one. Without create, a missing table gives null and nothing is made.
t_parameter_map *parameter_map_get(t_object *patcher, bool create) {
  t_object *top = parameter_map_toppatcher(patcher);
  if (!top) return nullptr;
  t_object *found = nullptr;
  if (object_obex_lookup(top, ps_hashparameter_maps, &found) == KERR_NONE && found)
    return reinterpret_cast<t_parameter_map *>(found);
  if (!create) return nullptr;
  t_parameter_map *x = parameter_map_new(top);
  if (x) object_obex_store(top, ps_hashparameter_maps, &x->ob);
  return x;
}

// The caller holds the table's lock, and the write lock when create may add a type, since readers
// walk this list.
MapType *parameter_map_type(t_parameter_map *x, t_symbol *srctype, bool create) {
  if (!x || !x->maps) return nullptr;
  for (const auto &t : *x->maps)
    if (t->srctype == srctype) return t.get();
  if (!create) return nullptr;
  auto t = std::make_unique<MapType>();
  t->srctype = srctype;
  x->maps->push_back(std::move(t));
  // Each MapType has its own heap block, so this pointer survives growth of the vector but not
  // parameter_map_clear_locked.
  return x->maps->back().get();
}

t_parameter_mapinfo *parameter_map_lookup_dst(t_parameter_map *x, t_symbol *srctype, t_symbol *dstname) {
  MapType *t = parameter_map_type(x, srctype, false);
  return t ? t->param(dstname) : nullptr;
}

// Swaps in a whole new entry atomically, so a reader sees the old or the new one but no mixture. A
// null control empties the cache.
void parameter_map_cache_set(t_parameter_map *x, t_symbol *srctype, MapControl *c) {
  std::shared_ptr<const CacheEntry> e;
  if (c) e = std::make_shared<const CacheEntry>(CacheEntry{srctype, c->srcname, c});
  std::atomic_store(x->cache, e);
}

void parameter_map_cache_reset(t_parameter_map *x) { std::atomic_store(x->cache, std::shared_ptr<const CacheEntry>()); }

// Leaves the cache alone when it holds another source, so that entry stays quick to find.
void parameter_map_cache_reset_if(t_parameter_map *x, t_symbol *srctype, t_symbol *srcname) {
  std::shared_ptr<const CacheEntry> e = std::atomic_load(x->cache);
  if (e && e->srctype == srctype && e->srcname == srcname) parameter_map_cache_reset(x);
}

// Answers from the cache when type and name both match, otherwise searches and remembers a hit; a
// miss is not remembered. The entry holds a bare pointer and does not keep the control alive, so
// call this with the table's lock held.
MapControl *parameter_map_cache_find(t_parameter_map *x, t_symbol *srctype, t_symbol *srcname) {
  std::shared_ptr<const CacheEntry> e = std::atomic_load(x->cache);
  if (e && e->srctype == srctype && e->srcname == srcname) return e->control;
  MapType *t = parameter_map_type(x, srctype, false);
  MapControl *c = t ? t->control(srcname) : nullptr;
  if (c) parameter_map_cache_set(x, srctype, c);
  return c;
}

// Needs the write lock. The records in params are bare pointers and are freed by hand; clearing
// maps then deletes the types with their controls. The cache is emptied because it may point at
// one of those controls.
void parameter_map_clear_locked(t_parameter_map *x) {
  if (!x->maps) return;
  for (const auto &t : *x->maps)
    for (auto &p : t->params) mapinfo_free(p.second);
  x->maps->clear();
  parameter_map_cache_reset(x);
}

// Cheap to call after each edit: requests made before the queue element runs merge into one
// refresh.
void parameter_map_setrefresh(t_parameter_map *x) {
  if (x && x->refresh) qelem_set(x->refresh);
}

// Runs from the queue element. Attached listeners are told to update, then the views throughout
// the patcher tree are asked to repaint.
void parameter_map_qfn(t_parameter_map *x) {
  if (!x->owner) return;
  object_notify(x, ps_updatewindow, nullptr);
  tellViews(x->owner, ps_repaintlearningfocusbox, nullptr, nullptr, nullptr);
}

void parameter_map_updatewindow(t_parameter_map *x, t_object *window) {
  if (!window) return;
  object_method(window, ps_clear);
  // The window keeps copies of what it shows: a record handed out could be
  // freed by the next edit while the window still points at it.
  t_linklist *rows = linklist_new();
  if (!rows) return;
  {
    // Held only while copying. The window is called after the release, so its code may take the
    // table's lock itself.
    ReadLock l(*x->lock);
    for (const auto &t : *x->maps)
      for (const auto &p : t->params)
        if (t_parameter_mapinfo *c = mapinfo_copy(p.second)) linklist_append(rows, c);
  }
  if (linklist_getsize(rows) > 0) object_method(window, ps_addsomerows, rows);
  t_atom_long n = linklist_getsize(rows);
  for (t_atom_long i = 0; i < n; ++i) mapinfo_free(static_cast<t_parameter_mapinfo *>(linklist_getindex(rows, (long)i)));
  // Drops the list without touching its items, which the loop has already freed.
  linklist_chuck(rows);
}

// Runs fn on the tables with the mutex held throughout. The list pointer and size are tested again
// each round, because freeing the last table deletes the list.
void parameter_map_foreach_table(void (*fn)(t_parameter_map *, void *), void *arg) {
  std::lock_guard<std::recursive_mutex> g(g_tablesLock);
  // By index: a table made or freed by what fn runs changes the list.
  for (size_t i = 0; g_tables && i < g_tables->size(); ++i) fn((*g_tables)[i], arg);
}

// Accepts a null table. When mapping is off, or on without a source type, srctype receives the
// empty symbol, not null.
long parameter_map_ismapping_table(t_parameter_map *x, t_symbol **srctype) {
  long on = x && x->mappingenabled;
  if (srctype) *srctype = on && x->mappingsrctype ? x->mappingsrctype : ps_;
  return on;
}

// ---- the registry ----

t_object *parameter_map_global_instance() { return g_global; }

t_parameter_map_source *parameter_map_global_source(t_symbol *srctype) {
  t_parameter_map_global *g = global();
  if (!g || !srctype) return nullptr;
  for (t_parameter_map_source *s : *g->sources)
    if (s->name == srctype) return s;
  return nullptr;
}

long parameter_map_global_verify_srctype(t_symbol *srctype) { return parameter_map_global_source(srctype) != nullptr; }

// Adds a provider under a unique name; returns 0, or -1 with nothing added. The provider is not
// copied and must outlive the registry's use of it.
long parameter_map_global_register_source(t_object *provider, t_symbol *name, long flags) {
  t_parameter_map_global *g = global();
  // Both name methods are required. They are looked up once here and called directly later.
  method get = provider ? zgetfn(provider, ps_getreadablename) : nullptr;
  method set = provider ? zgetfn(provider, ps_setreadablename) : nullptr;
  if (!g || !provider || !name || !name->s_name[0] || !get || !set) {
    object_error(nullptr, "could not register parameter mapping source %s: invalid arguments",
                 name ? name->s_name : "");
    return -1;
  }
  if (parameter_map_global_source(name)) {
    object_error(nullptr, "parameter mapping source %s already registered", name->s_name);
    return -1;
  }
  auto *s = static_cast<t_parameter_map_source *>(object_alloc(g_sourceClass));
  if (!s) return -1;
  s->provider = provider;
  s->name = name;
  s->getreadablename = get;
  s->setreadablename = set;
  // These two are optional and may be null; without isequal, names are compared as symbols.
  s->custommap = zgetfn(provider, ps_custommap);
  s->isequal = zgetfn(provider, ps_isequal);
  s->flags = flags;
  if (name == ps_midi || name == ps_key) {
    t_jrgba c = trelo_default_color_rgba(name == ps_midi ? 15 : 14);
    s->color[0] = c.red;
    s->color[1] = c.green;
    s->color[2] = c.blue;
  } else {
    // The counter moves on with each such source: the first gets row 0, the ninth row 8, the tenth
    // row 0 again.
    const double *c = kSourceColors[g_otherSources++ % 9];
    for (int i = 0; i < 3; ++i) s->color[i] = c[i];
  }
  g->sources->push_back(s);
  return 0;
}

// An unknown source type gives the name back unchanged, so there is still something to show. The
// opposite direction below gives null instead.
t_symbol *parameter_map_readablesrcname_fromsrcname(t_symbol *srctype, t_symbol *srcname) {
  t_parameter_map_source *s = parameter_map_global_source(srctype);
  if (!s || !s->getreadablename) return srcname;
  return zel::invoke<t_symbol *>(s->getreadablename, s->provider, srcname);
}

t_symbol *parameter_map_srcname_fromreadable(t_symbol *srctype, t_symbol *readable) {
  t_parameter_map_source *s = parameter_map_global_source(srctype);
  if (!s || !s->setreadablename || !readable) return nullptr;
  return zel::invoke<t_symbol *>(s->setreadablename, s->provider, readable);
}

// Lets a source treat two different symbols as the same control; otherwise only the identical
// symbol matches.
bool parameter_map_source_isequal(t_parameter_map_source *s, t_symbol *a, t_symbol *b) {
  if (s && s->isequal) return zel::invoke<long>(s->isequal, s->provider, a, b) != 0;
  return a == b;
}

}  // namespace zel::mapping

using namespace zel::mapping;

extern "C" {

// A second call does nothing, as the table class then exists. The classes come before the
// registry, which allocates objects of them.
void parameter_map_init(void) {
  if (g_tableClass) return;
  makeClasses();
  const char *names[] = {"##parameter_maps##", "##sources##", "event", "steps", "parameter_map", "srcname",
                         "srctype", "dstname", "keyup", "relative", "trigger", "pickup", "toggle", "create",
                         "delete", "mapping_create_wrapper", "mapping_delete_wrapper", "mapping_update_wrapper"};
  // The results are dropped; the call only makes sure that the symbols exist.
  for (const char *n : names) gensym(n);
  parameter_map_source_key_inittables();
  makeGlobal();
}

void parameter_map_initpatcher(t_object *patcher) { parameter_map_get(patcher, true); }

// Asks without creating, so a query leaves an unmapped patcher without a table.
long parameter_map_ismapped(t_object *patcher, t_symbol *srctype, t_symbol *dstname) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) return 0;
  ReadLock l(*x->lock);
  return parameter_map_lookup_dst(x, srctype, dstname) != nullptr;
}

// Counts mapped destinations, not controls: one control driving three parameters counts as three.
long parameter_map_mapcount_forsource(t_object *patcher, t_symbol *srctype) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) return 0;
  ReadLock l(*x->lock);
  MapType *t = parameter_map_type(x, srctype, false);
  return t ? (long)t->params.size() : 0;
}

// Writes srctype even when the tree has no table, so the caller can read it whatever the result.
long parameter_map_ismapping(t_object *patcher, t_symbol **srctype) {
  t_parameter_map *x = parameter_map_get(patcher, false);
  if (!x) {
    if (srctype) *srctype = ps_;
    return 0;
  }
  return parameter_map_ismapping_table(x, srctype);
}

}  // extern "C"
