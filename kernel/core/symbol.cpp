// The symbol table: one record per text, made under a lock, read without one.

#include "zel/symbol.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "zel/sysmem.h"

namespace {

constexpr size_t kChains = 32749;

std::atomic<t_symbol *> g_chains[kChains];
std::mutex g_lock;

uint64_t hashText(const char *s) {
  uint64_t h = 0;
  while (*s) h = h * 31 + (unsigned char)*s++;
  return h;
}

t_symbol *find(t_symbol *head, const char *text) {
  for (t_symbol *s = head; s; s = s->s_next)
    if (std::strcmp(s->s_name, text) == 0) return s;
  return nullptr;
}

}  // namespace

extern "C" t_symbol *gensym(const char *text) {
  if (!text) text = "";
  std::atomic<t_symbol *> &chain = g_chains[hashText(text) % kChains];
  if (t_symbol *s = find(chain.load(std::memory_order_acquire), text)) return s;
  std::lock_guard<std::mutex> guard(g_lock);
  t_symbol *head = chain.load(std::memory_order_relaxed);
  if (t_symbol *s = find(head, text)) return s;
  size_t len = std::strlen(text);
  auto *s = static_cast<t_symbol *>(sysmem_newptrclear(sizeof(t_symbol)));
  auto *name = static_cast<char *>(sysmem_newptr((t_ptr_size)len + 1));
  if (!s || !name) {
    sysmem_freeptr(s);
    sysmem_freeptr(name);
    return nullptr;
  }
  std::memcpy(name, text, len + 1);
  s->s_name = name;
  s->s_next = head;
  chain.store(s, std::memory_order_release);
  return s;
}
