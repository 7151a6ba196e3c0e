// The developer listing of the path lists ("paths" of the application).

#include "kernel/files/path_internal.h"
#include "zel/post.h"
#include "zel/searchpath.h"
#include "zel/zeldebug.h"

extern "C" void path_postlists(void) {
  using namespace zel::files;
  post("-- startup paths:");
  path_printnamed("zel-startup");
  post("-- search paths:");
  path_printlist(g_path_pathlist_search);
  post("-- help paths:");
  path_printlist(g_path_pathlist_help);
  // No action list is kept: its heading stands alone.
  post("-- action paths:");
  post("-- current default paths:");
  path_printlist(g_path_pathlist_default);
}
