// Unique names: "u", three random digits and a six-digit serial number.
// Names whose registration ends wait in a pool, oldest first, and are handed
// out again only once more than 10000 wait, so a stale reference to a freed
// object is unlikely to meet a new one under the same name.
//
// The pool is the least form of the kernel dictionary it will become (an
// ordered list with a membership set); the random digits come from rerand.

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <new>
#include <unordered_set>

#include "kernel/core/symbol_internal.h"
#include "zel/post.h"
#include "zel/symbol.h"
#include "zel/random.h"

std::atomic<int16_t> g_zel_debug{0};

namespace {

// Released names are reused only while more than this many wait.
constexpr size_t kPoolReuseThreshold = 10000;
// A unique name: "u" and nine digits.
constexpr size_t kUniqueDigits = 9;
constexpr size_t kNameBytes = 256;

std::atomic<uint64_t> g_object_uid{0};

struct UniquePool {
  std::deque<t_symbol *> order;  // oldest release first
  std::unordered_set<t_symbol *> members;
};

std::mutex g_unique_symbol_lock;
UniquePool g_unique_symbol_pool;

t_symbol *takeReleased() {
  t_symbol *s = nullptr;
  {
    std::lock_guard<std::mutex> guard(g_unique_symbol_lock);
    UniquePool &pool = g_unique_symbol_pool;
    if (pool.order.size() <= kPoolReuseThreshold) return nullptr;
    s = pool.order.front();
    pool.order.pop_front();
    pool.members.erase(s);
  }
  if (g_zel_debug.load(std::memory_order_relaxed)) post("symbol_unique: reusing %s", s->s_name);
  return s;
}

}  // namespace

extern "C" t_symbol *symbol_unique(void) {
  if (t_symbol *s = takeReleased()) return s;
  uint64_t serial = g_object_uid.fetch_add(1, std::memory_order_relaxed) + 1;
  char name[kNameBytes];
  std::snprintf(name, sizeof name, "u%03d%06llu", (int)(rerand() % 1000), (unsigned long long)serial);
  return gensym(name);
}

extern "C" long symbol_is_unique(t_symbol *s) {
  if (!s) return 0;
  const char *text = s->s_name;
  if (text[0] != 'u') return 0;
  for (size_t i = 1; i <= kUniqueDigits; ++i)
    if (text[i] < '0' || text[i] > '9') return 0;
  return text[kUniqueDigits + 1] == '\0';
}

long symbol_unique_release(t_symbol *s) {
  if (!symbol_is_unique(s)) return -1;
  std::lock_guard<std::mutex> guard(g_unique_symbol_lock);
  UniquePool &pool = g_unique_symbol_pool;
  try {
    if (!pool.members.insert(s).second) return 1;
  } catch (const std::bad_alloc &) {
    return KERR_OUTOFMEM;
  }
  try {
    pool.order.push_back(s);
  } catch (const std::bad_alloc &) {
    pool.members.erase(s);
    return KERR_OUTOFMEM;
  }
  return 0;
}

long symbol_unique_poolcount() {
  std::lock_guard<std::mutex> guard(g_unique_symbol_lock);
  return (long)g_unique_symbol_pool.order.size();
}
