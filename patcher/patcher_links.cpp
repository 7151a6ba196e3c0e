// The calls the patcher library takes from the units above it (see
// zel/host/patcher_links.h): one table each, handed over once at program
// load; a call whose table is missing does nothing.

#include <utility>

#include "zel/host/patcher_links.h"

namespace zel::patcher::links {
namespace {

const ContentCalls *g_content = nullptr;
const ToolsCalls *g_tools = nullptr;
const UikitCalls *g_uikit = nullptr;

}  // namespace

const ContentCalls *set_content_calls(const ContentCalls *calls) { return std::exchange(g_content, calls); }
const ToolsCalls *set_tools_calls(const ToolsCalls *calls) { return std::exchange(g_tools, calls); }
const UikitCalls *set_uikit_calls(const UikitCalls *calls) { return std::exchange(g_uikit, calls); }

void object_typed(t_object *box, t_symbol *name, long argc, t_atom *argv) {
  if (g_content) g_content->object_typed(box, name, argc, argv);
}

void collection_addtext(t_symbol *space, t_symbol *kind, t_symbol *list, t_symbol *text) {
  if (g_content) g_content->collection_addtext(space, kind, list, text);
}

void object_show(long count, t_object **objects, t_atom *text) {
  if (g_tools) g_tools->object_show(count, objects, text);
}

t_object *object_reveal(t_object *x, long show) { return g_tools ? g_tools->object_reveal(x, show) : nullptr; }

void object_error_obtrusive(t_object *x, const char *text) {
  if (g_tools) g_tools->object_error_obtrusive(x, "%s", text);
}

void command_invalidate(t_symbol *message) {
  if (g_uikit) g_uikit->command_invalidate(message, nullptr, nullptr);
}

}  // namespace zel::patcher::links
