// The class set-up of the inter-process connection "ipcwrapper" and the URL
// request "jurl", which the platform layer offers the rest of the program
// but not plug-ins (never included by plug-ins or by zel/zel.h).
#pragma once

extern "C" {
// Registers both classes in the "nobox" name space; a second call does nothing.
void jipcwrapper_initclass(void);
}
