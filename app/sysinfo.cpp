// The exported system-information queries, over the platform layer, and the
// start-up's log lines about the machine. Linux never runs translated, so
// there is no Rosetta line.

#include "app/sysinfo_internal.h"

#include <cstdio>
#include <mutex>

#include "platform/sysinfo_internal.h"
#include "zel/host/files.h"
#include "zel/sysinfo.h"
#include "zel/zel.h"

namespace {

constexpr long kInfoLevel = 2;
constexpr size_t kVersionTextSize = 512;

char g_versionText[kVersionTextSize];
std::mutex g_versionLock;

long bcd(int value) { return (long)((value / 10 % 10) << 4 | (value % 10)); }

}  // namespace

extern "C" {

const char *sysinfo_getosversionstring(void) {
  zel::platform::SystemName n = zel::platform::systemName();
  std::lock_guard<std::mutex> hold(g_versionLock);
  std::snprintf(g_versionText, sizeof g_versionText, "Linux %s %s", n.release.c_str(), n.machine.c_str());
  return g_versionText;
}

void sysinfo_getosversion(long *major, long *minor, long *bugfix) {
  int a = 0, b = 0, c = 0;
  zel::platform::releaseNumbers(zel::platform::systemName().release, a, b, c);
  if (major) *major = a;
  if (minor) *minor = b;
  if (bugfix) *bugfix = c;
}

void sysinfo_gestalt_get_sysvers(long *major, long *minor, long *bugfix) { sysinfo_getosversion(major, minor, bugfix); }

long sysinfo_gestalt_get_sysv(void) {
  long a = 0, b = 0, c = 0;
  sysinfo_getosversion(&a, &b, &c);
  return bcd((int)a) << 16 | bcd((int)b) << 8 | bcd((int)c);
}

t_symbol *sysinfo_gestalt_get_systemversion(void) { return gensym(zel::platform::systemName().release.c_str()); }
long sysinfo_gestalt_get_processorcount(void) { return zel::platform::processorCount(); }
t_atom_ulong sysinfo_gestalt_get_physicalmemory(void) { return zel::platform::physicalMemory(); }
t_symbol *sysinfo_gestalt_get_processname(void) { return gensym(zel::platform::processName().c_str()); }
long sysinfo_gestalt_get_pid(void) { return zel::platform::processId(); }
t_symbol *sysinfo_gestalt_get_hostname(void) { return gensym(zel::platform::hostName().c_str()); }

t_atomarray *sysinfo_gestalt_get_arguments(void) {
  std::vector<std::string> args = zel::platform::arguments();
  if (args.empty()) return nullptr;
  std::vector<t_atom> atoms(args.size());
  for (size_t i = 0; i < args.size(); ++i) atom_setsym(&atoms[i], gensym(args[i].c_str()));
  return atomarray_new((long)atoms.size(), atoms.data());
}

t_dictionary *sysinfo_gestalt_get_environment(void) {
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  for (const auto &[name, value] : zel::platform::environment())
    dictionary_appendsym(d, gensym(name.c_str()), gensym(value.c_str()));
  return d;
}

t_symbol *sysinfo_getappname(void) { return gensym(zel::files::path_getappname()); }
const char *sysinfo_getarchitecture(void) { return "x64"; }

void sysinfo_init(void) {
  zellogger_log(nullptr, kInfoLevel, "Running on %s", sysinfo_getosversionstring());
  zellogger_log(nullptr, kInfoLevel, "Processor count: %d", zel::platform::processorCount());
  zellogger_log(nullptr, kInfoLevel, "System memory: %llu", (unsigned long long)zel::platform::physicalMemory());
  zellogger_log(nullptr, kInfoLevel, "Process name: %s", zel::platform::processName().c_str());
}

}  // extern "C"
