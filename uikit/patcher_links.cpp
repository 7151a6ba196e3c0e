// The toolkit's call handed to the patcher library below it (see
// zel/host/patcher_links.h), at program load.

#include "zel/host/patcher_links.h"
#include "zel/jmenu.h"

namespace {

const zel::patcher::links::UikitCalls kCalls = {jmenu_command_invalidate};

const bool g_handedOver = [] {
  zel::patcher::links::set_uikit_calls(&kCalls);
  return true;
}();

}  // namespace
