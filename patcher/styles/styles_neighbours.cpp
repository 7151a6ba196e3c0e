// Least forms of what the styles need of parts not built yet.

#include "patcher/styles/styles_neighbours_internal.h"

#include <cstring>

#include "patcher/styles/style_internal.h"
#include "zel/geometry.h"
#include "zel/symbol.h"

namespace zel::styles::neighbours {

t_linklist *packages_createsubpathlist(const char *, short) { return linklist_new(); }

// least form until i33
long jpatcher_string_cmpfn(void *a, void *b) {
  auto *x = static_cast<t_symbol *>(a), *y = static_cast<t_symbol *>(b);
  if (!x || !y) return 0;
  return std::strcmp(x->s_name, y->s_name) < 0 ? 1 : 0;
}


}  // namespace zel::styles::neighbours
