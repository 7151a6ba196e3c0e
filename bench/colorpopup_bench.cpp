// The colour pop-up's opening: from the colour well's click to the pop-up's
// first paint (a caption row, the gradient toolbar and editor and the
// Fixed/Dynamic tab: 31 boxes with their hidden cords in one view), against
// making and showing an empty locked patcher with one view and painting it
// (the anchor). Goal: within 3x the anchor and under 50 ms, so the pop-up
// opens without a visible delay. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include "bench/bench_views.h"
#include "dataview/uiboxes.h"
#include "patcheredit/clipboard.h"
#include "browser/views/svgcolor.h"
#include "tools/colour/colorpopup.h"
#include "tools/colour/colorwell.h"
#include "tools/inspector/outside.h"
#include "zel/jdialog.h"
#include "zel/jdrag.h"
#include "zel/jpatcher_script.h"

namespace {

void start() {
  zel_bench::startViews([] {
    outside_initclass();
    svgcolor_initclass();
    filldemo_initclass();
    zel::patcheredit::clipboard_initclass();
    jdrag_initclass();
    colorwell_initclass();
    colorpopup_initclass();
  });
  jdialog_setsuppress(1);
}

t_object *lockedPatcher() {
  gensym("#P")->s_thing = nullptr;
  auto *p = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  gensym("#P")->s_thing = nullptr;
  if (p) object_attr_setlong(p, gensym("locked"), 1);
  return p;
}

void BM_WellClickToFirstPaint(benchmark::State &state) {
  start();
  t_object *patcher = lockedPatcher();
  t_object *well = newobject_sprintf(patcher, "@zelclass colorwell @patching_rect 20 20 30 30 @captiontext Fill "
                                              "@isfillattr 1 @dynamiccolor_enable 1");
  t_patcherview *view = zel_bench::newView(patcher);
  object_method(&view->ob, gensym("vis"));
  long boxes = 0;
  for (auto _ : state) {
    object_method(well, gensym("showpopup"));
    zel::colour::t_colorpopup *popup = zel::colour::colorpopup_current();
    if (!popup || !popup->window) {
      state.SkipWithError("no pop-up");
      break;
    }
    benchmark::DoNotOptimize(popup->window->createComponentSnapshot(popup->window->getLocalBounds()));
    state.PauseTiming();
    boxes = object_attr_getlong(popup->patcher, gensym("count"));
    object_method(well, gensym("showpopup"));
    reinterpret_cast<t_colorwell *>(well)->popupclosetime = 0;
    state.ResumeTiming();
  }
  state.counters["boxes"] = (double)boxes;
  freeobject(&view->ob);
  freeobject(patcher);
}
BENCHMARK(BM_WellClickToFirstPaint)->Unit(benchmark::kMillisecond);

void BM_AnchorEmptyLockedPatcherShown(benchmark::State &state) {
  start();
  for (auto _ : state) {
    t_object *patcher = lockedPatcher();
    t_patcherview *view = zel_bench::newView(patcher);
    object_method(&view->ob, gensym("vis"));
    juce::Component *c = nullptr;
    object_method(&view->ob, gensym("getcomponent"), &c);
    c->setBounds(0, 0, 204, 338);
    c->addToDesktop(juce::ComponentPeer::windowIsTemporary);
    c->setVisible(true);
    benchmark::DoNotOptimize(c->createComponentSnapshot(c->getLocalBounds()));
    state.PauseTiming();
    c->removeFromDesktop();
    freeobject(&view->ob);
    freeobject(patcher);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AnchorEmptyLockedPatcherShown)->Unit(benchmark::kMillisecond);

}  // namespace
