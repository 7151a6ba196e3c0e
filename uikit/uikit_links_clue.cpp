// The Clue texts and window for the toolkit: the real Clue calls, with the
// entries tests set looked up first and the last texts written kept for
// tests to read.
#include <map>

#include "uikit/clue_testing.h"
#include "zel/jclue.h"
#include "zel/symbol.h"

namespace zel::uikit::links {
namespace {
std::map<std::pair<t_symbol *, t_symbol *>, std::pair<t_symbol *, t_symbol *>> g_messages;
std::pair<std::string, std::string> g_shown;
}  // namespace

bool jclue_getmessage(t_symbol *category, t_symbol *name, t_symbol **title, t_symbol **text) {
  auto found = g_messages.find({category, name});
  if (found != g_messages.end()) {
    if (title) *title = found->second.first;
    if (text) *text = found->second.second;
    return true;
  }
  const char *head = nullptr, *body = nullptr;
  if (!::jclue_getmessage(category, name, &head, &body)) return false;
  if (title) *title = gensym(head ? head : "");
  if (text) *text = gensym(body ? body : "");
  return true;
}

void jclue_writetext(long kind, const char *title, const char *text) {
  g_shown = {title ? title : "", text ? text : ""};
  ::jclue_writetext(kind, title, text);
}
void jclue_writemessage(t_symbol *category, t_symbol *name) {
  t_symbol *title = nullptr, *text = nullptr;
  if (jclue_getmessage(category, name, &title, &text))
    jclue_writetext(0, title ? title->s_name : "", text ? text->s_name : "");
}
void jclue_clear() {
  g_shown = {};
  ::jclue_clear();
}
void setClueMessage(t_symbol *category, t_symbol *name, t_symbol *title, t_symbol *text) {
  g_messages[{category, name}] = {title, text};
}
std::pair<std::string, std::string> clueShown() { return g_shown; }

}  // namespace zel::uikit::links
