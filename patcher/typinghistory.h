// The typing history the object box adds to and completes from: the
// application's (zel/userhistory.h), which hands its table over at program
// load (app/userhistory.cpp). Until then nothing is kept and a search finds
// nothing. Main thread only.
#pragma once

#include "zel/userhistory.h"

namespace zel::patcher::history {

struct AppCalls {
  void (*add)(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext);
  void (*search)(t_symbol *history, const char *search, long *count, t_historyentry **entries);
};
// Answers the table it replaces (tests put it back).
const AppCalls *set_app_calls(const AppCalls *calls);

void add(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext);
// As userhistory_search; count and entries are left as they were without
// the table.
void search(t_symbol *history, const char *text, long *count, t_historyentry **entries);

}  // namespace zel::patcher::history
