// A temporary search path for the file-location benchmarks: folders of
// files with a mix of patcher, text and media suffixes, added to the search
// path recursively, and removed from disk at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zel/path.h"

namespace zel::bench {

struct SearchFolders {
  std::string root;
  SearchFolders(int folders, int filesPerFolder) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    root = mkdtemp(pattern.data());
    static const char *kSuffixes[] = {".zelpat", ".txt", ".wav", ".js"};
    for (int f = 0; f < folders; ++f) {
      const std::string folder = root + "/folder" + std::to_string(f);
      std::filesystem::create_directories(folder);
      for (int i = 0; i < filesPerFolder; ++i)
        std::ofstream(folder + "/item" + std::to_string(f * filesPerFolder + i) + kSuffixes[i % 4]) << "{}";
    }
  }
  // Call once the kernel's file formats exist.
  void addToSearchPath() const {
    short path = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(root.c_str(), &path, name) == 0) path_addpath(path, 1, 0);
  }
  ~SearchFolders() { std::filesystem::remove_all(root); }
};

}  // namespace zel::bench
