// A copy of Zel driven from outside: an Xvfb of the test's own and the
// program started on it with a HOME and XDG folders inside the test's
// folder, its build's resources beside it and its own start-up items.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/launch/launch_files.h"
#include "tests/support/program_settings.h"

namespace zel::test::launch {

// Generous: CI machines may have two cores and other tests running.
inline constexpr double kDeadline = 30.0;

inline bool waitFor(const std::function<bool()> &condition, double seconds = kDeadline) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// An Xvfb of the test's own; it tells its display number itself, so test
// processes started together never race for one.
class XServer {
 public:
  XServer() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1440x900x24", "-dpi", "96", "-nolisten",
             "tcp", static_cast<char *>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c = 0;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~XServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string &display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A copy of the program with the build's resources beside it, its own
// start-up items, and a HOME and XDG folders inside the test's folder. Its
// settings count the start-up tour as shown unless the test asks for it.
class Program {
 public:
  Program(const std::filesystem::path &root, bool quitItem, bool startupTour = false) : root_(root) {
    const std::filesystem::path built = std::filesystem::path(ZEL_PROGRAM).parent_path();
    std::filesystem::create_directories(root_ / "bin");
    std::filesystem::copy_file(ZEL_PROGRAM, root_ / "bin" / "Zel", std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy(built / "resources", root_ / "bin" / "resources",
             std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    const std::filesystem::path init = root_ / "bin" / "resources" / "init";
    std::filesystem::remove_all(init);
    std::filesystem::create_directories(init);
    if (quitItem) std::ofstream(init / "quit.txt") << "zel quit;\n";
    std::filesystem::create_directories(home());
    if (!startupTour) zel::test::writeStartupTourShown(home() / "data");
    std::filesystem::create_directories(root_ / "run");
    chmod((root_ / "run").c_str(), 0700);
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void start(const std::vector<std::string> &args) {
    pid_ = fork();
    if (pid_ == 0) {
      setenv("HOME", home().c_str(), 1);
      setenv("XDG_DATA_HOME", (home() / "data").c_str(), 1);
      setenv("XDG_CONFIG_HOME", (home() / "config").c_str(), 1);
      setenv("XDG_CACHE_HOME", (home() / "cache").c_str(), 1);
      setenv("XDG_RUNTIME_DIR", (root_ / "run").c_str(), 1);
      setenv("TMPDIR", root_.c_str(), 1);
      unsetenv("ZEL_LOGGING");
      if (!freopen((root_ / "stderr.txt").c_str(), "w", stderr)) _exit(126);
      std::vector<std::string> words = {(root_ / "bin" / "Zel").string()};
      words.insert(words.end(), args.begin(), args.end());
      std::vector<char *> argv;
      for (auto &w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }

  // The exit status once the program has ended; -1 if it has not by the
  // deadline (it is then killed).
  int exitStatus(double seconds = kDeadline) {
    int status = 0;
    const bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, seconds);
    if (!ended) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string log() const {
    std::string text;
    for (const auto &l : linesOf(zel::test::launch::logFileBelow(home()))) text += l + "\n";
    return text;
  }
  std::string err() const { return textOf(root_ / "stderr.txt"); }
  std::filesystem::path home() const { return root_ / "home"; }
  // True while the program has not ended.
  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
  }
  // Sends the running program a signal.
  void signal(int number) const {
    if (pid_ > 0) kill(pid_, number);
  }

 private:
  std::filesystem::path root_;
  pid_t pid_ = -1;
};


// How often the program printed a line of exactly this text (its log keeps
// a printed line as its text alone).
inline int printedLines(const Program &zel, const std::string &text) {
  const std::string log = zel.log(), tail = "] " + text + "\n";
  int n = 0;
  for (size_t at = log.find(tail); at != std::string::npos; at = log.find(tail, at + 1))
    if (at > 0 && log[at - 1] != '[') ++n;
  return n;
}

}  // namespace zel::test::launch
