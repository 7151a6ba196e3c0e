// Processes: launching with an argument string split into separate words
// (never a shell command line), asking after them, finding them by
// executable. Platform calls are behind sysprocess_internal.h.

#include "kernel/sys/sysprocess_internal.h"

#include <cstring>

#include "kernel/sys/fileutil_internal.h"
#include "zel/path.h"
#include "zel/post.h"
#include "zel/sysmem.h"

namespace zel::sysprocess {
namespace {

// A word of the splitter: "\ " stands for a blank inside it.
std::string unescaped(const char *from, const char *to) {
  std::string word;
  for (const char *p = from; p < to; ++p) {
    if (*p == '\\' && p + 1 < to && p[1] == ' ') continue;
    word += *p;
  }
  return word;
}

// A native path text: other path forms are conformed, a native one kept.
std::string nativeOf(const char *path) {
  char native[MAX_PATH_CHARS];
  if (path_nameconform(path, native, PATH_STYLE_NATIVE, PATH_TYPE_NATIVE) == 0 && native[0]) return native;
  return path;
}

// The executable a bundle names, or "" when the folder is no bundle or
// names one outside its Contents/Linux folder.
std::string bundleExecutable(const std::string &bundle) {
  std::string name = fileutil::bundleString(bundle, "CFBundleExecutable");
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return "";
  return bundle + "/Contents/Linux/" + name;
}

}  // namespace

bool splitArguments(const char *text, std::vector<std::string> *words) {
  if (!text) return true;
  const char *start = text;
  bool afterBackslash = false, quoted = false;
  for (const char *p = text;; ++p) {
    if (*p && words->size() >= kMaxWords) return false;
    char c = *p;
    if (!c || (c == ' ' && !afterBackslash && !quoted)) {
      if (p > start) words->push_back(unescaped(start, p));
      if (!c) return true;
      start = p + 1;
    } else if (c == '"' && !afterBackslash) {
      if (quoted && p > start) words->emplace_back(start, p);
      quoted = !quoted;
      start = p + 1;
    }
    afterBackslash = c == '\\';
  }
}

// The executable of a path and whether it came from a bundle; "" when the
// path names nothing.
std::string executableFor(const char *path, bool *bundle) {
  *bundle = false;
  if (!path || !*path) return "";
  std::string native = nativeOf(path);
  fileutil::Kind kind = fileutil::kindOf(native);
  if (kind == fileutil::Kind::None) return "";
  if (kind == fileutil::Kind::Folder) {
    std::string exe = bundleExecutable(native);
    if (!exe.empty()) {
      *bundle = true;
      return exe;
    }
    // A folder naming an unusable executable is no program at all.
    if (!fileutil::bundleString(native, "CFBundleExecutable").empty()) return "";
  }
  return native;
}

}  // namespace zel::sysprocess

using namespace zel::sysprocess;

extern "C" {

long sysprocess_execpath(const char *path, char *text) {
  if (!text) return 0;
  bool bundle = false;
  std::string exe = executableFor(path, &bundle);
  if (exe.size() >= SYSPROCESS_PATH_CHARS) exe.clear();
  std::memcpy(text, exe.c_str(), exe.size() + 1);
  return exe.empty() ? 0 : bundle;
}

long sysprocess_launch_withflags(const char *path, const char *args, long) {
  char exe[SYSPROCESS_PATH_CHARS];
  sysprocess_execpath(path, exe);
  if (!exe[0]) return 0;
  std::vector<std::string> argv{exe};
  std::vector<std::string> words;
  if (!splitArguments(args, &words)) post("sysprocess_launch: too many arguments, skipping %s\n", args);
  argv.insert(argv.end(), words.begin(), words.end());
  return spawn(exe, argv);
}

long sysprocess_launch(const char *path, const char *args) { return sysprocess_launch_withflags(path, args, 0); }

long sysprocess_getid(const char *path) {
  char exe[SYSPROCESS_PATH_CHARS];
  sysprocess_execpath(path, exe);
  if (!exe[0]) return 0;
  // The system names a process's executable with every link resolved.
  std::string wanted = resolved(exe);
  if (wanted.empty()) return 0;
  for (long id : processIds())
    if (executableOf(id) == wanted) return id;
  return 0;
}

long sysprocess_getcurrentid(void) { return currentId(); }

long sysprocess_getpath(long pid, char **text) {
  if (!text) return -1;
  *text = nullptr;
  std::string exe = executableOf(pid);
  if (exe.empty()) return -1;
  auto *block = static_cast<char *>(sysmem_newptr((t_ptr_size)exe.size() + 1));
  if (!block) return -1;
  std::memcpy(block, exe.c_str(), exe.size() + 1);
  *text = block;
  return 0;
}

long sysprocess_isrunning_with_returnvalue(long pid, int *status) {
  return probe(pid, status) == Probe::Running ? 1 : 0;
}

long sysprocess_isrunning(long pid) { return sysprocess_isrunning_with_returnvalue(pid, nullptr); }

long sysprocess_kill(long pid) { return killAndReap(pid) ? 0 : -1; }

long sysprocess_activate(long pid) { return exists(pid) ? 0 : -1; }

long sysprocess_isfront(void) { return 0; }

long sysprocess_fitsarch(long pid) {
  std::string exe = executableOf(pid);
  return !exe.empty() && is64BitExecutable(exe);
}

}  // extern "C"
