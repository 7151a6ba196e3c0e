// The modal alert under wind_advise_impl: what is asked, which button the
// user chose (1, 2 or 3 in the order given, or 0 when the alert went away
// unanswered), and the hook tests answer through so that they never block.
#pragma once

#include <functional>
#include <string>

namespace zel::platform {

struct AlertRequest {
  std::string message;
  std::string explanation;
  std::string buttons[3];  // empty: the button is left out
  bool enabled[3] = {true, true, true};
  int buttonCount() const { return buttons[2].empty() ? (buttons[1].empty() ? 1 : 2) : 3; }
  // The button Escape and closing the alert's window stand for: the one
  // labelled "Cancel", as the Mac's alerts have it; -1 when there is none.
  int cancelButton() const;
};

// Shows the alert in a JUCE AlertWindow and runs a modal loop until a button
// is pressed (main thread). The chosen button, 1 to 3.
int showAlertWindow(const AlertRequest &request);

// While set, alerts go to the hook instead of the screen; it answers the
// button (1 to 3). An empty function shows real alerts again.
using AlertHook = std::function<int(const AlertRequest &)>;
void setAlertHook(AlertHook hook);

// The code of a chosen button: 1 first, 3 second, 2 third; without a third
// button any answer but the first is 3. An alert that went away unanswered
// (Escape, its window closed) answers its Cancel button when it has one.
short alertCode(int chosen, const AlertRequest &request);

}  // namespace zel::platform
