// Reading what a launched copy of Zel leaves behind: its log and files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zel::test::launch {

inline std::vector<std::string> linesOf(const std::filesystem::path &p) {
  std::ifstream in(p);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

inline std::string textOf(const std::filesystem::path &p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where the program keeps its log, below the HOME it was given.
inline std::filesystem::path logFileBelow(const std::filesystem::path &home) {
  return home / "data" / "Tarvo" / "Zel 8" / "Logs" / "Zel.log";
}

}  // namespace zel::test::launch
