// The platform layer's calls handed to the toolkit below it (see
// uikit/platformlinks.h), at program load, so that no window asks its
// close question without the alert.

#include "uikit/platformlinks.h"
#include "zel/alert.h"
#include "zel/keystate.h"

namespace {

short askToSave(t_object *window, const char *prompt) { return wind_advise(window, "%s", prompt); }

const zel::uikit::links::PlatformCalls kCalls = {askToSave, wind_nocancel_clear, OptionKeyDown};

const bool g_handedOver = [] {
  zel::uikit::links::set_platform_calls(&kCalls);
  return true;
}();

}  // namespace
