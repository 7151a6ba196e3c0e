// Displays through JUCE's Displays (Xinerama/XRandR on Linux, the usable
// area from _NET_WORKAREA). Displays with an empty area are not counted by
// the count and the rectangle index; the scale factor counts every display.
#include "zel/jmonitor.h"

#include <cmath>
#include <limits>

#include <juce_gui_basics/juce_gui_basics.h>

namespace {

using Display = juce::Displays::Display;

const juce::Array<Display> &displays() { return juce::Desktop::getInstance().getDisplays().displays; }

juce::Rectangle<int> areaOf(const Display &d, long usable) { return usable ? d.userArea : d.totalArea; }

void fill(t_rect *rect, juce::Rectangle<int> r) {
  if (!rect) return;
  *rect = {(double)r.getX(), (double)r.getY(), (double)r.getWidth(), (double)r.getHeight()};
}

// Truncation to int, held within 2^29 of the origin: JUCE measures a point's
// distance to each display's centre in int, which a farther point overflows.
// NaN goes to the far top-left.
int toInt(double v) {
  constexpr int kFar = 1 << 29;
  if (!(v > -(double)kFar)) return -kFar;
  if (v > (double)kFar) return kFar;
  return (int)v;
}

const Display *displayForPoint(double x, double y) {
  return juce::Desktop::getInstance().getDisplays().getDisplayForPoint({toInt(x), toInt(y)});
}

bool globalScaleIsOne(float scale) { return std::abs(scale - 1.0f) <= std::numeric_limits<float>::epsilon(); }

}  // namespace

long jmonitor_getnumdisplays(void) {
  long n = 0;
  for (const Display &d : displays())
    if (!d.totalArea.isEmpty()) ++n;
  return n;
}

void jmonitor_getdisplayrect(long usable, long index, t_rect *rect) {
  long i = 0;
  for (const Display &d : displays()) {
    if (d.totalArea.isEmpty()) continue;
    if (i++ == index) return fill(rect, areaOf(d, usable));
  }
  fill(rect, {});
}

void jmonitor_getdisplayrect_foralldisplays(long usable, t_rect *rect) {
  juce::Rectangle<int> all;
  for (const Display &d : displays()) {
    const auto r = areaOf(d, usable);
    if (!r.isEmpty()) all = all.isEmpty() ? r : all.getUnion(r);
  }
  fill(rect, all);
}

void jmonitor_getdisplayrect_forpoint(long usable, t_rect *rect, double x, double y) {
  const Display *d = displayForPoint(x, y);
  fill(rect, d ? areaOf(*d, usable) : juce::Rectangle<int>());
}

double jmonitor_getdisplayscalefactor(long index) {
  const auto &all = displays();
  if (index < 0 || index >= all.size()) return 1.0;
  return all.getReference((int)index).scale;
}

double jmonitor_getdisplayscalefactor_forpoint(double x, double y) {
  const Display *d = displayForPoint(x, y);
  return d ? d->scale : 1.0;
}

t_pt jmonitor_scale_pt(double x, double y) {
  const double rx = std::round(x), ry = std::round(y);
  const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
  if (globalScaleIsOne(scale)) return {rx, ry};
  return {(double)(int)(rx / scale), (double)(int)(ry / scale)};
}

t_pt jmonitor_unscale_pt(double x, double y) {
  const double rx = std::round(x), ry = std::round(y);
  const float scale = juce::Desktop::getInstance().getGlobalScaleFactor();
  if (globalScaleIsOne(scale)) return {rx, ry};
  return {(double)(int)(rx * scale), (double)(int)(ry * scale)};
}
