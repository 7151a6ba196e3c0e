// Runs the small X client that owns CLIPBOARD (tests/support/clipboard_owner)
// as "another program" for the lifetime of the object; ready once it owns
// the selection. Kinds: "text" <text>, "png" <file>, "both" <file> <text>.
#pragma once

#include <csignal>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace zel::test {

class ClipboardOwner {
 public:
  ClipboardOwner(const char *kind, const std::string &arg, const std::string &more = "") {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], 1);
      close(fds[0]);
      if (more.empty())
        execl(ZEL_CLIPBOARD_OWNER, ZEL_CLIPBOARD_OWNER, kind, arg.c_str(), (char *)nullptr);
      else
        execl(ZEL_CLIPBOARD_OWNER, ZEL_CLIPBOARD_OWNER, kind, arg.c_str(), more.c_str(), (char *)nullptr);
      _exit(127);
    }
    close(fds[1]);
    char line[16] = {};
    ready_ = pid_ > 0 && read(fds[0], line, 5) == 5 && std::string(line, 5) == "ready";
    close(fds[0]);
  }
  ~ClipboardOwner() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  ClipboardOwner(const ClipboardOwner &) = delete;
  ClipboardOwner &operator=(const ClipboardOwner &) = delete;
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

}  // namespace zel::test
