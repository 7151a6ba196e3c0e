// The snapshot classes of the window: the sidebar "snapshotwindow" (a
// small patcher holding one "snapshotlistview" box, shown through a patcher
// view whose owner is the sidebar), the pop-up box "toolbarsnapshotmenu"
// and the toolbar check box "toolbarautosavesnapshot". The editor's
// start-up calls the init functions. Message thread only.
#pragma once

#include "zel/zel_types.h"

// Registers "snapshotwindow" (nobox) and "snapshotlistview" (box).
void snapshotwindow_initclass(void);
void snapshotlistview_initclass(void);
void toolbarsnapshotmenu_initclass(void);
void toolbarautosavesnapshot_initclass(void);

namespace zel::patcherframe {

// The show-patcher-snapshots setting all sidebars share (on at start-up,
// never saved).
bool snapshots_showpatchersnapshots();
void snapshots_setshowpatchersnapshots(bool on);

// The pop-up the list's row menu goes through (jmenu_proxy_popup unless a
// test puts its own in); null restores the default.
using SnapshotMenuPopup = long (*)(long count, t_symbol **names, t_object *owner, long x, long y);
void snapshots_setmenupopup(SnapshotMenuPopup popup);

}  // namespace zel::patcherframe
