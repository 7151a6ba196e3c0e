// Mapping records, their dictionary forms and the table lock.

#include <cmath>
#include <cstring>

#include "parameters/mapping/parameter_map_internal.h"
#include "zel/host/symbols.h"

namespace zel::mapping {

// ---- the lock ----

namespace {

// The tables this thread holds for reading, with their depths. A thread
// holds few at once (one per nested dispatch), so a short list will do; it
// keeps its room, so only a thread's first read allocates.
struct Held {
  const MapLock *lock;
  int depth;
};
thread_local std::vector<Held> t_held;

// The pointer goes into the vector, so it holds only until an entry is added or removed.
Held *held(const MapLock *l) {
  for (Held &h : t_held)
    if (h.lock == l) return &h;
  return nullptr;
}

}  // namespace

MapLock::MapLock() { systhread_rwlock_new(&rw_, 1); }
MapLock::~MapLock() {
  if (rw_) systhread_rwlock_free(rw_);
}

// Only a thread's outermost read takes the kernel lock; inner ones raise the depth. A read inside
// the thread's own write is not counted at all, so it must also end before that write does.
void MapLock::rdlock() {
  if (writing()) return;
  if (Held *h = held(this)) {
    ++h->depth;
    return;
  }
  if (t_held.capacity() == 0) t_held.reserve(8);
  systhread_rwlock_rdlock(rw_);
  t_held.push_back({this, 1});
}

void MapLock::rdunlock() {
  if (writing()) return;
  Held *h = held(this);
  if (!h) return;
  // After two rdlock calls the first rdunlock takes the depth from 2 to 1 and keeps the kernel
  // lock. At zero the last entry fills the gap, as the list's order carries no meaning.
  if (--h->depth > 0) return;
  *h = t_held.back();
  t_held.pop_back();
  systhread_rwlock_rdunlock(rw_);
}

// Writes nest too, and each call that returns true needs its own wrunlock. After false nothing is
// held, so the caller must not go on to change the table.
bool MapLock::wrlock() {
  if (writing()) {
    ++writes_;
    return true;
  }
  if (held(this)) return false;
  systhread_rwlock_wrlock(rw_);
  writer_.store(std::this_thread::get_id(), std::memory_order_release);
  writes_ = 1;
  return true;
}

void MapLock::wrunlock() {
  if (!writing()) return;
  if (--writes_ > 0) return;
  // Cleared while the kernel lock is still held. Done after the release, this store could wipe out
  // the id of the next writer.
  writer_.store(std::thread::id(), std::memory_order_release);
  systhread_rwlock_wrunlock(rw_);
}

// ---- records ----

t_parameter_mapinfo *mapinfo_new(t_object *owner, t_symbol *srctype, t_symbol *srcname, t_symbol *dstname) {
  // The cleared block gives steps, flags, relative, trigger and pickup their default of zero; only
  // the defaults that differ are set below. The caller owns the block and releases it with
  // mapinfo_free.
  auto *r = static_cast<t_parameter_mapinfo *>(sysmem_newptrclear(sizeof(t_parameter_mapinfo)));
  if (!r) return nullptr;
  r->owner = owner;
  r->srctype = srctype;
  r->srcname = srcname;
  r->dstname = dstname;
  r->min = 0.0;
  r->max = 1.0;
  r->exponent = 1.0;
  r->active = 1;
  r->pickupreset = 1;
  return r;
}

t_parameter_mapinfo *mapinfo_copy(const t_parameter_mapinfo *r) {
  if (!r) return nullptr;
  // The block need not be cleared, since the assignment fills the whole record. The copy shares
  // the symbols and the owner pointer with the original.
  auto *c = static_cast<t_parameter_mapinfo *>(sysmem_newptr(sizeof(t_parameter_mapinfo)));
  if (c) *c = *r;
  return c;
}

void mapinfo_free(t_parameter_mapinfo *r) {
  if (r) sysmem_freeptr(r);
}

// Fields at their defaults are left out, and reading back restores them because it starts from
// mapinfo_new. Without `full`, a plain active record gives just srcname, min and max, and the
// reader must then supply the source type and parameter name itself.
t_dictionary *parameter_mapinfo_todictionary(const t_parameter_mapinfo *r, bool full) {
  if (!r) return nullptr;
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  if (full) dictionary_appendsym(d, ps_srctype, r->srctype);
  dictionary_appendsym(d, ps_srcname, r->srcname);
  if (full) dictionary_appendsym(d, ps_dstname, r->dstname);
  dictionary_appendfloat(d, ps_min, r->min);
  dictionary_appendfloat(d, ps_max, r->max);
  if (std::fabs(r->exponent - 1.0) > kEpsilon) dictionary_appendfloat(d, ps_scale, r->exponent);
  if (r->steps != 0) dictionary_appendfloat(d, ps_steps, (double)r->steps);
  if (r->flags != 0) dictionary_appendlong(d, ps_flags, r->flags);
  if (!r->active) dictionary_appendlong(d, ps_active, 0);
  if (r->relative) dictionary_appendlong(d, ps_relative, r->relative);
  if (r->trigger) dictionary_appendlong(d, ps_trigger, r->trigger);
  if (r->pickup) dictionary_appendlong(d, ps_pickup, r->pickup);
  return d;
}

namespace {

// False for a missing key, a value that is not a symbol, or an empty name. `out` may have been
// written even then, so callers use it only after true.
bool symbolOf(t_dictionary *d, const char *key, t_symbol **out) {
  t_atom a;
  if (dictionary_getatom(d, gensym(key), &a) != KERR_NONE || atom_gettype(&a) != atomtype_sym) return false;
  *out = atom_getsym(&a);
  return *out && (*out)->s_name[0];
}

}  // namespace

t_parameter_mapinfo *parameter_mapinfo_fromdictionary(t_object *patcher, t_symbol *srctype, t_symbol *dstname,
                                                      t_dictionary *d) {
  if (!d) return nullptr;
  t_symbol *srcname = nullptr;
  if (!symbolOf(d, "srcname", &srcname)) return nullptr;
  // A name passed by the caller wins, and the dictionary is asked only when it is null. All names
  // are settled before the record is allocated, so these early returns have nothing to free.
  if (!srctype && !symbolOf(d, "srctype", &srctype)) return nullptr;
  if (!dstname && !symbolOf(d, "dstname", &dstname)) return nullptr;
  t_parameter_mapinfo *r = mapinfo_new(patcher, srctype, srcname, dstname);
  if (!r) return nullptr;
  t_atom_long n = 0;
  double f = 0;
  // Each optional key changes its field only when it can be read; otherwise the default from
  // mapinfo_new stands.
  if (dictionary_getlong(d, ps_flags, &n) == KERR_NONE) r->flags = (int32_t)n;
  if (dictionary_getfloat(d, ps_min, &f) == KERR_NONE) r->min = f;
  if (dictionary_getfloat(d, ps_max, &f) == KERR_NONE) r->max = f;
  if (dictionary_getfloat(d, ps_scale, &f) == KERR_NONE) r->exponent = f;
  if (dictionary_getlong(d, ps_steps, &n) == KERR_NONE) r->steps = n;
  if (dictionary_getlong(d, ps_active, &n) == KERR_NONE) r->active = (char)(n & 0xFF);
  if (dictionary_getlong(d, ps_relative, &n) == KERR_NONE) r->relative = (uint32_t)n;
  // The toggle key is a second spelling, read only when the trigger key gives nothing. Writing
  // uses the trigger key alone.
  if (dictionary_getlong(d, ps_trigger, &n) == KERR_NONE || dictionary_getlong(d, ps_toggle, &n) == KERR_NONE)
    r->trigger = (uint32_t)n;
  if (dictionary_getlong(d, ps_pickup, &n) == KERR_NONE) r->pickup = (uint32_t)n;
  return r;
}

}  // namespace zel::mapping
