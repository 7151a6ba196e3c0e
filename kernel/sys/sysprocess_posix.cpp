// Process calls on POSIX: posix_spawn with an argument vector (the child
// starts with an empty signal mask), waitpid without blocking, kill.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "kernel/sys/sysprocess_internal.h"

extern char **environ;

namespace zel::sysprocess {
namespace {

// Ids of 0 or less name process groups or every process to kill and
// waitpid; such ids never reach them.
bool valid(long pid) { return pid > 0 && pid <= INT_MAX; }

}  // namespace

long spawn(const std::string &program, const std::vector<std::string> &argv) {
  std::vector<char *> args;
  args.reserve(argv.size() + 1);
  for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return -1;
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? (long)pid : -1;
}

Probe probe(long pid, int *status) {
  if (!valid(pid)) return Probe::Gone;
  if (kill((pid_t)pid, 0) != 0 && errno == ESRCH) return Probe::Gone;
  int st = 0;
  pid_t got = waitpid((pid_t)pid, &st, WNOHANG);
  if (got == 0 || (got < 0 && errno == ECHILD)) return Probe::Running;
  if (got == (pid_t)pid && status) *status = st;
  return Probe::Reaped;
}

bool killAndReap(long pid) {
  if (!valid(pid)) return false;
  kill((pid_t)pid, SIGKILL);
  return waitpid((pid_t)pid, nullptr, WNOHANG) == (pid_t)pid;
}

bool exists(long pid) { return valid(pid) && (kill((pid_t)pid, 0) == 0 || errno == EPERM); }

long currentId() { return (long)getpid(); }

}  // namespace zel::sysprocess
