// The rest of what the machine and the process are, for the platform's
// own system-information queries: uname, sysconf and /proc on Linux
// (sysinfo_linux.cpp); the part the program logs is in zel/host/sysinfo.h.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zel/host/sysinfo.h"

namespace zel::platform {

// The first three numbers of the release ("6.1.0-18" gives 6, 1, 0);
// missing ones are 0.
void releaseNumbers(const std::string &release, int &major, int &minor, int &patch);
long processId();
std::string hostName();
// The command line the process was started with (/proc/self/cmdline).
std::vector<std::string> arguments();
// The environment, each variable split at its first "=".
std::vector<std::pair<std::string, std::string>> environment();

}  // namespace zel::platform

namespace zel::platform {
// A release's three numbers as binary-coded decimal 0xMMmmpp ("10.15.7"
// gives 0x101507).
long packedVersion(const std::string &release);
}  // namespace zel::platform
