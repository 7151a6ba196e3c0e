// What the machine and the process are, for the system-information queries:
// uname, sysconf and /proc on Linux (sysinfo_linux.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel::platform {

struct SystemName {
  std::string system;   // "Linux"
  std::string release;  // "6.1.0-18-amd64"
  std::string machine;  // "x86_64"
};
SystemName systemName();
// The first three numbers of the release ("6.1.0-18" gives 6, 1, 0);
// missing ones are 0.
void releaseNumbers(const std::string &release, int &major, int &minor, int &patch);
int processorCount();
uint64_t physicalMemory();
// The process name as /proc/self/comm has it.
std::string processName();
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
