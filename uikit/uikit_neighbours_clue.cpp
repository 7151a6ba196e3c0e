// Least form of the Clue texts and window: the entries tests set are the
// texts, and the window is the last title and text written.
#include <map>

#include "uikit/uikit_neighbours_internal.h"

namespace zel::uikit::neighbours {
namespace {
std::map<std::pair<t_symbol *, t_symbol *>, std::pair<t_symbol *, t_symbol *>> g_messages;
std::pair<std::string, std::string> g_shown;
}  // namespace

bool jclue_getmessage(t_symbol *category, t_symbol *name, t_symbol **title, t_symbol **text) {
  auto found = g_messages.find({category, name});
  if (found == g_messages.end()) return false;
  if (title) *title = found->second.first;
  if (text) *text = found->second.second;
  return true;
}

void jclue_writetext(long, const char *title, const char *text) { g_shown = {title ? title : "", text ? text : ""}; }
void jclue_clear() { g_shown = {}; }
void setClueMessage(t_symbol *category, t_symbol *name, t_symbol *title, t_symbol *text) {
  g_messages[{category, name}] = {title, text};
}
std::pair<std::string, std::string> clueShown() { return g_shown; }

}  // namespace zel::uikit::neighbours
