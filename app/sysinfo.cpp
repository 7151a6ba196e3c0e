// The exported system-information queries, over the platform layer, and the
// start-up's log lines about the machine. Linux never runs translated, so
// there is no Rosetta line.

#include "app/sysinfo_internal.h"

#include <cstdio>
#include <mutex>

#include "platform/cocoa_utils.h"
#include "zel/host/sysinfo.h"
#include "zel/host/files.h"
#include "zel/sysinfo.h"
#include "zel/zel.h"

namespace {

// Answers queries about the machine and the process by forwarding them to the platform layer and
// converting the results to the exported types. The system version text is the exception: it is
// composed here in one static buffer, and sysinfo_init uses that same query for its first log line
// while reading its other figures straight from the platform layer.
constexpr long kInfoLevel = 2;
constexpr size_t kVersionTextSize = 512;

char g_versionText[kVersionTextSize];
std::mutex g_versionLock;

}  // namespace

extern "C" {

// The pointer stays valid, but the next call rewrites the text behind it, so a caller that keeps
// the text must copy it. Release "6.1.0" on machine "x86_64" gives "Linux 6.1.0 x86_64"; text
// beyond 511 bytes is cut.
const char *sysinfo_getosversionstring(void) {
  zel::platform::SystemName n = zel::platform::systemName();
  std::lock_guard<std::mutex> hold(g_versionLock);
  std::snprintf(g_versionText, sizeof g_versionText, "Linux %s %s", n.release.c_str(), n.machine.c_str());
  return g_versionText;
}

void sysinfo_getosversion(long *major, long *minor, long *bugfix) {
  // The platform call writes t_atom_long values, so they pass through locals before narrowing to
  // long. A caller may pass null for a part it does not want.
  t_atom_long a = 0, b = 0, c = 0;
  cocoa_utils_get_sysvers(&a, &b, &c);
  if (major) *major = (long)a;
  if (minor) *minor = (long)b;
  if (bugfix) *bugfix = (long)c;
}

void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *bugfix) { sysinfo_getosversion(major, minor, bugfix); }

long sysinfo_gestalt_get_sysv(void) { return cocoa_utils_get_sysv(); }
t_symbol *sysinfo_gestalt_get_systemversion(void) { return cocoa_utils_get_systemversion(); }
long sysinfo_gestalt_get_processorcount(void) { return (long)cocoa_utils_get_processorcount(); }
t_atom_ulong sysinfo_gestalt_get_physicalmemory(void) { return (t_atom_ulong)cocoa_utils_get_physicalmemory(); }
t_symbol *sysinfo_gestalt_get_processname(void) { return cocoa_utils_get_processname(); }
long sysinfo_gestalt_get_pid(void) { return cocoa_utils_get_pid(); }
t_symbol *sysinfo_gestalt_get_hostname(void) { return cocoa_utils_get_hostname(); }
t_atomarray *sysinfo_gestalt_get_arguments(void) { return cocoa_utils_get_arguments(); }
t_dictionary *sysinfo_gestalt_get_environment(void) { return cocoa_utils_get_environment(); }

t_symbol *sysinfo_getappname(void) { return gensym(zel::files::path_getappname()); }
const char *sysinfo_getarchitecture(void) { return "x64"; }

void sysinfo_init(void) {
  zellogger_log(nullptr, kInfoLevel, "Running on %s", sysinfo_getosversionstring());
  zellogger_log(nullptr, kInfoLevel, "Processor count: %d", zel::platform::processorCount());
  zellogger_log(nullptr, kInfoLevel, "System memory: %llu", (unsigned long long)zel::platform::physicalMemory());
  zellogger_log(nullptr, kInfoLevel, "Process name: %s", zel::platform::processName().c_str());
}

}  // extern "C"
