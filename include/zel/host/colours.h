// What the application hands the theme colours at start-up (never included
// by plug-ins or by zel/zel.h). Main thread only.
#pragma once

namespace zel {

// The launch arguments joined by blanks, or null: the "followtrelotheme"
// preference loads the host's theme when they ask for it. The text is
// copied.
void colours_setlaunchtext(const char *text);

}  // namespace zel
