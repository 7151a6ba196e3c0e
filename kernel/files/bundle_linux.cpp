// Plug-in bundles on Linux: the executable is an ELF shared object, its
// processor read from the ELF header and loaded with dlopen.

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include <cstring>

#include "kernel/files/bundle_internal.h"
#include "kernel/sys/plist_internal.h"

namespace zel::bundle {
namespace {

int32_t archOfMachine(uint16_t machine) {
  switch (machine) {
    case EM_X86_64: return kArchX86_64;
    case EM_AARCH64: return kArchArm64;
    case EM_386: return kArchI386;
    case EM_ARM: return kArchArm;
    default: return 0;
  }
}

}  // namespace

bool open(const std::string &folder, Bundle &out) {
  zel::plist::List list;
  if (!zel::plist::readFile(folder + "/Contents/Info.plist", list)) return false;
  out.folder = folder;
  out.info = std::move(list.strings);
  out.dictionaries = std::move(list.dictionaries);
  out.handle = nullptr;
  return true;
}

std::string executablePath(const Bundle &b) {
  auto it = b.info.find("CFBundleExecutable");
  if (it == b.info.end()) return {};
  const std::string &name = it->second;
  // The executable lives inside the bundle; a name that leads elsewhere is none.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  const std::string path = b.folder + "/Contents/Linux/" + name;
  // Nor may a link lead out of it: the path is taken as it resolves.
  char resolved[PATH_MAX], folder[PATH_MAX];
  if (!::realpath(path.c_str(), resolved)) return errno == ENOENT ? path : std::string();
  if (!::realpath(b.folder.c_str(), folder)) return {};
  const std::string inside = std::string(folder) + "/";
  if (std::strncmp(resolved, inside.c_str(), inside.size()) != 0) return {};
  return resolved;
}

std::vector<int32_t> architectures(const Bundle &b) {
  std::string path = executablePath(b);
  if (path.empty()) return {};
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  unsigned char ident[EI_NIDENT + 4] = {};
  ssize_t n = ::pread(fd, ident, sizeof ident, 0);
  ::close(fd);
  if (n < (ssize_t)sizeof ident || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return {};
  // e_type and e_machine follow the identification bytes in both classes.
  bool little = ident[EI_DATA] == ELFDATA2LSB;
  if (!little && ident[EI_DATA] != ELFDATA2MSB) return {};
  const unsigned char *m = ident + EI_NIDENT + 2;
  uint16_t machine = little ? (uint16_t)(m[0] | m[1] << 8) : (uint16_t)(m[0] << 8 | m[1]);
  int32_t arch = archOfMachine(machine);
  if (!arch) return {};
  return {arch};
}

bool load(Bundle &b, std::string &error) {
  std::string path = executablePath(b);
  if (path.empty()) {
    error = "the bundle names no executable";
    return false;
  }
  dlerror();
  void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char *why = dlerror();
    error = why ? why : "unknown error";
    return false;
  }
  b.handle = handle;
  return true;
}

void *symbol(const Bundle &b, const char *name) {
  if (!b.handle || !name) return nullptr;
  return dlsym(b.handle, name);
}

}  // namespace zel::bundle
