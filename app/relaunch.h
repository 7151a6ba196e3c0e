// Relaunching the program: a request quits the application, and once its
// shut-down has run (preferences written) the program's own executable is
// started again in this process with the original arguments.
#pragma once

#include <functional>

namespace zel::app::relaunch {

// Marks the relaunch for after the shut-down (the platform's relaunch
// call asks the application to quit); 0.
long mark();
// Forgets the mark: the quit it came with was refused.
void cancel();
bool pending();
// After the shut-down: when a relaunch is pending, replaces the process by
// /proc/self/exe with argv (through the exec hook); returns only when there
// was nothing to do or the exec failed (-1).
int afterShutdown(char **argv);
// The exec call (execv by default); tests put their own.
using ExecHook = std::function<int(const char *path, char **argv)>;
void setExecHook(ExecHook hook);

}  // namespace zel::app::relaunch
