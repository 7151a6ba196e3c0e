// JUCE's own X connection buffers requests until it next reads events, so
// a selection it took or a window request it made may sit unsent; the
// platform services that other clients (or our own connections) must see
// at once send it on.
#pragma once

namespace zel::platform {
// Sends JUCE's buffered X requests (nothing before JUCE's display exists).
void flushToolkitDisplay();
}  // namespace zel::platform
