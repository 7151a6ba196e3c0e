// wind_advise_impl: the request built from the caller's texts, answered by
// the test hook when one is set and by the alert window otherwise, and the
// chosen button turned into the callers' code. A sheet on a window and an
// application-modal alert look the same on Linux, so the window is not used.

#include <mutex>

#include "platform/alert_internal.h"
#include "platform/cocoa_utils.h"

namespace zel::platform {
namespace {

std::mutex g_hookLock;
AlertHook g_hook;

AlertHook currentHook() {
  std::lock_guard<std::mutex> hold(g_hookLock);
  return g_hook;
}

}  // namespace

void setAlertHook(AlertHook hook) {
  std::lock_guard<std::mutex> hold(g_hookLock);
  g_hook = std::move(hook);
}

int AlertRequest::cancelButton() const {
  for (int i = 0; i < buttonCount(); ++i)
    if (buttons[i] == "Cancel") return i;
  return -1;
}

short alertCode(int chosen, const AlertRequest &request) {
  if (chosen == 0 && request.cancelButton() >= 0) chosen = request.cancelButton() + 1;
  if (chosen == 1) return 1;
  if (chosen == 2) return 3;
  return request.buttonCount() == 3 ? 2 : 3;
}

}  // namespace zel::platform

extern "C" short wind_advise_impl(void *, const char *message, const char *explanation, const char *b1,
                                  const char *b2, const char *b3, char enable1, char enable2, char enable3) {
  using namespace zel::platform;
  if (!message) return 0;
  AlertRequest r;
  r.message = message;
  r.explanation = explanation ? explanation : "";
  r.buttons[0] = b1 && *b1 ? b1 : "OK";
  r.buttons[1] = b2 ? b2 : "";
  r.buttons[2] = b2 && *b2 && b3 ? b3 : "";
  r.enabled[0] = enable1 != 0;
  r.enabled[1] = enable2 != 0;
  r.enabled[2] = enable3 != 0;
  AlertHook hook = currentHook();
  return alertCode(hook ? hook(r) : showAlertWindow(r), r);
}
