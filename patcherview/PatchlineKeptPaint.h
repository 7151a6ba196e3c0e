// What a cord view keeps of its paint: row by row, the runs of pixels the
// paint left not fully transparent, premultiplied as JUCE's ARGB images
// hold them. Drawing them again blends only those pixels, as drawing the
// painted image at the view's origin would, and skips the transparent rest
// of the view (most of it, for a long diagonal).
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class PatchlineKeptPaint {
 public:
  /** Where kept pixels can go: a software renderer's image, its clip and
      the user origin, all in the image's pixels. */
  struct Target {
    juce::Image image;
    juce::RectangleList<int> clip;  // empty: nothing is drawn
    juce::Point<int> origin;
  };
  /** A kept paint and where its view's origin lies from the target's
      origin. */
  struct Placed {
    const PatchlineKeptPaint *kept;
    juce::Point<int> origin;
  };

  /** Runs the paint into a clear image of width x height pixels and keeps
      the runs of pixels it drew. */
  void record(int width, int height, const std::function<void(juce::Graphics &)> &paint);

  /** Blends the kept runs into g with the view's origin at g's origin.
      Returns false, drawing nothing, where g cannot take them pixel for
      pixel (see targetOf). */
  bool draw(juce::Graphics &g) const;

  /** g's target, or nothing where kept pixels cannot be blended into it:
      a context other than JUCE's software renderer, a transform beyond a
      translation, a clip that is not a set of rectangles or an image that
      is neither ARGB nor RGB. */
  static std::optional<Target> targetOf(juce::Graphics &g);

  /** Blends each kept paint into the target inside its clip, as drawing
      them one after another in the given order does, but walking the
      image once, row by row: in each row the paints blend in that order,
      so every pixel takes the same blends in the same order. */
  static void drawRowByRow(const Target &target, const std::vector<Placed> &paints);

  void clear();

 private:
  struct Run {
    int x, y, width;
    std::uint32_t first;  // its first pixel in pixels_ (views hold at most 1 M)
  };
  class RowWalk;

  std::vector<Run> runs_;  // by row, then left to right
  std::vector<juce::PixelARGB> pixels_;
  juce::Rectangle<int> bounds_;  // of every run
};
