// The X server's side of the pointer, over a connection of the test's own
// (kept out of the test files: X11's macros clash with JUCE's names).
#pragma once

namespace zel::test {

// Whether the cursor image the server shows now has any pixel that is not
// fully clear.
bool xCursorVisible();

}  // namespace zel::test
