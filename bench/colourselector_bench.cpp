// The colour selector's repaints while the hue is dragged: the box
// selector's colour space (247 x 192) after a hue change, and the whole
// selector, against JUCE's own colour selector's colour space at the same
// size (the anchor). Goal: within twice the anchor and under 4 ms, so that
// dragging the hue stays smooth. Run under xvfb-run. On the shared machine
// (RelWithDebInfo, under load): the colour space 0.62 ms, the whole
// selector 0.81 ms, the anchor 0.79 ms.
#include <benchmark/benchmark.h>

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

#include "bench/bench_support.h"
#include "tools/colour/ColourSelectorWithSwatches.h"

namespace {

// JUCE stays up to the end: the kernel's exit handlers still run after it.
void gui() {
  zel_bench::startKernel(0x21, "/tmp/zelcolourbench-XXXXXX");
  static auto *g = new juce::ScopedJuceInitialiser_GUI;
  (void)g;
}

// Hues a drag passes through; each frame draws a new one.
float nextHue(float &hue) {
  hue += 0.013f;
  if (hue >= 1.0f) hue -= 1.0f;
  return hue;
}

void ColourSpaceAfterHueChange(benchmark::State &state) {
  gui();
  ColourSelectorWithSwatches selector(27, 4, 7);
  auto &space = *selector.colourSpace();
  float hue = 0.0f;
  for (auto _ : state) {
    selector.setCurrentColour(juce::Colour(nextHue(hue), 0.6f, 0.7f, 1.0f), true);
    benchmark::DoNotOptimize(space.createComponentSnapshot(space.getLocalBounds()));
  }
}
BENCHMARK(ColourSpaceAfterHueChange)->Unit(benchmark::kMillisecond);

void WholeSelectorAfterHueChange(benchmark::State &state) {
  gui();
  ColourSelectorWithSwatches selector(27, 4, 7);
  float hue = 0.0f;
  for (auto _ : state) {
    selector.setCurrentColour(juce::Colour(nextHue(hue), 0.6f, 0.7f, 1.0f), true);
    benchmark::DoNotOptimize(selector.createComponentSnapshot(selector.getLocalBounds()));
  }
}
BENCHMARK(WholeSelectorAfterHueChange)->Unit(benchmark::kMillisecond);

// JUCE's selector laid out so that its colour space is 247 x 192 too.
void AnchorJuceColourSpaceAfterHueChange(benchmark::State &state) {
  gui();
  juce::ColourSelector selector(juce::ColourSelector::showColourspace, 4, 7);
  selector.setSize(247 + 4 + 4 + 4 + 41, 192 + 8);
  juce::Component *space = nullptr;
  for (auto *child : selector.getChildren())
    if (!space || child->getWidth() > space->getWidth()) space = child;
  float hue = 0.0f;
  for (auto _ : state) {
    selector.setCurrentColour(juce::Colour(nextHue(hue), 0.6f, 0.7f, 1.0f), juce::dontSendNotification);
    benchmark::DoNotOptimize(space->createComponentSnapshot(space->getLocalBounds()));
  }
  state.counters["width"] = space->getWidth();
  state.counters["height"] = space->getHeight();
}
BENCHMARK(AnchorJuceColourSpaceAfterHueChange)->Unit(benchmark::kMillisecond);

}  // namespace
