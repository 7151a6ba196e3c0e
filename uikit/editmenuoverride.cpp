// The switch that gives the edit menu's commands to a native panel while it
// shows (jdialog.h); the application's menus read it. Main thread only.
#include "uikit/jdialog.h"

namespace {

bool g_editMenuOverride = false;

}  // namespace

namespace zel::uikit::dialogs {

bool editMenuOverride() { return g_editMenuOverride; }

}  // namespace zel::uikit::dialogs

void interface_editmenuoverride_enable(long on) { g_editMenuOverride = on != 0; }
