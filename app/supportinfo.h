// The support report of "zel" and the small start-up hooks beside it
// (supportinfo.cpp).
#pragma once

#include "zel/zel.h"
#include "zel/zeldebug.h"

extern "C" {

// Class-registration hook of "zel": makes the support dictionary (bound to
// "#zel:supportinfo") and adds "copysupportinfotoclipboard" and
// "getsupportinfo".
void zelobj_register_zelgui(t_class *c);
// Posts "<file>: non-factory external" for each plug-in below the folder
// whose bundle does not say "trvfactoryexternal" "yes".
void zel_reportnonfactoryexternals_infolder(short path);
// The box class "onecopy" (no methods) and its constructor and destructor.
void onecopy_init(void);
void *onecopy_new(void);
void onecopy_free(t_object *x);
// Does nothing.
void zelupdatechecker_init(void);

}  // extern "C"
