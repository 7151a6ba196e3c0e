// Small symbol utilities: translation, ordering and quote stripping.

#include <atomic>
#include <cstring>
#include <memory>

#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/hashtab.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"
#include "zel/translation.h"

namespace {

std::atomic<t_symbol_translator> g_translator{nullptr};
// The application's table; filled before it is installed and never changed
// afterwards, so look-ups on any thread read it without a lock.
std::atomic<t_hashtab *> g_map{nullptr};

t_symbol *translateByMap(t_symbol *s) {
  t_hashtab *map = g_map.load(std::memory_order_acquire);
  t_symbol *translated = nullptr;
  if (!map || hashtab_lookupsym(map, s, &translated) != 0) return nullptr;
  return translated;
}

}  // namespace

void symbol_settranslator(t_symbol_translator translator) {
  g_translator.store(translator, std::memory_order_release);
}

extern "C" void translation_core_map(t_hashtab *map) {
  g_map.store(map, std::memory_order_release);
  symbol_settranslator(map ? translateByMap : nullptr);
}

extern "C" t_symbol *symbol_tr(t_symbol *s) {
  if (!s) return nullptr;
  t_symbol_translator translate = g_translator.load(std::memory_order_acquire);
  if (!translate) return s;
  t_symbol *translated = translate(s);
  return translated ? translated : s;
}

extern "C" t_symbol *gensym_tr(const char *text) { return symbol_tr(gensym(text)); }

extern "C" long symbol_compare(t_symbol *a, t_symbol *b) {
  return std::strcmp(a->s_name, b->s_name) <= 0;
}

extern "C" t_symbol *symbol_stripquotes(t_symbol *s) {
  size_t length = std::strlen(s->s_name);
  std::unique_ptr<char, zel::sysmem::BlockFree> copy(static_cast<char *>(sysmem_newptr((t_ptr_size)length + 1)));
  if (!copy) return s;
  char *text = copy.get();
  std::memcpy(text, s->s_name, length + 1);
  if (text[0] != '"' || text[length - 1] != '"') return s;
  // A lone quote is both ends: cutting it leaves the empty text after it.
  text[length - 1] = '\0';
  return gensym(text + 1);
}
