// The folder a file of the interface definitions is read from: the
// application's translation knows whether the file has a translated copy,
// and sets the look-up when the library loads. Unset, no folder is found.
#pragma once

namespace zel::stores {

// 0 with the folder holding the named file, non-zero when there is none.
using InterfaceFolderLookup = short (*)(const char *name, short *path);
void setInterfaceFolderLookup(InterfaceFolderLookup lookup);
short interfaceFolderOf(const char *name, short *path);

}  // namespace zel::stores
