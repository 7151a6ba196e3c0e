// Console rows and the table of existing posting objects (see postrow.h).
// The table is shared by every posting thread and the main thread: one
// reader-writer lock guards it, never held while the kernel is called, so the kernel's
// registration lock (taken by the attach and by freeing) never nests inside
// it.

#include "tools/console/postrow.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "tools/console/reveal.h"
#include "tools/console/zelwindow.h"
#include "zel/clock.h"
#include "zel/host/console.h"
#include "zel/host/symbols.h"
#include "zel/obex.h"
#include "zel/object.h"
#include "zel/object_attr.h"
#include "zel/object_method.h"
#include "zel/object_register.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/typedmess.h"

namespace zel::console {

namespace {

// Posters read it at every line; it changes only at an object's first line
// and at its "free". Each change bumps the generation, so a thread may keep
// its last answer while the generation it read it under is current.
struct PostingObjects {
  std::shared_mutex lock;
  std::unordered_map<t_object *, uint64_t> serials;
  uint64_t next = 0;
  std::atomic<uint64_t> generation{0};
};

struct LastAnswer {
  t_object *object = nullptr;
  uint64_t serial = 0;
  uint64_t generation = ~uint64_t{0};
};
thread_local LastAnswer t_last;

PostingObjects &postingObjects() {
  static PostingObjects *table = new PostingObjects;  // lives until exit: posts may come late
  return *table;
}

// Stores the object under a fresh serial unless another thread did first.
uint64_t enter(t_object *object) {
  PostingObjects &t = postingObjects();
  std::lock_guard<std::shared_mutex> hold(t.lock);
  auto found = t.serials.find(object);
  if (found != t.serials.end()) return found->second;
  const uint64_t serial = ++t.next;
  t.serials.emplace(object, serial);
  t.generation.fetch_add(1);
  return serial;
}

// The global model hears the object's "free" from now on.
uint64_t attach(t_object *object) {
  if (uint64_t serial = postingobjects_serial(object)) return serial;
  t_object *model = zelwindow_global();
  if (!model || object_attach_byptr_register(model, object, ps_nobox) != 0) return 0;
  return enter(object);
}

size_t textLength(const char *text) {
  size_t n = text ? std::strlen(text) : 0;
  while (n && (text[n - 1] == '\r' || text[n - 1] == '\n')) --n;
  return n;
}

// The text a row is made with sits right after it, in the row's own block,
// so a line costs one allocation; a joined text gets a block of its own.
char *inlineText(const Postrow *row) {
  return reinterpret_cast<char *>(const_cast<Postrow *>(row) + 1);
}

void findDevice(Postrow *row, t_object *object) {
  t_object *patcher = object_patcher(object);
  t_object *device = nullptr;
  if (!patcher || object_obex_lookup(patcher, ps_hashplugdevice, &device) != 0 || !valid(device)) return;
  row->device = device;
  row->devicename = object_attr_getsym(device, ps_name);
}

}  // namespace

t_object *postreference_target(t_object *object) {
  if (!valid(object) || !zgetfn(object, ps_postreference)) return object;
  auto *target = static_cast<t_object *>(object_method(object, ps_postreference));
  return valid(target) ? target : object;
}

Postrow *postrow_new(t_object *object, long kind, long flags, const char *text, t_atom_long badge,
                     t_object *loop) {
  const size_t length = textLength(text);
  auto *row = static_cast<Postrow *>(sysmem_newptr((t_ptr_size)(sizeof(Postrow) + length + 1)));
  if (!row) return nullptr;
  std::memset(row, 0, sizeof(Postrow));
  row->text = inlineText(row);
  if (length) std::memcpy(row->text, text, length);
  row->text[length] = '\0';
  const bool isObject = valid(object);
  t_symbol *name = isObject ? console_postname(object) : nullptr;
  row->name = name ? name : ps_;
  if (isObject && (row->serial = attach(object))) row->object = object;
  row->kind = (int8_t)kind;
  row->flags = (uint8_t)flags;
  if (isObject) findDevice(row, object);
  row->badge = badge;
  row->loop = loop;
  clock_getftime(&row->time);
  if (row->object) row->refclass = object_classname(postreference_target(row->object));
  return row;
}

void postrow_free(Postrow *row) {
  if (!row) return;
  if (row->text != inlineText(row)) sysmem_freeptr(row->text);
  sysmem_freeptr(row);
}

bool postrow_appendtext(Postrow *row, const Postrow *other) {
  const size_t have = std::strlen(row->text), add = std::strlen(other->text);
  const size_t gap = have ? 1 : 0;
  auto *joined = static_cast<char *>(sysmem_newptr((t_ptr_size)(have + gap + add + 1)));
  if (!joined) return false;
  std::memcpy(joined, row->text, have);
  if (gap) joined[have] = ' ';
  std::memcpy(joined + have + gap, other->text, add + 1);
  if (row->text != inlineText(row)) sysmem_freeptr(row->text);
  row->text = joined;
  return true;
}

t_object *postrow_existingobject(const Postrow *row) {
  return row && row->object && postingobjects_exists(row->object, row->serial) ? row->object : nullptr;
}

uint64_t postingobjects_serial(t_object *object) {
  PostingObjects &t = postingObjects();
  // Read before the table: a change after this read makes the answer stale
  // at the next call.
  const uint64_t generation = t.generation.load();
  if (t_last.object == object && t_last.generation == generation) return t_last.serial;
  uint64_t serial = 0;
  {
    std::shared_lock<std::shared_mutex> hold(t.lock);
    auto found = t.serials.find(object);
    if (found != t.serials.end()) serial = found->second;
  }
  t_last = {object, serial, generation};
  return serial;
}

void postingobjects_remove(t_object *object) {
  PostingObjects &t = postingObjects();
  std::lock_guard<std::shared_mutex> hold(t.lock);
  if (t.serials.erase(object)) t.generation.fetch_add(1);
}

bool postingobjects_exists(t_object *object, uint64_t serial) {
  return object && serial && postingobjects_serial(object) == serial;
}

}  // namespace zel::console
