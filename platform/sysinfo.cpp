// The system-information queries over uname, sysconf and procfs
// (sysinfo_linux.cpp): versions, the process, its arguments as string
// objects and its environment as parsed atoms.
#include <cstring>
#include <vector>

#include "platform/cocoa_utils.h"
#include "platform/sysinfo_internal.h"
#include "zel/atom.h"
#include "zel/atom_text.h"
#include "zel/zelstring.h"
#include "zel/zellogger.h"
#include "zel/zel.h"

namespace {

// Answers the exported system queries by turning the platform layer's plain strings and numbers
// into symbols, atoms and containers. Nothing is cached here, so each call asks the platform layer
// again. Arguments stay whole as string objects, while environment values go through parseValue
// and become lists of atoms.
constexpr long kEnvironmentAtoms = 256;
constexpr long kWarnLevel = 3;
// Commas and semicolons are ordinary characters in a value.
constexpr long kValueFlags = cmdlex_nocomma | cmdlex_nosemi;

// Packs the two lowest decimal digits into one byte, tens in the high nibble: 15 gives 0x15.
// Higher digits are dropped, so 115 gives 0x15 as well.
long bcd(int value) { return (long)((value / 10 % 10) << 4 | (value % 10)); }

// The atoms of a value, at most kEnvironmentAtoms; a longer value keeps
// its first ones and says so in the log.
std::vector<t_atom> parseValue(const std::string &name, const std::string &value) {
  std::string text = mayquote(value.c_str());
  std::vector<char> token(ZEL_READATOM_BUFSIZE);
  std::vector<t_atom> atoms;
  char *cursor = text.data();
  t_atom_long pos = 0;
  t_atom a;
  while (readatom_flags(token.data(), &cursor, &pos, (t_atom_long)text.size(), &a, kValueFlags)) {
    // The limit is tested after a successful read, so a value of exactly 256 atoms is kept without
    // a warning; it is the 257th atom that logs and ends the loop.
    if ((long)atoms.size() == kEnvironmentAtoms) {
      zellogger_log(nullptr, kWarnLevel, "environment variable %s: value cut to its first %ld atoms", name.c_str(),
                    kEnvironmentAtoms);
      break;
    }
    atoms.push_back(a);
  }
  return atoms;
}

}  // namespace

namespace zel::platform {

long packedVersion(const std::string &release) {
  int major = 0, minor = 0, patch = 0;
  releaseNumbers(release, major, minor, patch);
  // Each number takes one byte, so release 6.1.0 gives 0x060100.
  return bcd(major) << 16 | bcd(minor) << 8 | bcd(patch);
}

}  // namespace zel::platform

extern "C" {

long cocoa_utils_get_sysv(void) { return zel::platform::packedVersion(zel::platform::systemName().release); }

void cocoa_utils_get_sysvers(t_atom_long *major, t_atom_long *minor, t_atom_long *patch) {
  int a = 0, b = 0, c = 0;
  zel::platform::releaseNumbers(zel::platform::systemName().release, a, b, c);
  // A caller may pass null for a number it does not want.
  if (major) *major = a;
  if (minor) *minor = b;
  if (patch) *patch = c;
}

t_symbol *cocoa_utils_get_systemversion(void) { return gensym(zel::platform::systemName().release.c_str()); }
long cocoa_utils_get_pid(void) { return zel::platform::processId(); }
t_symbol *cocoa_utils_get_processname(void) { return gensym(zel::platform::processName().c_str()); }
t_atom_long cocoa_utils_get_processorcount(void) { return zel::platform::processorCount(); }
t_atom_long cocoa_utils_get_physicalmemory(void) { return (t_atom_long)zel::platform::physicalMemory(); }
t_symbol *cocoa_utils_get_hostname(void) { return gensym(zel::platform::hostName().c_str()); }

t_atomarray *cocoa_utils_get_arguments(void) {
  const std::vector<std::string> args = zel::platform::arguments();
  // No readable command line answers null, not an empty array.
  if (args.empty()) return nullptr;
  std::vector<t_atom> atoms(args.size());
  for (size_t i = 0; i < args.size(); ++i) atom_setobj(&atoms[i], string_new(args[i].c_str()));
  t_atomarray *out = atomarray_new((long)atoms.size(), atoms.data());
  if (out) atomarray_flags(out, 1);
  return out;
}

t_dictionary *cocoa_utils_get_environment(void) {
  const auto variables = zel::platform::environment();
  // An empty environment and a failed allocation both answer null, so callers must test the
  // result.
  if (variables.empty()) return nullptr;
  t_dictionary *d = dictionary_new();
  if (!d) return nullptr;
  for (const auto &[name, value] : variables) {
    std::vector<t_atom> atoms = parseValue(name, value);
    dictionary_appendatoms(d, gensym(name.c_str()), (long)atoms.size(), atoms.data());
  }
  return d;
}

}  // extern "C"
