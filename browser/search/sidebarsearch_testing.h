// The sidebar search's test seam: the script runner's child and grace
// period, the shared server's port, stand-ins for the handler's openers and
// the pieces of the server and of a sidebar that tests read. Included by
// tests and by the files that define these (node_script.cpp,
// sidebarsearch.cpp), never by other program code.
#pragma once

#include "zel/zel.h"

namespace zel::search {

// The child's process id of a "node.script" object, 0 when none runs.
long nodescript_pid(t_object *script);
// How long an ended child gets between SIGTERM and SIGKILL.
void nodescript_setgraceperiod(long ms);

// The port a new shared server starts from (8080 unless a test says).
void sidebarsearchserver_setfirstport(long port);

// What the handler opens with; tests record the calls instead.
struct SearchOpeners {
  long (*refpage)(const char *name);
  long (*refpage_ex)(t_symbol *nameSpace, const char *name);
  long (*help)(const char *name);
  void (*openfile)(const char *name, short path, t_fourcc type);
};
// Null puts the program's openers back.
void sidebarsearch_setopenersfortests(const SearchOpeners *openers);

// The shared server, null before the first sidebar.
t_object *sidebarsearch_server();
// The server's hidden patcher and its "node.script" object.
t_object *sidebarsearchserver_patcher(t_object *server);
t_object *sidebarsearchserver_script(t_object *server);
// The token the page sends with every search.
t_symbol *sidebarsearchserver_token(t_object *server);
// Frees the shared server (its quit task does this at the end).
void sidebarsearchserver_release();

// The sidebar that owns a view made by sidebarsearch_create_and_make_view.
t_object *sidebarsearch_ofview(t_object *view);
t_object *sidebarsearch_patcher(t_object *sidebar);
t_object *sidebarsearch_pagebox(t_object *sidebar);
t_object *sidebarsearch_handler(t_object *sidebar);

}  // namespace zel::search
