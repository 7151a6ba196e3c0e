// The folder a file of the interface definitions is read from: the
// application's translation knows whether the file has a translated copy
// and hands its look-up over at program load (app/translation.cpp). Until
// then no folder is found.
#pragma once

namespace zel::stores {

struct AppCalls {
  // 0 with the folder holding the named file, non-zero when there is none.
  short (*interfaceFolderOf)(const char *name, short *path);
};
// Answers the table it replaces (tests put it back).
const AppCalls *set_app_calls(const AppCalls *calls);

short interfaceFolderOf(const char *name, short *path);

}  // namespace zel::stores
