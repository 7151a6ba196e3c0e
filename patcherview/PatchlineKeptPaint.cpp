// Keeping a cord's paint as runs of pixels. Runs are split where a row holds
// kRunGap or more transparent pixels, so a row crossing the cord twice keeps
// two short runs. They are blended straight into the target renderer's image
// inside each rectangle of its clip: a rectangle list holds no overlapping
// rectangles, so each pixel is blended once, as JUCE blends an image drawn at
// full opacity. The image is walked row by row across every paint drawn
// together: a paint's rows lie a whole image row apart, so drawing paint
// after paint would wait on memory at almost every run.
#include "patcherview/PatchlineKeptPaint.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Transparent pixels a run may hold before the row is split: fewer cost
// less to blend than another run costs to visit.
constexpr int kRunGap = 8;
// How many rows ahead memory is asked for.
constexpr int kAheadRows = 2;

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

// Rows of the clip holding the same spans, top to bottom; spans left to
// right.
struct Band {
  int top, bottom;
  std::vector<juce::Range<int>> spans;
};

// Only the clip's rectangles within area count: a dirty area may hold many.
std::vector<Band> bandsOf(const juce::RectangleList<int> &whole, juce::Rectangle<int> area) {
  std::vector<juce::Rectangle<int>> clip;
  for (const auto &r : whole)
    if (r.intersects(area)) clip.push_back(r.getIntersection(area));
  std::vector<int> edges;
  for (const auto &r : clip) edges.insert(edges.end(), {r.getY(), r.getBottom()});
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<Band> bands;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    Band b{edges[i], edges[i + 1], {}};
    for (const auto &r : clip)
      if (r.getY() <= b.top && r.getBottom() >= b.bottom) b.spans.push_back({r.getX(), r.getRight()});
    if (b.spans.empty()) continue;
    std::sort(b.spans.begin(), b.spans.end(), [](auto p, auto q) { return p.getStart() < q.getStart(); });
    bands.push_back(std::move(b));
  }
  return bands;
}

template <class Pixel>
void blendEach(Pixel *d, int stride, const juce::PixelARGB *s, int n) {
  for (; --n >= 0; ++s) {
    d->blend(*s);
    d = juce::addBytesToPointer(d, stride);
  }
}

template <class Pixel>
void blendSpan(Pixel *d, int stride, const juce::PixelARGB *s, int n) {
  blendEach(d, stride, s, n);
}

#if defined(__SSE2__)
// JUCE's blend of premultiplied pixels, four at a time: each channel becomes
// src + (dest * (256 - src alpha) >> 8), at most 255; the same integers.
template <>
void blendSpan(juce::PixelARGB *d, int stride, const juce::PixelARGB *s, int n) {
  if (stride != (int)sizeof(juce::PixelARGB)) {
    blendEach(d, stride, s, n);
    return;
  }
  static_assert(sizeof(juce::PixelARGB) == 4, "packed pixels");
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  auto half = [&](__m128i src, __m128i dst) {
    const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xff), 0xff);
    return _mm_add_epi16(src, _mm_srli_epi16(_mm_mullo_epi16(dst, _mm_sub_epi16(full, alpha)), 8));
  };
  for (; n >= 4; n -= 4, s += 4, d += 4) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d));
    const __m128i lo = half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(d), _mm_packus_epi16(lo, hi));
  }
  blendEach(d, stride, s, n);
}
#endif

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
      runs_.push_back({x, y, end - x, (std::uint32_t)pixels_.size()});
      pixels_.insert(pixels_.end(), row + x, row + end);
      bounds_ = bounds_.isEmpty() ? juce::Rectangle<int>(x, y, end - x, 1)
                                  : bounds_.getUnion({x, y, end - x, 1});
      x = end;
    }
  }
}

// One pass over the target's rows. Each paint has a cursor on its next run;
// a paint becomes active at the row of its first run and stays in the
// active list, kept in the paints' order, until its runs are spent.
class PatchlineKeptPaint::RowWalk {
 public:
  RowWalk(const Target &target, const std::vector<Placed> &paints) {
    const auto within = target.clip.getBounds();
    juce::Rectangle<int> area;
    for (size_t z = 0; z < paints.size(); ++z) {
      const PatchlineKeptPaint &k = *paints[z].kept;
      const juce::Point<int> o = target.origin + paints[z].origin;
      if (k.runs_.empty() || !(k.bounds_ + o).intersects(within)) continue;
      // Runs above the clip are never blended.
      const auto first = std::lower_bound(k.runs_.begin(), k.runs_.end(), within.getY() - o.y,
                                          [](const Run &r, int y) { return r.y < y; });
      if (first == k.runs_.end()) continue;
      cursors_.push_back({&*first, k.runs_.data() + k.runs_.size(), &k, o, z});
      area = area.isEmpty() ? k.bounds_ + o : area.getUnion(k.bounds_ + o);
    }
    bands_ = bandsOf(target.clip, area);
    // By first row; paints starting on the same row stay in their order.
    std::stable_sort(cursors_.begin(), cursors_.end(), [](const Cursor &a, const Cursor &b) { return a.row() < b.row(); });
  }

  template <class Pixel>
  void blend(const juce::Image::BitmapData &dest) {
    size_t pending = 0;
    std::vector<Cursor *> active;
    for (const Band &band : bands_)
      for (int y = band.top; y < band.bottom; ++y) {
        for (; pending < cursors_.size() && cursors_[pending].row() <= y; ++pending) activate(active, cursors_[pending]);
        if (active.empty()) {
          if (pending == cursors_.size()) return;
          // Nothing to draw before the next paint's first row.
          y = std::min(cursors_[pending].row(), band.bottom) - 1;
          continue;
        }
        for (Cursor *c : active) blendRow<Pixel>(dest, *c, y, band.spans);
        active.erase(std::remove_if(active.begin(), active.end(), [](const Cursor *c) { return c->run == c->end; }),
                     active.end());
      }
  }

 private:
  struct Cursor {
    const Run *run, *end;
    const PatchlineKeptPaint *kept;
    juce::Point<int> origin;
    size_t z;  // the paint's place in the order
    int row() const { return run->y + origin.y; }
  };

  static void activate(std::vector<Cursor *> &active, Cursor &c) {
    active.insert(std::upper_bound(active.begin(), active.end(), c.z, [](size_t z, const Cursor *a) { return z < a->z; }),
                  &c);
  }

  // Blends the cursor's runs of row y (skipping any above it) inside the
  // spans.
  template <class Pixel>
  static void blendRow(const juce::Image::BitmapData &dest, Cursor &c, int y, const std::vector<juce::Range<int>> &spans) {
    for (; c.run != c.end && c.row() < y; ++c.run) {}
    for (; c.run != c.end && c.row() == y; ++c.run) {
      const int left = c.run->x + c.origin.x;
      const juce::PixelARGB *from = c.kept->pixels_.data() + c.run->first;
      // Each paint's pixels and its place in the target a few rows down are
      // asked for now: with many paints in a row, neither is a stream the
      // processor foresees.
      __builtin_prefetch(from + c.run->width * kAheadRows, 0);
      __builtin_prefetch(c.run + 2 * kAheadRows, 0);
      if (y + kAheadRows < dest.height)
        __builtin_prefetch(dest.getPixelPointer(juce::jlimit(0, dest.width - 1, left), y + kAheadRows), 1);
      for (const auto &span : spans) {
        const int x0 = std::max(left, span.getStart()), x1 = std::min(left + c.run->width, span.getEnd());
        if (x0 >= x1) continue;
        blendSpan(reinterpret_cast<Pixel *>(dest.getPixelPointer(x0, y)), dest.pixelStride, from + (x0 - left), x1 - x0);
      }
    }
  }

  std::vector<Band> bands_;
  std::vector<Cursor> cursors_;
};

std::optional<PatchlineKeptPaint::Target> PatchlineKeptPaint::targetOf(juce::Graphics &g) {
  const State *s = StateAccess::of(g.getInternalContext());
  if (!s || !s->transform.isOnlyTranslated) return std::nullopt;
  Target t{s->image, {}, s->transform.offset};
  if (s->clip == nullptr) return t;
  const auto *rects = dynamic_cast<const RectangleRegion *>(s->clip.get());
  const auto format = s->image.getFormat();
  if (!rects || (format != juce::Image::ARGB && format != juce::Image::RGB)) return std::nullopt;
  t.clip = rects->clip;
  return t;
}

void PatchlineKeptPaint::drawRowByRow(const Target &target, const std::vector<Placed> &paints) {
  if (target.clip.isEmpty() || paints.empty()) return;
  RowWalk walk(target, paints);
  const juce::Image::BitmapData dest(target.image, juce::Image::BitmapData::readWrite);
  if (target.image.getFormat() == juce::Image::ARGB)
    walk.blend<juce::PixelARGB>(dest);
  else
    walk.blend<juce::PixelRGB>(dest);
}

bool PatchlineKeptPaint::draw(juce::Graphics &g) const {
  const auto target = targetOf(g);
  if (!target) return false;
  drawRowByRow(*target, {{this, {}}});
  return true;
}
