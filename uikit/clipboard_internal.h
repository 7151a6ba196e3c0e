// The X11 side of the clipboard layer: who owns CLIPBOARD, counted through
// XFixes selection-owner notifications on a connection of the toolkit's own.
#pragma once

#include <cstdint>

namespace zel::uikit::clipboard {

// Owner changes of CLIPBOARD seen so far (0 without a display or XFixes).
int64_t ownerChangeCount();
// Waits until the server has sent every notification so far.
void syncOwnerNotifications();
// True when a window of this program owns CLIPBOARD, as far as the
// notifications read by the last ownerChangeCount tell.
bool ownedByThisProgram();
// True when some client owns CLIPBOARD now (true as well when that cannot
// be told).
bool clipboardHasOwner();

}  // namespace zel::uikit::clipboard
