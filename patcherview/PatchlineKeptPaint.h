// What a cord view keeps of its paint: row by row, the runs of pixels the
// paint left not fully transparent, premultiplied as JUCE's ARGB images
// hold them. Drawing them again blends only those pixels, as drawing the
// painted image at the view's origin would, and skips the transparent rest
// of the view (most of it, for a long diagonal).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <functional>
#include <vector>

class PatchlineKeptPaint {
 public:
  /** Runs the paint into a clear image of width x height pixels and keeps
      the runs of pixels it drew. */
  void record(int width, int height, const std::function<void(juce::Graphics &)> &paint);

  /** Blends the kept runs into g with the view's origin at g's origin.
      Returns false, drawing nothing, where g cannot take them pixel for
      pixel: a context other than JUCE's software renderer, a transform
      beyond a translation, or a clip that is not a set of rectangles. */
  bool draw(juce::Graphics &g) const;

  void clear();

 private:
  template <class Pixel>
  void blendRuns(const juce::Image::BitmapData &dest, const juce::RectangleList<int> &clip,
                 juce::Point<int> origin) const;

  struct Run {
    int x, y, width;
    size_t first;  // its first pixel in pixels_
  };
  std::vector<Run> runs_;  // by row, then left to right
  std::vector<juce::PixelARGB> pixels_;
  juce::Rectangle<int> bounds_;  // of every run
};
