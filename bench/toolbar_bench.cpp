// The refresh of a patcher window's toolbar items (updateToolbar over the
// four toolbars, 40 items in all), which runs at every command update and at
// the end of every transaction. Figure to beat: 0.5 ms per refresh, kept
// with a control of each class among the items.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "bench/bench_support.h"
#include "patcherframe/PatcherFrameComponent.h"
#include "patcherframe/PatcherToolbarItemFactory.h"
#include "patcherframe/toolbarcontrol.h"
#include "uikit/jmenu_internal.h"
#include "zel/zel.h"

namespace {

// Builds a small view object with a PatcherFrameComponent on top of it, then times updateToolbar
// on the item factories of the frame's four toolbars. The view names a toolbar group in toolbarid,
// and defineToolbars registers two such groups, one of plain commands and one with controls added.
// The GUI and the kernel come up first, then the control classes, then the toolbars, and last the
// view and its frame. Both benchmarks go through refreshFourToolbars and differ only in the group
// the view names.
struct BenchView {
  t_object ob;
  // viewClass exposes this field and the next as attributes by their offset, so a change of type
  // here needs the same change there.
  t_symbol *toolbarid;
  char toolbarvisible;
  // Not owned: the unique_ptr in refreshFourToolbars holds the canvas.
  juce::Component *canvas;
};

// Erases the signature, so whoever calls the method must pass the arguments that the function
// really takes. The step through void (*)() is the generic function type that GCC's cast warning
// lets pass.
template <typename F>
method fn(F f) {
  return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The component comes back through the out pointer; the return value is null in every case and
// carries nothing.
void *patchercomponent(BenchView *v, juce::Component **out) {
  if (out) *out = v->canvas;
  return nullptr;
}
// Answers 1 for any command, so this view gives no reason to hide one.
t_atom_long toolbarcommandvisible(BenchView *, t_symbol *, t_atom_long) { return 1; }

t_class *viewClass() {
  // Registered on the first call only; later runs get the same class from the static.
  static t_class *c = [] {
    t_class *k = class_new("toolbarbenchview", nullptr, nullptr, sizeof(BenchView), nullptr, 0);
    class_addmethod(k, fn(patchercomponent), "patchercomponent", atomtype_cant, 0);
    class_addmethod(k, fn(toolbarcommandvisible), "toolbarcommandvisible", atomtype_cant, 0);
    class_addattr(k,
                  attr_offset_new("toolbarid", gensym("symbol"), 0, nullptr, nullptr, offsetof(BenchView, toolbarid)));
    class_addattr(
        k, attr_offset_new("toolbarvisible", gensym("char"), 0, nullptr, nullptr, offsetof(BenchView, toolbarvisible)));
    class_register(gensym("nobox"), k);
    return k;
  }();
  return c;
}

// Four toolbars of ten commands each, in the group "benchtoolbars"; with
// controls, the group "benchcontrols" holds the same commands and one
// control of each class (zoom and transport at the bottom, title and search
// at the top, the code-export target and status on the left, audio power,
// output meter and calendar on the right).
void defineToolbars(bool controls) {
  // The order bottom, top, left, right is shared by these names, the rows of extra and the
  // arguments of jtoolbargroup_new; change one and the others must follow.
  const char *edges[4] = {"bench_bottom", "bench_top", "bench_left", "bench_right"};
  const std::vector<std::vector<const char *>> extra = {
      {"bench_zoom", "bench_transport"}, {"bench_title", "bench_search"}, {"bench_target", "bench_status"},
      {"bench_power", "bench_meter", "bench_calendar"}};
  if (controls) {
    const char *made[][2] = {{"bench_zoom", "viewzoommenu"},   {"bench_transport", "toolbartransport"},
                             {"bench_title", "toolbartitle"},  {"bench_search", "toolbarsearchbar"},
                             {"bench_target", "quoxtargetmenu"}, {"bench_status", "toolbarquoxstatus"},
                             {"bench_power", "toolbaraudiopower"}, {"bench_meter", "toolbarmeterslider"},
                             {"bench_calendar", "toolbarcalendar"}};
    for (auto &m : made)
      jcontrol_new(gensym(m[0]), gensym(m[0]), gensym(m[1]), gensym("update"), gensym("owner"), 80,
                                      0, 0, 1, 60, gensym(""), gensym(""), 0, gensym(""));
  }
  for (int e = 0; e < 4; ++e) {
    std::vector<t_atom> names(10);
    for (int i = 0; i < 10; ++i) {
      // Gives "bench_top_0" to "bench_top_9" for the top edge. The same string serves as the
      // command's first two arguments and as the toolbar's item name, which ties the two together.
      const std::string message = std::string(edges[e]) + "_" + std::to_string(i);
      zel::uikit::menus::jcommand_new(gensym(message.c_str()), gensym(message.c_str()), gensym("owner"), nullptr,
                                      gensym(""), gensym(""), gensym(""), gensym(""), i % 3 ? 0 : 0x40, 0, nullptr,
                                      nullptr, nullptr, nullptr, gensym(""), gensym(""), 0, nullptr);
      atom_setsym(&names[(size_t)i], gensym(message.c_str()));
    }
    if (!controls) {
      jtoolbar_new(gensym(edges[e]), 10, names.data());
      continue;
    }
    // Adds the edge's controls after its ten commands: 12 items for bottom, top and left, 13 for
    // right.
    for (const char *c : extra[(size_t)e]) {
      t_atom a;
      atom_setsym(&a, gensym(c));
      names.push_back(a);
    }
    // Must come out as the names written in the "benchcontrols" group below, such as
    // "bench_top_controls".
    const std::string id = std::string(edges[e]) + "_controls";
    jtoolbar_new(gensym(id.c_str()), (long)names.size(), names.data());
  }
  if (!controls)
    jtoolbargroup_new(gensym("benchtoolbars"), gensym(edges[0]), gensym(edges[1]), gensym(edges[2]), gensym(edges[3]));
  else
    jtoolbargroup_new(gensym("benchcontrols"), gensym("bench_bottom_controls"), gensym("bench_top_controls"),
                      gensym("bench_left_controls"), gensym("bench_right_controls"));
}

void refreshFourToolbars(benchmark::State &state, bool controls) {
  // Deliberately not deleted: destroying the initialiser would shut JUCE's GUI down between runs.
  static auto *gui = new juce::ScopedJuceInitialiser_GUI;
  (void)gui;
  zel_bench::startKernel(ZEL_TARGET_EDITOR | ZEL_TARGET_EDITOR2);
  // The library may call this function several times while it settles on an iteration count, so
  // classes and toolbars are defined behind a static.
  static bool defined = [] {
    toolbartitle_initclass();
    toolbarsearchbar_initclass();
    toolbartransport_initclass();
    viewzoommenu_initclass();
    toolbaraudiopower_initclass();
    toolbarmeterslider_initclass();
    toolbarcalendar_initclass();
    toolbarquoxstatus_initclass();
    defineToolbars(false);
    defineToolbars(true);
    return true;
  }();
  (void)defined;
  auto *view = static_cast<BenchView *>(object_alloc(viewClass()));
  auto canvas = std::make_unique<juce::Component>();
  // The fields are filled before the frame is built on the view, so they hold their values
  // whenever the frame asks for them.
  view->canvas = canvas.get();
  view->toolbarid = gensym(controls ? "benchcontrols" : "benchtoolbars");
  view->toolbarvisible = 1;
  auto frame = std::make_unique<PatcherFrameComponent>(&view->ob);
  frame->setBounds(0, 0, 900, 700);
  // Collected up front to keep the timed loop down to the updateToolbar calls. The pointers come
  // from the frame's toolbars and are used only while it lives.
  std::vector<PatcherToolbarItemFactory *> factories;
  int items = 0;
  for (auto *t :
       {frame->getBottomToolbar(), frame->getTopToolbar(), frame->getLeftToolbar(), frame->getRightToolbar()}) {
    factories.push_back(t->getFactory());
    items += t->getFactory()->getNumItems();
  }
  // 4 x 10 commands make 40; the controls add 2 + 2 + 2 + 3 = 9, hence 49. After the error the
  // timed loop runs no iterations, but the clean-up below still happens.
  if (items != (controls ? 49 : 40)) state.SkipWithError("the four toolbars do not hold their items");
  for (auto _ : state)
    for (PatcherToolbarItemFactory *f : factories) f->updateToolbar();
  state.counters["items"] = items;
  // The frame goes first, because it was built on the view, and the view still points at the
  // canvas.
  frame.reset();
  canvas.reset();
  object_free(view);
}
void BM_UpdateToolbarFourToolbars(benchmark::State &state) { refreshFourToolbars(state, false); }
void BM_UpdateToolbarFourToolbarsWithControls(benchmark::State &state) { refreshFourToolbars(state, true); }
BENCHMARK(BM_UpdateToolbarFourToolbars)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdateToolbarFourToolbarsWithControls)->Unit(benchmark::kMicrosecond);

}  // namespace
