// Hidden parts of the plug-in bundle properties (classfilename.cpp).
#pragma once

namespace zel::classfilename {

// A version text read as "%d.%d.%d" reads it: parts that are missing or
// unreadable stay 0; numbers beyond an int saturate.
struct Version {
  int major = 0, minor = 0, patch = 0;
};
Version readVersion(const char *text);
// -1, 0 or 1 as a is older than, equal to or newer than b, part by part.
int compare(const Version &a, const Version &b);
// The program's own version.
Version programVersion();

}  // namespace zel::classfilename
