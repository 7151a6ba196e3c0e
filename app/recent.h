// Recent patchers and recent projects: the lists behind the recent menus,
// the application object's recent-item messages and the documentation
// browser's list. Nothing is kept in this system: adding records nothing,
// the stored file is read but its entries are not kept, saving writes
// nothing, so every query answers an empty list. recent_openfile opens a
// file by its type whatever the lists hold. Main thread.
#pragma once

#include "zel/recent.h"
#include "zel/zel.h"

struct _jmenu;
struct _jcommand;

extern "C" {

// The class-registration hook of "zel": "recentfile", "recentproject",
// "sendrecentlist", "sendrecentprojectlist".
void zelobj_register_recent(t_class *c);

}  // extern "C"

namespace zel::app::recent {
// Back to "never enumerated" (tests).
void reset();
}  // namespace zel::app::recent
