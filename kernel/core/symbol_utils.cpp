// Small symbol utilities: translation, ordering and quote stripping.

#include <atomic>
#include <cstring>
#include <memory>

#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

namespace {

std::atomic<t_symbol_translator> g_translator{nullptr};

}  // namespace

void symbol_settranslator(t_symbol_translator translator) {
  g_translator.store(translator, std::memory_order_release);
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
