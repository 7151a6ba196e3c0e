// The typing-history store of typinghistory.h: one table of plain
// pointers, null until the application sets it.
#include "patcher/typinghistory.h"

namespace zel::patcher::history {
namespace {

Store g_store{};

}  // namespace

void setStore(const Store &store) { g_store = store; }

void add(t_symbol *history, t_symbol *text, t_symbol *kind, t_symbol *othertext) {
  if (g_store.add) g_store.add(history, text, kind, othertext);
}

void search(t_symbol *history, const char *text, long *count, t_historyentry **entries) {
  if (g_store.search) g_store.search(history, text, count, entries);
}

}  // namespace zel::patcher::history
