// The path system's hot paths: converting texts, normalising, the text of a
// path id, and finding a folder among many in the path table.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/files/files_testing.h"
#include "kernel/files/path_internal.h"
#include "kernel/files/platform_internal.h"
#include "zel/path.h"

namespace {

// A temporary world of folders, with HOME pointing into it.
class World {
 public:
  // The folders, the environment variables and the executable path are in place before the path
  // system is reset and started, so start-up runs against the temporary tree. The numbered folders
  // are registered last, because path_frompathname needs a started system.
  explicit World(int folders) {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zel-pathbench-XXXXXX";
    root_ = std::filesystem::canonical(mkdtemp(pattern)).string();
    std::filesystem::create_directories(root_ + "/app");
    std::filesystem::create_directories(root_ + "/home");
    setenv("HOME", (root_ + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root_ + "/home/.local/share").c_str(), 1);
    zel::files::platform::setExecutablePathForTest(root_ + "/app/Zel");
    zel::files::path_reset_for_tests();
    path_initappname();
    path_getappfileref();
    path_init();
    for (int i = 0; i < folders; ++i) {
      const std::string dir = root_ + "/f/" + std::to_string(i);
      std::filesystem::create_directories(dir);
      short id = 0;
      char name[MAX_PATH_CHARS];
      path_frompathname(dir.c_str(), &id, name);
      last_ = id;
    }
  }
  ~World() {
    zel::files::path_reset_for_tests();
    std::filesystem::remove_all(root_);
  }
  const std::string &root() const { return root_; }
  // The id of the folder registered last: World(1) gives that of /f/0, and World(0) leaves it at
  // 0.
  short last() const { return last_; }

 private:
  std::string root_;
  short last_ = 0;
};

void BM_Nameconform(benchmark::State &state, const char *text, long style, long type) {
  char out[MAX_PATH_CHARS];
  for (auto _ : state) {
    path_nameconform(text, out, style, type);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK_CAPTURE(BM_Nameconform, absolute_to_boot,
                  "Root:/usr/share/zel/patchers/examples/synth.zlo", 0, 3);
BENCHMARK_CAPTURE(BM_Nameconform, boot_to_absolute, "/usr/share/zel/patchers/examples/synth.zlo", 0, 1);
BENCHMARK_CAPTURE(BM_Nameconform, native_shortcut, "/usr/share/zel/patchers/examples/synth.zlo", 1, 5);
BENCHMARK_CAPTURE(BM_Nameconform, colon_style, "Root:/usr/share/zel/patchers/synth.zlo", 2, 0);

void BM_NameconformToSupportFolder(benchmark::State &state) {
  World world(0);
  // Joined before the loop, so that building the string is not timed. The file it names is not
  // created.
  const std::string text = "Root:" + world.root() + "/app/patchers/x.json";
  char out[MAX_PATH_CHARS];
  for (auto _ : state) {
    path_nameconform(text.c_str(), out, 0, 4);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_NameconformToSupportFolder);

void BM_Normalize(benchmark::State &state) {
  char buf[MAX_PATH_CHARS];
  for (auto _ : state) {
    // path_normalize works in place, so the text, with its two "." and two ".." parts, is copied
    // afresh each round. Without the copy, later rounds would get text that is already normalised.
    std::strcpy(buf, "HD:/a/./b/../c/d/./e/../f.txt");
    path_normalize(buf, '/');
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_Normalize);

void BM_TopathnameOfAFile(benchmark::State &state) {
  World world(1);
  // World(1) has already made this folder, which create_directories accepts. The temporary stream
  // below closes at the end of its statement, so the file is complete before timing starts.
  std::filesystem::create_directories(world.root() + "/f/0");
  { std::ofstream(world.root() + "/f/0/file.txt") << "x"; }
  char out[MAX_PATH_CHARS];
  for (auto _ : state) {
    path_topathname(world.last(), "file.txt", out);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_TopathnameOfAFile);

// Finding a known folder by its text among n registered ones.
void BM_FrompathnameAmong(benchmark::State &state) {
  // Registering the folders happens outside the timed loop. The folder looked up is /f/0, the
  // first one registered, and its text carries the "Root:" prefix that the registered texts
  // lacked.
  World world(static_cast<int>(state.range(0)));
  const std::string text = "Root:" + world.root() + "/f/0";
  short id = 0;
  char name[MAX_PATH_CHARS];
  for (auto _ : state) {
    path_frompathname(text.c_str(), &id, name);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_FrompathnameAmong)->Arg(16)->Arg(1024)->Arg(8192);

}  // namespace
