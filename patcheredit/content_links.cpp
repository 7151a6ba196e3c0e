// The editor's calls handed to content below it (see
// zel/host/content_links.h), at program load.

#include "zel/host/content_links.h"
#include "zel/host/patcherdependencies.h"
#include "zel/jpatchercontroller.h"

namespace {

const zel::content::links::EditorCalls kCalls = {
    jpatchercontroller_setpatcherview,
    jpatchercontroller_pastefileat,
    jpatcher_getnumdependencies,
    jpatcher_getdependencyat,
};

const bool g_handedOver = [] {
  zel::content::links::set_editor_calls(&kCalls);
  return true;
}();

}  // namespace
