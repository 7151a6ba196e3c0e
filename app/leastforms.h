// The start-up and shut-down steps whose owners are not built yet, each in
// its least form, one file per owning subsystem (leastforms_<owner>.cpp):
// the change that builds an owner deletes its file and its lines here. The
// least forms do nothing unless noted in their file.
#pragma once

#include "tools/font/fontpanel.h"  // fontpanel_refresh, fontpanel_shutdown
#include "tools/unibrowser.h"  // unibrowser_initclass, unibrowser_communicator_shutdown
#include "zel/zel.h"

extern "C" {

// ---- UI toolkit (leastforms_uikit.cpp)
void jwind_close_temporaries(void);   // hides the temporary windows

// ---- patcher view: patcherview_uninitjuce is the view's own (zel/patcherview.h)

// ---- patcher editing (jpatcher_api_init.cpp)
void jpatcher_api_init(void);


// ---- stores (content/stores)
void snippet_init(void);
void prototype_init5(void);

}  // extern "C"
