// What the toolkit takes from the platform layer above it: the alert that
// asks whether to save a window's changes, the end of a "no Cancel" request
// and the Option key. The platform layer hands its table over at program
// load (platform/uikit_links.cpp); until then the alert answers 0 (the
// window stays open), the request has nothing to end and Option reads as
// up.
#pragma once

#include "zel/zel_types.h"

namespace zel::uikit::links {

struct PlatformCalls {
  // Save, Cancel, Don't Save for the window: 1 save, 2 discard, 3 or 0 keep
  // the window open.
  short (*askToSave)(t_object *window, const char *prompt);
  // Ends a wind_nocancel request that no alert used.
  void (*clearNoCancel)(void);
  // Non-zero while Option is held.
  short (*optionKeyDown)(void);
};
// Answers the table it replaces (tests put it back).
const PlatformCalls *set_platform_calls(const PlatformCalls *calls);

short askToSave(t_object *window, const char *prompt);
void clearNoCancel();
bool optionKeyDown();

}  // namespace zel::uikit::links
