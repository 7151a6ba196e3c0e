// The pre-made symbols: the common table that plug-ins read by position, and
// the kernel's translated "ps_" globals. The table is written out whole at
// build time (its symbols are static and fixed records), so it is complete
// from load and any thread may read it; the globals are filled on the main
// thread at start-up and only read afterwards.

#include <cstddef>
#include <cstring>
#include <memory>

#include "kernel/core/common_symbols_internal.h"
#include "kernel/core/symbol_internal.h"
#include "kernel/sys/sysmem_internal.h"
#include "zel/symbol.h"
#include "zel/sysmem.h"

t_common_symbols_table *common_symbols = nullptr;

namespace {

constexpr size_t kCommonTableWords = 1455;
// "All", a blank and U+25BE fit this buffer when the translation is short;
// a longer one is built in a block of its own.
constexpr size_t kAllBytes = 32;
constexpr char kAllSuffix[] = " \xE2\x96\xBE";

static_assert(sizeof(t_common_symbols_table) == kCommonTableWords * 8, "plug-ins read 1455 words");
static_assert(offsetof(t_common_symbols_table, s__preset) == 8, "fields follow the version word");
static_assert(offsetof(t_common_symbols_table, s_Sans_Serif) == (kCommonTableWords - 1) * 8,
              "one field per name after the version");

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

// The table needs no building: its records and their texts exist from load.
void common_symbols_init_internal() {}

extern "C" t_common_symbols_table *common_symbols_gettable(void) { return &g_common_symbols_table; }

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
