// Plug-in bundles on disk: a folder "<name>.zlo" holding
// "Contents/Info.plist" (an XML property list naming the executable) and the
// executable at "Contents/Linux/<CFBundleExecutable>", an ELF shared object.
// The loader reads the list, asks which processors the executable holds code
// for, loads it and finds its entry function. A loaded executable is never
// unloaded: the classes it registered point into its code. The application
// loads its audio framework the same way (never included by plug-ins or by
// zel/zel.h).
// Implemented in bundle_linux.cpp (ELF and dlopen); the list is read by
// kernel/sys/plist_expat.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zel::bundle {

// Executable architecture values as bundles report them.
constexpr int32_t kArchX86_64 = 0x01000007;
constexpr int32_t kArchArm64 = 0x0100000C;
constexpr int32_t kArchI386 = 0x00000007;
constexpr int32_t kArchArm = 0x0000000C;

// The architecture of the running program.
constexpr int32_t kHostArch = kArchX86_64;

struct Bundle {
  std::string folder;                        // the bundle folder's native path
  std::map<std::string, std::string> info;   // the list's top-level string values
  std::map<std::string, std::map<std::string, std::string>> dictionaries;  // its dictionaries' strings
  void *handle = nullptr;                    // the loaded executable
};

// Reads the bundle's information list; false when folder is no bundle (no
// readable "Contents/Info.plist").
bool open(const std::string &folder, Bundle &out);
// The native path of the executable; empty when the list names none.
std::string executablePath(const Bundle &b);
// The architectures the executable holds code for; empty when it is missing
// or is no ELF object.
std::vector<int32_t> architectures(const Bundle &b);
// Loads the executable; on failure error holds the system's reason.
bool load(Bundle &b, std::string &error);
// An exported function of the loaded executable, or null.
void *symbol(const Bundle &b, const char *name);

}  // namespace zel::bundle
