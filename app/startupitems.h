// Start-up items: the application's "init" and "extensions" folders and the
// same-named subfolders of every package.
#pragma once

#include "zel/zel.h"

extern "C" {

// Loads every start-up item of the named folder of the program's own
// support or application folder (never one found on the search path).
void startup_load(const char *folder);
// Loads the files directly in the named subfolder of every package, in
// package order: documents as start-up files, plug-in bundles as plug-ins.
void startup_load_from_packages(const char *folder);

}  // extern "C"

namespace zel::app {
// Loads one start-up item: a document ("JSON", "TEXT", "zelb") as a
// start-up file, a plug-in bundle ("iLaX") as a plug-in; anything else is
// left alone.
void loadStartupItem(const char *name, short path, t_fourcc type);
// Loads the start-up items directly in one package folder (not its subfolders).
void loadPackageFolder(short folder);
}  // namespace zel::app
