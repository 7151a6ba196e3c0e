// The picture shown for image data that does not decode: 512 x 512, a
// mid-grey square with a thin light-grey border and "Missing Image" in
// white on two lines. Drawn once and shared; every caller gets a copy.

#include "graphics/jgraphics_internal.h"

namespace {

constexpr int kSize = 512;
constexpr int kBorder = 4;

juce::Image drawPlaceholder() {
  juce::Image image(juce::Image::ARGB, kSize, kSize, true);
  juce::Graphics g(image);
  g.fillAll(juce::Colour(0xff808080));
  g.setColour(juce::Colour(0xffc8c8c8));
  g.drawRect(0, 0, kSize, kSize, kBorder);
  g.setColour(juce::Colours::white);
  g.setFont(juce::Font(72.0f, juce::Font::bold));
  g.drawFittedText("Missing\nImage", image.getBounds().reduced(kBorder * 4), juce::Justification::centred, 2);
  return image;
}

}  // namespace

namespace zel::graphics {

t_jsurface *placeholder_surface() {
  static const juce::Image picture = drawPlaceholder();
  try {
    return surface_new(picture.createCopy());
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

}  // namespace zel::graphics
