// Popup-menu costs: building a popup menu from a 200-item menu definition
// with submenus, and that plus making the JUCE menu window it would show
// (a size query builds and drops the window). A menu opens on a click: the
// figure to beat is 2 ms per opening.
#include <benchmark/benchmark.h>

#include <string>

#include "kernel/core/obex_internal.h"
#include "uikit/jmenu_internal.h"
#include "uikit/jpopupmenu_internal.h"

namespace {

using namespace zel::uikit::menus;

void setUp() {
  static bool done = [] {
    obex_init();
    fileformat_init();
    jmenu_init();
    return true;
  }();
  (void)done;
}

// 200 items: 180 command items and 20 submenus of 10 items each.
_jmenu *bigMenu() {
  static _jmenu *m = [] {
    jcommand_new(gensym("popbenchcmd"), gensym("Command"), gensym("zel"), nullptr, nullptr, nullptr, nullptr,
                 gensym("K"), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr);
    t_atom ten[10];
    for (t_atom &a : ten) atom_setsym(&a, gensym("popbenchcmd"));
    t_atom items[200];
    for (int i = 0; i < 200; ++i) {
      if (i % 10 == 9) {
        t_symbol *id = gensym(("popbenchsub" + std::to_string(i)).c_str());
        jmenu_new(id, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 10, ten);
        atom_setsym(items + i, id);
      } else {
        atom_setsym(items + i, gensym("popbenchcmd"));
      }
    }
    return jmenu_new(gensym("popbenchmenu"), gensym("Bench"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                     0, 0, 200, items);
  }();
  return m;
}

void BuildFromDefinition(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  setUp();
  _jmenu *m = bigMenu();
  for (auto _ : state) {
    t_jpopupmenu *menu = jpopupmenu_makefromjmenu_idbased(m, nullptr, nullptr);
    benchmark::DoNotOptimize(menu->getNumItems());
    jpopupmenu_destroy(menu);
  }
}
BENCHMARK(BuildFromDefinition)->Unit(benchmark::kMicrosecond);

void BuildAndMakeTheWindow(benchmark::State &state) {
  juce::ScopedJuceInitialiser_GUI gui;
  setUp();
  _jmenu *m = bigMenu();
  for (auto _ : state) {
    t_jpopupmenu *menu = jpopupmenu_makefromjmenu_idbased(m, nullptr, nullptr);
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    int w = 0, h = 0;
    menu->getSize(w, h);
    benchmark::DoNotOptimize(w + h);
    jpopupmenu_destroy(menu);
  }
}
BENCHMARK(BuildAndMakeTheWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
