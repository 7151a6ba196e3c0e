// A pointer motion of a marquee or of a box drag over a 1,000-box,
// 1,000-cord patcher, timed with the repaint it asks for: the motion goes
// through the window's peer and JUCE's dispatch, then the peer paints the
// dirty area as the X11 peer's timer does (the blit to the X server left
// out); canvas_hover_bench's marquee step times the selection alone.
// Goal: at most 1.5 ms of CPU per motion. Anchor: the peer takes 1.8 ms per
// marquee motion. Today (15-core machine shared with three other builds,
// load about 20, RelWithDebInfo, CPU time, median of 3), before -> after the
// marquee repaints only what a step changes: marquee 4.35 -> 0.84 ms
// (273,000 -> 21,000 pixels painted per motion, "px"); one box 1.45 ->
// 1.24 ms; 100 selected boxes 8.0 -> 7.6 ms, not reached: their cords are
// painted afresh each motion and a third is the move's own snapping. Cords
// kept across a move of both their boxes (load 7 to 11, before -> after,
// interleaved): 11.6 / 10.0 -> 9.5 / 9.9 ms, still not reached; by perf, the
// cords' paint 2.75 -> 2.28 ms of it (the cords with one moved end are
// painted afresh), the move 4.2 ms, the background's outline 1.4 ms; that
// outline filled side by side (load 3 to 7): 10.1 / 10.0 -> 9.1 / 7.6 ms.
// A group move's step handing JUCE its views' old and new places as a few
// merged rectangles first (load 3 to 6, median of 3, two rounds), 1 / 10 /
// 100 / 300 selected boxes: 0.43 to 0.44 / 0.92 to 1.01 / 5.7 to 5.9 / 14.6
// to 16.9 -> 0.38 to 0.39 / 0.88 to 0.90 / 3.7 to 4.3 / 8.3 to 9.4 ms,
// dirty rectangles per motion ("rects") 8 / 50 / 423 / 1,242 -> 7 / 7 / 84
// / 339, pixels 3 to 12 % more; 100 -> 300 boxes grew 2.6 to 2.9x, now 2.2
// to 2.3x. The goal is still not reached for 100 boxes: the move step, the
// 100 reshaped cords stroked afresh and the pixels of the dirty area remain.
// The marquee against the peer's 0.88 ms, goal 0.9 ms: a step's selection
// looked up in sorted lists and the sizing handles filled and framed as
// rectangles (load 33, median of 5, interleaved): 0.86 / 0.87 -> 0.79 /
// 0.83 ms, 10.9 -> 10.4 M instructions a motion by callgrind. 94 % of a
// motion is the paint, most of it JUCE visiting the hundreds of boxes,
// cords and handles inside the band's bounding box for each of its ~10
// dirty rectangles: fewer pixels in more rectangles cost more, not less.
// Run under xvfb-run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/bench_repaint.h"
#include "bench/bench_views.h"
#include "objects/message/message_internal.h"
#include "patcherview/PatcherComponent.h"
#include "patcherview/patcherview_internal.h"
#include "zel/jpatcher_lines.h"
#include "zel/zel.h"

namespace {

constexpr int kColumns = 50;
constexpr int kBoxes = 1000;
constexpr int kWidth = 1520, kHeight = 1220;
const juce::ModifierKeys kButton(juce::ModifierKeys::leftButtonModifier);

// Boxes in rows of kColumns, 30 units apart across and 60 down; each box of
// the first 19 rows joined to a box of the next row (below-left, below or
// below-right in turn), each of the first row to the next box: 1,000 cords.
struct Scene {
  t_object *patcher = nullptr;
  t_patcherview *view = nullptr;
  zel_bench::PaintOnAskWindow window;
  std::vector<t_object *> boxes;
  int cords = 0;
};

void joinBoxes(Scene &s) {
  for (int i = 0; i + kColumns < kBoxes; ++i) {
    int d = i % 3 - 1;
    if ((i % kColumns == 0 && d < 0) || (i % kColumns == kColumns - 1 && d > 0)) d = 0;
    if (jpatcher_doconnectobj(s.patcher, s.boxes[(size_t)i], 0, s.boxes[(size_t)(i + kColumns + d)], 0)) ++s.cords;
  }
  for (int i = 0; i < kColumns; ++i)
    if (jpatcher_doconnectobj(s.patcher, s.boxes[(size_t)i], 0, s.boxes[(size_t)i + 1], 0)) ++s.cords;
}

zel_bench::PaintOnAskPeer *paintAll(Scene &s) {
  auto *peer = s.window.peer();
  s.window.repaint();
  peer->performAnyPendingRepaintsNow();
  return peer;
}

Scene *scene() {
  static Scene *made = nullptr;
  if (made) return made->cords == kBoxes ? made : nullptr;
  zel_bench::startViews(zel::message::trigger_initclass);
  made = new Scene;
  Scene &s = *made;
  s.patcher = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr));
  for (int i = 0; i < kBoxes; ++i)
    s.boxes.push_back(zel_bench::placeBox(s.patcher, "newobj", "t b", 10 + (i % kColumns) * 30, 10 + (i / kColumns) * 60, 24, 20));
  joinBoxes(s);
  s.view = zel_bench::unlockedView(s.patcher, kWidth, kHeight);
  if (!s.view) return nullptr;
  s.window.setBounds(0, 0, kWidth, kHeight);
  s.window.addAndMakeVisible(*s.view->canvas);
  s.window.addToDesktop(0);
  s.window.setVisible(true);
  // Cords keep their paint once they have painted the same twice.
  for (int i = 0; i < 3; ++i) paintAll(s);
  return s.cords == kBoxes ? made : nullptr;
}

// A canvas point in the window's pixels.
juce::Point<int> at(Scene &s, double x, double y) {
  auto *content = s.view->canvas->getContentComponent();
  return s.window.getLocalPoint(content, s.view->canvas->getZoomController().canvasToContent(x, y));
}

double dirtyPixels(const zel_bench::PaintOnAskPeer &peer) {
  double n = 0;
  for (const auto &r : peer.getDirty()) n += (double)r.getWidth() * r.getHeight();
  return n;
}

// Steps the pointer through the points, button held, painting after each.
void dragThrough(Scene &s, benchmark::State &state, const std::vector<juce::Point<int>> &points) {
  auto *peer = s.window.peer();
  double painted = 0, rects = 0;
  size_t i = 0;
  for (auto _ : state) {
    peer->mouse(points[i++ % points.size()], kButton);
    painted += dirtyPixels(*peer);
    rects += peer->getDirty().getNumRectangles();
    peer->performAnyPendingRepaintsNow();
  }
  state.counters["px"] = benchmark::Counter(painted, benchmark::Counter::kAvgIterations);
  state.counters["rects"] = benchmark::Counter(rects, benchmark::Counter::kAvgIterations);
}

// The scene, or null with the run marked as skipped.
Scene *sceneOrSkip(benchmark::State &state) {
  Scene *s = scene();
  if (!s) state.SkipWithError("the patcher could not be made");
  return s;
}

// The pointer's way out and back: steps points from (x, y) by (dx, dy)
// each, then the same way back.
std::vector<juce::Point<int>> outAndBack(Scene &s, int steps, double x, double y, double dx, double dy) {
  std::vector<juce::Point<int>> points;
  for (int k = 0; k < 2 * steps; ++k) {
    const int t = k < steps ? k : 2 * steps - 1 - k;
    points.push_back(at(s, x + t * dx, y + t * dy));
  }
  return points;
}

// Presses at the point and takes the first step, painted.
void pressAndStep(zel_bench::PaintOnAskPeer &peer, juce::Point<int> press, juce::Point<int> step) {
  peer.mouse(press, {});
  peer.mouse(press, kButton);
  peer.mouse(step, kButton);
  peer.performAnyPendingRepaintsNow();
}

// A band from an empty corner growing to about a third of the canvas and
// shrinking again, 12 x 9 units per motion.
void BM_MarqueeMotion(benchmark::State &state) {
  Scene *s = sceneOrSkip(state);
  if (!s) return;
  auto *peer = s->window.peer();
  const auto points = outAndBack(*s, 32, 400, 300, 12, 9);
  pressAndStep(*peer, at(*s, 3, 3), points.front());
  juce::Rectangle<int> band;
  if (!s->view->canvas->getMarquee(band)) {
    state.SkipWithError("no marquee was drawn");
    return;
  }
  dragThrough(*s, state, points);
  peer->mouse(points.back(), {});
  peer->performAnyPendingRepaintsNow();
}
BENCHMARK(BM_MarqueeMotion)->Unit(benchmark::kMillisecond);

// One box (and its cords), or 10 / 100 / 300 selected boxes, dragged back
// and forth by 4 x 3 units per motion.
void BM_BoxDragMotion(benchmark::State &state) {
  Scene *s = sceneOrSkip(state);
  if (!s) return;
  auto *peer = s->window.peer();
  const int moved = (int)state.range(0);
  const int grabbedAt = 10 * kColumns + kColumns / 2;
  t_object *grabbed = s->boxes[(size_t)grabbedAt];
  // From the tenth row on, as far as the selection still holds the grabbed box.
  const int first = std::clamp(9 * kColumns, grabbedAt - moved + 1, grabbedAt);
  std::vector<t_atom> selected((size_t)moved);
  for (int i = 0; i < moved; ++i) atom_setobj(&selected[(size_t)i], s->boxes[(size_t)(first + i)]);
  if (moved > 1) s->view->canvas->setSelectedBoxes(moved, selected.data());
  t_rect r{};
  jbox_get_patching_rect(grabbed, &r);
  const double cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  const auto points = outAndBack(*s, 16, cx + 4, cy + 3, 4, 3);
  const auto press = at(*s, cx, cy);
  pressAndStep(*peer, press, points.front());
  if (!s->view->canvas->isMovingBoxes()) {
    state.SkipWithError("the box was not taken");
    peer->mouse(press, {});
    return;
  }
  dragThrough(*s, state, points);
  // Back where it was, so that every run starts alike.
  peer->mouse(press, kButton);
  peer->mouse(press, {});
  paintAll(*s);
  paintAll(*s);
  state.counters["boxes"] = moved;
}
BENCHMARK(BM_BoxDragMotion)->ArgName("boxes")->Arg(1)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
