// The typing history the object box adds to and completes from: the
// application's (zel/userhistory.h), set when the library loads. Unset,
// nothing is kept and a search finds nothing. Main thread only.
#pragma once

#include "zel/userhistory.h"

namespace zel::patcher::history {

struct Store {
  void (*add)(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext);
  void (*search)(t_symbol *history, const char *search, long *count, t_historyentry **entries);
};
void setStore(const Store &store);

void add(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext);
// As userhistory_search; count and entries are left as they were when no
// store is set.
void search(t_symbol *history, const char *text, long *count, t_historyentry **entries);

}  // namespace zel::patcher::history
