// One step of moving, scaling and resizing 100 selected boxes with 100
// cords with mid points between them: each has to fit in one pointer
// motion (8 ms at 125 Hz). A drag's motion with its repaint, over 1,000
// boxes and 1,000 cords, is canvas_drag_paint_bench's. Run under xvfb-run.
//
// BM_DragTenth: a pointer motion dragging a tenth of the boxes of a
// patcher with as many cords, snapping to boxes on, through the window's
// peer without the repaint (painted with the clock stopped). Goal: the
// motion grows linearly with the patcher (4 times the boxes, at most about
// 4 times the time). Anchor: the same motion before the snapping's box
// walks were made linear. Today (15-core machine shared with three other
// builds, load 5 to 11, RelWithDebInfo, CPU time, median of 3),
// before -> after, 250 / 1,000 / 4,000 boxes: 0.83 / 4.5 / 42.8 -> 0.66 /
// 2.5 / 12.9 ms, 5.4x and 9.5x -> 3.8x and 5.2x per fourfold: linear up to
// 1,000 boxes, not beyond, where JUCE's dirty-region list merges each of a
// motion's thousands of dirty rectangles against all it holds. With a group
// move's step repainting its views' places as a few merged rectangles
// (load 3 to 4, median of 3): 0.26 / 1.20 / 8.2 -> 0.28 / 0.88 / 5.7 ms,
// 4.6x and 6.9x -> 3.2x and 6.4x per fourfold: not linear at 4,000 yet
// (that case not profiled again).
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <vector>

#include "bench/bench_repaint.h"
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

// N boxes in rows of 50, 30 units apart across and 60 down, each joined to
// the box below it and the last rows to the first; the window shows the
// first 20 rows. The tenth of the boxes from row 4 on is selected.
struct Patch {
  t_object *patcher = nullptr;
  t_patcherview *view = nullptr;
  zel_bench::PaintOnAskWindow window;
  std::vector<t_object *> boxes;
  std::vector<t_atom> selected;
};

constexpr int kRow = 50;

Patch *patchOf(int n) {
  static auto &made = *new std::map<int, Patch *>;
  if (Patch *p = made[n]) return p;
  zel_bench::startViews(zel::message::trigger_initclass);
  auto *p = made[n] = new Patch;
  p->patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  for (int i = 0; i < n; ++i)
    p->boxes.push_back(zel_bench::placeBox(p->patcher, "newobj", "t b", 10 + (i % kRow) * 30, 10 + (i / kRow) * 60, 24, 20));
  for (int i = 0; i < n; ++i) jpatcher_doconnectobj(p->patcher, p->boxes[(size_t)i], 0, p->boxes[(size_t)((i + kRow) % n)], 0);
  p->view = zel_bench::unlockedView(p->patcher, 1520, 1220);
  if (!p->view) return nullptr;
  object_attr_setlong(&p->view->ob, gensym("snaptoobjects"), 1);
  p->selected.resize((size_t)n / 10);
  for (size_t i = 0; i < p->selected.size(); ++i) atom_setobj(&p->selected[i], p->boxes[4 * kRow + i]);
  p->window.setBounds(0, 0, 1520, 1220);
  p->window.addAndMakeVisible(*p->view->canvas);
  p->window.addToDesktop(0);
  p->window.setVisible(true);
  return p;
}

void BM_DragTenth(benchmark::State &state) {
  Patch *p = patchOf((int)state.range(0));
  if (!p) {
    state.SkipWithError("the patcher could not be made");
    return;
  }
  PatcherComponent &canvas = *p->view->canvas;
  canvas.setSelectedBoxes((long)p->selected.size(), p->selected.data());
  auto *peer = p->window.peer();
  const juce::ModifierKeys button(juce::ModifierKeys::leftButtonModifier);
  auto *content = canvas.getContentComponent();
  t_rect r{};
  jbox_get_patching_rect(static_cast<t_object *>(atom_getobj(&p->selected[0])), &r);
  auto at = [&](int step) {
    // Out by 4 x 3 units a step for 16 steps, then back.
    const int t = step % 32 < 16 ? step % 32 : 31 - step % 32;
    const auto c = canvas.getZoomController().canvasToContent(r.x + r.width / 2 + 4 * t, r.y + r.height / 2 + 3 * t);
    return p->window.getLocalPoint(content, c);
  };
  peer->mouse(at(0), {});
  peer->mouse(at(0), button);
  peer->mouse(at(1), button);
  if (!canvas.isMovingBoxes()) {
    state.SkipWithError("the boxes were not taken");
    peer->mouse(at(0), {});
    return;
  }
  int step = 1;
  for (auto _ : state) {
    peer->mouse(at(++step), button);
    state.PauseTiming();
    peer->performAnyPendingRepaintsNow();
    state.ResumeTiming();
  }
  // Back where they were, so that every run starts alike.
  peer->mouse(at(0), button);
  peer->mouse(at(0), {});
  peer->performAnyPendingRepaintsNow();
  state.counters["boxes"] = (double)state.range(0);
  state.counters["moved"] = (double)p->selected.size();
}
BENCHMARK(BM_DragTenth)->ArgName("boxes")->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
