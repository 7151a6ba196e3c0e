// The wildcard patterns of a file type list: "*" and each suffix entry's
// suffix, "*" and every suffix registered for each type entry, in order,
// comma-separated. The text grows as needed.
#include <vector>

#include "platform/cocoa_utils.h"
#include "zel/fileformat.h"

void cocoa_utils_typelist_topatterns(const t_filetypelist *list, std::string &patterns) {
  patterns.clear();
  auto add = [&patterns](const t_symbol *suffix) {
    if (!suffix) return;
    patterns += patterns.empty() ? "*" : ",*";
    patterns += suffix->s_name;
  };
  for (long i = 0; list && i < list->count && i < FILETYPELIST_MAX; ++i) {
    const t_filetypelist_entry &e = list->entries[i];
    if (e.kind == FILETYPELIST_SUFFIX) {
      add(e.value.suffix);
      continue;
    }
    long count = 0;
    fileformat_typetosuffix(e.value.type, nullptr, &count);
    if (count <= 0) continue;
    std::vector<t_symbol *> suffixes(static_cast<size_t>(count), nullptr);
    fileformat_typetosuffix(e.value.type, suffixes.data(), &count);
    for (long k = 0; k < count && k < static_cast<long>(suffixes.size()); ++k) add(suffixes[k]);
  }
}
