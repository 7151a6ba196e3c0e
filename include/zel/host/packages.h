// What the application asks of the package installer at quit, which
// plug-ins never see (never included by plug-ins or by zel/zel.h).
#pragma once

namespace zel::packages {

// Joins every backup thread still zipping an old package copy, posting a
// line a second while one runs. Main thread.
void waitForBackups();

}  // namespace zel::packages
