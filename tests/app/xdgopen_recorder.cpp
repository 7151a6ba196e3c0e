/*
 * Puts a script named xdg-open first on the PATH, so that programs started by the test find it in
 * place of the real one. Each call leaves a file with one argument per line, which calls() reads
 * back; the destructor restores the PATH.
 */
#include "tests/app/xdgopen_recorder.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace zel::test {

XdgOpenRecorder::XdgOpenRecorder() {
  // The process number keeps calls apart. The file is renamed only when complete, so a reader
  // never takes half a call.
  const std::string script =
      "#!/bin/sh\n"
      "f=\"$(dirname \"$0\")/call.$$\"\n"
      "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$f.tmp\"; done\n"
      "mv \"$f.tmp\" \"$f\"\n";
  folder_.write("xdg-open", script);
  chmod(folder_.file("xdg-open").c_str(), 0755);
  const char *old = std::getenv("PATH");
  oldPath_ = old ? old : "";
  setenv("PATH", (folder_.path() + ":" + oldPath_).c_str(), 1);
}

XdgOpenRecorder::~XdgOpenRecorder() { setenv("PATH", oldPath_.c_str(), 1); }

std::vector<std::vector<std::string>> XdgOpenRecorder::calls(size_t expected) {
  std::vector<std::vector<std::string>> out;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  do {
    // Each round reads the folder afresh, so a call is not listed twice. After two seconds
    // whatever was found is returned, even if fewer than expected.
    out.clear();
    for (const auto &entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("call.", 0) != 0 || name.find(".tmp") != std::string::npos) continue;
      std::ifstream in(folder_.file(name));
      std::vector<std::string> args;
      for (std::string line; std::getline(in, line);) args.push_back(line);
      out.push_back(args);
    }
    if (out.size() >= expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return out;
}

}  // namespace zel::test
