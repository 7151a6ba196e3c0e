// The console's calls handed to the patcher library below it (see
// zel/host/patcher_links.h), at program load.

#include "zel/console.h"
#include "zel/host/patcher_links.h"

namespace {

const zel::patcher::links::ToolsCalls kCalls = {object_show, object_reveal, object_error_obtrusive};

const bool g_handedOver = [] {
  zel::patcher::links::set_tools_calls(&kCalls);
  return true;
}();

}  // namespace
