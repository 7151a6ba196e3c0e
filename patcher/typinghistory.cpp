// The typing-history store of typinghistory.h: one table, handed over once
// at program load.
#include "patcher/typinghistory.h"

#include <utility>

namespace zel::patcher::history {
namespace {

const AppCalls *g_app = nullptr;

}  // namespace

const AppCalls *set_app_calls(const AppCalls *calls) { return std::exchange(g_app, calls); }

void add(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext) {
  if (g_app) g_app->add(history, text, kind, othertext);
}

void search(t_symbol *history, const char *text, long *count, t_historyentry **entries) {
  if (g_app) g_app->search(history, text, count, entries);
}

}  // namespace zel::patcher::history
