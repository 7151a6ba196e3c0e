// The kernel steps the application's start-up and shut-down call itself
// (never included by plug-ins or by zel/zel.h).
#pragma once

// Registers the class "toolfile"; later calls do nothing.
void toolfile_initclass();
// Shuts the object model's services down at quit.
void obex_shutdown(void);
