// What the toolkit takes from the platform layer above it: the alert that
// asks whether to save a window's changes, the end of a "no Cancel" request
// and the Option key. The platform layer sets each when the library loads;
// unset, the alert answers 0 (the window stays open), the request has
// nothing to end and Option reads as up.
#pragma once

#include "zel/zel_types.h"

namespace zel::uikit::links {

// Save, Cancel, Don't Save for the window: 1 save, 2 discard, 3 or 0 keep
// the window open.
using SaveQuestion = short (*)(t_object *window, const char *prompt);
void setSaveQuestion(SaveQuestion ask);
short askToSave(t_object *window, const char *prompt);

// Ends a wind_nocancel request that no alert used.
void setNoCancelClear(void (*clear)(void));
void clearNoCancel();

// Non-zero while Option is held.
void setOptionKeyQuery(short (*down)(void));
bool optionKeyDown();

}  // namespace zel::uikit::links
