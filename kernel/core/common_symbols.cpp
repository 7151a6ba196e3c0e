// The pre-made symbols: the common table that plug-ins read by position, and
// the kernel's translated "ps_" globals. Everything is filled on the main
// thread at start-up and only read afterwards; the table is built completely
// before it is published, so a reader on another thread never sees a
// half-filled one.

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

t_common_symbols_table *common_symbols = nullptr;

namespace {

constexpr t_atom_long kCommonTableVersion = 500;
constexpr size_t kCommonTableWords = 1455;
// "All", a blank and U+25BE fit this buffer when the translation is short;
// a longer one is built in a block of its own.
constexpr size_t kAllBytes = 32;
constexpr char kAllSuffix[] = " \xE2\x96\xBE";

static_assert(sizeof(t_common_symbols_table) == kCommonTableWords * 8, "plug-ins read 1455 words");
static_assert(offsetof(t_common_symbols_table, s__preset) == 8, "fields follow the version word");
static_assert(sizeof kCommonSymbolNames / sizeof kCommonSymbolNames[0] == kCommonTableWords - 1,
              "one name per field after the version");

std::atomic<t_common_symbols_table *> g_common_table{nullptr};
std::mutex g_common_build_lock;

// The table, or null (nothing kept) when memory runs out on the way.
t_common_symbols_table *buildCommonTable() {
  std::unique_ptr<t_common_symbols_table, zel::sysmem::BlockFree> table(
      static_cast<t_common_symbols_table *>(sysmem_newptr(sizeof(t_common_symbols_table))));
  if (!table) return nullptr;
  t_symbol *symbols[kCommonTableWords - 1];
  for (size_t i = 0; i < kCommonTableWords - 1; ++i) {
    symbols[i] = gensym(kCommonSymbolNames[i]);
    if (!symbols[i]) return nullptr;
  }
  table->version = kCommonTableVersion;
  // The fields after the version are the names' symbols in list order.
  std::memcpy(reinterpret_cast<char *>(table.get()) + offsetof(t_common_symbols_table, s__preset), symbols,
              sizeof symbols);
  return table.release();
}

void makeAllSymbol() {
  t_symbol *all = gensym_tr("All");
  if (!all) return;
  size_t length = std::strlen(all->s_name);
  size_t bytes = length + sizeof kAllSuffix;
  char onStack[kAllBytes];
  std::unique_ptr<char, zel::sysmem::BlockFree> onHeap;
  char *text = onStack;
  if (bytes > sizeof onStack) {
    onHeap.reset(static_cast<char *>(sysmem_newptr((t_ptr_size)bytes)));
    if (!onHeap) return;
    text = onHeap.get();
  }
  std::memcpy(text, all->s_name, length);
  std::memcpy(text + length, kAllSuffix, sizeof kAllSuffix);
  if (t_symbol *s = gensym(text)) ps_All = s;
}

}  // namespace

void common_symbols_init_internal() {
  if (g_common_table.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(g_common_build_lock);
  if (g_common_table.load(std::memory_order_relaxed)) return;
  g_common_table.store(buildCommonTable(), std::memory_order_release);
}

extern "C" t_common_symbols_table *common_symbols_gettable(void) {
  common_symbols_init_internal();
  return g_common_table.load(std::memory_order_acquire);
}

void common_symbols_init() { common_symbols = common_symbols_gettable(); }

// The constants point at their records from load: nothing is left to fill.
void symbols_init() {}

void jpatcher_syms_init() {}

void jpatcher_kernel_syms_init() {
  jpatcher_syms_init();
  for (int i = 0; i < kTranslatedSymbolCount; ++i)
    if (t_symbol *s = gensym_tr(kTranslatedSymbols[i].text)) *kTranslatedSymbols[i].global = s;
  makeAllSymbol();
}
