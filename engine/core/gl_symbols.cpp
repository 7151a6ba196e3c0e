// The engine's fixed-symbol table, filled once.
#include "engine/core/gl_symbols.h"

#include <mutex>

#include "zel/symbol.h"

// The pointers are null until symbolsInit has run, so no vs_ symbol may be used before then.
#define VEK_DEFINE_SYMBOL(name) t_symbol *vs_##name = nullptr;
#define VEK_DEFINE_SPELLED(name, text) t_symbol *vs_##name = nullptr;
VEK_FIXED_SYMBOLS(VEK_DEFINE_SYMBOL)
VEK_FIXED_SYMBOLS_SPELLED(VEK_DEFINE_SPELLED)
#undef VEK_DEFINE_SYMBOL
#undef VEK_DEFINE_SPELLED

namespace vek {

// Repeated and concurrent calls are allowed; the fill runs once.
void symbolsInit() {
  static std::once_flag once;
  std::call_once(once, [] {
// The name is turned into text, so bind would give vs_bind = gensym("bind"). The spelled form is
// for symbols whose text differs from the variable's suffix.
#define VEK_FILL_SYMBOL(name) vs_##name = gensym(#name);
#define VEK_FILL_SPELLED(name, text) vs_##name = gensym(text);
    VEK_FIXED_SYMBOLS(VEK_FILL_SYMBOL)
    VEK_FIXED_SYMBOLS_SPELLED(VEK_FILL_SPELLED)
#undef VEK_FILL_SYMBOL
#undef VEK_FILL_SPELLED
  });
}

}  // namespace vek
