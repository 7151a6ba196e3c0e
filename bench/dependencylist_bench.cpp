// Dependency lists: gathering the list of a top patcher of 2,000 boxes, 50 of
// them abstractions loaded from files, whose boxes report 200 media files;
// and a refresh of the same list with nothing changed (it loads no file).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "zel/fileusage.h"
#include "zel/host/method.h"
#include "zel/projects.h"
#include "zel/zel.h"

namespace {

// Builds one large patcher on disk, loads it once, and times the dependency list over it. Both
// benchmarks get the patcher from setUp, which registers two box classes, writes the media,
// abstraction and patcher files, and sets g_folder. Gathering a list reaches the benchusage boxes
// inside the abstractions, and each of them reports its own run of media files from that folder.
constexpr long kBoxes = 2000, kAbstractions = 50, kMedia = 200;

struct BenchUsage {
  t_object ob;
  long first;  // reports media files first .. first + 3
};

short g_folder = 0;

void *usageNew(t_symbol *, long argc, t_atom *argv) {
  auto *x = static_cast<BenchUsage *>(object_alloc(class_findbyname(gensym("box"), gensym("benchusage"))));
  if (x) x->first = argc ? static_cast<long>(atom_getlong(argv)) : 0;
  return x;
}

void usageFileusage(BenchUsage *x, t_binbuf *list) {
  // 200 / 50 gives 4 files a box: with first = 8 it reports m8.wav to m11.wav.
  for (long i = 0; i < kMedia / kAbstractions; ++i)
    fileusage_addfile(list, 0, ("m" + std::to_string(x->first + i) + ".wav").c_str(), g_folder);
}

// The temporary stream closes at the end of the statement, so the text is on disk before anything
// loads it.
void write(const std::filesystem::path &file, const std::string &text) { std::ofstream(file) << text; }

std::string boxText(long i, const std::string &text) {
  // The comma goes before every box but number 1, so boxes joined in order from 1 form a valid
  // JSON array.
  return std::string(i > 1 ? "," : "") + R"({"box":{"zelclass":"newobj","text":")" + text + R"(","id":"obj-)" +
         std::to_string(i) + R"("}})";
}

t_object *setUp() {
  // A static initialiser runs once, so the classes are registered and the files written a single
  // time however often the benchmarks call setUp.
  static t_object *top = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelbench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, hence the writable string.
    std::string home = mkdtemp(pattern.data());
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    zel_core_init(6);
    zel_patcher_early_init();
    zel_patcher_init();
    zel_patcher_internals_init();
    dependencylist_initclass();
    fileformat_add(gensym(".wav"), gensym("WAVE"), 0, gensym("WAVE audio"), gensym("audiofile"));
    filekind_add(gensym("patcher"), gensym(".zelpat"), gensym("JSON"));
    t_class *c = class_new("benchusage", zel::asMethod(usageNew), nullptr, sizeof(BenchUsage), nullptr,
                           atomtype_gimme, 0);
    class_addmethod(c, zel::asMethod(usageFileusage), "fileusage", atomtype_cant, 0);
    class_register(gensym("box"), c);
    // The unary plus turns the captureless lambda into a plain function pointer.
    t_class *plain = class_new("benchplain", zel::asMethod(+[](t_symbol *, long, t_atom *) -> void * {
                                 return object_alloc(class_findbyname(gensym("box"), gensym("benchplain")));
                               }),
                               nullptr, sizeof(t_object), nullptr, atomtype_gimme, 0);
    class_register(gensym("box"), plain);

    std::filesystem::path lib = std::filesystem::path(home) / "lib";
    std::filesystem::create_directories(lib);
    for (long i = 0; i < kMedia; ++i) write(lib / ("m" + std::to_string(i) + ".wav"), "RIFF");
    // The factor 4 must stay equal to kMedia / kAbstractions: abs0 starts at m0 and abs49 at m196,
    // so the 200 files are each reported once.
    for (long a = 0; a < kAbstractions; ++a)
      write(lib / ("abs" + std::to_string(a) + ".zelpat"),
            R"({"patcher":{"boxes":[)" + boxText(1, "benchusage " + std::to_string(a * 4)) + "]}}");
    std::string text = R"({"patcher":{"boxes":[)";
    for (long i = 1; i <= kBoxes; ++i)
      text += boxText(i, i <= kAbstractions ? "abs" + std::to_string(i - 1) : std::string("benchplain"));
    write(lib / "top.zelpat", text + "]}}");
    char name[MAX_PATH_CHARS];
    // Sets g_folder, which primload below and usageFileusage both read.
    path_frompathname(lib.string().c_str(), &g_folder, name);
    path_addpath(g_folder, 1, 0);
    auto *p = static_cast<t_object *>(primload("top.zelpat", g_folder));
    gensym("#P")->s_thing = nullptr;
    return p;
  }();
  return top;
}

void BM_DependencyListGather(benchmark::State &state) {
  t_object *top = setUp();
  for (auto _ : state) {
    t_object *list = dependencylist_new(top);
    benchmark::DoNotOptimize(list);
    // Freeing the list is kept out of the measured time.
    state.PauseTiming();
    object_free(list);
    state.ResumeTiming();
  }
  t_object *list = dependencylist_new(top);
  state.counters["records"] = static_cast<double>((t_ptr_int)object_method(list, gensym("getsize")));
  object_free(list);
}
BENCHMARK(BM_DependencyListGather)->Unit(benchmark::kMillisecond);

void BM_DependencyListRefreshUnchanged(benchmark::State &state) {
  t_object *top = setUp();
  // Gathered before the loop, so even the first timed refresh meets an unchanged patcher.
  t_object *list = dependencylist_new(top);
  for (auto _ : state) object_method(list, gensym("refresh"));
  state.counters["records"] = static_cast<double>((t_ptr_int)object_method(list, gensym("getsize")));
  object_free(list);
}
BENCHMARK(BM_DependencyListRefreshUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace
