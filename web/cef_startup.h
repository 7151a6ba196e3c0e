// The browser engine's life in the program: whether it is there, its one
// start-up (cache, log, proxy, debugging port), the quit hand-shake and its
// shut-down. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "web/common/engine_table.h"
#include "zel/zel.h"

extern "C" {

// True when the engine module loaded and a display is there (decided once).
bool zel_cef_isavailable(void);
// Starts the engine once: 0 on success or when started before, -1 when the
// engine is unavailable or its web context cannot be made.
int zel_cef_startup(void);
// Calls completion when no browser is open any more (at most a second on).
void zel_cef_preparetoquit(void (*completion)(void));
// Stops the engine once, after a start-up.
void zel_cef_shutdown(void);
// Readies the program's loop for the engine: installs the GLib pump on the
// message thread, once.
void zel_cef_init_nsapp(void);
// 1 inside a dispatched event, 0 outside.
int zel_cef_ishandlingevent(void);

// The debugging port the next start-up uses (0: none).
void cweb_setremotedebuggingport(int32_t port);
int32_t cweb_getremotedebuggingport(void);
// The proxy file's whole content, at most size - 1 bytes, always terminated.
void cweb_getproxyurlfromfile(char *buffer, long size);

}  // extern "C"

namespace zel::web {

// The paths start-up works with.
std::string getFrameworksFolder();
std::string getCEFFrameworkFolder();
std::string getCEFFrameworkBinary();
std::string getExtensionFolder();
std::string zel_cef_getprefspath();
std::string cweb_getproxypreffile();
std::string cacheFolder();
// The cache folder for a settings folder; for none, a private temporary
// folder of the process.
std::string cacheFolderIn(const std::string &prefs);
std::string logFile();

// The proxy text as WebKit takes it: the file's text without its line end,
// when that is a proxy URI (http, https, socks, socks4, socks4a, socks5,
// a host and an optional port); empty otherwise.
std::string proxyUriForEngine(const std::string &text);

// The engine table (the safe defaults until the module is loaded).
const ZelWebEngine &engine();

}  // namespace zel::web
