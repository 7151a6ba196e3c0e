// Colour records to the toolkit's 8-bit colours and back: each part clamped
// to 0..1, times 255, plus 1.5e-8, rounded to nearest; back by dividing by 255.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cmath>

#include "zel/geometry.h"

namespace zel::colour {

inline juce::uint8 toByte(double v) {
  return (juce::uint8)std::lround(std::clamp(v, 0.0, 1.0) * 255.0 + 1.5e-8);
}

inline juce::Colour toJuce(const t_jrgba &c) {
  return juce::Colour(toByte(c.red), toByte(c.green), toByte(c.blue), toByte(c.alpha));
}

inline t_jrgba fromJuce(juce::Colour c) {
  return {c.getRed() / 255.0, c.getGreen() / 255.0, c.getBlue() / 255.0, c.getAlpha() / 255.0};
}

}  // namespace zel::colour
