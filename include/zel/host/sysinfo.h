// What the machine and the process are, as the platform layer offers it to
// the rest of the program but not plug-ins (never included by plug-ins or
// by zel/zel.h): the system's name, the processors, the memory and the
// process name, which the application logs at start-up.
#pragma once

#include <cstdint>
#include <string>

namespace zel::platform {

struct SystemName {
  std::string system;   // "Linux"
  std::string release;  // "6.1.0-18-amd64"
  std::string machine;  // "x86_64"
};
SystemName systemName();
int processorCount();
uint64_t physicalMemory();
// The process name as /proc/self/comm has it.
std::string processName();

}  // namespace zel::platform
