// What the patcher library asks of units above it: the object database and
// the collections record what is typed into an object box (content), the
// console shows and reveals objects in their patchers and puts errors in
// their patchers' bars (tools), and the menus refresh a command (uikit). Each unit hands its calls over at program load
// (content/stores/patcher_links.cpp, tools/console/patcher_links.cpp,
// uikit/patcher_links.cpp), as the class-registration hooks are installed;
// until then each call does nothing. Main thread only.
#pragma once

#include "zel/zel_types.h"

struct _jmenu;

namespace zel::patcher::links {

// ---- content ----
struct ContentCalls {
  long (*object_typed)(t_object *box, t_symbol *name, long argc, t_atom *argv);
  void (*collection_addtext)(t_symbol *space, t_symbol *kind, t_symbol *list, t_symbol *text);
};
// Answers the table it replaces (tests put it back).
const ContentCalls *set_content_calls(const ContentCalls *calls);

void object_typed(t_object *box, t_symbol *name, long argc, t_atom *argv);
void collection_addtext(t_symbol *space, t_symbol *kind, t_symbol *list, t_symbol *text);

// ---- tools ----
struct ToolsCalls {
  void (*object_show)(long count, t_object **objects, t_atom *text);
  t_object *(*object_reveal)(t_object *x, long show);
  void (*object_error_obtrusive)(t_object *x, const char *fmt, ...);
};
// Answers the table it replaces (tests put it back).
const ToolsCalls *set_tools_calls(const ToolsCalls *calls);

void object_show(long count, t_object **objects, t_atom *text);
// The view the object is shown in (brought forward when show is set), or
// null; null without the table.
t_object *object_reveal(t_object *x, long show);
// The text as an error bar of the object's patcher.
void object_error_obtrusive(t_object *x, const char *text);

// ---- uikit ----
struct UikitCalls {
  void (*command_invalidate)(t_symbol *message, struct _jmenu *menu, t_object *owner);
};
// Answers the table it replaces (tests put it back).
const UikitCalls *set_uikit_calls(const UikitCalls *calls);

void command_invalidate(t_symbol *message);

}  // namespace zel::patcher::links
