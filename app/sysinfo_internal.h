// The start-up's description of the machine.
#pragma once

extern "C" {
// Logs "Running on %s", "Processor count: %d", "System memory: %llu" and
// "Process name: %s" at info level.
void sysinfo_init(void);
}
