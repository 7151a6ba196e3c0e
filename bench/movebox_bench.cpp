// One step of moving, scaling and resizing 100 selected boxes with 100
// cords with mid points between them: each has to fit in one pointer
// motion (8 ms at 125 Hz). A drag's motion with its repaint, over 1,000
// boxes and 1,000 cords, is canvas_drag_paint_bench's. Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_views.h"
#include "objects/message/message_internal.h"
#include "patcherview/BoxScalingComponent.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/jpatcher_lines.h"
#include "zel/zel.h"

namespace {

// 100 boxes in ten rows of ten, each joined to the box below it and the
// last row to the first, each cord with two mid points; all selected.
struct Scene {
  t_object *patcher = nullptr;
  t_patcherview *view = nullptr;
  std::vector<t_object *> boxes;
};

Scene &scene() {
  static Scene s;
  if (s.view) return s;
  zel_bench::startViews(zel::message::trigger_initclass);
  s.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  for (int i = 0; i < 100; ++i)
    s.boxes.push_back(zel_bench::placeBox(s.patcher, "newobj", "t b", 20 + (i % 10) * 60, 20 + (i / 10) * 60, 30, 20));
  for (int i = 0; i < 100; ++i) {
    t_object *cord = jpatcher_doconnectobj(s.patcher, s.boxes[i], 0, s.boxes[(i + 10) % 100], 0);
    if (!cord) continue;
    t_atom m[4];
    atom_setfloat(&m[0], 25 + (i % 10) * 60);
    atom_setfloat(&m[1], 50 + (i / 10) * 60);
    atom_setfloat(&m[2], 35 + (i % 10) * 60);
    atom_setfloat(&m[3], 55 + (i / 10) * 60);
    object_attr_setvalueof(cord, gensym("midpoints"), 4, m);
  }
  s.view = zel_bench::unlockedView(s.patcher, 1000, 800);
  std::vector<t_atom> av(s.boxes.size());
  for (size_t i = 0; i < av.size(); ++i) atom_setobj(&av[i], s.boxes[i]);
  s.view->canvas->setSelectedBoxes((long)av.size(), av.data());
  return s;
}

void BM_MoveStep(benchmark::State &state) {
  PatcherComponent &canvas = *scene().view->canvas;
  canvas.beginMoveSelectedBoxes(true);
  int i = 0;
  for (auto _ : state) {
    ++i;
    canvas.moveBoxes(i % 7, i % 5);
  }
  canvas.endMoveBoxes(true);
}
BENCHMARK(BM_MoveStep)->Unit(benchmark::kMillisecond);

void BM_SizeStep(benchmark::State &state) {
  PatcherComponent &canvas = *scene().view->canvas;
  canvas.beginSizeSelectedBoxes(true, SizingCode::BottomRight);
  int i = 0;
  for (auto _ : state) {
    ++i;
    canvas.sizeBoxes(i % 7, i % 5);
  }
  canvas.endSizeBoxes();
}
BENCHMARK(BM_SizeStep)->Unit(benchmark::kMillisecond);

juce::MouseEvent eventAt(juce::Component &c, juce::Point<float> p, juce::Point<float> down) {
  auto source = juce::Desktop::getInstance().getMainMouseSource();
  const auto now = juce::Time::getCurrentTime();
  return juce::MouseEvent(source, p, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier), 0, 0, 0, 0, 0, &c, &c,
                          now, down, now, 1, true);
}

void BM_ScaleStep(benchmark::State &state) {
  Scene &s = scene();
  PatcherComponent &canvas = *s.view->canvas;
  std::vector<t_atom> av(s.boxes.size());
  for (size_t i = 0; i < av.size(); ++i) atom_setobj(&av[i], s.boxes[i]);
  auto tool = std::make_unique<BoxScalingComponent>(&canvas, BoxScalingComponent::SCALE_OBJECTS, (long)av.size(),
                                                    av.data(), true);
  tool->updateComponentBounds();
  // The bottom-right handle, in the tool's pixels.
  const auto handle = juce::Point<float>((float)tool->getWidth() - 6, (float)tool->getHeight() - 6);
  tool->mouseDown(eventAt(*tool, handle, handle));
  tool->mouseDrag(eventAt(*tool, handle + juce::Point<float>(1, 1), handle));
  double r[4] = {0, 0, 0, 0};
  jbox_get_patching_rect(s.boxes.back(), reinterpret_cast<t_rect *>(r));
  if (!canvas.isMovingBoxes() || r[0] == 560) {
    state.SkipWithError("the handle was not taken");
    return;
  }
  int i = 0;
  for (auto _ : state) {
    ++i;
    tool->mouseDrag(eventAt(*tool, handle + juce::Point<float>((float)(i % 7 + 1), (float)(i % 5 + 1)), handle));
  }
  tool->mouseUp(eventAt(*tool, handle, handle));
}
BENCHMARK(BM_ScaleStep)->Unit(benchmark::kMillisecond);

}  // namespace
