// Whether a window is setting its title now, which the toolkit's window
// object offers the rest of the program but not plug-ins (never included by
// plug-ins or by zel/zel.h): the application's menu updater reads it.
#pragma once

namespace zel::uikit::links {

// g_zel_inside_titleset: raised while a window sets its title.
bool insideTitleSet();

}  // namespace zel::uikit::links
