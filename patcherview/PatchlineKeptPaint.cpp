// Keeping a cord's paint as runs of pixels. Runs are split where a row holds
// kRunGap or more transparent pixels, so a row crossing the cord twice keeps
// two short runs. They are blended straight into the target renderer's image
// inside each rectangle of its clip: a rectangle list holds no overlapping
// rectangles, so each pixel is blended once, as JUCE blends an image drawn at
// full opacity.
#include "patcherview/PatchlineKeptPaint.h"

namespace {

// Transparent pixels a run may hold before the row is split: fewer cost
// less to blend than another run costs to visit.
constexpr int kRunGap = 8;
// How many runs ahead the target's pixels are fetched.
constexpr size_t kAhead = 8;

using State = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleRegion = State::RectangleListRegionType;

// JUCE keeps a software renderer's state protected; a member pointer formed
// in a subclass reaches it on any such renderer.
struct StateAccess : juce::LowLevelGraphicsSoftwareRenderer {
  static State *of(juce::LowLevelGraphicsContext &c) {
    auto *r = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer *>(&c);
    return r ? (r->*(&StateAccess::stack)).operator->() : nullptr;
  }
};

}  // namespace

void PatchlineKeptPaint::clear() {
  runs_.clear();
  pixels_.clear();
  bounds_ = {};
}

void PatchlineKeptPaint::record(int width, int height, const std::function<void(juce::Graphics &)> &paint) {
  clear();
  if (width <= 0 || height <= 0) return;
  juce::Image whole(juce::Image::ARGB, width, height, true);
  {
    juce::Graphics g(whole);
    paint(g);
  }
  const juce::Image::BitmapData bits(whole, juce::Image::BitmapData::readOnly);
  for (int y = 0; y < height; ++y) {
    const auto *row = reinterpret_cast<const juce::PixelARGB *>(bits.getLinePointer(y));
    int x = 0;
    while (x < width) {
      while (x < width && row[x].getAlpha() == 0) ++x;
      if (x == width) break;
      int end = x + 1, gap = 0;
      for (int i = end; i < width && gap < kRunGap; ++i) {
        if (row[i].getAlpha() == 0) {
          ++gap;
        } else {
          gap = 0;
          end = i + 1;
        }
      }
      runs_.push_back({x, y, end - x, pixels_.size()});
      pixels_.insert(pixels_.end(), row + x, row + end);
      bounds_ = bounds_.isEmpty() ? juce::Rectangle<int>(x, y, end - x, 1)
                                  : bounds_.getUnion({x, y, end - x, 1});
      x = end;
    }
  }
}

template <class Pixel>
void PatchlineKeptPaint::blendRuns(const juce::Image::BitmapData &dest, const juce::RectangleList<int> &clip,
                                   juce::Point<int> origin) const {
  const auto area = bounds_ + origin;
  for (size_t i = 0; i < std::min(kAhead, runs_.size()); ++i)
    if (clip.containsPoint(juce::Point<int>(runs_[i].x, runs_[i].y) + origin))
      __builtin_prefetch(dest.getPixelPointer(runs_[i].x + origin.x, runs_[i].y + origin.y), 1);
  for (const auto &rect : clip) {
    const auto c = rect.getIntersection(area);
    if (c.isEmpty()) continue;
    for (size_t i = 0; i < runs_.size(); ++i) {
      const Run &r = runs_[i];
      const int y = r.y + origin.y;
      if (y < c.getY()) continue;
      if (y >= c.getBottom()) break;
      // The rows lie a whole image row apart: the pixels a few runs ahead
      // are asked for now, so that blending waits for memory less.
      if (i + kAhead < runs_.size()) {
        const Run &next = runs_[i + kAhead];
        const int ny = std::min(next.y + origin.y, c.getBottom() - 1);
        const int nx = juce::jlimit(c.getX(), c.getRight() - 1, next.x + origin.x);
        __builtin_prefetch(dest.getPixelPointer(nx, ny), 1);
        __builtin_prefetch(dest.getPixelPointer(juce::jlimit(c.getX(), c.getRight() - 1, next.x + origin.x + next.width - 1), ny), 1);
      }
      const int left = r.x + origin.x;
      const int x0 = std::max(left, c.getX()), x1 = std::min(left + r.width, c.getRight());
      if (x0 >= x1) continue;
      auto *d = reinterpret_cast<Pixel *>(dest.getPixelPointer(x0, y));
      const juce::PixelARGB *s = pixels_.data() + r.first + (x0 - left);
      for (int n = x1 - x0; --n >= 0; ++s) {
        d->blend(*s);
        d = juce::addBytesToPointer(d, dest.pixelStride);
      }
    }
  }
}

bool PatchlineKeptPaint::draw(juce::Graphics &g) const {
  const State *s = StateAccess::of(g.getInternalContext());
  if (!s || !s->transform.isOnlyTranslated) return false;
  if (s->clip == nullptr || runs_.empty()) return true;
  const auto *rects = dynamic_cast<const RectangleRegion *>(s->clip.get());
  const auto format = s->image.getFormat();
  if (!rects || (format != juce::Image::ARGB && format != juce::Image::RGB)) return false;
  const juce::Image::BitmapData dest(s->image, juce::Image::BitmapData::readWrite);
  if (format == juce::Image::ARGB)
    blendRuns<juce::PixelARGB>(dest, rects->clip, s->transform.offset);
  else
    blendRuns<juce::PixelRGB>(dest, rects->clip, s->transform.offset);
  return true;
}
