// Menu costs: reading the shipped interface file (each run reads it again,
// so its commands are registered anew), converting a 200-item menu with
// submenus into a juce::PopupMenu, enumerating a folder of 1,000 files into
// a menu, and opening a menu (refresh through "updatecommand" plus the
// conversion). The figure to beat: opening a menu under 2 ms.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "kernel/core/obex_internal.h"
#include "uikit/ZelMenuModel.h"
#include "uikit/jmenu_internal.h"
#include "zel/path.h"

namespace {

using namespace zel::uikit::menus;

// The benchmarks can run in any combination, so each calls this. The static makes the registration
// happen once, with the object system first and the menus last.
void setUp() {
  static bool done = [] {
    obex_init();
    fileformat_init();
    jmenu_init();
    return true;
  }();
  (void)done;
}

// Run from the source tree (or the build folder beside it).
std::string shippedFile() {
  // Tries the current folder, then its parent, and returns the first match as an absolute path. An
  // empty string means that neither holds the file.
  for (const char *base : {".", ".."}) {
    const auto file = std::filesystem::absolute(std::filesystem::path(base) / "resources/interfaces/zelinterface.json");
    if (std::filesystem::exists(file)) return file.string();
  }
  return {};
}

void ReadShippedInterface(benchmark::State &state) {
  // JUCE is started and shut down with each benchmark function, whereas what setUp and bigMenu
  // build is static and carries over to the next one.
  juce::ScopedJuceInitialiser_GUI gui;
  setUp();
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  if (path_frompathname(shippedFile().c_str(), &path, name) != 0) return state.SkipWithError("no interface file");
  for (auto _ : state) benchmark::DoNotOptimize(jmenu_interface_fromfile(name, path));
}
BENCHMARK(ReadShippedInterface)->Unit(benchmark::kMillisecond);

// 200 items: 180 command items and 20 submenus of 10 items each.
_jmenu *bigMenu() {
  // Built once and shared by the conversion and opening benchmarks, which both call this before
  // their loops.
  static _jmenu *m = [] {
    jcommand_new(gensym("benchcmd"), gensym("Command"), gensym("zel"), nullptr, nullptr, nullptr, nullptr,
                 gensym("K"), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_atom ten[10];
    for (t_atom &a : ten) atom_setsym(&a, gensym("benchcmd"));
    t_atom items[200];
    for (int i = 0; i < 200; ++i) {
      // Indices 9, 19, ... 199 become submenus, which makes 20. Each is created under its own id
      // first, and the parent's list then refers to it by that same symbol.
      if (i % 10 == 9) {
        t_symbol *id = gensym(("benchsub" + std::to_string(i)).c_str());
        jmenu_new(id, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 10, ten);
        atom_setsym(items + i, id);
      } else {
        atom_setsym(items + i, gensym("benchcmd"));
      }
    }
    return jmenu_new(gensym("benchmenu"), gensym("Bench"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                     0, 200, items);
  }();
  return m;
}

// Conversion alone, without a refresh. The difference from OpenBigMenu is the cost of
// jmenu_update.
void ConvertBigMenu(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  setUp();
  _jmenu *m = bigMenu();
  ZelMenuModel *model = jm_getbar();
  for (auto _ : state) {
    juce::PopupMenu shown = jm_jucemenu(m->native, model, false);
    benchmark::DoNotOptimize(shown.getNumItems());
  }
}
BENCHMARK(ConvertBigMenu)->Unit(benchmark::kMicrosecond);

void OpenBigMenu(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  setUp();
  _jmenu *m = bigMenu();
  ZelMenuModel *model = jm_getbar();
  for (auto _ : state) {
    // The refresh comes before the conversion, so the popup is built from the updated menu, as
    // when a user opens it.
    jmenu_update(m, nullptr);
    juce::PopupMenu shown = jm_jucemenu(m->native, model, false);
    benchmark::DoNotOptimize(shown.getNumItems());
  }
}
BENCHMARK(OpenBigMenu)->Unit(benchmark::kMicrosecond);

void EnumerateFolder(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  setUp();
  // The process id in the name keeps runs in parallel processes from sharing, or deleting, each
  // other's folder.
  const auto dir = std::filesystem::temp_directory_path() / ("zel_jmenu_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // Each temporary stream closes at the end of its statement, so the files are complete before the
  // enumeration and no handles pile up.
  for (int i = 0; i < 1000; ++i) std::ofstream(dir / ("file" + std::to_string(i) + ".txt")) << "x";
  short path = 0;
  char name[MAX_FILENAME_CHARS];
  path_frompathname((dir / "file0.txt").c_str(), &path, name);
  // Google Benchmark may call this function several times while it settles the iteration count, so
  // the command and the menu are looked up first and created when absent.
  _jcommand *c = jcommand_lookup(gensym("benchfiles"));
  if (!c)
    c = jcommand_new(gensym("benchfiles"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                              0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
  _jmenu *m = jmenu_lookup(gensym("benchfolder"));
  if (!m)
    m = jmenu_new(gensym("benchfolder"), gensym("Folder"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        0, 0, 0, nullptr);
  for (auto _ : state) {
    jmenu_enumerate_path(m, c, path, 0x6, nullptr, 0, nullptr, nullptr);
    benchmark::DoNotOptimize(jm_itemcount(m->native));
  }
  // Removed after the loop because each run reads the folder again. A later call recreates it.
  std::filesystem::remove_all(dir);
}
BENCHMARK(EnumerateFolder)->Unit(benchmark::kMillisecond);

}  // namespace
