// Gathering and merging the dirty area of a group move's step.
#include "patcherview/MoveRepaintArea.h"

#include <algorithm>
#include <cstdint>

namespace {

// How many merged rectangles back a new one is tried against: the
// rectangles come sorted by row, so a neighbour is among the last few.
constexpr size_t kLookBack = 16;
// Passes over the merged rectangles, each of which may join what the
// previous one left apart.
constexpr int kPasses = 3;

std::int64_t area(const juce::Rectangle<int> &r) { return (std::int64_t)r.getWidth() * r.getHeight(); }

bool byRow(const juce::Rectangle<int> &a, const juce::Rectangle<int> &b) {
  return a.getY() != b.getY() ? a.getY() < b.getY() : a.getX() < b.getX();
}

// One pass: each rectangle joins a recent one when their union costs no
// more than the two painted apart. True when anything merged.
bool mergePass(std::vector<juce::Rectangle<int>> &rects) {
  std::sort(rects.begin(), rects.end(), byRow);
  std::vector<juce::Rectangle<int>> out;
  out.reserve(rects.size());
  bool any = false;
  for (const auto &r : rects) {
    bool joined = false;
    for (size_t k = out.size(), tried = 0; k-- > 0 && tried < kLookBack; ++tried) {
      const auto u = out[k].getUnion(r);
      if (area(u) <= area(out[k]) + area(r)) {
        out[k] = u;
        joined = any = true;
        break;
      }
    }
    if (!joined) out.push_back(r);
  }
  rects.swap(out);
  return any;
}

}  // namespace

void MoveRepaintArea::add(juce::Component &view, juce::Component &on, juce::Point<int> step) {
  auto *parent = view.getParentComponent();
  if (!parent || !view.isVisible()) return;
  const auto before = on.getLocalArea(parent, view.getBoundsInParent());
  if (!before.isEmpty()) rects_.push_back(before.getUnion(before + step));
}

const std::vector<juce::Rectangle<int>> &MoveRepaintArea::merged() {
  for (int i = 0; i < kPasses; ++i)
    if (!mergePass(rects_)) break;
  return rects_;
}

void MoveRepaintArea::repaint(juce::Component &on) {
  for (const auto &r : merged()) on.repaint(r);
  rects_.clear();
}
