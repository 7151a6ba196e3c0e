// The argument-vector launcher of launch.h.
#include "uikit/launch.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

extern char **environ;

namespace zel::uikit {
namespace {

void reap(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

bool startsWithNoCase(const std::string &text, const char *prefix) {
  for (size_t i = 0; prefix[i]; ++i)
    if (i >= text.size() || std::tolower((unsigned char)text[i]) != prefix[i]) return false;
  return true;
}

}  // namespace

int launchProgram(const std::vector<std::string> &args) {
  if (args.empty() || args[0].empty()) return EINVAL;
  std::vector<char *> argv;
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (int err = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ)) return err;
  reap(pid);
  return 0;
}

bool isWebUrl(const std::string &url) {
  return (startsWithNoCase(url, "http://") && url.size() > 7) || (startsWithNoCase(url, "https://") && url.size() > 8);
}

int launchWebUrl(const std::string &url) {
  if (!isWebUrl(url)) return EINVAL;
  return launchProgram({"xdg-open", url});
}

int launchDocument(const std::string &path) {
  if (path.empty()) return EINVAL;
  return launchProgram({"xdg-open", path});
}

}  // namespace zel::uikit
