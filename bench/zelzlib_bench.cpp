// "unzip" of a package archive of 5,000 files and 50 MB through "zelzlib"
// (names and types checked, bytes counted, a staging folder moved into
// place) against the same extraction straight through minizip with none of
// that. Goal: the checked extraction within 1.1 times the plain one.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "content/packages/minizip_lazy.h"
#include "content/packages/zelzlib.h"
#include "zel/zel.h"

namespace {

namespace fs = std::filesystem;

// Builds one package archive in a temporary folder and times two ways of unpacking it: the "unzip"
// method of a zelzlib object and a bare minizip loop. Both benchmarks share the archive, which is
// made on first use, and each extracts into a folder of its own. Building it happens before the
// timed loop, and the output of each pass is deleted with the clock stopped, so extraction alone
// is measured.
constexpr int kFiles = 5000;
constexpr size_t kFileBytes = 10 * 1000;

struct Archive {
  std::string folder;
  std::string path;
  // The order matters: the class has to be registered before make() asks for an instance, and the
  // source tree has to be on disk before "zipext" packs it.
  Archive() {
    char pattern[] = "/tmp/zel-zelzlib-bench-XXXXXX";
    folder = ::mkdtemp(pattern) ? pattern : "";
    zel_bench::startKernel(ZEL_TARGET_RUNTIMEAPP | ZEL_TARGET_RUNTIME, "/tmp/zel-zelzlib-home-XXXXXX", nullptr,
                           false);
    zel::zlib::registerClass();
    // Text-like bytes: compressible, as package files are.
    std::string bytes(kFileBytes, ' ');
    // A fixed seed gives the same file contents in every run, so timings stay comparable. The top
    // five bits of each step choose one of 32 byte values; the low bits of such a generator repeat
    // quickly and would compress unnaturally well.
    uint32_t seed = 12345;
    for (int i = 0; i < kFiles; ++i) {
      // 20 and 7 share no factor, so the files spread over 140 folders of 35 or 36 files each;
      // file 141 lands beside file 1 in kind1/sub1.
      const std::string dir = folder + "/src/Pkg/kind" + std::to_string(i % 20) + "/sub" + std::to_string(i % 7);
      fs::create_directories(dir);
      for (size_t j = 0; j < bytes.size(); ++j) {
        seed = seed * 1664525u + 1013904223u;
        bytes[j] = static_cast<char>('a' + (seed >> 27));
      }
      FILE *f = std::fopen((dir + "/file" + std::to_string(i) + ".txt").c_str(), "wb");
      if (!f) continue;
      std::fwrite(bytes.data(), 1, bytes.size(), f);
      std::fclose(f);
    }
    t_object *z = make();
    object_method(z, gensym("zipext"), (folder + "/src/Pkg").c_str(), (folder + "/Pkg").c_str(), ".zelpack");
    object_free(z);
    path = folder + "/Pkg.zelpack";
    fs::remove_all(folder + "/src");
  }
  ~Archive() {
    // The overload taking an error code does not throw, and an exception leaving a destructor
    // would end the program.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  // Each call makes a new instance, which the caller releases with object_free.
  static t_object *make() {
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("zelzlib"), 0, nullptr));
  }
};

Archive &archive() {
  static Archive a;
  return a;
}

// minizip alone: every entry written where its name says.
bool plainUnzip(const std::string &file, const std::string &dest) {
  if (!zel::zlib::minizip()) return false;
  const zel::zlib::Minizip &m = *zel::zlib::minizip();
  unzFile uf = m.unzOpen64(file.c_str());
  if (!uf) return false;
  // A zip entry's name length is a 16-bit field, so 65537 bytes hold the longest name and its
  // terminator.
  std::vector<char> buffer(256 * 1024), name(65537);
  bool ok = true;
  for (int r = m.unzGoToFirstFile(uf); ok && r == UNZ_OK; r = m.unzGoToNextFile(uf)) {
    unz_file_info64 info{};
    m.unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0);
    const std::string out = dest + "/" + name.data();
    // A name ending in a slash is a folder entry with no data to read. The continue still runs the
    // loop's step, so the walk moves on to the next entry.
    if (out.back() == '/') {
      fs::create_directories(out);
      continue;
    }
    fs::create_directories(fs::path(out).parent_path());
    FILE *f = std::fopen(out.c_str(), "wb");
    ok = f && m.unzOpenCurrentFile(uf) == UNZ_OK;
    for (int n; ok && (n = m.unzReadCurrentFile(uf, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
      std::fwrite(buffer.data(), 1, static_cast<size_t>(n), f);
    m.unzCloseCurrentFile(uf);
    if (f) std::fclose(f);
  }
  m.unzClose(uf);
  return ok;
}

void BM_ZelzlibUnzipChecked(benchmark::State &state) {
  Archive &a = archive();
  const std::string dest = a.folder + "/checked";
  t_object *z = Archive::make();
  for (auto _ : state) {
    // A non-null result is the refusal; null means the archive was extracted.
    const void *r = object_method(z, gensym("unzip"), a.path.c_str(), dest.c_str());
    if (r) state.SkipWithError("unzip refused the archive");
    // Removing 5,000 files is costly and would swamp the comparison. It also lets the next pass
    // start without the destination folder.
    state.PauseTiming();
    fs::remove_all(dest);
    state.ResumeTiming();
  }
  object_free(z);
  // Counts unpacked bytes, 50,000,000 per pass, so both benchmarks report throughput on the same
  // scale.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}

void BM_MinizipUnzipUnchecked(benchmark::State &state) {
  Archive &a = archive();
  const std::string dest = a.folder + "/plain";
  for (auto _ : state) {
    if (!plainUnzip(a.path, dest)) state.SkipWithError("minizip failed");
    state.PauseTiming();
    fs::remove_all(dest);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kFiles * static_cast<int64_t>(kFileBytes));
}

BENCHMARK(BM_ZelzlibUnzipChecked)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MinizipUnzipUnchecked)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
